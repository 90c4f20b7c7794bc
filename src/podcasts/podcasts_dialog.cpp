/*
 * Builds a two-tab podcasts dialog: one tab holds the subscriptions from the database, the
 * episodes of the loaded one and a description pane, and the other holds an iTunes search and its
 * results. Keys on the lists and the search box are caught in eventFilter and turned into
 * commands. Loading episodes and searching run as background work whose tickets are kept in
 * load_ticket_ and search_ticket_. Each continuation zeroes its ticket before filling its list,
 * and a newer request, Escape or the destructor drops the pending ticket so that its answer is
 * thrown away. Each list and its vector are cleared and filled together, so a row number indexes
 * the matching vector.
 */
#include "podcasts/podcasts_dialog.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "i18n/translate.h"
#include "podcasts/add_podcast_dialog.h"
#include "podcasts/episode_commands.h"
#include "podcasts/episode_text.h"
#include "podcasts/subscriptions.h"
#include "storage/database.h"
#include "ui/relabel.h"

namespace kestrel::podcasts {
namespace {

// Tab indices, in the order the pages are added in the constructor.
constexpr int kSubscriptionsTab = 0;
constexpr int kSearchTab = 1;

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// A label's translated text as a screen reader says it, without its mnemonic mark.
QString LabelText(const char* english) { return Text(Translate(english)).remove(QLatin1Char('&')); }

// Each control's object name comes from its number: 952 gives "id_952".
QString ControlName(int id) { return QStringLiteral("id_%1").arg(id); }

// The parent widget owns the button, as it does for the lists and labels made below.
QPushButton* Button(QWidget& parent, const char* text, int id) {
  auto* button = new QPushButton(QString::fromUtf8(text), &parent);
  button->setObjectName(ControlName(id));
  button->setAutoDefault(false);  // Enter belongs to the lists and the search box
  return button;
}

QListWidget* List(QWidget& parent, int id) {
  auto* list = new QListWidget(&parent);
  list->setObjectName(ControlName(id));
  return list;
}

QLabel* Label(QWidget& parent, const char* text, int id, QWidget* buddy) {
  auto* label = new QLabel(QString::fromUtf8(text), &parent);
  label->setObjectName(ControlName(id));
  // A buddy lets the label's mnemonic move the focus to that control: Alt+S on "&Subscriptions:"
  // focuses the subscriptions list.
  if (buddy) label->setBuddy(buddy);
  return label;
}

// The keypad flag is masked out, so keypad arrows and Enter count as the main keys; other
// modifiers must match exactly, so Ctrl+Shift+Up is not Ctrl+Up.
bool IsKey(const QKeyEvent& key, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return key.key() == code && (key.modifiers() & ~Qt::KeypadModifier) == modifiers;
}

// Return is the main keyboard's key and Enter is the keypad's.
bool IsEnter(const QKeyEvent& key) { return IsKey(key, Qt::Key_Return) || IsKey(key, Qt::Key_Enter); }

// Empty unless a test sets it through SetAccessibleEventObserverForTesting.
AccessibleEventObserver& EventObserver() {
  static AccessibleEventObserver observer;
  return observer;
}

// Tells the screen reader about one row of a list.
void RaiseForRow(QAccessibleEvent& event, int row) {
  event.setChild(row);
  if (EventObserver()) EventObserver()(event.type(), row);
  // The event goes to the observer when one is set, and to Qt's accessibility only while an
  // assistive client is active.
  if (QAccessible::isActive()) QAccessible::updateAccessibility(&event);
}

// Gives -1 when the list has no current row or its row lies past the vector's size, so callers can
// index the vector after a single check.
int ValidRow(const QListWidget& list, std::size_t rows) {
  const int row = list.currentRow();
  return row >= 0 && row < static_cast<int>(rows) ? row : -1;
}

}  // namespace

PodcastsDialog::PodcastsDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(ControlName(950));
  setWindowTitle(QStringLiteral("Podcasts"));

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(ControlName(951));
  auto* subscriptions_page = new QWidget(tabs_);
  auto* search_page = new QWidget(tabs_);
  BuildSubscriptionsPage(*subscriptions_page);
  BuildSearchPage(*search_page);
  tabs_->addTab(subscriptions_page, QStringLiteral("Subscriptions"));
  tabs_->addTab(search_page, QStringLiteral("Search"));
  // Two tabs always fit; the bar's scroll arrows would only be unnamed stops for Tab.
  tabs_->setUsesScrollButtons(false);
  for (QToolButton* arrow : tabs_->tabBar()->findChildren<QToolButton*>()) arrow->setFocusPolicy(Qt::NoFocus);

  QPushButton* close = Button(*this, "Close", 2);
  // Close calls QDialog::reject directly and skips this class's reject, so one press closes even
  // while a load or search is pending; the destructor then drops their tickets.
  connect(close, &QPushButton::clicked, this, [this] { QDialog::reject(); });
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(7, 7, 7, 7);
  layout->addWidget(tabs_, 1);
  layout->addLayout(bottom);
  setMinimumSize(400, 250);
  resize(640, 440);
  setSizeGripEnabled(true);

  RelabelDialog(*this);
  // A list is not named by the label pointing at it.
  subscriptions_list_->setAccessibleName(LabelText("&Subscriptions:"));
  episodes_list_->setAccessibleName(LabelText("&Episodes:"));
  description_->setAccessibleName(LabelText("Description"));
  results_list_->setAccessibleName(LabelText("Results"));

  // Selects the first subscription when there is any; no episodes load until the user asks.
  RefillSubscriptions(0);
  tabs_->setCurrentIndex(kSubscriptionsTab);
  subscriptions_list_->setFocus();
}

// The pending continuations capture this, so their tickets must be dropped before the dialog goes;
// a ticket of 0 erases nothing.
PodcastsDialog::~PodcastsDialog() {
  // Answers still on their way find no window: they are dropped, nothing is said.
  DropPodcastWork(load_ticket_);
  DropPodcastWork(search_ticket_);
}

void PodcastsDialog::BuildSubscriptionsPage(QWidget& page) {
  subscriptions_list_ = List(page, 952);
  QLabel* subscriptions_label = Label(page, "&Subscriptions:", 965, subscriptions_list_);
  episodes_list_ = List(page, 953);
  // Several episodes can be selected with Shift and Ctrl, for Download and for Enter.
  episodes_list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QLabel* episodes_label = Label(page, "&Episodes:", 966, episodes_list_);
  description_ = new QPlainTextEdit(&page);
  description_->setObjectName(ControlName(955));
  description_->setReadOnly(true);
  // Read-only text is still walked with the caret, so a screen reader reads it line by line.
  description_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  // Tab moves the focus out of the pane instead of being typed into it.
  description_->setTabChangesFocus(true);
  QLabel* hint =
      Label(page, "Enter = load/play, Delete = unsubscribe, F5 = refresh, Escape = close", 967, nullptr);
  hint->setWordWrap(true);
  QPushButton* download = Button(page, "&Download", 975);
  QPushButton* download_all = Button(page, "Download &All", 977);
  QPushButton* export_button = Button(page, "&Export OPML...", 978);
  QPushButton* refresh = Button(page, "&Refresh", 956);

  // CurrentFeed is the subscription whose episodes are loaded, which may differ from the row now
  // selected in the subscriptions list.
  connect(download, &QPushButton::clicked, this, [this] { DownloadSelectedEpisodes(SelectedEpisodes(), CurrentFeed()); });
  connect(download_all, &QPushButton::clicked, this, [this] { DownloadAllEpisodes(episodes_, CurrentFeed()); });
  connect(export_button, &QPushButton::clicked, this, [] { ExportOpml(); });
  // Refresh reloads with refresh set but leaves the focus where it is, as F5 does.
  connect(refresh, &QPushButton::clicked, this, [this] { LoadSelectedEpisodes(true, false); });
  // A double-click acts like Enter on the subscriptions list: it loads and then focuses the
  // episodes.
  connect(subscriptions_list_, &QListWidget::itemDoubleClicked, this, [this] { LoadSelectedEpisodes(false, true); });
  connect(episodes_list_, &QListWidget::itemDoubleClicked, this, [this] {
    const int row = ValidRow(*episodes_list_, episodes_.size());
    // A double-click plays only the current row, whereas Enter on the list plays every selected
    // episode.
    if (row >= 0) PlayEpisodes({episodes_[static_cast<std::size_t>(row)]}, false);
  });
  // Whatever moves the caret (keys, the mouse, a load) shows that episode's description.
  connect(episodes_list_, &QListWidget::currentRowChanged, this, [this] { ShowDescriptionOfCaret(); });
  // These filters send the controls' key presses, and the description's focus-in, to eventFilter.
  subscriptions_list_->installEventFilter(this);
  episodes_list_->installEventFilter(this);
  description_->installEventFilter(this);

  auto* left = new QVBoxLayout;
  left->addWidget(subscriptions_label);
  left->addWidget(subscriptions_list_, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(episodes_label);
  // The episodes list and the description split the height 55 to 45; below, the subscriptions take
  // one third of the width and the episodes side takes two thirds.
  right->addWidget(episodes_list_, 55);
  right->addWidget(description_, 45);
  auto* lists = new QHBoxLayout;
  lists->addLayout(left, 1);
  lists->addLayout(right, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(hint, 1);
  buttons->addWidget(export_button);
  buttons->addWidget(download);
  buttons->addWidget(download_all);
  buttons->addWidget(refresh);
  auto* layout = new QVBoxLayout(&page);
  layout->addLayout(lists, 1);
  layout->addLayout(buttons);
}

void PodcastsDialog::BuildSearchPage(QWidget& page) {
  search_box_ = new QLineEdit(&page);
  search_box_->setObjectName(ControlName(960));
  // Capped at the same length that Search truncates to.
  search_box_->setMaxLength(static_cast<int>(kMaxSearchTermLength));
  QLabel* search_label = Label(page, "&Search iTunes:", 968, search_box_);
  QPushButton* search = Button(page, "&Search", 961);
  results_list_ = List(page, 962);
  QLabel* hint = Label(page, "Enter = preview, Escape = close", 969, nullptr);
  QPushButton* subscribe = Button(page, "S&ubscribe", 963);
  QPushButton* import = Button(page, "&Import OPML...", 976);
  QPushButton* add_url = Button(page, "&Add URL...", 964);

  connect(search, &QPushButton::clicked, this, [this] { Search(); });
  connect(subscribe, &QPushButton::clicked, this, [this] { Subscribe(); });
  connect(import, &QPushButton::clicked, this, [this] { Import(); });
  connect(add_url, &QPushButton::clicked, this, [this] { AddByUrl(); });
  // A double-click subscribes, while Enter on the results list previews.
  connect(results_list_, &QListWidget::itemDoubleClicked, this, [this] { Subscribe(); });
  search_box_->installEventFilter(this);
  results_list_->installEventFilter(this);

  auto* search_row = new QHBoxLayout;
  search_row->addWidget(search_label);
  search_row->addWidget(search_box_, 1);
  search_row->addWidget(search);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(hint, 1);
  buttons->addWidget(subscribe);
  buttons->addWidget(import);
  buttons->addWidget(add_url);
  auto* layout = new QVBoxLayout(&page);
  layout->addLayout(search_row);
  layout->addWidget(results_list_, 1);
  layout->addLayout(buttons);
}

bool PodcastsDialog::eventFilter(QObject* watched, QEvent* event) {
  // Each time the description gains focus its caret returns to the start, so reading begins at the
  // top; the event is still passed on.
  if (watched == description_ && event->type() == QEvent::FocusIn) {
    description_->moveCursor(QTextCursor::Start);
    return QDialog::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  // Handled keys return true so that the list does not also act on them; any other key is passed
  // on unchanged.
  const auto& key = *static_cast<QKeyEvent*>(event);
  if (watched == subscriptions_list_) {
    if (IsEnter(key)) {
      LoadSelectedEpisodes(false, true);
    } else if (IsKey(key, Qt::Key_Delete)) {
      Unsubscribe();
    } else if (IsKey(key, Qt::Key_Up, Qt::ControlModifier)) {
      MoveSubscriptionBy(-1);
    } else if (IsKey(key, Qt::Key_Down, Qt::ControlModifier)) {
      MoveSubscriptionBy(+1);
    } else if (IsKey(key, Qt::Key_F5)) {
      LoadSelectedEpisodes(true, false);
    } else {
      return QDialog::eventFilter(watched, event);
    }
    return true;
  }
  if (watched == episodes_list_) {
    if (IsEnter(key)) {
      // Enter plays all selected episodes in list order, not only the caret row.
      PlayEpisodes(SelectedEpisodes(), true);
    } else if (IsKey(key, Qt::Key_Up, Qt::ControlModifier)) {
      MoveEpisodeCaret(-1);
    } else if (IsKey(key, Qt::Key_Down, Qt::ControlModifier)) {
      MoveEpisodeCaret(+1);
    } else if (IsKey(key, Qt::Key_Space, Qt::ControlModifier)) {
      // Ctrl+Space toggles the caret row's selection, so together with Ctrl+Up and Ctrl+Down,
      // which move only the caret, the user can select rows that are not adjacent.
      ToggleEpisodeAtCaret();
    } else if (IsKey(key, Qt::Key_F5)) {
      LoadSelectedEpisodes(true, false);
    } else {
      return QDialog::eventFilter(watched, event);
    }
    return true;
  }
  // Enter in the search box searches and Enter in the results list previews; every other key there
  // goes on as usual.
  if (watched == search_box_ && IsEnter(key)) {
    Search();
    return true;
  }
  if (watched == results_list_ && IsEnter(key)) {
    Preview();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void PodcastsDialog::reject() {
  // Escape while episodes or a search are loading calls that off (its answer is dropped, nothing
  // is said); the next Escape closes.
  if (load_ticket_ != 0 || search_ticket_ != 0) {
    // std::exchange zeroes each ticket as it is dropped, so the next Escape finds nothing pending
    // and closes.
    DropPodcastWork(std::exchange(load_ticket_, 0));
    DropPodcastWork(std::exchange(search_ticket_, 0));
    return;
  }
  QDialog::reject();
}

// Subscriptions page ---------------------------------------------------------------------------

void PodcastsDialog::RefillSubscriptions(int select_row) {
  // The list is reread from the database each time, so row i always names subscriptions_[i]. The
  // row is clamped to the last one: after unsubscribing the last of three, row 2 becomes 1. A
  // negative row selects nothing.
  subscriptions_ = ListSubscriptions();
  subscriptions_list_->clear();
  for (const PodcastSubscription& subscription : subscriptions_) subscriptions_list_->addItem(Text(subscription.name));
  if (!subscriptions_.empty() && select_row >= 0) {
    subscriptions_list_->setCurrentRow(std::min(select_row, static_cast<int>(subscriptions_.size()) - 1));
  }
}

int PodcastsDialog::SubscriptionRow() const { return ValidRow(*subscriptions_list_, subscriptions_.size()); }

// Found by id rather than row, so it survives reordering and refills; null when the loaded
// subscription is no longer listed, for instance after it was unsubscribed.
const PodcastSubscription* PodcastsDialog::CurrentFeed() const {
  for (const PodcastSubscription& subscription : subscriptions_) {
    if (subscription.id == current_subscription_) return &subscription;
  }
  return nullptr;
}

void PodcastsDialog::LoadSelectedEpisodes(bool refresh, bool focus_episodes) {
  const int row = SubscriptionRow();
  if (row < 0) return;
  const PodcastSubscription& subscription = subscriptions_[static_cast<std::size_t>(row)];
  // The id is kept before the answer comes, so downloads name the feed being loaded.
  current_subscription_ = subscription.id;
  episodes_list_->clear();
  episodes_.clear();
  description_->clear();
  // The old rows and description go at once, and resetting announced_row_ lets the first row of
  // the new list show its description.
  announced_row_ = -1;
  DropPodcastWork(load_ticket_);  // a newer load replaces one still running
  // The continuation first zeroes the ticket, which tells reject that nothing is pending; reject
  // or the destructor drops this ticket so the continuation does not run on a closed dialog.
  load_ticket_ = LoadEpisodes(subscription, refresh, [this, focus_episodes](std::vector<Episode>& episodes) {
    load_ticket_ = 0;
    ShowEpisodes(episodes, focus_episodes);
  });
}

void PodcastsDialog::ShowEpisodes(const std::vector<Episode>& episodes, bool focus_episodes) {
  // A copy is kept so rows can be mapped back to episodes after the caller's vector is gone.
  episodes_ = episodes;
  announced_row_ = -1;
  {
    const QSignalBlocker quiet(episodes_list_);  // the first description shows once, below
    for (const Episode& episode : episodes_) episodes_list_->addItem(Text(EpisodeLine(episode)));
    episodes_list_->clearSelection();
    // Row 0 becomes both the caret and the only selection, so Download and Enter act on it until
    // the user moves.
    if (!episodes_.empty()) episodes_list_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
  }
  ShowDescriptionOfCaret();
  // With no episodes the focus stays where it was.
  if (focus_episodes && !episodes_.empty()) episodes_list_->setFocus();
}

void PodcastsDialog::ShowDescriptionOfCaret() {
  const int row = episodes_list_->currentRow();
  // The same row's description is not shown twice: with announced_row_ 3 and the caret on 3
  // nothing happens, while no row (-1) always clears the pane.
  if (row == announced_row_ && row >= 0) return;
  announced_row_ = row;
  ShowDescription(row);
}

void PodcastsDialog::ShowDescription(int row) {
  if (row < 0 || row >= static_cast<int>(episodes_.size())) {
    description_->clear();
    return;
  }
  // HtmlToText turns the stored description into plain text for the pane.
  description_->setPlainText(Text(HtmlToText(episodes_[static_cast<std::size_t>(row)].description)));
  description_->moveCursor(QTextCursor::Start);
}

std::vector<Episode> PodcastsDialog::SelectedEpisodes() const {
  std::vector<int> rows;
  // selectedRows comes in selection order, so the rows are sorted: picking row 5 and then row 2
  // yields episodes 2 and 5. Rows past episodes_ are skipped.
  for (const QModelIndex& index : episodes_list_->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  std::vector<Episode> selected;
  for (const int row : rows) {
    if (row >= 0 && row < static_cast<int>(episodes_.size())) selected.push_back(episodes_[static_cast<std::size_t>(row)]);
  }
  return selected;
}

void PodcastsDialog::MoveEpisodeCaret(int step) {
  const int count = episodes_list_->count();
  if (count == 0) return;
  // No caret counts as row 0: with 4 rows, no caret and a step of -1, both from and to are 0,
  // which differs from the current -1, so the caret lands on row 0.
  const int from = std::max(episodes_list_->currentRow(), 0);
  const int to = std::clamp(from + step, 0, count - 1);
  if (to == episodes_list_->currentRow()) return;  // at the end already: nothing moves, nothing is said
  // The caret moves, the selection stays, and its description shows. The screen reader is told
  // which row now has the focus even where the list would not say it (without the keyboard focus).
  episodes_list_->setCurrentRow(to, QItemSelectionModel::NoUpdate);
  QAccessibleEvent focus(episodes_list_, QAccessible::Focus);
  RaiseForRow(focus, to);
}

void PodcastsDialog::ToggleEpisodeAtCaret() {
  const int row = episodes_list_->currentRow();
  if (row < 0) return;
  // The list reports the selection it gained or lost; the row's selected state is told here.
  episodes_list_->selectionModel()->select(episodes_list_->model()->index(row, 0), QItemSelectionModel::Toggle);
  QAccessible::State changed;
  changed.selected = true;
  // The state event marks only the selected flag as changed.
  QAccessibleStateChangeEvent state(episodes_list_, changed);
  RaiseForRow(state, row);
}

void PodcastsDialog::Unsubscribe() {
  const int row = SubscriptionRow();
  // After a confirmed unsubscribe the list is reread and the same row, clamped, is selected.
  if (row < 0) return;
  // The loaded episodes stay listed: the user may still play or download them.
  if (ConfirmAndUnsubscribe(subscriptions_[static_cast<std::size_t>(row)])) RefillSubscriptions(row);
}

void PodcastsDialog::MoveSubscriptionBy(int step) {
  const int row = SubscriptionRow();
  if (row < 0) return;
  // The result becomes the selected row after the refill; a negative result refills nothing.
  const int target = MoveSubscription(subscriptions_, row, step);
  if (target >= 0) RefillSubscriptions(target);
}

// Search page ----------------------------------------------------------------------------------

void PodcastsDialog::Search() {
  // left counts UTF-16 code units, so after conversion the UTF-8 term can be longer than 255
  // bytes.
  const std::string term = search_box_->text().left(static_cast<int>(kMaxSearchTermLength)).toStdString();
  // An empty box keeps the previous results.
  if (term.empty()) return;
  results_list_->clear();
  results_.clear();
  DropPodcastWork(search_ticket_);  // a newer search replaces one still running
  // The continuation first zeroes search_ticket_. The focus moves to the results only when there
  // are some, so an empty answer leaves it where it was.
  search_ticket_ = SearchForPodcasts(term, [this](const std::vector<PodcastSearchResult>& results) {
    search_ticket_ = 0;
    results_ = results;
    for (const PodcastSearchResult& result : results_) results_list_->addItem(Text(SearchResultLine(result)));
    if (results_.empty()) return;
    results_list_->setCurrentRow(0);
    results_list_->setFocus();
  });
}

int PodcastsDialog::ResultRow() const { return ValidRow(*results_list_, results_.size()); }

void PodcastsDialog::Subscribe() {
  const int row = ResultRow();
  // No current result sends null. An id of 1 or more means a subscription was added; the list is
  // then reread, keeping the current row, or row 0 when there is none.
  const int id = SubscribeToSearchResult(row < 0 ? nullptr : &results_[static_cast<std::size_t>(row)]);
  if (id >= 1) RefillSubscriptions(std::max(SubscriptionRow(), 0));
}

void PodcastsDialog::Preview() {
  const int row = ResultRow();
  if (row >= 0) PreviewSearchResult(results_[static_cast<std::size_t>(row)]);
}

void PodcastsDialog::AddByUrl() {
  // The QPointer turns null if the dialog is destroyed first, so a callback that comes later does
  // nothing.
  QPointer<PodcastsDialog> self(this);
  AddPodcastFromDialog(this, [self](int id) {
    if (self && id >= 1) self->RefillSubscriptions(std::max(self->SubscriptionRow(), 0));
  });
}

void PodcastsDialog::Import() {
  QPointer<PodcastsDialog> self(this);
  ImportOpml([self](int imported) {
    if (self && imported > 0) self->RefillSubscriptions(std::max(self->SubscriptionRow(), 0));
  });
}

// The dialog is modal: exec returns when it closes, and the stack object's destructor then drops
// any pending tickets.
void ShowPodcastsDialog(QWidget* owner) {
  PodcastsDialog dialog(owner);
  dialog.exec();
}

// Replaces the observer that RaiseForRow calls; an empty function turns it off.
void SetAccessibleEventObserverForTesting(AccessibleEventObserver observer) { EventObserver() = std::move(observer); }

}  // namespace kestrel::podcasts
