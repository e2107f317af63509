#include <gtest/gtest.h>

#include "ZEPEventSubscriber.h"

namespace {

TEST(ZEPEventSubscriber, EveryOperationIsRefusedAndChangesNothing) {
  ZEPEventSubscriber* subscriber = new ZEPEventSubscriber;
  ASSERT_NE(subscriber, nullptr);
  const HRESULT results[] = {
      subscriber->AddCallback(subscriber, "Changed", nullptr, nullptr),
      subscriber->RemoveCallback(subscriber, "Changed", nullptr),
      subscriber->RemoveCallbacksOn(subscriber),
      subscriber->RemoveSubscriberCallbacks(),
      subscriber->AddSubscription(IID_IUnknown, nullptr, nullptr),
      subscriber->AddSubscription("IUnknown", nullptr, nullptr),
      subscriber->RemoveSubscriptionsOn(IID_IUnknown),
      subscriber->RemoveSubscriptionsOn("IUnknown"),
      subscriber->RemoveInterfaceSubscriptions(IID_IUnknown),
      subscriber->RemoveInterfaceSubscriptions("IUnknown"),
  };
  for (HRESULT result : results) EXPECT_EQ(result, E_NOTIMPL);
  EXPECT_EQ(subscriber->GetCallbackManager(), nullptr);
  EXPECT_EQ(subscriber->AddRef(), 2u);
  EXPECT_EQ(subscriber->Release(), 1u);
  EXPECT_EQ(subscriber->Release(), 0u);
}

}  // namespace
