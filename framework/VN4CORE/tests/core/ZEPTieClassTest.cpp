// The adaptor base ZEPTieClass, on the three kinds of interfaces it serves:
// one built on IUnknown alone, one built on IDispatch, one derived from the
// root class. Each answers one operation, Work, on a worker object.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "ZEPTieClass.h"

namespace {

const IID IID_TestPlainWork = {0x2F3E4D5C, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
const IID IID_TestDispatchWork = {0x2F3E4D5C, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};
const IID IID_TestRootWork = {0x2F3E4D5C, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x03}};

// How the worker ends a call. CancelsItsThread asks to cancel the calling
// thread and reaches a cancellation point, inside a scope that notes its
// end in `scopeLeft`.
enum class Ending {
  Succeeds,
  LongCode,
  ThrowsBadAlloc,
  ThrowsStandard,
  ThrowsOther,
  CancelsItsThread
};

class TestPlainWork : public IUnknown {
 public:
  virtual HRESULT Work(Ending ending) = 0;
};
class TestDispatchWork : public IDispatch {
 public:
  virtual HRESULT Work(Ending ending) = 0;
};
class TestRootWork : public ZEPBaseUnknown {
 public:
  virtual HRESULT Work(Ending ending) = 0;
};

class TestWorker : public ZEPBaseUnknown {
 public:
  ZEPMetaClass* GetMetaObject() const override { return MetaObject(); }
  static ZEPMetaClass* MetaObject() {
    return fct_RetrieveMetaObject("TestTieWorker", ZEPTypeOfClassImplementation,
                                  ZEPBaseUnknown::MetaObject(), "ZEPNull", "TestFramework",
                                  sizeof(TestWorker));
  }
  std::int32_t ReferenceCount() const { return _referenceCount; }

  // Results in a long, as a component's own operations give them.
  long Work(Ending ending) {
    targetSeen = ZEPTieCurrentTarget();
    switch (ending) {
      case Ending::Succeeds:
        return 0;
      case Ending::LongCode:
        return 0x80004005L;  // positive in a 64-bit long
      case Ending::ThrowsBadAlloc:
        throw std::bad_alloc();
      case Ending::ThrowsStandard:
        throw std::runtime_error("refused");
      case Ending::ThrowsOther:
        throw 42;
      case Ending::CancelsItsThread: {
        struct NoteLeaving {
          bool& left;
          ~NoteLeaving() { left = true; }
        } scope{scopeLeft};
        pthread_cancel(pthread_self());
        pthread_testcancel();
        return 0;
      }
    }
    return 0;
  }

  ZEPBaseUnknown* targetSeen = nullptr;
  bool scopeLeft = false;
};

template <class Interface, const IID& kIid, bool kHandsOut>
struct WorkTraits {
  using Implementation = TestWorker;
  static constexpr const char* kInterfaceName = "TestIWork";
  static constexpr ENUMTypeOfClass kKind = ZEPTypeOfClassTieOnImplementation;
  static constexpr bool kLinksFirst = true;
  static constexpr bool kHandsOutUnbound = kHandsOut;
  static const IID& Identifier() { return kIid; }
  static ZEPMetaClass* InterfaceMeta() { return nullptr; }
  static ZEPMetaClass* ImplementationMeta() { return TestWorker::MetaObject(); }
  static constexpr ZEPImplementationCreateFunction kCreateImplementation = nullptr;
};

template <class Interface, const IID& kIid, bool kHandsOut = false>
class WorkTie final : public ZEPTieClass<Interface, WorkTraits<Interface, kIid, kHandsOut>> {
 public:
  using Base = ZEPTieClass<Interface, WorkTraits<Interface, kIid, kHandsOut>>;
  WorkTie(ZEPBaseUnknown* implementation, ZEPBaseUnknown* secondObject) {
    this->Bind(implementation, secondObject);
  }
  HRESULT Work(Ending ending) override {
    return this->ForwardTo([&](TestWorker* worker) { return worker->Work(ending); });
  }
};

// On this platform a pointer to a virtual operation holds 1 plus the
// operation's byte offset in the dispatch table.
template <class Operation>
std::ptrdiff_t PositionOf(Operation operation) {
  struct Representation {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  };
  static_assert(sizeof(Operation) == sizeof(Representation));
  Representation representation;
  std::memcpy(&representation, &operation, sizeof(representation));
  return static_cast<std::ptrdiff_t>(representation.pointer - 1) /
         static_cast<std::ptrdiff_t>(sizeof(void*));
}

// One row per kind of interface: the adaptor class, with the positions of
// Work and GetMetaObject in its dispatch table.
template <class Interface, const IID& kIid, int kWork, int kMetaObject>
struct Kind {
  using Adaptor = WorkTie<Interface, kIid>;
  using HandingOutAdaptor = WorkTie<Interface, kIid, true>;
  static constexpr int kWorkPosition = kWork;
  static constexpr int kMetaObjectPosition = kMetaObject;
};

// IUnknown's three, Work, then the destructor (two entries) and
// GetMetaObject; IDispatch adds four before Work. The root class's table
// keeps GetMetaObject at 10 and Work follows its seventeen operations.
using Kinds = ::testing::Types<Kind<TestPlainWork, IID_TestPlainWork, 3, 6>,
                               Kind<TestDispatchWork, IID_TestDispatchWork, 7, 10>,
                               Kind<TestRootWork, IID_TestRootWork, 18, 10>>;

template <class K>
class ZEPTieClassTest : public ::testing::Test {
 protected:
  using Adaptor = typename K::Adaptor;

  void SetUp() override {
    worker = new TestWorker;
    ASSERT_NE(worker, nullptr);
    adaptor = static_cast<Adaptor*>(ZEPTieCreate<Adaptor>(worker, nullptr));
    ASSERT_NE(adaptor, nullptr);
  }
  void TearDown() override {
    if (adaptor) adaptor->Release();
    EXPECT_EQ(worker->ReferenceCount(), 1);
    worker->Release();
  }

  TestWorker* worker = nullptr;
  Adaptor* adaptor = nullptr;
};

TYPED_TEST_SUITE(ZEPTieClassTest, Kinds);

TYPED_TEST(ZEPTieClassTest, DispatchTableHoldsTheInterfaceThenTheRootsTwoOperations) {
  using Adaptor = typename TypeParam::Adaptor;
  EXPECT_EQ(PositionOf(&Adaptor::Work), TypeParam::kWorkPosition);
  EXPECT_EQ(PositionOf(&Adaptor::GetMetaObject), TypeParam::kMetaObjectPosition);
  // Through the table.
  ZEPMetaClass* meta = this->adaptor->GetMetaObject();
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta, Adaptor::Metadata());
  EXPECT_STREQ(meta->GetClassName(), "TestIWork");
  EXPECT_EQ(meta->GetImplementationMeta(), TestWorker::MetaObject());
}

TYPED_TEST(ZEPTieClassTest, EveryEndingOfACallIsAResultCodeAndTheContextIsRestored) {
  const struct {
    Ending ending;
    HRESULT result;
    const char* name;
  } cases[] = {
      {Ending::Succeeds, S_OK, "succeeds"},
      {Ending::LongCode, E_FAIL, "a failure code in a long"},
      {Ending::ThrowsBadAlloc, E_OUTOFMEMORY, "std::bad_alloc"},
      {Ending::ThrowsStandard, E_FAIL, "another standard exception"},
      {Ending::ThrowsOther, E_FAIL, "an exception of no standard type"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    this->worker->targetSeen = nullptr;
    EXPECT_EQ(this->adaptor->Work(row.ending), row.result);
    EXPECT_EQ(this->worker->targetSeen, this->worker);
    EXPECT_EQ(ZEPTieCurrentTarget(), nullptr);
  }
}

// A thread cancelled while the adaptor forwards its call: the C library's
// forced unwind passes the barrier, the thread ends as cancelled (instead of
// the process aborting) and every scope it was in is unwound.
TYPED_TEST(ZEPTieClassTest, AThreadCancelledInAForwardedCallEndsWithItsScopesUnwound) {
  using Adaptor = typename TypeParam::Adaptor;
  pthread_t thread;
  auto work = [](void* adaptor) -> void* {
    static_cast<Adaptor*>(adaptor)->Work(Ending::CancelsItsThread);
    return nullptr;
  };
  ASSERT_EQ(0, pthread_create(&thread, nullptr, work, this->adaptor));
  void* ended = nullptr;
  ASSERT_EQ(0, pthread_join(thread, &ended));
  EXPECT_EQ(PTHREAD_CANCELED, ended);
  EXPECT_TRUE(this->worker->scopeLeft);
  // The adaptor answers as before.
  EXPECT_EQ(this->adaptor->Work(Ending::Succeeds), S_OK);
}

TYPED_TEST(ZEPTieClassTest, IsLinkedWhileHeldAndGivesItsReferenceBackWhenReleased) {
  using Adaptor = typename TypeParam::Adaptor;
  EXPECT_EQ(this->worker->ReferenceCount(), 2);
  IUnknown* again = ZEPTieCreate<Adaptor>(this->worker, nullptr);
  EXPECT_EQ(again, static_cast<IUnknown*>(this->adaptor));
  EXPECT_EQ(again->Release(), 1u);
  const long live = ZEPTieLiveAdaptorCount();
  EXPECT_EQ(this->adaptor->Release(), 0u);
  this->adaptor = nullptr;
  EXPECT_EQ(ZEPTieLiveAdaptorCount(), live - 1);
  EXPECT_EQ(this->worker->ReferenceCount(), 1);
}

TYPED_TEST(ZEPTieClassTest, AnswersItsOwnIdentifierAndAsksTheWorkerForOthers) {
  void* answered = nullptr;
  ASSERT_EQ(this->adaptor->QueryInterface(TypeParam::Adaptor::TieTraits::Identifier(), &answered),
            S_OK);
  EXPECT_EQ(answered, static_cast<IUnknown*>(this->adaptor));
  static_cast<IUnknown*>(answered)->Release();
  ASSERT_EQ(this->adaptor->QueryInterface(IID_ZEPBaseUnknown, &answered), S_OK);
  EXPECT_EQ(answered, static_cast<IUnknown*>(this->worker));
  static_cast<IUnknown*>(answered)->Release();
}

TYPED_TEST(ZEPTieClassTest, AnAdaptorWithNothingToForwardToAnswersFail) {
  // No object and no creation function: nothing to bind.
  EXPECT_EQ(ZEPTieCreate<typename TypeParam::Adaptor>(nullptr, nullptr), nullptr);
  using HandingOut = typename TypeParam::HandingOutAdaptor;
  auto* unbound = static_cast<HandingOut*>(ZEPTieCreate<HandingOut>(nullptr, nullptr));
  ASSERT_NE(unbound, nullptr);
  EXPECT_FALSE(unbound->IsBound());
  EXPECT_EQ(unbound->Work(Ending::Succeeds), E_FAIL);
  EXPECT_EQ(ZEPTieCurrentTarget(), nullptr);
  EXPECT_EQ(unbound->Release(), 0u);
}

TEST(ZEPTieClass, DispatchInterfacesHaveNoTypeInformation) {
  TestWorker* worker = new TestWorker;
  using Adaptor = WorkTie<TestDispatchWork, IID_TestDispatchWork>;
  auto* adaptor = static_cast<Adaptor*>(ZEPTieCreate<Adaptor>(worker, nullptr));
  ASSERT_NE(adaptor, nullptr);
  unsigned int count = 7;
  EXPECT_EQ(adaptor->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(adaptor->GetIDsOfNames(IID_IDispatch, nullptr, 0, 0, nullptr), E_NOTIMPL);
  adaptor->Release();
  worker->Release();
}

}  // namespace
