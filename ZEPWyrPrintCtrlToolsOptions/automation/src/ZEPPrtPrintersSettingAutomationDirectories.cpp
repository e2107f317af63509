// Printer directories: the list, its items by position and by name, and
// their protection states as numbers.
#include "ZEPPrtAutomationValues.h"
#include "ZEPPrtInterfaceReference.h"
#include "ZEPPrtPrintersSettingAutomationOperations.h"
#include "ZEPPrtPrintersSettingTable.h"
#include "ZEPPrtProtectionState.h"

namespace {

// Tells the shared list helpers which native getter to call. It fills the directories first and
// their states second, so a helper's `false` selects directories and `true` selects states.
const auto kDirectories = &ZEPIPrtPrintersSettingAtt::GetPrinterDirectories;

// The position (from 1) of `directory` in the list, 0 when absent.
int PositionOf(const ZEPListValZEPUnicodeString& directories, const ZEPUnicodeString& directory) {
  // List items count from 1, which leaves 0 free to mean absent. The first match wins: in /a, /b,
  // /b the text /b gives 2.
  for (int i = 1; i <= directories.Size(); ++i) {
    if (directories[i] == directory) {
      return i;
    }
  }
  return 0;
}

// The number of a state the native interface returned; it gives only the
// two words, anything else is its failure.
HRESULT StateNumberOf(const ZEPUnicodeString& word, std::int32_t* state) {
  std::int32_t number = 0;
  // The word is read into a local, so on failure the caller's state keeps the 0 that was put there
  // beforehand.
  if (!ZEPPrtStateNumber(word, number)) {
    return E_FAIL;
  }
  *state = number;
  return S_OK;
}

}  // namespace

// Common last step of setting, adding and removing directories: the native call receives both
// lists whole. Item i of `states` belongs to item i of `directories`, so callers must pass lists
// of equal size.
HRESULT ZEPPrtPrintersSettingAutomationOperations::WriteDirectories(
    const ZEPListValZEPUnicodeString& directories, const ZEPListValZEPUnicodeString& states) {
  ZEPPrtInterfaceReference<ZEPIPrtPrintersSettingAtt> native;
  const HRESULT queried = native.Query(_controller, IID_ZEPIPrtPrintersSettingAtt);
  if (queried < 0) {
    return queried;
  }
  return native->SetPrinterDirectories(directories, states);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::get_PrinterDirectoryCount(std::int32_t* count) {
  return ListCount(kDirectories, count);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetPrinterDirectoryAt(std::int32_t index,
                                                                         BSTR* directory) {
  return ListEntry(kDirectories, false, index, directory);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetPrinterDirectoryStateAt(std::int32_t index,
                                                                              std::int32_t* state) {
  if (state == nullptr) {
    return E_POINTER;
  }
  *state = 0;
  std::shared_ptr<const ZEPPrtListRead> lists;
  const HRESULT read = ReadListsKept(kDirectories, lists);
  if (read < 0) {
    return read;
  }
  if (index < 1 || index > lists->second.Size()) {
    return E_INVALIDARG;
  }
  return StateNumberOf(lists->second[index], state);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::FindPrinterDirectory(BSTR directory,
                                                                        std::int32_t* index) {
  return FindInList(kDirectories, directory, index);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::get_PrinterDirectories(SAFEARRAY** directories) {
  return ListAsArray(kDirectories, false, directories);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetPrinterDirectoryState(BSTR& directory,
                                                                            std::int32_t* state) {
  if (state == nullptr) {
    return E_POINTER;
  }
  *state = 0;
  // A walk over the list asks this for every item: the list it read is
  // taken again while nothing changed.
  std::shared_ptr<const ZEPPrtListRead> lists;
  const HRESULT read = ReadListsKept(kDirectories, lists);
  if (read < 0) {
    return read;
  }
  const int position = lists->PositionOf(ZEPPrtTextOf(directory));
  if (position == 0) {
    return E_INVALIDARG;
  }
  return StateNumberOf(lists->second[position], state);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::get_PrinterDirectoryStates(SAFEARRAY** states) {
  return ListAsArray(kDirectories, true, states);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::SetPrinterDirectories(SAFEARRAY* directories,
                                                                         SAFEARRAY* states) {
  ZEPListValZEPUnicodeString directoryList;
  ZEPListValZEPUnicodeString givenStates;
  HRESULT read = ZEPPrtReadStringArray(directories, directoryList);
  // The states are read only when the directories were good, so the first failure met is the one
  // answered.
  if (read >= 0) {
    read = ZEPPrtReadStringArray(states, givenStates);
  }
  if (read < 0) {
    return read;
  }
  if (directoryList.Size() != givenStates.Size()) {
    return E_INVALIDARG;
  }
  // Every state is checked before anything is written.
  ZEPListValZEPUnicodeString stateWords;
  for (int i = 1; i <= givenStates.Size(); ++i) {
    std::int32_t number = 0;
    ZEPUnicodeString word;
    // Each given word is turned into its number and back, so what is written is the word
    // ZEPPrtStateWord produces, not the caller's own text. One word without a number ends the call
    // before WriteDirectories is reached.
    if (!ZEPPrtStateNumber(givenStates[i], number) || !ZEPPrtStateWord(number, word)) {
      return E_INVALIDARG;
    }
    stateWords.Append(word);
  }
  return WriteDirectories(directoryList, stateWords);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::AddPrinterDirectory(BSTR directory,
                                                                       std::int32_t state) {
  ZEPUnicodeString word;
  if (!ZEPPrtStateWord(state, word)) {
    return E_INVALIDARG;
  }
  // Read, changed and written back as one step (see EditLock).
  const ZEPSettingGroupLock lock = EditLock();
  ZEPListValZEPUnicodeString directories;
  ZEPListValZEPUnicodeString states;
  const HRESULT read = ReadLists(kDirectories, directories, states);
  if (read < 0 && !HoldsNothing(&ZEPIPrtPrintersSettingAtt::GetPrinterDirectoriesInfo)) {
    return read;
  }
  // With none stored, or an empty list, the list read is empty or the
  // default entries: the first directory added starts a list of its own,
  // and the defaults are never stored as values. (Default entries read are
  // a stored empty list or a list stored equal to them: only the repository
  // tells which.)
  if (read < 0 || (AreDefaultEntries(kDirectories, directories, states) &&
                   HoldsAnEmptyList(ZEPPrtSetting(ZEPPrtSettingId::PrinterDirectories).name))) {
    directories.RemoveAll(1);
    states.RemoveAll(1);
  }
  const ZEPUnicodeString added = ZEPPrtTextOf(directory);
  const int position = PositionOf(directories, added);
  if (position != 0) {
    states[position] = word;
  } else {
    directories.Append(added);
    states.Append(word);
  }
  return WriteDirectories(directories, states);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::RemovePrinterDirectory(BSTR directory) {
  // Read, changed and written back as one step (see EditLock).
  const ZEPSettingGroupLock lock = EditLock();
  ZEPListValZEPUnicodeString directories;
  ZEPListValZEPUnicodeString states;
  const HRESULT read = ReadLists(kDirectories, directories, states);
  if (read < 0) {
    return read;
  }
  const int position = PositionOf(directories, ZEPPrtTextOf(directory));
  if (position == 0) {
    return E_INVALIDARG;
  }
  ZEPListValZEPUnicodeString keptDirectories;
  ZEPListValZEPUnicodeString keptStates;
  for (int i = 1; i <= directories.Size(); ++i) {
    if (i != position) {
      keptDirectories.Append(directories[i]);
      keptStates.Append(states[i]);
    }
  }
  return WriteDirectories(keptDirectories, keptStates);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::SetPrinterDirectoriesLock(ZEPBoolean lock) {
  return SetLock(&ZEPIPrtPrintersSettingAtt::SetPrinterDirectoriesLock, lock);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetPrinterDirectoriesInfo(BSTR* origin,
                                                                             BSTR* lockLevel,
                                                                             ZEPBoolean* locked) {
  return DescribeSetting(&ZEPIPrtPrintersSettingAtt::GetPrinterDirectoriesInfo, origin, lockLevel,
                         locked);
}
