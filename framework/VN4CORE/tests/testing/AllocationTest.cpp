// The allocation seams of this program: failing the Nth nothrow allocation
// or every one after some, the throwing forms failing, memory running out
// for every form, counting and recording. Between arming a seam and reading it nothing else may
// allocate, so the assertions come afterwards.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <vector>

#include "ZEPTestingAllocationCounter.h"
#include "ZEPTestingAllocationFailure.h"
#include "ZEPTestingAllocationRecorder.h"

namespace {

// Direct calls of the allocation functions: the compiler may leave out a
// new-expression whose block is not used, never a call.
void* Nothrow(std::size_t size) { return ::operator new(size, std::nothrow); }
void* NothrowArray(std::size_t size) { return ::operator new[](size, std::nothrow); }
// A block freed out of the compiler's sight: only its address is asked about
// afterwards, which the compiler would otherwise take for a use of the block.
[[gnu::noinline]] void FreeArray(void* block) { ::operator delete[](block); }

// Whether each of `count` nothrow allocations succeeded; every block freed.
template <std::size_t kCount>
std::vector<bool> NothrowResults() {
  void* blocks[kCount];
  for (std::size_t i = 0; i < kCount; ++i) blocks[i] = i % 2 ? NothrowArray(8) : Nothrow(8);
  std::vector<bool> succeeded;  // made after the allocations it reports
  for (void* block : blocks) succeeded.push_back(block != nullptr);
  for (std::size_t i = 0; i < kCount; ++i) {
    if (i % 2) {
      ::operator delete[](blocks[i]);
    } else {
      ::operator delete(blocks[i]);
    }
  }
  return succeeded;
}

TEST(NothrowAllocationFailure, FailsOnlyTheNthAndCountsUntilStopped) {
  zeptesting::FailNthNothrowAllocation(3);
  void* throwing = ::operator new(8);  // the throwing forms are not part of the plan
  const std::vector<bool> results = NothrowResults<5>();
  zeptesting::StopFailingNothrowAllocations();
  ::operator delete(throwing);
  EXPECT_EQ((std::vector<bool>{true, true, false, true, true}), results);
  EXPECT_TRUE(zeptesting::NothrowAllocationFailed());
  EXPECT_EQ(5, zeptesting::NothrowAllocationsSinceArming());

  // Stopped: nothing fails and nothing is counted; what happened stays.
  EXPECT_EQ((std::vector<bool>{true, true, true}), NothrowResults<3>());
  EXPECT_TRUE(zeptesting::NothrowAllocationFailed());
  EXPECT_EQ(5, zeptesting::NothrowAllocationsSinceArming());

  // A plan beyond what runs fails nothing; arming anew starts afresh.
  zeptesting::FailNthNothrowAllocation(10);
  const std::vector<bool> shortRun = NothrowResults<2>();
  zeptesting::FailNthNothrowAllocation(0);
  EXPECT_EQ((std::vector<bool>{true, true}), shortRun);
  EXPECT_FALSE(zeptesting::NothrowAllocationFailed());
  EXPECT_EQ(2, zeptesting::NothrowAllocationsSinceArming());
}

TEST(NothrowAllocationFailure, FailsEveryOneAfterTheAllowed) {
  zeptesting::FailNothrowAllocationsAfter(2);
  const std::vector<bool> results = NothrowResults<5>();
  zeptesting::StopFailingNothrowAllocations();
  EXPECT_EQ((std::vector<bool>{true, true, false, false, false}), results);

  std::vector<bool> scoped;
  {
    zeptesting::ScopedNothrowAllocationFailure failure;
    scoped = NothrowResults<2>();
  }
  EXPECT_EQ((std::vector<bool>{false, false}), scoped);
  EXPECT_EQ((std::vector<bool>{true, true}), NothrowResults<2>());
}

TEST(ThrowingAllocationFailure, FailsTheThrowingFormsAfterTheAllowedAndNoOther) {
  void* first = nullptr;
  void* nothrow = nullptr;
  bool threw = false;
  bool failedBefore = true;
  bool failedAfter = false;
  {
    zeptesting::ScopedThrowingAllocationFailure failure(1);
    first = ::operator new(8);
    nothrow = Nothrow(8);  // neither counted nor failed
    failedBefore = failure.Failed();
    try {
      ::operator delete[](::operator new[](8));
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    failedAfter = failure.Failed();
  }
  EXPECT_NE(nullptr, first);
  EXPECT_NE(nullptr, nothrow);
  EXPECT_FALSE(failedBefore);
  EXPECT_TRUE(threw);
  EXPECT_TRUE(failedAfter);
  ::operator delete(first);
  ::operator delete(nothrow);
}

TEST(ExhaustedMemory, FailsEveryFormAfterTheAllowed) {
  void* first = nullptr;
  void* second = nullptr;
  bool threw = false;
  void* nothrow = reinterpret_cast<void*>(1);
  bool failed = false;
  {
    zeptesting::ScopedExhaustedMemory exhausted(2);
    first = ::operator new(8);
    second = Nothrow(8);
    try {
      ::operator delete(::operator new(8));
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    nothrow = Nothrow(8);
    failed = exhausted.Failed();
  }
  EXPECT_NE(nullptr, first);
  EXPECT_NE(nullptr, second);
  EXPECT_TRUE(threw);
  EXPECT_EQ(nullptr, nothrow);
  EXPECT_TRUE(failed);
  ::operator delete(first);
  ::operator delete(second);
  void* again = ::operator new(8);
  EXPECT_NE(nullptr, again);
  ::operator delete(again);
}

TEST(AllocationCounter, CountsEveryFormAndRemembersWhatWasFreed) {
  void* kept = ::operator new(8);
  zeptesting::StartCountingAllocations();
  void* a = ::operator new(8);
  void* b = NothrowArray(8);
  FreeArray(b);
  ::operator delete(nullptr);  // no block, nothing freed
  zeptesting::StopCountingAllocations();
  void* after = ::operator new(8);
  ::operator delete(a);
  EXPECT_EQ(2, zeptesting::AllocationsCounted());
  EXPECT_TRUE(zeptesting::WasFreedWhileCounting(b));
  EXPECT_FALSE(zeptesting::WasFreedWhileCounting(a));  // freed after the stop
  EXPECT_FALSE(zeptesting::WasFreedWhileCounting(kept));
  EXPECT_FALSE(zeptesting::WasFreedWhileCounting(nullptr));
  ::operator delete(after);
  ::operator delete(kept);
}

TEST(NothrowAllocationRecorder, KeepsEachNothrowBlockInOrder) {
  zeptesting::StartRecordingNothrowAllocations();
  void* first = Nothrow(24);
  void* throwing = ::operator new(32);  // not a nothrow form
  void* second = NothrowArray(40);
  const std::vector<zeptesting::NothrowAllocation> recorded =
      zeptesting::StopRecordingNothrowAllocations();
  ASSERT_EQ(2u, recorded.size());
  EXPECT_EQ(first, recorded[0].address);
  EXPECT_EQ(24u, recorded[0].size);
  EXPECT_EQ(second, recorded[1].address);
  EXPECT_EQ(40u, recorded[1].size);
  ::operator delete(first);
  ::operator delete(throwing);
  ::operator delete[](second);

  // Beyond what the record holds, one entry that matches no block.
  void* blocks[300];
  zeptesting::StartRecordingNothrowAllocations();
  for (void*& block : blocks) block = Nothrow(1);
  const auto overflowing = zeptesting::StopRecordingNothrowAllocations();
  for (void* block : blocks) ::operator delete(block);
  ASSERT_EQ(257u, overflowing.size());
  EXPECT_EQ(blocks[255], overflowing[255].address);
  EXPECT_EQ(nullptr, overflowing[256].address);
}

}  // namespace
