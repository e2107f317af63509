// ZEPEventSubscriber: the base of objects that subscribe to framework events.
//
// The stand-in has no event bus: every operation answers E_NOTIMPL and
// changes nothing; GetCallbackManager answers null. The operations exist so
// that derived classes keep the framework's dispatch order.
#ifndef ZEPEventSubscriber_h
#define ZEPEventSubscriber_h

#include "ZEPBaseUnknown.h"
#include "ZEPVN4COREExport.h"

class ZEPEventSubscriber;
typedef void (ZEPEventSubscriber::*ZEPEventCallback)(ZEPBaseUnknown* publisher, void* data);

class ZEP_VN4CORE_API ZEPEventSubscriber : public ZEPBaseUnknown {
 public:
  ZEPEventSubscriber();
  ~ZEPEventSubscriber() override;

  virtual HRESULT AddCallback(ZEPBaseUnknown* publisher, const char* eventName,
                              ZEPEventCallback callback, void* data);
  virtual HRESULT RemoveCallback(ZEPBaseUnknown* publisher, const char* eventName,
                                 ZEPEventCallback callback);
  virtual HRESULT RemoveCallbacksOn(ZEPBaseUnknown* publisher);
  virtual HRESULT RemoveSubscriberCallbacks();
  virtual ZEPBaseUnknown* GetCallbackManager();
  virtual HRESULT AddSubscription(const IID& interfaceId, ZEPEventCallback callback, void* data);
  virtual HRESULT AddSubscription(const char* interfaceName, ZEPEventCallback callback, void* data);
  virtual HRESULT RemoveSubscriptionsOn(const IID& interfaceId);
  virtual HRESULT RemoveSubscriptionsOn(const char* interfaceName);
  virtual HRESULT RemoveInterfaceSubscriptions(const IID& interfaceId);
  virtual HRESULT RemoveInterfaceSubscriptions(const char* interfaceName);

  static ZEPMetaClass* MetaObject();
};

#endif
