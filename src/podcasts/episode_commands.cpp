/*
 * Handles spoken commands on lists of podcast episodes. LoadEpisodes fetches or refreshes a feed
 * and hands the episodes to a callback. A failure yields an empty list plus a report window.
 * PlayEpisodes replaces the playlist with each episode's downloaded file, or its address,
 * optionally waiting for the first episode's chapters first. The two download commands find the
 * downloads folder, plan downloads using the feed's credentials, queue them, and speak the
 * outcome.
 */
#include "podcasts/episode_commands.h"

#include <string>
#include <utility>

#include "downloads/download_manager.h"
#include "engine/chapter_store.h"
#include "playlist/replace_playlist.h"
#include "podcasts/episode_downloads.h"
#include "podcasts/episode_text.h"
#include "podcasts/feed_report_viewer.h"
#include "podcasts/podcast_speech.h"
#include "podcasts/subscriptions.h"
#include "storage/database.h"
#include "storage/settings.h"

namespace kestrel::podcasts {
namespace {

// What an episode plays from: the file its download left, else its address.
std::vector<std::string> PlaylistItems(const std::vector<Episode>& episodes) {
  std::vector<std::string> items;
  items.reserve(episodes.size());
  for (const Episode& episode : episodes) {
    std::string file = DownloadedEpisodeFile(episode.url);
    // An empty name from DownloadedEpisodeFile means the episode was not downloaded, so it streams
    // from its address.
    items.push_back(file.empty() ? episode.url : std::move(file));
  }
  return items;
}

void StartPlaying(std::vector<std::string> items, ChapterList chapters) {
  // The count is taken before `items` is moved into ReplacePlaylist.
  const int count = static_cast<int>(items.size());
  // Chapters are registered for the first item before ReplacePlaylist starts playing it. Only that
  // first episode gets chapters.
  if (!chapters.empty()) SetPendingChapters(items.front(), std::move(chapters));
  if (!ReplacePlaylist(std::move(items), 0)) return;
  if (count >= 2) {
    SayCount("Playing %d episodes", count);
  } else {
    Say("Playing");
  }
}

// The folder of this download, or nothing (said) when no downloads folder is set.
std::optional<std::filesystem::path> DownloadFolderFor(const PodcastSubscription* feed) {
  const Settings& settings = TheSettings();
  std::optional<std::filesystem::path> folder =
      EpisodeDownloadFolder(settings.downloads_path, settings.organize_by_feed, feed ? &feed->name : nullptr);
  if (!folder) Say("Please set a downloads folder in Options");
  return folder;
}

EpisodeDownloadPlan Plan(const std::vector<Episode>& episodes, const std::filesystem::path& folder,
                         const PodcastSubscription* feed) {
  // Without a feed the login is empty, so downloads are planned with no credentials.
  const SubscriptionCredentials login = feed ? GetSubscriptionCredentials(feed->id) : SubscriptionCredentials{};
  return PlanEpisodeDownloads(episodes, folder, login.user, login.password);
}

void SayBatch(const EpisodeDownloadPlan& plan) {
  const int planned = static_cast<int>(plan.planned.size());
  if (plan.skipped == 0) {
    SayCount("Downloading %d episodes", planned);
  } else {
    SayCount("Downloading %d episodes, %d skipped", planned, plan.skipped);
  }
}

}  // namespace

WorkTicket LoadEpisodes(const PodcastSubscription& subscription, bool touch,
                        std::function<void(std::vector<Episode>&)> loaded) {
  Say("Loading episodes");
  auto done = [loaded = std::move(loaded)](FeedAnswer& answer) {
    // A failed answer reaches the callback with an empty list, so callers never see partial
    // episodes.
    if (!answer.ok) answer.episodes.clear();
    if (loaded) loaded(answer.episodes);
    if (answer.ok) {
      SayCount("%d episodes", static_cast<int>(answer.episodes.size()));
    } else {
      Say("Failed to load episodes");
      ShowFeedReport(Translate("Podcast Load Failed"), FeedReportText(answer.url, answer.report));
    }
  };
  // `touch` chooses RefreshSubscription over a plain fetch. The returned ticket names the work
  // started.
  return touch ? RefreshSubscription(subscription, std::move(done))
               : StartSubscriptionFetch(subscription, std::move(done));
}

WorkTicket PlayEpisodes(const std::vector<Episode>& episodes, bool with_chapters) {
  // A ticket of 0 means no background work was started.
  if (episodes.empty()) return 0;
  std::vector<std::string> items = PlaylistItems(episodes);
  const std::string& chapters_url = episodes.front().chapters_url;
  if (!with_chapters || chapters_url.empty()) {
    StartPlaying(std::move(items), {});
    return 0;
  }
  // With chapters to load, playback waits for the chapter load to finish. The lambda owns the
  // items and is mutable so it can move them on.
  return StartChaptersLoad(chapters_url, [items = std::move(items)](ChapterList& chapters) mutable {
    StartPlaying(std::move(items), std::move(chapters));
  });
}

void DownloadSelectedEpisodes(const std::vector<Episode>& selected, const PodcastSubscription* feed) {
  if (selected.empty()) {
    Say("No episode selected");
    return;
  }
  const std::optional<std::filesystem::path> folder = DownloadFolderFor(feed);
  if (!folder) return;
  const EpisodeDownloadPlan plan = Plan(selected, *folder, feed);
  if (plan.planned.empty()) {
    // An empty plan with skips means every selected episode was already downloaded. With no skips,
    // there was nothing to plan.
    Say(plan.skipped == 0 ? "No episodes to download" : "All selected episodes already downloaded");
  } else if (plan.planned.size() == 1) {
    const PlannedDownload& one = plan.planned.front();
    EnqueueDownload(one.url, one.path, one.title, one.user, one.password);
    Say("Downloading");
  } else {
    EnqueueDownloads(plan.planned);
    SayBatch(plan);
  }
}

void DownloadAllEpisodes(const std::vector<Episode>& loaded, const PodcastSubscription* feed) {
  if (loaded.empty()) {
    Say("No episodes loaded");
    return;
  }
  const std::optional<std::filesystem::path> folder = DownloadFolderFor(feed);
  if (!folder) return;
  const EpisodeDownloadPlan plan = Plan(loaded, *folder, feed);
  // Unlike a download of the selected episodes, an empty plan here gives one message whether or
  // not any episodes were skipped.
  if (plan.planned.empty()) {
    Say("No episodes to download");
    return;
  }
  EnqueueDownloads(plan.planned);
  SayBatch(plan);
}

}  // namespace kestrel::podcasts
