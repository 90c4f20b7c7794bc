/*
 * AbsolutePath puts the current folder before a relative path, dropping "." parts, doubled slashes
 * and a trailing slash. It keeps ".." and leaves absolute paths and the empty string as typed.
 */
#include "base/absolute_path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrel {
namespace {

namespace fs = std::filesystem;

TEST(AbsolutePath, RelativePathsTakeTheCurrentFolderInFront) {
  const fs::path before = fs::current_path();
  // This changes the folder for the whole process, and it is set back at the end.
  fs::current_path("/usr/share");
  const struct {
    const char* path;
    const char* whole;
  } cases[] = {
      {"a.mp3", "/usr/share/a.mp3"},
      {"./music//b.mp3", "/usr/share/music/b.mp3"},
      {"music/./c d.mp3", "/usr/share/music/c d.mp3"},
      {"../e.mp3", "/usr/share/../e.mp3"},  // a link may stand before ".."
      {"f/", "/usr/share/f"},
      {".", "/usr/share"},
      {"/already/whole.mp3", "/already/whole.mp3"},
      {"/kept/./as/typed", "/kept/./as/typed"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AbsolutePath(c.path), c.whole) << c.path;
  fs::current_path(before);
}

}  // namespace
}  // namespace kestrel
