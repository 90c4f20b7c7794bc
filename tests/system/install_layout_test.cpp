#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "storage/settings_path.h"
#include "system/install_layout.h"

namespace kestrel::test {
namespace {

TEST(InstallLayout, ManualsBesideAPortableCopyElseUnderTheSharedPrefix) {
  TempFolder folder;
  folder.Write("portable/docs/readme.txt", "x");
  folder.Write("usr/share/doc/kestrel/readme.txt", "x");
  std::filesystem::create_directories(folder.path() / "usr/bin");
  EXPECT_EQ(DocsFolderFor(folder.path() / "portable"), folder.path() / "portable/docs");
  EXPECT_EQ(DocsFolderFor(folder.path() / "usr/bin"), folder.path() / "usr/share/doc/kestrel");
  // Neither: the portable place, which the "docs folder is missing" message names.
  EXPECT_EQ(DocsFolderFor(folder.path() / "elsewhere"), folder.path() / "elsewhere/docs");
}

// A copy installed under a prefix the user may write (cmake --install --prefix ~/.local) still
// keeps its settings under XDG; the build folder's copy, with docs beside it, stays portable.
TEST(InstallLayout, ACopyInstalledUnderAWritablePrefixCountsAsInstalled) {
  TempFolder folder;
  folder.Write("prefix/share/doc/kestrel/readme.txt", "x");
  std::filesystem::create_directories(folder.path() / "prefix/bin");
  std::filesystem::create_directories(folder.path() / "portable/docs");
  EXPECT_TRUE(IsInstalledCopyAt(folder.path() / "prefix/bin"));
  EXPECT_FALSE(IsInstalledCopyAt(folder.path() / "portable"));
}

}  // namespace
}  // namespace kestrel::test
