// Parameter maps and information records.
#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "ZEPSettingInfo.h"
#include "ZEPSysParamMap.h"

namespace {

// Writable arrays, because the map's table is an array of char* and a string literal does not
// convert to that.
char kDirs[] = "Dirs";
char kDirsCount[] = "DirsCount";
char kDirsList[] = "DirsList";
char kPath[] = "Path";
char kPathKey[] = "PathKey";

TEST(SysParamMap, LinksAtTheTailInConstructionOrder) {
  // The first element is the setting's name, the following ones are its keys, and a null ends the
  // table: here the name is Dirs and the keys are DirsCount and DirsList.
  char* first[] = {kDirs, kDirsCount, kDirsList, nullptr};
  char* second[] = {kPath, kPathKey, nullptr};
  char* empty[] = {nullptr};
  ZEPSysParamMap* head = nullptr;
  // Each constructor appends its map to the list that starts at `head`, so the declaration order
  // here is the list order a, b, c.
  ZEPSysParamMap a(&head, first);
  ZEPSysParamMap b(&head, second);
  ZEPSysParamMap c(&head, empty);

  ASSERT_EQ(&a, head);
  EXPECT_EQ(&b, a.GetNext());
  EXPECT_EQ(&c, b.GetNext());
  EXPECT_EQ(nullptr, c.GetNext());

  EXPECT_STREQ("Dirs", a.GetSettingName());
  ASSERT_NE(nullptr, a.GetKeys());
  EXPECT_STREQ("DirsCount", a.GetKeys()[0]);
  EXPECT_STREQ("DirsList", a.GetKeys()[1]);
  EXPECT_EQ(nullptr, a.GetKeys()[2]);
  // This table holds nothing but its terminator, so the keys have to start at that null; starting
  // one element later would read past the array.
  EXPECT_EQ(nullptr, c.GetSettingName());
  EXPECT_EQ(nullptr, c.GetKeys()[0]);  // an empty map has no keys

  EXPECT_EQ(&b, ZEPSysParamMap::Find(head, "Path"));
  EXPECT_EQ(nullptr, ZEPSysParamMap::Find(head, "PathKey"));  // keys are not names
  EXPECT_EQ(nullptr, ZEPSysParamMap::Find(head, nullptr));
  EXPECT_EQ(nullptr, ZEPSysParamMap::Find(nullptr, "Path"));
}

// A map given no head stays out of any list, while one given no table is still linked. Find must
// therefore pass over an entry whose name is null, as the last check shows.
TEST(SysParamMap, NullHeadOrArrayIsHarmless) {
  char* keys[] = {kPath, kPathKey, nullptr};
  ZEPSysParamMap unlinked(nullptr, keys);
  EXPECT_EQ(nullptr, unlinked.GetNext());
  ZEPSysParamMap* head = nullptr;
  ZEPSysParamMap noArray(&head, nullptr);
  EXPECT_EQ(&noArray, head);
  EXPECT_EQ(nullptr, noArray.GetSettingName());
  EXPECT_EQ(nullptr, noArray.GetKeys());
  EXPECT_EQ(nullptr, ZEPSysParamMap::Find(head, "Path"));
}

// A controller whose information and lock operations are virtual and
// overridden further down, as a component's are.
class BaseSettingsController : public settingstest::TestController {
 public:
  using TestController::TestController;
  // The results 100 and 200 would show that a call stopped at the base class; the overrides below
  // answer 7 and 9 instead.
  virtual long GetThingInfo(ZEPSettingInfo*) { return 100; }
  virtual long SetThingLock(unsigned char) { return 200; }
};

// Keeps the argument of each call, so the test can tell that it arrived unchanged as well as which
// override ran.
class DerivedSettingsController : public BaseSettingsController {
 public:
  using BaseSettingsController::BaseSettingsController;
  long GetThingInfo(ZEPSettingInfo* info) override {
    lastInfo = info;
    return 7;
  }
  long SetThingLock(unsigned char lock) override {
    lastLock = lock;
    return 9;
  }
  ZEPSettingInfo* lastInfo = nullptr;
  // An unsigned char cannot be -1, so this value means the lock function has not been called.
  int lastLock = -1;
};

// With no function bound, both calls answer E_FAIL instead of going through a null pointer.
TEST(SettingInfo, StartsAsADefaultWithNothingBound) {
  ZEPSettingInfo info;
  EXPECT_EQ(ZEPSettingOriginDefault, info.Origin);
  EXPECT_EQ(ZEPSettingLevelNone, info.OriginLevel);
  EXPECT_EQ(0, info.Locked);
  EXPECT_EQ(ZEPSettingLevelNone, info.LockLevel);
  EXPECT_EQ(0, info.UserModified);
  EXPECT_EQ(nullptr, info.GetController());
  EXPECT_EQ(nullptr, info.GetSettingName());
  EXPECT_EQ(E_FAIL, info.CallInfoFunction(&info));
  EXPECT_EQ(E_FAIL, info.CallLockFunction(1));
}

TEST(SettingInfo, CallsReachTheDerivedControllerThroughVirtualDispatch) {
  zeptesting::ScopedEnvironment user("ZEPUserSettingPath", std::nullopt);
  DerivedSettingsController controller("SettingInfoDispatch");
  char name[] = "Thing";
  ZEPSettingInfo info;
  // The pointers name the base class's virtual functions, and the casts convert them to the
  // general types the record stores. A call through a pointer to a virtual member still picks the
  // override of the actual object, hence 7 rather than 100 below.
  info.SetFunc(static_cast<ZEPSettingInfo::InfoFunction>(&BaseSettingsController::GetThingInfo),
               static_cast<ZEPSettingInfo::LockFunction>(&BaseSettingsController::SetThingLock),
               &controller, name);

  EXPECT_EQ(&controller, info.GetController());
  EXPECT_EQ(name, info.GetSettingName());  // kept, not copied
  ZEPSettingInfo target;
  EXPECT_EQ(7, info.CallInfoFunction(&target));
  EXPECT_EQ(&target, controller.lastInfo);
  EXPECT_EQ(9, info.CallLockFunction(2));
  EXPECT_EQ(2, controller.lastLock);
  EXPECT_EQ(static_cast<ZEPSettingInfo::LockFunction>(&BaseSettingsController::SetThingLock),
            info.GetLockFunction());
}

}  // namespace
