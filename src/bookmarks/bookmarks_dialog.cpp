/*
 * Builds a modal dialog that reads all bookmarks once at opening and lists either all of them or
 * those whose path matches the playlist's current item, ignoring ASCII case. shown_ mirrors the
 * list's rows one to one, so a row number indexes the entry to jump to or delete. Fill rebuilds
 * both together, and removal erases the same entry from all_, shown_ and the widget.
 */
#include "bookmarks/bookmarks_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/utf8.h"
#include "bookmarks/bookmark_commands.h"
#include "i18n/translate.h"
#include "player/playlist.h"
#include "speech/speech.h"
#include "storage/database.h"
#include "ui/list_keys.h"
#include "ui/relabel.h"

namespace kestrel {
namespace {

// Rows of the filter combo box, in the order the items are added below.
constexpr int kCurrentFileRow = 0;
constexpr int kAllBookmarksRow = 1;

// Converts with an explicit length, so an embedded NUL does not cut the text.
QString Text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Empty when current_index is out of range; an empty result selects All bookmarks at opening.
std::string CurrentItem() {
  const Playlist& playlist = ThePlaylist();
  const int index = playlist.current_index;
  if (index < 0 || index >= static_cast<int>(playlist.items.size())) return {};
  return playlist.items[static_cast<std::size_t>(index)];
}

}  // namespace

BookmarksDialog::BookmarksDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("id_810"));
  setWindowTitle(QStringLiteral("Bookmarks"));

  auto* show_label = new QLabel(QStringLiteral("&Show:"), this);
  filter_ = new QComboBox(this);
  filter_->setObjectName(QStringLiteral("id_812"));
  show_label->setBuddy(filter_);
  auto* hint = new QLabel(QStringLiteral("Enter = jump, Delete = remove, Escape = close"), this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("id_811"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("id_2"));
  close->setAutoDefault(false);  // Enter belongs to the list
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(show_label);
  top->addWidget(filter_);
  top->addWidget(hint, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(7, 6, 7, 6);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(bottom);
  setMinimumSize(300, 200);
  setSizeGripEnabled(true);

  RelabelDialog(*this);
  list_->setAccessibleName(Text(Translate("Bookmarks")));
  filter_->addItem(Text(Translate("Current file")));
  filter_->addItem(Text(Translate("All bookmarks")));

  current_file_ = CurrentItem();
  all_ = ListBookmarks();
  // With no current item the Current file view would be empty, so All bookmarks is chosen.
  filter_->setCurrentIndex(current_file_.empty() ? kAllBookmarksRow : kCurrentFileRow);
  // Fill runs before the combo box is connected, so setting the index above does not cause a
  // second fill.
  Fill();
  connect(filter_, &QComboBox::currentIndexChanged, this, [this] {
    Fill();
    list_->setFocus();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { JumpToSelected(); });
  // Enter, Delete and Escape handlers, passed in the order the hint label names the keys.
  HandleListKeys(*list_, {[this] { JumpToSelected(); }, [this] { RemoveSelected(); }, [this] { reject(); }});
  list_->setFocus();
}

void BookmarksDialog::Fill() {
  list_->clear();
  shown_.clear();
  const bool current_only = filter_->currentIndex() == kCurrentFileRow;
  for (const BookmarkEntry& bookmark : all_) {
    if (current_only && !EqualsIgnoreAsciiCase(bookmark.path, current_file_)) continue;
    shown_.push_back(bookmark);
    list_->addItem(Text(bookmark.label));
  }
  // The first row is selected so that Enter and Delete have a target at once.
  if (!shown_.empty()) list_->setCurrentRow(0);
}

void BookmarksDialog::JumpToSelected() {
  const int row = list_->currentRow();
  // With no current row, currentRow gives -1 and nothing happens.
  if (row < 0 || row >= static_cast<int>(shown_.size())) return;
  const BookmarkEntry bookmark = shown_[static_cast<std::size_t>(row)];
  accept();  // closed first, so the player is not driven under an open modal dialog
  JumpToBookmark(bookmark);
}

void BookmarksDialog::RemoveSelected() {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(shown_.size())) return;
  const int id = shown_[static_cast<std::size_t>(row)].id;
  // A bookmark the store did not delete stays listed, and nothing claims it was removed.
  if (!DeleteBookmark(id)) return;
  // Erased by id from all_ as well, so switching the filter afterwards does not bring the bookmark
  // back.
  std::erase_if(all_, [id](const BookmarkEntry& bookmark) { return bookmark.id == id; });
  shown_.erase(shown_.begin() + row);
  // takeItem hands the row's item over to the caller, so it is deleted here.
  delete list_->takeItem(row);
  // Selects the row that moved into the gap, or the new last row. For example, removing row 2 of
  // three rows leaves size 2, and min(2, 1) selects row 1.
  if (!shown_.empty()) list_->setCurrentRow(std::min(row, static_cast<int>(shown_.size()) - 1));
  Speak(Translate("Bookmark removed"), true);
}

void ShowBookmarksDialog(QWidget* owner) {
  // The dialog lives on the stack: exec blocks until it closes, and the dialog is destroyed on
  // return.
  BookmarksDialog dialog(owner);
  dialog.exec();
}

}  // namespace kestrel
