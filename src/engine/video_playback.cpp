// The player's side of the video engine: handing video files and addresses to it, leaving it
// when audio opens, and transport, volume and mute while a video plays.
#include <string>

#include "audio/audio.h"
#include "diag/logger.h"
#include "engine/display_refresh.h"
#include "engine/open_steps.h"
#include "engine/pending_media_hooks.h"
#include "engine/transport_hooks.h"
#include "i18n/translate.h"
#include "player/player_state.h"
#include "speech/speech.h"
#include "storage/settings.h"
#include "storage/ytdlp_location.h"
#include "video/video_engine.h"
#include "video/video_surface.h"

namespace kestrel {
namespace {

bool OutputIsNullDevice() {
  audio::DeviceInfo info;
  return audio::GetDeviceInfo(audio::CurrentDevice(), &info) && info.driver == "null";
}

bool StartEngineOnSurface() {
  if (video::IsVideoEngineStarted()) return true;
  video::StartOptions options;
  options.window_id = video::SurfaceWindowId();
  options.ytdl_path = LocateYtDlp(YtDlpPlacesOfThisProcess()).string();
  options.null_audio = OutputIsNullDevice();
  // The end of a video moves on as the end of a track does (on the engine's event thread).
  video::SetEndOfFileHandler(open_steps::PostNextCommandAtEnd);
  // A file mpv took but cannot play is said, and the playlist moves on as after its end.
  video::SetPlaybackFailureHandler([] {
    Speak(Translate("Failed to load video"));
    open_steps::PostNextCommandAtEnd();
  });
  return video::StartVideoEngine(options);
}

bool OpenInVideoEngine(const std::string& item, const char* failure) {
  PlayerState& state = ThePlayerState();
  state.loading = true;
  CancelYouTubeHandOff();  // a late download must not replace this video either
  // Everything of the audio that played goes, handles, tags channel and bitrate with it: while
  // the video plays, the audio-only commands find nothing open and say so.
  open_steps::CloseAudio(state);
  if (!StartEngineOnSurface()) {
    Speak(Translate("Failed to initialize video engine"));
    state.loading = false;
    RefreshPlaybackDisplay();
    return false;
  }
  video::ShowSurface();
  if (!video::LoadMedia(item)) {
    Speak(Translate(failure));
    video::HideSurface();
    state.source_kind = SourceKind::kNothing;
    state.video_loaded = false;
    state.loading = false;
    RefreshPlaybackDisplay();
    return false;
  }
  video::ResumeMedia();  // a video paused before plays again in the new file
  const Settings& settings = TheSettings();
  video::SetVolume(settings.playback_volume);
  video::SetMute(state.muted);
  state.source_kind = SourceKind::kVideo;
  state.video_loaded = true;
  state.is_live = false;
  open_steps::OpenedItem() = item;
  state.loading = false;
  RefreshPlaybackDisplay();
  return true;
}

}  // namespace

bool IsVideoEngineAvailable() { return video::IsVideoEngineAvailable(); }

std::string VideoEngineLoadError() { return video::VideoEngineLoadError(); }

bool OpenVideoFile(const std::string& path) { return OpenInVideoEngine(path, "Failed to load video"); }

bool OpenVideoUrl(const std::string& url) { return OpenInVideoEngine(url, "Failed to load video URL"); }

void StopVideoPlayback() {
  video::StopMedia();
  video::HideSurface();
}

void ToggleVideoPause() { video::TogglePauseMedia(); }
void PauseVideo() { video::PauseMedia(); }
void ResumeVideo() { video::ResumeMedia(); }
bool VideoIsPaused() { return video::IsPaused(); }
void SeekVideoBy(double seconds) { video::SeekRelative(seconds); }
void SeekVideoTo(double seconds) { video::SeekAbsolute(seconds); }
double VideoPositionSeconds() { return video::PositionSeconds(); }
double VideoDurationSeconds() { return video::DurationSeconds(); }
void SetVideoVolume(float volume) { video::SetVolume(volume); }
void SetVideoMute(bool muted) { video::SetMute(muted); }
void RestoreAudioWindowSize() { video::HideSurface(); }

}  // namespace kestrel
