/*
 * Drives each DSP stage over generated stereo buffers and checks measured results against expected
 * figures. Helpers build interleaved stereo vectors (two sines, seeded uniform noise, a unit
 * impulse), and Through feeds a copy of one through a stage's Process in fixed-size calls at the
 * stage's own rate. The fixture keeps an EffectValues array from DefaultEffectValues that Set
 * edits by id before a stage is built from it. The StereoWidth test shows a built stage seeing
 * later edits, while the preamp is told of one through ParametersChanged. Levels are compared as
 * RMS ratios in decibels through test::Rms and test::Db, and exact pass-through is checked
 * bytewise with BitIdentical.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "effects/center_cancel.h"
#include "effects/compressor.h"
#include "effects/echo.h"
#include "effects/equalizer.h"
#include "effects/fdn_reverb.h"
#include "effects/freeverb.h"
#include "effects/stereo_width.h"
#include "storage/settings.h"
#include "stereo_measures.h"

// Each stage of the effect chain on generated audio, measured: levels, delays, decay times.
namespace kestrel {
namespace {

// Most frame counts are multiples of this, so kRate * 2 is two seconds and kRate / 20 is 50 ms
// (2205 frames).
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// Stereo frames: left and right from two functions of the frame number.
template <typename Left, typename Right>
Samples Stereo(int frames, Left left, Right right) {
  // Interleaved layout: frame f occupies index 2f for left and 2f + 1 for right, so the vector
  // holds twice the frame count.
  Samples out(2 * static_cast<std::size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    out[2 * f] = static_cast<float>(left(f));
    out[2 * f + 1] = static_cast<float>(right(f));
  }
  return out;
}

auto Sine(double hz, double amplitude, int rate = kRate) {
  // The lambda captures by value so it can outlive this call; one period spans rate / hz frames,
  // e.g. 44.1 frames for 1000 Hz at 44100.
  return [=](int f) { return amplitude * std::sin(2.0 * kPi * hz * f / rate); };
}

Samples Noise(int frames, unsigned seed = 7) {
  // A fixed seed gives the same noise on every run, which the bit-identity and whole-versus-pieces
  // comparisons depend on.
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  Samples out(2 * static_cast<std::size_t>(frames));
  for (float& sample : out) sample = uniform(random);
  return out;
}

Samples Impulse(int frames) {
  Samples out(2 * static_cast<std::size_t>(frames), 0.0f);
  // Only frame 0 holds a full-scale sample in both channels, so every later sample of the output
  // is the stage's own response.
  out[0] = out[1] = 1.0f;
  return out;
}

// Runs the stage over the samples in calls of `call_frames` frames, as the mixer would.
Samples Through(DspStage& stage, Samples samples, int call_frames = 1024) {
  const int frames = static_cast<int>(samples.size() / 2);
  // The last call takes the remainder: 30000 frames in calls of 333 are 90 full calls (29970
  // frames) and one of 30.
  for (int done = 0; done < frames; done += call_frames) {
    // The pointer advances two floats per frame, and the stage's own sample rate is passed so the
    // format always matches what it was built for.
    stage.Process(samples.data() + 2 * done, std::min(call_frames, frames - done), 2, stage.sample_rate());
  }
  // The samples were taken by value, so the caller's input stays untouched and the processed copy
  // comes back.
  return samples;
}

using test::Db;
using test::Rms;

bool BitIdentical(const Samples& a, const Samples& b) {
  // memcmp compares bit patterns, so even a sign change on zero counts as a difference; the size
  // check runs first so memcmp never reads past the shorter vector.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The first frame from which every later frame of the impulse response stays below `db` of the
// response's loudest sample: where its tail has died away.
int TailEnd(const Samples& s, double db) {
  double peak = 0;
  for (float v : s) peak = std::max(peak, double(std::fabs(v)));
  // The floor is an amplitude: at -60 dB it is peak * 0.001.
  const double floor = peak * std::pow(10.0, db / 20.0);
  // Scanning backwards, the first frame with either channel above the floor marks the end at f +
  // 1; an all-silent response returns 0.
  for (int f = static_cast<int>(s.size() / 2) - 1; f >= 0; --f) {
    if (std::fabs(s[2 * f]) > floor || std::fabs(s[2 * f + 1]) > floor) return f + 1;
  }
  return 0;
}

class DspSignalTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so every test starts from the defaults.
  EffectValues values_ = DefaultEffectValues();
  // Writes the slot directly, with no clamping.
  void Set(int id, float value) { values_[id] = value; }
};

TEST_F(DspSignalTest, EachEqBandLiftsOrCutsItsCentreByItsGain) {
  struct Case {
    int gain_id;
    float centre, gain_db;
    int rate;
  };
  // The 48000 Hz case checks that the band follows the rate it is given, not kRate.
  const Case cases[] = {
      {18, 50, 6, kRate},    {19, 1000, 6, kRate},   {20, 12000, 6, kRate},
      {19, 1000, -6, kRate}, {19, 1000, 15, kRate},  {20, 8000, -15, 48000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "centre " << c.centre << " gain " << c.gain_db);
    Set(c.gain_id, c.gain_db);
    EqBand band(values_, c.rate, 2, c.gain_id, c.centre);
    // Two seconds; measuring only the second half keeps the filter's start-up transient out of the
    // ratio.
    const int frames = c.rate * 2;
    const Samples in = Stereo(frames, Sine(c.centre, 0.1, c.rate), Sine(c.centre, 0.1, c.rate));
    const Samples out = Through(band, in);
    EXPECT_NEAR(Db(Rms(out, 0, frames / 2, frames) / Rms(in, 0, frames / 2, frames)), c.gain_db, 0.1);
    EXPECT_NEAR(Db(Rms(out, 1, frames / 2, frames) / Rms(in, 1, frames / 2, frames)), c.gain_db, 0.1);
    // Puts the gain back so the next case starts from defaults.
    Set(c.gain_id, 0);
  }
}

TEST_F(DspSignalTest, ACentreAtOrAboveNyquistIsHeldBelowItAndStaysStable) {
  // 12 kHz treble on a 22.05 kHz file: its Nyquist frequency is 11025 Hz.
  Set(20, 15);
  EqBand band(values_, 22050, 2, 20, 12000);
  EXPECT_LT(band.centre_hz(), 11025.0f);
  const Samples out = Through(band, Noise(22050 * 5));
  // ASSERT stops at the first bad sample; 0.5-amplitude noise raised 15 dB (about x5.6) stays near
  // 2.8, so 50 catches only runaway output.
  for (float v : out) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 50.0f);
}

TEST_F(DspSignalTest, AtZeroDecibelsThePreampAndBandsLeaveTheSamplesBitIdentical) {
  const Samples in = Noise(20000);
  EqPreamp preamp(values_, kRate, 2);
  EqBand bass(values_, kRate, 2, 18, 50), mid(values_, kRate, 2, 19, 1000),
      treble(values_, kRate, 2, 20, 12000);
  // The whole chain at 0 dB must be a no-op to the last bit, not merely to within rounding.
  EXPECT_TRUE(BitIdentical(Through(treble, Through(mid, Through(bass, Through(preamp, in)))), in));

  Set(17, -6);
  // The preamp was built before id 17 changed, so it is told to pick the new value up.
  preamp.ParametersChanged();
  const Samples quieter = Through(preamp, in);
  EXPECT_NEAR(Db(Rms(quieter, 0, 0, 20000) / Rms(in, 0, 0, 20000)), -6.0, 0.01);
}

TEST_F(DspSignalTest, TheCompressorHoldsASteadyLevelAboveTheThreshold) {
  // Threshold -20 dB, ratio 4:1: 14 dB above it comes out 3.5 dB above it.
  const int frames = kRate;
  for (const bool sine : {false, true}) {
    SCOPED_TRACE(sine ? "sine" : "steady level");
    Compressor compressor(values_, kRate, 2);
    // -6 dB is an amplitude of about 0.501.
    const double level = std::pow(10.0, -6.0 / 20.0);
    const Samples in = sine ? Stereo(frames, Sine(1000, level), Sine(1000, level))
                            : Stereo(frames, [&](int) { return level; }, [&](int) { return -level; });
    const Samples out = Through(compressor, in);
    double peak = 0;
    // Left channel, second half only, after the attack has settled.
    for (int f = frames / 2; f < frames; ++f) peak = std::max(peak, double(std::fabs(out[2 * f])));
    // -6 dB input is 14 dB over -20; 14 / 4 = 3.5 dB remain, so -16.5 dB comes out.
    EXPECT_NEAR(Db(peak), -20.0 + 14.0 / 4.0, 0.1);
  }
  // Below the threshold, and with the gain at 0 dB, nothing changes.
  Compressor quiet(values_, kRate, 2);
  // 0.05 is about -26 dB, under the -20 dB threshold.
  const Samples soft = Stereo(frames, Sine(440, 0.05), Sine(440, 0.05));
  EXPECT_TRUE(BitIdentical(Through(quiet, soft), soft));
  // The output gain comes on top.
  Set(25, 6);
  Compressor louder(values_, kRate, 2);
  EXPECT_NEAR(Db(Rms(Through(louder, soft), 0, 0, frames) / Rms(soft, 0, 0, frames)), 6.0, 0.01);
}

TEST_F(DspSignalTest, TheCompressorAttacksAndReleasesOverItsTimes) {
  Set(23, 20);   // attack ms
  Set(24, 200);  // release ms
  Compressor compressor(values_, kRate, 2);
  const double loud = std::pow(10.0, -6.0 / 20.0), soft = std::pow(10.0, -40.0 / 20.0);
  // The 14 dB excess keeps 1/4 of itself, so 14 x 3/4 = 10.5 dB are removed.
  const double full = 14.0 * 0.75;  // dB of reduction on the loud part
  // Step up: the reduction reaches 1 - 1/e of its full amount after the attack time.
  Samples frame(2);
  int frames_to_63 = -1;
  for (int f = 0; f < kRate; ++f) {
    frame[0] = frame[1] = static_cast<float>(loud);
    compressor.Process(frame.data(), 1, 2, kRate);
    // 1 - 1/e is about 0.632, so this records the first frame reaching about 6.64 dB.
    if (frames_to_63 < 0 && compressor.reduction_db() >= full * (1 - std::exp(-1.0))) frames_to_63 = f + 1;
  }
  // Frames to milliseconds: 20 ms is 882 frames at 44100.
  EXPECT_NEAR(frames_to_63 * 1000.0 / kRate, 20.0, 0.5);
  EXPECT_NEAR(compressor.reduction_db(), full, 0.01);
  // Step down to far below the threshold: the detector falls 8.7 dB per release time, so the
  // 14 dB above the threshold are gone after ln(10^(14/20)) release times.
  int frames_to_zero = -1;
  for (int f = 0; f < kRate && frames_to_zero < 0; ++f) {
    frame[0] = frame[1] = static_cast<float>(soft);
    compressor.Process(frame.data(), 1, 2, kRate);
    if (compressor.reduction_db() <= 0.0f) frames_to_zero = f + 1;
  }
  // ln(10^0.7) is about 1.61, so about 322 ms, within 2 ms.
  EXPECT_NEAR(frames_to_zero * 1000.0 / kRate, 200.0 * std::log(std::pow(10.0, 14.0 / 20.0)), 2.0);
}

TEST_F(DspSignalTest, EchoRepeatsAnImpulseEveryDelayDecayingByTheFeedback) {
  Set(14, 300);  // ms
  Set(15, 40);   // feedback %
  Set(16, 30);   // mix %
  Echo echo(values_, kRate, 2);
  // 300 ms at 44100 is 13230 frames.
  const int delay = kRate * 300 / 1000;
  // Five delays cover four taps; 3000-frame calls are shorter than the delay, so the taps cross
  // call boundaries.
  const Samples out = Through(echo, Impulse(delay * 5 + 10), 3000);
  for (int channel = 0; channel < 2; ++channel) {
    // A 30 % mix leaves 0.7 of the dry signal.
    EXPECT_FLOAT_EQ(out[channel], 0.7f);  // the dry impulse
    for (int tap = 1; tap <= 4; ++tap) {
      // Tap n sits at frame n * delay with 0.3 x 0.4^(n-1), e.g. tap 3 is 0.3 x 0.16 = 0.048.
      EXPECT_NEAR(out[2 * tap * delay + channel], 0.3 * std::pow(0.4, tap - 1), 1e-6) << "tap " << tap;
    }
  }
  // Nothing between the taps.
  for (int f = 1; f < delay * 5; ++f) {
    if (f % delay == 0) continue;
    ASSERT_EQ(out[2 * f], 0.0f) << f;
  }
}

TEST_F(DspSignalTest, FreeverbAtMixZeroLeavesTheSamplesBitIdentical) {
  Set(4, 0);
  Freeverb reverb(values_, kRate, 2);
  const Samples in = Noise(30000);
  EXPECT_TRUE(BitIdentical(Through(reverb, in), in));
}

TEST_F(DspSignalTest, EachReverbsTailGrowsWithItsRoomOrDecay) {
  struct Case {
    const char* name;
    int id;
    float small, large;
    // A factory, so each setting builds a fresh stage with no state left from the other run.
    std::unique_ptr<DspStage> (*make)(const EffectValues&);
  };
  const Case cases[] = {
      {"Freeverb room", 5, 20, 90,
       [](const EffectValues& v) -> std::unique_ptr<DspStage> { return std::make_unique<Freeverb>(v, kRate, 2); }},
      {"DX8 reverb time", 7, 500, 2500,
       [](const EffectValues& v) -> std::unique_ptr<DspStage> {
         return std::make_unique<FdnReverb>(FdnReverb::Kind::kDx8, v, kRate, 2);
       }},
      {"I3DL2 decay", 11, 0.5f, 3.0f,
       [](const EffectValues& v) -> std::unique_ptr<DspStage> {
         return std::make_unique<FdnReverb>(FdnReverb::Kind::kI3dl2, v, kRate, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(4, 100);  // Freeverb all wet
    Set(c.id, c.small);
    // Six seconds of one impulse; the temporary stage lives until the end of the statement.
    const Samples short_tail = Through(*c.make(values_), Impulse(kRate * 6));
    Set(c.id, c.large);
    const Samples long_tail = Through(*c.make(values_), Impulse(kRate * 6));
    // Measured without the dry impulse.
    const auto wet = [](Samples s) { s[0] = s[1] = 0; return s; };
    const int short_end = TailEnd(wet(short_tail), -60), long_end = TailEnd(wet(long_tail), -60);
    // Even the short tail must outlast 50 ms (2205 frames).
    EXPECT_GT(short_end, kRate / 20);
    EXPECT_GT(long_end, short_end * 2) << short_end << " " << long_end;
    // Restores every default so this case's id does not carry into the next.
    values_ = DefaultEffectValues();
  }
}

TEST_F(DspSignalTest, TheFdnTailFallsSixtyDecibelsInAboutTheDecayTime) {
  for (const float seconds : {0.5f, 1.0f, 2.0f}) {
    SCOPED_TRACE(seconds);
    Set(7, seconds * 1000);
    Set(8, 0.999f);  // no extra high-frequency loss
    FdnReverb reverb(FdnReverb::Kind::kDx8, values_, kRate, 2);
    Samples out = Through(reverb, Impulse(kRate * 5));
    // Removes the dry impulse before measuring the tail.
    out[0] = out[1] = 0;
    // Energy in 50 ms windows: from 100 ms on it falls along a line of -60 dB per decay time.
    const int window = kRate / 20;
    const double early = Rms(out, 0, kRate / 10, kRate / 10 + window);
    // Half a decay time after the early window, the -60 dB per decay time line gives -30 dB, e.g.
    // 100 ms + 22050 frames for 1 s.
    const int later_start = kRate / 10 + static_cast<int>(seconds * kRate / 2);
    const double later = Rms(out, 0, later_start, later_start + window);
    EXPECT_NEAR(Db(later / early), -30.0, 6.0);
  }
}

TEST_F(DspSignalTest, StereoWidthKeepsDropsOrDoublesTheSideSignal) {
  const Samples in = Noise(10000);
  // Id 26 at 100 leaves both channels untouched.
  Set(26, 100);
  StereoWidth same(values_, kRate, 2);
  EXPECT_TRUE(BitIdentical(Through(same, in), in));

  Set(26, 0);
  // The same stage, not rebuilt, follows the new value.
  const Samples mono = Through(same, in);
  for (int f = 0; f < 10000; ++f) {
    ASSERT_EQ(mono[2 * f], mono[2 * f + 1]);
    ASSERT_NEAR(mono[2 * f], (in[2 * f] + in[2 * f + 1]) / 2, 1e-6);
  }
  Set(26, 200);
  const Samples wide = Through(same, in);
  for (int f = 0; f < 10000; ++f) {
    // At 200 the difference (side) doubles while the sum (mid) is kept.
    ASSERT_NEAR(wide[2 * f] - wide[2 * f + 1], 2 * (in[2 * f] - in[2 * f + 1]), 1e-5);
    ASSERT_NEAR(wide[2 * f] + wide[2 * f + 1], in[2 * f] + in[2 * f + 1], 1e-5);
  }
}

TEST_F(DspSignalTest, CenterCancelRemovesTheCentreAndKeepsTheRestAtItsLevel) {
  const int frames = kRate * 2;
  // Only frames after the latency and two more frame lengths are measured, skipping the delayed
  // silence and start-up output.
  const int from = CenterCancel::kLatencyFrames + 2 * CenterCancel::kFrameLength;
  Set(27, 0);
  CenterCancel off(values_, kRate, 2);
  const Samples noise = Noise(frames);
  EXPECT_TRUE(BitIdentical(Through(off, noise), noise));

  Set(27, 100);
  // A voice in the middle: the same in both channels.
  CenterCancel centre(values_, kRate, 2);
  const Samples voice = Stereo(frames, Sine(440, 0.3), Sine(440, 0.3));
  const Samples removed = Through(centre, voice);
  // Both channels must fall by more than 30 dB.
  EXPECT_LT(Db(Rms(removed, 0, from, frames) / Rms(voice, 0, from, frames)), -30.0);
  EXPECT_LT(Db(Rms(removed, 1, from, frames) / Rms(voice, 1, from, frames)), -30.0);

  // Nothing in the middle (the two sides in opposite phase): every sample kept at unity gain,
  // 4095 frames late.
  CenterCancel sides(values_, kRate, 2);
  const Samples wide = Stereo(frames, Sine(440, 0.3), Sine(440, -0.3));
  const Samples kept = Through(sides, wide);
  for (int f = from; f < frames; f += 97) {
    // Every 97th frame: the output at f equals the input kLatencyFrames earlier.
    ASSERT_NEAR(kept[2 * f], wide[2 * (f - CenterCancel::kLatencyFrames)], 1e-3) << f;
    ASSERT_NEAR(kept[2 * f + 1], wide[2 * (f - CenterCancel::kLatencyFrames) + 1], 1e-3) << f;
  }
  EXPECT_NEAR(Db(Rms(kept, 0, from, frames) / Rms(wide, 0, from, frames)), 0.0, 0.1);

  // Below zero the sides narrow: -100 % is the mono mix.
  Set(27, -100);
  CenterCancel narrow(values_, kRate, 2);
  const Samples mono = Through(narrow, noise);
  // ASSERT_FLOAT_EQ allows a few units in the last place between the channels.
  for (int f = 0; f < frames; f += 13) ASSERT_FLOAT_EQ(mono[2 * f], mono[2 * f + 1]);
}

TEST_F(DspSignalTest, ASeekClearsCenterCancelSoNothingOfTheEarlierPlaceIsHeard) {
  Set(27, 100);
  CenterCancel centre(values_, kRate, 2);
  // The opposite-phase signal passes through, so the stage's buffers are left holding audio.
  Through(centre, Stereo(20000, Sine(440, 0.5), Sine(440, -0.5)));
  // Without Reset, the delayed audio would come out during the following silence and fail the
  // exact-zero check.
  centre.Reset();
  const Samples after = Through(centre, Samples(2 * 8000, 0.0f));
  for (float v : after) ASSERT_EQ(v, 0.0f);
}

TEST_F(DspSignalTest, ALongCallIsTheSameAsManyShortOnes) {
  // Calls longer than a piece are processed in pieces of 4096 frames.
  Set(27, 70);
  Set(14, 50);
  const Samples in = Noise(30000);
  for (const bool centre : {true, false}) {
    SCOPED_TRACE(centre ? "center cancel" : "echo");
    // Two instances with the same values, so both start from the same state.
    std::unique_ptr<DspStage> whole, bits;
    if (centre) {
      whole = std::make_unique<CenterCancel>(values_, kRate, 2);
      bits = std::make_unique<CenterCancel>(values_, kRate, 2);
    } else {
      whole = std::make_unique<Echo>(values_, kRate, 2);
      bits = std::make_unique<Echo>(values_, kRate, 2);
    }
    // One 30000-frame call against calls of 333 frames.
    EXPECT_TRUE(BitIdentical(Through(*whole, in, 30000), Through(*bits, in, 333)));
  }
}

TEST_F(DspSignalTest, AStageMadeForAnotherFormatPassesTheSamplesThrough) {
  Set(26, 0);
  StereoWidth width(values_, kRate, 2);
  Samples in = Noise(1000);
  const Samples before = in;
  // Given 48000 while built for 44100: width 0 would otherwise make the output mono, so unchanged
  // bits show the call did nothing.
  width.Process(in.data(), 1000, 2, 48000);
  EXPECT_TRUE(BitIdentical(in, before));
}

}  // namespace
}  // namespace kestrel
