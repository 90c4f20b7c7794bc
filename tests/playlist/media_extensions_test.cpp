/*
 * Checks the media extension lists and the helpers that answer questions about file names and
 * URLs. The folder-scan, video-drop and supported-type lists must hold unique, dotted, lower-case
 * rows, and the first open-file filter row must take in the patterns of rows 1 to 3. Per-extension
 * use flags are checked against each list on sample types. ExtensionOf, IsUrlItem and
 * IsPlaylistFile are tried on paths and schemes in mixed case.
 */
#include "player/media_extensions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kestrel {
namespace {

TEST(MediaExtensions, TablesHoldTheirRowsOnceEachInLowerCase) {
  EXPECT_EQ(FolderScanExtensions().size(), 17u);
  EXPECT_EQ(VideoDropExtensions().size(), 17u);
  EXPECT_EQ(SupportedFileTypes().size(), 49u);
  // Each row fed through ExtensionOf after an "x" must come back unchanged, which holds only for a
  // lower-case row with one leading dot.
  for (auto table : {FolderScanExtensions(), VideoDropExtensions(), SupportedFileTypes()}) {
    std::set<std::string_view> seen;
    for (std::string_view extension : table) {
      EXPECT_TRUE(seen.insert(extension).second) << extension;
      EXPECT_EQ(extension.front(), '.');
      EXPECT_EQ(std::string(extension), ExtensionOf("x" + std::string(extension)));
    }
  }
  // Types a folder scan leaves out on purpose.
  for (const char* left_out : {".aif", ".mp2", ".mp4", ".mod"}) {
    EXPECT_FALSE(IsFolderScanExtension(left_out)) << left_out;
  }
}

TEST(MediaExtensions, OpenFilterHasFiveChoicesTheFirstCoveringEveryOther) {
  ASSERT_EQ(OpenFilterRows().size(), 5u);
  EXPECT_EQ(OpenFilterRows()[0].label, "All Supported");
  EXPECT_EQ(OpenFilterRows()[4].patterns, "*.*");
  // A ";" follows every entry on both sides, so "*.m3u" matches only a whole entry and not the
  // start of "*.m3u8".
  const std::string all = std::string(OpenFilterRows()[0].patterns) + ";";
  // Row 4, the "*.*" catch-all, is not expected in row 0.
  for (std::size_t row = 1; row < 4; ++row) {
    std::string_view patterns = OpenFilterRows()[row].patterns;
    while (!patterns.empty()) {
      const std::size_t end = patterns.find(';');
      const std::string pattern(patterns.substr(0, end));
      EXPECT_NE(all.find(pattern + ";"), std::string::npos) << pattern;
      // The last pattern has no ";" after it and ends the loop.
      if (end == std::string_view::npos) break;
      patterns.remove_prefix(end + 1);
    }
  }
}

// Every list is a column of the one table: the first filter offers every type in table order,
// and each type keeps the uses it had when the lists were written apart.
TEST(MediaExtensions, EveryListIsAColumnOfTheOneTable) {
  EXPECT_EQ(OpenFilterRows()[0].patterns,
            "*.mp3;*.mp2;*.mp1;*.wav;*.ogg;*.oga;*.flac;*.m4a;*.m4b;*.m4r;*.mp4;*.wma;*.wmv;*.aac;"
            "*.opus;*.aiff;*.aif;*.ape;*.wv;*.alac;*.mid;*.midi;*.rmi;*.kar;*.dff;*.dsf;*.cda;*.mod;"
            "*.s3m;*.xm;*.it;*.mtm;*.umx;*.mkv;*.avi;*.mov;*.webm;*.flv;*.ts;*.m2ts;*.vob;*.ogv;*.3gp;"
            "*.mpg;*.mpeg;*.m4v;*.divx;*.rmvb;*.m3u;*.m3u8;*.pls");
  EXPECT_EQ(OpenFilterRows()[3].patterns, "*.m3u;*.m3u8;*.pls");
  struct Case {
    const char* extension;
    bool scanned, video_file, video_engine, registered;
  } cases[] = {
      {".mp3", true, false, false, true},  {".mp4", false, true, false, true},
      {".wmv", false, true, false, true},  {".mkv", false, true, true, true},
      // The video engine plays these two, the Open dialog and a pasted file list take them, but
      // the desktop is not offered them.
      {".divx", false, true, true, false}, {".rmvb", false, true, true, false},
      {".m3u8", false, false, false, true}, {".txt", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_EQ(IsFolderScanExtension(c.extension), c.scanned);
    EXPECT_EQ(IsVideoDropExtension(c.extension), c.video_file);
    EXPECT_EQ(HasMediaUse(c.extension, kVideoEngineUse), c.video_engine);
    EXPECT_EQ(HasMediaUse(c.extension, kAssociationUse), c.registered);
  }
}

TEST(MediaExtensions, ExtensionComesFromTheFileName) {
  struct Case {
    const char* item;
    const char* extension;
  } cases[] = {
      {"/m/Song.MP3", ".mp3"},   {"/m/a.b/noext", ""},     {"noext", ""},
      {"/m/.hidden", ".hidden"}, {"/m/x.tar.FLAC", ".flac"}, {"/m/x.", "."},
  };
  // The extension runs from the last dot of the last path part and is lowered. A dot only in a
  // folder name gives "", and "x." gives ".".
  for (const Case& c : cases) EXPECT_EQ(ExtensionOf(c.item), c.extension) << c.item;
}

TEST(MediaExtensions, UrlsAndPlaylistFiles) {
  // Schemes are matched without case and only at the start; mms is not among them.
  EXPECT_TRUE(IsUrlItem("HTTP://a"));
  EXPECT_TRUE(IsUrlItem("https://a"));
  EXPECT_TRUE(IsUrlItem("Ftp://a"));
  EXPECT_FALSE(IsUrlItem("mms://a"));
  EXPECT_FALSE(IsUrlItem("/http://a"));
  // Only the file name's own extension counts, so ".m3u" in a folder or before another extension
  // does not.
  EXPECT_TRUE(IsPlaylistFile("/a/List.M3U"));
  EXPECT_TRUE(IsPlaylistFile("/a/list.m3u8"));
  EXPECT_TRUE(IsPlaylistFile("/a/list.pls"));
  EXPECT_FALSE(IsPlaylistFile("/a.m3u/list"));
  EXPECT_FALSE(IsPlaylistFile("/a/list.m3u.mp3"));
}

}  // namespace
}  // namespace kestrel
