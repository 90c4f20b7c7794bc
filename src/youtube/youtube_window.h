#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "base/post_to_ui.h"

class QLineEdit;
class QListWidget;
class QPushButton;

// The YouTube window (Ctrl+Y, command 105): the one modeless window of the player. It takes a
// search text or a pasted YouTube link, lists results, plays a result through PlayYouTube and
// downloads one into the Downloads folder. Searches, playlist listings, "Load More" and downloads
// run off the user-interface thread: the window keeps answering keys and Escape calls the work
// off (a second Escape closes). Moving onto the last row fetches the next page in the
// background; the page comes back by message 1030 and is dropped when the query has changed
// since. Control names follow the design's ids ("id_750" the window, "id_751" the search field,
// "id_752" the results, "id_753" Load More, "id_754" Download, "id_2" Close).
namespace kestrel {

class YouTubeWindow : public QDialog {
 public:
  explicit YouTubeWindow(QWidget* owner);
  ~YouTubeWindow() override;

  // Puts the list in step with the results (no row selected, or `select_row`).
  void Refill(int select_row = -1);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void RunQuery();
  void PlaySelected();
  void LoadMoreInForeground();
  void LoadMoreInBackground(int row);
  void DownloadSelected();
  int SelectedRow() const;  // -1 without a valid selection

  QLineEdit* query_ = nullptr;
  QListWidget* results_list_ = nullptr;
  QPushButton* load_more_ = nullptr;
  bool working_ = false;  // a search, listing or download runs in the foreground
};

// Command 105: brings the window to the front, or opens it (clearing the earlier results) when
// yt-dlp is available; otherwise says that yt-dlp was not found.
void ShowYouTubeWindow(QWidget* owner);
// The window open now, or nullptr.
YouTubeWindow* OpenYouTubeWindow();
// Message 1030: a background page arrived.
void OnYouTubePageReady(std::unique_ptr<UiPayload> payload);
// At exit: closes the window and drops the results.
void CloseYouTubeWindow();

}  // namespace kestrel
