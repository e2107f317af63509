// ZEPDeferredCancellation: a request to cancel the calling thread waits
// while the scope runs the storage.
//
// The storage's calls (SQLite's, a file replaced whole) are cancellation
// points, but a thread cancelled in the middle of one would unwind through
// SQLite's and the C library's frames, which release nothing: the file's
// lock and its connection would stay held by nobody, and every later save in
// the process would find the file busy. So each repository operation that
// reaches the storage defers cancellation while it runs; once it has let go
// of the repository's lock, ActOnRequest lets a request that came meanwhile
// end the thread from there, unwinding through scopes that release what
// they hold.
//
//   ZEPDeferredCancellation deferred;
//   HRESULT hr;
//   {
//     std::lock_guard<std::mutex> guard(_mutex);
//     hr = SaveOwnFile(caller);
//   }
//   deferred.ActOnRequest();
//   return hr;
#ifndef ZEPDeferredCancellation_h
#define ZEPDeferredCancellation_h

#include <pthread.h>

class ZEPDeferredCancellation {
 public:
  ZEPDeferredCancellation() noexcept { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &_previous); }
  // Restores the thread's state; a request that came meanwhile is acted on
  // at the thread's next cancellation point.
  ~ZEPDeferredCancellation() { Restore(); }
  ZEPDeferredCancellation(const ZEPDeferredCancellation&) = delete;
  ZEPDeferredCancellation& operator=(const ZEPDeferredCancellation&) = delete;

  // Restores the thread's state and, when cancellation was enabled, acts on
  // a request that came meanwhile: the thread then unwinds from here.
  void ActOnRequest() {
    Restore();
    if (_previous == PTHREAD_CANCEL_ENABLE) pthread_testcancel();
  }

 private:
  void Restore() noexcept {
    if (_restored) return;
    pthread_setcancelstate(_previous, nullptr);
    _restored = true;
  }

  int _previous = PTHREAD_CANCEL_ENABLE;
  bool _restored = false;
};

#endif
