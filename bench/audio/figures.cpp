/*
 * Number helpers and text tables for the benchmark's report: medians and percentiles over copies
 * of the samples, kernel CPU and load readings, locale-free fixed-point text, and column-aligned
 * tables. FigureTable turns each FigureRow into cells, judged by Ratio, and hands them to
 * TextTable for the layout.
 */
#include "audio/figures.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <fstream>

namespace kestrel::bench {

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Sorting the copy leaves the caller's vector alone; 3 1 4 2 sorts to a middle pair of 2 and 3,
// giving 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The index is share times (n - 1), rounded down: 0.9 over 5 values gives 3.6, so index 3, the
  // fourth smallest.
  return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

std::string Fixed(double value, int decimals) {
  char text[64];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, result.ptr);
}

std::string TextTable(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Widths grow to the longest row, so a shorter row, such as a NOT RUN row, still lines up
    // under the header.
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      line += rows[r][c];
      if (c + 1 < rows[r].size()) line += std::string(widths[c] - rows[r][c].size() + 2, ' ');
    }
    out += line + "\n";
    if (r == 0) {
      std::size_t total = 0;
      for (std::size_t width : widths) total += width + 2;
      // The rule spans every column without the last gap: widths 5 and 3 give 5+2+3+2 minus 2,
      // which is 10 dashes.
      out += std::string(total > 2 ? total - 2 : 0, '-') + "\n";
    }
  }
  return out;
}

double FigureRow::Ratio() const {
  // The median of the per-round ratios when there are any, else the ratio of the two figures, and
  // 0 when the peer figure is not positive.
  if (!ratios.empty()) return Median(ratios);
  return peer > 0 ? kestrel / peer : 0;
}

std::string FigureTable(const std::vector<FigureRow>& rows) {
  std::vector<std::vector<std::string>> cells = {
      {"measure", "Kestrel", "peer", "ratio", "spread", "target", "result", "cpu ratio"}};
  for (const FigureRow& row : rows) {
    if (!row.measured || row.peer <= 0) {
      cells.push_back({row.measure, "-", "-", "-", "-", "<= " + Fixed(row.limit, 2), "NOT RUN"});
      continue;
    }
    const double ratio = row.Ratio();
    std::string spread = "-";
    if (!row.ratios.empty()) {
      const auto [low, high] = std::minmax_element(row.ratios.begin(), row.ratios.end());
      spread = Fixed(*low, 3) + "-" + Fixed(*high, 3);
    }
    // Seconds get three places, MiB and other units one.
    const int decimals = row.unit == "s" ? 3 : 1;
    cells.push_back({row.measure, Fixed(row.kestrel, decimals) + " " + row.unit,
                     Fixed(row.peer, decimals) + " " + row.unit, Fixed(ratio, 3), spread,
                     "<= " + Fixed(row.limit, 2), ratio <= row.limit ? "pass" : "FAIL",
                     row.cpu_ratio >= 0 ? Fixed(row.cpu_ratio, 3) : "-"});
  }
  return TextTable(cells);
}

}  // namespace kestrel::bench
