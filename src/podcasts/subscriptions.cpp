/*
 * Turns each subscription command into database writes, background work and spoken answers.
 * Subscribing from a search result, unsubscribing, reordering and exporting run at once on the
 * calling thread. Feed fetches, OPML reads and searches start through StartFeedFetch,
 * StartOpmlRead or StartSearch. Their callbacks speak the outcome, then hand an id, a count or the
 * results to the caller's optional callback.
 */
#include "podcasts/subscriptions.h"

#include <cstdio>
#include <utility>

#include "base/file_pickers.h"
#include "base/message_box.h"
#include "base/save_picker.h"
#include "i18n/translate.h"
#include "playlist/replace_playlist.h"
#include "podcasts/episode_text.h"
#include "podcasts/feed_report_viewer.h"
#include "podcasts/opml.h"
#include "podcasts/podcast_speech.h"
#include "speech/speech.h"
#include "storage/database.h"
#include "storage/file_io.h"

namespace kestrel::podcasts {
namespace {

// "All Files (*.*)" as the pickers read it: every file, with or without a dot.
std::string AllFilesFilter() {
  // Only the last "(*.*)" is rewritten, 5 being its length. A translation without that pattern
  // comes back unchanged.
  std::string all = Translate("All Files (*.*)");
  if (const auto at = all.rfind("(*.*)"); at != std::string::npos) all.replace(at, 5, "(*)");
  return all;
}

// The filter label with its patterns written the way the pickers read them ("*.opml *.xml").
std::string PickerFilter(const char* key) {
  std::string filter = Translate(key);
  // Each ';' becomes a blank in place, so "OPML Files (*.opml;*.xml)" becomes "OPML Files (*.opml
  // *.xml)". The next search starts at the blank just written and moves on to the following ';'.
  for (std::size_t at = filter.find(';'); at != std::string::npos; at = filter.find(';', at)) filter[at] = ' ';
  return filter;
}

// `skipped` is reset, then counts the entries AddSubscription answered with an id below 1. Entries
// without a title are still added, under the translated placeholder.
int AddSubscriptionsFrom(const std::vector<OpmlEntry>& entries, int& skipped) {
  int imported = 0;
  skipped = 0;
  for (const OpmlEntry& entry : entries) {
    const std::string title = entry.title.empty() ? Translate("Unknown Podcast") : entry.title;
    if (AddSubscription(title, entry.url, "") >= 1) {
      ++imported;
    } else {
      ++skipped;
    }
  }
  return imported;
}

}  // namespace

int SubscribeToSearchResult(const PodcastSearchResult* selected) {
  if (!selected) {
    Say("Select a podcast first");
    return -1;
  }
  const int id = AddSubscription(selected->name, selected->feed_url, "");
  // Any id below 1 means nothing new was added. The caller gets -1, never 0 or another negative
  // value.
  if (id < 1) {
    Say("Already subscribed or failed");
    return -1;
  }
  Say("Subscribed");
  return id;
}

bool ConfirmAndUnsubscribe(const PodcastSubscription& subscription) {
  const MessageResult answer =
      ShowMessageBox({Translate("Unsubscribe from \"") + subscription.name + "\"?", Translate("Unsubscribe"),
                      MessageIcon::Question, MessageButtons::YesNo});
  // Any answer but Yes leaves the subscription in place.
  if (answer != MessageResult::Yes) return false;
  DeleteSubscription(subscription.id);
  Say("Unsubscribed");
  return true;
}

int MoveSubscription(std::vector<PodcastSubscription>& loaded, int row, int step) {
  const int target = row + step;
  const int count = static_cast<int>(loaded.size());
  // A row or target outside the list, or step 0, is refused before anything is written or spoken.
  // With rows A, B, C, row 2 and step -1 give target 1: the swap leaves A, C, B and the
  // announcement is "C moved below A".
  if (row < 0 || row >= count || target < 0 || target >= count || row == target) return -1;
  std::swap(loaded[static_cast<std::size_t>(row)], loaded[static_cast<std::size_t>(target)]);
  SetSubscriptionOrder(loaded);
  const std::string& name = loaded[static_cast<std::size_t>(target)].name;
  if (target == 0) {
    Speak(name + Translate(" moved to top"), true);
  } else {
    Speak(name + Translate(" moved below ") + loaded[static_cast<std::size_t>(target - 1)].name, true);
  }
  return target;
}

WorkTicket StartSubscriptionFetch(const PodcastSubscription& subscription, std::function<void(FeedAnswer&)> done) {
  // The credentials are read by id at every fetch, so the ones AddPodcastByUrl stored are used.
  const SubscriptionCredentials credentials = GetSubscriptionCredentials(subscription.id);
  return StartFeedFetch(subscription.feed_url, credentials.user, credentials.password, std::move(done));
}

WorkTicket RefreshSubscription(const PodcastSubscription& subscription, std::function<void(FeedAnswer&)> done) {
  TouchSubscription(subscription.id);
  return StartSubscriptionFetch(subscription, std::move(done));
}

WorkTicket AddPodcastByUrl(const AddPodcastRequest& request, std::function<void(int id)> added) {
  Say("Fetching feed");
  // The request and callback are copied into the callback because the answer arrives after this
  // call has returned.
  return StartFeedFetch(request.url, request.user, request.password, [request, added](FeedAnswer& answer) {
    int id = -1;
    if (answer.ok) {
      const std::string name = answer.channel_title.empty() ? Translate("Unknown Podcast") : answer.channel_title;
      id = AddSubscription(name, request.url, "");
      if (id < 1) {
        id = -1;
        Say("Already subscribed or failed");
      } else {
        // A feed behind a login keeps its credentials, so that it can be read again later.
        SetSubscriptionCredentials(id, request.user, request.password);
        Say("Podcast added");
      }
    } else {
      Say("Failed to fetch feed");
      ShowFeedReport(Translate("Podcast Fetch Failed"), FeedReportText(request.url, answer.report));
    }
    // `added` runs on every outcome, a failed fetch included.
    if (added) added(id);
  });
}

WorkTicket ImportOpmlFile(const std::string& path, std::function<void(int imported)> imported) {
  // The first callback only announces, and reports 0 for a file without entries. The second adds
  // the entries it receives and reports how many were added.
  return StartOpmlRead(
      path,
      [imported](const std::vector<OpmlEntry>& entries) {
        if (entries.empty()) {
          Say("No feeds found in file");
          if (imported) imported(0);
        } else {
          Say("Importing feeds");
        }
      },
      [imported](std::vector<OpmlEntry>& entries) {
        int skipped = 0;
        const int count = AddSubscriptionsFrom(entries, skipped);
        if (skipped == 0) {
          SayCount("Imported %d feeds", count);
        } else {
          SayCount("Imported %d feeds, %d skipped", count, skipped);
        }
        if (imported) imported(count);
      });
}

void ImportOpml(std::function<void(int imported)> imported) {
  FilePickerRequest request;
  request.caption = Translate("Import OPML");
  request.filters = {PickerFilter("OPML Files (*.opml;*.xml)"), AllFilesFilter()};
  const std::vector<std::string> files = PickFilesToOpen(request);
  // Cancelling the picker returns at once, and `imported` is then never called. Only the first
  // picked file is read.
  if (files.empty()) return;
  ImportOpmlFile(files.front(), std::move(imported));
}

void ExportOpml() {
  const std::vector<PodcastSubscription> subscriptions = ListSubscriptions();
  // Checked before the picker, so an empty list never opens it.
  if (subscriptions.empty()) {
    Say("No subscriptions to export");
    return;
  }
  SavePickerRequest request;
  request.caption = Translate("Export OPML");
  request.filters = {Translate("OPML Files (*.opml)"), AllFilesFilter()};
  request.default_name = "podcasts.opml";
  request.default_suffix = "opml";
  const std::string path = PickFileToSave(request);
  if (path.empty()) return;
  // Written whole beside the target and renamed over it: a failure leaves the old file and is
  // said, never announced as exported.
  if (!WriteFileAtomically(path, OpmlDocument(subscriptions))) {
    Say("Failed to write file");
    return;
  }
  SayCount("Exported %d subscriptions", static_cast<int>(subscriptions.size()));
}

WorkTicket SearchForPodcasts(const std::string& term,
                             std::function<void(const std::vector<PodcastSearchResult>&)> show) {
  // An empty term starts nothing: the ticket is 0, nothing is said and `show` is not called.
  // Blanks are not trimmed here.
  if (term.empty()) return 0;
  Say("Searching");
  return StartSearch(term, [show](std::vector<PodcastSearchResult>& results) {
    // `show` runs before the count is spoken, and also for an empty list.
    if (show) show(results);
    if (results.empty()) {
      Say("No results");
    } else {
      SayCount("%d results", static_cast<int>(results.size()));
    }
  });
}

WorkTicket PreviewSearchResult(const PodcastSearchResult& result) {
  Say("Loading preview");
  return StartFeedFetch(result.feed_url, "", "", [](FeedAnswer& answer) {
    // A failed fetch, a feed without episodes and a playlist that could not be replaced all end in
    // "No episodes found". The first episode's address is the only playlist entry.
    if (!answer.ok || answer.episodes.empty() || !ReplacePlaylist({answer.episodes.front().url}, 0)) {
      Say("No episodes found");
      return;
    }
    Say("Playing");
  });
}

}  // namespace kestrel::podcasts
