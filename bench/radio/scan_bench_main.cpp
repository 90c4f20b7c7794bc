// Reading a radio-browser search answer of 100 stations (about 100 KiB of compact JSON, every
// field the service sends) into results, as the Search page does after each search. Prints the
// median and the slowest of many runs; exit status 1 when the median is 2 ms or more.
//
//   kestrel_radio_scan_bench [--runs N]
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "audio/figures.h"
#include "radio/station_directories.h"

namespace {

// Builds one station object in the shape the service sends, with n spliced into the IDs, name and
// addresses so that each entry differs. The name holds braces, escaped quotes and a two-byte UTF-8
// character, so the reader's unescaping and its non-ASCII text are both exercised.
std::string Station(int n) {
  const std::string id = std::to_string(n);
  return "{\"changeuuid\":\"5d9a3b2e-6f1c-4c8e-9f3e-1d2c3b4a" + id + "\",\"stationuuid\":\"96062a7b-0601-11e8-ae97-"
         "52543be0" + id + "\",\"serveruuid\":null,\"name\":\"Station " + id + " {Live} \\\"Jazz\\\" Caf\xC3\xA9\","
         "\"url\":\"http://stream.example.org:8000/station" + id + ".m3u\",\"url_resolved\":\"http://stream."
         "example.org:8000/station" + id + ".mp3\",\"homepage\":\"https://www.example.org/radio/" + id +
         "\",\"favicon\":\"https://www.example.org/radio/" + id + "/favicon.png\",\"tags\":\"jazz,blues,soul,funk,"
         "easy listening,lounge\",\"country\":\"Germany\",\"countrycode\":\"DE\",\"iso_3166_2\":null,\"state\":"
         "\"Berlin\",\"language\":\"german,english\",\"languagecodes\":\"de,en\",\"votes\":1043,\"lastchangetime\":"
         "\"2024-03-01 10:12:44\",\"lastchangetime_iso8601\":\"2024-03-01T10:12:44Z\",\"codec\":\"MP3\",\"bitrate\":"
         "128,\"hls\":0,\"lastcheckok\":1,\"lastchecktime\":\"2024-03-02 08:00:01\",\"lastchecktime_iso8601\":"
         "\"2024-03-02T08:00:01Z\",\"lastcheckoktime\":\"2024-03-02 08:00:01\",\"lastcheckoktime_iso8601\":"
         "\"2024-03-02T08:00:01Z\",\"lastlocalchecktime\":\"2024-03-02 07:59:58\",\"lastlocalchecktime_iso8601\":"
         "\"2024-03-02T07:59:58Z\",\"clicktimestamp\":\"2024-03-02 09:13:20\",\"clicktimestamp_iso8601\":"
         "\"2024-03-02T09:13:20Z\",\"clickcount\":312,\"clicktrend\":-4,\"ssl_error\":0,\"geo_lat\":52.52,"
         "\"geo_long\":13.405,\"geo_distance\":null,\"has_extended_info\":false}";
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 2000;
  // --runs is honoured only when it is the sole option pair; any other argument list keeps 2000
  // runs. The max turns atoi's 0 (from non-numeric text) or a negative count into 1.
  if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::max(1, std::atoi(argv[2]));
  std::string answer = "[";
  // Joins the 100 objects with commas and no whitespace into one array, the compact form the
  // service answers with.
  for (int n = 0; n < 100; ++n) {
    if (n > 0) answer += ',';
    answer += Station(n);
  }
  answer += "]";
  std::vector<double> times;
  std::size_t found = 0;
  // Each run parses the whole answer anew. found keeps only the last run's count, and it is
  // printed to check that all 100 stations were read.
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    found = kestrel::ReadRadioBrowserStations(answer).size();
    // A double count of milliseconds keeps the fraction of sub-millisecond runs.
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  // The median ignores occasional runs slowed by scheduling. The slowest run is only reported.
  const double median = kestrel::bench::Median(times);
  double slowest = 0;
  for (double time : times) slowest = std::max(slowest, time);
  std::cout << "radio-browser answer: " << answer.size() / 1024.0 << " KiB, " << found << " stations, " << runs
            << " runs\nmedian " << kestrel::bench::Fixed(median, 3) << " ms, slowest "
            << kestrel::bench::Fixed(slowest, 3) << " ms (goal: under 2 ms)\n";
  // The exit status is judged on the median alone: 1.999 ms passes and 2.0 ms fails.
  return median < 2.0 ? 0 : 1;
}
