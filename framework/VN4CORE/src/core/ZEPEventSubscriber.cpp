#include "ZEPEventSubscriber.h"

// There is no event bus in the stand-in: nothing is ever delivered, so every
// subscription request is refused rather than silently accepted.

ZEPEventSubscriber::ZEPEventSubscriber() = default;
ZEPEventSubscriber::~ZEPEventSubscriber() = default;

HRESULT ZEPEventSubscriber::AddCallback(ZEPBaseUnknown*, const char*, ZEPEventCallback, void*) {
  return E_NOTIMPL;
}

HRESULT ZEPEventSubscriber::RemoveCallback(ZEPBaseUnknown*, const char*, ZEPEventCallback) {
  return E_NOTIMPL;
}

HRESULT ZEPEventSubscriber::RemoveCallbacksOn(ZEPBaseUnknown*) { return E_NOTIMPL; }

HRESULT ZEPEventSubscriber::RemoveSubscriberCallbacks() { return E_NOTIMPL; }

ZEPBaseUnknown* ZEPEventSubscriber::GetCallbackManager() { return nullptr; }

HRESULT ZEPEventSubscriber::AddSubscription(const IID&, ZEPEventCallback, void*) {
  return E_NOTIMPL;
}

HRESULT ZEPEventSubscriber::AddSubscription(const char*, ZEPEventCallback, void*) {
  return E_NOTIMPL;
}

HRESULT ZEPEventSubscriber::RemoveSubscriptionsOn(const IID&) { return E_NOTIMPL; }

HRESULT ZEPEventSubscriber::RemoveSubscriptionsOn(const char*) { return E_NOTIMPL; }

HRESULT ZEPEventSubscriber::RemoveInterfaceSubscriptions(const IID&) { return E_NOTIMPL; }

HRESULT ZEPEventSubscriber::RemoveInterfaceSubscriptions(const char*) { return E_NOTIMPL; }

ZEPMetaClass* ZEPEventSubscriber::MetaObject() {
  static ZEPMetaClass* const meta = fct_RetrieveMetaObject(
      "ZEPEventSubscriber", ZEPTypeOfClassImplementation, ZEPBaseUnknown::MetaObject(), "ZEPNull",
      "VN4CORE", sizeof(ZEPEventSubscriber));
  return meta;
}
