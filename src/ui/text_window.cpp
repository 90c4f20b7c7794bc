/*
 * Builds a modal dialog holding one read-only plain-text field, filled with the given text, fully
 * selected and focused. An event filter on the field turns Return or Enter into accept and Escape
 * into reject. ShowTextWindow creates the dialog on the stack and blocks in exec() until it
 * closes.
 */
#include "ui/text_window.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/relabel.h"

namespace kestrel {

TextWindow::TextWindow(QWidget* owner, const QString& caption, const QString& text) : QDialog(owner) {
  setObjectName(QStringLiteral("id_910"));
  setWindowTitle(caption);
  SetNoTranslate(*this);  // the caller chose the caption's language

  text_field_ = new QPlainTextEdit(this);
  text_field_->setObjectName(QStringLiteral("id_911"));
  text_field_->setReadOnly(true);
  // Read-only text is still walked with the caret, so a screen reader reads it piece by piece.
  text_field_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  text_field_->setTabChangesFocus(true);
  text_field_->setAccessibleName(caption);
  text_field_->setPlainText(text);
  // The dialog filters its own field, so eventFilter sees each key before the field handles it.
  text_field_->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_field_);
  setMinimumSize(320, 120);

  RelabelDialog(*this);
  text_field_->selectAll();
  text_field_->setFocus();
}

bool TextWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_field_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      accept();
      return true;
    }
    if (key == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  // Every other event, and events for any other watched object, get the base behaviour.
  return QDialog::eventFilter(watched, event);
}

void ShowTextWindow(QWidget* owner, const QString& caption, const QString& text) {
  TextWindow window(owner, caption, text);
  window.exec();
}

}  // namespace kestrel
