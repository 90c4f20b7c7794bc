#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/file_names.h"
#include "base/url_schemes.h"

// Which files the player takes as media, and for what: one table of extensions with a column per
// use (folder scans, the Open dialog's filters, pasted video files, the video engine, the MIDI
// synthesiser, the desktop's file associations). Every list the program needs is read from it.
// Extensions are lower case with their dot; a file's extension is compared in lower case, so
// "Song.MP3" counts as ".mp3".
namespace kestrel {

// The uses of an extension; a row carries any number of them.
enum MediaUse : unsigned {
  kFolderScanUse = 1u << 0,    // audio that a folder scan, a single folder load and pasted text take
  kAudioFilterUse = 1u << 1,   // the Open dialog's "Audio Files"
  kVideoFileUse = 1u << 2,     // the Open dialog's "Video Files"; a pasted file list takes it too
  kPlaylistFileUse = 1u << 3,  // read as a playlist; the Open dialog's "Playlists"
  kVideoEngineUse = 1u << 4,   // the video engine plays it
  // Refused with the missing-video-engine message unless marked here: the audio decoder is given
  // a chance with its sound instead.
  kAudioWithoutVideoEngineUse = 1u << 5,
  kMidiUse = 1u << 6,          // the MIDI synthesiser plays it
  kAssociationUse = 1u << 7,   // the player registers itself for it with the desktop
};

struct MediaExtensionRow {
  std::string_view extension;
  unsigned uses;  // MediaUse flags
};

// Every row, in the order the Open dialog's "All Supported" filter lists them.
std::span<const MediaExtensionRow> MediaExtensionTable();
// Whether `lower_extension` has the use.
bool HasMediaUse(std::string_view lower_extension, MediaUse use);

// The audio files a folder scan, a single folder load and pasted text take (17 rows).
std::span<const std::string_view> FolderScanExtensions();
// The video files a pasted file list takes in addition (17 rows).
std::span<const std::string_view> VideoDropExtensions();
// Every type the player registers itself for with the desktop, in table order (49 rows).
std::span<const std::string_view> SupportedFileTypes();

// One choice of the Open dialog's type filter: its label (a text to translate) and its patterns
// separated by ";".
struct OpenFilterRow {
  std::string_view label;
  std::string patterns;
};
// The five choices in the order shown; the first is preselected.
std::span<const OpenFilterRow> OpenFilterRows();

// Tests of an extension as ExtensionOf (base/file_names.h) gives it.
bool IsFolderScanExtension(std::string_view lower_extension);
bool IsVideoDropExtension(std::string_view lower_extension);

// ".m3u", ".m3u8" or ".pls".
bool IsPlaylistFile(std::string_view path);

}  // namespace kestrel
