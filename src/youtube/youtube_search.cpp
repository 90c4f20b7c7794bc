/*
 * Runs the slow network and yt-dlp work behind the YouTube window: searches page by page, playlist
 * listings and downloads into the user's folder. YouTubeSearch tries the Data API when a key is
 * set and falls back to yt-dlp. Each yt-dlp search lists from the first result again, so later
 * pages ask for 50 more results each time and keep only ids the caller does not know yet. yt-dlp
 * runs go through RunYtdlp with the current deadlines and the caller's called_off flag, and
 * TroubleOf turns the run's outcome into a RunTrouble.
 */
#include "youtube/youtube_search.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "base/xdg_user_dir.h"
#include "diag/logger.h"
#include "net/body_text.h"
#include "net/http.h"
#include "youtube/youtube_names.h"

namespace kestrel::youtube {
namespace {

namespace fs = std::filesystem;

// Checked in this order; the first of these names that exists is taken as the downloaded file.
constexpr std::array<const char*, 4> kDownloadExtensions = {".m4a", ".mp4", ".aac", ".mp3"};

// ok only when the API gave results, so an empty or failed answer lets the caller fall back to
// yt-dlp on a first page.
SearchPage ApiSearch(const SearchRequest& request) {
  SearchPage page;
  const std::string answer = FetchTextSecure(ApiSearchUrl(request.query, request.api_key, request.token_in));
  if (answer.empty()) return page;
  ApiPage read = ReadApiAnswer(answer);
  page.results = std::move(read.results);
  page.token_out = std::move(read.next_page_token);
  page.ok = !page.results.empty();
  return page;
}

// yt-dlp's listing of `target`; the results with ok when it ran and gave any, else the trouble.
SearchPage YtdlpListing(const std::string& target, const std::atomic<bool>* called_off) {
  SearchPage page;
  const ChildRunResult run = RunYtdlp(ListingArguments(target), CurrentYtdlpDeadlines().listing, called_off);
  // What came is used even when yt-dlp ended badly after printing some lines; a run ended by the
  // deadline or called off is not (its last line may be cut).
  if (run.started && !run.timed_out && !run.called_off) page.results = ReadYtdlpLines(BodyToText(run.output));
  // When any results came, the run's trouble is cleared. A run that started but gave nothing and
  // reported no trouble is marked Failed, so the window can tell the user something.
  page.trouble = TroubleOf(run);
  if (!page.results.empty()) page.trouble = RunTrouble::None;
  if (run.started && page.results.empty() && page.trouble == RunTrouble::None) page.trouble = RunTrouble::Failed;
  page.ok = !page.results.empty();
  return page;
}

std::string SearchTarget(const std::string& query, int count) {
  // Example: query "cats & dogs" with count 50 gives "ytsearch50:cats  dogs", because "&" is
  // stripped.
  return "ytsearch" + std::to_string(count) + ":" + SanitizeArgument(query);
}

}  // namespace

std::string EncodeQueryValue(std::string_view text) {
  // Each byte is encoded on its own. Example: a space becomes "%20", and "é" (UTF-8 bytes C3 A9)
  // becomes "%C3%A9".
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (kept) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string ApiSearchUrl(const std::string& query, const std::string& api_key, const std::string& page_token) {
  std::string url = std::string("https://") + kDataApiHost +
                    "/youtube/v3/search?part=snippet&type=video&maxResults=25&q=" + EncodeQueryValue(query) +
                    "&key=" + EncodeQueryValue(api_key);
  if (!page_token.empty()) url += "&pageToken=" + EncodeQueryValue(page_token);
  return url;
}

SearchPage YouTubeSearch(const SearchRequest& request, const std::atomic<bool>* called_off) {
  LogText("YT", std::string("YouTubeSearch called; HasApiKey: ") + (request.api_key.empty() ? "no" : "yes") +
                    "; IsYtdlpAvailable: " + (IsYtdlpAvailable() ? "yes" : "no"));
  const bool first_page = request.token_in.empty();
  // An API page token (not empty and not "ytdlp") that the API fails to answer ends the search
  // with an empty page. Only a first page falls through to yt-dlp.
  if (!request.api_key.empty() && request.token_in != kYtdlpPageToken) {
    SearchPage page = ApiSearch(request);
    if (page.ok) {
      LogText("YT", "API search succeeded");
      return page;
    }
    if (!first_page) {
      LogText("YT", "No search method available for this page");
      return {};
    }
  }
  // With no key, an API token cannot be followed, so an empty page comes back.
  if (!first_page && request.token_in != kYtdlpPageToken) return {};
  if (!IsYtdlpAvailable()) {
    LogText("YT", "No search method available");
    SearchPage none;
    none.trouble = RunTrouble::NotFound;
    return none;
  }
  if (first_page) {
    SearchPage page = YtdlpListing(SearchTarget(request.query, kYtdlpPageSize), called_off);
    page.requested_now = kYtdlpPageSize;
    // A next-page token is set only when all 50 results came. Fewer results mean yt-dlp has no
    // more to list.
    if (static_cast<int>(page.results.size()) >= kYtdlpPageSize) page.token_out = kYtdlpPageToken;
    return page;
  }
  // Example: with 50 already requested, yt-dlp is asked for 100. It lists the first 50 again, and
  // the known ids below filter them out.
  const int requested = request.requested_before + kYtdlpPageSize;
  SearchPage page = YtdlpListing(SearchTarget(request.query, requested), called_off);
  page.requested_now = requested;
  // These troubles end the page with ok false. Any other outcome is treated as answered, even with
  // no new results.
  if (page.trouble == RunTrouble::TimedOut || page.trouble == RunTrouble::CalledOff ||
      page.trouble == RunTrouble::NotFound) {
    page.ok = false;
    return page;
  }
  std::vector<SearchResult> fresh;
  // Inserting into a copy also removes duplicates within this page itself.
  std::set<std::string> seen = request.known_ids;
  for (SearchResult& result : page.results) {
    if (seen.insert(result.id).second) fresh.push_back(std::move(result));
  }
  page.results = std::move(fresh);
  // An empty page stops the paging by leaving token_out empty.
  page.token_out = page.results.empty() ? "" : kYtdlpPageToken;
  page.ok = true;
  page.trouble = RunTrouble::None;
  return page;
}

SearchPage LoadYouTubePlaylist(const std::string& playlist_id, const std::atomic<bool>* called_off) {
  if (!IsValidVideoId(playlist_id)) return {};
  SearchPage page = YtdlpListing(PlaylistUrl(playlist_id), called_off);
  // A playlist comes as a single page, so no token is passed on.
  page.token_out.clear();
  return page;
}

fs::path UserDownloadFolder() {
  const char* home_variable = std::getenv("HOME");
  // With HOME unset or empty, /tmp stands in as the home folder.
  const fs::path home = home_variable && *home_variable ? home_variable : "/tmp";
  fs::path downloads = AskXdgUserDir("DOWNLOAD");
  // xdg-user-dir answers the home folder itself when the desktop names no Downloads folder.
  if (downloads.empty() || downloads.lexically_normal() == home.lexically_normal()) downloads = home / "Downloads";
  const fs::path folder = downloads / "Kestrel" / "YouTube";
  std::error_code error;
  // Creation errors are ignored. The path is returned anyway, and a failed folder shows up later
  // as a failed download.
  fs::create_directories(folder, error);
  return folder;
}

UserDownload DownloadForUser(const std::string& id, const std::string& title, const std::atomic<bool>* called_off) {
  UserDownload download;
  if (!IsValidVideoId(id)) {
    download.trouble = RunTrouble::Failed;
    return download;
  }
  if (!IsYtdlpAvailable()) {
    download.trouble = RunTrouble::NotFound;
    return download;
  }
  const fs::path folder = UserDownloadFolder();
  const std::string name = SafeFileName(title);
  auto existing = [&]() -> std::optional<fs::path> {
    for (const char* extension : kDownloadExtensions) {
      fs::path candidate = folder / (name + extension);
      std::error_code error;
      if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
  };
  // Files present before the run are noted, so a file found afterwards can be told apart as new or
  // old.
  const std::optional<fs::path> before = existing();
  const ChildRunResult run = RunYtdlp(
      UserDownloadArguments(EscapeOutputTemplate((folder / name).string()) + ".%(ext)s", WatchUrl(id)),
      CurrentYtdlpDeadlines().download, called_off);
  download.trouble = TroubleOf(run);
  if (const std::optional<fs::path> after = existing()) {
    download.file = *after;
    download.newly_written = !before;
    // A file that is new clears any trouble the run reported. When the file was already there, the
    // run's trouble is kept but the file is still returned.
    if (download.newly_written) download.trouble = RunTrouble::None;
  }
  return download;
}

}  // namespace kestrel::youtube
