/*
 * Builds the text for one track-info field of the current item in two forms: a spoken sentence
 * with translated prefixes and a plain value for display. Each text field reads the tag channel's
 * named tags first and falls back to the ID3v1 block. An empty string means absent throughout.
 * Bitrate, duration and file name come from the output stream, the tempo processor and the
 * playlist's current item instead. SpokenTrackInfo answers those three before it checks the tag
 * channel; ShownTrackInfo checks the tag channel first for every field.
 */
#include "engine/tag_track_info.h"

#include <optional>

#include "audio/audio.h"
#include "engine/media_item.h"
#include "engine/tag_info_texts.h"
#include "engine/tag_lookup.h"
#include "i18n/translate.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "speech/speech.h"
#include "tags/tag_id3v1.h"
#include "tags/tag_text.h"
#include "tags/time_text.h"
#include "tempo/current_tempo_processor.h"

namespace kestrel {
namespace {

// The audio layer decodes every source to 32-bit float.
constexpr int kDecodedSampleBits = 32;

// The first named tag that has a value.
std::string FirstTag(audio::Handle channel, std::initializer_list<std::string_view> names) {
  // Names are tried in order and the first non-empty value wins: with {"DATE", "YEAR"}, an empty
  // DATE and a YEAR of "1999" give "1999". If every name is empty, or there are no names, the
  // result is an empty string.
  for (const std::string_view name : names) {
    if (std::string value = GetTag(channel, name); !value.empty()) return value;
  }
  return {};
}

// The tags, then the ID3v1 field, for one of the text fields.
std::string TagOrId3v1(audio::Handle channel, std::initializer_list<std::string_view> names,
                       std::string id3v1::Fields::*field) {
  if (std::string value = FirstTag(channel, names); !value.empty()) return value;
  // The pointer to member picks which ID3v1 field to read. When the channel has no ID3v1 block,
  // the result is empty.
  const auto fields = GetId3v1(channel);
  return fields ? (*fields).*field : std::string();
}

std::string ArtistValue(audio::Handle channel) {
  return TagOrId3v1(channel, {"ARTIST"}, &id3v1::Fields::artist);
}
std::string AlbumValue(audio::Handle channel) {
  return TagOrId3v1(channel, {"ALBUM"}, &id3v1::Fields::album);
}
std::string YearValue(audio::Handle channel) {
  std::string year = TagOrId3v1(channel, {"DATE", "YEAR"}, &id3v1::Fields::year);
  // Trailing blanks are cut, so a padded "1999  " reads "1999". A year made only of blanks becomes
  // empty and so counts as missing.
  return std::string(tag_text::TrimTrailingBlanks(year));
}
std::string CommentValue(audio::Handle channel) {
  return TagOrId3v1(channel, {"COMMENT", "DESCRIPTION"}, &id3v1::Fields::comment);
}

std::string TrackValue(audio::Handle channel) {
  if (std::string track = FirstTag(channel, {"TRACKNUMBER", "TRACK"}); !track.empty()) return track;
  const auto fields = GetId3v1(channel);
  // An ID3v1 track number of 0 or below counts as missing, not as "0".
  return fields && fields->track > 0 ? std::to_string(fields->track) : std::string();
}

std::string GenreValue(audio::Handle channel) {
  if (std::string genre = GetTag(channel, "GENRE"); !genre.empty()) return genre;
  const auto fields = GetId3v1(channel);
  // The ID3v1 genre is stored as a number, and GenreName turns it into a text.
  return fields ? std::string(id3v1::GenreName(fields->genre)) : std::string();
}

std::string TitleValue(audio::Handle channel) {
  // A stream title wins over the tags, so a stream reports what it is playing now.
  if (std::string stream_title = GetStreamTitle(channel); !stream_title.empty()) return stream_title;
  std::string title = GetTag(channel, "TITLE");
  std::string artist = GetTag(channel, "ARTIST");
  // Title and artist are each filled from ID3v1 only when their own tag is empty. Example: TITLE
  // "Song" with no ARTIST tag and an ID3v1 artist "Band" gives "Band - Song".
  if (title.empty() || artist.empty()) {
    if (const auto fields = GetId3v1(channel)) {
      if (title.empty()) title = fields->title;
      if (artist.empty()) artist = fields->artist;
    }
  }
  if (!artist.empty() && !title.empty()) return artist + " - " + title;
  // With only one of the two, that one alone is returned; with neither, the result is empty.
  return title.empty() ? artist : title;
}

// The playlist's current item, when there is one.
std::optional<std::string> CurrentItem() {
  const Playlist& playlist = ThePlaylist();
  // An index of -1, or one past the end of the list, means there is no current item.
  if (playlist.current_index < 0 ||
      playlist.current_index >= static_cast<int>(playlist.items.size())) {
    return std::nullopt;
  }
  return playlist.items[static_cast<std::size_t>(playlist.current_index)];
}

// A value with its translated prefix, or the translated text for its absence.
std::string Prefixed(std::string_view prefix, const std::string& value, std::string_view missing) {
  // Only the prefix and the missing text are translated; the value is appended as it is. Example:
  // "Year: " with "1999" gives the translated prefix followed by "1999".
  return value.empty() ? Translate(missing) : Translate(prefix) + value;
}

std::string SpokenFormat() {
  const audio::Handle output = ThePlayerState().output_stream;
  if (output == 0) return Translate("Nothing playing");
  // Sample rate and channels come from the output stream, but the bitrate comes from the tag
  // channel.
  audio::ChannelInfo info;
  if (!audio::GetInfo(output, &info)) return Translate("Cannot get info");
  const audio::Handle channel = TagChannel();
  float bitrate = 0;
  // If the attribute cannot be read, or is not above 0 (NaN included), the station's bitrate is
  // used instead.
  if (!audio::GetAttribute(channel, audio::Attribute::kBitrate, &bitrate) || !(bitrate > 0)) {
    bitrate = static_cast<float>(GetStationBitrate(channel));
  }
  return SpokenFormatText(bitrate, info.sample_rate, info.channels, kDecodedSampleBits);
}

// The length of what plays in seconds when it is known and above 0.
std::optional<double> ProcessorLength() {
  const TempoProcessor& processor = GetTempoProcessor();
  if (!processor.IsActive()) return std::nullopt;
  // A length of 0, a negative length or NaN all give nullopt.
  const double length = processor.GetLengthSeconds();
  return length > 0 ? std::optional<double>(length) : std::nullopt;
}

std::string SpokenDuration() {
  if (ThePlayerState().output_stream == 0) return Translate("Nothing playing");
  if (const auto length = ProcessorLength()) return SpokenDurationText(*length);
  const auto item = CurrentItem();
  // With no known length, a URL item is reported as a live stream; anything else is reported as of
  // unknown duration.
  return Translate(item && IsUrlItem(*item) ? "Live stream" : "Unknown duration");
}

std::string SpokenFileName() {
  const auto item = CurrentItem();
  // Both the tag channel and a current item are needed.
  if (TagChannel() == 0 || !item) return Translate("Nothing playing");
  if (IsUrlItem(*item)) return Translate("URL: ") + *item;
  return Translate("Filename: ") + std::string(FileNameOf(*item));
}

std::string ShownFormat(audio::Handle channel) {
  float bitrate = 0;
  audio::ChannelInfo info;
  // Bitrate and format are both read from the same channel. If either read fails, the whole text
  // is "Unknown bitrate"; there is no station fallback here.
  if (!audio::GetAttribute(channel, audio::Attribute::kBitrate, &bitrate) ||
      !audio::GetInfo(channel, &info)) {
    return Translate("Unknown bitrate");
  }
  return ShownFormatText(bitrate, info.sample_rate, info.channels);
}

std::string ShownDuration(audio::Handle channel) {
  if (const auto length = ProcessorLength()) return TimeText(*length);
  // Without a processor length, the channel's length in bytes is converted to seconds. A byte
  // count or a result that is not above 0 falls through to "Unknown duration".
  const std::int64_t bytes = audio::GetLength(channel);
  if (bytes > 0) {
    const double seconds = audio::BytesToSeconds(channel, bytes);
    if (seconds > 0) return TimeText(seconds);
  }
  return Translate("Unknown duration");
}

// The value is shown untranslated; only the text for its absence is translated.
std::string OrMissing(const std::string& value, std::string_view missing) {
  return value.empty() ? Translate(missing) : value;
}

}  // namespace

std::string CurrentTitleText() {
  const audio::Handle channel = TagChannel();
  // Without a tag channel this gives an empty string, not "Nothing playing".
  return channel == 0 ? std::string() : TitleValue(channel);
}

std::string SpokenTrackInfo(TrackInfoField field) {
  // These three fields don't need the tag channel, so they are answered before it is checked.
  switch (field) {
    case TrackInfoField::kBitrate: return SpokenFormat();
    case TrackInfoField::kDuration: return SpokenDuration();
    case TrackInfoField::kFileName: return SpokenFileName();
    default: break;
  }
  const audio::Handle channel = TagChannel();
  if (channel == 0) return Translate("Nothing playing");
  switch (field) {
    case TrackInfoField::kTitle: return OrMissing(TitleValue(channel), "No title");
    case TrackInfoField::kArtist: return Prefixed("Artist: ", ArtistValue(channel), "No artist");
    case TrackInfoField::kAlbum: {
      // The album tag wins. Otherwise the station name is used with a "Station: " prefix, and "No
      // album" only when both are empty.
      if (std::string album = AlbumValue(channel); !album.empty()) {
        return Translate("Album: ") + album;
      }
      return Prefixed("Station: ", GetStationName(channel), "No album");
    }
    case TrackInfoField::kYear: return Prefixed("Year: ", YearValue(channel), "No year");
    case TrackInfoField::kTrack: return Prefixed("Track: ", TrackValue(channel), "No track number");
    case TrackInfoField::kGenre: return Prefixed("Genre: ", GenreValue(channel), "No genre");
    case TrackInfoField::kComment: return Prefixed("Comment: ", CommentValue(channel), "No comment");
    // kBitrate, kDuration and kFileName have already returned; only a field not listed here
    // reaches this line and gives an empty string.
    default: return {};
  }
}

void SpeakTrackInfo(TrackInfoField field) { Speak(SpokenTrackInfo(field), true); }

std::string ShownTrackInfo(TrackInfoField field) {
  const audio::Handle channel = TagChannel();
  if (channel == 0) return Translate("Nothing playing");
  switch (field) {
    case TrackInfoField::kTitle: return OrMissing(TitleValue(channel), "No title");
    case TrackInfoField::kArtist: return OrMissing(ArtistValue(channel), "No artist");
    // For display, a station name stands in for the album without any prefix.
    case TrackInfoField::kAlbum: {
      std::string album = AlbumValue(channel);
      if (album.empty()) album = GetStationName(channel);
      return OrMissing(album, "No album");
    }
    case TrackInfoField::kYear: return OrMissing(YearValue(channel), "No year");
    case TrackInfoField::kTrack: return OrMissing(TrackValue(channel), "No track");
    case TrackInfoField::kGenre: return OrMissing(GenreValue(channel), "No genre");
    case TrackInfoField::kComment: return OrMissing(CommentValue(channel), "No comment");
    // Unlike the spoken form, bitrate and duration are read from the tag channel here.
    case TrackInfoField::kBitrate: return ShownFormat(channel);
    case TrackInfoField::kDuration: return ShownDuration(channel);
    case TrackInfoField::kFileName: {
      const auto item = CurrentItem();
      if (!item) return Translate("Nothing playing");
      // A URL is shown whole; a file is shown by its name only.
      return IsUrlItem(*item) ? *item : std::string(FileNameOf(*item));
    }
  }
  // Reached only for a field outside the switch.
  return {};
}

// Captions are plain English and are not passed through Translate.
const char* TrackInfoCaption(TrackInfoField field) {
  switch (field) {
    case TrackInfoField::kTitle: return "Title";
    case TrackInfoField::kArtist: return "Artist";
    case TrackInfoField::kAlbum: return "Album";
    case TrackInfoField::kYear: return "Year";
    case TrackInfoField::kTrack: return "Track";
    case TrackInfoField::kGenre: return "Genre";
    case TrackInfoField::kComment: return "Comment";
    case TrackInfoField::kBitrate: return "Bitrate";
    case TrackInfoField::kDuration: return "Duration";
    case TrackInfoField::kFileName: return "Filename";
  }
  return "";
}

}  // namespace kestrel
