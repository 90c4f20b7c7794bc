#include "ui/accessible_combo_box.h"

#include <QAbstractItemView>
#include <QAccessibleTextInsertEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QTextBoundaryFinder>

namespace kestrel {
namespace {

// The word around `offset` (or the one just before or after it) by Unicode word boundaries.
struct Range {
  int start = 0;
  int end = 0;
};

Range WordAt(const QString& text, int offset) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
  finder.setPosition(offset);
  const int start = finder.isAtBoundary() ? offset : static_cast<int>(finder.toPreviousBoundary());
  finder.setPosition(offset);
  const int end = static_cast<int>(finder.toNextBoundary());
  return {std::max(start, 0), end < 0 ? static_cast<int>(text.size()) : end};
}

// The piece of `text` holding `offset` for this boundary: one character, one word, or the
// whole value (it is one line).
Range PieceAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary) {
  const int size = static_cast<int>(text.size());
  if (offset < 0 || offset >= size) return {size, size};
  switch (boundary) {
    case QAccessible::CharBoundary:
      return {offset, offset + 1};
    case QAccessible::WordBoundary:
      return WordAt(text, offset);
    default:
      return {0, size};
  }
}

QString Piece(const QString& text, Range range, int* start_offset, int* end_offset) {
  *start_offset = range.start;
  *end_offset = range.end;
  return text.mid(range.start, range.end - range.start);
}

// What the combo box shows: its edit field's text, or its current item's.
QString ShownText(const QComboBox& combo) {
  return combo.isEditable() && combo.lineEdit() ? combo.lineEdit()->text() : combo.currentText();
}

}  // namespace

AccessibleComboBox::AccessibleComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {
  NamePopupList();
  // A new value replaces the text as a screen reader sees it; since that text is reported
  // selected (below), Orca reads the new value out as a collapsed combo box changes.
  QObject::connect(combo, &QComboBox::currentTextChanged, combo, [combo, shown = value()](const QString&) mutable {
    const QString now = ShownText(*combo);
    if (now == shown) return;
    if (!combo->isEditable()) {
      QAccessibleTextInsertEvent inserted(combo, 0, now);
      QAccessible::updateAccessibility(&inserted);
    }
    shown = now;
  });
}

QComboBox* AccessibleComboBox::combo() const { return qobject_cast<QComboBox*>(object()); }

QString AccessibleComboBox::value() const { return ShownText(*combo()); }

void AccessibleComboBox::NamePopupList() const {
  QAbstractItemView* list = combo()->view();
  const QString name = QAccessibleWidget::text(QAccessible::Name);
  if (list && list->accessibleName() != name) list->setAccessibleName(name);
}

// Children: the popup list, and the edit field of an editable combo box.
QAccessibleInterface* AccessibleComboBox::child(int index) const {
  NamePopupList();
  if (index == 0) return QAccessible::queryAccessibleInterface(combo()->view());
  if (index == 1 && combo()->isEditable()) return QAccessible::queryAccessibleInterface(combo()->lineEdit());
  return nullptr;
}

int AccessibleComboBox::childCount() const { return combo()->isEditable() ? 2 : 1; }

int AccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const {
  if (!child) return -1;
  if (child->object() == combo()->view()) return 0;
  if (combo()->isEditable() && child->object() == combo()->lineEdit()) return 1;
  return -1;
}

QAccessibleInterface* AccessibleComboBox::childAt(int, int) const { return nullptr; }

// The name is the combo box's own (its label, or an explicit accessible name); the value is
// what it shows. Qt's combo box on Linux gives its value as its name instead, which a screen
// reader then drops for the label.
QString AccessibleComboBox::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return value();
  if (t == QAccessible::Name) NamePopupList();
  return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleComboBox::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.expandable = true;
  s.hasPopup = true;
  s.expanded = combo()->view() && combo()->view()->isVisible();
  s.collapsed = !s.expanded;
  s.editable = combo()->isEditable();
  s.readOnly = !combo()->isEditable();
  return s;
}

void* AccessibleComboBox::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QStringList AccessibleComboBox::actionNames() const { return {showMenuAction(), pressAction()}; }

void AccessibleComboBox::doAction(const QString& action_name) {
  if (action_name != showMenuAction() && action_name != pressAction()) return;
  if (combo()->view()->isVisible()) {
    combo()->hidePopup();
  } else {
    combo()->showPopup();
  }
}

QStringList AccessibleComboBox::keyBindingsForAction(const QString&) const { return {}; }

// The whole value counts as selected, as a drop-down list shows its text highlighted.
void AccessibleComboBox::selection(int selection_index, int* start_offset, int* end_offset) const {
  *start_offset = 0;
  *end_offset = selection_index == 0 ? characterCount() : 0;
}
int AccessibleComboBox::selectionCount() const { return characterCount() > 0 ? 1 : 0; }
void AccessibleComboBox::addSelection(int, int) {}
void AccessibleComboBox::removeSelection(int) {}
void AccessibleComboBox::setSelection(int, int, int) {}
int AccessibleComboBox::cursorPosition() const { return 0; }
void AccessibleComboBox::setCursorPosition(int) {}

QString AccessibleComboBox::text(int start_offset, int end_offset) const {
  const QString shown = value();
  if (end_offset < 0 || end_offset > shown.size()) end_offset = static_cast<int>(shown.size());
  start_offset = std::clamp(start_offset, 0, end_offset);
  return shown.mid(start_offset, end_offset - start_offset);
}

QString AccessibleComboBox::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary_type,
                                             int* start_offset, int* end_offset) const {
  const QString shown = value();
  const Range here = PieceAt(shown, std::min(offset, static_cast<int>(shown.size())), boundary_type);
  if (here.start <= 0) return Piece(shown, {0, 0}, start_offset, end_offset);
  return Piece(shown, PieceAt(shown, here.start - 1, boundary_type), start_offset, end_offset);
}

QString AccessibleComboBox::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary_type,
                                            int* start_offset, int* end_offset) const {
  const QString shown = value();
  const Range here = PieceAt(shown, offset, boundary_type);
  return Piece(shown, PieceAt(shown, here.end, boundary_type), start_offset, end_offset);
}

QString AccessibleComboBox::textAtOffset(int offset, QAccessible::TextBoundaryType boundary_type,
                                         int* start_offset, int* end_offset) const {
  const QString shown = value();
  return Piece(shown, PieceAt(shown, offset, boundary_type), start_offset, end_offset);
}

int AccessibleComboBox::characterCount() const { return static_cast<int>(value().size()); }

QRect AccessibleComboBox::characterRect(int) const { return {}; }
int AccessibleComboBox::offsetAtPoint(const QPoint&) const { return -1; }
void AccessibleComboBox::scrollToSubstring(int, int) {}
// One run of plain text: no attributes anywhere.
QString AccessibleComboBox::attributes(int, int* start_offset, int* end_offset) const {
  *start_offset = 0;
  *end_offset = characterCount();
  return {};
}

}  // namespace kestrel
