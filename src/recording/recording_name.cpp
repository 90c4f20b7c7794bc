/*
 * Builds recording file names and paths. The template's placeholders become strftime conversions,
 * which are checked and then expanded for the given time; a failed expansion falls back to the
 * default template. "/" is made harmless, and the format's extension is added. UnusedPath then
 * numbers the name until it names no existing file.
 */
#include "recording/recording_name.h"

#include <array>
#include <cstring>

namespace kestrel {
namespace {

// Replaced in this order, every occurrence, before the time is formatted.
constexpr std::pair<std::string_view, std::string_view> kPlaceholders[] = {
    {"{année}", "%Y"},  {"{annee}", "%Y"},  {"{mois}", "%m"},   {"{jour}", "%d"},
    {"{heure}", "%H"},  {"{minute}", "%M"}, {"{seconde}", "%S"}, {"{year}", "%Y"},
    {"{month}", "%m"},  {"{day}", "%d"},    {"{hour}", "%H"},   {"{min}", "%M"},
    {"{second}", "%S"}, {"{sec}", "%S"},
};

// The conversions strftime knows (C and POSIX), after an optional E or O modifier.
constexpr std::string_view kConversions = "aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%";
// strftime gets this many bytes plus one for the terminating zero.
constexpr std::size_t kLongestName = 255;

// The search resumes after the inserted text, so each occurrence is replaced once: "{day}-{day}"
// becomes "%d-%d".
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Each "%" must be followed by an optional E or O and then a listed conversion. "%Ex" and "%%"
// pass, while "%q" or a trailing "%" fail.
bool ConversionsAreKnown(std::string_view format) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (++i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    if (i >= format.size() || kConversions.find(format[i]) == std::string_view::npos) return false;
  }
  return true;
}

// The expansion, or empty when it fails (unknown conversion, empty, too long).
std::string Expand(const std::string& format, const std::tm& when) {
  if (!ConversionsAreKnown(format)) return {};
  // strftime returns 0 when the result does not fit, so a name longer than 255 bytes comes back
  // empty.
  std::array<char, kLongestName + 1> buffer{};
  const std::size_t length = std::strftime(buffer.data(), buffer.size(), format.c_str(), &when);
  return std::string(buffer.data(), length);
}

}  // namespace

std::string_view RecordingExtension(int format) {
  switch (format) {
    case 1: return ".mp3";
    case 2: return ".ogg";
    case 3: return ".flac";
    default: return ".wav";
  }
}

std::string RecordingFileName(std::string_view name_template, int format, const std::tm& when) {
  std::string format_text(name_template);
  for (const auto& [placeholder, conversion] : kPlaceholders) {
    format_text = ReplaceAll(std::move(format_text), placeholder, conversion);
  }
  std::string name = Expand(format_text, when);
  // The default template uses only known conversions, so this expansion does not hit the empty
  // case.
  if (name.empty()) name = Expand(std::string(kDefaultRecordingTemplate), when);
  // A "/" produced by the template or by a conversion such as %D would otherwise make a subfolder.
  for (char& ch : name) {
    if (ch == '/') ch = '-';
  }
  return name + std::string(RecordingExtension(format));
}

std::filesystem::path RecordingFolder(const std::string& configured_path) {
  if (!configured_path.empty()) return std::filesystem::path(configured_path);
  return MusicFolder();
}

// Existence errors are ignored through error_code, and a path that cannot be checked is treated as
// free. If "a.wav" exists, the result is "a (2).wav", then "a (3).wav", and so on.
std::filesystem::path UnusedPath(const std::filesystem::path& folder, const std::string& name) {
  std::filesystem::path path = folder / name;
  std::error_code error;
  const std::string stem = std::filesystem::path(name).stem().string();
  const std::string extension = std::filesystem::path(name).extension().string();
  for (int copy = 2; std::filesystem::exists(path, error); ++copy) {
    path = folder / (stem + " (" + std::to_string(copy) + ")" + extension);
  }
  return path;
}

}  // namespace kestrel
