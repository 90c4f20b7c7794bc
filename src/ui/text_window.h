#pragma once

#include <QDialog>

class QPlainTextEdit;
class QWidget;

// A small modal window whose only control is a read-only multi-line field holding a text, all
// selected and focused, so the user can read it character by character or copy it; Enter or
// Escape closes it. The tag window and the feed report use it. Control names follow the
// design's ids: the window "id_910", the field "id_911".
namespace kestrel {

class TextWindow : public QDialog {
 public:
  // The caption is shown as given (already in the user's language, or deliberately English).
  TextWindow(QWidget* owner, const QString& caption, const QString& text);

  QPlainTextEdit* TextField() const { return text_field_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPlainTextEdit* text_field_ = nullptr;
};

// Shows the window over `owner` and returns when the user closes it.
void ShowTextWindow(QWidget* owner, const QString& caption, const QString& text);

}  // namespace kestrel
