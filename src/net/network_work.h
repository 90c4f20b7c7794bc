#pragma once

// Calling the network off at exit. Work threads that are let go (country list, radio look-ups the
// user called off, podcast work, downloads) may still be inside libcurl and OpenSSL when the
// program ends; the library's exit clean-up then runs under them and can crash. So the exit first
// makes every transfer in flight fail (each transfer's progress callback looks at one flag, at
// least once a second even while the server is silent or a TLS handshake waits) and then waits,
// a bounded while, for the threads still doing network work to leave it.

#include <chrono>

namespace kestrel {

// How long the exit waits for network work to end before it goes on without it.
inline constexpr std::chrono::milliseconds kNetworkPatienceAtExit{3000};

// Every transfer in flight ends soon with a failure, and every later one fails at once: after
// this, nothing in the process may start network work that matters. Any thread.
void CallOffAllTransfers();
bool TransfersCalledOff();

// Held by a thread for as long as it does network work, so the exit knows to wait for it.
class NetworkWork {
 public:
  NetworkWork();
  ~NetworkWork();
  NetworkWork(const NetworkWork&) = delete;
  NetworkWork& operator=(const NetworkWork&) = delete;
};

// Waits until no thread holds a NetworkWork; false when some still do after `patience`.
bool WaitForNetworkWork(std::chrono::milliseconds patience);

// Lets transfers run again after CallOffAllTransfers (tests only).
void ResumeTransfersForTesting();

}  // namespace kestrel
