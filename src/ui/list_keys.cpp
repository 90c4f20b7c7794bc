/*
 * Runs a caller's handler when Return, keypad Enter, Delete or Escape is pressed on a list widget,
 * and swallows that key. Any other event, or a key whose handler is empty, goes on to normal
 * processing.
 */
#include "ui/list_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <utility>

namespace kestrel {
namespace {

class ListKeyFilter : public QObject {
 public:
  // Parenting the filter to the list makes Qt delete it together with the list.
  ListKeyFilter(QWidget& list, ListKeyHandlers handlers) : QObject(&list), handlers_(std::move(handlers)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const std::function<void()>* handler = nullptr;
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        handler = &handlers_.enter;
        break;
      case Qt::Key_Delete:
        handler = &handlers_.remove;
        break;
      case Qt::Key_Escape:
        handler = &handlers_.escape;
        break;
      default:
        break;
    }
    // An empty std::function counts as no handler, so the key reaches the list and dialog as if no
    // filter were installed.
    if (!handler || !*handler) return QObject::eventFilter(watched, event);
    (*handler)();
    return true;
  }

 private:
  ListKeyHandlers handlers_;
};

}  // namespace

void HandleListKeys(QWidget& list, ListKeyHandlers handlers) {
  list.installEventFilter(new ListKeyFilter(list, std::move(handlers)));
}

}  // namespace kestrel
