// The automation interface's dispatch positions are fixed: automation clients
// and the controller's dump call its operations by position. A declaration
// added or moved in the header shifts every position after it, which these
// tests catch.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ZEPOLPrintersSettingAtt.h"

namespace {

// On this platform a pointer to a virtual operation holds 1 plus the
// operation's byte offset in the dispatch table.
template <class Operation>
std::ptrdiff_t PositionOf(Operation operation) {
  // A pointer to a member function is two words here: the function part, and the amount to add to
  // the object's address before the call.
  struct Representation {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  };
  // Stops the build on a platform whose member pointers have another size, where the bytes copied
  // below would mean something else.
  static_assert(sizeof(Operation) == sizeof(Representation));
  Representation representation;
  // The bytes are copied because the language has no cast from a member pointer to an integer.
  std::memcpy(&representation, &operation, sizeof(representation));
  // Table offsets are multiples of the pointer size, so adding 1 leaves remainder 1. The address
  // of an ordinary function is normally aligned and leaves another remainder.
  EXPECT_EQ(1u, representation.pointer % sizeof(void*)) << "not a virtual operation";
  // A nonzero adjustment would mean that the operation sits in the table of a base that does not
  // start at the object's own address, so its offset would not count from the start of the main
  // table.
  EXPECT_EQ(0, representation.adjustment);
  // With 8-byte pointers, Commit is held as 57: less 1 that is 56, and divided by 8 it gives
  // position 7.
  return static_cast<std::ptrdiff_t>(representation.pointer - 1) /
         static_cast<std::ptrdiff_t>(sizeof(void*));
}

using Att = ZEPOLPrintersSettingAtt;

// Compares each operation with a number written out by hand. If a declaration were inserted before
// SaveRepository, that line and all later ones would fail, so the first failing line shows where
// the shift begins.
TEST(AutomationDispatchPositions, EveryOperationStandsAtItsPosition) {
  // clang-format off
  EXPECT_EQ(0, PositionOf(&Att::QueryInterface));
  EXPECT_EQ(1, PositionOf(&Att::AddRef));
  EXPECT_EQ(2, PositionOf(&Att::Release));
  // Positions 0 to 2 belong to IUnknown and 3 to 6 to IDispatch, both fixed by COM. The
  // interface's own operations begin at 7, with Commit.
  EXPECT_EQ(3, PositionOf(&Att::GetTypeInfoCount));
  EXPECT_EQ(4, PositionOf(&Att::GetTypeInfo));
  EXPECT_EQ(5, PositionOf(&Att::GetIDsOfNames));
  EXPECT_EQ(6, PositionOf(&Att::Invoke));
  EXPECT_EQ(7, PositionOf(&Att::Commit));
  EXPECT_EQ(8, PositionOf(&Att::Rollback));
  EXPECT_EQ(9, PositionOf(&Att::ResetToAdminValues));
  EXPECT_EQ(10, PositionOf(&Att::SaveRepository));
  EXPECT_EQ(11, PositionOf(&Att::get_RepositoryName));
  EXPECT_EQ(12, PositionOf(&Att::get_SettingNames));
  EXPECT_EQ(13, PositionOf(&Att::GetSettingKeys));
  EXPECT_EQ(14, PositionOf(&Att::ResetSetting));
  EXPECT_EQ(15, PositionOf(&Att::SetSettingLock));
  EXPECT_EQ(16, PositionOf(&Att::GetSettingInfo));
  EXPECT_EQ(17, PositionOf(&Att::get_PrinterDirectoryCount));
  EXPECT_EQ(18, PositionOf(&Att::GetPrinterDirectoryAt));
  EXPECT_EQ(19, PositionOf(&Att::GetPrinterDirectoryStateAt));
  EXPECT_EQ(20, PositionOf(&Att::FindPrinterDirectory));
  EXPECT_EQ(21, PositionOf(&Att::get_PrinterGroupCount));
  EXPECT_EQ(22, PositionOf(&Att::GetPrinterGroupNameAt));
  EXPECT_EQ(23, PositionOf(&Att::GetPrinterGroupPrintersAt));
  EXPECT_EQ(24, PositionOf(&Att::FindPrinterGroup));
  EXPECT_EQ(25, PositionOf(&Att::GetProtectionStateName));
  EXPECT_EQ(26, PositionOf(&Att::GetProtectionStateValue));
  EXPECT_EQ(27, PositionOf(&Att::get_PrinterDirectories));
  EXPECT_EQ(28, PositionOf(&Att::GetPrinterDirectoryState));
  EXPECT_EQ(29, PositionOf(&Att::get_PrinterDirectoryStates));
  EXPECT_EQ(30, PositionOf(&Att::SetPrinterDirectories));
  EXPECT_EQ(31, PositionOf(&Att::AddPrinterDirectory));
  EXPECT_EQ(32, PositionOf(&Att::RemovePrinterDirectory));
  EXPECT_EQ(33, PositionOf(&Att::SetPrinterDirectoriesLock));
  EXPECT_EQ(34, PositionOf(&Att::GetPrinterDirectoriesInfo));
  EXPECT_EQ(35, PositionOf(&Att::get_NewPrinterDirectory));
  EXPECT_EQ(36, PositionOf(&Att::put_NewPrinterDirectory));
  EXPECT_EQ(37, PositionOf(&Att::SetNewPrinterDirectoryLock));
  EXPECT_EQ(38, PositionOf(&Att::GetNewPrinterDirectoryInfo));
  EXPECT_EQ(39, PositionOf(&Att::get_DriverConfigurationPath));
  EXPECT_EQ(40, PositionOf(&Att::put_DriverConfigurationPath));
  EXPECT_EQ(41, PositionOf(&Att::SetDriverConfigurationPathLock));
  EXPECT_EQ(42, PositionOf(&Att::GetDriverConfigurationPathInfo));
  EXPECT_EQ(43, PositionOf(&Att::get_PrinterGroups));
  EXPECT_EQ(44, PositionOf(&Att::GetPrinterGroupPrinterCount));
  EXPECT_EQ(45, PositionOf(&Att::get_PrinterGroupPrinters));
  EXPECT_EQ(46, PositionOf(&Att::SetPrinterGroups));
  EXPECT_EQ(47, PositionOf(&Att::SetPrinterGroup));
  EXPECT_EQ(48, PositionOf(&Att::RemovePrinterGroup));
  EXPECT_EQ(49, PositionOf(&Att::SetPrinterGroupsLock));
  // The last position checked. An operation declared after this one moves none of those above and
  // needs a line of its own here.
  EXPECT_EQ(50, PositionOf(&Att::GetPrinterGroupsInfo));
  // clang-format on
}

}  // namespace
