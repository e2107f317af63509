/*
 * Forwards registrations to the process-wide registry with this object as the subscriber.
 * Interfaces are matched in the form they were given, so a subscription made by identifier is not
 * removed by name. S_FALSE means that an equal registration existed or that a removal matched
 * nothing. Removals wait for matching calls in other threads, so the caller must hold no lock
 * those callbacks need.
 */
#include "ZEPEventSubscriber.h"

#include "core/ZEPCallbackRegistry.h"

// The registrations live in the process's registry (ZEPCallbackRegistry.h),
// so that a publisher reaches its subscribers without knowing them.

ZEPEventSubscriber::ZEPEventSubscriber() = default;

// Also drops callbacks that others placed on this object as publisher. Derived members are already
// destroyed here, so a derived class whose callbacks use them must remove its registrations in its
// own destructor.
ZEPEventSubscriber::~ZEPEventSubscriber() { zepcore::Forget(this); }

HRESULT ZEPEventSubscriber::AddCallback(ZEPBaseUnknown* publisher, const char* eventName,
                                        ZEPEventCallback callback, void* data) {
  // The duplicate check ignores data: adding the same callback again with other data answers
  // S_FALSE and keeps the first data.
  return zepcore::AddCallback(this, publisher, eventName, callback, data);
}

HRESULT ZEPEventSubscriber::RemoveCallback(ZEPBaseUnknown* publisher, const char* eventName,
                                           ZEPEventCallback callback) {
  return zepcore::RemoveCallback(this, publisher, eventName, callback);
}

HRESULT ZEPEventSubscriber::RemoveCallbacksOn(ZEPBaseUnknown* publisher) {
  return zepcore::RemoveCallbacksOn(this, publisher);
}

HRESULT ZEPEventSubscriber::RemoveSubscriberCallbacks() {
  // Subscriptions go too, since only the subscriber is compared.
  return zepcore::RemoveSubscriberCallbacks(this);
}

ZEPBaseUnknown* ZEPEventSubscriber::GetCallbackManager() { return nullptr; }

HRESULT ZEPEventSubscriber::AddSubscription(const IID& interfaceId, ZEPEventCallback callback,
                                            void* data) {
  return zepcore::AddSubscription(this, &interfaceId, nullptr, callback, data);
}

HRESULT ZEPEventSubscriber::AddSubscription(const char* interfaceName, ZEPEventCallback callback,
                                            void* data) {
  if (interfaceName == nullptr) return E_INVALIDARG;
  return zepcore::AddSubscription(this, nullptr, interfaceName, callback, data);
}

HRESULT ZEPEventSubscriber::RemoveSubscriptionsOn(const IID& interfaceId) {
  return zepcore::RemoveSubscriptionsOn(this, &interfaceId, nullptr);
}

HRESULT ZEPEventSubscriber::RemoveSubscriptionsOn(const char* interfaceName) {
  if (interfaceName == nullptr) return E_INVALIDARG;
  return zepcore::RemoveSubscriptionsOn(this, nullptr, interfaceName);
}

HRESULT ZEPEventSubscriber::RemoveInterfaceSubscriptions(const IID& interfaceId) {
  // No subscriber is passed, so this ends other subscribers' subscriptions to the interface as
  // well.
  return zepcore::RemoveInterfaceSubscriptions(&interfaceId, nullptr);
}

HRESULT ZEPEventSubscriber::RemoveInterfaceSubscriptions(const char* interfaceName) {
  if (interfaceName == nullptr) return E_INVALIDARG;
  return zepcore::RemoveInterfaceSubscriptions(nullptr, interfaceName);
}

ZEPMetaClass* ZEPEventSubscriber::MetaObject() {
  // The base record lets IsAKindOf and dictionary searches climb to ZEPBaseUnknown.
  static ZEPMetaClass* const meta = fct_RetrieveMetaObject(
      "ZEPEventSubscriber", ZEPTypeOfClassImplementation, ZEPBaseUnknown::MetaObject(), "ZEPNull",
      "VN4CORE", sizeof(ZEPEventSubscriber));
  return meta;
}
