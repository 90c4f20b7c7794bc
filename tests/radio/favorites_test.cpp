// The radio favorites: playlist files read for their stations, the M3U export byte for byte,
// import into the store (duplicates skipped), moving a station, and the checks before the
// playing stream is added.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/file_pickers.h"
#include "base/save_picker.h"
#include "radio/favorite_commands.h"
#include "radio/favorites_file.h"
#include "radio/radio_store_fixture.h"
#include "storage/database.h"

namespace kestrel {
namespace {

using Stations = std::vector<std::pair<std::string, std::string>>;

// Each station is flattened into a (name, url) pair, so that a whole list can be compared in one
// expectation.
Stations Pairs(const std::vector<FavoriteStation>& stations) {
  Stations pairs;
  for (const FavoriteStation& station : stations) pairs.emplace_back(station.name, station.url);
  return pairs;
}

TEST(FavoritesFileTest, M3uTitlesBelongToTheAddressThatFollows) {
  // The text mixes a byte-order mark, CRLF, LF and bare CR line ends, titles, a local path, an
  // #EXTINF without a comma, another directive, an ftp address and non-UTF-8 bytes.
  const std::string text =
      "\xEF\xBB\xBF#EXTM3U\r\n"
      "#EXTINF:-1,  Jazz FM\r\n"
      "http://a/jazz\r\n"
      "#EXTINF:-1,Two in a row\r\n"
      "http://a/first\r\n"
      "HTTPS://a/second  \t\r\n"
      "#EXTINF:-1,Dropped by a file\n"
      "/music/local.mp3\n"
      "http://a/after-local\n"
      "#EXTINF:no comma\n"
      "#EXTVLCOPT:network-caching=1000\n"
      "\t http://a/untitled\r"
      "ftp://a/not-a-station\n"
      "#EXTINF:-1,Caf\xE9 \xE0 Paris\n"  // Windows-1252
      "http://a/cafe";
  // A title goes only to the next line, so the second of two addresses in a row is named by its
  // own address, trimmed. The local path uses up "Dropped by a file" and is skipped. An #EXTINF
  // without a comma gives no title, the bare CR splits off the ftp line, which is dropped, and the
  // last title is converted to the UTF-8 bytes shown.
  EXPECT_EQ(Pairs(ReadFavoritesM3u(text)),
            (Stations{{"Jazz FM", "http://a/jazz"},
                      {"Two in a row", "http://a/first"},
                      {"HTTPS://a/second", "HTTPS://a/second"},
                      {"http://a/after-local", "http://a/after-local"},
                      {"http://a/untitled", "http://a/untitled"},
                      {"Caf\xC3\xA9 \xC3\xA0 Paris", "http://a/cafe"}}));
  EXPECT_TRUE(ReadFavoritesM3u("").empty());
  // Binary input with a NUL byte gives no stations.
  EXPECT_TRUE(ReadFavoritesM3u(std::string("\0\xFF\xFE", 3)).empty());
}

TEST(FavoritesFileTest, PlsStopsAtTheFirstGap) {
  const std::string text =
      "[Playlist]\r\nNumberOfEntries=4\r\nfile1=http://a/1\r\nTitle1=One\r\nFile2=/local/2.mp3\r\n"
      "File3=https://a/3\r\nTitle3=\r\nFile5=http://a/5\r\nTitle5=Five\r\nVersion=2\r\n";
  // The local File2 is skipped but reading goes on. File4 is absent, so File5 is never reached.
  // The empty Title3 leaves the address as the name.
  EXPECT_EQ(Pairs(ReadFavoritesPls(text)), (Stations{{"One", "http://a/1"}, {"https://a/3", "https://a/3"}}));
  // The reader is chosen by the file extension without regard to case. The same PLS text read as
  // M3U finds nothing, because its lines do not start with an address.
  EXPECT_EQ(Pairs(ReadFavoritesPlaylist("/x/list.PLS", text)).size(), 2u);
  EXPECT_EQ(Pairs(ReadFavoritesPlaylist("/x/list.m3u", text)).size(), 0u);
  // The address's non-UTF-8 bytes are converted to UTF-8, while the title, already UTF-8, is left
  // unchanged.
  EXPECT_EQ(Pairs(ReadFavoritesPls("[playlist]\nFile1=http://a/\xE9t\xE9\nTitle1=\xC3\xA9t\xC3\xA9\n")),
            (Stations{{"\xC3\xA9t\xC3\xA9", "http://a/\xC3\xA9t\xC3\xA9"}}));
}

TEST(FavoritesFileTest, ExportIsExactAndReadsBack) {
  std::vector<RadioFavorite> favorites(3);
  favorites[0].name = "Jazz FM";
  favorites[0].url = "http://a/jazz";
  favorites[1].name = "Caf\xC3\xA9 Nuit";
  favorites[1].url = "https://a/cafe?x=1&y=2";
  favorites[2].name = "Broken\r\nname";
  favorites[2].url = "http://a/3";
  const std::string text = FavoritesM3uText(favorites);
  // The export has a byte-order mark, #EXTM3U and CRLF line ends. The CR and the LF in the third
  // name each become a space, giving two spaces, and the '&' in the address is written raw.
  EXPECT_EQ(text,
            "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1,Jazz FM\r\nhttp://a/jazz\r\n#EXTINF:-1,Caf\xC3\xA9 Nuit\r\n"
            "https://a/cafe?x=1&y=2\r\n#EXTINF:-1,Broken  name\r\nhttp://a/3\r\n");
  EXPECT_EQ(Pairs(ReadFavoritesM3u(text)), (Stations{{"Jazz FM", "http://a/jazz"},
                                                    {"Caf\xC3\xA9 Nuit", "https://a/cafe?x=1&y=2"},
                                                    {"Broken  name", "http://a/3"}}));
}

// These tests run on RadioStoreTest's store, its temp_ folder, its spoken-message record and its
// playlist.
class FavoriteCommandsTest : public test::RadioStoreTest {};

TEST_F(FavoriteCommandsTest, ImportSkipsStoredAddressesAndCountsWhatItAdded) {
  AddRadioFavorite("Old", "HTTP://A/JAZZ");
  // Jazz's address differs from the stored one only in case, and Rock appears twice.
  const auto file = temp_.Write("list.m3u", "#EXTM3U\n#EXTINF:-1,Jazz\nhttp://a/jazz\n#EXTINF:-1,Rock\n"
                                            "http://a/rock\nhttp://a/rock\n");
  // Only Rock is added. Jazz matches the stored address without regard to case, and the second
  // Rock is skipped as a repeat.
  EXPECT_EQ(ImportFavoritesFile(file), 1);
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Imported 1 stations"}));
  EXPECT_EQ(ImportFavoritesFile(file), 0);  // the same file again adds nothing
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"No stations found to import"}));
  // A file that cannot be read counts as nothing found and gives the same message.
  EXPECT_EQ(ImportFavoritesFile((temp_.path() / "missing.m3u").string()), 0);
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"No stations found to import"}));
  // The stored name "Old" is kept and is not replaced by "Jazz".
  EXPECT_EQ(Names(), (std::vector<std::string>{"Old", "Rock"}));
}

TEST_F(FavoriteCommandsTest, ExportRoundTripsThroughImportByteForByte) {
  AddRadioFavorite("Zulu", "http://a/z");
  AddRadioFavorite("\xC3\x89t\xC3\xA9 FM", "https://a/e");
  AddRadioFavorite("alpha", "http://a/a");
  const auto file = temp_.path() / "out.m3u";
  SetSaveFilePickerForTesting([&](const SavePickerRequest& request) {
    EXPECT_EQ(request.default_name, "radio_favorites.m3u");
    return file.string();
  });
  const std::vector<RadioFavorite> stored = ListRadioFavorites();
  EXPECT_TRUE(ExportFavoritesToPicker(stored));
  // The picker is reset so that later tests do not reach this lambda, which refers to the local
  // file.
  SetSaveFilePickerForTesting(nullptr);
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Exported 3 stations"}));
  const std::string written = test::ReadWholeFile(file);
  EXPECT_EQ(written, FavoritesM3uText(stored));
  // ListRadioFavorites puts "alpha" before "Zulu", so the order is not plain byte order.
  EXPECT_TRUE(written.starts_with("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1,alpha\r\nhttp://a/a\r\n#EXTINF:-1,Zulu\r\n"));

  for (const RadioFavorite& favorite : stored) DeleteRadioFavorite(favorite.id);
  // After every favorite is deleted, importing the export restores all three.
  EXPECT_EQ(ImportFavoritesFile(file.string()), 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Zulu", "\xC3\x89t\xC3\xA9 FM"}));
  const auto again = temp_.path() / "again.m3u";
  EXPECT_TRUE(ExportFavoritesFile(again.string(), ListRadioFavorites()));
  // A second export, written straight to a path without the picker, matches the first byte for
  // byte.
  EXPECT_EQ(test::ReadWholeFile(again), written);
}

TEST_F(FavoriteCommandsTest, ExportThatCannotBeWrittenSaysSo) {
  // An empty list fails before any picker is shown.
  EXPECT_FALSE(ExportFavoritesToPicker({}));
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"No favorites to export"}));
  AddRadioFavorite("A", "http://a/a");
  const auto folder = temp_.path() / "not-a-file";
  std::filesystem::create_directories(folder);
  // A path that is a folder cannot be written.
  EXPECT_FALSE(ExportFavoritesFile(folder.string(), ListRadioFavorites()));
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Failed to write file"}));
  // Missing parent folders are not created.
  EXPECT_FALSE(ExportFavoritesFile((temp_.path() / "no/such/folder/x.m3u").string(), ListRadioFavorites()));
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Failed to write file"}));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(FavoriteCommandsTest, MovingNumbersEveryStationInItsNewOrder) {
  for (const char* name : {"A", "B", "C"}) AddRadioFavorite(name, std::string("http://a/") + name);
  std::vector<RadioFavorite> list = ListRadioFavorites();
  // With three stations, the targets -1 and 3 are out of range and refused.
  EXPECT_FALSE(MoveFavorite(list, 0, -1));
  EXPECT_FALSE(MoveFavorite(list, 2, 3));
  ASSERT_TRUE(MoveFavorite(list, 2, 1));
  list = ListRadioFavorites();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "B"}));
  // After a move, the sort_order values are renumbered from 1 in the new order.
  EXPECT_EQ(list[0].sort_order, 1);
  EXPECT_EQ(list[2].sort_order, 3);
  // The announcement names the moved station and the one now above it.
  EXPECT_EQ(MoveAnnouncement(list, 1), "C moved below A");
  ASSERT_TRUE(MoveFavorite(list, 1, 0));
  // At index 0 there is no station above, so the announcement says "moved to top".
  EXPECT_EQ(MoveAnnouncement(ListRadioFavorites(), 0), "C moved to top");
  // A station added later goes to the end of a hand-made order.
  AddRadioFavorite("0 first by name", "http://a/0");
  // "0 first by name" would sort first by name, but it is added after the hand-made order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"C", "A", "B", "0 first by name"}));
}

TEST_F(FavoriteCommandsTest, AddingThePlayingStreamChecksWhatPlays) {
  // With an empty playlist there is no stream to add.
  EXPECT_FALSE(PlayingStreamToAdd());
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"No stream playing"}));
  ThePlaylist().items = {"/music/song.mp3", "http://a/Live"};
  ThePlaylist().current_index = 0;
  EXPECT_FALSE(PlayingStreamToAdd());
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Not a stream"}));
  // The current item is a local file, so CurrentStreamItem is empty.
  EXPECT_EQ(CurrentStreamItem(), "");
  ThePlaylist().current_index = 1;
  // The stored address differs only in case and still counts as the same stream.
  AddRadioFavorite("Live", "HTTP://A/LIVE");
  EXPECT_FALSE(PlayingStreamToAdd());
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Stream already in favorites"}));
  DeleteRadioFavorite(ListRadioFavorites()[0].id);
  // Once it is deleted, the playing address is returned with the case it has in the playlist.
  EXPECT_EQ(PlayingStreamToAdd(), "http://a/Live");
  EXPECT_EQ(CurrentStreamItem(), "http://a/Live");
}

}  // namespace
}  // namespace kestrel
