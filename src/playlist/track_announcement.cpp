/*
 * Builds and speaks the announcement for the track now playing. The text takes the first of these
 * that is not empty: the stream title; "artist - title" from the tags, with ID3v1 filling in when
 * the title tag is empty; the bare title; and last the item's file name. AnnounceCurrentTrack
 * reads the tags from the metadata channel, or the output stream when there is none. After
 * speaking, it records the stream title it spoke.
 */
#include "playlist/track_announcement.h"

#include <utility>

#include "base/text_scan.h"
#include "base/utf8.h"
#include "engine/media_item.h"
#include "engine/stream_metadata.h"
#include "engine/tag_lookup.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "speech/speech.h"

namespace kestrel {
namespace {

constexpr std::size_t kLongestSpokenName = 511;  // what a 512-byte buffer holds
constexpr std::size_t kId3v1Size = 128;

// Text of an ID3v1 field: up to the first NUL, trailing blanks dropped, read as Latin-1 when it
// is not UTF-8.
std::string Id3v1Field(std::string_view block, std::size_t offset) {
  // Anything shorter than the full 128-byte block, or not starting with "TAG", yields an empty
  // field. The caller then falls back to the next choice.
  if (block.size() < kId3v1Size || block.substr(0, 3) != "TAG") return {};
  // Each field is a fixed 30-byte slot; the caller passes 3 for the title and 33 for the artist.
  std::string_view field = block.substr(offset, 30);
  field = field.substr(0, field.find('\0'));
  field = TrimTrailing(field, " ");
  if (IsValidUtf8(field)) return std::string(field);
  std::string text;
  for (const unsigned char c : field) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      // A Latin-1 byte of 0x80 or above becomes two UTF-8 bytes. For example, 0xE9 gives 0xC0|3 =
      // 0xC3, then 0x80|0x29 = 0xA9.
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

// Cut to at most `limit` bytes without splitting a character.
std::string CutUtf8(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

}  // namespace

std::string TrackAnnouncementText(const TrackTags& tags, std::string_view item) {
  if (!tags.stream_title.empty()) return tags.stream_title;
  std::string title = tags.title;
  std::string artist = tags.artist;
  // ID3v1 is consulted only when the title tag is empty. A file with an artist tag but no title
  // tag pairs that artist with the ID3v1 title.
  if (title.empty()) {
    title = Id3v1Field(tags.id3v1, 3);
    if (artist.empty()) artist = Id3v1Field(tags.id3v1, 33);
  }
  if (!title.empty() && !artist.empty()) return artist + " - " + title;
  if (!title.empty()) return title;
  return CutUtf8(FileNameOf(item), kLongestSpokenName);
}

TrackTags ReadTrackTags(audio::Handle channel) {
  TrackTags tags;
  tags.stream_title = GetStreamTitle(channel);
  tags.title = GetTag(channel, "TITLE");
  tags.artist = GetTag(channel, "ARTIST");
  if (const auto id3v1 = audio::GetTags(channel, audio::TagBlock::kId3v1)) tags.id3v1 = *id3v1;
  return tags;
}

void AnnounceCurrentTrack() {
  const PlayerState& state = ThePlayerState();
  // A channel of 0 means nothing is playing. An index outside the list also leaves nothing to
  // name, so nothing is spoken.
  const audio::Handle channel = state.meta_channel != 0 ? state.meta_channel : state.output_stream;
  const Playlist& playlist = ThePlaylist();
  if (channel == 0 || playlist.current_index < 0 ||
      playlist.current_index >= static_cast<int>(playlist.items.size())) {
    return;
  }
  const TrackTags tags = ReadTrackTags(channel);
  Speak(TrackAnnouncementText(tags,
                              playlist.items[static_cast<std::size_t>(playlist.current_index)]));
  // The stream's first title report would say the same again.
  NoteAnnouncedStreamTitle(channel, tags.stream_title);
}

}  // namespace kestrel
