/*
 * Checks ReadPlaylistFile and WritePlaylistM3u against real files in a per-test temporary folder.
 * Relative entries become absolute paths under the list's own folder, URLs and absolute paths pass
 * through unchanged, and a folder entry expands to its media files. Unreadable or binary inputs
 * give an empty result. PlaylistEntryLookups is read before and after one read to bound how many
 * file-system checks that read makes. Writes are compared byte for byte through
 * test::ReadWholeFile and then read back, so the writer and the reader are held to one format.
 */
#include "playlist/playlist_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using Items = std::vector<std::string>;

// Each test gets a fresh TempFolder; expectations are built with Path so they compare as plain
// strings with what the reader returns.
class PlaylistFileTest : public ::testing::Test {
 protected:
  // Joins without normalising, so a ".." stays as written, matching the "lists/../music/album"
  // form the reader yields.
  std::string Path(const std::string& relative) const { return (temp_.path() / relative).string(); }
  test::TempFolder temp_;
};

TEST_F(PlaylistFileTest, M3uEntriesResolveAgainstTheListsFolder) {
  temp_.Write("music/album/b.mp3", "");
  temp_.Write("music/album/a.ogg", "");
  temp_.Write("music/album/notes.txt", "");
  const std::string list = temp_.Write("lists/mix.m3u",
                                       "#EXTM3U\r\n#EXTINF:10,x\r\n  song.mp3  \r\n/abs/a.flac\r\n"
                                       "http://example.com/live\r\n../music/album\r\n"
                                       "mms://host/s\r\n");
  EXPECT_EQ(ReadPlaylistFile(list),
            (Items{Path("lists/song.mp3"), "/abs/a.flac", "http://example.com/live",
                   Path("lists/../music/album/a.ogg"), Path("lists/../music/album/b.mp3"),
                   "mms://host/s"}));
}

// The working directory is put back before the expectation runs, so later tests start from the old
// one.
TEST_F(PlaylistFileTest, RelativeListPathStillGivesAbsoluteItems) {
  temp_.Write("lists/l.m3u8", "song.mp3\n");
  const fs::path before = fs::current_path();
  fs::current_path(temp_.path());
  const Items items = ReadPlaylistFile("lists/l.m3u8");
  fs::current_path(before);
  EXPECT_EQ(items, Items{Path("lists/song.mp3")});
}

// "Album\\one.mp3" exists only as Album/one.mp3, so it is converted. "odd\\name.mp3" exists with a
// literal backslash, so it is kept. "Gone\\two.mp3" matches neither form and is kept as written.
TEST_F(PlaylistFileTest, WindowsSeparatorsAreTakenOnlyWhenThatFileExists) {
  temp_.Write("lists/Album/one.mp3", "");
  temp_.Write("lists/odd\\name.mp3", "");
  const std::string list =
      temp_.Write("lists/l.m3u", "Album\\one.mp3\nodd\\name.mp3\nGone\\two.mp3\n");
  EXPECT_EQ(ReadPlaylistFile(list), (Items{Path("lists/Album/one.mp3"), Path("lists/odd\\name.mp3"),
                                           Path("lists/Gone\\two.mp3")}));
}

// A list of 100,000 songs must not cost 100,000 lookups (slow on a cold cache or a network
// share): only entries whose form leaves open what they are send the reader to the file system.
TEST_F(PlaylistFileTest, OnlyEntriesThatMayBeFoldersOrUseWindowsSeparatorsAreLookedUp) {
  temp_.Write("lists/Album/one.mp3", "");
  temp_.Write("lists/Folder/two.ogg", "");
  std::string text = "#EXTM3U\n";
  // Each pass adds one relative entry with a media extension (.mp3, or upper-case .FLAC to show
  // case does not matter) and one absolute .m4a. None of these 2000 entries may cost a lookup.
  for (int i = 0; i < 1000; ++i) {
    text += "#EXTINF:1,x\nsong" + std::to_string(i) + (i % 2 ? ".mp3\n" : ".FLAC\n");
    text += "/music/absolute" + std::to_string(i) + ".m4a\n";
  }
  text += "http://example.com/live\n";
  text += "Folder\n";          // no extension: a folder, or a file without one (1 lookup)
  text += "notes.unknown\n";   // not a media extension: may be a folder (1)
  text += "Album\\one.mp3\n";  // Windows-style: the "\\" form, then the "/" one (2)
  const std::string list = temp_.Write("lists/big.m3u", text);
  // The counter is global, so only the difference across this one read is checked.
  const std::uint64_t before = PlaylistEntryLookups();
  const Items items = ReadPlaylistFile(list);
  // 1 for "Folder", 1 for "notes.unknown" and 2 for the Windows-style entry; the URL costs none.
  EXPECT_EQ(PlaylistEntryLookups() - before, 4u);
  // 2000 generated entries plus the URL, the folder's single file, and the two entries after it.
  ASSERT_EQ(items.size(), 2004u);
  EXPECT_EQ(items[2000], "http://example.com/live");
  EXPECT_EQ(items[2001], Path("lists/Folder/two.ogg"));
  EXPECT_EQ(items[2002], Path("lists/notes.unknown"));
  EXPECT_EQ(items[2003], Path("lists/Album/one.mp3"));
}

// Numbering stops at the first gap, so File4 after the missing File3 is dropped. Relative names
// join the list's folder, which here is the temporary root.
TEST_F(PlaylistFileTest, PlsEntriesResolveLikeM3u) {
  const std::string list =
      temp_.Write("l.pls", "[playlist]\nFile1=a.mp3\nFile2=http://h/s\nFile4=d.mp3\n");
  EXPECT_EQ(ReadPlaylistFile(list), (Items{Path("a.mp3"), "http://h/s"}));
}

// A name without an extension is refused even when its content is a valid list. A folder named
// like a list is refused too.
TEST_F(PlaylistFileTest, UnreadableMissingEmptyOrNamelessFilesGiveNothing) {
  EXPECT_TRUE(ReadPlaylistFile(Path("missing.m3u")).empty());
  EXPECT_TRUE(ReadPlaylistFile(temp_.Write("empty.m3u", "")).empty());
  EXPECT_TRUE(ReadPlaylistFile(temp_.Write("noextension", "a.mp3\n")).empty());
  fs::create_directory(Path("folder.m3u"));
  EXPECT_TRUE(ReadPlaylistFile(Path("folder.m3u")).empty());
  const std::string locked = temp_.Write("locked.m3u", "a.mp3\n");
  ::chmod(locked.c_str(), 0);
  // Root can read a file whose mode is 0, so this case is checked only for other users.
  if (::geteuid() != 0) {
    EXPECT_TRUE(ReadPlaylistFile(locked).empty());
  }
}

// The writer puts the byte order mark and the #EXTM3U header first and a CRLF after every line,
// the last included. Non-ASCII UTF-8 bytes go out unchanged, and the read-back gives the same
// absolute items.
TEST_F(PlaylistFileTest, WriterPutsBomHeaderAndCrlfAndReadsBack) {
  const std::string file = Path("saved.m3u");
  const Items items = {"/music/a b.mp3", "http://h/s", "/music/caf\xC3\xA9.flac"};
  ASSERT_TRUE(WritePlaylistM3u(file, items));
  EXPECT_EQ(test::ReadWholeFile(file),
            "\xEF\xBB\xBF#EXTM3U\r\n/music/a b.mp3\r\nhttp://h/s\r\n/music/caf\xC3\xA9.flac\r\n");
  EXPECT_EQ(ReadPlaylistFile(file), items);
}

TEST_F(PlaylistFileTest, NamesThatCannotBeOneLineAreWrittenAsFileUrlsAndReadBack) {
  // Legal file names here; other players read the URL form too.
  const std::string file = Path("saved.m3u");
  ASSERT_TRUE(WritePlaylistM3u(file, {"/a.mp3", "/b\n/c.mp3", " /d.mp3", "/e.mp3\t", "http://h/a\nb", "/f\x01.mp3"}));
  EXPECT_EQ(test::ReadWholeFile(file),
            "\xEF\xBB\xBF#EXTM3U\r\n/a.mp3\r\nfile:///b%0A/c.mp3\r\nfile:///e.mp3%09\r\nfile:///f%01.mp3\r\n")
      << "an address with a line break and a relative name with blanks are left out";
  // The read-back decodes each file URL to the exact original name.
  EXPECT_EQ(ReadPlaylistFile(file), (Items{"/a.mp3", "/b\n/c.mp3", "/e.mp3\t", "/f\x01.mp3"}));
}

TEST_F(PlaylistFileTest, ABinaryFileNamedM3uIsRefusedWhole) {
  // Ten thousand lines of garbage holding NUL bytes, as a renamed program or picture gives.
  std::string garbage;
  // A fixed seed and the multiply-add step give the same bytes on each run. Bits 16 to 23 of the
  // state make each byte, and each line is 12 bytes plus a newline.
  unsigned state = 12345;
  for (int line = 0; line < 10000; ++line) {
    for (int i = 0; i < 12; ++i) {
      state = state * 1103515245 + 12345;
      garbage.push_back(static_cast<char>((state >> 16) & 0xFF));
    }
    garbage += '\n';
  }
  bool not_text = false;
  // The optional out-parameter reports that the file was refused as not being text.
  EXPECT_TRUE(ReadPlaylistFile(temp_.Write("garbage.m3u", garbage), &not_text).empty());
  EXPECT_TRUE(not_text);
  // The same garbage under a PLS header is refused in the same way, so the check does not depend
  // on the list format.
  EXPECT_TRUE(ReadPlaylistFile(temp_.Write("garbage.pls", "[playlist]\nFile1=" + garbage), &not_text).empty());
  EXPECT_TRUE(not_text);

  // A text list that is merely odd is read, its one line of garbage skipped.
  const std::string list = temp_.Write("odd.m3u", "a.mp3\n\x01\x02junk\x1B.mp3\nb.mp3\n");
  // Only the line holding control bytes is skipped; its neighbours are still read.
  EXPECT_EQ(ReadPlaylistFile(list, &not_text), (Items{Path("a.mp3"), Path("b.mp3")}));
  EXPECT_FALSE(not_text);
  EXPECT_TRUE(ReadPlaylistFile(Path("missing.m3u"), &not_text).empty());
  EXPECT_FALSE(not_text) << "a missing list is not called garbage";
}

TEST_F(PlaylistFileTest, FailedWriteIsReportedAndKeepsTheOldFile) {
  // A missing parent folder makes the write fail rather than create it.
  EXPECT_FALSE(WritePlaylistM3u(Path("no/such/folder/x.m3u"), {"/a.mp3"}));
  const std::string file = temp_.Write("ro/old.m3u", "old\n");
  ::chmod(Path("ro").c_str(), 0500);
  if (::geteuid() != 0) {
    EXPECT_FALSE(WritePlaylistM3u(file, {"/a.mp3"}));
    // The failed write leaves the old content in place.
    EXPECT_EQ(test::ReadWholeFile(file), "old\n");
  }
  ::chmod(Path("ro").c_str(), 0700);
}

}  // namespace
}  // namespace kestrel
