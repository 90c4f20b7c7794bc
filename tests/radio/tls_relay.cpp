/*
 * Terminates TLS on a loopback port, forwards each connection's request head to a plain server on
 * another loopback port, and streams that server's answer back over TLS. The constructor loads the
 * certificate and key, binds a kernel-chosen port and then starts the accept thread. Each accepted
 * client gets its own thread running Relay, kept in connections_ under mutex_. The destructor sets
 * stopping_, shuts the listening socket to wake accept4, and joins the acceptor before every
 * connection thread; the 50 ms polls in Relay let those threads see stopping_.
 */
#include "radio/tls_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace kestrel::test {
namespace {

SSL_CTX* Context(void* context) { return static_cast<SSL_CTX*>(context); }

int ConnectToPlain(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

}  // namespace

TlsRelay::TlsRelay(const std::filesystem::path& cert, const std::filesystem::path& key,
                   std::uint16_t plain_port)
    : plain_port_(plain_port) {
  // A client that has gone away must not end the test process when the relay writes to it.
  std::signal(SIGPIPE, SIG_IGN);
  // From here any failure returns with port_ still 0, which port() reports as not started;
  // context_ is kept so the destructor frees it.
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (!context) return;
  context_ = context;
  if (SSL_CTX_use_certificate_chain_file(context, cert.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1) {
    return;
  }
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 in the address asks the kernel for a free port, and getsockname reads the chosen one
  // back into address.
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;
  }
  port_ = ntohs(address.sin_port);
  // The thread starts only after listen_fd_ and port_ are set, because AcceptLoop reads listen_fd_
  // as soon as it runs.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TlsRelay::~TlsRelay() {
  stopping_ = true;
  // shutdown makes the blocked accept4 fail, so AcceptLoop sees stopping_ and returns; the close
  // waits until after the join so the descriptor cannot be reused while accept still holds it.
  if (listen_fd_ >= 0) ::shutdown(listen_fd_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  if (listen_fd_ >= 0) ::close(listen_fd_);
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    // Swapped out under the lock because AcceptLoop added threads under it; after the acceptor has
    // joined, no more are added.
    connections.swap(connections_);
  }
  for (std::thread& connection : connections) connection.join();
  if (context_) SSL_CTX_free(Context(context_));
}

void TlsRelay::AcceptLoop() {
  while (!stopping_) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept while not stopping is retried.
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] {
      Relay(fd);
      ::close(fd);
    });
  }
}

void TlsRelay::Relay(int client) {
  // A five-second receive timeout bounds SSL_accept and SSL_read on a client that stops sending.
  timeval timeout{5, 0};
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  SSL* ssl = SSL_new(Context(context_));
  if (!ssl) return;
  SSL_set_fd(ssl, client);
  // A plain connection is made only after a completed handshake; otherwise plain is -1 and only
  // the SSL object is freed.
  const int plain = SSL_accept(ssl) == 1 ? ConnectToPlain(plain_port_) : -1;
  if (plain >= 0) {
    // The request head (a GET has no body), then the answer as it comes, until the plain server
    // closes or the client goes away.
    std::string head;
    char buffer[4096];
    // Reads stop at the blank line that ends the head, at 64 KiB, or when the client closes or
    // times out.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      const int received = SSL_read(ssl, buffer, sizeof buffer);
      if (received <= 0) break;
      head.append(buffer, static_cast<std::size_t>(received));
    }
    // If the head is not sent whole, nothing is relayed back.
    if (::send(plain, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size())) {
      while (!stopping_) {
        pollfd wait{plain, POLLIN, 0};
        // Polls 50 ms at a time so stopping_ is checked even while the plain server is silent.
        if (::poll(&wait, 1, 50) == 0) continue;
        const ssize_t received = ::recv(plain, buffer, sizeof buffer, 0);
        if (received <= 0) break;
        if (SSL_write(ssl, buffer, static_cast<int>(received)) <= 0) break;
      }
    }
    ::close(plain);
    SSL_shutdown(ssl);
  }
  SSL_free(ssl);
}

}  // namespace kestrel::test
