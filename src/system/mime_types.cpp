#include "system/mime_types.h"

#include <algorithm>

#include "player/media_extensions.h"
#include "storage/file_io.h"

namespace kestrel {
namespace {

// Extensions of the association list that shared-mime-info does not know (Debian 12).
constexpr ExtraMimeGlob kExtraGlobs[] = {
    {".mp1", "audio/mpeg", ""},
    {".rmi", "audio/midi", ""},
    {".alac", "audio/x-alac", "Apple Lossless audio"},
    {".cda", "audio/x-cda", "CD audio track"},
    {".umx", "audio/x-umx", "Unreal music module"},
};

// Media types that the database files under "application/".
constexpr std::string_view kMediaApplicationTypes[] = {
    "application/vnd.apple.mpegurl",
    "application/vnd.rn-realmedia",
    "application/x-matroska",
};

// The largest globs2 file read; the real one is about 60 KB.
constexpr std::size_t kMaxGlobsFileBytes = 16u << 20;

bool IsMediaType(std::string_view type) {
  if (type.starts_with("audio/") || type.starts_with("video/")) return true;
  return std::find(std::begin(kMediaApplicationTypes), std::end(kMediaApplicationTypes), type) !=
         std::end(kMediaApplicationTypes);
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

void AddOnce(std::vector<std::string>& list, std::string_view value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.emplace_back(value);
}

}  // namespace

std::span<const ExtraMimeGlob> ExtraMimeGlobs() { return kExtraGlobs; }

std::vector<MimeGlob> ParseMimeGlobs(std::string_view text) {
  std::vector<MimeGlob> globs;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    const std::size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view type = line.substr(first + 1, second - first - 1);
    std::string_view glob = line.substr(second + 1);
    glob = glob.substr(0, glob.find(':'));  // flags and language follow
    if (type.empty() || type.find('/') == std::string_view::npos) continue;
    if (glob.size() < 3 || glob.substr(0, 2) != "*.") continue;
    if (glob.substr(1).find_first_of("*?[]") != std::string_view::npos) continue;
    globs.push_back({LowerAscii(glob.substr(1)), std::string(type)});
  }
  return globs;
}

MimeDatabase MimeDatabase::Load(const std::vector<std::filesystem::path>& data_folders) {
  std::vector<MimeGlob> globs;
  for (const std::filesystem::path& folder : data_folders) {
    std::string bytes;
    if (ReadFileBytes(folder / "mime" / "globs2", bytes, kMaxGlobsFileBytes) != FileReadResult::kRead) continue;
    std::vector<MimeGlob> more = ParseMimeGlobs(bytes);
    globs.insert(globs.end(), more.begin(), more.end());
  }
  return FromGlobs(std::move(globs));
}

MimeDatabase MimeDatabase::FromGlobs(std::vector<MimeGlob> globs) {
  MimeDatabase database;
  database.globs_ = std::move(globs);
  return database;
}

std::vector<std::string> MimeDatabase::TypesOf(std::string_view lower_extension) const {
  std::vector<std::string> types;
  for (const MimeGlob& glob : globs_) {
    if (glob.extension == lower_extension && IsMediaType(glob.mime_type)) AddOnce(types, glob.mime_type);
  }
  for (const ExtraMimeGlob& extra : kExtraGlobs) {
    if (extra.extension == lower_extension) AddOnce(types, extra.mime_type);
  }
  return types;
}

std::vector<std::string> AssociatedMimeTypes(const MimeDatabase& database) {
  std::vector<std::string> all;
  for (const std::string_view extension : SupportedFileTypes()) {
    for (const std::string& type : database.TypesOf(extension)) AddOnce(all, type);
  }
  return all;
}

std::string MimePackageXml() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const ExtraMimeGlob& extra : kExtraGlobs) {
    xml += "  <mime-type type=\"" + std::string(extra.mime_type) + "\">\n";
    if (!extra.comment.empty()) xml += "    <comment>" + std::string(extra.comment) + "</comment>\n";
    xml += "    <glob pattern=\"*" + std::string(extra.extension) + "\"/>\n";
    xml += "  </mime-type>\n";
  }
  xml += "</mime-info>\n";
  return xml;
}

}  // namespace kestrel
