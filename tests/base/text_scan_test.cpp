#include "base/text_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"

namespace kestrel {
namespace {

using namespace std::string_literals;

TEST(TextScan, TrimsTheGivenCharactersAtEitherEnd) {
  EXPECT_EQ(Trim(" \t a b \t "), "a b");
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(Trim("x\r\n", "\r\n"), "x");
  EXPECT_EQ(TrimLeading("  a  "), "a  ");
  EXPECT_EQ(TrimTrailing("  a  "), "  a");
  EXPECT_EQ(TrimTrailing("year\0\0 "s, std::string_view(" \0", 2)), "year");
}

// Blocks as the stream readers keep them: CR LF lines from an ICY server, NUL-separated lines
// from the HTTP reader.
TEST(TextScan, HeaderValueFindsTheNamedLineBeforeTheEmptyOne) {
  const std::string icy = "ICY 200 OK\r\nicy-name:  Radio X \r\nICY-GENRE:\tJazz\r\n\r\nicy-url:late\r\n";
  EXPECT_EQ(HeaderValue(icy, "icy-name"), "Radio X");
  EXPECT_EQ(HeaderValue(icy, "icy-genre"), "Jazz");
  EXPECT_EQ(HeaderValue(icy, "icy-url"), "");
  EXPECT_EQ(HeaderValue(icy, "icy"), "");
  EXPECT_EQ(HeaderValue(icy, ""), "");
  const std::string nul_separated = "HTTP/1.1 200 OK\0Content-Type : audio/mpeg\0icy-metaint:16000\0\0"s;
  EXPECT_EQ(HeaderValue(nul_separated, "content-type"), "audio/mpeg");
  EXPECT_EQ(HeaderValue(nul_separated, "ICY-METAINT"), "16000");
}

// The address tests built on it are tested where the items are told apart (media_item_test,
// media_extensions_test).
TEST(TextScan, PrefixesIgnoreAsciiCase) {
  EXPECT_TRUE(StartsWithIgnoreAsciiCase("FILE:///x", "file://"));
  EXPECT_FALSE(StartsWithIgnoreAsciiCase("fil", "file"));
}

}  // namespace
}  // namespace kestrel
