/*
 * Playlist items become lines and read back. ItemAsLine keeps plain paths and addresses as typed,
 * a tab inside included. A local path with a line break, carriage return, other control character
 * or trailing blank becomes a file URL in which those, %, #, ?, DEL and non-ASCII bytes are
 * percent-encoded. Relative names, addresses, non-UTF-8 text and the empty item are refused when
 * they cannot stay as typed. ItemFromLine decodes only local file URLs through PathOfFileUrl, so
 * each line written reads back as the same item.
 */
#include "base/item_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace kestrel {
namespace {

struct LineCase {
  const char* name;
  std::string item;
  std::optional<std::string> line;
};

// Failure messages and case listings show only the case name, not the raw bytes of the item.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class ItemAsLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ItemAsLineTest, WritesWhatReadsBack) {
  const LineCase& c = GetParam();
  // An empty optional means the item cannot be written as a line at all.
  EXPECT_EQ(ItemAsLine(c.item), c.line);
  if (c.line) {
    EXPECT_EQ(ItemFromLine(*c.line), c.item) << "reads back as the same item";
  }
}

// Each instance is named after its case, so the names keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Items, ItemAsLineTest,
    ::testing::Values(
        LineCase{"plain_path", "/music/a b/caf\xC3\xA9.mp3", "/music/a b/caf\xC3\xA9.mp3"},
        LineCase{"address", "http://radio.example/live?x=1", "http://radio.example/live?x=1"},
        LineCase{"tab_inside", "/music/a\tb.mp3", "/music/a\tb.mp3"},
        LineCase{"line_break", "/music/two\nlines.mp3", "file:///music/two%0Alines.mp3"},
        LineCase{"carriage_return_and_percent", "/m/50%\r.mp3", "file:///m/50%25%0D.mp3"},
        LineCase{"blank_at_the_end", "/m/a.mp3 ", "file:///m/a.mp3%20"},
        LineCase{"tab_at_the_start_of_a_name", "/m/\tx\n", "file:///m/%09x%0A"},
        LineCase{"c1_control_and_accents", "/m/\xC2\x85\xC3\xA9", "file:///m/%C2%85%C3%A9"},
        LineCase{"delete_and_url_characters", "/m/#?\x7F", "file:///m/%23%3F%7F"},
        LineCase{"not_utf8_with_a_control_character", "/m/\xFF\x01.mp3", std::nullopt},
        LineCase{"relative_name_with_a_break", "a\nb.mp3", std::nullopt},
        LineCase{"address_with_a_break", "http://h/a\nb", std::nullopt},
        LineCase{"empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathOfFileUrl, ReadsLocalFileUrlsAsOtherPlayersWriteThem) {
  EXPECT_EQ(PathOfFileUrl("file:///music/My%20Music/a.mp3"), "/music/My Music/a.mp3");
  // The scheme is matched in any case, the host "localhost" counts as local, and %2F decodes to a
  // slash.
  EXPECT_EQ(PathOfFileUrl("FILE://localhost/m/a%2Fb"), "/m/a/b");
  EXPECT_EQ(PathOfFileUrl("file:///m/100%.mp3"), "/m/100%.mp3") << "a lone % stands for itself";
  EXPECT_EQ(PathOfFileUrl("file:///m/caf%c3%a9"), "/m/caf\xC3\xA9");
  // A host other than localhost is refused.
  EXPECT_EQ(PathOfFileUrl("file://server/share/a.mp3"), std::nullopt) << "another machine's file";
  // An encoded NUL is refused, as is a decoded byte sequence that is not UTF-8.
  EXPECT_EQ(PathOfFileUrl("file:///m/a%00b"), std::nullopt);
  EXPECT_EQ(PathOfFileUrl("file:///m/%FF"), std::nullopt) << "not UTF-8";
  EXPECT_EQ(PathOfFileUrl("http://h/a"), std::nullopt);
  EXPECT_EQ(PathOfFileUrl("/m/a.mp3"), std::nullopt);
  // A plain line is kept as typed, even when it holds %20.
  EXPECT_EQ(ItemFromLine("/m/a%20b.mp3"), "/m/a%20b.mp3") << "only file URLs are decoded";
  EXPECT_EQ(ItemFromLine("file://server/a"), "file://server/a");
}

// A tab, UTF-8 letters and the euro sign are text. C0 controls (LF, 0x01, NUL), DEL, and C1
// controls U+0080 and U+009F are found.
TEST(HoldsControlCharacter, FindsC0DeleteAndC1ButNotTabsOrText) {
  EXPECT_FALSE(HoldsControlCharacter("/m/a\tb \xC3\xA9\xE2\x82\xAC.mp3"));
  for (const std::string& text : {std::string("a\nb"), std::string("\x01"), std::string("a\x7F"),
                                 std::string("\xC2\x80"), std::string("x\xC2\x9F"), std::string("\0", 1)}) {
    EXPECT_TRUE(HoldsControlCharacter(text)) << text;
  }
  // U+00A0 is the first code point past the C1 range.
  EXPECT_FALSE(HoldsControlCharacter("\xC2\xA0")) << "a no-break space is text";
}

}  // namespace
}  // namespace kestrel
