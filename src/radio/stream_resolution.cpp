/*
 * Turns a station result into playable stream addresses. Addresses ending in .m3u, .m3u8 or .pls
 * count as playlists: they are fetched and read, a playlist naming another playlist is followed up
 * to kMostPlaylistFetches times, and an HLS playlist is returned as it is. ListStationStreams
 * gathers the stream-menu choices per directory, from the TuneIn listing, the iHeartRadio station
 * record or the radio-browser address, then resolves any playlist left among them.
 */
#include "radio/stream_resolution.h"

#include <algorithm>

#include "base/text_scan.h"
#include "base/utf8.h"
#include "net/http.h"
#include "radio/answer_scan.h"

namespace kestrel {
namespace {

constexpr std::string_view kLineEnds = "\r\n";

// Calls `visit` with each line (split at line feeds), blanks trimmed at the front and blanks and
// a carriage return at the end; stops when `visit` returns false.
template <typename Visit>
void ForEachTrimmedLine(std::string_view text, Visit visit) {
  // A text ending in a line feed yields no empty last line, since the loop stops once the text is
  // used up; "a\r\n  b \n" visits "a" and "b".
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    line = TrimTrailing(TrimLeading(line), " \t\r");
    if (!visit(line)) return;
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

// The value after `key` (found in the lower-cased copy) in the original text, to the line's end,
// blanks trimmed.
std::string PlsValue(std::string_view text, std::string_view lowered, std::string_view key) {
  // Offsets found in the lowered copy are used on the original text, which relies on lowering
  // keeping every byte in place; the value keeps its original case and ends at the first carriage
  // return or line feed.
  const std::size_t found = lowered.find(key);
  if (found == std::string_view::npos) return {};
  std::string_view value = text.substr(found + key.size());
  value = value.substr(0, value.find_first_of(kLineEnds));
  return std::string(Trim(value));
}

bool Seen(const std::vector<StreamChoice>& choices, std::string_view url) {
  return std::any_of(choices.begin(), choices.end(),
                     [url](const StreamChoice& choice) { return choice.url == url; });
}

std::string NumberedStream(int n) { return "Stream " + std::to_string(n); }

// The kinds of stream an iHeartRadio station lists, in the order they are offered.
struct IHeartStreamKind {
  const char* key;
  const char* label;
};
constexpr IHeartStreamKind kIHeartStreamKinds[] = {
    {"shoutcast_stream", "Shoutcast"},        {"secure_shoutcast_stream", "Shoutcast (Secure)"},
    {"pls_stream", "PLS"},                    {"hls_stream", "HLS"},
    {"stw_stream", "STW"},                    {"flv_stream", "FLV"},
    {"secure_pls_stream", "PLS (Secure)"},    {"secure_hls_stream", "HLS (Secure)"},
};

}  // namespace

bool IsPlaylistUrl(std::string_view url) {
  std::string path = AsciiLower(url.substr(0, url.find('?')));
  return (path.size() >= 5 && (path.ends_with(".m3u") || path.ends_with(".pls"))) ||
         (path.size() >= 6 && path.ends_with(".m3u8"));
}

bool IsHlsPlaylist(std::string_view answer) {
  // #EXT-X- tags mark HLS; a plain M3U with only #EXTINF lines does not match.
  return answer.find("#EXT-X-") != std::string_view::npos;
}

std::string FirstStreamInPlaylist(std::string_view answer) {
  const std::string lowered = AsciiLower(answer);
  // A PLS answer uses its File1 entry; failing that, the first uncommented line starting with http
  // is taken, and last an answer that is itself a bare address, cut at the first blank or line
  // end.
  if (lowered.find("[playlist]") != std::string::npos && lowered.find("file1=") != std::string::npos) {
    std::string first = PlsValue(answer, lowered, "file1=");
    if (!first.empty()) return first;
  }
  std::string found;
  ForEachTrimmedLine(answer, [&found](std::string_view line) {
    if (line.size() > 3 && line.front() != '#' && line.starts_with("http")) {
      found = line;
      return false;
    }
    return true;
  });
  if (!found.empty()) return found;
  if (answer.starts_with("http")) return std::string(answer.substr(0, answer.find_first_of("\r\n \t")));
  return {};
}

std::vector<StreamChoice> PlaylistStreamChoices(std::string_view answer) {
  std::vector<StreamChoice> choices;
  const std::string lowered = AsciiLower(answer);
  if (lowered.find("[playlist]") != std::string::npos) {
    // Every number is tried: PLS files written by hand often skip one.
    for (int n = 1; n <= kMostPlsChoices; ++n) {
      std::string url = PlsValue(answer, lowered, "file" + std::to_string(n) + "=");
      if (url.empty()) continue;
      std::string title = PlsValue(answer, lowered, "title" + std::to_string(n) + "=");
      choices.push_back({std::move(url), title.empty() ? NumberedStream(n) : std::move(title)});
    }
    if (!choices.empty()) return choices;
  }
  std::string title;
  int n = 1;
  ForEachTrimmedLine(answer, [&](std::string_view line) {
    // An #EXTINF title belongs to the next http line and is cleared after it; without one the
    // stream is named by its count, so the second address becomes "Stream 2". Other lines are
    // skipped.
    if (line.size() >= 8 && line.starts_with("#EXTINF:")) {
      const std::size_t comma = line.find(',');
      if (comma != std::string_view::npos && comma + 1 < line.size()) title = line.substr(comma + 1);
    } else if (line.size() < 4 || line.front() == '#') {
      // other directives, blank and short lines are no streams
    } else if (line.starts_with("http")) {
      choices.push_back({std::string(line), title.empty() ? NumberedStream(n) : title});
      title.clear();
      ++n;
    }
    return true;
  });
  return choices;
}

std::vector<StreamChoice> ReadIHeartStreamChoices(std::string_view answer) {
  std::vector<StreamChoice> choices;
  const std::size_t streams = answer.find("\"streams\"");
  if (streams == std::string_view::npos) return choices;
  const std::string_view rest = answer.substr(streams);
  // Kinds are looked up from the "streams" key on, in table order; an address already listed under
  // an earlier kind is not added again.
  for (const IHeartStreamKind& kind : kIHeartStreamKinds) {
    std::string url = UnescapeJsonSlashes(StringField(rest, kind.key));
    if (!url.empty() && !Seen(choices, url)) choices.push_back({std::move(url), kind.label});
  }
  return choices;
}

std::string ResolvePlaylistUrl(const std::string& url) {
  std::string playlist = url;
  // Each turn fetches one playlist: a.pls naming b.m3u, which names a stream, takes two fetches
  // and returns the stream. An empty fetch or a playlist with no stream gives an empty result; at
  // the fetch limit the last address is returned even if it is still a playlist.
  for (int fetch = 1;; ++fetch) {
    const std::string answer = FetchText(playlist);
    if (answer.empty()) return {};
    // A live stream cut into segments: the stream player follows the playlist itself, where its
    // first segment alone would play a few seconds and stop.
    if (IsHlsPlaylist(answer)) return playlist;
    std::string stream = FirstStreamInPlaylist(answer);
    if (stream.empty()) return {};
    if (!IsPlaylistUrl(stream) || fetch >= kMostPlaylistFetches) return stream;
    playlist = std::move(stream);
  }
}

std::string ResolveStationUrl(const StationResult& result) {
  if (result.url.empty() || !IsPlaylistUrl(result.url)) return result.url;
  std::string resolved = ResolvePlaylistUrl(result.url);
  // A failed resolution falls back to the station's own address.
  return resolved.empty() ? result.url : resolved;
}

std::vector<StreamChoice> ListStationStreams(const StationResult& result) {
  std::vector<StreamChoice> choices;
  if (result.source == StationSource::kTuneIn) {
    const std::string answer = FetchText(result.url);
    if (answer.empty()) return choices;
    if (IsHlsPlaylist(answer)) return {{result.url, "HLS"}};
    std::vector<StreamChoice> read = PlaylistStreamChoices(answer);
    // A listing that is one playlist address is fetched once more and its streams appended; then
    // playlist addresses and repeats are dropped, so the loop below resolves nothing for TuneIn.
    if (read.size() == 1 && IsPlaylistUrl(read.front().url)) {
      std::vector<StreamChoice> inner = PlaylistStreamChoices(FetchText(read.front().url));
      read.insert(read.end(), inner.begin(), inner.end());
    }
    for (StreamChoice& choice : read) {
      if (!IsPlaylistUrl(choice.url) && !Seen(choices, choice.url)) choices.push_back(std::move(choice));
    }
  } else if (result.source == StationSource::kIHeart) {
    choices = ReadIHeartStreamChoices(
        FetchText(std::string(kIHeartBase) + IHeartStationTarget(result.id), kIHeartAcceptHeader));
  } else if (!result.url.empty()) {
    choices.push_back({result.url, "Stream"});
  }
  for (StreamChoice& choice : choices) {
    if (!IsPlaylistUrl(choice.url)) continue;
    std::string resolved = ResolvePlaylistUrl(choice.url);
    // A playlist that fails to resolve keeps its own address rather than losing the choice.
    if (!resolved.empty()) choice.url = std::move(resolved);
  }
  return choices;
}

}  // namespace kestrel
