// The component's dynamic symbol table holds its export list and nothing
// else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// What the library exports on purpose, demangled.
const std::set<std::string> kExports = {
    "IID_ZEPIPrtPrintersSettingAtt",
    "ZEPIPrtPrintersSettingAtt::ZEPIPrtPrintersSettingAtt()",
    "ZEPIPrtPrintersSettingAtt::ZEPIPrtPrintersSettingAtt(ZEPIPrtPrintersSettingAtt const&)",
    "ZEPIPrtPrintersSettingAtt::operator=(ZEPIPrtPrintersSettingAtt const&)",
    "vtable for ZEPIPrtPrintersSettingAtt",
    "ZEPPrtPrintersSettingCtrl::ZEPPrtPrintersSettingCtrl(char const*)",
    "ZEPPrtPrintersSettingCtrl::~ZEPPrtPrintersSettingCtrl()",
    "vtable for ZEPPrtPrintersSettingCtrl",
    "ZEPPrtPrintersSettingCtrl::GetTheController(GUID const&, ZEPBaseUnknown**)",
    "ZEPPrtPrintersSettingCtrl::Initialize()",
    "ZEPPrtPrintersSettingCtrl::GetDefaultReferenceSettingPath(ZEPUnicodeString&)",
    "ZEPPrtPrintersSettingCtrl::GetDefaultUserSettingPath(ZEPUnicodeString&)",
    "ZEPPrtPrintersSettingCtrl::GetDefaultPrintersPath(ZEPUnicodeString&)",
    "ZEPPrtPrintersSettingCtrl::GetDefaultDriverCfgPath(ZEPUnicodeString&)",
    "ZEPPrtPrintersSettingCtrl::_TheCtrl",
    "ZEPPrtPrintersSettingCtrl::GetPrinterDirectories(ZEPListValZEPUnicodeString&, "
    "ZEPListValZEPUnicodeString&)",
    "ZEPPrtPrintersSettingCtrl::SetPrinterDirectories(ZEPListValZEPUnicodeString const&, "
    "ZEPListValZEPUnicodeString const&)",
    "ZEPPrtPrintersSettingCtrl::SetPrinterDirectoriesLock(unsigned char)",
    "ZEPPrtPrintersSettingCtrl::GetPrinterDirectoriesInfo(ZEPSettingInfo*)",
    "ZEPPrtPrintersSettingCtrl::GetNewPrinterDirectory(ZEPUnicodeString&)",
    "ZEPPrtPrintersSettingCtrl::SetNewPrinterDirectory(ZEPUnicodeString const&)",
    "ZEPPrtPrintersSettingCtrl::SetNewPrinterDirectoryLock(unsigned char)",
    "ZEPPrtPrintersSettingCtrl::GetNewPrinterDirectoryInfo(ZEPSettingInfo*)",
    "ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPath(ZEPUnicodeString&)",
    "ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPath(ZEPUnicodeString const&)",
    "ZEPPrtPrintersSettingCtrl::SetDriverConfigurationPathLock(unsigned char)",
    "ZEPPrtPrintersSettingCtrl::GetDriverConfigurationPathInfo(ZEPSettingInfo*)",
    "ZEPPrtPrintersSettingCtrl::GetPrinterGroups(ZEPListValZEPUnicodeString&, "
    "ZEPListValZEPUnicodeString&)",
    "ZEPPrtPrintersSettingCtrl::SetPrinterGroups(ZEPListValZEPUnicodeString const&, "
    "ZEPListValZEPUnicodeString&)",
    "ZEPPrtPrintersSettingCtrl::SetPrinterGroupsLock(unsigned char)",
    "ZEPPrtPrintersSettingCtrl::GetPrinterGroupsInfo(ZEPSettingInfo*)",
    "ZEPPrtPrintersSettingCtrl::Dump(char**, unsigned int)",
    "ZEPPrtPrintersSettingCtrl::MetaObject()",
    "ZEPPrtPrintersSettingCtrl::GetMetaObject() const",
    "ZEPPrtPrintersSettingCtrl::ClassId()",
    "ZEPPrtPrintersSettingCtrl::ClassName()",
    "ZEPPrtPrintersSettingCtrl::IsA() const",
    "ZEPPrtPrintersSettingCtrl::IsAKindOf(char const*) const",
    "ZEPPrtPrintersSettingCtrl::CreateItself()",
    "ZEPPrtPrintersSettingCtrl::meta_object",
    "CreateTIEZEPICreateInstanceZEPPrtPrintersSettingCtrlExt",
    "CreateTIEZEPISysSettingControllerZEPPrtPrintersSettingCtrl",
    "CreateTIEZEPIPrtPrintersSettingAttZEPPrtPrintersSettingCtrl",
    "VELDARN_OSKEMI_RQB2_INTERNAL_ZEPWyrPrintCtrlToolsOptions",
    // The runtime type records the compiler attaches to the exported classes.
    "typeinfo for ZEPIPrtPrintersSettingAtt",
    "typeinfo name for ZEPIPrtPrintersSettingAtt",
    "typeinfo for ZEPPrtPrintersSettingCtrl",
    "typeinfo name for ZEPPrtPrintersSettingCtrl",
};

// Sanitizer builds add their own bookkeeping symbols.
bool IsSanitizerSymbol(const std::string& name) {
  // Each rfind call starts at position 0, so it can match only at the very beginning of the name:
  // "__asan_init" passes, while a name with "__asan" further in does not.
  return name.rfind("__odr_asan", 0) == 0 || name.rfind("__asan", 0) == 0 ||
         name.rfind("__ubsan", 0) == 0;
}

// Runs nm on the component and gives back the demangled names as a set. Symbols that demangle to
// the same text, such as the complete and base variants of one constructor, collapse into one
// entry, so the export list needs each text once. Any failure shows as an empty set, which the
// caller must check.
std::set<std::string> DefinedDynamicSymbols() {
  std::set<std::string> symbols;
  // The list holds demangled names of symbols the component defines, so -C and --defined-only are
  // both needed: without them names would come mangled and imported symbols would be counted as
  // exports. The quotes keep a path with spaces in one piece for the shell.
  const std::string command =
      std::string("nm -D --defined-only -C '") + PRT_COMPONENT_FILE + "' 2>/dev/null";
  // popen starts a shell, so a null pipe means the shell could not be started. A missing nm or an
  // unreadable file still gives a pipe, one that delivers no lines.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return symbols;
  char line[4096];
  while (fgets(line, sizeof(line), pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // "address type name"
    const size_t first = text.find(' ');
    // The name is everything after the second space, because demangled names contain spaces
    // themselves: "0000000000004010 V vtable for X" must yield "vtable for X". When there is no
    // first space, npos is carried over, so the single check below covers both cases.
    const size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
    if (second == std::string::npos) continue;
    symbols.insert(text.substr(second + 1));
  }
  pclose(pipe);
  return symbols;
}

// Compares in both directions, so a lost export and an unplanned one both fail. A deliberate
// change to the exports needs the same change in kExports, spelled as nm demangles it.
TEST(PrtExports, DynamicSymbolTableIsTheExportList) {
  const std::set<std::string> symbols = DefinedDynamicSymbols();
  // Stops here on an empty set. Going on would report every listed name as missing and hide the
  // real cause.
  ASSERT_FALSE(symbols.empty()) << "nm could not read " << PRT_COMPONENT_FILE;
  for (const std::string& name : kExports)
    EXPECT_EQ(1u, symbols.count(name)) << "missing: " << name;
  for (const std::string& name : symbols) {
    // Sanitizer names are forgiven only in this direction; they are not required to be present, so
    // ordinary builds pass too.
    if (kExports.count(name) || IsSanitizerSymbol(name)) continue;
    ADD_FAILURE() << "exported but not in the list: " << name;
  }
}

}  // namespace
