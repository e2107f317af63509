// The layered repository's savepoints of the own layer, and its change count.
#include <new>

#include "ZEPSettingLimits.h"
#include "ZEPSettingSavepoint.h"
#include "settings/ZEPLayeredSettingRepositoryImpl.h"

HRESULT ZEPLayeredSettingRepositoryImpl::SetSavepoint(const ZEPSysSettingController*, char** keys,
                                                      int count, ZEPSettingSavepoint* savepoint) {
  if (savepoint == nullptr) {
    return E_POINTER;
  }
  savepoint->_noted.clear();
  savepoint->_repository = nullptr;
  if (keys == nullptr || count < 1) {
    return E_INVALIDARG;
  }
  for (int i = 0; i < count; ++i) {
    if (!ZEPIsStorableSettingKey(keys[i])) {
      return E_INVALIDARG;
    }
  }
  const ChangeGuard guard(*this);
  try {
    std::vector<ZEPSettingSavepoint::Noted> noted;
    noted.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      // Noted now for Rollback and the next save, as a write would note it:
      // putting the key back later then needs no allocation.
      NoteChange(keys[i]);
      const ZEPSettingEntry* own = EntryAt(_ownRank, keys[i]);
      noted.push_back({keys[i], own != nullptr ? own->value : std::nullopt});
    }
    savepoint->_noted = std::move(noted);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  savepoint->_repository = this;
  return S_OK;
}

HRESULT ZEPLayeredSettingRepositoryImpl::RestoreSavepoint(const ZEPSysSettingController*,
                                                          ZEPSettingSavepoint* savepoint) {
  if (savepoint == nullptr) {
    return E_POINTER;
  }
  if (!savepoint->IsSet()) {
    return S_OK;
  }
  if (savepoint->_repository != this) {
    return E_INVALIDARG;
  }
  const ChangeGuard guard(*this);
  auto ownValueIs = [&](const ZEPSettingSavepoint::Noted& noted) {
    auto it = _working.find(noted.key);
    const bool present = it != _working.end() && it->second.value;
    return noted.value ? present && *it->second.value == *noted.value : !present;
  };
  // What may allocate comes first, all or nothing: the notes of a key that
  // changed since (already there when the savepoint's own notes still are),
  // and a slot for a value to bring back to a key that has none now. In the
  // usual case (keys written since the savepoint) none of it is needed, so
  // a failure path can put the savepoint back with no memory left.
  std::vector<ZEPSettingLayerContent::iterator> made;
  try {
    std::size_t slots = 0;
    for (const ZEPSettingSavepoint::Noted& noted : savepoint->_noted) {
      if (ownValueIs(noted)) continue;
      NoteChange(noted.key);
      if (noted.value && _working.find(noted.key) == _working.end()) ++slots;
    }
    if (slots > 0) {
      made.reserve(slots);
      for (const ZEPSettingSavepoint::Noted& noted : savepoint->_noted) {
        if (noted.value && _working.find(noted.key) == _working.end()) {
          made.push_back(_working.try_emplace(noted.key).first);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    for (auto slot : made) _working.erase(slot);
    return E_OUTOFMEMORY;
  }
  // Nothing below allocates: the values noted are moved back.
  bool changed = false;
  for (ZEPSettingSavepoint::Noted& noted : savepoint->_noted) {
    if (ownValueIs(noted)) continue;
    auto it = _working.find(noted.key);
    if (noted.value) {
      it->second.value = std::move(*noted.value);
    } else {
      it->second.value.reset();
      if (it->second.IsEmpty()) _working.erase(it);
    }
    changed = true;
  }
  if (changed) ++_changeCount;
  savepoint->_noted.clear();
  savepoint->_repository = nullptr;
  return S_OK;
}

unsigned long long ZEPLayeredSettingRepositoryImpl::ChangeCount(
    const ZEPSysSettingController*) const {
  const ChangeGuard guard(*this);
  return _changeCount;
}
