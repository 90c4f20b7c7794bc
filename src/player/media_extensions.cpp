/*
 * Holds the single extension table, each row a lower-case extension with a bit mask of MediaUse
 * flags, and derives every list from it by scanning the rows in table order. Lookups are a linear
 * search of the table. The lists callers keep (folder-scan, video-drop and association extensions,
 * and the Open dialog's filter rows) are built once into function-local statics on first call and
 * handed out as spans over them. Adding a row, or a flag to a row, therefore changes every derived
 * list at once.
 */
#include "player/media_extensions.h"

#include <vector>


namespace kestrel {
namespace {

// The usual combinations of uses. Every type the Open dialog offers is registered with the
// desktop, except the two video types the video engine plays but the desktop is not offered.
constexpr unsigned kScannedAudio = kFolderScanUse | kAudioFilterUse | kAssociationUse;
// Audio that is played and offered in the Open dialog but left out of folder scans, so a scan
// skips, for example, .mp2 or tracker modules.
constexpr unsigned kOtherAudio = kAudioFilterUse | kAssociationUse;
constexpr unsigned kScannedMidi = kScannedAudio | kMidiUse;
constexpr unsigned kOtherMidi = kOtherAudio | kMidiUse;
// Video containers the audio decoder plays: offered among the videos, not given to the engine.
constexpr unsigned kDecodedVideo = kVideoFileUse | kAssociationUse;
constexpr unsigned kEngineVideo = kVideoFileUse | kVideoEngineUse | kAssociationUse;
// Played by the video engine and offered among the Open dialog's videos, but never registered with
// the desktop.
constexpr unsigned kUnregisteredEngineVideo = kVideoFileUse | kVideoEngineUse;
constexpr unsigned kPlaylist = kPlaylistFileUse | kAssociationUse;

// Row order matters: it is the order of every derived list and of the filter patterns.
constexpr MediaExtensionRow kTable[] = {
    {".mp3", kScannedAudio},
    {".mp2", kOtherAudio},
    {".mp1", kOtherAudio},
    {".wav", kScannedAudio},
    {".ogg", kScannedAudio},
    {".oga", kScannedAudio},
    {".flac", kScannedAudio},
    {".m4a", kScannedAudio},
    {".m4b", kScannedAudio},
    {".m4r", kOtherAudio},
    {".mp4", kOtherAudio | kVideoFileUse},
    {".wma", kScannedAudio},
    {".wmv", kDecodedVideo},
    {".aac", kScannedAudio},
    {".opus", kScannedAudio},
    {".aiff", kScannedAudio},
    {".aif", kOtherAudio},
    {".ape", kScannedAudio},
    {".wv", kScannedAudio},
    {".alac", kOtherAudio},
    {".mid", kScannedMidi},
    {".midi", kScannedMidi},
    {".rmi", kOtherMidi},
    {".kar", kOtherMidi},
    {".dff", kScannedAudio},
    {".dsf", kScannedAudio},
    {".cda", kOtherAudio},
    // Tracker modules
    {".mod", kOtherAudio},
    {".s3m", kOtherAudio},
    {".xm", kOtherAudio},
    {".it", kOtherAudio},
    {".mtm", kOtherAudio},
    {".umx", kOtherAudio},
    // Video
    {".mkv", kEngineVideo},
    {".avi", kEngineVideo},
    {".mov", kEngineVideo},
    {".webm", kEngineVideo},
    {".flv", kEngineVideo},
    {".ts", kEngineVideo},
    {".m2ts", kEngineVideo},
    {".vob", kEngineVideo},
    {".ogv", kEngineVideo},
    {".3gp", kEngineVideo},
    {".mpg", kEngineVideo},
    {".mpeg", kEngineVideo},
    {".m4v", kEngineVideo},
    {".divx", kUnregisteredEngineVideo},
    {".rmvb", kUnregisteredEngineVideo | kAudioWithoutVideoEngineUse},
    // Playlists
    {".m3u", kPlaylist},
    {".m3u8", kPlaylist},
    {".pls", kPlaylist},
};

// Used when a filter choice has no uses, matching every file.
constexpr std::string_view kEveryFile = "*.*";

// The Open dialog's choices: a label and the uses whose extensions it offers (none: every file).
struct FilterChoice {
  std::string_view label;
  unsigned uses;
};
// The first row is the one preselected, so All Supported has to stay first.
constexpr FilterChoice kFilterChoices[] = {
    {"All Supported", kAudioFilterUse | kVideoFileUse | kPlaylistFileUse},
    {"Audio Files", kAudioFilterUse},
    {"Video Files", kVideoFileUse},
    {"Playlists", kPlaylistFileUse},
    {"All Files (*.*)", 0},
};

// Compares exactly, so the caller must pass the extension already lower-cased and with its dot; an
// unknown extension gives nullptr.
const MediaExtensionRow* FindRow(std::string_view lower_extension) {
  for (const MediaExtensionRow& row : kTable) {
    if (row.extension == lower_extension) return &row;
  }
  return nullptr;
}

// The extensions of the rows with any of `uses`, in table order.
std::vector<std::string_view> ExtensionsWithAnyOf(unsigned uses) {
  std::vector<std::string_view> extensions;
  for (const MediaExtensionRow& row : kTable) {
    // A row is taken when it shares any bit with uses, so a multi-bit mask collects each row once:
    // .mp4 matches both the audio and the video bit of All Supported but is listed once.
    if (row.uses & uses) extensions.push_back(row.extension);
  }
  return extensions;
}

// "*.mp3;*.wav;..." for the rows with any of `uses`; "*.*" for none.
std::string FilterPatterns(unsigned uses) {
  if (uses == 0) return std::string(kEveryFile);
  // Example: kPlaylistFileUse alone gives "*.m3u;*.m3u8;*.pls".
  std::string patterns;
  for (std::string_view extension : ExtensionsWithAnyOf(uses)) {
    // The separator goes before every pattern except the first.
    if (!patterns.empty()) patterns += ';';
    patterns += '*';
    patterns += extension;
  }
  return patterns;
}

std::vector<OpenFilterRow> MakeOpenFilterRows() {
  std::vector<OpenFilterRow> rows;
  for (const FilterChoice& choice : kFilterChoices) {
    rows.push_back({choice.label, FilterPatterns(choice.uses)});
  }
  return rows;
}

}  // namespace

std::span<const MediaExtensionRow> MediaExtensionTable() { return kTable; }

bool HasMediaUse(std::string_view lower_extension, MediaUse use) {
  const MediaExtensionRow* row = FindRow(lower_extension);
  // An unknown extension has no uses, so every test is false for it.
  return row && (row->uses & use);
}

std::span<const std::string_view> FolderScanExtensions() {
  // Built on first call and kept for the process, so the returned span stays valid after the call.
  static const std::vector<std::string_view> extensions = ExtensionsWithAnyOf(kFolderScanUse);
  return extensions;
}

std::span<const std::string_view> VideoDropExtensions() {
  static const std::vector<std::string_view> extensions = ExtensionsWithAnyOf(kVideoFileUse);
  return extensions;
}

std::span<const std::string_view> SupportedFileTypes() {
  static const std::vector<std::string_view> extensions = ExtensionsWithAnyOf(kAssociationUse);
  return extensions;
}

std::span<const OpenFilterRow> OpenFilterRows() {
  static const std::vector<OpenFilterRow> rows = MakeOpenFilterRows();
  return rows;
}

bool IsFolderScanExtension(std::string_view lower_extension) {
  return HasMediaUse(lower_extension, kFolderScanUse);
}

bool IsVideoDropExtension(std::string_view lower_extension) {
  return HasMediaUse(lower_extension, kVideoFileUse);
}

bool IsPlaylistFile(std::string_view path) {
  // The extension is taken from the whole path by ExtensionOf before the lookup.
  return HasMediaUse(ExtensionOf(path), kPlaylistFileUse);
}

}  // namespace kestrel
