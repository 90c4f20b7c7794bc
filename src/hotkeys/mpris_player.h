#pragma once

#include <QDBusVirtualObject>
#include <QTimer>
#include <QVariantMap>

// The player on the session D-Bus as an MPRIS 2 media player ("org.mpris.MediaPlayer2.kestrel"):
// the desktop's media keys and media controls, playerctl and phone remotes drive it. Method calls
// become the player's own commands (posted, so they run like menu choices); the properties are
// read from what plays, and a change is signalled (PropertiesChanged, Seeked) at the next look,
// five times a second.
namespace kestrel {

inline constexpr char kMprisServiceName[] = "org.mpris.MediaPlayer2.kestrel";

class MprisPlayer : public QDBusVirtualObject {
 public:
  MprisPlayer();
  ~MprisPlayer() override;

  // Takes the name on the session bus; false (logged) when there is no session bus or the name
  // is taken.
  bool Start();
  // Gives the name and the object back.
  void Stop();
  bool IsRunning() const { return running_; }

  // Looks at what plays now and signals what changed since the last look.
  void Refresh();

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  QVariantMap RootProperties() const;
  QVariantMap PlayerProperties() const;
  bool HandlePropertyCall(const QDBusMessage& message, const QDBusConnection& connection);
  bool HandlePlayerCall(const QDBusMessage& message, const QDBusConnection& connection);

  bool running_ = false;
  QTimer poll_;
  QVariantMap last_player_;  // the Player properties as last signalled
  qint64 last_position_us_ = 0;
  qint64 last_look_ms_ = 0;
};

}  // namespace kestrel
