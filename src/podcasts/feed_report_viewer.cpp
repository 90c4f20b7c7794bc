/*
 * Sends a failed feed's report to the viewer the seam holds, or else to an error message box with
 * an OK button.
 */
#include "podcasts/feed_report_viewer.h"

#include "base/message_box.h"
#include "base/user_seam.h"

namespace kestrel::podcasts {
namespace {

UserSeam<void(const std::string&, const std::string&)>& Seam() {
  // A function-local static, so the seam exists from its first use, whichever of the three
  // functions comes first.
  static UserSeam<void(const std::string&, const std::string&)> seam;
  return seam;
}

}  // namespace

void ShowFeedReport(const std::string& caption, const std::string& report) {
  if (const auto* viewer = Seam().Active()) {
    (*viewer)(caption, report);
    return;
  }
  ShowMessageBox({report, caption, MessageIcon::Error, MessageButtons::Ok});
}

void InstallFeedReportViewer(FeedReportViewer viewer) { Seam().Install(std::move(viewer)); }
void SetFeedReportViewerForTesting(FeedReportViewer viewer) { Seam().SetForTesting(std::move(viewer)); }

}  // namespace kestrel::podcasts
