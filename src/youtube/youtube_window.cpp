/*
 * Runs the non-modal YouTube window. A typed query starts a search, a pasted video link plays at
 * once, and a pasted playlist link lists its videos. A result can be played or downloaded. Results
 * and paging live in the global SearchSession and survive the window; TheWindow tracks at most one
 * window through a QPointer. Foreground work runs through OffUiThread with working_ set. A
 * background page load, started by moving onto the last row, runs on a detached thread and comes
 * back as a PageReady through message 1030 to OnYouTubePageReady. Every new query bumps the
 * session's generation, and a page from an older generation is dropped.
 */
#include "youtube/youtube_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "base/message_box.h"
#include "base/off_ui_thread.h"
#include "base/thread_name.h"
#include "base/ui_messages.h"
#include "i18n/translate.h"
#include "net/network_work.h"
#include "speech/speech.h"
#include "storage/settings.h"
#include "ui/relabel.h"
#include "youtube/play_youtube.h"
#include "youtube/youtube_names.h"
#include "youtube/youtube_search.h"
#include "youtube/ytdlp_program.h"

namespace kestrel {
namespace {

using youtube::RunTrouble;
using youtube::SearchPage;
using youtube::SearchRequest;
using youtube::SearchResult;

// What is read of the search field.
constexpr int kQueryLength = 512;

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

void Say(const char* english) { Speak(Translate(english), true); }

// Only the first "%d" is replaced; a translation without one is returned unchanged.
std::string CountText(const char* format, int count) {
  std::string text = Translate(format);
  if (const std::size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
  return text;
}

// The results and paging of the window, kept while the program runs (cleared when the window
// opens again and at exit). User-interface thread only.
struct SearchSession {
  std::vector<SearchResult> results;  // row i of the list
  std::string page_token;             // empty: no more pages
  std::string last_query;
  bool playlist = false;
  std::string playlist_id;
  int requested = 0;  // results asked of yt-dlp so far
  // Bumped by every new query: a page for an older one is dropped.
  int generation = 0;
  // Atomic because the background thread clears it when posting its page fails. It guards against
  // running two background loads at once.
  std::atomic<bool> loading_more{false};
};
SearchSession& Session() {
  // Allocated on first use and never deleted.
  static auto* session = new SearchSession;
  return *session;
}

// loading_more is left as it is; a page arriving later clears it and is then dropped because of
// the new generation.
void ClearSession() {
  SearchSession& session = Session();
  session.results.clear();
  session.page_token.clear();
  session.last_query.clear();
  session.playlist = false;
  session.playlist_id.clear();
  session.requested = 0;
  ++session.generation;
}

// Built on the user-interface thread, so the worker gets copies. The known ids come from every row
// listed so far, and the API key is read at this moment.
SearchRequest NextPageRequest() {
  const SearchSession& session = Session();
  SearchRequest request;
  request.query = session.last_query;
  request.token_in = session.page_token;
  request.requested_before = session.requested;
  for (const SearchResult& result : session.results) request.known_ids.insert(result.id);
  request.api_key = TheSettings().api_key;
  return request;
}

// A page fetched in the background, handed over by message 1030.
struct PageReady : UiPayload {
  // The session generation when the load started; the page is dropped when it no longer matches.
  int generation = 0;
  // The row to select again once the list is refilled.
  int row = -1;
  SearchPage page;
};

// Appends rather than replaces. requested changes only when yt-dlp set requested_now, since API
// pages leave it at 0.
void TakePage(const SearchPage& page) {
  SearchSession& session = Session();
  session.page_token = page.token_out;
  if (page.requested_now > 0) session.requested = page.requested_now;
  session.results.insert(session.results.end(), page.results.begin(), page.results.end());
}

// Why yt-dlp gave nothing, when the reason is worth more than "no results".
bool SayTrouble(RunTrouble trouble) {
  if (trouble == RunTrouble::TimedOut) {
    Say("YouTube did not answer in time");
    return true;
  }
  return trouble == RunTrouble::CalledOff;
}

// Slow work on its own thread while the window answers keys; nullopt when called off.
template <typename Result>
std::optional<Result> OffUiThread(std::function<Result(const std::atomic<bool>&)> work) {
  // The wait cursor is restored whether the work finished or was called off. A NetworkWork object
  // lives on the worker thread for as long as the work runs.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  std::optional<Result> made =
      ComputeUnlessCalledOff<Result>([work = std::move(work)](const std::atomic<bool>& called_off) {
        const NetworkWork network;
        return work(called_off);
      });
  QGuiApplication::restoreOverrideCursor();
  return made;
}

QPointer<YouTubeWindow>& TheWindow() {
  static QPointer<YouTubeWindow> window;
  return window;
}

QPushButton* Button(QWidget& parent, const char* text, const char* id) {
  auto* button = new QPushButton(QString::fromUtf8(text), &parent);
  button->setObjectName(QString::fromUtf8(id));
  button->setAutoDefault(false);  // Enter belongs to the search field and the list
  return button;
}

bool IsEnter(const QKeyEvent& key) {
  // The keypad modifier is ignored, so keypad Enter counts. Any other modifier means it is not
  // Enter.
  const auto modifiers = key.modifiers() & ~Qt::KeypadModifier;
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

}  // namespace

YouTubeWindow::YouTubeWindow(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("id_750"));
  setWindowTitle(QStringLiteral("YouTube"));
  // The window deletes itself on close, and the QPointer from TheWindow then becomes null.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  auto* query_label = new QLabel(QStringLiteral("&Search or paste URL:"), this);
  query_ = new QLineEdit(this);
  query_->setObjectName(QStringLiteral("id_751"));
  query_->setMaxLength(kQueryLength);
  query_label->setBuddy(query_);
  auto* results_label = new QLabel(QStringLiteral("&Results:"), this);
  results_list_ = new QListWidget(this);
  results_list_->setObjectName(QStringLiteral("id_752"));
  results_label->setBuddy(results_list_);
  load_more_ = Button(*this, "&Load More", "id_753");
  QPushButton* download = Button(*this, "&Download", "id_754");
  QPushButton* close = Button(*this, "Close", "id_2");

  connect(load_more_, &QPushButton::clicked, this, [this] { LoadMoreInForeground(); });
  connect(download, &QPushButton::clicked, this, [this] { DownloadSelected(); });
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
  connect(results_list_, &QListWidget::itemDoubleClicked, this, [this] { PlaySelected(); });
  // Moving onto the last row starts loading the next page in the background.
  connect(results_list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row + 1 == results_list_->count()) LoadMoreInBackground(row);
  });
  query_->installEventFilter(this);
  results_list_->installEventFilter(this);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(load_more_);
  buttons->addWidget(download);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(7, 7, 7, 7);
  layout->addWidget(query_label);
  layout->addWidget(query_);
  layout->addWidget(results_label);
  layout->addWidget(results_list_, 1);
  layout->addLayout(buttons);
  setMinimumSize(400, 300);
  resize(520, 400);
  setSizeGripEnabled(true);

  RelabelDialog(*this);
  // A list is not named by the label pointing at it.
  results_list_->setAccessibleName(Text(Translate("&Results:")).remove(QLatin1Char('&')));

  // Each new window starts with an empty session, and any page still loading for the old one is
  // made stale.
  ClearSession();
  Refill();
  query_->setFocus();
}

YouTubeWindow::~YouTubeWindow() = default;

void YouTubeWindow::Refill(int select_row) {
  const SearchSession& session = Session();
  // Signals are blocked so that clearing and selecting rows here never fires currentRowChanged.
  // Otherwise, selecting the last row would start another background load.
  const QSignalBlocker quiet(results_list_);
  results_list_->clear();
  for (const SearchResult& result : session.results) {
    results_list_->addItem(Text(youtube::ResultRowText(result)));
  }
  if (select_row >= 0 && select_row < results_list_->count()) results_list_->setCurrentRow(select_row);
  load_more_->setEnabled(!session.page_token.empty());
}

bool YouTubeWindow::eventFilter(QObject* watched, QEvent* event) {
  // Escape with no modifier, in the field or the list, goes through reject, so it calls off
  // running work before it closes the window.
  if (event->type() == QEvent::KeyPress && (watched == query_ || watched == results_list_) &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    reject();
    return true;
  }
  if (event->type() == QEvent::KeyPress && IsEnter(*static_cast<QKeyEvent*>(event))) {
    if (watched == query_) {
      RunQuery();
      return true;
    }
    if (watched == results_list_) {
      PlaySelected();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void YouTubeWindow::reject() {
  // Escape while a search or a download runs calls it off; the next one closes.
  if (CallOffSlowWork()) return;
  QDialog::reject();
  deleteLater();  // closed is gone: the next Ctrl+Y opens a fresh window
}

void YouTubeWindow::RunQuery() {
  // At most kQueryLength characters are read, then trimmed; a blank query does nothing.
  const std::string text = query_->text().left(kQueryLength).trimmed().toStdString();
  if (text.empty()) return;
  // A newer query replaces one still running: that one's answer is dropped when it comes.
  if (working_) CallOffSlowWork();
  ClearSession();
  SearchSession& session = Session();
  // Read after ClearSession has bumped it. It is compared once the work ends, so the answer is
  // dropped if another query started meanwhile.
  const int generation = session.generation;
  session.last_query = text;
  Refill();

  if (youtube::MentionsYouTube(text)) {
    const youtube::YouTubeLink link = youtube::ParseYouTubeLink(text);
    // Video links play at once without a search. Channel links and unrecognised links fall through
    // to a text search with the pasted text as the query.
    if (link.kind == youtube::LinkKind::Video) {
      youtube::PlayYouTube(link.id);
      return;
    }
    if (link.kind == youtube::LinkKind::Playlist) {
      session.playlist = true;
      session.playlist_id = link.id;
      Say("Loading playlist");
      working_ = true;
      const std::string id = link.id;
      std::optional<SearchPage> page = OffUiThread<SearchPage>(
          [id](const std::atomic<bool>& called_off) { return youtube::LoadYouTubePlaylist(id, &called_off); });
      working_ = false;
      // A called-off load, or one overtaken by a newer query, leaves the window as it is.
      if (!page || generation != Session().generation) return;
      if (SayTrouble(page->trouble)) return;
      TakePage(*page);
      Refill();
      Say("Playlist loaded");
      return;
    }
  }

  Say("Searching");
  SearchRequest request;
  request.query = text;
  request.api_key = TheSettings().api_key;
  working_ = true;
  std::optional<SearchPage> page = OffUiThread<SearchPage>(
      [request](const std::atomic<bool>& called_off) { return youtube::YouTubeSearch(request, &called_off); });
  working_ = false;
  if (!page || generation != Session().generation) return;
  if (!page->ok || page->results.empty()) {
    if (!SayTrouble(page->trouble)) Say("No results or search failed");
    return;
  }
  TakePage(*page);
  Refill();
  Speak(CountText("%d results", static_cast<int>(Session().results.size())), true);
}

int YouTubeWindow::SelectedRow() const {
  const int row = results_list_->currentRow();
  // -1 when nothing is selected or the list and the session differ.
  return row >= 0 && row < static_cast<int>(Session().results.size()) ? row : -1;
}

void YouTubeWindow::PlaySelected() {
  const int row = SelectedRow();
  if (row < 0) return;
  const std::string id = Session().results[static_cast<std::size_t>(row)].id;
  youtube::PlayYouTube(id);
}

void YouTubeWindow::LoadMoreInForeground() {
  SearchSession& session = Session();
  // A playlist is a single page, so there is nothing more to load.
  if (session.page_token.empty() || session.playlist) return;
  // A background load is already running; the user only hears that more is loading.
  if (session.loading_more.load()) {
    Say("Loading more");
    return;
  }
  Say("Loading more");
  const int generation = session.generation;
  const SearchRequest request = NextPageRequest();
  working_ = true;
  std::optional<SearchPage> page = OffUiThread<SearchPage>(
      [request](const std::atomic<bool>& called_off) { return youtube::YouTubeSearch(request, &called_off); });
  working_ = false;
  if (!page || generation != Session().generation) return;
  // When the failure is not one SayTrouble speaks, the page is still taken. An empty token_out
  // then stops further paging.
  if (!page->ok && SayTrouble(page->trouble)) return;
  // Read before Refill so the selection stays on the same row.
  const int row = results_list_->currentRow();
  TakePage(*page);
  Refill(row);
  Speak(CountText("%d more loaded", static_cast<int>(page->results.size())), true);
}

void YouTubeWindow::LoadMoreInBackground(int row) {
  SearchSession& session = Session();
  // No background load starts while foreground work runs or when there are no more pages.
  if (session.page_token.empty() || session.playlist || working_) return;
  // exchange sets the flag and returns the old value, so only one background load runs at a time.
  if (session.loading_more.exchange(true)) return;
  Say("Loading more");
  auto ready = std::make_unique<PageReady>();
  ready->generation = session.generation;
  ready->row = row;
  // The request is built here on the user-interface thread before the thread starts. This search
  // has no called_off flag and cannot be called off.
  std::thread([request = NextPageRequest(), ready = std::move(ready)]() mutable {
    NameThisThread("kestrel-ytpage");
    {
      const NetworkWork network;
      ready->page = youtube::YouTubeSearch(request);
    }
    // When posting fails, the flag is cleared here. Otherwise OnYouTubePageReady clears it.
    if (!PostToUi(kMsgYouTubePage, 0, 0, std::move(ready))) Session().loading_more.store(false);
  }).detach();
}

void YouTubeWindow::DownloadSelected() {
  const int row = SelectedRow();
  if (row < 0) return;
  // A copy, so the work does not depend on the session while it runs.
  const SearchResult result = Session().results[static_cast<std::size_t>(row)];
  if (result.id.empty()) {
    Say("Cannot download this item");
    return;
  }
  Say("Downloading");
  working_ = true;
  std::optional<youtube::UserDownload> download = OffUiThread<youtube::UserDownload>(
      [result](const std::atomic<bool>& called_off) {
        return youtube::DownloadForUser(result.id, result.title, &called_off);
      });
  working_ = false;
  if (!download) return;
  if (download->file.empty()) {
    if (!SayTrouble(download->trouble)) Say("Download failed");
    return;
  }
  const std::string name = download->file.filename().string();
  // An existing file is reported as already downloaded, not as new.
  Speak(Translate(download->newly_written ? "Downloaded: " : "Already downloaded: ") + name, true);
}

void ShowYouTubeWindow(QWidget* owner) {
  // A window that is already open is shown and brought forward, without checking yt-dlp again.
  if (YouTubeWindow* window = TheWindow()) {
    window->show();
    window->raise();
    window->activateWindow();
    return;
  }
  // yt-dlp's availability is checked only when a new window is about to be made.
  if (!youtube::IsYtdlpAvailable()) {
    ShowMessageBox({Translate("The YouTube extractor was not found. Please reinstall Kestrel."), Translate("YouTube"),
                    MessageIcon::Warning, MessageButtons::Ok});
    return;
  }
  auto* window = new YouTubeWindow(owner);
  TheWindow() = window;
  window->show();
  window->raise();
  window->activateWindow();
}

YouTubeWindow* OpenYouTubeWindow() { return TheWindow(); }

void OnYouTubePageReady(std::unique_ptr<UiPayload> payload) {
  SearchSession& session = Session();
  // Cleared before any check, so a dropped page still allows the next background load.
  session.loading_more.store(false);
  auto* ready = dynamic_cast<PageReady*>(payload.get());
  YouTubeWindow* window = TheWindow();
  // Dropped when the payload is of another type, when no window is open, or when a newer query has
  // started.
  if (!ready || !window || ready->generation != session.generation) return;
  TakePage(ready->page);
  window->Refill(ready->row);
  if (!ready->page.results.empty()) {
    Speak(CountText("%d more loaded", static_cast<int>(ready->page.results.size())), true);
  }
}

void CloseYouTubeWindow() {
  // Deleted at once, which nulls the QPointer; the session is cleared even when no window was
  // open.
  if (YouTubeWindow* window = TheWindow()) delete window;
  ClearSession();
}

}  // namespace kestrel
