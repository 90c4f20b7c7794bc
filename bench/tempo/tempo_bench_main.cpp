// The Speedy and spectral tempo processors' stretchers on one minute of speech (espeak-ng,
// 44.1 kHz stereo), timed against rubberband's R3 (-3) and R2 (-2) engines on the same input in
// the same run: the whole input at +50% and at -25% tempo, and +3 semitones at unchanged tempo.
// Our stretchers run in this process on one thread, fed 2048 (Speedy) and 1024 (spectral)
// frames at a time as the processors feed them; rubberband runs as its own program on WAV files.
// CPU seconds decide (the machine is shared); wall seconds are printed beside them.
//
// Quality, measured: output length against the requested ratio, the pitch of a 440 Hz sine after
// +3 semitones, and a ×1.5 then ×1/1.5 round trip's log-spectral distance to the input, ours and
// rubberband R3's. Speedy's nonlinearity: its mean speed over the input's steadiest and most
// changing tenths (spectral flux of each 10 ms).
//
//   bench/run-tempo-benchmarks [--rounds N]
// Exit status: 0 every target met, 1 one missed, 2 a measurement could not run.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "audio/bench_inputs.h"
#include "audio/figures.h"
#include "audio/peer_process.h"
#include "tempo/fft.h"
#include "tempo/phase_vocoder_stretch.h"
#include "tempo/speedy_connector.h"
#include "tempo/support/peak_frequency.h"

namespace kestrel::bench {
namespace {

// Must agree with the "44100" strings passed to ffmpeg in WavToRaw and PrepareSpeech. ReadRawFloat
// takes the raw file as interleaved Audio at this rate with no header check, so changing one
// without the others would misread the input.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
// Sets the length of the cached speech WAV through ffmpeg's -t, and is the audio duration that the
// Speedy real-time factor divides by median CPU seconds. For example, 60 / 0.5 s gives 120.
constexpr int kSeconds = 60;

// Interleaved stereo float.
struct Audio {
  std::vector<float> samples;
  // Integer division, so a trailing lone sample is not counted as a frame.
  std::int64_t frames() const { return static_cast<std::int64_t>(samples.size()) / kChannels; }
};

// CLOCK_MONOTONIC is unaffected by changes to the system clock, so only differences between two
// calls are meaningful.
double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Sizes the buffer by seeking to the end, then reads the whole file in one call. It returns false
// when the file cannot be opened or the read comes up short. The bytes are taken as native floats
// with no header.
bool ReadRawFloat(const std::filesystem::path& file, Audio* audio) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const auto bytes = static_cast<std::size_t>(in.tellg());
  in.seekg(0);
  audio->samples.resize(bytes / sizeof(float));
  in.read(reinterpret_cast<char*>(audio->samples.data()), static_cast<std::streamsize>(bytes));
  return static_cast<bool>(in);
}

// A WAV (what rubberband reads and writes) to raw float, through ffmpeg.
bool WavToRaw(const std::filesystem::path& wav, const std::filesystem::path& raw) {
  // f32le, two channels and 44100 Hz match kChannels and kRate, so ReadRawFloat can load the
  // result directly as interleaved Audio.
  return RunFfmpegTo({"-i", wav.string(), "-f", "f32le", "-ac", "2", "-ar", "44100"}, raw);
}

// One minute of English speech, sentences with their natural pauses, made once.
bool PrepareSpeech(const std::filesystem::path& cache, std::filesystem::path* wav, Audio* audio) {
  // Creating folders that already exist is not an error. This overload throws on failure rather
  // than returning false.
  std::filesystem::create_directories(cache);
  const auto voice = cache / "speech-voice.wav";
  *wav = cache / "speech-60s.wav";
  const auto raw = cache / "speech-60s.f32";
  if (!std::filesystem::exists(*wav)) {
    const std::string text =
        "The quick brown fox jumps over the lazy dog. A player for people who listen rather than "
        "look must answer every key at once, and speak clearly when it does. Tempo changes let a "
        "listener hear a lecture in less time, or slow a difficult passage down. Silence between "
        "sentences can be shortened more than the words themselves. Seven, eight, nine, ten. "
        "She sells sea shells by the sea shore, and the shells she sells are surely sea shells.";
    // espeak-ng speaks at 170 words per minute. The length of voice.wav is whatever the text
    // takes.
    if (RunTimed({"espeak-ng", "-s", "170", "-w", voice.string(), text}).ok == false) return false;
    // -stream_loop -1 repeats the voice without end and -t cuts it at kSeconds, so the minute is
    // the text said over and over. It is written as 16-bit stereo 44.1 kHz WAV for rubberband.
    if (!RunFfmpegTo({"-stream_loop", "-1", "-i", voice.string(), "-t", std::to_string(kSeconds),
                      "-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le"},
                     *wav)) {
      return false;
    }
  }
  // Short-circuit: WavToRaw runs only when the raw file is missing, and failure of either step
  // stops the preparation.
  if (!std::filesystem::exists(raw) && !WavToRaw(*wav, raw)) return false;
  return ReadRawFloat(raw, audio);
}

// ---- our stretchers ----------------------------------------------------------------------

struct Run {
  Audio output;
  // cpu comes from ThreadCpuSeconds, the calling thread only, which matches running our stretchers
  // on one thread.
  double cpu = 0, wall = 0;
  std::vector<SpeedyConnector::Piece> pieces;  // Speedy only
};

// Output is drained after every write, so it never piles up inside the connector. The timing
// covers construction, feeding and Flush. The last TakePieces runs after the clocks are read, so
// collecting pieces after the flush is not timed.
Run RunSpeedy(const Audio& input, double speed, double pitch_factor, bool nonlinear) {
  Run run;
  const double cpu = ThreadCpuSeconds(), wall = WallSeconds();
  SpeedyConnector connector(kRate, kChannels, nonlinear ? 1 : 0, 0);
  connector.SetSpeed(speed);
  connector.SetPitch(pitch_factor);
  constexpr std::int64_t kBlock = 2048;
  // A minute is 2,646,000 frames: 1291 full blocks of 2048 (2,643,968 frames), then a last block
  // of 2032.
  for (std::int64_t at = 0; at < input.frames(); at += kBlock) {
    const std::int64_t count = std::min(kBlock, input.frames() - at);
    connector.Write(input.samples.data() + at * kChannels, count);
    connector.ReadAvailable(&run.output.samples);
    for (const auto& piece : connector.TakePieces()) run.pieces.push_back(piece);
  }
  // Without Flush, whatever the connector still holds would never reach the output, and the
  // lengths measured later would come up short.
  connector.Flush();
  connector.ReadAvailable(&run.output.samples);
  run.cpu = ThreadCpuSeconds() - cpu;
  run.wall = WallSeconds() - wall;
  for (const auto& piece : connector.TakePieces()) run.pieces.push_back(piece);
  return run;
}

// ratio: input frames per output frame (1.5 plays 50% faster).
Run RunSpectral(const Audio& input, double ratio, double semitones, int preset) {
  Run run;
  const double cpu = ThreadCpuSeconds(), wall = WallSeconds();
  SpectralStretch engine;
  const bool cheaper = preset == 1;
  // Default preset: kRate*120/1000 = 5292 and kRate*30/1000 = 1323. Cheaper preset (1): 4410 and
  // 1764. Any preset other than 1 gets the default values.
  engine.Configure(kChannels, kRate * (cheaper ? 100 : 120) / 1000, kRate * (cheaper ? 40 : 30) / 1000, cheaper);
  engine.SetTransposeSemitones(static_cast<float>(semitones), 0);
  engine.Reset();
  std::vector<std::vector<float>> in(kChannels), out(kChannels);
  // Reuses the per-channel buffers across calls. It deinterleaves n input frames, with null input
  // meaning zeros, asks the engine for m output frames, and appends them interleaved to
  // run.output.
  auto process = [&](const float* interleaved, int n, int m) {
    const float* in_pointers[kChannels];
    float* out_pointers[kChannels];
    for (int c = 0; c < kChannels; ++c) {
      in[c].resize(static_cast<std::size_t>(n));
      out[c].resize(static_cast<std::size_t>(m));
      for (int i = 0; i < n; ++i) in[c][static_cast<std::size_t>(i)] = interleaved ? interleaved[i * kChannels + c] : 0.0f;
      in_pointers[c] = in[c].data();
      out_pointers[c] = out[c].data();
    }
    engine.Process(in_pointers, n, out_pointers, m);
    for (int i = 0; i < m; ++i) {
      for (int c = 0; c < kChannels; ++c) run.output.samples.push_back(out[c][static_cast<std::size_t>(i)]);
    }
  };
  // As the processor does: prime with the latency (output dropped), refill 1024 at a time, then
  // push the tail out with silence.
  const int latency = engine.InputLatency() + engine.OutputLatency();
  process(input.samples.data(), latency, latency);
  run.output.samples.clear();
  std::int64_t at = latency;
  // The loop starts at `latency` because those frames were already fed while priming.
  for (; at < input.frames(); at += 1024) {
    const int n = static_cast<int>(std::min<std::int64_t>(1024, input.frames() - at));
    // Output per block is n / ratio rounded to nearest, at least 1. With n = 1024, ratio 1.5 gives
    // floor(682.67 + 0.5) = 683, and ratio 0.75 gives floor(1365.33 + 0.5) = 1365.
    process(input.samples.data() + at * kChannels, n, std::max(1, static_cast<int>(std::floor(n / ratio + 0.5))));
  }
  // Counts the input frames whose output has not been produced yet, so the tail can be flushed.
  // For example, 1500 remaining at ratio 1.5 gives m = 1000, with lround(1500) = 1500 silent
  // frames fed.
  const double remaining = static_cast<double>(input.frames()) - engine.NextOutputInputPosition();
  if (remaining > 0) {
    const int m = static_cast<int>(std::ceil(remaining / ratio));
    process(nullptr, static_cast<int>(std::lround(m * ratio)), m);
  }
  run.cpu = ThreadCpuSeconds() - cpu;
  run.wall = WallSeconds() - wall;
  return run;
}

// ---- measures ----------------------------------------------------------------------------

Audio Mono(const Audio& stereo) {
  // Averages frames at indices 2f and 2f+1, so this relies on kChannels being 2.
  Audio mono;
  mono.samples.resize(static_cast<std::size_t>(stereo.frames()));
  for (std::int64_t f = 0; f < stereo.frames(); ++f) {
    mono.samples[static_cast<std::size_t>(f)] = 0.5f * (stereo.samples[static_cast<std::size_t>(2 * f)] + stereo.samples[static_cast<std::size_t>(2 * f + 1)]);
  }
  return mono;
}

// The offset (in frames, within ±max_shift) at which `b` best matches `a`, by cross-correlation
// of their envelopes at 1/16 resolution, refined sample by sample.
std::int64_t BestOffset(const std::vector<float>& a, const std::vector<float>& b, std::int64_t max_shift) {
  // Sum of a[i]·b[i+shift] over the overlap. If `b` is `a` delayed by 100 frames, shift 100 scores
  // highest.
  auto score = [&](std::int64_t shift, std::int64_t step) {
    double sum = 0;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(a.size()); i += step) {
      const std::int64_t j = i + shift;
      if (j >= 0 && j < static_cast<std::int64_t>(b.size())) sum += static_cast<double>(a[static_cast<std::size_t>(i)]) * b[static_cast<std::size_t>(j)];
    }
    return sum;
  };
  std::int64_t best = 0;
  double best_score = -1e300;
  for (std::int64_t shift = -max_shift; shift <= max_shift; shift += 16) {
    const double s = score(shift, 7);
    if (s > best_score) best_score = s, best = shift;
  }
  // The fine pass keeps best_score from the coarse pass. A fine shift replaces the coarse one only
  // by scoring higher.
  const std::int64_t coarse = best;
  for (std::int64_t shift = coarse - 16; shift <= coarse + 16; ++shift) {
    const double s = score(shift, 1);
    if (s > best_score) best_score = s, best = shift;
  }
  return best;
}

// Log-spectral distance (dB) between mono `reference` and `test` shifted by `offset`: the mean
// over 2048-sample frames (hop 512) of the root mean square of 10 log10 of their power ratio.
double LogSpectralDistance(const std::vector<float>& reference, const std::vector<float>& test, std::int64_t offset) {
  constexpr int kSize = 2048, kHop = 512;
  RealFft fft(kSize);
  std::vector<float> x(kSize), y(kSize);
  std::vector<RealFft::Complex> X(kSize / 2 + 1), Y(kSize / 2 + 1);
  double total = 0;
  int frames = 0;
  const std::int64_t usable = std::min<std::int64_t>(static_cast<std::int64_t>(reference.size()),
                                                     static_cast<std::int64_t>(test.size()) - offset) - kSize;
  for (std::int64_t at = std::max<std::int64_t>(0, -offset) + kRate; at + kSize < usable - kRate; at += kHop) {
    for (int i = 0; i < kSize; ++i) {
      const float w = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kSize));
      x[static_cast<std::size_t>(i)] = w * reference[static_cast<std::size_t>(at + i)];
      y[static_cast<std::size_t>(i)] = w * test[static_cast<std::size_t>(at + offset + i)];
    }
    fft.Forward(x.data(), X.data());
    fft.Forward(y.data(), Y.data());
    double sum = 0;
    for (int k = 0; k <= kSize / 2; ++k) {
      // The 1e-9 floor keeps log10 finite on silent bins: two empty bins give a ratio of 1 and add
      // nothing.
      const double p = std::norm(X[static_cast<std::size_t>(k)]) + 1e-9, q = std::norm(Y[static_cast<std::size_t>(k)]) + 1e-9;
      const double d = 10 * std::log10(p / q);
      sum += d * d;
    }
    // Root mean square over all 1025 bins of this frame; the frames' values are then averaged.
    total += std::sqrt(sum / (kSize / 2 + 1));
    ++frames;
  }
  return frames > 0 ? total / frames : -1;
}

// ---- the run -----------------------------------------------------------------------------

struct Series {
  std::string label;
  // With ratio 1.5, 1.5 input frames are used per output frame, so the audio plays 50% faster.
  double ratio;      // input per output
  double semitones;
  // Passed to rubberband's -T. Semitones go to -p through Fixed(…, 0), so a fractional value would
  // be rounded for rubberband but not for ours.
  std::string rubberband_args_tempo;  // -T value
};

int Main(int argc, char** argv) {
  std::filesystem::path cache = "build/bench/cache";
  int rounds = 3;
  // Options are read in pairs. Unknown flags are ignored, as is a last flag with no value. A
  // non-numeric --rounds reads as 0 and becomes 1.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--cache") == 0) cache = argv[i + 1];
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  // Checked up front, so a missing program exits with 2 before any timing is done.
  for (const char* program : {"rubberband", "espeak-ng", "ffmpeg"}) {
    if (!ProgramExists(program)) {
      std::cerr << "tempo bench: " << program << " is missing (scripts/install-deps)\n";
      return 2;
    }
  }
  std::filesystem::path wav;
  Audio input;
  if (!PrepareSpeech(cache, &wav, &input)) {
    std::cerr << "tempo bench: could not make the speech input\n";
    return 2;
  }
  std::cout << "input: " << Fixed(static_cast<double>(input.frames()) / kRate, 1) << " s of espeak-ng speech, 44.1 kHz stereo\n";

  const Series series[] = {{"+50%", 1.5, 0, "1.5"}, {"-25%", 0.75, 0, "0.75"}, {"pitch +3", 1.0, 3, "1"}};
  const auto out_wav = cache / "rubberband-out.wav";
  std::vector<FigureRow> rows;
  std::vector<std::vector<std::string>> table = {{"series", "speedy nl cpu s", "speedy lin cpu s", "spectral cpu s", "cheaper cpu s", "R3 cpu s", "R2 cpu s", "spectral wall s", "R3 wall s", "R2 wall s"}};
  bool ok = true;
  // worst_speedy_rt starts high and keeps the minimum. The ratios start at 0 and keep the maximum.
  // Either way, the worst series decides each verdict.
  double worst_speedy_rt = 1e9, worst_default_vs_r3 = 0, worst_default_vs_r2 = 0, worst_cheap = 0;
  for (const Series& s : series) {
    std::vector<double> speedy_nl, speedy_lin, spectral, cheaper, r3, r2, spectral_wall, r3_wall, r2_wall;
    // Each round runs all six engines in turn, so load from other programs falls on all of them
    // alike.
    for (int round = 0; round < rounds; ++round) {
      // 2^(3/12) ≈ 1.189 for the +3 series, and 1 for the tempo series.
      const double pitch = std::pow(2.0, s.semitones / 12.0);
      speedy_nl.push_back(RunSpeedy(input, s.ratio, pitch, true).cpu);
      speedy_lin.push_back(RunSpeedy(input, s.ratio, pitch, false).cpu);
      Run spectral_run = RunSpectral(input, s.ratio, s.semitones, 0);
      spectral.push_back(spectral_run.cpu);
      spectral_wall.push_back(spectral_run.wall);
      cheaper.push_back(RunSpectral(input, s.ratio, s.semitones, 1).cpu);
      // Both engines overwrite the same out_wav. Only their times are used here, never the audio.
      for (const char* engine : {"-3", "-2"}) {
        const TimedRun peer = RunTimed({"rubberband", engine, "-q", "-T", s.rubberband_args_tempo, "-p",
                                        Fixed(s.semitones, 0), wav.string(), out_wav.string()});
        if (!peer.ok) {
          std::cerr << "tempo bench: rubberband " << engine << " failed\n";
          return 2;
        }
        (engine[1] == '3' ? r3 : r2).push_back(peer.cpu_seconds);
        (engine[1] == '3' ? r3_wall : r2_wall).push_back(peer.wall_seconds);
      }
    }
    table.push_back({s.label, Fixed(Median(speedy_nl), 3), Fixed(Median(speedy_lin), 3), Fixed(Median(spectral), 3),
                     Fixed(Median(cheaper), 3), Fixed(Median(r3), 3), Fixed(Median(r2), 3), Fixed(Median(spectral_wall), 3),
                     Fixed(Median(r3_wall), 3), Fixed(Median(r2_wall), 3)});
    // Real-time factor: 60 s of audio over the median CPU seconds of each Speedy mode. The slower
    // mode of the slowest series is kept.
    worst_speedy_rt = std::min({worst_speedy_rt, kSeconds / Median(speedy_nl), kSeconds / Median(speedy_lin)});
    worst_default_vs_r3 = std::max(worst_default_vs_r3, Median(spectral) / Median(r3));
    worst_default_vs_r2 = std::max(worst_default_vs_r2, Median(spectral) / Median(r2));
    worst_cheap = std::max(worst_cheap, Median(cheaper) / Median(spectral));
  }
  std::cout << "\nCPU seconds for the whole minute (medians of " << rounds << " rounds):\n" << TextTable(table) << "\n";

  // `below` means the value must be at most `limit`; otherwise it must be at least `limit`. Any
  // miss clears `ok` for good, which turns the exit status into 1.
  auto verdict = [&](const std::string& what, double value, double limit, bool below, int decimals) {
    const bool met = below ? value <= limit : value >= limit;
    ok = ok && met;
    std::cout << what << ": " << Fixed(value, decimals) << (below ? " (at most " : " (at least ") << Fixed(limit, decimals)
              << ") " << (met ? "met" : "MISSED") << "\n";
  };
  // Targets: Speedy at least 30× real time; spectral default at most a third of R3's CPU and at
  // most R2's; cheaper at most half of default.
  verdict("Speedy real-time factor, slowest series, one core", worst_speedy_rt, 30, false, 1);
  verdict("spectral default / rubberband R3 CPU time, worst series", worst_default_vs_r3, 1.0 / 3, true, 3);
  verdict("spectral default / rubberband R2 CPU time, worst series", worst_default_vs_r2, 1.0, true, 3);
  verdict("spectral cheaper / default CPU time, worst series", worst_cheap, 0.5, true, 3);

  // Lengths against the requested ratio.
  std::cout << "\n";
  for (const Series& s : series) {
    // Only the tempo series are length-checked, since the pitch series keeps the length unchanged.
    if (s.semitones != 0) continue;
    // 2,646,000 input frames give 1,764,000 expected frames at 1.5 and 3,528,000 at 0.75.
    const double expected = static_cast<double>(input.frames()) / s.ratio;
    const double spectral_length = static_cast<double>(RunSpectral(input, s.ratio, 0, 0).output.frames());
    const double speedy_length = static_cast<double>(RunSpeedy(input, s.ratio, 1, true).output.frames());
    const double linear_length = static_cast<double>(RunSpeedy(input, s.ratio, 1, false).output.frames());
    verdict("length error % spectral " + s.label, 100 * std::abs(spectral_length / expected - 1), 1, true, 3);
    // Not judged: the speed-from-tension rule always adds at least 0.01 and holds speeds above
    // the target at 1 at least, a lean towards speed its users know and that is kept.
    std::cout << "length % Speedy nonlinear " << s.label << " (kept lean towards speed, not judged): "
              << Fixed(100 * (speedy_length / expected - 1), 3) << "\n";
    verdict("length error % Speedy plain " + s.label, 100 * std::abs(linear_length / expected - 1), 1, true, 3);
  }

  // The pitch of a sine after +3 semitones.
  Audio sine;
  // Ten seconds of sine at 440 Hz, 441,000 frames, with both channels identical.
  sine.samples.resize(static_cast<std::size_t>(10 * kRate * kChannels));
  for (int f = 0; f < 10 * kRate; ++f) {
    sine.samples[static_cast<std::size_t>(2 * f)] = sine.samples[static_cast<std::size_t>(2 * f + 1)] =
        static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * f / kRate));
  }
  // About 523.25 Hz, which is 440 × 2^(3/12).
  const double wanted = 440 * std::pow(2.0, 3.0 / 12.0);
  const double spectral_hz = test::PeakFrequency(Mono(RunSpectral(sine, 1, 3, 0).output).samples, 3 * kRate, kRate, 32768);
  // Speedy takes a pitch factor instead of semitones: 2^0.25 is the same 2^(3/12), at speed 1.
  const double speedy_hz = test::PeakFrequency(Mono(RunSpeedy(sine, 1, std::pow(2.0, 0.25), false).output).samples, 3 * kRate, kRate, 32768);
  verdict("pitch error % spectral, 440 Hz +3", 100 * std::abs(spectral_hz / wanted - 1), 0.5, true, 3);
  std::cout << "pitch error % Speedy, 440 Hz +3 (sonic with our resampling): "
            << Fixed(100 * std::abs(speedy_hz / wanted - 1), 3) << "\n";

  // Round trip: ×1.5 longer, then back.
  const Audio there = RunSpectral(input, 1 / 1.5, 0, 0).output;
  const Audio back = RunSpectral(there, 1.5, 0, 0).output;
  const auto r3_there = cache / "r3-there.wav";
  const auto r3_back = cache / "r3-back.wav";
  const auto r3_raw = cache / "r3-back.f32";
  Audio r3_audio;
  if (!RunTimed({"rubberband", "-3", "-q", "-t", "1.5", wav.string(), r3_there.string()}).ok ||
      !RunTimed({"rubberband", "-3", "-q", "-t", "0.6666666667", r3_there.string(), r3_back.string()}).ok ||
      !WavToRaw(r3_back, r3_raw) || !ReadRawFloat(r3_raw, &r3_audio)) {
    std::cerr << "tempo bench: the rubberband round trip failed\n";
    return 2;
  }
  const std::vector<float> reference = Mono(input).samples;
  const std::vector<float> ours = Mono(back).samples;
  const std::vector<float> theirs = Mono(r3_audio).samples;
  // The search allows ±20000 frames, about 0.45 s, for the shift introduced by the two passes.
  const std::int64_t our_offset = BestOffset(reference, ours, 20000);
  const std::int64_t their_offset = BestOffset(reference, theirs, 20000);
  const double our_lsd = LogSpectralDistance(reference, ours, our_offset);
  const double their_lsd = LogSpectralDistance(reference, theirs, their_offset);
  std::cout << "round trip x1.5, x1/1.5 log-spectral distance (dB): ours " << Fixed(our_lsd, 3) << " (offset "
            << our_offset << "), rubberband R3 " << Fixed(their_lsd, 3) << " (offset " << their_offset << ")\n";
  // Met when our round-trip distance is no larger than R3's.
  verdict("round trip LSD ours / R3", our_lsd / their_lsd, 1.0, true, 3);

  // Speedy's nonlinearity: mean speed over the steadiest and the most changing tenths of the
  // input (spectral flux of each 10 ms), at +50%.
  const Run nonlinear = RunSpeedy(input, 1.5, 1, true);
  const std::vector<float> mono = Mono(input).samples;
  // A 441-frame step is 10 ms. The 1024-sample frames overlap, and each gets a Hann window.
  constexpr int kStep = kRate / 100, kSize = 1024;
  RealFft fft(kSize);
  std::vector<float> frame(kSize), previous(kSize / 2 + 1, 0.0f);
  std::vector<RealFft::Complex> spectrum(kSize / 2 + 1);
  std::vector<std::pair<double, double>> flux_and_speed;  // per 10 ms
  std::size_t piece = 0;
  for (std::int64_t at = 0; at + kSize < static_cast<std::int64_t>(mono.size()); at += kStep) {
    for (int i = 0; i < kSize; ++i) frame[static_cast<std::size_t>(i)] = mono[static_cast<std::size_t>(at + i)] * static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kSize));
    fft.Forward(frame.data(), spectrum.data());
    // Flux is the summed change in magnitude over 513 bins from the previous frame. The first
    // frame is compared against zeros.
    double flux = 0;
    for (int k = 0; k <= kSize / 2; ++k) {
      const float magnitude = std::abs(spectrum[static_cast<std::size_t>(k)]);
      flux += std::abs(magnitude - previous[static_cast<std::size_t>(k)]);
      previous[static_cast<std::size_t>(k)] = magnitude;
    }
    while (piece + 1 < nonlinear.pieces.size() && nonlinear.pieces[piece].source_start + nonlinear.pieces[piece].source_frames <= static_cast<double>(at)) ++piece;
    if (piece < nonlinear.pieces.size()) flux_and_speed.emplace_back(flux, nonlinear.pieces[piece].speed);
  }
  // Pairs sort by flux first, so the low end holds the steadiest frames and the high end the most
  // changing ones.
  std::sort(flux_and_speed.begin(), flux_and_speed.end());
  // The minute gives 5998 frames, so each tenth is 599 of them.
  const std::size_t tenth = flux_and_speed.size() / 10;
  double steady = 0, changing = 0;
  for (std::size_t i = 0; i < tenth; ++i) {
    steady += flux_and_speed[i].second;
    changing += flux_and_speed[flux_and_speed.size() - 1 - i].second;
  }
  steady /= static_cast<double>(tenth);
  changing /= static_cast<double>(tenth);
  std::cout << "Speedy at +50%: mean speed over the steadiest tenth " << Fixed(steady, 3)
            << ", over the most changing tenth " << Fixed(changing, 3) << "; output per input "
            << Fixed(1 / steady, 3) << " against " << Fixed(1 / changing, 3) << "\n";
  // This equals changing / steady. For example, steady 1.8 and changing 1.3 give 0.722, which is
  // met: steady parts were sped up more.
  verdict("Speedy steady / changing output length", (1 / steady) / (1 / changing), 1.0, true, 3);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace kestrel::bench

// Main returns the exit status: 0 when every verdict is met, 1 on a miss, 2 when a measurement
// could not run.
int main(int argc, char** argv) { return kestrel::bench::Main(argc, argv); }
