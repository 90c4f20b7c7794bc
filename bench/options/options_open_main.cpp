// How long the Options dialog takes to open: every page built and filled from the settings,
// relabelled, laid out and shown, on the offscreen platform with the null audio device. Beside it
// the same run times a peer: the same number of plain Qt widgets on thirteen tabs, built by hand
// with no tables, settings, devices or relabelling, which is what Qt alone costs.
//
//   kestrel_options_open_bench [--runs N]
//
// Prints the first opening of the run, and the median and slowest of N openings (30 by default)
// of each. Exit status 0 when the median opening is under 150 ms.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/figures.h"
#include "engine/audio_output.h"
#include "i18n/translate.h"
#include "options/option_controls.h"
#include "options/options_dialog.h"
#include "storage/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The peer: the same labels, boxes, lists and fields on thirteen tabs, by hand.
void OpenPlainDialog() {
  QDialog dialog;
  auto* tabs = new QTabWidget(&dialog);
  std::vector<QVBoxLayout*> pages;
  for (int page = 0; page < kestrel::kOptionsPageCount; ++page) {
    auto* widget = new QWidget(tabs);
    pages.push_back(new QVBoxLayout(widget));
    tabs->addTab(widget, QStringLiteral("Page"));
  }
  for (const kestrel::OptionControl& control : kestrel::OptionControls()) {
    QWidget* widget = nullptr;
    const QString text = QString::fromUtf8(control.label ? control.label : "");
    switch (control.kind) {
      case kestrel::ControlKind::kCheckBox: widget = new QCheckBox(text); break;
      case kestrel::ControlKind::kList: {
        auto* list = new QComboBox;
        for (int i = 0; i < 5; ++i) list->addItem(QStringLiteral("Item"));
        widget = list;
        break;
      }
      case kestrel::ControlKind::kLabel: widget = new QLabel(text); break;
      default: widget = new QLineEdit(QStringLiteral("text")); break;
    }
    pages[static_cast<std::size_t>(control.page)]->addWidget(widget);
  }
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(tabs);
  dialog.show();
  QApplication::processEvents();
}

void OpenOptionsDialog() {
  const auto dialog = kestrel::CreateOptionsDialog(nullptr);
  dialog->show();
  QApplication::processEvents();
}

struct Timing {
  double median = 0;
  double slowest = 0;
};

template <typename Open>
Timing Time(int runs, Open open) {
  for (int i = 0; i < 3; ++i) open();  // warm: fonts, styles, the first allocations
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    open();
    times.push_back(MillisecondsSince(start));
  }
  Timing timing;
  timing.median = kestrel::bench::Median(times);
  for (double t : times) timing.slowest = std::max(timing.slowest, t);
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 30;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "kestrel-options-bench";
  std::filesystem::create_directories(home);
  setenv("KESTREL_HOME", home.c_str(), 1);
  setenv("KESTREL_AUDIO", "null", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  kestrel::RegisterAllTranslations();
  kestrel::LoadSettings();
  kestrel::LoadEffectSettings();
  if (!kestrel::InitAudioOutput()) return 2;

  // The first opening of a run: fonts and styles loaded, the Music folder asked of the desktop.
  const auto cold_start = Clock::now();
  OpenOptionsDialog();
  const double cold = MillisecondsSince(cold_start);
  const Timing options = Time(runs, OpenOptionsDialog);
  const Timing plain = Time(runs, OpenPlainDialog);
  kestrel::FreeAudioOutput();
  std::filesystem::remove_all(home);

  std::printf("Options dialog opened (all pages built, filled and shown), %d runs\n", runs);
  std::printf("  Kestrel Options dialog  median %s ms, slowest %s ms\n", kestrel::bench::Fixed(options.median, 1).c_str(),
              kestrel::bench::Fixed(options.slowest, 1).c_str());
  std::printf("  Kestrel, first opening of the run: %s ms\n", kestrel::bench::Fixed(cold, 1).c_str());
  std::printf("  plain Qt, same widgets  median %s ms, slowest %s ms\n", kestrel::bench::Fixed(plain.median, 1).c_str(),
              kestrel::bench::Fixed(plain.slowest, 1).c_str());
  std::printf("  ratio %s; target: median under 150 ms: %s\n",
              kestrel::bench::Fixed(plain.median > 0 ? options.median / plain.median : 0, 2).c_str(),
              options.median < 150 ? "met" : "NOT met");
  return options.median < 150 ? 0 : 1;
}
