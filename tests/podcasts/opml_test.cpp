// OPML lists as podcast programs export them (folders of outlines, lower-case attributes,
// missing names), the exact export, the size cap, and importing and exporting through the
// pickers.
#include "podcasts/opml.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "base/file_pickers.h"
#include "base/save_picker.h"
#include "podcasts/podcast_fixture.h"
#include "podcasts/subscriptions.h"

namespace kestrel::test {
namespace {

using namespace podcasts;

// Nested outlines, as players that keep folders write them.
constexpr const char* kNestedOpml = R"(<?xml version="1.0" encoding="utf-8"?>
<opml version="1.0">
  <head><title>My feeds</title></head>
  <body>
    <outline text="News" title="News">
      <outline type="rss" text="Morning &amp; Evening" xmlUrl="https://a.example/rss?x=1&amp;y=2" htmlUrl="https://a.example/"/>
      <outline type="rss" title="Only a title" xmlurl='https://b.example/feed'/>
    </outline>
    <outline text="No url here"/>
    <outline type="rss" xmlUrl="https://c.example/untitled"/>
    <outline text="Caf&#233; &#x263A;" xmlUrl="https://d.example/f"></outline>
    <outline text="unterminated" xmlUrl="https://e.example/
)";

// ScanOpml walks outlines at every depth in document order. Outlines without a feed address, such
// as the "News" folder and "No url here", give no entry. A missing text falls back to the title,
// then to an empty name. The lower-case xmlurl and the single-quoted value are still read.
// Entities and decimal or hex character references come back as UTF-8. The last outline, left
// unterminated, is dropped.
TEST(Opml, ReadsNestedOutlinesWithTheirAttributes) {
  const std::vector<OpmlEntry> expected = {
      {"Morning & Evening", "https://a.example/rss?x=1&y=2"},
      {"Only a title", "https://b.example/feed"},
      {"", "https://c.example/untitled"},
      {"Caf\xC3\xA9 \xE2\x98\xBA", "https://d.example/f"},
  };
  EXPECT_EQ(ScanOpml(kNestedOpml), expected);
  // A document with no outline elements gives an empty list rather than an error.
  EXPECT_TRUE(ScanOpml("<html><body>no outlines</body></html>").empty());
}

TEST(Opml, ExportIsExactAndReadsBack) {
  std::vector<PodcastSubscription> subscriptions(2);
  // The name holds all five XML special characters, and the expected text attribute escapes each
  // of them. In xmlUrl only the ampersand is escaped here; the apostrophes around 2 stay as
  // written.
  subscriptions[0].name = "Tom & Jerry's <Show> \"live\"";
  subscriptions[0].feed_url = "https://feeds.example.com/a?x=1&y='2'";
  // Non-ASCII UTF-8 in a name is written through unescaped.
  subscriptions[1].name = "S\xC3\xA8ries";
  subscriptions[1].feed_url = "https://b.example/rss";
  // The comparison is byte for byte: the leading UTF-8 byte order mark, the 2.0 version, the fixed
  // title and the two-space indentation are all part of the expected output.
  const std::string document = OpmlDocument(subscriptions);
  EXPECT_EQ(document,
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<opml version=\"2.0\">\n"
            "  <head>\n"
            "    <title>Kestrel Podcast Subscriptions</title>\n"
            "  </head>\n"
            "  <body>\n"
            "    <outline type=\"rss\" text=\"Tom &amp; Jerry&apos;s &lt;Show&gt; &quot;live&quot;\" "
            "xmlUrl=\"https://feeds.example.com/a?x=1&amp;y='2'\"/>\n"
            "    <outline type=\"rss\" text=\"S\xC3\xA8ries\" xmlUrl=\"https://b.example/rss\"/>\n"
            "  </body>\n"
            "</opml>\n");
  // The round trip gives back the same names and addresses.
  const std::vector<OpmlEntry> back = ScanOpml(document);
  // ScanOpml must step over the byte order mark and undo every escape OpmlDocument applied, &apos;
  // included, for both entries to come back equal.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], (OpmlEntry{subscriptions[0].name, subscriptions[0].feed_url}));
  EXPECT_EQ(back[1], (OpmlEntry{subscriptions[1].name, subscriptions[1].feed_url}));
}

TEST(Opml, FilesAreCappedAndDecodedByTheirDeclaration) {
  TempFolder folder;
  const auto latin1 = folder.Write("latin1.opml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><opml><body>"
                                                  "<outline text=\"S\xE8ries\" xmlUrl=\"https://x/f\"/></body></opml>");
  // The declaration says ISO-8859-1, so the single byte E8 in the file must come back as the
  // two-byte UTF-8 sequence C3 A8, not be passed through.
  EXPECT_EQ(ReadOpmlFile(latin1), (std::vector<OpmlEntry>{{"S\xC3\xA8ries", "https://x/f"}}));
  // An empty file and a file that does not exist both give an empty list, not a failure.
  EXPECT_TRUE(ReadOpmlFile(folder.Write("empty.opml", "")).empty());
  EXPECT_TRUE(ReadOpmlFile(folder.path() / "missing.opml").empty());
  const std::string outline = "<outline text=\"t\" xmlUrl=\"https://x/f\"/>\n";
  std::string big;
  while (big.size() < kMaxOpmlBytes) big += outline;
  big.resize(kMaxOpmlBytes);
  EXPECT_FALSE(ReadOpmlFile(folder.Write("at-cap.opml", big)).empty());
  // One byte over the cap and the whole file is refused, even though it holds the same outlines as
  // at-cap.opml, so the cap is inclusive.
  EXPECT_TRUE(ReadOpmlFile(folder.Write("over-cap.opml", big + "\n")).empty());
}

class OpmlImportExportTest : public PodcastTest {
 protected:
  // The pickers are reset before the base teardown so the lambdas, which capture this test's
  // paths, do not outlive it.
  void TearDown() override {
    SetOpenFilesPickerForTesting(nullptr);
    SetSaveFilePickerForTesting(nullptr);
    PodcastTest::TearDown();
  }
  void PickToOpen(const std::string& path) {
    // Besides answering, the lambda checks the caption and filters ImportOpml asks with. An empty
    // path answers with no files, which stands for Cancel.
    SetOpenFilesPickerForTesting([path](const FilePickerRequest& request) {
      EXPECT_EQ(request.caption, "Import OPML");
      EXPECT_EQ(request.filters, (std::vector<std::string>{"OPML Files (*.opml *.xml)", "All Files (*)"}));
      return path.empty() ? std::vector<std::string>{} : std::vector<std::string>{path};
    });
  }
  void PickToSave(const std::string& path) {
    SetSaveFilePickerForTesting([path](const SavePickerRequest& request) {
      EXPECT_EQ(request.caption, "Export OPML");
      EXPECT_EQ(request.default_name, "podcasts.opml");
      return path;
    });
  }
};

TEST_F(OpmlImportExportTest, ImportFetchesMissingNamesAndCountsSkippedFeeds) {
  server().Serve("/named-by-feed.rss", HttpResponse(200, Feed("Named By Its Feed")));
  // "Already" is subscribed beforehand, so its second listing as "Again" is the one skipped.
  AddSubscription("Already", FeedUrl("/already.rss"), "");
  // The four outlines are a named feed, a nameless feed whose name must come from fetching it, a
  // nameless feed the server does not serve, and a duplicate address.
  const std::string opml = "<opml><body><outline text=\"Listed\" xmlUrl=\"" + FeedUrl("/listed.rss") +
                           "\"/><outline xmlUrl=\"" + FeedUrl("/named-by-feed.rss") + "\"/>"
                           "<outline xmlUrl=\"" + FeedUrl("/gone.rss") + "\"/>"
                           "<outline text=\"Again\" xmlUrl=\"" + FeedUrl("/already.rss") + "\"/></body></opml>";
  PickToOpen(folder_.Write("list.opml", opml));
  int imported = -1;
  ImportOpml([&](int count) { imported = count; });
  DeliverAll();
  // The count is the three new addresses; the duplicate is not counted even though it is present
  // in the file.
  EXPECT_EQ(imported, 3);
  EXPECT_EQ(Spoken(), (std::vector<std::string>{"Importing feeds", "Imported 3 feeds, 1 skipped"}));
  // The unserved feed is still subscribed, under the name "Unknown Podcast".
  EXPECT_EQ(SubscriptionNames(), (std::vector<std::string>{"Already", "Listed", "Named By Its Feed", "Unknown Podcast"}));

  // The only outline has no xmlUrl, so the file yields no entries and only the not-found message
  // is spoken.
  PickToOpen(folder_.Write("nothing.opml", "<opml><body><outline text=\"x\"/></body></opml>"));
  ImportOpml();
  DeliverAll();
  EXPECT_EQ(Spoken(), std::vector<std::string>{"No feeds found in file"});

  PickToOpen("");  // Cancel
  ImportOpml();
  // There is no DeliverAll after Cancel, so the in-flight count is checked directly: no work was
  // started.
  EXPECT_EQ(PodcastWorkInFlight(), 0);
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(OpmlImportExportTest, ExportWritesTheFileWholeOrSaysItFailed) {
  ExportOpml();
  // This runs before any save picker is set in this test; with no subscriptions only the message
  // is heard.
  EXPECT_EQ(Spoken(), std::vector<std::string>{"No subscriptions to export"});

  AddSubscription("A & B", "https://a.example/feed", "");
  AddSubscription("C", "https://c.example/feed", "");
  const auto target = folder_.Write("podcasts.opml", "old content");
  PickToSave(target);
  ExportOpml();
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Exported 2 subscriptions"});
  // The expected bytes come from OpmlDocument over the stored list, so the exported file is
  // exactly the format pinned by ExportIsExactAndReadsBack.
  EXPECT_EQ(ReadWholeFile(target), OpmlDocument(ListSubscriptions()));

  // A folder that does not exist (the file cannot be made), and one that cannot be written (the
  // old file stays): nothing is announced as exported.
  PickToSave((folder_.path() / "gone" / "podcasts.opml").string());
  ExportOpml();
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Failed to write file"});
  // The failed export must not create the missing folder on its way.
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "gone"));
  const auto locked = folder_.path() / "locked";
  std::filesystem::create_directory(locked);
  const auto kept = folder_.Write("locked/podcasts.opml", "old content");
  // Mode 0500 takes write permission off the folder, so no file can be made or replaced in it. It
  // is set back to 0700 right after the export so the temporary folder can still be removed.
  chmod(locked.c_str(), 0500);
  PickToSave(kept);
  ExportOpml();
  chmod(locked.c_str(), 0700);
  // Root ignores permission bits, so there the write may succeed and the checks are skipped.
  if (geteuid() != 0) {
    EXPECT_EQ(Spoken(), std::vector<std::string>{"Failed to write file"});
    EXPECT_EQ(ReadWholeFile(kept), "old content");
  }

  PickToSave("");  // Cancel: nothing said
  ExportOpml();
  Spoken();
  PickToSave("");
  ExportOpml();
  EXPECT_TRUE(Spoken().empty());
}

}  // namespace
}  // namespace kestrel::test
