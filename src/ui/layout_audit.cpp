#include "ui/layout_audit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <cstdio>

#include "base/message_box.h"
#include "i18n/translate.h"
#include "storage/file_io.h"

namespace kestrel {
namespace {

// Room a control needs beside its text: a label's frame, a button's bevel.
constexpr int kLabelMargin = 2;
constexpr int kButtonMargin = 10;
// Report lines quote at most this many characters of a text.
constexpr std::size_t kQuotedTextLimit = 60;

std::string IdOf(const QWidget& widget) {
  const QString name = widget.objectName();
  if (name.startsWith(QStringLiteral("id_"))) return name.mid(3).toStdString();
  return name.isEmpty() ? std::string(widget.metaObject()->className()) : name.toStdString();
}

// A check box or radio button draws its indicator and a gap before the text.
int IndicatorMargin(const QWidget& widget) {
  const QStyle* style = widget.style();
  const bool radio = qobject_cast<const QRadioButton*>(&widget) != nullptr;
  return style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, &widget) +
         style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr,
                            &widget) +
         kLabelMargin;
}

void Measure(QWidget& widget, std::vector<LayoutFinding>& findings) {
  QString text;
  std::string class_name;
  int margin = 0;
  int has = widget.width();
  if (auto* label = qobject_cast<QLabel*>(&widget)) {
    // A wrapping label grows downwards instead of clipping; rich text is not one line of text.
    if (label->wordWrap() || label->textFormat() == Qt::RichText || label->text().contains(QLatin1Char('<'))) return;
    text = label->text();
    class_name = "Static";
    margin = kLabelMargin + 2 * label->margin();
    has = label->contentsRect().width() + 2 * label->margin();
  } else if (auto* box = qobject_cast<QGroupBox*>(&widget)) {
    text = box->title();
    class_name = "Button";
    margin = kButtonMargin;
  } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
    if (!qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button) &&
        !qobject_cast<QPushButton*>(button)) {
      return;  // tool buttons and the like show icons
    }
    text = button->text();
    class_name = "Button";
    margin = qobject_cast<QPushButton*>(button) ? kButtonMargin : IndicatorMargin(widget);
  } else {
    return;
  }
  if (text.isEmpty()) return;
  const std::string set = text.toStdString();
  const int needs = QFontMetrics(widget.font()).horizontalAdvance(QString::fromStdString(DisplayedText(set))) + margin;
  if (has < needs) findings.push_back({IdOf(widget), set, class_name, has, needs});
}

// Lays out every page, those of tab widgets not on show included.
void LayOutEverything(QWidget& root) {
  root.setAttribute(Qt::WA_DontShowOnScreen);
  root.show();
  for (QTabWidget* tabs : root.findChildren<QTabWidget*>()) {
    const int shown = tabs->currentIndex();
    for (int page = 0; page < tabs->count(); ++page) {
      tabs->setCurrentIndex(page);
      if (QLayout* layout = tabs->widget(page)->layout()) layout->activate();
    }
    tabs->setCurrentIndex(shown);
  }
  for (QWidget* child : root.findChildren<QWidget*>()) {
    if (QLayout* layout = child->layout()) layout->activate();
  }
}

}  // namespace

std::string DisplayedText(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;  // "&&" keeps the second; "&x" keeps the x
    }
    shown += text[i];
  }
  return shown;
}

std::vector<LayoutFinding> AuditLayout(QWidget& root) {
  LayOutEverything(root);
  std::vector<LayoutFinding> findings;
  for (QWidget* child : root.findChildren<QWidget*>()) Measure(*child, findings);
  return findings;
}

std::string LayoutReport(const std::vector<LayoutFinding>& findings) {
  std::string report = Translate("Truncated controls:") + "\n\n";
  for (const LayoutFinding& finding : findings) {
    // Cut at a character boundary: a French text must not end in half a letter.
    std::string text = finding.text;
    const QString wide = QString::fromStdString(text);
    if (static_cast<std::size_t>(wide.size()) > kQuotedTextLimit) text = wide.left(kQuotedTextLimit - 3).toStdString() + "...";
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "\" (needs %d px, has %d px)\n", finding.needs, finding.has);
    report += "  [" + finding.id + "] " + finding.class_name + " \u2014 \"" + text + numbers;
  }
  return report;
}

void RunLayoutAudit(std::unique_ptr<QWidget> dialog, const std::filesystem::path& report_file) {
  const std::string caption = Translate("Layout audit");
  const std::vector<LayoutFinding> findings = AuditLayout(*dialog);
  dialog.reset();
  if (findings.empty()) {
    ShowMessageBox({Translate("No truncated controls found."), caption, MessageIcon::Information});
    return;
  }
  const std::string report = LayoutReport(findings);
  std::error_code ec;
  std::filesystem::create_directories(report_file.parent_path(), ec);
  const bool saved = WriteFileAtomically(report_file, "\xEF\xBB\xBF" + report);
  const std::string where =
      "\n" + Translate(saved ? "Report saved to:" : "The report could not be saved:") + "\n" + report_file.string();
  ShowMessageBox({report + where, caption, MessageIcon::Warning});
}

}  // namespace kestrel
