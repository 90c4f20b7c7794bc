/*
 * Builds and runs the radio dialog: a Favorites tab over the stored favorites and a Search tab
 * that queries the station directories. Keys reach the commands through eventFilter on the two
 * lists and the search box. Searches and stream look-ups run through OffUiThread while the dialog
 * keeps answering keys, so a command can be entered again before the earlier one returns. Each
 * kind of request bumps its own generation counter, and an answer that comes back after a newer
 * request is dropped. The country list arrives from its own thread and is applied on the
 * user-interface thread through the OpenDialog pointer.
 */
#include "radio/radio_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include "base/off_ui_thread.h"
#include "base/text_scan.h"
#include "i18n/translate.h"
#include "net/network_work.h"
#include "radio/country_list.h"
#include "radio/favorite_commands.h"
#include "radio/station_dialog.h"
#include "speech/speech.h"
#include "storage/database.h"
#include "ui/relabel.h"

namespace kestrel {
namespace {

constexpr int kFavoritesTab = 0;
constexpr int kSearchTab = 1;
// What is read of the search and country fields.
constexpr int kFieldLength = 255;

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

void Say(const char* english) { Speak(Translate(english), true); }

// A label's translated text as it is spoken, without its mnemonic mark.
QString LabelText(const char* english) { return Text(Translate(english)).remove(QLatin1Char('&')); }

QString AnyCountry() { return Text(Translate("(Any)")); }

// The dialog open now, for the country list that arrives from its own thread.
QPointer<RadioDialog>& OpenDialog() {
  // A QPointer becomes null when the dialog is destroyed, so countries that arrive after it closed
  // are ignored.
  static QPointer<RadioDialog> dialog;
  return dialog;
}

// Runs on the fetching thread. The queued call on the application object moves the refill onto
// that object's thread, where widgets may be touched; with no application left, nothing is queued.
void CountriesArrived() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  QMetaObject::invokeMethod(
      application, [] {
        if (RadioDialog* dialog = OpenDialog()) dialog->RefillCountries();
      },
      Qt::QueuedConnection);
}

QPushButton* Button(QWidget& parent, const char* text, const char* id) {
  auto* button = new QPushButton(QString::fromUtf8(text), &parent);
  button->setObjectName(QString::fromUtf8(id));
  button->setAutoDefault(false);  // Enter belongs to the lists and the search box
  return button;
}

void CopyToClipboard(const std::string& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    clipboard->setText(Text(text));
    Say("URL copied");
  }
}

bool IsKey(const QKeyEvent& key, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // The keypad modifier is masked out, so keypad Enter matches Key_Enter; any other modifiers must
  // equal `modifiers` exactly, so Ctrl+Shift+Up is not Ctrl+Up.
  return key.key() == code && (key.modifiers() & ~Qt::KeypadModifier) == modifiers;
}

bool IsEnter(const QKeyEvent& key) {
  return IsKey(key, Qt::Key_Return) || IsKey(key, Qt::Key_Enter);
}

// Slow work on its own thread while the dialog answers keys; nullopt when called off. Work called
// off runs on alone, so it counts as network work the exit calls off and waits for.
template <typename Result>
std::optional<Result> OffUiThread(std::function<Result()> work) {
  // The wait cursor covers the whole call, whether the work finishes or is called off.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  std::optional<Result> made = ComputeUnlessCalledOff<Result>([work = std::move(work)](const std::atomic<bool>&) {
    // Held for as long as the work runs on the worker thread, not only while this call waits.
    const NetworkWork network;
    return work();
  });
  QGuiApplication::restoreOverrideCursor();
  return made;
}

}  // namespace

RadioDialog::RadioDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("id_850"));
  setWindowTitle(QStringLiteral("Internet Radio"));

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("id_851"));
  auto* favorites_page = new QWidget(tabs_);
  auto* search_page = new QWidget(tabs_);
  BuildFavoritesPage(*favorites_page);
  BuildSearchPage(*search_page);
  tabs_->addTab(favorites_page, QStringLiteral("Favorites"));
  tabs_->addTab(search_page, QStringLiteral("Search"));
  // Two tabs always fit; the bar's scroll arrows would only be unnamed stops for Tab.
  tabs_->setUsesScrollButtons(false);
  // The tab bar may keep its arrow buttons as children even with scrolling off; taking their focus
  // keeps Tab from stopping on them.
  for (QToolButton* arrow : tabs_->tabBar()->findChildren<QToolButton*>()) arrow->setFocusPolicy(Qt::NoFocus);

  auto* favorites_hint = new QLabel(QStringLiteral("Enter = play, Delete = remove, Escape = close"), this);
  auto* search_hint = new QLabel(QStringLiteral("Enter = play, Escape = close"), this);
  QPushButton* close = Button(*this, "Close", "id_2");
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(favorites_hint, 1);
  bottom->addWidget(search_hint, 1);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(7, 7, 7, 7);
  layout->addWidget(tabs_, 1);
  layout->addLayout(bottom);
  setMinimumSize(300, 200);
  resize(520, 400);
  setSizeGripEnabled(true);

  RelabelDialog(*this);
  favorites_list_->setAccessibleName(Text(Translate("Favorites")));
  query_->setAccessibleName(Text(Translate("Search")));
  // A list is not named by the label pointing at it; the typing field inside the country box,
  // which takes the focus, is named as the box.
  results_list_->setAccessibleName(LabelText("S&tations:"));
  country_->lineEdit()->setObjectName(QStringLiteral("id_864_text"));
  country_->lineEdit()->setAccessibleName(LabelText("Co&untry:"));
  // Items are added in the order of kStationSourceNames, so a combo index equals a StationSource
  // value; ShowCountryForProvider and Search cast the index back on that basis.
  for (const char* name : kStationSourceNames) provider_->addItem(QString::fromUtf8(name));
  provider_->setCurrentIndex(static_cast<int>(StationSource::kRadioBrowser));
  country_->addItem(AnyCountry());
  country_->setCurrentIndex(0);

  // Set before the fetch starts, so that an answer arriving at once finds this dialog.
  OpenDialog() = this;
  // Names fetched earlier in the run are used at once. Otherwise a fetch is started; if one
  // already runs, nothing new starts and the running one's CountriesArrived refills whichever
  // dialog OpenDialog then holds.
  if (CountriesLoaded()) {
    RefillCountries();
  } else {
    StartLoadingCountries(CountriesArrived);
  }

  connect(tabs_, &QTabWidget::currentChanged, this, [this] { ShowCountryForProvider(); });
  connect(provider_, &QComboBox::currentIndexChanged, this, [this] { ShowCountryForProvider(); });
  // Called once here because the signals above fire only on a later change.
  ShowCountryForProvider();

  // Row 0 is selected when there is any favorite.
  RefillFavorites(0);
  tabs_->setCurrentIndex(kFavoritesTab);
  favorites_list_->setFocus();
}

RadioDialog::~RadioDialog() = default;

void RadioDialog::BuildFavoritesPage(QWidget& page) {
  favorites_list_ = new QListWidget(&page);
  favorites_list_->setObjectName(QStringLiteral("id_852"));
  QPushButton* add = Button(page, "&Add...", "id_853");
  QPushButton* import = Button(page, "&Import...", "id_854");
  QPushButton* export_button = Button(page, "&Export...", "id_863");
  connect(add, &QPushButton::clicked, this, [this] { AddFavorite(); });
  connect(import, &QPushButton::clicked, this, [this] { ImportFavorites(); });
  connect(export_button, &QPushButton::clicked, this, [this] { ExportFavorites(); });
  connect(favorites_list_, &QListWidget::itemDoubleClicked, this, [this] { PlayFavorite(); });
  favorites_list_->installEventFilter(this);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(add);
  buttons->addWidget(import);
  buttons->addWidget(export_button);
  auto* layout = new QVBoxLayout(&page);
  layout->addWidget(favorites_list_, 1);
  layout->addLayout(buttons);
}

void RadioDialog::BuildSearchPage(QWidget& page) {
  auto* source_label = new QLabel(QStringLiteral("&Source:"), &page);
  provider_ = new QComboBox(&page);
  provider_->setObjectName(QStringLiteral("id_859"));
  source_label->setBuddy(provider_);
  SetNoTranslate(*provider_);  // the directories' own names
  query_ = new QLineEdit(&page);
  query_->setObjectName(QStringLiteral("id_855"));
  query_->setMaxLength(kFieldLength);
  QPushButton* search = Button(page, "&Search", "id_856");
  country_label_ = new QLabel(QStringLiteral("Co&untry:"), &page);
  country_label_->setObjectName(QStringLiteral("id_865"));
  country_ = new QComboBox(&page);
  country_->setObjectName(QStringLiteral("id_864"));
  country_->setEditable(true);
  country_->setInsertPolicy(QComboBox::NoInsert);
  country_->lineEdit()->setMaxLength(kFieldLength);
  country_label_->setBuddy(country_);
  auto* stations_label = new QLabel(QStringLiteral("S&tations:"), &page);
  stations_label->setObjectName(QStringLiteral("id_866"));
  results_list_ = new QListWidget(&page);
  results_list_->setObjectName(QStringLiteral("id_857"));
  stations_label->setBuddy(results_list_);
  QPushButton* add = Button(page, "Add to &Favorites", "id_858");

  connect(search, &QPushButton::clicked, this, [this] { Search(); });
  connect(add, &QPushButton::clicked, this, [this] { AddResultToFavorites(); });
  connect(results_list_, &QListWidget::itemDoubleClicked, this, [this] { PlayResult(); });
  query_->installEventFilter(this);
  results_list_->installEventFilter(this);

  auto* source_row = new QHBoxLayout;
  source_row->addWidget(source_label);
  source_row->addWidget(provider_);
  source_row->addWidget(query_, 1);
  source_row->addWidget(search);
  auto* country_row = new QHBoxLayout;
  country_row->addWidget(country_label_);
  country_row->addWidget(country_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(add);
  auto* layout = new QVBoxLayout(&page);
  layout->addLayout(source_row);
  layout->addLayout(country_row);
  layout->addWidget(stations_label);
  layout->addWidget(results_list_, 1);
  layout->addLayout(bottom);
}

void RadioDialog::ShowCountryForProvider() {
  const bool radio_browser = provider_->currentIndex() == static_cast<int>(StationSource::kRadioBrowser);
  country_label_->setVisible(radio_browser);
  country_->setVisible(radio_browser);
}

void RadioDialog::RefillCountries() {
  // clear() empties the edit field too, so typed text is saved and put back; an empty field falls
  // back to "(Any)".
  const QString typed = country_->currentText();
  country_->clear();
  country_->addItem(AnyCountry());
  for (const std::string& name : LoadedCountries()) country_->addItem(Text(name));
  if (typed.isEmpty()) {
    country_->setCurrentIndex(0);
  } else {
    country_->setEditText(typed);
  }
}

bool RadioDialog::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are looked at; every other event goes to the base filter.
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto& key = *static_cast<QKeyEvent*>(event);
  // Returning true swallows the key, so the list does not also act on Enter, Delete or
  // Ctrl+arrows; keys not named here reach the list as usual.
  if (watched == favorites_list_) {
    if (IsEnter(key)) {
      PlayFavorite();
    } else if (IsKey(key, Qt::Key_F2)) {
      EditFavorite();
    } else if (IsKey(key, Qt::Key_Delete)) {
      RemoveFavorite();
    } else if (IsKey(key, Qt::Key_Up, Qt::ControlModifier)) {
      MoveFavoriteBy(-1);
    } else if (IsKey(key, Qt::Key_Down, Qt::ControlModifier)) {
      MoveFavoriteBy(1);
    } else if (IsKey(key, Qt::Key_C, Qt::ControlModifier)) {
      CopyFavoriteUrl();
    } else {
      return QDialog::eventFilter(watched, event);
    }
    return true;
  }
  if (watched == query_ && IsEnter(key)) {
    Search();
    return true;
  }
  if (watched == results_list_) {
    if (IsEnter(key)) {
      PlayResult();
    } else if (IsKey(key, Qt::Key_C, Qt::ControlModifier)) {
      CopyResultUrl();
    } else {
      return QDialog::eventFilter(watched, event);
    }
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void RadioDialog::reject() {
  // Escape while a search or a station is under way calls that off; the next one closes.
  if (CallOffSlowWork()) return;
  QDialog::reject();
}

// Favorites page -------------------------------------------------------------------------------

void RadioDialog::RefillFavorites(int select_row) {
  // Reloads from the database and rebuilds the rows, keeping favorites_ and the list
  // index-aligned, which FavoriteRow relies on. A row past the end lands on the last one: removing
  // row 2 of 3 selects row 1; a negative row selects nothing.
  favorites_ = ListRadioFavorites();
  favorites_list_->clear();
  for (const RadioFavorite& favorite : favorites_) favorites_list_->addItem(Text(favorite.name));
  if (!favorites_.empty() && select_row >= 0) {
    favorites_list_->setCurrentRow(std::min(select_row, static_cast<int>(favorites_.size()) - 1));
  }
}

int RadioDialog::FavoriteRow() const {
  const int row = favorites_list_->currentRow();
  // Guards against a list row without a matching entry in favorites_.
  return row >= 0 && row < static_cast<int>(favorites_.size()) ? row : -1;
}

void RadioDialog::PlayFavorite() {
  const int row = FavoriteRow();
  if (row < 0) return;
  PlayStationUrl(favorites_[static_cast<std::size_t>(row)].url);
}

void RadioDialog::AddFavorite() {
  if (!AskToAddStation(this, CurrentStreamItem())) return;
  // Keeps the selected row; -1 when nothing was selected leaves no selection.
  RefillFavorites(FavoriteRow());
  Say("Station added");
}

void RadioDialog::EditFavorite() {
  const int row = FavoriteRow();
  if (row < 0) return;
  // A copy, because RefillFavorites replaces favorites_ and the id is needed after the dialog.
  const RadioFavorite station = favorites_[static_cast<std::size_t>(row)];
  std::string name = station.name;
  std::string url = station.url;
  if (!AskToEditStation(this, name, url)) return;
  name = std::string(Trim(name));
  url = std::string(Trim(url));
  // A name or address that trims to nothing leaves the station unchanged, without a word.
  if (name.empty() || url.empty()) return;
  if (!UpdateRadioFavorite(station.id, name, url)) return;
  Say("Station updated");
  RefillFavorites(row);
}

void RadioDialog::RemoveFavorite() {
  const int row = FavoriteRow();
  if (row < 0) return;
  if (!DeleteRadioFavorite(favorites_[static_cast<std::size_t>(row)].id)) return;
  Say("Station removed");
  RefillFavorites(row);
}

void RadioDialog::MoveFavoriteBy(int step) {
  const int row = FavoriteRow();
  if (row < 0) return;
  // MoveFavorite refuses a step past either end: Ctrl+Up on row 0 gives -1, and nothing moves or
  // is said. On success favorites_ already holds the stored order.
  if (!MoveFavorite(favorites_, row, row + step)) return;
  RefillFavorites(row + step);
  Speak(MoveAnnouncement(favorites_, row + step), true);
}

void RadioDialog::CopyFavoriteUrl() {
  const int row = FavoriteRow();
  if (row >= 0) CopyToClipboard(favorites_[static_cast<std::size_t>(row)].url);
}

void RadioDialog::ImportFavorites() {
  // Keeps the selection, or the first row when none was selected.
  if (ImportFavoritesFromPicker() > 0) RefillFavorites(std::max(FavoriteRow(), 0));
}

void RadioDialog::ExportFavorites() { ExportFavoritesToPicker(favorites_); }

// Search page ----------------------------------------------------------------------------------

void RadioDialog::Search() {
  // Both fields are cut to kFieldLength characters before they are converted to UTF-8.
  const std::string query = query_->text().left(kFieldLength).toStdString();
  const auto source = static_cast<StationSource>(provider_->currentIndex());
  std::string country;
  if (source == StationSource::kRadioBrowser) {
    const QString typed = country_->currentText().left(kFieldLength);
    // "(Any)", or its translated text typed in, means no country filter.
    if (typed != AnyCountry()) country = typed.toStdString();
  }
  if (query.empty() && country.empty()) {
    Say("Enter a search term");
    return;
  }
  // A newer search replaces one still running: that one's answer is dropped when it comes. A
  // station connecting meanwhile is left to connect.
  const int generation = ++search_generation_;
  if (searching_) CallOffSlowWork();
  results_list_->clear();
  results_.clear();
  Say("Searching");
  searching_ = true;
  // The work captures copies of the search terms, so it needs nothing from the dialog while it
  // runs.
  std::optional<std::vector<StationResult>> found = OffUiThread<std::vector<StationResult>>(
      [source, query, country] { return SearchStations(source, query, country); });
  // Only the newest search clears searching_; an older call that returns later, with a stale
  // generation, neither clears the flag nor shows its answer.
  if (generation == search_generation_) searching_ = false;
  if (!found || generation != search_generation_) return;
  results_ = std::move(*found);
  if (results_.empty()) {
    Say("No stations found");
    return;
  }
  for (const StationResult& result : results_) results_list_->addItem(Text(StationDisplayText(result)));
  Speak(CountText("Found %d stations", static_cast<int>(results_.size())), true);
  // The first result is selected and focused so that Enter plays it at once.
  results_list_->setCurrentRow(0);
  results_list_->setFocus();
}

int RadioDialog::ResultRow() const {
  const int row = results_list_->currentRow();
  return row >= 0 && row < static_cast<int>(results_.size()) ? row : -1;
}

RadioDialog::Resolution RadioDialog::ResolveResult(const StationResult& result) {
  // A newer choice (Enter on another station) replaces a look-up still running.
  const int generation = ++resolve_generation_;
  if (resolving_) CallOffSlowWork();
  resolving_ = true;
  Resolution resolution;
  if (result.source == StationSource::kRadioBrowser) {
    std::optional<std::string> url =
        OffUiThread<std::string>([result] { return ResolveStationUrl(result); });
    if (generation == resolve_generation_) resolving_ = false;
    if (url && generation == resolve_generation_) resolution.url = std::move(*url);
    // called_off is set only when no address came and the look-up was called off or overtaken; an
    // empty address given by the directory leaves it false, so callers report a failure.
    resolution.called_off = resolution.url.empty() && (!url || generation != resolve_generation_);
    return resolution;
  }
  std::optional<std::vector<StreamChoice>> choices =
      OffUiThread<std::vector<StreamChoice>>([result] { return ListStationStreams(result); });
  if (generation == resolve_generation_) resolving_ = false;
  // Zero choices leaves the address empty with neither flag set, which callers report as a
  // failure; one choice is used without a menu; two or more ask the user, and a dismissed menu
  // sets declined.
  if (!choices || generation != resolve_generation_) {
    resolution.called_off = true;
  } else if (choices->size() == 1) {
    resolution.url = choices->front().url;
  } else if (choices->size() >= 2) {
    const int chosen = ChooseStream(results_list_, *choices);
    if (chosen >= 0) resolution.url = (*choices)[static_cast<std::size_t>(chosen)].url;
    resolution.declined = chosen < 0;
  }
  return resolution;
}

void RadioDialog::PlayResult() {
  const int row = ResultRow();
  if (row < 0) return;
  const Resolution resolution = ResolveResult(results_[static_cast<std::size_t>(row)]);
  if (!resolution.url.empty()) {
    PlayStationUrl(resolution.url);
  } else if (!resolution.called_off && !resolution.declined) {
    Say("Could not get stream URL");
  }
}

void RadioDialog::AddResultToFavorites() {
  const int row = ResultRow();
  if (row < 0) {
    Say("Select a station first");
    return;
  }
  // A copy, because a search started while the look-up runs clears results_, and result.name is
  // needed after it.
  const StationResult result = results_[static_cast<std::size_t>(row)];
  const Resolution resolution = ResolveResult(result);
  if (resolution.url.empty()) {
    if (!resolution.called_off && !resolution.declined) Say("Could not get stream URL");
    return;
  }
  // A negative id from AddRadioFavorite means the station was not stored.
  if (AddRadioFavorite(result.name, resolution.url) < 0) {
    Say("Failed to add station");
    return;
  }
  // Reloads the favorites so the new station shows on the other tab, keeping its selection or the
  // first row.
  RefillFavorites(std::max(FavoriteRow(), 0));
  Say("Added to favorites");
}

void RadioDialog::CopyResultUrl() {
  const int row = ResultRow();
  if (row < 0) return;
  const Resolution resolution = ResolveResult(results_[static_cast<std::size_t>(row)]);
  if (resolution.url.empty()) {
    if (!resolution.called_off) Say("Could not get stream URL");  // also after a dismissed menu
    return;
  }
  CopyToClipboard(resolution.url);
}

int ChooseStream(QWidget* owner, const std::vector<StreamChoice>& choices) {
  if (choices.empty()) return -1;
  if (choices.size() == 1) return 0;
  QMenu menu(owner);
  menu.setObjectName(QStringLiteral("stream_choice_menu"));
  for (std::size_t i = 0; i < choices.size(); ++i) {
    QAction* action = menu.addAction(Text(choices[i].label));
    action->setData(static_cast<int>(i));
    SetNoTranslate(*action);
  }
  // The first stream is highlighted so a keyboard user starts on it.
  menu.setActiveAction(menu.actions().front());
  // Shown at the chosen row, where a keyboard user's attention is, rather than at the mouse.
  QPoint where = owner ? owner->mapToGlobal(QPoint(0, 0)) : QPoint();
  if (auto* list = qobject_cast<QListWidget*>(owner); list && list->currentItem()) {
    where = list->viewport()->mapToGlobal(list->visualItemRect(list->currentItem()).bottomLeft());
  }
  QAction* chosen = menu.exec(where);
  // Each action holds its index in choices; a dismissed menu gives -1.
  return chosen ? chosen->data().toInt() : -1;
}

void ShowRadioDialog(QWidget* owner) {
  // exec blocks until the dialog closes; leaving the scope destroys it, which clears the
  // OpenDialog pointer.
  RadioDialog dialog(owner);
  dialog.exec();
}

}  // namespace kestrel
