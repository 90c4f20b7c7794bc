/*
 * Reads the GitHub releases answer by substring scanning instead of a JSON parser. Bracket
 * matching isolates the first release object and its assets array, and key searches pull single
 * string and number fields out of each object's text. ReadLatestRelease takes the version and
 * commit from the release notes, falling back to the tag for the version. It keeps only https
 * links on GitHub hosts and lets ChooseLinuxAsset pick the download and its checksum file. It then
 * compares the version, and after it the commit, with the running build to decide whether an
 * update is available.
 */
#include "update/release_info.h"

#include <charconv>
#include <regex>

namespace kestrel::update {
namespace {


// The end (one past) of the object or array opening at `open`, counting brackets outside quoted
// strings only: a brace in the release notes must not end the release early. npos when it never
// closes.
std::size_t MatchingClose(std::string_view text, std::size_t open) {
  // The bracket at `open` decides which kind is counted; brackets of the other kind are ignored.
  // `open` must be a valid index into `text`.
  const char opening = text[open];
  const char closing = opening == '{' ? '}' : ']';
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so an escaped quote inside a string does not end the
        // string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == opening) {
      ++depth;
    } else if (c == closing && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// The raw text of the string field `key` (JSON escapes kept, except "\/"); empty when missing.
std::string StringField(std::string_view object, std::string_view key) {
  // The first place the quoted key appears in the text is used, whether at the object's top level
  // or inside a nested object.
  const std::string quoted = "\"" + std::string(key) + "\"";
  const std::size_t at = object.find(quoted);
  if (at == std::string_view::npos) return {};
  const std::size_t colon = object.find(':', at + quoted.size());
  if (colon == std::string_view::npos) return {};
  const std::size_t open = object.find('"', colon + 1);
  if (open == std::string_view::npos) return {};
  std::size_t close = open + 1;
  while (close < object.size() && !(object[close] == '"' && object[close - 1] != '\\')) ++close;
  if (close >= object.size()) return {};
  std::string value(object.substr(open + 1, close - open - 1));
  // Only "\/" is unescaped, so escaped URLs compare with the https prefixes; the search restarts
  // at the same index because erasing the backslash moves the slash there.
  for (std::size_t slash = value.find("\\/"); slash != std::string::npos; slash = value.find("\\/", slash)) {
    value.erase(slash, 1);
  }
  return value;
}

// Gives 0 when the key is missing, when no digits follow the colon, or when the number does not
// fit 64 bits, so 0 also reads as "not stated".
std::uint64_t NumberField(std::string_view object, std::string_view key) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  const std::size_t at = object.find(quoted);
  if (at == std::string_view::npos) return 0;
  std::size_t digit = object.find(':', at + quoted.size());
  if (digit == std::string_view::npos) return 0;
  ++digit;
  // from_chars accepts no leading whitespace, so spaces and line breaks after the colon are
  // skipped first.
  while (digit < object.size() && (object[digit] == ' ' || object[digit] == '\n' || object[digit] == '\r' ||
                                   object[digit] == '\t')) {
    ++digit;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(object.data() + digit, object.data() + object.size(), value);
  return error == std::errc() ? value : 0;
}

// Only ASCII letters are changed; other bytes pass through untouched.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Only downloads from GitHub over https are taken: the URL comes from an answer off the network.
bool IsGitHubHttpsUrl(std::string_view url) {
  // The prefixes end with "/", so a host that merely begins with one of these names does not pass.
  return url.starts_with("https://github.com/") || url.starts_with("https://objects.githubusercontent.com/") ||
         url.starts_with("https://api.github.com/");
}

bool IsHex(std::string_view text) {
  // Only lower-case digits are accepted, so callers lower-case first; empty text is not hex.
  return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The objects of an array, each as its own text.
std::vector<std::string_view> ArrayObjects(std::string_view array) {
  std::vector<std::string_view> objects;
  // Starts after the array's own "[" at index 0; each object is skipped whole, so objects nested
  // inside it are not listed separately.
  std::size_t at = 1;
  while (true) {
    const std::size_t open = array.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t end = MatchingClose(array, open);
    if (end == std::string_view::npos) break;
    objects.push_back(array.substr(open, end - open));
    at = end;
  }
  return objects;
}

}  // namespace

std::string ReleasesPath() {
  return "/repos/" + std::string(kRepositoryOwner) + "/" + std::string(kRepositoryName) + "/releases";
}

std::string_view RunningVersion() { return KESTREL_VERSION; }
std::string_view RunningCommit() { return KESTREL_COMMIT; }

std::vector<std::uint64_t> ParseVersion(std::string_view text) {
  std::vector<std::uint64_t> numbers;
  std::size_t at = 0;
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) at = 1;
  while (at < text.size()) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), number);
    if (error != std::errc()) break;  // no digit here (or a number too large to be a version)
    numbers.push_back(number);
    at = static_cast<std::size_t>(end - text.data());
    // Stops at anything but a dot after a number: "3.4.x" gives 3, 4 because from_chars finds no
    // digit at "x".
    if (at >= text.size() || text[at] != '.') break;
    ++at;
  }
  return numbers;
}

bool IsNewerVersion(std::string_view a, std::string_view b) {
  std::vector<std::uint64_t> left = ParseVersion(a);
  std::vector<std::uint64_t> right = ParseVersion(b);
  // Pads the shorter list with zeros and lets the first differing number decide: 1.9 against 1.10
  // compares 9 with 10, so 1.10 is newer.
  const std::size_t length = std::max(left.size(), right.size());
  left.resize(length, 0);
  right.resize(length, 0);
  for (std::size_t i = 0; i < length; ++i) {
    if (left[i] != right[i]) return left[i] > right[i];
  }
  return false;
}

ReleaseAsset ChooseLinuxAsset(std::string_view release, bool packaged) {
  // Any missing key or unclosed array gives an empty asset, which callers treat as "no download".
  const std::size_t key = release.find("\"assets\"");
  if (key == std::string_view::npos) return {};
  const std::size_t open = release.find('[', key);
  if (open == std::string_view::npos) return {};
  const std::size_t end = MatchingClose(release, open);
  if (end == std::string_view::npos) return {};
  const std::vector<std::string_view> assets = ArrayObjects(release.substr(open, end - open));

  ReleaseAsset deb, archive;
  std::vector<std::pair<std::string, std::string>> checksums;  // lower-case name, URL
  for (const std::string_view asset : assets) {
    ReleaseAsset candidate;
    candidate.name = StringField(asset, "name");
    candidate.url = StringField(asset, "browser_download_url");
    // Matching uses the lower-case name, so "Kestrel-Linux.TAR.GZ" qualifies, while the asset
    // keeps its original spelling.
    const std::string name = Lower(candidate.name);
    if (name.empty() || !IsGitHubHttpsUrl(candidate.url)) continue;
    if (name.ends_with(".sha256")) {
      // Checksum files are gathered before the Linux filter, under the name they belong to (the
      // 7-character suffix removed), and are matched to the chosen asset afterwards.
      checksums.emplace_back(name.substr(0, name.size() - 7), candidate.url);
      continue;
    }
    if (!Contains(name, "linux")) continue;
    if (Contains(name, "arm64") || Contains(name, "aarch64") || Contains(name, "armhf") || Contains(name, "i386") ||
        Contains(name, "i686")) {
      continue;
    }
    candidate.size = NumberField(asset, "size");
    const std::string digest = Lower(StringField(asset, "digest"));
    // Requires "sha256:" plus exactly 64 hex digits, 71 characters in all; anything else leaves
    // sha256 empty, so verification relies on a .sha256 file if one is published.
    if (digest.starts_with("sha256:") && digest.size() == 7 + 64 && IsHex(digest.substr(7))) {
      candidate.sha256 = digest.substr(7);
    }
    // A later asset of the same kind replaces an earlier one, so the last .deb and the last
    // archive in the list win; other extensions are dropped.
    if (name.ends_with(".deb")) {
      deb = candidate;
    } else if (name.ends_with(".tar.gz") || name.ends_with(".tgz")) {
      archive = candidate;
    }
  }
  // Packaged copies prefer the .deb and portable copies the archive; each falls back to the other
  // kind, and the result is empty when neither exists.
  ReleaseAsset chosen = packaged ? (deb.name.empty() ? archive : deb) : (archive.name.empty() ? deb : archive);
  for (const auto& [name, url] : checksums) {
    if (name == Lower(chosen.name)) chosen.checksum_url = url;
  }
  return chosen;
}

UpdateInfo ReadLatestRelease(std::string_view answer, std::string_view running_version,
                             std::string_view running_commit, bool packaged) {
  UpdateInfo info;
  info.packaged = packaged;
  // An empty answer is taken to mean the request itself failed.
  if (answer.empty()) {
    info.error = "Failed to connect to GitHub. Please check your internet connection.";
    return info;
  }
  // The first object after the list's "[" is taken as the latest release.
  const std::size_t list = answer.find('[');
  const std::size_t open = list == std::string_view::npos ? list : answer.find('{', list);
  const std::size_t end = open == std::string_view::npos ? open : MatchingClose(answer, open);
  if (end == std::string_view::npos) {
    info.error = "No releases found.";
    return info;
  }
  const std::string_view release = answer.substr(open, end - open);
  const std::string body = StringField(release, "body");
  const std::string tag = StringField(release, "tag_name");

  // Seven hexadecimal digits at least: "commit a" in a sentence is not a build.
  static const std::regex commit_pattern("commit ([a-f0-9]{7,})");
  static const std::regex version_pattern("\\*\\*Version:\\*\\* ([0-9.]+)");
  std::smatch match;
  if (std::regex_search(body, match, commit_pattern)) info.commit = match[1];
  // A "**Version:** 1.38" line in the notes overrides the tag, so a tag "v1.38-final" still gives
  // 1.38 when that line is present.
  info.version = std::regex_search(body, match, version_pattern) ? std::string(match[1]) : tag;
  if (!info.version.empty() && (info.version[0] == 'v' || info.version[0] == 'V')) info.version.erase(0, 1);

  const std::string page = StringField(release, "html_url");
  // The page is kept only when it is on github.com, because it may later be opened in the browser.
  if (page.starts_with("https://github.com/")) info.release_page = page;

  const ReleaseAsset asset = ChooseLinuxAsset(release, packaged);
  info.asset_name = asset.name;
  info.asset_url = asset.url;
  info.asset_size = asset.size;
  info.asset_sha256 = asset.sha256;
  info.checksum_url = asset.checksum_url;
  // A packaged copy is sent to the release page, so the page is what it needs.
  if (asset.name.empty() && !(packaged && !info.release_page.empty())) {
    info.error = "No Windows download available for this release.";
    return info;
  }
  // The commit is compared only when the versions are equal and both commits are known, and then
  // only by its first 7 digits: "abc1234def" against a running "abc1234" is not an update.
  const bool newer = IsNewerVersion(info.version, running_version);
  const bool same = !newer && !IsNewerVersion(running_version, info.version);
  info.available = newer || (same && !info.commit.empty() && !running_commit.empty() &&
                             info.commit.substr(0, 7) != running_commit.substr(0, 7));
  return info;
}

}  // namespace kestrel::update
