/*
 * Publishes the player on the session bus under the MPRIS interfaces and turns the calls desktops
 * make into the main window's commands. Start registers one virtual object and the service name,
 * and Stop removes both. While running, a 200 ms timer calls Refresh, which rebuilds the Player
 * properties from the playback state, signals the ones that changed and reports a jump in position
 * as Seeked. handleMessage dispatches incoming method calls by interface, and property requests
 * are answered from maps that are computed afresh for each call.
 */
#include "hotkeys/mpris_player.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "audio/audio.h"
#include "base/post_to_ui.h"
#include "diag/logger.h"
#include "engine/open_media.h"
#include "engine/tag_lookup.h"
#include "engine/transport.h"
#include "engine/volume_control.h"
#include "hotkeys/global_hotkeys.h"
#include "hotkeys/hotkey_actions.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "playlist/replace_playlist.h"
#include "storage/settings.h"
#include "tempo/current_tempo_processor.h"
#include "video/video_engine.h"

namespace kestrel {
namespace {

// The object path MPRIS clients look for; Start, Stop and every signal use it.
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The MPRIS track id meaning nothing is loaded; Metadata and PlayerProperties both test for it.
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// Commands of the main window the root interface sends (app/command_ids.h names them).
constexpr int kRestoreWindowCommand = 700;
constexpr int kExitCommand = 102;
// The action table's Play and Pause; the media keys give play/pause, stop, previous and next.
constexpr int kPlayAction = 1;
// These are indexes into the action table, not command ids; HotkeyActionCommand turns them into
// commands, so the table's rows 1 and 2 must stay Play and Pause.
constexpr int kPauseAction = 2;

// Maps a media key's virtual-key code to the command in its MediaKeys() row, so the desktop's
// buttons send the same commands as the keys; 0 when no row has that code.
int MediaKeyCommand(std::uint32_t virtual_key) {
  for (const MediaKey& key : MediaKeys()) {
    if (key.virtual_key == virtual_key) return key.command;
  }
  return 0;
}
// These must match the virtual_key column of MediaKeys(), otherwise MediaKeyCommand returns 0 for
// them.
constexpr std::uint32_t kPlayPauseKey = 0xB3, kStopKey = 0xB2, kPreviousKey = 0xB1, kNextKey = 0xB0;

// Passes the byte count explicitly, so the whole UTF-8 string is converted, including any embedded
// NUL.
QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

enum class Status { kStopped, kPlaying, kPaused };

// A loaded video decides the status. Otherwise the audio output stream does: a stalled stream
// still counts as playing, and every other state, including having no stream, counts as stopped.
Status CurrentStatus() {
  const PlayerState& state = ThePlayerState();
  if (state.video_loaded) {
    return video::IsPlaying() ? Status::kPlaying : video::IsPaused() ? Status::kPaused : Status::kStopped;
  }
  switch (audio::IsActive(state.output_stream)) {
    case audio::ActiveState::kPlaying:
    case audio::ActiveState::kStalled: return Status::kPlaying;
    case audio::ActiveState::kPaused: return Status::kPaused;
    default: return Status::kStopped;
  }
}

QString StatusName(Status status) {
  switch (status) {
    case Status::kPlaying: return QStringLiteral("Playing");
    case Status::kPaused: return QStringLiteral("Paused");
    case Status::kStopped: break;
  }
  return QStringLiteral("Stopped");
}

double LengthSeconds() {
  if (ThePlayerState().video_loaded) return video::DurationSeconds();
  // With no output stream there is no audio length. The tempo processor's length is used only
  // while it is active, and the result of 0 otherwise also makes CanSeek false.
  if (ThePlayerState().output_stream == 0) return 0;
  const TempoProcessor& processor = GetTempoProcessor();
  return processor.IsActive() ? processor.GetLengthSeconds() : 0;
}

// Negative seconds become 0, and the value is rounded to the nearest microsecond. Example: 2.5 s
// gives 2500000.
qint64 Microseconds(double seconds) { return static_cast<qint64>(std::llround(std::max(0.0, seconds) * 1e6)); }

// What is loaded, as an object path of its own (its place in the playlist), or NoTrack.
QString TrackId() {
  const Playlist& playlist = ThePlaylist();
  // Being stopped with neither an audio stream nor a video counts as nothing loaded, whatever the
  // playlist index says.
  if (CurrentStatus() == Status::kStopped && ThePlayerState().output_stream == 0 && !ThePlayerState().video_loaded) {
    return kNoTrack;
  }
  if (playlist.current_index < 0) return kNoTrack;
  // The id is the playlist position, so index 3 gives /org/kestrel/Track/3; it changes whenever
  // the current item changes, which Refresh uses to tell a new track from a seek.
  return QStringLiteral("/org/kestrel/Track/%1").arg(playlist.current_index);
}

QString UrlOf(const std::string& item) {
  // An item that already contains a scheme separator is passed as it is; any other item is taken
  // as a local path and turned into a file URL.
  if (item.find("://") != std::string::npos) return Text(item);
  return QUrl::fromLocalFile(Text(item)).toString(QUrl::FullyEncoded);
}

QVariantMap Metadata() {
  QVariantMap metadata;
  const QString track = TrackId();
  metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(track)));
  if (track == kNoTrack) return metadata;
  const PlayerState& state = ThePlayerState();
  std::string title;
  std::string artist;
  std::string album;
  if (state.video_loaded) {
    title = video::MediaTitle();
  } else if (const audio::Handle channel = TagChannel(); channel != 0) {
    title = GetTag(channel, "TITLE");
    artist = GetTag(channel, "ARTIST");
    album = GetTag(channel, "ALBUM");
    if (state.is_live) {
      if (const std::string stream_title = GetStreamTitle(channel); !stream_title.empty()) title = stream_title;
    }
  }
  const std::string& item = OpenedPath();
  // Without a title, the opened item's last path component is used, so /music/a.mp3 gives a.mp3;
  // an item with no slash is used whole.
  if (title.empty()) {
    const std::size_t slash = item.find_last_of('/');
    title = slash == std::string::npos ? item : item.substr(slash + 1);
  }
  metadata.insert(QStringLiteral("xesam:title"), Text(title));
  // MPRIS defines xesam:artist as a list of strings, hence the one-element list.
  if (!artist.empty()) metadata.insert(QStringLiteral("xesam:artist"), QStringList{Text(artist)});
  if (!album.empty()) metadata.insert(QStringLiteral("xesam:album"), Text(album));
  if (!item.empty()) metadata.insert(QStringLiteral("xesam:url"), UrlOf(item));
  if (const double length = LengthSeconds(); length > 0) {
    metadata.insert(QStringLiteral("mpris:length"), QVariant::fromValue(Microseconds(length)));
  }
  return metadata;
}

bool HasNext() {
  const Playlist& playlist = ThePlaylist();
  // True while the current item is not the last; with current_index -1 and a non-empty list it is
  // also true.
  return playlist.current_index + 1 < static_cast<int>(playlist.items.size());
}

// Describes what handleMessage answers, because a virtual object is asked for its introspection
// data through introspect().
QString Introspection() {
  return QStringLiteral(
      "<interface name=\"org.mpris.MediaPlayer2\">"
      "<method name=\"Raise\"/><method name=\"Quit\"/>"
      "<property name=\"CanQuit\" type=\"b\" access=\"read\"/>"
      "<property name=\"CanRaise\" type=\"b\" access=\"read\"/>"
      "<property name=\"HasTrackList\" type=\"b\" access=\"read\"/>"
      "<property name=\"Identity\" type=\"s\" access=\"read\"/>"
      "<property name=\"DesktopEntry\" type=\"s\" access=\"read\"/>"
      "<property name=\"SupportedUriSchemes\" type=\"as\" access=\"read\"/>"
      "<property name=\"SupportedMimeTypes\" type=\"as\" access=\"read\"/>"
      "</interface>"
      "<interface name=\"org.mpris.MediaPlayer2.Player\">"
      "<method name=\"Next\"/><method name=\"Previous\"/><method name=\"Pause\"/>"
      "<method name=\"PlayPause\"/><method name=\"Stop\"/><method name=\"Play\"/>"
      "<method name=\"Seek\"><arg name=\"Offset\" type=\"x\" direction=\"in\"/></method>"
      "<method name=\"SetPosition\"><arg name=\"TrackId\" type=\"o\" direction=\"in\"/>"
      "<arg name=\"Position\" type=\"x\" direction=\"in\"/></method>"
      "<method name=\"OpenUri\"><arg name=\"Uri\" type=\"s\" direction=\"in\"/></method>"
      "<signal name=\"Seeked\"><arg name=\"Position\" type=\"x\"/></signal>"
      "<property name=\"PlaybackStatus\" type=\"s\" access=\"read\"/>"
      "<property name=\"Rate\" type=\"d\" access=\"read\"/>"
      "<property name=\"Metadata\" type=\"a{sv}\" access=\"read\"/>"
      "<property name=\"Volume\" type=\"d\" access=\"readwrite\"/>"
      "<property name=\"Position\" type=\"x\" access=\"read\"/>"
      "<property name=\"MinimumRate\" type=\"d\" access=\"read\"/>"
      "<property name=\"MaximumRate\" type=\"d\" access=\"read\"/>"
      "<property name=\"CanGoNext\" type=\"b\" access=\"read\"/>"
      "<property name=\"CanGoPrevious\" type=\"b\" access=\"read\"/>"
      "<property name=\"CanPlay\" type=\"b\" access=\"read\"/>"
      "<property name=\"CanPause\" type=\"b\" access=\"read\"/>"
      "<property name=\"CanSeek\" type=\"b\" access=\"read\"/>"
      "<property name=\"CanControl\" type=\"b\" access=\"read\"/>"
      "</interface>"
      "<interface name=\"org.freedesktop.DBus.Properties\">"
      "<method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
      "<arg type=\"v\" direction=\"out\"/></method>"
      "<method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"out\"/></method>"
      "<method name=\"Set\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
      "<arg type=\"v\" direction=\"in\"/></method>"
      "<signal name=\"PropertiesChanged\"><arg type=\"s\"/><arg type=\"a{sv}\"/><arg type=\"as\"/></signal>"
      "</interface>");
}

}  // namespace

MprisPlayer::MprisPlayer() {
  // 200 ms sets how soon state changes reach the desktop and how much elapsed time Refresh adds
  // when it predicts the position.
  poll_.setInterval(200);
  QObject::connect(&poll_, &QTimer::timeout, [this] { Refresh(); });
}

MprisPlayer::~MprisPlayer() { Stop(); }

bool MprisPlayer::Start() {
  // A second Start does nothing and reports success.
  if (running_) return true;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    LogText("MPRIS", "no session bus: the desktop's media controls cannot reach the player");
    return false;
  }
  if (!bus.registerVirtualObject(kObjectPath, this, QDBusConnection::SingleNode)) {
    LogText("MPRIS", "the player object could not be put on the session bus");
    return false;
  }
  if (!bus.registerService(QString::fromLatin1(kMprisServiceName))) {
    LogFormat("MPRIS", "the name %s is taken (another copy of the player?)", kMprisServiceName);
    // The object is removed again, so a failed Start leaves nothing on the bus and can be retried.
    bus.unregisterObject(kObjectPath);
    return false;
  }
  running_ = true;
  // This first snapshot is the baseline, so the first Refresh signals only real changes and does
  // not mistake the starting position for a seek.
  last_player_ = PlayerProperties();
  last_position_us_ = last_player_.value(QStringLiteral("Position")).toLongLong();
  last_look_ms_ = QDateTime::currentMSecsSinceEpoch();
  poll_.start();
  return true;
}

void MprisPlayer::Stop() {
  if (!running_) return;
  poll_.stop();
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(QString::fromLatin1(kMprisServiceName));
  bus.unregisterObject(kObjectPath);
  running_ = false;
}

QVariantMap MprisPlayer::RootProperties() const {
  return {
      {QStringLiteral("CanQuit"), true},
      {QStringLiteral("CanRaise"), true},
      {QStringLiteral("HasTrackList"), false},
      {QStringLiteral("Identity"), QStringLiteral("Kestrel")},
      {QStringLiteral("DesktopEntry"), QStringLiteral("kestrel")},
      {QStringLiteral("SupportedUriSchemes"), QStringList{QStringLiteral("file"), QStringLiteral("http"),
                                                          QStringLiteral("https")}},
      {QStringLiteral("SupportedMimeTypes"), QStringList{}},
  };
}

QVariantMap MprisPlayer::PlayerProperties() const {
  const Status status = CurrentStatus();
  const bool loaded = TrackId() != kNoTrack;
  const bool seekable = loaded && !ThePlayerState().is_live && LengthSeconds() > 0;
  // Rate is reported fixed at 1.0, with equal minimum and maximum, so clients have no rate to
  // change.
  return {
      {QStringLiteral("PlaybackStatus"), StatusName(status)},
      {QStringLiteral("Rate"), 1.0},
      {QStringLiteral("MinimumRate"), 1.0},
      {QStringLiteral("MaximumRate"), 1.0},
      {QStringLiteral("Metadata"), Metadata()},
      {QStringLiteral("Volume"), static_cast<double>(TheSettings().playback_volume.load())},
      {QStringLiteral("Position"), QVariant::fromValue(Microseconds(CurrentPositionSeconds()))},
      {QStringLiteral("CanGoNext"), HasNext()},
      {QStringLiteral("CanGoPrevious"), !ThePlaylist().items.empty()},
      {QStringLiteral("CanPlay"), !ThePlaylist().items.empty()},
      {QStringLiteral("CanPause"), loaded},
      {QStringLiteral("CanSeek"), seekable},
      {QStringLiteral("CanControl"), true},
  };
}

void MprisPlayer::Refresh() {
  if (!running_) return;
  QVariantMap now = PlayerProperties();
  const qint64 position = now.value(QStringLiteral("Position")).toLongLong();
  const qint64 clock = QDateTime::currentMSecsSinceEpoch();
  // Position is never signalled as a change: a jump away from where steady playback would be
  // is a Seeked signal.
  const bool playing = now.value(QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Playing");
  // Example: a last position of 10000000 us seen 200 ms ago while playing gives an expected
  // 10200000 us; when not playing, the expected position stays the last one.
  const qint64 expected = last_position_us_ + (playing ? (clock - last_look_ms_) * 1000 : 0);
  // Comparing track ids keeps a change of track from being reported as a seek.
  const bool same_track = now.value(QStringLiteral("Metadata")).toMap().value(QStringLiteral("mpris:trackid")) ==
                          last_player_.value(QStringLiteral("Metadata")).toMap().value(QStringLiteral("mpris:trackid"));
  QVariantMap changed;
  for (auto it = now.cbegin(); it != now.cend(); ++it) {
    if (it.key() == QLatin1String("Position")) continue;
    if (last_player_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!changed.isEmpty()) {
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"));
    // The third argument, the list of invalidated properties, is empty because every changed value
    // is sent in full.
    signal << kPlayerInterface << QVariant::fromValue(changed) << QStringList{};
    bus.send(signal);
  }
  // A position more than one second from the expected one counts as a seek; for example, 40000000
  // us when 10200000 was expected sends Seeked with 40000000.
  if (same_track && std::llabs(position - expected) > 1'000'000) {
    QDBusMessage seeked = QDBusMessage::createSignal(kObjectPath, kPlayerInterface, QStringLiteral("Seeked"));
    seeked << QVariant::fromValue(position);
    bus.send(seeked);
  }
  // The snapshot, position and clock are stored on every tick, so each comparison covers a single
  // interval.
  last_player_ = std::move(now);
  last_position_us_ = position;
  last_look_ms_ = clock;
}

QString MprisPlayer::introspect(const QString&) const { return Introspection(); }

bool MprisPlayer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  // Anything other than a method call is reported as not handled.
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  if (message.interface() == kPropertiesInterface) return HandlePropertyCall(message, connection);
  if (message.interface() == kRootInterface) {
    if (message.member() == QLatin1String("Raise")) PostCommand(kRestoreWindowCommand);
    else if (message.member() == QLatin1String("Quit")) PostCommand(kExitCommand);
    else return false;
    // Raise and Quit are posted and answered at once; the reply does not wait for the window to
    // act.
    connection.send(message.createReply());
    return true;
  }
  // A call that names no interface is treated as a Player call.
  if (message.interface() == kPlayerInterface || message.interface().isEmpty()) {
    return HandlePlayerCall(message, connection);
  }
  return false;
}

bool MprisPlayer::HandlePlayerCall(const QDBusMessage& message, const QDBusConnection& connection) {
  const QString member = message.member();
  const QList<QVariant> arguments = message.arguments();
  if (member == QLatin1String("PlayPause")) {
    // Play/pause, stop, next and previous go through MediaKeyCommand, so they post the same
    // commands the media keys do.
    PostCommand(MediaKeyCommand(kPlayPauseKey));
  } else if (member == QLatin1String("Play")) {
    // Play and Pause have no media key, so their commands come from the action table instead.
    PostCommand(HotkeyActionCommand(kPlayAction));
  } else if (member == QLatin1String("Pause")) {
    PostCommand(HotkeyActionCommand(kPauseAction));
  } else if (member == QLatin1String("Stop")) {
    PostCommand(MediaKeyCommand(kStopKey));
  } else if (member == QLatin1String("Next")) {
    PostCommand(MediaKeyCommand(kNextKey));
  } else if (member == QLatin1String("Previous")) {
    PostCommand(MediaKeyCommand(kPreviousKey));
  } else if (member == QLatin1String("Seek") && arguments.size() == 1) {
    // The offset arrives in microseconds and is converted to seconds for a relative seek, so a
    // negative offset moves back; calling Refresh at once lets a jump of over a second be
    // signalled as Seeked without waiting for the timer.
    SeekBy(static_cast<double>(arguments[0].toLongLong()) / 1e6);
    Refresh();
  } else if (member == QLatin1String("SetPosition") && arguments.size() == 2) {
    // A position for another track than the current one is ignored, as the interface asks.
    const QString track = arguments[0].value<QDBusObjectPath>().path();
    const qint64 position = arguments[1].toLongLong();
    // Positions below 0 or past the length are ignored. Example: a Position of 30000000 asks for
    // 30 s and is applied only when the length is at least 30 s.
    if (track == TrackId() && position >= 0 && static_cast<double>(position) / 1e6 <= LengthSeconds()) {
      SeekTo(static_cast<double>(position) / 1e6);
      Refresh();
    }
  } else if (member == QLatin1String("OpenUri") && arguments.size() == 1) {
    const QUrl url(arguments[0].toString());
    // A local file URL becomes a plain path; any other address keeps its fully encoded form.
    const std::string item =
        url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString(QUrl::FullyEncoded).toStdString();
    if (url.isValid() && (url.isLocalFile() || url.scheme() == QLatin1String("http") ||
                          url.scheme() == QLatin1String("https"))) {
      // Makes the address the only playlist item, at index 0.
      ReplacePlaylist({item}, 0);
    } else {
      // Invalid addresses, and schemes other than file, http and https, get an InvalidArgs error,
      // in line with SupportedUriSchemes.
      connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("unsupported address")));
      return true;
    }
  } else {
    // An unknown member, or a known one with the wrong number of arguments, is left unhandled.
    return false;
  }
  connection.send(message.createReply());
  return true;
}

bool MprisPlayer::HandlePropertyCall(const QDBusMessage& message, const QDBusConnection& connection) {
  const QList<QVariant> arguments = message.arguments();
  const QString interface = arguments.value(0).toString();
  // An unknown interface gives an empty map, so GetAll returns an empty dictionary and Get finds
  // no such property.
  const QVariantMap properties = interface == kRootInterface     ? RootProperties()
                                 : interface == kPlayerInterface ? PlayerProperties()
                                                                 : QVariantMap{};
  const QString member = message.member();
  if (member == QLatin1String("GetAll")) {
    connection.send(message.createReply(QVariant::fromValue(properties)));
    return true;
  }
  if (member == QLatin1String("Get") && arguments.size() == 2) {
    const QString name = arguments[1].toString();
    if (!properties.contains(name)) {
      connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property")));
      return true;
    }
    // Wrapped in QDBusVariant so the reply carries a variant, as the out argument of Get requires.
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name)))));
    return true;
  }
  if (member == QLatin1String("Set") && arguments.size() == 3) {
    if (interface == kPlayerInterface && arguments[1].toString() == QLatin1String("Volume")) {
      // The new value comes as a variant inside the variant argument; a negative volume is raised
      // to 0 before SetVolume.
      const double volume = arguments[2].value<QDBusVariant>().variant().toDouble();
      SetVolume(static_cast<float>(std::max(0.0, volume)));  // held to the player's own limit
      connection.send(message.createReply());
      // Refresh runs after the reply, so the new Volume is signalled at once instead of on the
      // next tick.
      Refresh();
      return true;
    }
    // Every other Set, on any interface or property, is refused as read-only.
    connection.send(message.createErrorReply(QDBusError::PropertyReadOnly, QStringLiteral("read-only property")));
    return true;
  }
  return false;
}

}  // namespace kestrel
