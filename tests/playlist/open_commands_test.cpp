// The Open, Add Folder and Paste commands with the pickers answered by the test and the real
// clipboard of the offscreen platform.
#include "playlist/open_commands.h"
#include "playlist/playlist_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/file_pickers.h"
#include "playlist/navigation_fixture.h"

namespace kestrel::test {
namespace {

using Items = std::vector<std::string>;

// Adds to the navigation fixture a one-item starting playlist and replaceable file and folder
// pickers.
class OpenCommandsTest : public NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    // A placeholder that is never opened; tests that expect the list to be kept compare against
    // it.
    ThePlaylist().items = {"/earlier/item.mp3"};
  }
  void TearDown() override {
    // The pickers and the clipboard are reset before the base teardown so that no later test sees
    // this test's answers or clipboard content.
    SetOpenFilesPickerForTesting(nullptr);
    SetFolderPickerForTesting(nullptr);
    QGuiApplication::clipboard()->clear();
    NavigationTest::TearDown();
  }

  std::string Path(const std::string& relative) const { return (temp_.path() / relative).string(); }

  // Records the request the Open picker was shown and answers with the given files; an empty list
  // stands for Cancel.
  void PickFiles(Items files) {
    SetOpenFilesPickerForTesting([this, files](const FilePickerRequest& request) {
      request_ = request;
      return files;
    });
  }

  // A '|' follows every spoken line, so an exact comparison also proves that nothing else was
  // said.
  static std::string AllSaid(const std::vector<std::string>& said) {
    std::string all;
    for (const std::string& text : said) all += text + "|";
    return all;
  }

  FilePickerRequest request_;
};

TEST_F(OpenCommandsTest, OpenShowsTheFilterAndPlaysTheChosenFile) {
  const std::string tone = Tone("a.wav", 2);
  PickFiles({tone});
  CommandOpenFiles();
  EXPECT_EQ(request_.caption, "Open file");
  // Five filters with the first one selected; the playlist filter and the catch-all filter are the
  // last two.
  ASSERT_EQ(request_.filters.size(), 5u);
  EXPECT_EQ(request_.selected_filter, 0);
  // rfind from position 0 can only match at 0, so this checks just that the filter starts with
  // this text.
  EXPECT_EQ(request_.filters[0].rfind("All Supported (*.mp3 *.mp2 ", 0), 0u);
  EXPECT_EQ(request_.filters[3], "Playlists (*.m3u *.m3u8 *.pls)");
  EXPECT_EQ(request_.filters[4], "All Files (*)");
  EXPECT_EQ(ThePlaylist().items, Items{tone});
  EXPECT_EQ(ThePlaylist().current_index, 0);
  EXPECT_EQ(OpenedPath(), tone);
}

TEST_F(OpenCommandsTest, OpenWithLoadFolderStartsAtTheChosenFile) {
  std::filesystem::create_directory(Path("album"));
  const std::string first = Tone("album/1.wav", 2);
  const std::string second = Tone("album/2.wav", 2);
  TheSettings().load_folder = true;
  PickFiles({second});
  CommandOpenFiles();
  EXPECT_EQ(ThePlaylist().items, (Items{first, second}));
  EXPECT_EQ(ThePlaylist().current_index, 1);
  EXPECT_EQ(OpenedPath(), second);
}

TEST_F(OpenCommandsTest, CancelOrAnEmptyPlaylistFileKeepsTheList) {
  // Cancel gives no files and says nothing. The header-only playlist gives no items, so the old
  // list is kept and the user is told.
  PickFiles({});
  CommandOpenFiles();
  EXPECT_EQ(ThePlaylist().items, Items{"/earlier/item.mp3"});
  EXPECT_TRUE(Spoken().empty());

  PickFiles({temp_.Write("empty.m3u", "#EXTM3U\r\n").string()});
  CommandOpenFiles();
  EXPECT_EQ(ThePlaylist().items, Items{"/earlier/item.mp3"});
  EXPECT_EQ(AllSaid(Spoken()), "No audio files found|");
}

TEST_F(OpenCommandsTest, AddFolderLoadsTheSortedTreeAndSaysHowMany) {
  std::filesystem::create_directories(Path("music/sub"));
  const std::string b = Tone("music/b.wav", 2);
  const std::string a = Tone("music/A.wav", 2);
  const std::string sub = Tone("music/sub/c.wav", 2);
  temp_.Write("music/cover.jpg", "");
  std::string asked;
  SetFolderPickerForTesting([&](const std::string& caption) {
    asked = caption;
    return Path("music");
  });
  // The tree is walked into sub, cover.jpg is left out, and playback starts at the first of the
  // sorted items.
  CommandAddFolder();
  EXPECT_EQ(asked, "Select folder to add to playlist");
  EXPECT_EQ(ThePlaylist().items, (Items{a, b, sub}));
  EXPECT_EQ(OpenedPath(), a);
  EXPECT_NE(AllSaid(Spoken()).find("3 files loaded"), std::string::npos);
}

TEST_F(OpenCommandsTest, AddFolderWithoutAudioOrCancelledKeepsTheList) {
  temp_.Write("pictures/p.jpg", "");
  SetFolderPickerForTesting([&](const std::string&) { return Path("pictures"); });
  CommandAddFolder();
  EXPECT_EQ(ThePlaylist().items, Items{"/earlier/item.mp3"});
  EXPECT_EQ(AllSaid(Spoken()), "No audio files found|");

  // An empty folder path stands for Cancel: nothing changes and nothing is said.
  SetFolderPickerForTesting([&](const std::string&) { return std::string(); });
  CommandAddFolder();
  EXPECT_EQ(ThePlaylist().items, Items{"/earlier/item.mp3"});
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(OpenCommandsTest, PasteTakesTheClipboardsFileList) {
  const std::string tone = Tone("x.wav", 2);
  temp_.Write("clip.mkv", "");
  temp_.Write("notes.txt", "");
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QString::fromStdString(tone)),
                 QUrl::fromLocalFile(QString::fromStdString(Path("clip.mkv"))),
                 QUrl::fromLocalFile(QString::fromStdString(Path("notes.txt"))),
                 QUrl(QStringLiteral("https://example.com/not-a-file"))});
  // QClipboard::setMimeData takes ownership of the data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  // Only the local media files survive; notes.txt and the non-file URL are dropped.
  EXPECT_EQ(ReadClipboardMedia(), (Items{tone, Path("clip.mkv")}));
  CommandPasteFromClipboard();
  EXPECT_EQ(ThePlaylist().items, (Items{tone, Path("clip.mkv")}));
  EXPECT_EQ(OpenedPath(), tone);
  EXPECT_NE(AllSaid(Spoken()).find("2 items pasted"), std::string::npos);
}

TEST_F(OpenCommandsTest, PasteReadsTextLinesWhenThereIsNoFileList) {
  const std::string tone = Tone("y.wav", 2);
  temp_.Write("clip.mkv", "");
  // The lines are trimmed. As with text in the media sources test, clip.mkv, the uppercase scheme
  // and the plain word are rejected, leaving one item.
  QGuiApplication::clipboard()->setText(QString::fromStdString(
      "  " + tone + "  \r\n" + Path("clip.mkv") + "\nHTTP://upper.example/\nnonsense\n"));
  CommandPasteFromClipboard();
  EXPECT_EQ(ThePlaylist().items, Items{tone});
  // The singular message is worded differently from the plural "2 items pasted", so each form is
  // checked separately.
  EXPECT_NE(AllSaid(Spoken()).find("Pasted 1 item"), std::string::npos);
}

TEST_F(OpenCommandsTest, PasteOfNothingPlayableKeepsTheList) {
  // Text with nothing playable and an empty clipboard both keep the list and give the same
  // message.
  QGuiApplication::clipboard()->setText(QStringLiteral("just words\nHTTP://upper.example/\n"));
  CommandPasteFromClipboard();
  EXPECT_EQ(ThePlaylist().items, Items{"/earlier/item.mp3"});
  EXPECT_EQ(AllSaid(Spoken()), "No media in clipboard|");

  QGuiApplication::clipboard()->clear();
  CommandPasteFromClipboard();
  EXPECT_EQ(AllSaid(Spoken()), "No media in clipboard|");
}

}  // namespace
}  // namespace kestrel::test
