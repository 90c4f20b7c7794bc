// The layout audit on small dialogs made here: a control whose text does not fit is reported with
// the widths Qt measures, one that fits is not, and an audit without findings writes no file.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "base/message_box.h"
#include "support/temp_folder.h"
#include "ui/layout_audit.h"

namespace kestrel {
namespace {

TEST(LayoutAudit, MnemonicsAreNotMeasured) {
  // "&&&x" shows how both rules combine: "&&" gives "&" and "&x" gives "x", for "&x". A trailing
  // "&" has no letter after it and stays as it is.
  EXPECT_EQ(DisplayedText("&Save"), "Save");
  EXPECT_EQ(DisplayedText("A && B"), "A & B");
  EXPECT_EQ(DisplayedText("Fin&"), "Fin&");
  EXPECT_EQ(DisplayedText("&&&x"), "&x");
}

// A dialog with a clipped check box on a tab page not on show, and controls that fit.
std::unique_ptr<QDialog> DialogWithAClippedCheckBox() {
  auto dialog = std::make_unique<QDialog>();
  auto* tabs = new QTabWidget(dialog.get());
  auto* first = new QWidget;
  auto* fits = new QLabel(QStringLiteral("&Name:"), first);
  // The object name's digits after "id_" become the finding's id, as "548" shows below.
  fits->setObjectName(QStringLiteral("id_501"));
  new QVBoxLayout(first);
  first->layout()->addWidget(fits);
  auto* second = new QWidget;
  // The check box sits on the second tab, which is never shown. The audit still measures it.
  auto* clipped = new QCheckBox(QStringLiteral("Enregistrer tous les &types de fichiers pris en charge"), second);
  clipped->setObjectName(QStringLiteral("id_548"));
  // The fixed 60 px is the "has" width the finding must report.
  clipped->setFixedWidth(60);
  auto* ok = new QPushButton(QStringLiteral("OK"), second);
  ok->setObjectName(QStringLiteral("id_1"));
  auto* layout = new QVBoxLayout(second);
  layout->addWidget(clipped);
  layout->addWidget(ok);
  tabs->addTab(first, QStringLiteral("General"));
  tabs->addTab(second, QStringLiteral("Playback"));
  (new QVBoxLayout(dialog.get()))->addWidget(tabs);
  return dialog;
}

TEST(LayoutAudit, AControlWhoseTextDoesNotFitIsReportedInTheFileAndTheBox) {
  test::TempFolder folder;
  std::vector<MessageBoxRequest> shown;
  // The handler records each box instead of showing it and answers Ok, so the test can read
  // caption, icon and text.
  SetMessageBoxHandlerForTesting([&](const MessageBoxRequest& request) {
    shown.push_back(request);
    return MessageResult::Ok;
  });
  auto dialog = DialogWithAClippedCheckBox();
  // Only the clipped check box is reported; the label and the OK button fit. A check box is listed
  // with the class name "Button".
  const std::vector<LayoutFinding> findings = AuditLayout(*dialog);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "548");
  EXPECT_EQ(findings[0].class_name, "Button");
  EXPECT_EQ(findings[0].has, 60);
  EXPECT_GT(findings[0].needs, 200) << "the whole sentence, with the box before it";

  const auto report_file = folder.path() / "state" / "layout_audit.txt";
  // RunLayoutAudit takes the dialog by unique_ptr, so a fresh one is built for it.
  RunLayoutAudit(DialogWithAClippedCheckBox(), report_file);
  const std::string report = test::ReadWholeFile(report_file);
  const std::string needs = std::to_string(findings[0].needs);
  // The file begins with a byte-order mark. The control's text is written as given, mnemonic
  // marker included, and the needs width is the one AuditLayout measured.
  EXPECT_EQ(report, "\xEF\xBB\xBFTruncated controls:\n\n  [548] Button \u2014 \"Enregistrer tous les &types de fichiers pris en "
                    "charge\" (needs " + needs + " px, has 60 px)\n");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Layout audit");
  EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
  EXPECT_NE(shown[0].text.find("Report saved to:\n" + report_file.string()), std::string::npos) << shown[0].text;
  SetMessageBoxHandlerForTesting(nullptr);
}

TEST(LayoutAudit, ALongTextIsCutInTheReport) {
  // The fields are id, text, class, has and needs, so this control has 10 px and needs 400.
  LayoutFinding finding{"7", std::string(70, 'x'), "Static", 10, 400};
  // The 70-character text is cut to 57 characters plus "...", 60 characters in all.
  EXPECT_EQ(LayoutReport({finding}),
            "Truncated controls:\n\n  [7] Static \u2014 \"" + std::string(57, 'x') + "...\" (needs 400 px, has 10 px)\n");
}

TEST(LayoutAudit, NoFindingsWriteNoFileAndAFailedWriteIsSaid) {
  test::TempFolder folder;
  std::vector<MessageBoxRequest> shown;
  SetMessageBoxHandlerForTesting([&](const MessageBoxRequest& request) {
    shown.push_back(request);
    return MessageResult::Ok;
  });
  auto fitting = std::make_unique<QDialog>();
  (new QVBoxLayout(fitting.get()))->addWidget(new QPushButton(QStringLiteral("&OK")));
  RunLayoutAudit(std::move(fitting), folder.path() / "layout_audit.txt");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "No truncated controls found.");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "layout_audit.txt"));

  // A plain file named "blocked" stands where the report's folder must go, so writing the report
  // fails.
  folder.Write("blocked", "a file where the folder should be");
  RunLayoutAudit(DialogWithAClippedCheckBox(), folder.path() / "blocked" / "layout_audit.txt");
  ASSERT_EQ(shown.size(), 2u);
  // The failed write is reported in the second box rather than silently dropped.
  EXPECT_NE(shown[1].text.find("The report could not be saved:"), std::string::npos) << shown[1].text;

  SetMessageBoxHandlerForTesting(nullptr);
}

}  // namespace
}  // namespace kestrel
