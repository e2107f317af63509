// The process's callbacks and subscriptions of event subscribers, and their
// delivery (internal to the library; ZEPEventSubscriber.h tells the rules).
//
// A callback is registered by a subscriber on a publisher (the object doing
// the work: GetImpl()) for an event name; a subscription by a subscriber on
// an interface, by identifier or by name, and matches every publisher that
// answers that interface. Delivery calls them in the calling thread, with no
// lock of the registry held, so a callback may add and remove registrations
// (its own too). A registration removed from another thread while its
// callback runs waits for the call to end, so that a subscriber is never
// called after its removal returned (or its destructor ran).
#ifndef ZEPCallbackRegistry_h
#define ZEPCallbackRegistry_h

#include "ZEPEventSubscriber.h"

namespace zepcore {

HRESULT AddCallback(ZEPEventSubscriber* subscriber, ZEPBaseUnknown* publisher,
                    const char* eventName, ZEPEventCallback callback, void* data);
HRESULT RemoveCallback(ZEPEventSubscriber* subscriber, ZEPBaseUnknown* publisher,
                       const char* eventName, ZEPEventCallback callback);
HRESULT RemoveCallbacksOn(ZEPEventSubscriber* subscriber, ZEPBaseUnknown* publisher);
HRESULT RemoveSubscriberCallbacks(ZEPEventSubscriber* subscriber);
// `interfaceId` or `interfaceName` (the other null) names the interface.
HRESULT AddSubscription(ZEPEventSubscriber* subscriber, const IID* interfaceId,
                        const char* interfaceName, ZEPEventCallback callback, void* data);
HRESULT RemoveSubscriptionsOn(ZEPEventSubscriber* subscriber, const IID* interfaceId,
                              const char* interfaceName);
HRESULT RemoveInterfaceSubscriptions(const IID* interfaceId, const char* interfaceName);
// Everything `object` registered, and every callback on it as a publisher.
void Forget(ZEPEventSubscriber* object);

// Whether any callback or subscription is registered now.
bool HasRegistrations();

// Calls every callback on `implementation` (the object doing the work, as
// GetImpl() answers it for an interface on it) for `eventName`, and every
// subscription whose interface it answers, in the order they were
// registered, each with `event` after `bind(event, data)` gave it the
// registration's data. Answers how many were called. A callback that throws
// is taken as called; what it threw is dropped. The object is asked nothing
// for its own callbacks (it may be a controller another thread is still
// making, whose table of virtual operations is being written); only a
// subscription asks it which interfaces it answers.
int Publish(ZEPBaseUnknown* implementation, const char* eventName, void* event,
            void (*bind)(void* event, void* data));

}  // namespace zepcore

#endif
