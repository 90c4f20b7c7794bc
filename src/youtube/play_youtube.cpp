/*
 * Chooses how a YouTube id is played and speaks the outcome. PlayYouTube tries, in order: the
 * video engine when video mode is set, the cached audio, a hybrid start that streams audio only
 * while a detached thread downloads the file, and finally a download the user can call off. The
 * hybrid path arms a hand-off; when its download finishes, the id is posted to the user-interface
 * thread, and ActivateEffects swaps the stream for the cached file at the same position and pause
 * state. The remaining functions are start, exit and menu commands that test yt-dlp and manage the
 * cache.
 */
#include "youtube/play_youtube.h"

#include <charconv>
#include <memory>
#include <optional>
#include <thread>

#include "base/child_process.h"
#include "base/message_box.h"
#include "base/off_ui_thread.h"
#include "base/post_to_ui.h"
#include "base/thread_name.h"
#include "base/ui_messages.h"
#include "diag/logger.h"
#include "engine/chapter_store.h"
#include "engine/open_media.h"
#include "engine/pending_media_hooks.h"
#include "engine/transport.h"
#include "engine/youtube_hand_off.h"
#include "i18n/translate.h"
#include "player/player_state.h"
#include "speech/speech.h"
#include "storage/settings.h"
#include "video/video_engine.h"
#include "video/video_surface.h"
#include "youtube/audio_cache.h"
#include "youtube/youtube_names.h"
#include "youtube/ytdlp_updater.h"

namespace kestrel::youtube {
namespace {

namespace fs = std::filesystem;

void Say(std::string_view text) { Speak(Translate(text), true); }

// What a download that gave no file says: the reason when there is one worth telling.
void SayDownloadTrouble(RunTrouble trouble) {
  switch (trouble) {
    case RunTrouble::TimedOut: Say("YouTube did not answer in time"); return;
    case RunTrouble::CalledOff: Say("Cancelled"); return;
    default: Say("Failed to play this video");
  }
}

bool PlayFromCache(const std::string& id) {
  // Applied before the lookup, so a finished refresh is the file that gets opened.
  ApplyPendingRefresh(id);
  const fs::path file = FindCachedAudio(id);
  if (file.empty() || !OpenMedia(file.string())) return false;
  Say("Playing from cache");
  // If the opened file has chapters it needs no refresh and is marked; otherwise a chapter
  // re-download starts in the background.
  if (HasChapters()) {
    WriteMarker(id);
  } else {
    StartChapterRefresh(id);
  }
  return true;
}

// Streams through the video engine (audio only) and fetches the audio in the background; message
// 1029 then hands over to the cached file.
bool StartHybrid(const std::string& id) {
  if (!IsVideoEngineAvailable()) return false;
  if (!OpenUrl(WatchUrl(id), true)) {
    // Set back so a failed open leaves no audio-only mode for the next media.
    video::SetAudioOnly(false);
    return false;
  }
  video::SetAudioOnly(true);
  video::HideSurface();
  ThePlayerState().video_loaded = false;
  Say("Streaming, effects will activate shortly");
  // Armed before the download thread starts, so even a fast finish finds the hand-off waiting.
  ArmYouTubeHandOff(id);
  std::thread([id] {
    NameThisThread("kestrel-ytdlp");
    // Nothing is posted on failure: the stream keeps playing and the hand-off stays armed until it
    // is cancelled.
    if (EnsureCached(id)) PostToUi(kMsgYouTubeCached, 0, 0, std::make_unique<TextPayload>(id));
  }).detach();
  return true;
}

bool DownloadFirst(const std::string& id) {
  Say("Downloading audio");
  struct Outcome {
    std::optional<fs::path> file;
    RunTrouble trouble = RunTrouble::None;
  };
  // Outcome carries the trouble out of the worker; an empty optional means the wait was called
  // off.
  const std::optional<Outcome> outcome = ComputeUnlessCalledOff<Outcome>([id](const std::atomic<bool>& called_off) {
    Outcome made;
    made.file = EnsureCached(id, &called_off, &made.trouble);
    return made;
  });
  if (!outcome) {
    Say("Cancelled");
    return false;
  }
  if (outcome->file && OpenMedia(outcome->file->string())) {
    Say("Playing");
    return true;
  }
  // A file that exists but would not open is reported as a plain failure, not as the run's
  // trouble.
  SayDownloadTrouble(outcome->file ? RunTrouble::Failed : outcome->trouble);
  return false;
}

}  // namespace

std::string MegabytesText(unsigned long long bytes) {
  char text[64];
  // One decimal place: 1,572,864 bytes is 1.5, giving "1.5 MB"; 64 characters hold any value of
  // the type.
  const auto written = std::to_chars(text, text + sizeof text, static_cast<double>(bytes) / 1048576.0,
                                     std::chars_format::fixed, 1);
  return std::string(text, written.ptr) + " MB";
}

bool PlayYouTube(const std::string& id) {
  // Cancelling first also drops the hand-off when this call then fails below.
  CancelYouTubeHandOff();  // a stream still waiting for its download is no longer wanted
  if (!IsValidVideoId(id)) {
    // The logged id is cut to 80 characters.
    LogText("YT", "refused a video id that is not one: " + id.substr(0, 80));
    Say("Failed to play this video");
    return false;
  }
  if (TheSettings().video_mode) {
    const bool playing = OpenUrl(WatchUrl(id), true);
    Say(playing ? "Playing video" : "Failed to load video");
    return playing;
  }
  // The cache is checked before streaming so a cached id needs no network; a cached file that will
  // not open falls through to streaming.
  if (!FindCachedAudio(id).empty() && PlayFromCache(id)) return true;
  if (StartHybrid(id)) return true;
  // Reached when the video engine is missing or refused the stream.
  return DownloadFirst(id);
}

void ActivateEffects(const std::string& id) {
  // Does nothing unless a hand-off for this exact id is still armed; PlayYouTube cancels it when
  // another id starts.
  if (!TakeYouTubeHandOff(id)) return;
  const fs::path file = FindCachedAudio(id);
  if (file.empty()) return;
  // Position and pause state are read before StopVideoPlayback ends the stream.
  const double position = CurrentPositionSeconds();
  const bool was_paused = video::IsPaused();
  StopVideoPlayback();
  video::SetAudioOnly(false);
  if (!OpenMedia(file.string())) return;
  // A position of one second or less gets no seek: the cached file plays from its beginning.
  if (position > 1.0) SeekTo(position);
  if (was_paused) Pause();  // a stream the user paused stays paused in its cached file
  if (TheSettings().yt_hybrid) Say("Effects activated");
}

void TidyYouTubeAtStart() {
  const int limit = TheSettings().cache_limit_mb;
  if (limit > 0) {
    // A limit of 0 or less means no limit, so the folder is not walked.
    const int deleted = EnforceCacheLimit(limit);
    if (deleted > 0) LogFormat("YT", "cache limit %d MB: %d files deleted", limit, deleted);
  }
}

void TidyYouTubeAtExit() {
  CancelYouTubeHandOff();
  StopYtdlpUpdate();
  KillAllChildProcesses();
}

void ClearCacheAtExit() {
  // Runs only when the setting asks for it; the count of deleted files is not used.
  if (TheSettings().clear_cache_on_exit) ClearCache();
}

void TestYouTubePlayback() {
  const std::string caption = Translate("Test YouTube playback");
  if (!IsYtdlpAvailable()) {
    ShowMessageBox({Translate("The YouTube extractor was not found. Please reinstall Kestrel."), caption,
                    MessageIcon::Warning, MessageButtons::Ok});
    return;
  }
  const std::optional<ChildRunResult> run = ComputeUnlessCalledOff<ChildRunResult>(
      [](const std::atomic<bool>& called_off) {
        return RunYtdlp({"--version"}, CurrentYtdlpDeadlines().version, &called_off);
      });
  if (!run) return;  // called off by the user: nothing to report
  std::string version = run->output;
  // Trailing blanks and line breaks are trimmed before the version text is judged.
  while (!version.empty() && (version.back() == '\n' || version.back() == '\r' || version.back() == ' ' ||
                              version.back() == '\t')) {
    version.pop_back();
  }
  // A working program prints its version and ends well; a hang, garbage or silence is no answer.
  const bool working = run->Succeeded() && !version.empty() && version.size() < 200 &&
                       version.find('\n') == std::string::npos;
  if (!working) {
    std::string text = Translate("The YouTube extractor was found but failed to run. Please reinstall Kestrel.");
    if (run->timed_out) text += "\n\n" + Translate("YouTube did not answer in time");
    ShowMessageBox({text, caption, MessageIcon::Error, MessageButtons::Ok});
    return;
  }
  std::string text = Translate("The YouTube extractor is working.") + "\n\n" + Translate("Version: ") + version + "\n" +
                     Translate("Video engine: ") +
                     Translate(IsVideoEngineAvailable() ? "available" : "not available") + "\n\n" +
                     Translate("If a YouTube video still fails, check the log file at:\n") + LogPath().string();
  ShowMessageBox({text, caption, MessageIcon::Information, MessageButtons::Ok});
}

void ClearYouTubeCacheCommand() {
  const std::string caption = Translate("Clear YouTube cache");
  const std::string question = Translate("Clear all cached YouTube audio?") + "\n\n" + MegabytesText(CacheSize());
  if (ShowMessageBox({question, caption, MessageIcon::Question, MessageButtons::YesNo}) != MessageResult::Yes) return;
  const int removed = ClearCache();
  std::string text = Translate("Removed %d cached files.");
  // Only the first %d in the translated text is replaced, wherever the translation puts it; a
  // translation without one is shown as written.
  if (const std::size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(removed));
  ShowMessageBox({text, caption, MessageIcon::Information, MessageButtons::Ok});
}

}  // namespace kestrel::youtube
