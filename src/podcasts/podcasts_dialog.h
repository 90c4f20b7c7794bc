#pragma once

#include <QAccessible>
#include <QDialog>
#include <functional>
#include <vector>

#include "podcasts/feed.h"
#include "podcasts/podcast_search.h"
#include "podcasts/podcast_work.h"
#include "storage/database_records.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

// The Podcasts dialog (Ctrl+Shift+P): a Subscriptions page (the subscriptions, the episodes of
// the one loaded, the description of the episode at the caret, download buttons) and a Search
// page (the iTunes search, subscribing, adding by address, OPML import). Feeds and searches load
// off the user-interface thread: the dialog keeps answering keys, and closing it drops their
// answers. Controls are named by the design's ids ("id_950" the dialog, "id_952" the
// subscriptions, "id_953" the episodes, "id_955" the description, "id_960" the search box, ...).
namespace kestrel::podcasts {

class PodcastsDialog : public QDialog {
 public:
  explicit PodcastsDialog(QWidget* owner);
  ~PodcastsDialog() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void BuildSubscriptionsPage(QWidget& page);
  void BuildSearchPage(QWidget& page);

  // Subscriptions page.
  void RefillSubscriptions(int select_row);
  int SubscriptionRow() const;  // -1 without a valid selection
  const PodcastSubscription* CurrentFeed() const;  // the loaded one, while it is still subscribed
  void LoadSelectedEpisodes(bool refresh, bool focus_episodes);
  void ShowEpisodes(const std::vector<Episode>& episodes, bool focus_episodes);
  void ShowDescriptionOfCaret();
  void ShowDescription(int row);
  std::vector<Episode> SelectedEpisodes() const;  // in row order
  void MoveEpisodeCaret(int step);
  void ToggleEpisodeAtCaret();
  void Unsubscribe();
  void MoveSubscriptionBy(int step);

  // Search page.
  void Search();
  int ResultRow() const;  // -1 without a valid selection
  void Subscribe();
  void Preview();
  void AddByUrl();
  void Import();

  QTabWidget* tabs_ = nullptr;
  QListWidget* subscriptions_list_ = nullptr;
  QListWidget* episodes_list_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLineEdit* search_box_ = nullptr;
  QListWidget* results_list_ = nullptr;

  std::vector<PodcastSubscription> subscriptions_;  // row i of the subscriptions list
  std::vector<Episode> episodes_;                   // row i of the episodes list
  std::vector<PodcastSearchResult> results_;        // row i of the results list
  int current_subscription_ = -1;                   // the id whose episodes are loaded
  int announced_row_ = -1;                          // the caret row whose description shows
  WorkTicket load_ticket_ = 0;
  WorkTicket search_ticket_ = 0;
};

// Runs the dialog modally over `owner` (command 940).
void ShowPodcastsDialog(QWidget* owner);

// Tests watch the events the episode list raises for the screen reader beyond what Qt's list
// raises itself (those reach an assistive technology only while one listens).
using AccessibleEventObserver = std::function<void(QAccessible::Event type, int child)>;
void SetAccessibleEventObserverForTesting(AccessibleEventObserver observer);

}  // namespace kestrel::podcasts
