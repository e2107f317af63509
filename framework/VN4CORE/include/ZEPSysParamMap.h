// ZEPSysParamMap: a component's table of one setting's name and keys.
//
// Each map holds a null-ended array whose first entry is the setting's name
// and whose other entries are its repository keys. Constructing a map links
// it at the end of a list whose head the component owns, so the list keeps
// construction order. The destructor does nothing: maps with static storage
// stay linked while the process unloads. The keys of every map made are the
// keys the process's settings use: an administration level may hold only a
// little beyond them (ZEPSettingMaxLevelForeignBytes).
#ifndef ZEPSysParamMap_h
#define ZEPSysParamMap_h

#include "ZEPVN4COREExport.h"

class ZEP_VN4CORE_API ZEPSysParamMap {
 public:
  ZEPSysParamMap(ZEPSysParamMap** listHead, char** nameAndKeys);
  ~ZEPSysParamMap();

  // The setting's name: the first entry of the array, or null for an empty one.
  const char* GetSettingName() const;
  // The setting's keys: the array from its second entry, null-ended.
  char** GetKeys() const;
  ZEPSysParamMap* GetNext() const;

  // The map of `settingName` in the list starting at `head`, or null.
  static const ZEPSysParamMap* Find(const ZEPSysParamMap* head, const char* settingName);

 private:
  char** _nameAndKeys;
  ZEPSysParamMap* _next;
};

#endif
