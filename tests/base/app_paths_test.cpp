/*
 * PrivateRuntimeFolder picks the folder for the program's socket: XDG_RUNTIME_DIR when it is set,
 * otherwise kestrel-<UserKey()> under TMPDIR. Each case points TMPDIR at a fresh temporary folder,
 * unsets XDG_RUNTIME_DIR through scoped guards, and prepares the fallback path. It then checks
 * that the path is either returned with mode 0700, or refused with an empty result and a reason
 * that starts with the path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/app_paths.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// Without XDG_RUNTIME_DIR the socket folder is <TMPDIR>/kestrel-<uid>: a name another local user
// may have taken first, in any of these ways.
TEST(PrivateRuntimeFolder, TheFallbackIsUsedOnlyWhenItIsOursAlone) {
  struct Case {
    const char* name;
    // prepare gets the fallback path and a sibling path that a case may use as the target of a
    // link.
    std::function<void(const fs::path& folder, const fs::path& elsewhere)> prepare;
    bool used;
  };
  const Case cases[] = {
      {"missing: made private", [](const fs::path&, const fs::path&) {}, true},
      {"ours, private", [](const fs::path& f, const fs::path&) { fs::create_directory(f); ::chmod(f.c_str(), 0700); }, true},
      {"ours, open to the group", [](const fs::path& f, const fs::path&) { fs::create_directory(f); ::chmod(f.c_str(), 0750); }, false},
      {"ours, open to all", [](const fs::path& f, const fs::path&) { fs::create_directory(f); ::chmod(f.c_str(), 01777); }, false},
      {"a link to a private folder",
       [](const fs::path& f, const fs::path& elsewhere) {
         fs::create_directory(elsewhere);
         ::chmod(elsewhere.c_str(), 0700);
         // The link is refused even though its target is private, so the fallback must be a real
         // folder.
         fs::create_directory_symlink(elsewhere, f);
       },
       false},
      {"a file", [](const fs::path& f, const fs::path&) { std::ofstream{f}; }, false},
  };
  for (const Case& c : cases) {
    test::TempFolder tmp;
    test::ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
    test::ScopedEnv no_session("XDG_RUNTIME_DIR", nullptr);
    const fs::path folder = tmp.path() / ("kestrel-" + UserKey());
    c.prepare(folder, tmp.path() / "elsewhere");
    std::string refusal;
    const fs::path result = PrivateRuntimeFolder(&refusal);
    if (c.used) {
      EXPECT_EQ(result, folder) << c.name << ": " << refusal;
      struct stat info {};
      // lstat checks the fallback itself and not what a link points at. Masking with 07777 also
      // catches set-id and sticky bits.
      ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0700u) << c.name;
    } else {
      EXPECT_TRUE(result.empty()) << c.name;
      // rfind from position 0 is a prefix test: the reason must begin with "<folder>: ".
      EXPECT_EQ(refusal.rfind(folder.string() + ": ", 0), 0u) << c.name << ": " << refusal;
    }
  }
}

TEST(PrivateRuntimeFolder, AFolderOfAnotherUserIsRefused) {
  // Only root can hand a folder to another user, so other users skip this case.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  test::TempFolder tmp;
  test::ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
  test::ScopedEnv no_session("XDG_RUNTIME_DIR", nullptr);
  const fs::path folder = tmp.path() / ("kestrel-" + UserKey());
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0700);
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);  // nobody
  std::string refusal;
  EXPECT_TRUE(PrivateRuntimeFolder(&refusal).empty());
  // The reason names the owner's user id.
  EXPECT_NE(refusal.find("another user (user id 65534)"), std::string::npos) << refusal;
}

TEST(PrivateRuntimeFolder, TheSessionsFolderIsTakenAsItIsAndNothingIsMade) {
  test::TempFolder tmp, session;
  test::ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
  test::ScopedEnv runtime("XDG_RUNTIME_DIR", session.path().c_str());
  EXPECT_EQ(PrivateRuntimeFolder(), session.path());
  // With a session folder set, nothing is created under TMPDIR.
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

}  // namespace
}  // namespace kestrel
