#include "storage/database.h"
#include "storage/database_statement.h"

// The episode files the podcast window has planned, each with the address it is downloaded
// from. A title is not an identity (feeds reuse "Trailer" and "Bonus"), so whether an episode is
// already on disk is looked up here by its address.
namespace kestrel {

using database::Statement;

bool RecordEpisodeDownload(const std::string& url, const std::string& path) {
  Statement statement(
      "INSERT INTO podcast_downloads (path, url) VALUES (?, ?) "
      "ON CONFLICT(path) DO UPDATE SET url = excluded.url;");
  return statement.Bind(1, path).Bind(2, url).Run();
}

std::vector<std::string> EpisodeDownloadPaths(const std::string& url) {
  Statement statement("SELECT path FROM podcast_downloads WHERE url = ? ORDER BY path;");
  statement.Bind(1, url);
  std::vector<std::string> paths;
  while (statement.Step() == SQLITE_ROW) paths.push_back(statement.Text(0));
  return paths;
}

std::string EpisodeDownloadUrl(const std::string& path) {
  Statement statement("SELECT url FROM podcast_downloads WHERE path = ?;");
  if (statement.Bind(1, path).Step() == SQLITE_ROW) return statement.Text(0);
  return {};
}

}  // namespace kestrel
