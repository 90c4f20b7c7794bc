#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the latest release of Kestrel offers, read from the GitHub releases answer by plain
// substring scanning (the program has no JSON parser): its version and build commit, the Linux
// download to offer, its size and checksum, and the release page.
namespace kestrel::update {

// Where releases are published: https://api.github.com/repos/<owner>/<name>/releases.
inline constexpr std::string_view kGitHubApiHost = "api.github.com";
inline constexpr std::string_view kRepositoryOwner = "kestrelplayer";
inline constexpr std::string_view kRepositoryName = "Kestrel";
// The request path of the release list.
std::string ReleasesPath();

// The running build: the version of this program and the commit it was built from (seven or
// more lower-case hexadecimal digits; empty when the build could not tell).
std::string_view RunningVersion();
std::string_view RunningCommit();

// The result of a check. Texts are untranslated keys; the user interface translates them.
struct UpdateInfo {
  bool available = false;
  std::string version;        // without a leading "v"
  std::string commit;         // from the release notes, or empty
  std::string asset_name;     // the Linux download offered, or empty
  std::string asset_url;
  std::uint64_t asset_size = 0;    // as the release states it; 0 when it does not
  std::string asset_sha256;        // lower-case hex, from the asset's digest; empty when none
  std::string checksum_url;        // a "<asset>.sha256" file published beside it, or empty
  std::string release_page;        // the release's web page
  bool packaged = false;           // this copy was installed by a package: offer the page
  std::string error;               // empty when the check worked
  bool silent = false;             // the start-up check, which says nothing unless there is news
};

// The numbers of a version text: "v1.37" gives 1, 37; "2.0-beta" 2, 0; "1..2" 1.
std::vector<std::uint64_t> ParseVersion(std::string_view text);
// True when `a` is a later version than `b` (missing numbers count as 0: 1.37.0 is not newer
// than 1.37, 1.37.1 is).
bool IsNewerVersion(std::string_view a, std::string_view b);

// The download for this copy among the release's assets: a name containing "linux" (and no other
// processor than x86-64), preferring a ".deb" for a packaged copy and a ".tar.gz" for a portable
// one; the other kind when the preferred one is missing. Empty name when none.
struct ReleaseAsset {
  std::string name;
  std::string url;
  std::uint64_t size = 0;
  std::string sha256;
  std::string checksum_url;
};
ReleaseAsset ChooseLinuxAsset(std::string_view release_object, bool packaged);

// Reads the release list answer against the running build.
UpdateInfo ReadLatestRelease(std::string_view answer, std::string_view running_version,
                             std::string_view running_commit, bool packaged);

}  // namespace kestrel::update
