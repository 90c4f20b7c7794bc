#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

// A TLS front for a plain fixture server: accepts TLS on 127.0.0.1 (a free port) with the given
// certificate and passes each request through to the plain server, so https addresses reach
// scripted handlers that see the request line and headers.
namespace kestrel::test {

class TlsRelay {
 public:
  TlsRelay(const std::filesystem::path& cert, const std::filesystem::path& key, std::uint16_t plain_port);
  ~TlsRelay();
  TlsRelay(const TlsRelay&) = delete;
  TlsRelay& operator=(const TlsRelay&) = delete;

  // 0 when the relay could not start.
  std::uint16_t port() const { return port_; }

 private:
  void AcceptLoop();
  void Relay(int client);

  void* context_ = nullptr;  // SSL_CTX
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::uint16_t plain_port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace kestrel::test
