/*
 * Checks how opened files and clipboard contents become playlist items, using a temporary folder
 * that holds an album subfolder, loose media and text files, and two m3u playlists. The fixture
 * writes those files before each test. Each test then calls ChoiceForOpenedFiles or
 * MediaFromClipboard and compares the returned items, start index and rejected playlist names with
 * absolute paths built by Path. A case table drives the opened-files test. One test changes the
 * working directory and restores it before it asserts anything.
 */
#include "playlist/media_sources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace kestrel {
namespace {

using Items = std::vector<std::string>;

class MediaSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The files are written empty. The expectations show they are picked by name alone: album
    // expands to 1.flac then 2.mp3, and cover.jpg never appears.
    for (const char* file : {"album/2.mp3", "album/1.flac", "album/cover.jpg", "clip.mkv",
                             "song.ogg", "notes.txt"}) {
      temp_.Write(file, "");
    }
    // The playlist holds one relative local entry and one URL. The expectations show the entry
    // resolved against the playlist's own folder and the URL kept exactly as written.
    temp_.Write("list.m3u", "album/1.flac\nhttp://h/s\n");
    // A header line and nothing else, so this playlist yields no items.
    temp_.Write("empty.m3u", "#EXTM3U\n");
  }
  // Expected items are built through this helper so they match the absolute form the code returns.
  std::string Path(const std::string& relative) const { return (temp_.path() / relative).string(); }
  test::TempFolder temp_;
};

TEST_F(MediaSourcesTest, OpenedFilesBecomeThePlaylist) {
  struct Case {
    const char* name;
    Items files;
    bool load_folder;
    Items items;
    // Index into items of the file that was opened; in the folder case 2.mp3 sorts after 1.flac,
    // so the start is 1.
    int start;
  } cases[] = {
      {"one file", {Path("song.ogg")}, false, {Path("song.ogg")}, 0},
      {"one file with its folder", {Path("album/2.mp3")}, true,
       {Path("album/1.flac"), Path("album/2.mp3")}, 1},
      {"a playlist stands for its entries, folder or not", {Path("list.m3u")}, true,
       {Path("album/1.flac"), "http://h/s"}, 0},
      {"several files ignore the folder setting",
       {Path("clip.mkv"), Path("list.m3u"), Path("notes.txt")}, true,
       {Path("clip.mkv"), Path("album/1.flac"), "http://h/s", Path("notes.txt")}, 0},
      {"an empty playlist gives nothing", {Path("empty.m3u")}, false, {}, 0},
  };
  for (const Case& c : cases) {
    const PlaylistChoice choice = ChoiceForOpenedFiles(c.files, c.load_folder);
    EXPECT_EQ(choice.items, c.items) << c.name;
    EXPECT_EQ(choice.start_index, c.start) << c.name;
  }
}

// A file list that gives anything wins over the text, which is never read. notes.txt, the missing
// file and the empty string are dropped, and the folder expands to its audio files in sorted
// order.
TEST_F(MediaSourcesTest, ClipboardFileListTakesAudioVideoAndFolders) {
  EXPECT_EQ(MediaFromClipboard({Path("clip.mkv"), Path("notes.txt"), Path("album"),
                                Path("missing.mp3"), ""},
                               "http://ignored/because/files/came/first"),
            (Items{Path("clip.mkv"), Path("album/1.flac"), Path("album/2.mp3")}));
}

TEST_F(MediaSourcesTest, ClipboardTextIsReadWhenTheFileListGivesNothing) {
  // Lines are split on \n, \r\n and a lone \r, then trimmed of spaces and tabs. Only the
  // lowercase-scheme URLs, existing audio files and the folder survive; the uppercase scheme,
  // clip.mkv, missing.mp3 and the plain word are all dropped.
  const std::string text = "  http://a/s \r\n\r\n\tmms://b\nrtsp://c\nHTTP://upper/case\n" +
                           Path("clip.mkv") + "\n" + Path("song.ogg") + "  \n" + Path("album") +
                           "\r" + Path("missing.mp3") + "\nhello\n";
  EXPECT_EQ(MediaFromClipboard({Path("notes.txt")}, text),
            (Items{"http://a/s", "mms://b", "rtsp://c", Path("song.ogg"), Path("album/1.flac"),
                   Path("album/2.mp3")}));
  // Empty list and empty text give nothing.
  EXPECT_TRUE(MediaFromClipboard({}, "").empty());
  // The explicit length keeps the leading NUL in the string; a NUL followed only by line breaks
  // still gives nothing.
  EXPECT_TRUE(MediaFromClipboard({}, std::string("\0\n\r\n", 4)).empty());
}

TEST_F(MediaSourcesTest, RelativeNamesInClipboardTextAreKeptWhole) {
  const std::filesystem::path before = std::filesystem::current_path();
  // Relative names resolve against the working directory, so it is moved into the temporary folder
  // and put back before any check.
  std::filesystem::current_path(temp_.path());
  const Items items = MediaFromClipboard({}, "song.ogg\n./album\n");
  std::filesystem::current_path(before);
  // The expected prefix is the canonical folder path; "./album" comes back without its "./" and
  // expanded to its files.
  const std::string here = std::filesystem::canonical(temp_.path()).string();
  EXPECT_EQ(items, (Items{here + "/song.ogg", here + "/album/1.flac", here + "/album/2.mp3"}));
}

TEST_F(MediaSourcesTest, AChosenPlaylistThatIsNotTextIsNamed) {
  // A .m3u file whose content is binary rather than text.
  const std::string binary = temp_.Write("photo.m3u", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)).string();
  const PlaylistChoice choice = ChoiceForOpenedFiles({binary, Path("song.ogg")}, false);
  EXPECT_EQ(choice.items, Items{Path("song.ogg")});
  // The unreadable playlist adds no items and is reported by name in not_playlists, while the
  // ordinary file chosen with it still becomes the playlist.
  EXPECT_EQ(choice.not_playlists, Items{binary});
}

}  // namespace
}  // namespace kestrel
