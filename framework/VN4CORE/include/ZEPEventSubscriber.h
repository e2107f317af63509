// ZEPEventSubscriber: the base of objects that subscribe to framework events.
//
// A subscriber registers callbacks, member functions of its own class cast to
// ZEPEventCallback, and is called back with the publisher and the event's
// data. The publishers of the stand-in are the setting controllers, whose
// event is ZEPSettingChangedEvent (ZEPSettingChangeNotification.h says what
// its data is, and when and in which thread callbacks are called).
//
// - AddCallback(publisher, eventName, callback, data): calls `callback` for
//   each event of that name from `publisher`, which may be the object itself
//   or any interface pointer on it (the object doing the work, GetImpl(),
//   is the publisher). S_OK; S_FALSE when the same callback is registered
//   already for that publisher and name (it stays registered once, with its
//   first data); E_INVALIDARG for a null publisher, name or callback.
// - RemoveCallback(publisher, eventName, callback): that registration;
//   RemoveCallbacksOn(publisher): every callback of this subscriber on that
//   publisher; RemoveSubscriberCallbacks(): every callback and subscription
//   of this subscriber. S_OK when something was removed, S_FALSE when
//   nothing was registered so, E_INVALIDARG for a null argument.
// - AddSubscription(interface, callback, data), by identifier or by name:
//   calls `callback` for every event of every publisher that answers that
//   interface (QueryInterface), as AddCallback does. RemoveSubscriptionsOn
//   (interface): this subscriber's subscriptions on that interface;
//   RemoveInterfaceSubscriptions(interface): every subscriber's. The results
//   are those of the callbacks above.
// - GetCallbackManager(): null; the registrations are the process's, not an
//   object's.
//
// After a removal returns, the removed callback is not called again; a
// removal made while that callback runs in another thread waits until it
// returns. A callback may remove itself or others while it runs: those not
// called yet in that delivery are not called. The destructor removes every
// callback and subscription of the subscriber and every callback registered
// on it as a publisher. Every operation is safe to call from several
// threads.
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
