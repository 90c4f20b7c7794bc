#include "podcasts/episode_downloads.h"

#include <set>
#include <string>
#include <system_error>

#include "storage/database.h"

namespace kestrel::podcasts {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kReplacedByUnderscore = "/\\:*?\"<>|";

bool IsTrimmed(char c) { return c == ' ' || c == '.'; }

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Cuts `text` to at most `bytes`, never inside a UTF-8 sequence.
void CutAtCharacter(std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

void TrimEnds(std::string& text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsTrimmed(text[begin])) ++begin;
  std::size_t end = text.size();
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  text = text.substr(begin, end - begin);
}

// A folder as one spelling ("/a/b/" and "/a/./b" are "/a/b"), so recorded files compare with it.
fs::path OneSpelling(const fs::path& folder) {
  fs::path normal = folder.lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
    normal = normal.parent_path();
  }
  return normal;
}

bool Exists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

// Whether a file this episode's address produced is still in `folder`.
bool AlreadyDownloadedInto(const std::string& url, const fs::path& folder) {
  for (const std::string& recorded : EpisodeDownloadPaths(url)) {
    const fs::path path(recorded);
    if (OneSpelling(path.parent_path()) == folder && Exists(path)) return true;
  }
  return false;
}

// A name is free for `url` when no file has it, no other episode's download was planned under
// it, and this batch has not given it out.
bool NameIsFree(const fs::path& path, const std::string& url, const std::set<std::string>& planned_names,
                const std::string& name) {
  if (planned_names.count(name) != 0 || Exists(path)) return false;
  const std::string owner = EpisodeDownloadUrl(path.string());
  return owner.empty() || owner == url;
}

}  // namespace

std::string SanitizeFileName(std::string_view name) {
  std::string clean;
  clean.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    clean += kReplacedByUnderscore.find(c) != std::string_view::npos ? '_' : c;
  }
  TrimEnds(clean);
  CutAtCharacter(clean, kMaxBaseNameBytes);
  TrimEnds(clean);  // the cut may end on a blank
  return clean;
}

std::string EpisodeExtension(std::string_view url) {
  const std::string fallback = ".mp3";
  std::string_view path = url.substr(0, url.find_first_of("?#"));
  // The host is not a file name: "https://example.com" has no extension.
  if (const auto scheme = path.find("://"); scheme != std::string_view::npos) {
    const auto path_start = path.find('/', scheme + 3);
    if (path_start == std::string_view::npos) return fallback;
    path = path.substr(path_start);
  }
  const auto last_slash = path.rfind('/');
  const std::string_view file = last_slash == std::string_view::npos ? path : path.substr(last_slash + 1);
  const auto dot = file.rfind('.');
  if (dot == std::string_view::npos) return fallback;
  const std::string_view extension = file.substr(dot + 1);
  if (extension.empty() || extension.size() > kMaxExtensionLength) return fallback;
  for (const char c : extension) {
    if (!IsAsciiAlnum(c)) return fallback;
  }
  return "." + std::string(extension);
}

std::optional<fs::path> EpisodeDownloadFolder(const std::string& downloads_path, bool organize_by_feed,
                                              const std::string* feed_name) {
  if (downloads_path.empty()) return std::nullopt;
  fs::path folder = OneSpelling(fs::path(downloads_path));
  if (organize_by_feed && feed_name) {
    const std::string feed_folder = SanitizeFileName(*feed_name);
    if (!feed_folder.empty()) folder /= feed_folder;
  }
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder;
}

EpisodeDownloadPlan PlanEpisodeDownloads(const std::vector<Episode>& episodes, const fs::path& folder,
                                         const std::string& user, const std::string& password) {
  EpisodeDownloadPlan plan;
  const fs::path into = OneSpelling(folder);
  std::set<std::string> planned_names;
  for (const Episode& episode : episodes) {
    if (episode.url.empty() || AlreadyDownloadedInto(episode.url, into)) {
      ++plan.skipped;
      continue;
    }
    std::string base = SanitizeFileName(episode.title);
    if (base.empty()) base = "episode";
    const std::string extension = EpisodeExtension(episode.url);
    std::string name = base + extension;
    // A file under this name that no download of ours made: taken to be this episode, as a
    // user who fetched it by other means would expect.
    if (Exists(into / name) && EpisodeDownloadUrl((into / name).string()).empty()) {
      ++plan.skipped;
      continue;
    }
    for (int n = 2; !NameIsFree(into / name, episode.url, planned_names, name); ++n) {
      name = base + " (" + std::to_string(n) + ")" + extension;
    }
    planned_names.insert(name);
    const fs::path path = into / name;
    RecordEpisodeDownload(episode.url, path.string());
    plan.planned.push_back({episode.title, path, episode.url, user, password});
  }
  return plan;
}

std::string DownloadedEpisodeFile(const std::string& url) {
  for (const std::string& recorded : EpisodeDownloadPaths(url)) {
    if (Exists(fs::path(recorded))) return recorded;
  }
  return {};
}

}  // namespace kestrel::podcasts
