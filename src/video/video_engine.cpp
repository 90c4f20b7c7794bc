#include "video/video_engine.h"

#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "diag/logger.h"
#include "video/mpv_library.h"

namespace kestrel::video {
namespace {

constexpr const char* kCategory = "MPV";

// Asked of mpv for every video, in this order. The video output asks for the GPU renderer first
// and falls back to plain X11 drawing, so a machine without OpenGL (a virtual machine, a remote
// desktop, Xvfb) still shows the picture. Mouse input and the pointer are left to the window:
// mpv would otherwise take the clicks (double click for full screen, the context menu) and hide
// the pointer on its own clock.
struct OptionRow {
  const char* name;
  const char* value;
};
constexpr OptionRow kFixedOptions[] = {
    {"vo", "gpu,x11"},
    {"hwdec", "auto"},
    {"keep-open", "yes"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"input-cursor", "no"},
    {"cursor-autohide", "no"},
    {"osd-level", "1"},
    // The player's volume goes to 400 % with amplification allowed; mpv's own limit is 130 %.
    {"volume-max", "400"},
    {"ytdl", "yes"},
};
constexpr OptionRow kCacheOptions[] = {
    {"cache", "yes"},
    {"demuxer-max-bytes", "150MiB"},
    {"sub-auto", "fuzzy"},
};

// The properties mirrored by the event thread; the reply id says which one changed.
enum Observed : std::uint64_t { kTimePos = 1, kDuration, kPause, kIdleActive, kEofReached, kMediaTitle };

struct Engine {
  mpv_handle* handle = nullptr;

  std::atomic<double> time_pos{0};
  std::atomic<double> duration{0};
  std::atomic<bool> pause{true};
  std::atomic<bool> idle_active{true};
  std::atomic<bool> eof_reached{false};
  // The end of the current file was reported; cleared when a file starts or leaves its end.
  std::atomic<bool> end_reported{false};
  // Set by a load or a stop until the next file starts: the positions still queued from the file
  // before are stale and must not be shown (or remembered) as the new file's.
  std::atomic<bool> awaiting_start{false};
  // Read four times a second by the status line and the title: mirrored too, since asking mpv
  // waits for its core, which is busy while a file opens.
  std::mutex title_mutex;
  std::string media_title;

  std::thread event_thread;
  std::atomic<bool> running{false};
  std::mutex done_mutex;
  std::condition_variable done_changed;
  bool thread_done = false;

  std::mutex handler_mutex;
  std::function<void()> end_handler;
  std::function<void()> failure_handler;
  std::function<void()> state_handler;

  std::vector<std::pair<std::string, std::string>> overrides;
  std::vector<std::string> started_options;

  // A player made at start on a thread of its own, before the window exists.
  std::thread preparing;
  mpv_handle* prepared = nullptr;
  std::vector<std::string> prepared_options;
};
Engine& TheEngine() {
  static Engine engine;
  return engine;
}

// Waits for a player being prepared at start; afterwards only the user-interface thread touches
// the library and the engine.
void FinishPreparing(Engine& engine) {
  if (engine.preparing.joinable()) engine.preparing.join();
}

void ResetMirrors(Engine& engine) {
  {
    std::lock_guard lock(engine.title_mutex);
    engine.media_title.clear();
  }
  engine.time_pos = 0;
  engine.duration = 0;
  engine.pause = true;
  engine.idle_active = true;
  engine.eof_reached = false;
  engine.end_reported = false;
}

void RunHandler(Engine& engine, std::function<void()> Engine::*which) {
  std::function<void()> handler;
  {
    std::lock_guard lock(engine.handler_mutex);
    handler = engine.*which;
  }
  if (handler) handler();
}

// Both ways mpv reports an end (the file ended, or with keep-open the end was reached) come
// here; only the first one of a file is passed on.
void ReportEndOnce(Engine& engine) {
  if (engine.end_reported.exchange(true)) return;
  RunHandler(engine, &Engine::end_handler);
}

void OnPropertyChange(Engine& engine, const mpv_event& event) {
  const auto* property = static_cast<const mpv_event_property*>(event.data);
  if (!property || !property->data) return;  // unavailable: nothing to mirror
  const bool is_double = property->format == MPV_FORMAT_DOUBLE;
  const bool is_flag = property->format == MPV_FORMAT_FLAG;
  // The state the window's refresh rests on: a change is told whoever made it.
  struct Watched {
    bool pause, idle, eof;
    double duration;
    bool operator==(const Watched&) const = default;
  };
  const auto watched = [&engine] {
    return Watched{engine.pause, engine.idle_active, engine.eof_reached, engine.duration};
  };
  const Watched before = watched();
  switch (event.reply_userdata) {
    case kTimePos:
      if (is_double && !engine.awaiting_start) engine.time_pos = *static_cast<const double*>(property->data);
      break;
    case kDuration:
      if (is_double) engine.duration = *static_cast<const double*>(property->data);
      break;
    case kPause:
      if (is_flag) engine.pause = *static_cast<const int*>(property->data) != 0;
      break;
    case kIdleActive:
      if (is_flag) engine.idle_active = *static_cast<const int*>(property->data) != 0;
      break;
    case kMediaTitle:
      if (property->format == MPV_FORMAT_STRING) {
        std::lock_guard lock(engine.title_mutex);
        engine.media_title = *static_cast<char* const*>(property->data);
      }
      break;
    case kEofReached:
      if (is_flag) {
        const bool at_end = *static_cast<const int*>(property->data) != 0;
        engine.eof_reached = at_end;
        if (at_end) {
          ReportEndOnce(engine);
        } else {
          engine.end_reported = false;  // seeking back from the end: a new end may come
        }
      }
      break;
    default:
      break;
  }
  if (!(watched() == before)) RunHandler(engine, &Engine::state_handler);
}

void EventLoop(mpv_handle* handle) {
  Engine& engine = TheEngine();
  const MpvFunctions& mpv = Mpv();
  while (engine.running) {
    const mpv_event* event = mpv.wait_event(handle, 0.1);
    if (!event || event->event_id == MPV_EVENT_NONE) continue;
    switch (event->event_id) {
      case MPV_EVENT_SHUTDOWN:
        engine.running = false;
        break;
      case MPV_EVENT_START_FILE:
        engine.end_reported = false;
        engine.awaiting_start = false;
        break;
      case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event->data);
        if (end && end->reason == MPV_END_FILE_REASON_EOF) ReportEndOnce(engine);
        if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
          LogFormat(kCategory, "the file could not be played: %s", Mpv().error_string(end->error));
          RunHandler(engine, &Engine::failure_handler);
        }
        break;
      }
      case MPV_EVENT_PROPERTY_CHANGE:
        OnPropertyChange(engine, *event);
        break;
      default:
        break;
    }
  }
  std::lock_guard lock(engine.done_mutex);
  engine.thread_done = true;
  engine.done_changed.notify_all();
}

// The options of one start, in the order they are set.
std::vector<std::pair<std::string, std::string>> OptionsFor(const StartOptions& options,
                                                            const Engine& engine) {
  std::vector<std::pair<std::string, std::string>> list;
  for (const OptionRow& row : kFixedOptions) list.emplace_back(row.name, row.value);
  if (!options.ytdl_path.empty()) {
    std::string path = options.ytdl_path;
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    list.emplace_back("script-opts", "ytdl_hook-ytdl_path=" + path);
  }
  for (const OptionRow& row : kCacheOptions) list.emplace_back(row.name, row.value);
  if (options.null_audio) list.emplace_back("ao", "null");
  for (const auto& [name, value] : engine.overrides) {
    bool replaced = false;
    for (auto& entry : list) {
      if (entry.first == name) {
        entry.second = value;
        replaced = true;
      }
    }
    if (!replaced) list.emplace_back(name, value);
  }
  return list;
}

// libmpv refuses to start unless numbers are read and written with a point.
void KeepNumbersLocaleFree() {
  const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
  if (numeric && std::strcmp(numeric, "C") == 0) return;
  LogFormat(kCategory, "LC_NUMERIC was \"%s\"; set to \"C\"", numeric ? numeric : "");
  std::setlocale(LC_NUMERIC, "C");
}

mpv_handle* Handle() { return TheEngine().handle; }

bool SetFlag(const char* name, bool value) {
  mpv_handle* handle = Handle();
  if (!handle) return false;
  int flag = value ? 1 : 0;
  return Mpv().set_property(handle, name, MPV_FORMAT_FLAG, &flag) >= 0;
}

// The mirror follows at once, so a toggle right after reads what was just asked for, not what
// the event thread has not delivered yet.
void SetPause(bool paused) {
  if (SetFlag("pause", paused)) TheEngine().pause = paused;
}

void Seek(double seconds, const char* how) {
  char amount[32];
  std::snprintf(amount, sizeof amount, "%.1f", seconds);
  RunCommand({"seek", amount, how});
}

}  // namespace

bool IsVideoEngineAvailable() {
  FinishPreparing(TheEngine());
  return IsVideoLibraryAvailable();
}

std::string VideoEngineLoadError() {
  FinishPreparing(TheEngine());
  return VideoLibraryLoadError();
}

namespace {

// Creates, configures and initialises a player (any thread); nullptr on failure. The options set
// are added to `set` as name=value.
mpv_handle* CreateConfigured(const StartOptions& options, std::vector<std::string>& set) {
  const MpvFunctions& mpv = Mpv();
  mpv_handle* handle = mpv.create();
  if (!handle) {
    LogText(kCategory, "mpv_create failed");
    return nullptr;
  }
  if (options.window_id != 0) {
    std::int64_t window = options.window_id;
    mpv.set_option(handle, "wid", MPV_FORMAT_INT64, &window);
    set.push_back("wid=" + std::to_string(window));
  }
  for (const auto& [name, value] : OptionsFor(options, TheEngine())) {
    const int result = mpv.set_option_string(handle, name.c_str(), value.c_str());
    if (result < 0) {
      LogFormat(kCategory, "option %s=%s refused: %s", name.c_str(), value.c_str(), mpv.error_string(result));
    }
    set.push_back(name + "=" + value);
  }
  const int initialized = mpv.initialize(handle);
  if (initialized < 0) {
    LogFormat(kCategory, "mpv_initialize failed: %s", mpv.error_string(initialized));
    mpv.destroy(handle);
    return nullptr;
  }
  return handle;
}

// Gives a player prepared without a window the window and the audio output of this start.
void Complete(mpv_handle* handle, const StartOptions& options, std::vector<std::string>& set) {
  const MpvFunctions& mpv = Mpv();
  if (options.window_id != 0) {
    std::int64_t window = options.window_id;
    const int result = mpv.set_option(handle, "wid", MPV_FORMAT_INT64, &window);
    if (result < 0) LogFormat(kCategory, "wid refused: %s", mpv.error_string(result));
    set.push_back("wid=" + std::to_string(window));
  }
  if (options.null_audio) {
    mpv.set_option_string(handle, "ao", "null");
    set.push_back("ao=null");
  }
}

}  // namespace

void PrepareVideoEngine(const StartOptions& options) {
  Engine& engine = TheEngine();
  if (engine.handle || engine.preparing.joinable()) return;
  engine.preparing = std::thread([options] {
    Engine& engine = TheEngine();
    if (!IsVideoLibraryAvailable()) return;
    std::vector<std::string> set;
    engine.prepared = CreateConfigured(options, set);
    engine.prepared_options = std::move(set);
  });
}

bool StartVideoEngine(const StartOptions& options) {
  Engine& engine = TheEngine();
  FinishPreparing(engine);
  if (engine.handle) return true;
  if (!LoadVideoLibrary()) return false;
  const MpvFunctions& mpv = Mpv();
  engine.started_options.clear();
  mpv_handle* handle = std::exchange(engine.prepared, nullptr);
  if (handle) {
    engine.started_options = std::move(engine.prepared_options);
    Complete(handle, options, engine.started_options);
  } else {
    KeepNumbersLocaleFree();
    handle = CreateConfigured(options, engine.started_options);
    if (!handle) return false;
  }
  mpv.observe_property(handle, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
  mpv.observe_property(handle, kDuration, "duration", MPV_FORMAT_DOUBLE);
  mpv.observe_property(handle, kPause, "pause", MPV_FORMAT_FLAG);
  mpv.observe_property(handle, kIdleActive, "idle-active", MPV_FORMAT_FLAG);
  mpv.observe_property(handle, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
  mpv.observe_property(handle, kMediaTitle, "media-title", MPV_FORMAT_STRING);

  engine.handle = handle;
  ResetMirrors(engine);
  engine.thread_done = false;
  engine.running = true;
  engine.event_thread = std::thread(EventLoop, handle);
  LogText(kCategory, "video engine started");
  return true;
}

bool IsVideoEngineStarted() { return TheEngine().handle != nullptr; }

void ShutdownVideoEngine() {
  Engine& engine = TheEngine();
  FinishPreparing(engine);
  if (engine.prepared) Mpv().terminate_destroy(std::exchange(engine.prepared, nullptr));
  if (!engine.handle) return;
  engine.running = false;
  bool done = false;
  {
    std::unique_lock lock(engine.done_mutex);
    done = engine.done_changed.wait_for(lock, std::chrono::milliseconds(3000),
                                        [&] { return engine.thread_done; });
  }
  if (done) {
    engine.event_thread.join();
    Mpv().terminate_destroy(engine.handle);
  } else {
    // The thread still waits inside mpv: the player is left to the process's end rather than
    // destroyed under it.
    LogText(kCategory, "the event thread did not end within 3 s; the player is left running");
    engine.event_thread.detach();
  }
  engine.handle = nullptr;
  ResetMirrors(engine);
  LogText(kCategory, "video engine shut down");
}

void SetEndOfFileHandler(std::function<void()> handler) {
  Engine& engine = TheEngine();
  std::lock_guard lock(engine.handler_mutex);
  engine.end_handler = std::move(handler);
}

void SetPlaybackFailureHandler(std::function<void()> handler) {
  Engine& engine = TheEngine();
  std::lock_guard lock(engine.handler_mutex);
  engine.failure_handler = std::move(handler);
}

void SetStateChangeHandler(std::function<void()> handler) {
  Engine& engine = TheEngine();
  std::lock_guard lock(engine.handler_mutex);
  engine.state_handler = std::move(handler);
}

bool LoadMedia(const std::string& path_or_url) {
  Engine& engine = TheEngine();
  if (!engine.handle) return false;
  engine.eof_reached = false;
  engine.idle_active = false;
  engine.awaiting_start = true;
  engine.time_pos = 0;
  const int result = [&] {
    const char* words[] = {"loadfile", path_or_url.c_str(), nullptr};
    return Mpv().command(engine.handle, words);
  }();
  if (result < 0) {
    LogFormat(kCategory, "loadfile failed: %s", Mpv().error_string(result));
    engine.idle_active = true;
    return false;
  }
  return true;
}

void PauseMedia() { SetPause(true); }
void ResumeMedia() { SetPause(false); }
void TogglePauseMedia() { SetPause(!TheEngine().pause.load()); }

void SeekRelative(double seconds) { Seek(seconds, "relative"); }
void SeekAbsolute(double seconds) { Seek(seconds, "absolute"); }

void StopMedia() {
  Engine& engine = TheEngine();
  if (!engine.handle) return;
  engine.awaiting_start = true;
  RunCommand({"stop"});
  engine.time_pos = 0;
  engine.duration = 0;
  engine.idle_active = true;
}

void SetVolume(double factor) {
  mpv_handle* handle = Handle();
  if (!handle) return;
  double percent = factor * 100.0;
  Mpv().set_property(handle, "volume", MPV_FORMAT_DOUBLE, &percent);
}

void SetMute(bool muted) { SetFlag("mute", muted); }

void SetAudioOnly(bool audio_only) { SetPropertyText("vid", audio_only ? "no" : "auto"); }

double PositionSeconds() { return TheEngine().time_pos; }
double DurationSeconds() { return TheEngine().duration; }

bool IsPaused() {
  const Engine& engine = TheEngine();
  return engine.handle && engine.pause && !engine.idle_active;
}

bool IsPlaying() {
  const Engine& engine = TheEngine();
  return engine.handle && !engine.pause && !engine.idle_active;
}

bool IsAtEnd() {
  const Engine& engine = TheEngine();
  return engine.handle && engine.eof_reached && !engine.idle_active;
}

std::string MediaTitle() {
  Engine& engine = TheEngine();
  if (!engine.handle) return {};
  std::lock_guard lock(engine.title_mutex);
  return engine.media_title;
}

bool RunCommand(std::initializer_list<const char*> words) {
  mpv_handle* handle = Handle();
  if (!handle) return false;
  std::vector<const char*> argv(words);
  argv.push_back(nullptr);
  const int result = Mpv().command(handle, argv.data());
  if (result < 0) LogFormat(kCategory, "%s: %s", argv.front(), Mpv().error_string(result));
  return result >= 0;
}

std::string PropertyText(const char* name) {
  mpv_handle* handle = Handle();
  if (!handle) return {};
  char* value = Mpv().get_property_string(handle, name);
  if (!value) return {};
  std::string text = value;
  Mpv().free(value);
  return text;
}

bool SetPropertyText(const char* name, const char* value) {
  mpv_handle* handle = Handle();
  if (!handle) return false;
  return Mpv().set_property_string(handle, name, value) >= 0;
}

void SetOptionOverridesForTesting(std::vector<std::pair<std::string, std::string>> overrides) {
  TheEngine().overrides = std::move(overrides);
}

std::vector<std::string> StartedOptionsForTesting() { return TheEngine().started_options; }

}  // namespace kestrel::video
