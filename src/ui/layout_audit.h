#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The layout audit: translated labels are often longer than the English ones, and a clipped
// label is hard to notice without sight. The audit lays a dialog out invisibly, measures every
// label, check box, radio button, push button and group box title with the font metrics Qt
// draws it with, and reports each control whose text does not fit its width, in a message box
// and in a report file. It works on any dialog or widget tree.
namespace kestrel {

// One control whose text is wider than the control.
struct LayoutFinding {
  std::string id;          // the control's id ("548" for objectName "id_548"), else its object name
  std::string text;        // as set, with its "&" mnemonics
  std::string class_name;  // "Static" for labels, "Button" for buttons, boxes and group boxes
  int has = 0;             // the control's width, in pixels
  int needs = 0;           // the text's width and the control's own margin
};

// The text as drawn: "&" before a character marks the mnemonic and is dropped, "&&" is one "&",
// a final "&" stays.
std::string DisplayedText(std::string_view text);

// Measures every control of `root` (shown off screen and laid out for the purpose, every page of
// its tab widgets included), in the order of its widget tree.
std::vector<LayoutFinding> AuditLayout(QWidget& root);

// "Truncated controls:" (translated), a blank line, then one line per finding.
std::string LayoutReport(const std::vector<LayoutFinding>& findings);

// The whole audit, as command 120 runs it: no dialog says so; no findings say so and write
// nothing; findings are written to `report_file` (UTF-8 with a byte-order mark, replacing an
// earlier report) and shown in a warning box with where the report went, or why it could not be
// written there.
void RunLayoutAudit(std::unique_ptr<QWidget> dialog, const std::filesystem::path& report_file);

}  // namespace kestrel
