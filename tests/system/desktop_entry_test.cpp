#include <gtest/gtest.h>

#include "net/fixture_tls_server.h"
#include "support/temp_folder.h"
#include "system/desktop_entry.h"

namespace kestrel::test {
namespace {

// Program paths a portable copy may really sit in; each must reach the program unchanged and the
// entry must pass the desktop's own validator.
TEST(DesktopEntry, AnyProgramPathRoundTripsThroughAValidExecLine) {
  const char* const paths[] = {
      "/opt/kestrel/kestrel",
      "/home/ann/My Programs/kestrel/kestrel",
      "/home/ann/100% \"best\" player/kestrel",
      "/home/ann/$HOME and `date`/it's; a|b & c/kestrel",
      "/home/ann/back\\slash/kestrel",
      "/home/ann/Musique élève/kestrel",
  };
  TempFolder folder;
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    const std::optional<std::string> exec = ExecProgramArgument(path);
    ASSERT_TRUE(exec.has_value());
    const std::string entry = DesktopEntryText(*exec, {"audio/flac", "audio/mpeg"});
    EXPECT_EQ(ExecProgramOfEntry(entry), path);
    const auto file = folder.Write("kestrel-test.desktop", entry);
    EXPECT_EQ(RunProgram({"desktop-file-validate", file.string()}, folder.path() / "validate.txt"), 0)
        << ReadWholeFile(folder.path() / "validate.txt") << entry;
  }
}

TEST(DesktopEntry, RefusesPathsAnExecLineCannotCarry) {
  EXPECT_FALSE(ExecProgramArgument("kestrel").has_value());  // not absolute
  EXPECT_FALSE(ExecProgramArgument("/tmp/line\nbreak/kestrel").has_value());
  EXPECT_FALSE(ExecProgramArgument("/tmp/tab\there/kestrel").has_value());
}

TEST(DesktopEntry, PlainPathIsWrittenWithoutQuotes) {
  EXPECT_EQ(ExecProgramArgument("/usr/bin/kestrel"), "/usr/bin/kestrel");
  EXPECT_EQ(ExecProgramArgument("/a b/k"), "\"/a b/k\"");
  EXPECT_EQ(ExecProgramArgument("/a$b/k"), "\"/a\\\\$b/k\"");  // \$ inside quotes, then \\ in the file
  EXPECT_EQ(ExecProgramArgument("/50%/k"), "/50%%/k");
}

}  // namespace
}  // namespace kestrel::test
