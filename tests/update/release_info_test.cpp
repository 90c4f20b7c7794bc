/*
 * Tests for reading GitHub's latest-releases answer into an UpdateInfo. Canned JSON is built by
 * Release and Asset, and fed to ReadLatestRelease with the running version "0.1.0", a running
 * commit, and whether the copy is packaged. The checks cover the errors, whether an update is
 * available, which Linux asset is picked, checksums, URL filtering, and version parsing and
 * comparison.
 */
#include <gtest/gtest.h>

#include "update/release_info.h"

namespace kestrel::update {
namespace {

// A release as GitHub writes it (pretty printed, keys in GitHub's order, an uploader object in
// each asset, braces and quotes in the notes).
std::string Release(const std::string& tag, const std::string& body, const std::string& assets) {
  // The answer is an array whose first element is the release under test. A second, older release
  // follows it, to check that only the first is read.
  return R"([
  {
    "url": "https://api.github.com/repos/kestrelplayer/Kestrel/releases/1",
    "html_url": "https://github.com/kestrelplayer/Kestrel/releases/tag/)" + tag + R"(",
    "id": 1,
    "author": {"login": "dev", "html_url": "https://github.com/dev"},
    "tag_name": ")" + tag + R"(",
    "name": "Kestrel )" + tag + R"(",
    "assets": [)" + assets + R"(],
    "body": ")" + body + R"("
  },
  {"tag_name": "v0.0.1", "body": "older", "assets": []}
])";
}

// The digest key is written only when one is given, so assets without it test the missing-field
// path.
std::string Asset(const std::string& name, std::uint64_t size = 1234, const std::string& digest = "") {
  return R"({"url": "https://api.github.com/x", "name": ")" + name + R"(", "uploader": {"login": "dev"},
      "size": )" + std::to_string(size) + (digest.empty() ? "" : R"(, "digest": ")" + digest + R"(")") +
         R"(, "browser_download_url": "https://github.com/kestrelplayer/Kestrel/releases/download/v/)" + name + R"("})";
}

// Only the last two names are x86-64 Linux files: the .deb of 777 bytes and the tarball of 999.
// The sizes show which one was picked.
const std::string kLinuxAssets = Asset("kestrel-0.2.0-windows.zip") + "," + Asset("kestrel-0.2.0-linux-arm64.tar.gz") +
                                 "," + Asset("kestrel_0.2.0_amd64-linux.deb", 777) + "," +
                                 Asset("kestrel-0.2.0-linux-x86_64.tar.gz", 999);

TEST(ReleaseInfo, TheOutcomesOfCannedAnswers) {
  struct Case {
    const char* what;
    std::string answer;
    bool packaged;
    std::string error;
    bool available;
    std::string version;
    std::string asset;
  };
  // An empty answer is read as no connection, and an answer that is not an array is read as no
  // releases. Without a usable asset, the version is still read but nothing is available. Packaged
  // copies prefer the .deb and fall back to the archive. A tag starting with "V" parses like one
  // starting with "v". For an equal version, a commit in the notes that differs from the running
  // one makes the release available; a short word after "commit" does not.
  const Case cases[] = {
      {"empty answer", "", false, "Failed to connect to GitHub. Please check your internet connection.", false, "", ""},
      {"no release", "[]", false, "No releases found.", false, "", ""},
      {"an error object", R"({"message": "API rate limit exceeded"})", false, "No releases found.", false, "", ""},
      {"no assets", Release("v0.2.0", "notes", ""), false, "No Windows download available for this release.", false,
       "0.2.0", ""},
      {"only other platforms",
       Release("v0.2.0", "notes", Asset("kestrel-macos.zip") + "," + Asset("kestrel-windows-setup.exe") + "," +
                                      Asset("kestrel-linux-aarch64.tar.gz")),
       false, "No Windows download available for this release.", false, "0.2.0", ""},
      {"newer tag, portable copy", Release("v0.2.0", "notes", kLinuxAssets), false, "", true, "0.2.0",
       "kestrel-0.2.0-linux-x86_64.tar.gz"},
      {"newer tag, packaged copy", Release("V0.2.0", "notes", kLinuxAssets), true, "", true, "0.2.0",
       "kestrel_0.2.0_amd64-linux.deb"},
      {"packaged copy without a .deb takes the archive",
       Release("v0.2.0", "notes", Asset("kestrel-linux.tar.gz")), true, "", true, "0.2.0", "kestrel-linux.tar.gz"},
      {"the same version", Release("v0.1.0", "notes", kLinuxAssets), false, "", false, "0.1.0",
       "kestrel-0.2.0-linux-x86_64.tar.gz"},
      {"the same version from another commit",
       Release("v0.1.0", R"(**Version:** 0.1.0\n\nBuilt from commit 89abcde0 {see \"notes\"})", kLinuxAssets), false,
       "", true, "0.1.0", "kestrel-0.2.0-linux-x86_64.tar.gz"},
      {"the same version from this commit", Release("v0.1.0", R"(Built from commit 1234567ff)", kLinuxAssets), false,
       "", false, "0.1.0", "kestrel-0.2.0-linux-x86_64.tar.gz"},
      {"a stray short commit word", Release("v0.1.0", "a commit a day", kLinuxAssets), false, "", false, "0.1.0",
       "kestrel-0.2.0-linux-x86_64.tar.gz"},
      {"the version line wins over the tag", Release("nightly", R"(**Version:** 0.3.1 is out)", kLinuxAssets), false,
       "", true, "0.3.1", "kestrel-0.2.0-linux-x86_64.tar.gz"},
      {"an older release", Release("v0.0.9", "notes", kLinuxAssets), false, "", false, "0.0.9",
       "kestrel-0.2.0-linux-x86_64.tar.gz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // "1234567" is the running commit that the notes' commit is compared with; "1234567ff" is
    // taken as that same commit.
    const UpdateInfo info = ReadLatestRelease(c.answer, "0.1.0", "1234567", c.packaged);
    EXPECT_EQ(info.error, c.error);
    EXPECT_EQ(info.available, c.available);
    // The version is compared only when one is expected or there is no error; for a connect or
    // no-release error it is left unchecked.
    if (!c.version.empty() || c.error.empty()) EXPECT_EQ(info.version, c.version);
    EXPECT_EQ(info.asset_name, c.asset);
  }
}

TEST(ReleaseInfo, CompactAndPrettyAnswersReadAlike) {
  // The compact form removes every newline and the space after each ": ", so it parses without the
  // pretty-printing whitespace.
  std::string compact = Release("v0.2.0", R"(**Version:** 0.2.0 commit 0123456789)", kLinuxAssets);
  std::erase_if(compact, [](char c) { return c == '\n'; });
  for (std::size_t at = compact.find(": "); at != std::string::npos; at = compact.find(": ", at)) compact.erase(at + 1, 1);
  const UpdateInfo pretty = ReadLatestRelease(Release("v0.2.0", R"(**Version:** 0.2.0 commit 0123456789)", kLinuxAssets),
                                              "0.1.0", "", false);
  const UpdateInfo tight = ReadLatestRelease(compact, "0.1.0", "", false);
  EXPECT_TRUE(tight.available);
  EXPECT_EQ(tight.version, pretty.version);
  EXPECT_EQ(tight.commit, "0123456789");
  EXPECT_EQ(tight.asset_url, pretty.asset_url);
  // 999 is the x86_64 tarball's size, so the compact answer picked the same asset.
  EXPECT_EQ(tight.asset_size, 999u);
  EXPECT_EQ(tight.release_page, "https://github.com/kestrelplayer/Kestrel/releases/tag/v0.2.0");
}

TEST(ReleaseInfo, ChecksumsFromTheDigestOrAFilePublishedBeside) {
  // An upper-case digest is stored in lower case: 64 'A's become 64 'a's.
  const std::string hex(64, 'a');
  UpdateInfo info = ReadLatestRelease(
      Release("v0.2.0", "n", Asset("k-linux.tar.gz", 5, "sha256:" + std::string(64, 'A'))), "0.1.0", "", false);
  EXPECT_EQ(info.asset_sha256, hex);
  info = ReadLatestRelease(Release("v0.2.0", "n", Asset("k-linux.tar.gz", 5, "sha256:abc")), "0.1.0", "", false);
  EXPECT_EQ(info.asset_sha256, "") << "a digest that is not one is ignored";
  // Without a digest, an asset named like the download plus ".sha256" supplies the checksum URL.
  info = ReadLatestRelease(Release("v0.2.0", "n", Asset("k-linux.tar.gz") + "," + Asset("k-linux.tar.gz.sha256")),
                           "0.1.0", "", false);
  EXPECT_EQ(info.checksum_url, "https://github.com/kestrelplayer/Kestrel/releases/download/v/k-linux.tar.gz.sha256");
}

TEST(ReleaseInfo, DownloadsOnlyFromGitHubOverHttps) {
  // One asset is offered over plain http and the other from a different host. Neither may be
  // chosen, and the release page here is rejected too.
  const std::string release = R"([{"tag_name": "v9", "html_url": "http://evil.example/", "assets": [
      {"name": "k-linux.tar.gz", "browser_download_url": "http://github.com/k-linux.tar.gz"},
      {"name": "k2-linux.tar.gz", "browser_download_url": "https://evil.example/k2-linux.tar.gz"}]}])";
  const UpdateInfo info = ReadLatestRelease(release, "0.1.0", "", false);
  EXPECT_EQ(info.asset_url, "");
  EXPECT_EQ(info.release_page, "");
  EXPECT_FALSE(info.available);
}

TEST(ReleaseInfo, Versions) {
  // A leading "v" is skipped, and parsing stops at a suffix or at an empty part. A part too large
  // for 64 bits gives no version at all.
  EXPECT_EQ(ParseVersion("1.37"), (std::vector<std::uint64_t>{1, 37}));
  EXPECT_EQ(ParseVersion("v2.0-beta"), (std::vector<std::uint64_t>{2, 0}));
  EXPECT_EQ(ParseVersion("1..2"), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(ParseVersion("nightly"), (std::vector<std::uint64_t>{}));
  EXPECT_EQ(ParseVersion("99999999999999999999999.1"), (std::vector<std::uint64_t>{}));
  // Trailing zeros do not make a version newer, and parts compare as numbers, so 1.10 is newer
  // than 1.9.
  EXPECT_TRUE(IsNewerVersion("1.37.1", "1.37"));
  EXPECT_FALSE(IsNewerVersion("1.37.0", "1.37"));
  EXPECT_FALSE(IsNewerVersion("1.37", "1.37.0"));
  EXPECT_TRUE(IsNewerVersion("1.38", "1.37.9"));
  EXPECT_TRUE(IsNewerVersion("1.10", "1.9"));
  EXPECT_FALSE(IsNewerVersion("0.9", "0.10"));
}

}  // namespace
}  // namespace kestrel::update
