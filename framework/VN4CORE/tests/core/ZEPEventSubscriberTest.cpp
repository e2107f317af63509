#include <gtest/gtest.h>

#include "ZEPEventSubscriber.h"

namespace {

class Subscriber : public ZEPEventSubscriber {
 public:
  void OnEvent(ZEPBaseUnknown*, void*) {}
};

const ZEPEventCallback kOnEvent = static_cast<ZEPEventCallback>(&Subscriber::OnEvent);

// Each operation answers what it did: S_OK for a registration made or
// removed, S_FALSE for one already there or not there, E_INVALIDARG for a
// null argument. (Delivery is tested with the settings, whose controllers
// publish.)
TEST(ZEPEventSubscriber, EveryOperationAnswersWhatItDid) {
  Subscriber* subscriber = new Subscriber;
  ASSERT_NE(subscriber, nullptr);
  ZEPBaseUnknown* publisher = new ZEPBaseUnknown;
  struct Case {
    const char* what;
    HRESULT result;
    HRESULT expected;
  } cases[] = {
      {"add", subscriber->AddCallback(publisher, "Changed", kOnEvent, nullptr), S_OK},
      {"add again", subscriber->AddCallback(publisher, "Changed", kOnEvent, nullptr), S_FALSE},
      {"add, null publisher", subscriber->AddCallback(nullptr, "Changed", kOnEvent, nullptr),
       E_INVALIDARG},
      {"add, null name", subscriber->AddCallback(publisher, nullptr, kOnEvent, nullptr),
       E_INVALIDARG},
      {"add, null callback", subscriber->AddCallback(publisher, "Changed", nullptr, nullptr),
       E_INVALIDARG},
      {"remove", subscriber->RemoveCallback(publisher, "Changed", kOnEvent), S_OK},
      {"remove again", subscriber->RemoveCallback(publisher, "Changed", kOnEvent), S_FALSE},
      {"add other", subscriber->AddCallback(publisher, "Other", kOnEvent, nullptr), S_OK},
      {"remove on", subscriber->RemoveCallbacksOn(publisher), S_OK},
      {"remove on again", subscriber->RemoveCallbacksOn(publisher), S_FALSE},
      {"subscribe by id", subscriber->AddSubscription(IID_IUnknown, kOnEvent, nullptr), S_OK},
      {"subscribe by name", subscriber->AddSubscription("IUnknown", kOnEvent, nullptr), S_OK},
      {"subscribe, null name",
       subscriber->AddSubscription(static_cast<const char*>(nullptr), kOnEvent, nullptr),
       E_INVALIDARG},
      {"unsubscribe by id", subscriber->RemoveSubscriptionsOn(IID_IUnknown), S_OK},
      {"unsubscribe by id again", subscriber->RemoveSubscriptionsOn(IID_IUnknown), S_FALSE},
      {"every subscriber's, by name", subscriber->RemoveInterfaceSubscriptions("IUnknown"), S_OK},
      {"every subscriber's again", subscriber->RemoveInterfaceSubscriptions("IUnknown"), S_FALSE},
      {"add for the end", subscriber->AddCallback(publisher, "Changed", kOnEvent, nullptr), S_OK},
      {"remove all", subscriber->RemoveSubscriberCallbacks(), S_OK},
      {"remove all again", subscriber->RemoveSubscriberCallbacks(), S_FALSE},
  };
  for (const Case& each : cases) EXPECT_EQ(each.expected, each.result) << each.what;
  EXPECT_EQ(subscriber->GetCallbackManager(), nullptr);
  EXPECT_EQ(subscriber->AddRef(), 2u);
  EXPECT_EQ(subscriber->Release(), 1u);
  EXPECT_EQ(subscriber->Release(), 0u);
  publisher->Release();
}

}  // namespace
