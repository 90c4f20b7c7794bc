#pragma once

#include <functional>
#include <string>

// Where the diagnostic report of a feed that could not be read is shown: a read-only text window
// the user interface installs. Without one the report goes to a message box, so it always reaches
// the user. User-interface thread only.
namespace kestrel::podcasts {

using FeedReportViewer = std::function<void(const std::string& caption, const std::string& report)>;

void ShowFeedReport(const std::string& caption, const std::string& report);

void InstallFeedReportViewer(FeedReportViewer viewer);        // nullptr removes it
void SetFeedReportViewerForTesting(FeedReportViewer viewer);  // nullptr restores the real one

}  // namespace kestrel::podcasts
