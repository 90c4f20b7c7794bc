#include "video/video_commands.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/file_pickers.h"
#include "i18n/translate.h"
#include "speech/speech.h"
#include "video/pictures_folder.h"
#include "video/video_engine.h"

namespace kestrel::video {
namespace {

struct AspectRow {
  const char* value;  // video-aspect-override
  const char* label;  // spoken after "Aspect: "
};
constexpr AspectRow kAspects[] = {
    {"-1", "Auto"}, {"4:3", "4:3"}, {"16:9", "16:9"}, {"16:10", "16:10"}, {"2.35:1", "2.35:1"},
};

int& AspectIndex() {
  static int index = 0;
  return index;
}

// The patterns a subtitle file may have, as the picker reads them.
constexpr const char* kSubtitlePatterns = "*.srt *.ass *.ssa *.sub *.vtt";

}  // namespace

std::string SelectedTrackLabel(const char* kind) {
  // The selected track's id, then its row in the track list: the selection ("aid", "sid") is
  // known as soon as the cycle returns, while "current-tracks" follows only once mpv has
  // switched.
  const std::string selection = PropertyText(kind == std::string_view("sub") ? "sid" : "aid");
  if (selection.empty() || selection == "no" || selection == "auto") return {};
  const std::string count_text = PropertyText("track-list/count");
  const int count = count_text.empty() ? 0 : std::atoi(count_text.c_str());
  for (int i = 0; i < count; ++i) {
    const std::string prefix = "track-list/" + std::to_string(i) + "/";
    if (PropertyText((prefix + "type").c_str()) != kind) continue;
    if (PropertyText((prefix + "id").c_str()) != selection) continue;
    std::string label = PropertyText((prefix + "title").c_str());
    if (label.empty()) label = PropertyText((prefix + "lang").c_str());
    return label;
  }
  return {};
}

void CycleAudioTrack() {
  if (!IsVideoEngineStarted() || !RunCommand({"cycle", "audio"})) return;
  const std::string label = SelectedTrackLabel("audio");
  if (!label.empty()) Speak(Translate("Audio: ") + label);
}

void CycleSubtitles() {
  if (!IsVideoEngineStarted() || !RunCommand({"cycle", "sub"})) return;
  const std::string label = SelectedTrackLabel("sub");
  Speak(label.empty() ? Translate("Subtitles off") : Translate("Subtitle: ") + label);
}

void SubtitlesOff() {
  if (!IsVideoEngineStarted()) return;
  SetPropertyText("sid", "no");
  Speak(Translate("Subtitles off"));
}

void LoadSubtitleFile() {
  if (!IsVideoEngineStarted()) return;
  FilePickerRequest request;
  request.caption = Translate("Load Subtitle File");
  request.filters = {Translate("Subtitle Files") + " (" + kSubtitlePatterns + ")",
                     Translate("All Files") + " (*)"};
  const std::vector<std::string> files = PickFilesToOpen(request);
  if (files.empty()) return;
  const bool added = RunCommand({"sub-add", files.front().c_str()});
  Speak(Translate(added ? "Subtitle loaded" : "Failed to load subtitle"));
}

void CycleAspectRatio() {
  if (!IsVideoEngineStarted()) return;
  int& index = AspectIndex();
  index = (index + 1) % static_cast<int>(std::size(kAspects));
  SetPropertyText("video-aspect-override", kAspects[index].value);
  Speak(Translate("Aspect: ") + Translate(kAspects[index].label));
}

void TakeScreenshot() {
  if (!IsVideoEngineStarted()) return;
  // Asked at each screenshot (not when the player starts, where it would delay the first
  // picture): the desktop's answer may have changed meanwhile.
  SetPropertyText("screenshot-directory", PicturesFolder().c_str());
  Speak(Translate(RunCommand({"screenshot"}) ? "Screenshot saved" : "Screenshot failed"));
}

void ResetAspectCycle() { AspectIndex() = 0; }

}  // namespace kestrel::video
