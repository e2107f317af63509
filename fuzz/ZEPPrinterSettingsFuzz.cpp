// Fuzzes the printer settings controller over arbitrary stored values: its
// four getters and their information operations through
// ZEPIPrtPrintersSettingAtt, Dump, and the automation interface's reads.
//
// The controller is the process's single instance over the scripted
// repository "Printers", installed once before the controller is made; each
// input re-seeds the repository. The input is a sequence of records, each
// changing one of the controller's keys (its "Version" mark and the keys of
// the four settings, chosen by the first byte modulo their number):
//   key, 0 (mod 4)                         the key holds nothing
//   key, 1, n, n x 4 bytes                 n integers (little-endian int32)
//   key, 2, n, n x (length, bytes)         n strings of any bytes
//   key, 3, answer                         GetInfo of the key answers as a
//                                          layer would: bits 0-1 the origin
//                                          (default, administration level 0,
//                                          user; 3: no script), bit 2 locked
// A record cut short by the end of the input keeps what it has. Later
// records replace earlier ones.
//
// Checked for every input: every getter answers 0 or 0x80004005; a list
// getter that fails leaves both lists empty, one that succeeds gives two
// lists of equal size (directories: at least the defaults, every state
// "Protect" or "Free"); a path getter that succeeds gives a text, one that
// fails keeps what the string held; an information operation answers what
// the repository answered for the setting's first key and binds the
// setting; Dump answers the groups' information code when every getter
// succeeded, else 0x80004005; the automation interface's counts and items
// are the native lists'; nothing is written; no crash, leak or undefined
// behaviour (the sanitizers).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZEPAutomationConversions.h"
#include "ZEPAutomationTypes.h"
#include "ZEPBaseUnknown.h"
#include "ZEPFuzzSupport.h"
#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPOLPrintersSettingAtt.h"
#include "ZEPPrtPrintersSettingCtrl.h"
#include "ZEPPrtPrintersSettingTable.h"
#include "ZEPTestingScriptedRepository.h"
#include "ZEPUnicodeString.h"

namespace {

using zepfuzz::CodeText;
using zeptesting::RepositoryOperation;

// Every key the controller reads: the version mark, then each setting's keys.
std::vector<std::string> ControllerKeys() {
  std::vector<std::string> keys{ZEPPrtVersionKeyName};
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    for (std::size_t i = 0; i < row.keyCount; ++i) keys.emplace_back(row.keys[i]);
  }
  return keys;
}

struct Fixture {
  std::shared_ptr<zeptesting::ScriptedRepository> repository;
  std::vector<std::string> keys;
  ZEPIPrtPrintersSettingAtt* settings = nullptr;
  ZEPOLPrintersSettingAtt* automation = nullptr;
  ZEPPrtPrintersSettingCtrl* controller = nullptr;
};

Fixture& TheFixture() {
  static Fixture* fixture = new Fixture;
  return *fixture;
}

// Reads the input's records, front to back.
class Records {
 public:
  Records(const std::uint8_t* data, std::size_t size) : _data(data), _end(data + size) {}

  bool Byte(std::uint8_t& value) {
    if (_data == _end) return false;
    value = *_data++;
    return true;
  }
  bool Integer(int& value) {
    if (_end - _data < 4) {
      _data = _end;
      return false;
    }
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(_data[i]) << (8 * i);
    _data += 4;
    std::memcpy(&value, &bits, sizeof value);
    return true;
  }
  std::string Text(std::size_t length) {
    const std::size_t taken = std::min<std::size_t>(length, static_cast<std::size_t>(_end - _data));
    std::string text(reinterpret_cast<const char*>(_data), taken);
    _data += taken;
    return text;
  }

 private:
  const std::uint8_t* _data;
  const std::uint8_t* _end;
};

// What a layer's GetInfo answers for a value of that origin.
HRESULT AnswerFor(ZEPSettingOrigin origin) {
  switch (origin) {
    case ZEPSettingOriginUser:
      return S_OK;
    case ZEPSettingOriginAdmin:
      return ZEP_S_ADMIN_VALUE;
    case ZEPSettingOriginDefault:
      break;
  }
  return ZEP_S_DEFAULT_VALUE;
}

// Seeds the repository from the input; answers, per key of the fixture,
// what GetInfo was scripted to answer for it, if anything.
std::vector<std::optional<HRESULT>> Seed(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = TheFixture();
  zeptesting::ScriptedRepository& repository = *fixture.repository;
  repository.ClearScripts();
  repository.ClearCalls();
  for (const std::string& key : fixture.keys) repository.Erase(key);
  std::vector<std::optional<zeptesting::ScriptedAnswer>> scripts(fixture.keys.size());

  Records records(data, size);
  std::uint8_t selector = 0;
  std::uint8_t what = 0;
  while (records.Byte(selector) && records.Byte(what)) {
    const std::size_t index = selector % fixture.keys.size();
    const std::string& key = fixture.keys[index];
    std::uint8_t count = 0;
    switch (what % 4) {
      case 0:
        repository.Erase(key);
        break;
      case 1: {
        records.Byte(count);
        std::vector<int> values;
        int value = 0;
        for (int i = 0; i < count && records.Integer(value); ++i) values.push_back(value);
        repository.StoreIntegers(key, std::move(values));
        break;
      }
      case 2: {
        records.Byte(count);
        std::vector<std::string> values;
        std::uint8_t length = 0;
        for (int i = 0; i < count && records.Byte(length); ++i) {
          values.push_back(records.Text(length));
        }
        repository.StoreStrings(key, std::move(values));
        break;
      }
      case 3: {
        std::uint8_t answer = 0;
        records.Byte(answer);
        if ((answer & 3) == 3) {
          scripts[index].reset();
          break;
        }
        zeptesting::ScriptedAnswer scripted;
        const auto origin = static_cast<ZEPSettingOrigin>(answer & 3);
        scripted.origin = origin;
        scripted.locked = (answer & 4) != 0 ? 1 : 0;
        scripted.result = AnswerFor(origin);
        scripts[index] = scripted;
        break;
      }
    }
  }
  std::vector<std::optional<HRESULT>> scriptedInfo(fixture.keys.size());
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    if (!scripts[i]) continue;
    repository.Script(RepositoryOperation::GetInfo, fixture.keys[i], *scripts[i]);
    scriptedInfo[i] = static_cast<HRESULT>(scripts[i]->result);
  }
  return scriptedInfo;
}

bool IsGetterResult(long result) { return result == 0 || result == E_FAIL; }

// Out-lists as a caller may hand them in: holding entries of their own, of
// different counts, that a getter must replace.
void FillWithLeftovers(ZEPListValZEPUnicodeString& first, ZEPListValZEPUnicodeString& second) {
  first.Append(ZEPUnicodeString("leftover one"));
  first.Append(ZEPUnicodeString("leftover two"));
  second.Append(ZEPUnicodeString("leftover"));
}

struct ListResult {
  long result = 0;
  ZEPListValZEPUnicodeString first;
  ZEPListValZEPUnicodeString second;
};

void CheckListResult(const ListResult& read, const char* what) {
  ZEPFUZZ_CHECK(IsGetterResult(read.result),
                std::string(what) + ": " + CodeText(static_cast<HRESULT>(read.result)));
  if (read.result != 0) {
    ZEPFUZZ_CHECK(read.first.Size() == 0 && read.second.Size() == 0,
                  std::string(what) + " failed with entries");
  } else {
    ZEPFUZZ_CHECK(read.first.Size() == read.second.Size(),
                  std::string(what) + " gave lists of different sizes");
  }
}

// A list setting's getter: on success, its default entries at least where
// it has some, and every entry of a column that takes only state words one
// of them.
ListResult ReadList(const ZEPPrtSettingRow& row, const ZEPPrtListKind& list) {
  ListResult read;
  FillWithLeftovers(read.first, read.second);
  read.result = (TheFixture().settings->*list.get)(read.first, read.second);
  CheckListResult(read, row.name);
  if (read.result != 0) return read;
  if (!list.defaults.empty()) {
    ZEPFUZZ_CHECK(read.first.Size() > 0,
                  std::string(row.name) + ": no entry, not even the defaults");
  }
  if (list.stateWords.empty()) return read;
  for (int i = 1; i <= read.second.Size(); ++i) {
    bool known = false;
    for (const char* word : list.stateWords)
      known = known || read.second[i] == ZEPUnicodeString(word);
    ZEPFUZZ_CHECK(known,
                  std::string(row.name) + ": state \"" + read.second[i].ConvertToChar() + "\"");
  }
  return read;
}

typedef HRESULT (ZEPIPrtPrintersSettingAtt::*PathGetter)(ZEPUnicodeString&);

// A path getter, into an empty string and into one holding a text.
long ReadPath(PathGetter getter, const char* what) {
  ZEPIPrtPrintersSettingAtt* settings = TheFixture().settings;
  ZEPUnicodeString empty;
  const long result = (settings->*getter)(empty);
  ZEPFUZZ_CHECK(IsGetterResult(result),
                std::string(what) + ": " + CodeText(static_cast<HRESULT>(result)));
  if (result == 0) {
    ZEPFUZZ_CHECK(empty.GetLengthInChar() > 0, std::string(what) + " gave no text");
  }
  const ZEPUnicodeString kept("kept");
  ZEPUnicodeString held = kept;
  const long again = (settings->*getter)(held);
  ZEPFUZZ_CHECK(again == result, std::string(what) + " answered otherwise the second time");
  if (again != 0) {
    ZEPFUZZ_CHECK(held == kept, std::string(what) + " failed and changed the string");
  }
  return result;
}

typedef HRESULT (ZEPIPrtPrintersSettingAtt::*InfoOperation)(ZEPSettingInfo*);

// An information operation answers what the repository answers for the
// setting's first key: the script, or the scripted repository's own answer.
long Describe(InfoOperation operation, ZEPPrtSettingId id,
              const std::vector<std::optional<HRESULT>>& scriptedInfo) {
  Fixture& fixture = TheFixture();
  const ZEPPrtSettingRow& row = ZEPPrtSetting(id);
  HRESULT expected = ZEP_S_DEFAULT_VALUE;
  for (std::size_t i = 0; i < fixture.keys.size(); ++i) {
    if (fixture.keys[i] != row.keys[0]) continue;
    if (scriptedInfo[i]) {
      expected = *scriptedInfo[i];
    } else {
      const bool stored = fixture.repository->Integers(row.keys[0]).has_value() ||
                          fixture.repository->Strings(row.keys[0]).has_value();
      expected = stored ? S_OK : ZEP_S_DEFAULT_VALUE;
    }
  }
  ZEPIPrtPrintersSettingAtt* settings = fixture.settings;
  const long withoutRecord = (settings->*operation)(nullptr);
  ZEPFUZZ_CHECK(withoutRecord == expected,
                std::string("information of ") + row.name +
                    " without a record: " + CodeText(static_cast<HRESULT>(withoutRecord)));
  ZEPSettingInfo info;
  const long described = (settings->*operation)(&info);
  ZEPFUZZ_CHECK(described == expected, std::string("information of ") + row.name + ": " +
                                           CodeText(static_cast<HRESULT>(described)));
  ZEPFUZZ_CHECK(info.GetSettingName() != nullptr &&
                    std::strcmp(info.GetSettingName(), row.name) == 0 &&
                    info.GetController() != nullptr,
                std::string("the record of ") + row.name + " is not bound to it");
  ZEPSettingInfo target;
  const long called = info.CallInfoFunction(&target);
  ZEPFUZZ_CHECK(called == expected, std::string("the bound information operation of ") + row.name +
                                        ": " + CodeText(static_cast<HRESULT>(called)));
  return described;
}

std::string TextOf(BSTR text) {
  ZEPUnicodeString converted;
  converted.BuildFromBSTR(text);
  return converted.ConvertToChar();
}

// The positions of a list of `count` items to ask for one by one (each ask
// reads the whole list again): the first few, the last, and one outside
// either end.
std::vector<std::int32_t> PositionsToAsk(std::int32_t count) {
  std::vector<std::int32_t> positions{0};
  for (std::int32_t i = 1; i <= count && i <= 8; ++i) positions.push_back(i);
  if (count > 8) positions.push_back(count);
  positions.push_back(count + 1);
  return positions;
}

// The automation interface's counts and items are those of the native lists.
void CheckAutomationLists(const ListResult& directories, const ListResult& groups) {
  ZEPOLPrintersSettingAtt* automation = TheFixture().automation;
  std::int32_t count = -1;
  HRESULT hr = automation->get_PrinterDirectoryCount(&count);
  ZEPFUZZ_CHECK(hr == static_cast<HRESULT>(directories.result),
                "get_PrinterDirectoryCount: " + CodeText(hr));
  ZEPFUZZ_CHECK(count == (hr == S_OK ? directories.first.Size() : 0),
                "get_PrinterDirectoryCount counts otherwise");
  for (const std::int32_t i : PositionsToAsk(count)) {
    BSTR directory = nullptr;
    hr = automation->GetPrinterDirectoryAt(i, &directory);
    const bool inside = i >= 1 && i <= count;
    // Items are read from the native list: its failure, else the position's.
    const HRESULT expected = directories.result != 0 ? static_cast<HRESULT>(directories.result)
                             : inside                ? S_OK
                                                     : E_INVALIDARG;
    ZEPFUZZ_CHECK(hr == expected, "GetPrinterDirectoryAt: " + CodeText(hr));
    if (inside) {
      ZEPFUZZ_CHECK(TextOf(directory) == directories.first[i].ConvertToChar(),
                    "GetPrinterDirectoryAt gives another directory");
    }
    ZEPFreeString(directory);
    std::int32_t state = -1;
    hr = automation->GetPrinterDirectoryStateAt(i, &state);
    ZEPFUZZ_CHECK(hr == expected, "GetPrinterDirectoryStateAt: " + CodeText(hr));
    if (inside) {
      const bool protect = directories.second[i] == ZEPUnicodeString(ZEPPrtStateWordProtect);
      ZEPFUZZ_CHECK(state == (protect ? 1 : 0), "GetPrinterDirectoryStateAt's number");
    }
  }

  count = -1;
  hr = automation->get_PrinterGroupCount(&count);
  ZEPFUZZ_CHECK(hr == static_cast<HRESULT>(groups.result),
                "get_PrinterGroupCount: " + CodeText(hr));
  ZEPFUZZ_CHECK(count == (hr == S_OK ? groups.first.Size() : 0),
                "get_PrinterGroupCount counts otherwise");
  for (const std::int32_t i : PositionsToAsk(count)) {
    const bool inside = i >= 1 && i <= count;
    BSTR name = nullptr;
    hr = automation->GetPrinterGroupNameAt(i, &name);
    const HRESULT expected = groups.result != 0 ? static_cast<HRESULT>(groups.result)
                             : inside           ? S_OK
                                                : E_INVALIDARG;
    ZEPFUZZ_CHECK(hr == expected, "GetPrinterGroupNameAt: " + CodeText(hr));
    BSTR printers = nullptr;
    const HRESULT printersHr = automation->GetPrinterGroupPrintersAt(i, &printers);
    ZEPFUZZ_CHECK(printersHr == hr, "GetPrinterGroupPrintersAt: " + CodeText(printersHr));
    if (inside) {
      ZEPFUZZ_CHECK(TextOf(name) == groups.first[i].ConvertToChar() &&
                        TextOf(printers) == groups.second[i].ConvertToChar(),
                    "a group at a position is another");
      std::int32_t index = -1;
      hr = automation->FindPrinterGroup(name, &index);
      // The first group of that name.
      ZEPFUZZ_CHECK(
          hr == S_OK && index >= 1 && index <= i && groups.first[index] == groups.first[i],
          "FindPrinterGroup: " + CodeText(hr));
    }
    ZEPFreeString(name);
    ZEPFreeString(printers);
  }
}

// Calls that store something; no getter, information operation or Dump
// makes one.
void CheckNothingWritten() {
  const zeptesting::ScriptedRepository& repository = *TheFixture().repository;
  for (const RepositoryOperation operation :
       {RepositoryOperation::WriteIntegers, RepositoryOperation::WriteStrings,
        RepositoryOperation::WriteString, RepositoryOperation::Lock, RepositoryOperation::Unlock,
        RepositoryOperation::Commit, RepositoryOperation::Rollback,
        RepositoryOperation::ResetToAdminValues, RepositoryOperation::SaveRepository}) {
    ZEPFUZZ_CHECK(repository.Calls(operation).empty(),
                  std::string("a read made a call of ") + zeptesting::OperationName(operation));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The defaults name these variables; nothing is read from or written to
  // them (the repository is the scripted one).
  setenv("ZEPUserSettingPath", "/nonexistent/zepfuzz-user", 1);
  unsetenv("ZEPReferenceSettingPath");
  unsetenv("ZEPPrintersPath");
  unsetenv("ZEPSettingAdministrationMode");

  Fixture& fixture = TheFixture();
  fixture.keys = ControllerKeys();
  fixture.repository = std::make_shared<zeptesting::ScriptedRepository>();
  zeptesting::InstallRepository("Printers", fixture.repository);

  // The first request makes the controller (its initialisation may fail on
  // an empty repository); the second answers on it.
  ZEPBaseUnknown* answered = nullptr;
  if (ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, &answered) != 0) {
    answered = nullptr;
    ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPIPrtPrintersSettingAtt, &answered);
  }
  ZEPFUZZ_CHECK(answered != nullptr, "no ZEPIPrtPrintersSettingAtt");
  fixture.settings = reinterpret_cast<ZEPIPrtPrintersSettingAtt*>(answered);

  void* root = nullptr;
  ZEPFUZZ_CHECK(fixture.settings->QueryInterface(IID_ZEPBaseUnknown, &root) == 0 && root != nullptr,
                "no controller");
  fixture.controller = static_cast<ZEPPrtPrintersSettingCtrl*>(static_cast<ZEPBaseUnknown*>(root));
  // The controller keeps its own reference for the life of the process.
  static_cast<ZEPBaseUnknown*>(root)->Release();

  // The automation library is linked in: its registration ran at start-up.
  ZEPBaseUnknown* automation = nullptr;
  const long queried =
      ZEPPrtPrintersSettingCtrl::GetTheController(IID_ZEPOLPrintersSettingAtt, &automation);
  ZEPFUZZ_CHECK(queried == 0 && automation != nullptr,
                "no ZEPOLPrintersSettingAtt: " + CodeText(static_cast<HRESULT>(queried)));
  fixture.automation = static_cast<ZEPOLPrintersSettingAtt*>(static_cast<void*>(automation));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = TheFixture();
  const std::vector<std::optional<HRESULT>> scriptedInfo = Seed(data, size);

  // Every setting's getter, then its information operation.
  std::array<long, ZEPPrtSettingCount> results{};
  std::array<ListResult, ZEPPrtSettingCount> lists;
  std::array<long, ZEPPrtSettingCount> infos{};
  for (std::size_t i = 0; i < ZEPPrtSettingCount; ++i) {
    const ZEPPrtSettingRow& row = ZEPPrtSettingTable[i];
    results[i] = ZEPPrtVisitKind(
        row, [&](const ZEPPrtPathKind& path) { return ReadPath(path.get, row.name); },
        [&](const ZEPPrtListKind& list) {
          lists[i] = ReadList(row, list);
          return lists[i].result;
        });
  }
  for (std::size_t i = 0; i < ZEPPrtSettingCount; ++i) {
    const ZEPPrtSettingRow& row = ZEPPrtSettingTable[i];
    infos[i] = Describe(row.getInfo, row.id, scriptedInfo);
  }

  // The dump walks the four settings of the automation interface, the
  // groups' information last.
  const auto of = [](ZEPPrtSettingId id) { return static_cast<std::size_t>(id); };
  const ListResult& directories = lists[of(ZEPPrtSettingId::PrinterDirectories)];
  const ListResult& groups = lists[of(ZEPPrtSettingId::PrinterGroups)];
  const long dumped = fixture.controller->Dump(nullptr, 0);
  const bool everyGetter =
      directories.result == 0 && results[of(ZEPPrtSettingId::NewPrinterDirectory)] == 0 &&
      results[of(ZEPPrtSettingId::DriverConfigurationPath)] == 0 && groups.result == 0;
  ZEPFUZZ_CHECK(dumped == (everyGetter ? infos[of(ZEPPrtSettingId::PrinterGroups)] : E_FAIL),
                "Dump: " + CodeText(static_cast<HRESULT>(dumped)));

  CheckAutomationLists(directories, groups);
  CheckNothingWritten();
  return 0;
}
