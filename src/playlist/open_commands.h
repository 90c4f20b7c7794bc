#pragma once

#include <string>
#include <vector>

// The commands that fill the playlist from the user's files and folders, chosen in the system's
// pickers (base/file_pickers.h). Each one replaces the playlist through ReplacePlaylist, so an
// empty result leaves the list as it was. Paste from the clipboard is in playlist_clipboard.h.
namespace kestrel {

// Open (Ctrl+O): the file picker with the type filter; the chosen files, playlists and (with
// [Playback] LoadFolder and one file) the file's folder become the playlist. Cancel does
// nothing; a playlist file that is not text is named ("Not a playlist file: x.m3u"); files that
// yield nothing else say "No audio files found".
void CommandOpenFiles();

// Add Folder (Ctrl+Shift+O): the folder picker; the audio files below the folder, sorted by
// path, become the playlist and the count is spoken ("12 files loaded"). A folder without audio
// says "No audio files found" and keeps the playlist.
void CommandAddFolder();

// The Open dialog's filters as the picker shows them: the translated label and its patterns,
// "Audio Files (*.mp3 *.mp2 ...)". The last one matches every file.
std::vector<std::string> OpenFileFilters();

}  // namespace kestrel
