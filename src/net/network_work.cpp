#include "net/network_work.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <openssl/crypto.h>

namespace kestrel {
namespace {

std::atomic<bool> g_called_off{false};

struct WorkCount {
  std::mutex mutex;
  std::condition_variable left;
  int running = 0;
};

// Never destroyed: a thread still running at exit may leave its work after static destructors.
WorkCount& Count() {
  static auto* count = new WorkCount();
  return *count;
}

}  // namespace

void CallOffAllTransfers() { g_called_off = true; }

bool TransfersCalledOff() { return g_called_off.load(); }

void ResumeTransfersForTesting() { g_called_off = false; }

NetworkWork::NetworkWork() {
  std::lock_guard lock(Count().mutex);
  ++Count().running;
}

NetworkWork::~NetworkWork() {
  // OpenSSL frees a thread's own state (its error queue) only when the thread ends, which may be
  // after the exit has stopped waiting: free it now, while the exit still waits for this thread.
  OPENSSL_thread_stop();
  WorkCount& count = Count();
  {
    std::lock_guard lock(count.mutex);
    --count.running;
  }
  count.left.notify_all();
}

bool WaitForNetworkWork(std::chrono::milliseconds patience) {
  WorkCount& count = Count();
  std::unique_lock lock(count.mutex);
  return count.left.wait_for(lock, patience, [&count] { return count.running == 0; });
}

}  // namespace kestrel
