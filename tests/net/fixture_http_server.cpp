#include "net/fixture_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "base/utf8.h"

namespace kestrel::test {

// Walks the head line by line on CRLF and compares the text before the first colon without regard
// to case. For "Range: bytes=0-" and the name "range", it yields "bytes=0-"; only leading blanks
// are stripped from values.
std::vector<std::string> FixtureRequest::Headers(std::string_view name) const {
  std::vector<std::string> values;
  std::string_view rest(head);
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && EqualsIgnoreAsciiCase(line.substr(0, colon), name)) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      values.emplace_back(value);
    }
    // The last line has no CRLF after it, so the remaining text empties and the loop ends.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
  }
  return values;
}

std::string FixtureRequest::Header(std::string_view name) const {
  const auto values = Headers(name);
  return values.empty() ? std::string() : values.front();
}

bool FixtureConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // send may write only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed client into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Sleeps in 10 ms steps and checks the stopping flag each time, so a stopping server waits at most
// about one step for a pausing handler.
bool FixtureConnection::Pause(int milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < until) {
    if (stopping_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !stopping_;
}

FixtureHandler NeverAnswering() {
  // Ten minutes is far beyond any test; in practice the destructor's stopping flag ends the pause.
  return [](const FixtureRequest&, FixtureConnection& connection) { connection.Pause(10 * 60 * 1000); };
}

std::string HttpResponse(int status, std::string_view body, std::string_view extra_headers) {
  // Content-Length is the body's byte count ("body" gives 4). Each extra header must bring its own
  // CRLF, as in "Location: /chunked\r\n".
  std::string response = "HTTP/1.1 " + std::to_string(status) + " Fixture\r\n";
  response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  response += "Connection: close\r\n";
  response += extra_headers;
  response += "\r\n";
  response += body;
  return response;
}

FixtureHttpServer::FixtureHttpServer() {
  // The zero-filled address leaves port 0, so the kernel picks a free port and getsockname reads
  // it back. Any failed step throws.
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("fixture server cannot listen");
  }
  port_ = ntohs(address.sin_port);
  // Started last, once the socket listens and port_ is known.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The shutdown wakes the accept4 call blocked in the accept thread. That thread is joined before
// connections_ is taken, so no connection thread can be added after the swap. The connection
// threads are joined outside the lock, because Answer takes the same mutex.
FixtureHttpServer::~FixtureHttpServer() {
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  acceptor_.join();
  ::close(listen_fd_);
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (std::thread& connection : connections) connection.join();
}

void FixtureHttpServer::Handle(const std::string& target, FixtureHandler handler) {
  std::lock_guard lock(mutex_);
  // Replaces any handler for the target; a request already being answered keeps its own copy.
  handlers_[target] = std::move(handler);
}

void FixtureHttpServer::Serve(const std::string& target, std::string response) {
  // The response is captured by value, so every request for the target gets the whole text.
  Handle(target, [response](const FixtureRequest&, FixtureConnection& connection) {
    connection.Send(response);
  });
}

std::vector<FixtureRequest> FixtureHttpServer::RequestsFor(const std::string& target) const {
  std::lock_guard lock(mutex_);
  std::vector<FixtureRequest> found;
  for (const FixtureRequest& request : requests_) {
    if (request.target == target) found.push_back(request);
  }
  return found;
}

bool FixtureHttpServer::WaitForRequestsFor(const std::string& target, std::size_t seen,
                                           std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The predicate is re-checked on every wakeup and once more at the timeout. With seen = 2, it
  // returns true once a third matching request is recorded.
  return request_arrived_.wait_for(lock, timeout, [&] {
    return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(), [&](const FixtureRequest& request) {
             return request.target == target;
           })) > seen;
  });
}

void FixtureHttpServer::AcceptLoop() {
  while (!stopping_) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    // Failed accepts are retried unless the server is stopping.
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    // The thread is added under the lock so the destructor's swap cannot miss it.
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] {
      Answer(fd);
      ::close(fd);
    });
  }
}

void FixtureHttpServer::Answer(int fd) {
  // A 5 s receive timeout makes recv fail for a client that never finishes its head, so the thread
  // returns instead of waiting forever.
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string head;
  char buffer[4096];
  // Reads until the blank line that ends the head, or 64 KiB. Any body bytes read along with the
  // head are dropped.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received <= 0) return;
    head.append(buffer, static_cast<std::size_t>(received));
  }
  FixtureRequest request;
  request.head = head.substr(0, head.find("\r\n\r\n"));
  // The target lies between the first two blanks: "GET /chain-5 HTTP/1.1" gives "/chain-5".
  const std::size_t target_start = request.head.find(' ') + 1;
  request.target = request.head.substr(target_start, request.head.find(' ', target_start) - target_start);
  FixtureHandler handler;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the handler runs, so a waiting test sees the request while a handler such as
    // NeverAnswering is still pausing.
    requests_.push_back(request);
    const auto found = handlers_.find(request.target);
    // The handler is copied so it runs outside the lock.
    if (found != handlers_.end()) handler = found->second;
  }
  request_arrived_.notify_all();
  // Shares the server's stopping flag, which is how Pause learns of the destructor.
  FixtureConnection connection(fd, stopping_);
  if (handler) {
    handler(request, connection);
  } else {
    connection.Send(HttpResponse(404, "<html>not found</html>"));
  }
  ::shutdown(fd, SHUT_WR);
}

}  // namespace kestrel::test
