#pragma once

#include <string>
#include <vector>

// Medians and the printed tables of the benchmark.
namespace kestrel::bench {

// The median of the values (the mean of the middle two for an even count); 0 when empty.
double Median(std::vector<double> values);
// The value below which `share` (0-1) of the values lie (nearest rank, 1 the largest); 0 when
// empty.
double Percentile(std::vector<double> values, double share);

// CPU seconds this thread has used: on a loaded machine a wall time is mostly waiting for a core,
// so the CPU time is shown beside it.
double ThreadCpuSeconds();
// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them: printed
// with every figure, which it explains.
std::string LoadAverage();

// The number with `decimals` places, locale-free.
std::string Fixed(double value, int decimals);

struct FigureRow {
  std::string measure;
  std::string unit;  // "s", "MiB"
  double kestrel = 0;
  double peer = 0;
  double limit = 0;       // the largest ratio kestrel / peer that passes
  double cpu_ratio = -1;  // the same ratio in CPU time, when measured (informative)
  bool measured = false;  // false: something did not run; printed as such
  // The ratio of each round's pair (Kestrel and the peer timed one after the other): when
  // given, the ratio judged is their median, and their spread is printed beside it.
  std::vector<double> ratios;

  double Ratio() const;
};

// measure | Kestrel | peer | ratio | spread | target | result | cpu ratio, as a fixed-width
// text table. The result is judged on the ratio (wall time or memory).
std::string FigureTable(const std::vector<FigureRow>& rows);

// A plain table with a header row; columns as wide as their longest cell.
std::string TextTable(const std::vector<std::vector<std::string>>& rows);

}  // namespace kestrel::bench
