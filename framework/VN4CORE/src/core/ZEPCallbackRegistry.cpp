#include "ZEPCallbackRegistry.h"

#include <cxxabi.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zepcore {
namespace {

struct Registration {
  std::uint64_t id = 0;
  ZEPEventSubscriber* subscriber = nullptr;
  ZEPEventCallback callback = nullptr;
  void* data = nullptr;
  // A callback: its publisher and event. A subscription: its interface.
  ZEPBaseUnknown* publisher = nullptr;
  std::string eventName;
  std::optional<IID> interfaceId;
  std::optional<std::string> interfaceName;
  // Calls running now, and the threads they run in.
  std::vector<std::thread::id> runningIn;

  bool IsSubscription() const { return interfaceId || interfaceName; }
  bool OnInterface(const IID* id, const char* name) const {
    if (id != nullptr) return interfaceId && *interfaceId == *id;
    return interfaceName && *interfaceName == name;
  }
};

struct Registry {
  std::mutex mutex;
  std::condition_variable callEnded;
  std::vector<Registration> registrations;  // in the order they were made
  std::uint64_t nextId = 1;
};

// Set once the registry is made: until then nothing is registered.
std::atomic<Registry*> gMadeRegistry{nullptr};

// Never destroyed: subscribers with static storage may still remove their
// callbacks while the process exits.
Registry& TheRegistry() {
  static Registry* registry = [] {
    Registry* made = new Registry;
    gMadeRegistry.store(made, std::memory_order_release);
    return made;
  }();
  return *registry;
}

ZEPBaseUnknown* PublisherOf(ZEPBaseUnknown* publisher) {
  if (publisher == nullptr) return nullptr;
  ZEPBaseUnknown* implementation = publisher->GetImpl();
  return implementation != nullptr ? implementation : publisher;
}

// Removes the registrations `matches` picks. A call running in another
// thread is waited for; one running in this thread (the callback removes
// itself or another one while it runs) is not: it is this very call.
template <typename Matches>
HRESULT RemoveWhere(Matches matches) {
  Registry& registry = TheRegistry();
  std::unique_lock<std::mutex> lock(registry.mutex);
  bool removed = false;
  const std::thread::id self = std::this_thread::get_id();
  for (;;) {
    bool waiting = false;
    for (auto it = registry.registrations.begin(); it != registry.registrations.end();) {
      if (!matches(*it)) {
        ++it;
        continue;
      }
      bool elsewhere = false;
      for (const std::thread::id& thread : it->runningIn) elsewhere = elsewhere || thread != self;
      if (elsewhere) {
        waiting = true;
        ++it;
        continue;
      }
      it = registry.registrations.erase(it);
      removed = true;
    }
    if (!waiting) break;
    registry.callEnded.wait(lock);
  }
  return removed ? S_OK : S_FALSE;
}

HRESULT Add(Registration registration) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  for (const Registration& each : registry.registrations) {
    // The same registration twice would call it twice per event.
    if (each.subscriber == registration.subscriber && each.callback == registration.callback &&
        each.publisher == registration.publisher && each.eventName == registration.eventName &&
        each.interfaceId.has_value() == registration.interfaceId.has_value() &&
        (!each.interfaceId || *each.interfaceId == *registration.interfaceId) &&
        each.interfaceName == registration.interfaceName) {
      return S_FALSE;
    }
  }
  registration.id = registry.nextId++;
  registry.registrations.push_back(std::move(registration));
  return S_OK;
}

// Whether `publisher` answers the subscription's interface.
bool Answers(ZEPBaseUnknown* publisher, const Registration& subscription) {
  void* answered = nullptr;
  const HRESULT hr =
      subscription.interfaceId
          ? publisher->QueryInterface(*subscription.interfaceId, &answered)
          : publisher->QueryInterface(subscription.interfaceName->c_str(), &answered);
  if (hr != S_OK || answered == nullptr) return false;
  static_cast<IUnknown*>(answered)->Release();
  return true;
}

}  // namespace

HRESULT AddCallback(ZEPEventSubscriber* subscriber, ZEPBaseUnknown* publisher,
                    const char* eventName, ZEPEventCallback callback, void* data) {
  if (publisher == nullptr || eventName == nullptr || callback == nullptr) return E_INVALIDARG;
  Registration registration;
  registration.subscriber = subscriber;
  registration.callback = callback;
  registration.data = data;
  registration.publisher = PublisherOf(publisher);
  registration.eventName = eventName;
  return Add(std::move(registration));
}

HRESULT RemoveCallback(ZEPEventSubscriber* subscriber, ZEPBaseUnknown* publisher,
                       const char* eventName, ZEPEventCallback callback) {
  if (publisher == nullptr || eventName == nullptr || callback == nullptr) return E_INVALIDARG;
  ZEPBaseUnknown* target = PublisherOf(publisher);
  const std::string name = eventName;
  return RemoveWhere([&](const Registration& each) {
    return !each.IsSubscription() && each.subscriber == subscriber && each.publisher == target &&
           each.eventName == name && each.callback == callback;
  });
}

HRESULT RemoveCallbacksOn(ZEPEventSubscriber* subscriber, ZEPBaseUnknown* publisher) {
  if (publisher == nullptr) return E_INVALIDARG;
  ZEPBaseUnknown* target = PublisherOf(publisher);
  return RemoveWhere([&](const Registration& each) {
    return !each.IsSubscription() && each.subscriber == subscriber && each.publisher == target;
  });
}

HRESULT RemoveSubscriberCallbacks(ZEPEventSubscriber* subscriber) {
  return RemoveWhere([&](const Registration& each) { return each.subscriber == subscriber; });
}

HRESULT AddSubscription(ZEPEventSubscriber* subscriber, const IID* interfaceId,
                        const char* interfaceName, ZEPEventCallback callback, void* data) {
  if ((interfaceId == nullptr && interfaceName == nullptr) || callback == nullptr) {
    return E_INVALIDARG;
  }
  Registration registration;
  registration.subscriber = subscriber;
  registration.callback = callback;
  registration.data = data;
  if (interfaceId != nullptr) {
    registration.interfaceId = *interfaceId;
  } else {
    registration.interfaceName = std::string(interfaceName);
  }
  return Add(std::move(registration));
}

HRESULT RemoveSubscriptionsOn(ZEPEventSubscriber* subscriber, const IID* interfaceId,
                              const char* interfaceName) {
  if (interfaceId == nullptr && interfaceName == nullptr) return E_INVALIDARG;
  return RemoveWhere([&](const Registration& each) {
    return each.subscriber == subscriber && each.OnInterface(interfaceId, interfaceName);
  });
}

HRESULT RemoveInterfaceSubscriptions(const IID* interfaceId, const char* interfaceName) {
  if (interfaceId == nullptr && interfaceName == nullptr) return E_INVALIDARG;
  return RemoveWhere(
      [&](const Registration& each) { return each.OnInterface(interfaceId, interfaceName); });
}

void Forget(ZEPEventSubscriber* object) {
  // Nothing to forget before anything was registered; and a subscriber's
  // destructor must not allocate the registry (it runs also when memory ran
  // out in a derived class's construction, and may not throw).
  if (gMadeRegistry.load(std::memory_order_acquire) == nullptr) return;
  ZEPBaseUnknown* asPublisher = object;
  RemoveWhere([&](const Registration& each) {
    return each.subscriber == object || (!each.IsSubscription() && each.publisher == asPublisher);
  });
}

bool HasRegistrations() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  return !registry.registrations.empty();
}

int Publish(ZEPBaseUnknown* implementation, const char* eventName, void* event,
            void (*bind)(void* event, void* data)) {
  ZEPBaseUnknown* target = implementation;
  if (target == nullptr || eventName == nullptr) return 0;
  Registry& registry = TheRegistry();
  // Who is registered now; each is called only if it still is when its turn
  // comes (an earlier callback may have removed it).
  std::vector<Registration> candidates;
  {
    std::lock_guard<std::mutex> guard(registry.mutex);
    for (const Registration& each : registry.registrations) {
      if (each.IsSubscription() || (each.publisher == target && each.eventName == eventName)) {
        Registration copy;
        copy.id = each.id;
        copy.interfaceId = each.interfaceId;
        copy.interfaceName = each.interfaceName;
        candidates.push_back(std::move(copy));
      }
    }
  }
  int called = 0;
  const std::thread::id self = std::this_thread::get_id();
  for (const Registration& candidate : candidates) {
    // The publisher's interfaces are asked with no lock held: the query may
    // go through the dictionary and make an adaptor.
    if (candidate.IsSubscription() && !Answers(target, candidate)) continue;
    ZEPEventSubscriber* subscriber = nullptr;
    ZEPEventCallback callback = nullptr;
    void* data = nullptr;
    {
      std::lock_guard<std::mutex> guard(registry.mutex);
      for (Registration& each : registry.registrations) {
        if (each.id != candidate.id) continue;
        each.runningIn.push_back(self);
        subscriber = each.subscriber;
        callback = each.callback;
        data = each.data;
        break;
      }
    }
    if (subscriber == nullptr) continue;  // removed meanwhile
    // The call is marked running until it ends, however it ends.
    struct CallEnd {
      Registry& registry;
      std::uint64_t id;
      std::thread::id thread;
      ~CallEnd() {
        {
          std::lock_guard<std::mutex> guard(registry.mutex);
          for (Registration& each : registry.registrations) {
            if (each.id != id) continue;
            for (auto it = each.runningIn.begin(); it != each.runningIn.end(); ++it) {
              if (*it == thread) {
                each.runningIn.erase(it);
                break;
              }
            }
            break;
          }
        }
        registry.callEnded.notify_all();
      }
    } end{registry, candidate.id, self};
    bind(event, data);
    ++called;
    try {
      (subscriber->*callback)(target, event);
    } catch (const abi::__forced_unwind&) {
      throw;  // a cancelled thread must unwind to its end
    } catch (...) {
      // A callback's exception must not end the dispatch, nor the others'
      // calls: it is dropped.
    }
  }
  return called;
}

}  // namespace zepcore
