#include "app/render_mode.h"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "app/command_ids.h"
#include "app/command_line_items.h"
#include "audio/audio.h"
#include "base/absolute_path.h"
#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "base/url_schemes.h"
#include "diag/logger.h"
#include "effects/effect_parameters.h"
#include "engine/audio_output.h"
#include "engine/open_media.h"
#include "i18n/translate.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "playlist/given_items.h"
#include "playlist/navigation.h"
#include "storage/settings.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// The messages the player posts to its window, received on this thread instead. Only the end
// of an item (the Next command its end sync posts) matters here.
class RenderMessages {
 public:
  void Post(PostedMessage message) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(message));
    }
    arrived_.notify_one();
  }

  // Blocks until the item that plays has been heard to its end.
  void WaitForItemEnd() {
    std::unique_lock lock(mutex_);
    for (;;) {
      arrived_.wait(lock, [&] { return !queue_.empty(); });
      const PostedMessage message = std::move(queue_.front());
      queue_.pop_front();
      if (message.message == kMsgCommand && (message.wparam & 0xFFFF) == cmd::kNext) return;
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<PostedMessage> queue_;
};

// Where the renderer writes: a regular file (or a new one) is written beside itself under a
// temporary name and renamed over when whole, so a failed or empty render never leaves a
// broken file under the name asked for; a device such as /dev/null is written as it is.
fs::path WorkingPath(const fs::path& output) {
  std::error_code error;
  const fs::file_status status = fs::status(output, error);
  if (!error && fs::exists(status) && !fs::is_regular_file(status)) return output;
  return output.string() + ".part-" + std::to_string(getpid()) + ".wav";
}

// The items the arguments stand for, as a normal start takes them; arguments that name nothing
// are reported.
std::vector<std::string> GivenItems(const std::vector<std::string>& given) {
  std::vector<std::string> arguments;
  for (const std::string& argument : given) {
    if (IsAcceptableItem(argument)) {
      arguments.push_back(IsHttpUrl(argument) ? argument : AbsolutePath(argument));
    } else {
      std::cerr << "kestrel: no such file: " << argument << "\n";
    }
  }
  GivenItemsRead read = ReadGivenItems(arguments);
  for (const std::string& file : read.not_playlists) {
    std::cerr << "kestrel: not a playlist file: " << file << "\n";
  }
  return std::move(read.items);
}

// Plays the playlist once through, each item to its end; returns how many items played.
int PlayThrough(RenderMessages& messages) {
  Playlist& playlist = ThePlaylist();
  const int count = static_cast<int>(playlist.items.size());
  int played = 0;
  for (int next = 0; next < count;) {
    PlayItem(next, true);  // skips items that cannot be played, as the player does
    const int reached = playlist.current_index;
    const bool playing = ThePlayerState().output_stream != 0;
    for (int failed = next; failed < (playing ? reached : reached + 1); ++failed) {
      std::cerr << "kestrel: cannot play: " << playlist.items[static_cast<std::size_t>(failed)]
                << "\n";
    }
    if (playing) {
      messages.WaitForItemEnd();
      ++played;
    }
    next = std::max(reached, next) + 1;
  }
  return played;
}

void RemoveQuietly(const fs::path& path) {
  std::error_code error;
  if (fs::is_regular_file(path, error)) fs::remove(path, error);
}

}  // namespace

std::optional<RenderRequest> FindRenderRequest(int argc, char** argv) {
  RenderRequest request;
  bool found = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--render" && !found) {
      found = true;
      if (i + 1 < argc) request.output = argv[++i];
    } else {
      request.given.push_back(argument);
    }
  }
  if (!found) return std::nullopt;
  return request;
}

int RunRender(const RenderRequest& request) {
  if (request.output.empty()) {
    std::cerr << "kestrel: --render needs the file to write: kestrel --render OUT.wav FILE...\n";
    return kRenderFailed;
  }
  StartLogger();
  RegisterAllTranslations();
  LoadSettings();
  const fs::path output = request.output;
  const fs::path working = WorkingPath(output);
  audio::SetRenderOutput(working.string());

  RenderMessages messages;
  SetUiMessageSink([&messages](PostedMessage message) { messages.Post(std::move(message)); });
  const auto finish = [&](int status) {
    SetUiMessageSink(nullptr);
    audio::SetRenderOutput({});
    StopLogger();
    return status;
  };
  if (!InitAudioOutput()) {
    std::cerr << "kestrel: cannot write " << output.string() << "\n";
    RemoveQuietly(working);
    return finish(kRenderFailed);
  }
  InitEffectParameterDefaults();
  LoadEffectSettings();

  ThePlaylist().items = GivenItems(request.given);
  ThePlaylist().current_index = -1;
  const int played = PlayThrough(messages);

  CloseMedia();
  const bool written = audio::SetNullDeviceRecording({});
  FreeAudioOutput();
  if (played == 0) {
    std::cerr << "kestrel: nothing could be played\n";
    RemoveQuietly(working);
    return finish(kRenderNothingPlayed);
  }
  std::error_code error;
  if (written && working != output) fs::rename(working, output, error);
  if (!written || error) {
    std::cerr << "kestrel: could not write " << output.string() << "\n";
    RemoveQuietly(working);
    return finish(kRenderFailed);
  }
  return finish(kRenderDone);
}

}  // namespace kestrel
