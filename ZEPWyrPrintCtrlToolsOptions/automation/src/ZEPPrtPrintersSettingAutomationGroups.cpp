// Printer groups: the lists, the groups by position and by name, and the
// number of printers each group names.
#include "ZEPPrtAutomationValues.h"
#include "ZEPPrtInterfaceReference.h"
#include "ZEPPrtPrinterNames.h"
#include "ZEPPrtPrintersSettingAutomationOperations.h"

namespace {

// The native getter behind the group reads here. Its pointer is also what the cache compares to
// find a kept read, and one read holds the names and the printer strings together.
const auto kGroups = &ZEPIPrtPrintersSettingAtt::GetPrinterGroups;

// The position (from 1) of the group named `name`, 0 when absent.
int PositionOf(const ZEPListValZEPUnicodeString& names, const ZEPUnicodeString& name) {
  // Scans from the start, so of two equal names the first is found, as in the kept read's index.
  for (int i = 1; i <= names.Size(); ++i) {
    if (names[i] == name) {
      return i;
    }
  }
  return 0;
}

}  // namespace

// The changes to the groups end here, with both lists written whole. A name and its printers are
// paired only by position, so callers must pass lists of equal size.
HRESULT ZEPPrtPrintersSettingAutomationOperations::WriteGroups(
    const ZEPListValZEPUnicodeString& names, const ZEPListValZEPUnicodeString& printers) {
  ZEPPrtInterfaceReference<ZEPIPrtPrintersSettingAtt> native;
  const HRESULT queried = native.Query(_controller, IID_ZEPIPrtPrintersSettingAtt);
  if (queried < 0) {
    return queried;
  }
  // The native setter takes the printers by non-constant reference and leaves
  // them unchanged; a copy keeps the caller's list out of reach all the same.
  ZEPListValZEPUnicodeString printersCopy(printers);
  return native->SetPrinterGroups(names, printersCopy);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::get_PrinterGroupCount(std::int32_t* count) {
  return ListCount(kGroups, count);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetPrinterGroupNameAt(std::int32_t index,
                                                                         BSTR* name) {
  // The flag picks the list: false for the names, true for the printer strings.
  return ListEntry(kGroups, false, index, name);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetPrinterGroupPrintersAt(std::int32_t index,
                                                                             BSTR* printers) {
  return ListEntry(kGroups, true, index, printers);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::FindPrinterGroup(BSTR name,
                                                                    std::int32_t* index) {
  return FindInList(kGroups, name, index);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::get_PrinterGroups(SAFEARRAY** names) {
  return ListAsArray(kGroups, false, names);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetPrinterGroupPrinterCount(
    BSTR& groupName, std::int32_t* count) {
  // Tested before the count is set to 0, which is what the caller finds after a later failure.
  if (count == nullptr) {
    return E_POINTER;
  }
  *count = 0;
  // A walk over the groups asks this for every group: the lists it read are
  // taken again while nothing changed.
  std::shared_ptr<const ZEPPrtListRead> lists;
  const HRESULT read = ReadListsKept(kGroups, lists);
  if (read < 0) {
    return read;
  }
  // The name's position in the first list is its printers' position in the second. With names "A",
  // "B" and printers "p1", "p2, p3;;p4", asking for "B" gives position 2 and a count of 3.
  const int position = lists->PositionOf(ZEPPrtTextOf(groupName));
  if (position == 0) {
    return E_INVALIDARG;
  }
  *count = ZEPPrtCountPrinters(lists->second[position]);
  return S_OK;
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::get_PrinterGroupPrinters(
    SAFEARRAY** printersByGroup) {
  return ListAsArray(kGroups, true, printersByGroup);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::SetPrinterGroups(SAFEARRAY* names,
                                                                    SAFEARRAY* printersByGroup) {
  ZEPListValZEPUnicodeString nameList;
  ZEPListValZEPUnicodeString printerList;
  HRESULT read = ZEPPrtReadStringArray(names, nameList);
  if (read >= 0) {
    read = ZEPPrtReadStringArray(printersByGroup, printerList);
  }
  if (read < 0) {
    return read;
  }
  // Three names with two printer strings would leave a group without its pair, so nothing is
  // written. The stored lists are replaced without being read, which is why no edit lock is taken
  // here.
  if (nameList.Size() != printerList.Size()) {
    return E_INVALIDARG;
  }
  return WriteGroups(nameList, printerList);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::SetPrinterGroup(BSTR name, BSTR printers) {
  // Read, changed and written back as one step (see EditLock).
  const ZEPSettingGroupLock lock = EditLock();
  ZEPListValZEPUnicodeString names;
  ZEPListValZEPUnicodeString printerList;
  // Reads into lists of its own: a kept read is shared and constant, so it could not be changed in
  // place.
  const HRESULT read = ReadLists(kGroups, names, printerList);
  // A failed read is accepted only when no groups are stored, and the given group then starts the
  // list. Other failures stop here, or one group would overwrite lists that could not be read.
  if (read < 0 && !HoldsNothing(&ZEPIPrtPrintersSettingAtt::GetPrinterGroupsInfo)) {
    return read;
  }
  const ZEPUnicodeString groupName = ZEPPrtTextOf(name);
  // With "A", "B" stored, setting "B" replaces the second printer string and leaves the order
  // alone; setting "C" appends to both lists, which keeps them paired.
  const int position = PositionOf(names, groupName);
  if (position != 0) {
    printerList[position] = ZEPPrtTextOf(printers);
  } else {
    names.Append(groupName);
    printerList.Append(ZEPPrtTextOf(printers));
  }
  return WriteGroups(names, printerList);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::RemovePrinterGroup(BSTR name) {
  // Read, changed and written back as one step (see EditLock).
  const ZEPSettingGroupLock lock = EditLock();
  ZEPListValZEPUnicodeString names;
  ZEPListValZEPUnicodeString printers;
  const HRESULT read = ReadLists(kGroups, names, printers);
  // Unlike in SetPrinterGroup, a failure because nothing is stored is passed on too: there is no
  // group to remove.
  if (read < 0) {
    return read;
  }
  const int position = PositionOf(names, ZEPPrtTextOf(name));
  if (position == 0) {
    return E_INVALIDARG;
  }
  // Both lists are rebuilt without the found position: removing "B" from "A", "B", "C" keeps
  // entries 1 and 3 of each. Removing the last group writes two empty lists.
  ZEPListValZEPUnicodeString keptNames;
  ZEPListValZEPUnicodeString keptPrinters;
  for (int i = 1; i <= names.Size(); ++i) {
    if (i != position) {
      keptNames.Append(names[i]);
      keptPrinters.Append(printers[i]);
    }
  }
  return WriteGroups(keptNames, keptPrinters);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::SetPrinterGroupsLock(ZEPBoolean lock) {
  return SetLock(&ZEPIPrtPrintersSettingAtt::SetPrinterGroupsLock, lock);
}

HRESULT ZEPPrtPrintersSettingAutomationOperations::GetPrinterGroupsInfo(BSTR* origin,
                                                                        BSTR* lockLevel,
                                                                        ZEPBoolean* locked) {
  // SetPrinterGroup hands the same native query to HoldsNothing to learn whether groups are
  // stored.
  return DescribeSetting(&ZEPIPrtPrintersSettingAtt::GetPrinterGroupsInfo, origin, lockLevel,
                         locked);
}
