/*
 * Keeps one player per user over a local socket named in the user's private runtime folder. A
 * starting process calls HandOverToRunningPlayer, which sends its paths as frames and waits for a
 * one-byte acknowledgement after each one. InstanceServer::Listen sets up the receiving side,
 * taking over a stale socket file but never a live one. Each accepted socket gets a Connection
 * that reassembles frames with HandOverFrameReader, passes each one to the server's handler and
 * acknowledges it, so the sender's wait ends only after the frame was handled.
 */
#include "app/instance_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

#include "base/app_paths.h"
#include "diag/logger.h"

namespace kestrel {
namespace {

// Only these two errors mean no process is listening; anything else, such as a timeout, means a
// socket exists whose owner does not answer.
bool IsNobodyListening(QLocalSocket::LocalSocketError error) {
  return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
}

// Each frame is a round trip: write it, wait until it is written, then wait until at least one
// byte comes back and require that byte to be the acknowledgement. A timeout in either wait, or a
// different byte, gives false.
bool SendFrame(QLocalSocket& socket, const HandOverFrame& frame, int timeout_ms) {
  const std::string bytes = EncodeHandOverFrame(frame);
  socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (!socket.waitForBytesWritten(timeout_ms)) return false;
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(timeout_ms)) return false;
  }
  char ack = 0;
  return socket.read(&ack, 1) == 1 && ack == kHandOverAck;
}

// One connected sender: its bytes are gathered into frames and each frame is answered.
class Connection : public QObject {
 public:
  // The connection is a child of its socket, so it is destroyed when the disconnected socket
  // deletes itself later. It keeps a pointer to the server's handler member rather than a copy, so
  // a handler set after the connection is accepted still applies.
  Connection(QLocalSocket* socket, const InstanceServer::FrameHandler* handler)
      : QObject(socket), socket_(socket), handler_(handler) {
    connect(socket, &QLocalSocket::readyRead, this, &Connection::Read);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  }

  // One read may hold part of a frame or several frames. The loop handles each complete frame in
  // turn and returns at kNeedMore, leaving the partial bytes in the reader for the next readyRead.
  // A frame is acknowledged even when no handler is set, so the sender does not time out.
  void Read() {
    const QByteArray bytes = socket_->readAll();
    reader_.Append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    HandOverFrame frame;
    for (;;) {
      switch (reader_.Next(frame)) {
        case HandOverFrameReader::Status::kNeedMore:
          return;
        case HandOverFrameReader::Status::kInvalid:
          LogText("INSTANCE", "malformed hand-over from another process, connection dropped");
          socket_->abort();
          return;
        case HandOverFrameReader::Status::kFrame:
          if (*handler_) (*handler_)(frame);
          socket_->write(&kHandOverAck, 1);
          socket_->flush();
          break;
      }
    }
  }

 private:
  QLocalSocket* socket_;
  const InstanceServer::FrameHandler* handler_;
  HandOverFrameReader reader_;
};

}  // namespace

QString InstanceServerName() {
  std::string refusal;
  const auto folder = PrivateRuntimeFolder(&refusal);
  if (folder.empty()) {
    LogFormat("INSTANCE", "not using %s; no hand-over between players", refusal.c_str());
    return {};
  }
  return QString::fromStdString((folder / "KestrelSingleInstance").string());
}

// With no paths a single to-front frame is sent; otherwise the first path and the further paths
// carry different codes. A frame that is not acknowledged stops the loop with kNoAnswer, although
// the frames before it have already been handled.
HandOverResult HandOverToRunningPlayer(const std::vector<std::string>& paths, int timeout_ms) {
  const QString name = InstanceServerName();
  if (name.isEmpty()) return HandOverResult::kNoPrivateFolder;
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(timeout_ms)) {
    return IsNobodyListening(socket.error()) ? HandOverResult::kNoPlayer : HandOverResult::kNoAnswer;
  }
  if (paths.empty()) {
    if (!SendFrame(socket, {kHandOverToFront, {}}, timeout_ms)) return HandOverResult::kNoAnswer;
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const int code = i == 0 ? kHandOverFirstPath : kHandOverFurtherPath;
    if (!SendFrame(socket, {code, paths[i]}, timeout_ms)) return HandOverResult::kNoAnswer;
  }
  socket.disconnectFromServer();
  return HandOverResult::kHandedOver;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  // No socket options: with them Qt binds elsewhere and renames the socket into place, which
  // would silently replace a live player's socket. The socket's folder is private to the user.
  connect(server_, &QLocalServer::newConnection, this, &InstanceServer::AcceptConnections);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Listen() {
  const QString name = InstanceServerName();
  if (name.isEmpty()) return false;
  if (server_->listen(name)) return true;
  if (server_->serverError() != QAbstractSocket::AddressInUseError) {
    LogFormat("INSTANCE", "cannot listen on %s: %s", name.toUtf8().constData(),
              server_->errorString().toUtf8().constData());
    return false;
  }
  // The name is taken: by a live player (then stay a further player) or by the socket file of
  // one that ended without removing it (then take the name over).
  QLocalSocket probe;
  probe.connectToServer(name);
  // A probe that connects within a second means a live player. An error other than nobody
  // listening is treated the same way, so only a socket shown to be dead is removed.
  if (probe.waitForConnected(1000) || !IsNobodyListening(probe.error())) return false;
  QLocalServer::removeServer(name);
  return server_->listen(name);
}

bool InstanceServer::IsListening() const { return server_->isListening(); }

void InstanceServer::SetFrameHandler(FrameHandler handler) { handler_ = std::move(handler); }

void InstanceServer::AcceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto* connection = new Connection(socket, &handler_);
    // Bytes that arrived before the connection object hooked readyRead are read now, since they
    // could otherwise wait until further data arrives.
    if (socket->bytesAvailable() > 0) connection->Read();
  }
}

}  // namespace kestrel
