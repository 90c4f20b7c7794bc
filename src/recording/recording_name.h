#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

// What a recording is called and where it goes.
namespace kestrel {

inline constexpr std::string_view kDefaultRecordingTemplate = "%Y-%m-%d_%H-%M-%S";

// The extension of [Recording] Format: 1 ".mp3", 2 ".ogg", 3 ".flac", anything else ".wav".
std::string_view RecordingExtension(int format);

// The file name (no folder) for `when` (local time): the template's placeholders ({year} or
// {année} %Y, {month} or {mois} %m, {day} or {jour} %d, {hour} or {heure} %H, {min} or {minute}
// %M, {second}, {sec} or {seconde} %S) replaced, then the strftime conversions expanded, then the
// extension of `format`. A template with an unknown "%" conversion, or whose expansion is empty or
// longer than 255 bytes, is replaced by the default template. A "/" (which would name a folder)
// becomes "-".
std::string RecordingFileName(std::string_view name_template, int format, const std::tm& when);

// The folder recordings go to: [Recording] Path when it is not empty, else the user's Music
// folder (MusicFolder).
std::filesystem::path RecordingFolder(const std::string& configured_path);

// The user's Music folder: what `xdg-user-dir MUSIC` prints, else ~/Music.
std::filesystem::path MusicFolder();

// `folder`/`name`, or when that exists already "<stem> (2)<ext>", "<stem> (3)<ext>" ...: a
// recording never overwrites a file.
std::filesystem::path UnusedPath(const std::filesystem::path& folder, const std::string& name);

}  // namespace kestrel
