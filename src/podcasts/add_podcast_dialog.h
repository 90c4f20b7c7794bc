#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "podcasts/subscriptions.h"

class QLineEdit;
class QWidget;

// The Add Podcast dialog (970): a feed address, and a user name and password for a feed behind a
// login. Controls are named by the design's ids: the address "id_972", the user name "id_973",
// the password "id_974", OK "id_1" and Cancel "id_2".
namespace kestrel::podcasts {

class AddPodcastDialog : public QDialog {
 public:
  explicit AddPodcastDialog(QWidget* owner);
  // What the user entered, once OK closed the dialog.
  const AddPodcastRequest& Request() const { return request_; }

 private:
  void TakeEntries();  // OK: an empty address is refused with a message, the dialog stays

  QLineEdit* url_ = nullptr;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_ = nullptr;
  AddPodcastRequest request_;
};

// Asks for a feed; nothing after Cancel.
std::optional<AddPodcastRequest> AskForPodcastFeed(QWidget* owner);

// The "Add URL..." button: asks, then adds the feed (see AddPodcastByUrl). `added` gets the new
// id, or -1; it is not called after Cancel.
void AddPodcastFromDialog(QWidget* owner, std::function<void(int id)> added = {});

// Installs the feed report window (the read-only text window) behind ShowFeedReport, over the
// window the user is in. The main window does this when it is created.
void InstallPodcastUserSeams();

}  // namespace kestrel::podcasts
