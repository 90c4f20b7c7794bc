/*
 * Checks the tag lookup helpers against tag blocks supplied as a map instead of read from a
 * channel. It covers which block answers a field name first, RIFF INFO ids and ID3v2 user text
 * frames, and how stream headers and the StreamTitle metadata split into title, artist, station
 * and bitrate.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "engine/tag_lookup.h"
#include "tags/tag_test_bytes.h"

namespace kestrel {
namespace {

using namespace std::string_literals;
using test::Frame;
using test::Id3v2Tag;
using test::MixedEncodingTag;

// Blocks handed in by the test instead of a channel.
TagBlockFetch Blocks(std::map<audio::TagBlock, std::string> blocks) {
  // The lambda owns its copy of the map; a block missing from the map reads as absent, as it would
  // for a channel without that block.
  return [blocks = std::move(blocks)](audio::TagBlock block) -> std::optional<std::string> {
    const auto found = blocks.find(block);
    if (found == blocks.end()) return std::nullopt;
    return found->second;
  };
}

TEST(GetTagTest, SourcesAreConsultedInOrder) {
  using audio::TagBlock;
  const std::string id3 = MixedEncodingTag(4);
  // The lists come before ID3v2; ID3v2 before stream headers.
  const auto fetch = Blocks({{TagBlock::kMp4, "title=From MP4\0\0"s},
                             {TagBlock::kVorbis, "ALBUM=From Vorbis\0\0"s},
                             {TagBlock::kId3v2, id3},
                             {TagBlock::kIcy, "icy-name:Station\0icy-genre:Talk\0\0"s}});
  // Field names match in any case, so "album" finds ALBUM in the Vorbis list.
  EXPECT_EQ(GetTagFrom(fetch, "TITLE"), "From MP4");
  EXPECT_EQ(GetTagFrom(fetch, "album"), "From Vorbis");
  // Fields missing from the MP4 and Vorbis lists fall through to the ID3v2 tag; DATE and
  // DESCRIPTION are in no block, so they read empty.
  EXPECT_EQ(GetTagFrom(fetch, "ARTIST"), "Band");
  EXPECT_EQ(GetTagFrom(fetch, "GENRE"), "Rock");
  EXPECT_EQ(GetTagFrom(fetch, "TRACKNUMBER"), "5/12");
  EXPECT_EQ(GetTagFrom(fetch, "COMMENT"), "Live recording");
  EXPECT_EQ(GetTagFrom(fetch, "DATE"), "");
  EXPECT_EQ(GetTagFrom(fetch, "DESCRIPTION"), "");
}

TEST(GetTagTest, RiffInfoItemIdsAndUserTexts) {
  using audio::TagBlock;
  const auto riff = Blocks({{TagBlock::kRiffInfo, "INAM=Wave Title\0IART=Wave Artist\0\0"s}});
  // The four-letter INFO ids are looked up under the common field names.
  EXPECT_EQ(GetTagFrom(riff, "TITLE"), "Wave Title");
  EXPECT_EQ(GetTagFrom(riff, "ARTIST"), "Wave Artist");
  // What the ffmpeg program writes for a comment in an MP3: a TXXX frame named "comment".
  const auto txxx = Blocks({{TagBlock::kId3v2, Id3v2Tag(4, Frame(4, "TXXX", "\x03" "comment\0Hi"s))}});
  EXPECT_EQ(GetTagFrom(txxx, "COMMENT"), "Hi");
}

TEST(GetTagTest, StreamHeadersAndTitles) {
  using audio::TagBlock;
  const auto radio = Blocks({{TagBlock::kIcy, "ICY 200 OK\0icy-name:Radio X\0icy-genre:Pop\0icy-br:128\0\0"s},
                             {TagBlock::kMeta, "StreamTitle='Daft Punk - One More Time';"s}});
  // With a stream title, TITLE and ARTIST are its parts after and before " - ", while
  // GetStreamTitleFrom keeps it whole.
  EXPECT_EQ(GetTagFrom(radio, "TITLE"), "One More Time");
  EXPECT_EQ(GetTagFrom(radio, "ARTIST"), "Daft Punk");
  EXPECT_EQ(GetTagFrom(radio, "GENRE"), "Pop");
  EXPECT_EQ(GetStreamTitleFrom(radio), "Daft Punk - One More Time");
  EXPECT_EQ(GetStationNameFrom(radio), "Radio X");
  EXPECT_EQ(GetStationBitrateFrom(radio), 128);

  // Without a stream title, the station's name stands for the title.
  const auto quiet = Blocks({{TagBlock::kIcy, "icy-name:Radio X\0\0"s}, {TagBlock::kMeta, "StreamTitle='';"s}});
  EXPECT_EQ(GetTagFrom(quiet, "TITLE"), "Radio X");
  EXPECT_EQ(GetTagFrom(quiet, "ARTIST"), "");
  EXPECT_EQ(GetStreamTitleFrom(quiet), "");

  // An HTTP header block is read like an icy one, and a bitrate that is not a number gives 0.
  const auto http = Blocks({{TagBlock::kHttp, "HTTP/1.1 200 OK\0icy-name:Web Radio\0icy-genre:Rock\0icy-br:bad\0\0"s}});
  EXPECT_EQ(GetTagFrom(http, "TITLE"), "Web Radio");
  EXPECT_EQ(GetTagFrom(http, "GENRE"), "Rock");
  EXPECT_EQ(GetTagFrom(http, "ARTIST"), "");
  EXPECT_EQ(GetStationBitrateFrom(http), 0);
}

}  // namespace
}  // namespace kestrel
