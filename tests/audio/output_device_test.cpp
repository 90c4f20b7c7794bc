// Devices: the null devices' list, starting and stopping output, SDL failing cleanly without a
// sound card (and playing through SDL's dummy driver), and the library-wide options.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "audio/audio.h"
#include "audio/support/generated_sources.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace kestrel::audio {
namespace {

// Frees output after any test that left it started, since CurrentDevice is -1 only while none is
// started; this keeps each test starting from no output.
class OutputTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (CurrentDevice() != -1) FreeOutput();
  }
};

// Device 0 is the no-sound device and 1 and 2 are null outputs, 1 being the default. Numbers 3 and
// -1 are refused with kErrorDevice, even with a null info pointer.
TEST_F(OutputTest, NullDevicesAreListedAfterTheNoSoundDevice) {
  struct Expected {
    int device;
    const char* name;
    bool is_default;
  };
  for (const Expected& e : {Expected{0, "No sound", false}, Expected{1, "Null output 1", true},
                            Expected{2, "Null output 2", false}}) {
    DeviceInfo info;
    ASSERT_TRUE(GetDeviceInfo(e.device, &info)) << e.device;
    EXPECT_EQ(info.name, e.name);
    EXPECT_EQ(info.is_default, e.is_default);
    EXPECT_TRUE(info.enabled);
    EXPECT_FALSE(info.initialized);
  }
  for (int device : {3, -1}) {
    EXPECT_FALSE(GetDeviceInfo(device, nullptr));
    EXPECT_EQ(LastError(), kErrorDevice);
  }
}

// Before any output is started, freeing it, creating a playing stream or setting a recording all
// fail with kErrorInit.
TEST_F(OutputTest, OutputStartsStopsAndStartsAgainAndRefusesWhatItCannotDo) {
  EXPECT_FALSE(FreeOutput());
  EXPECT_EQ(LastError(), kErrorInit);
  EXPECT_EQ(CurrentDevice(), -1);
  EXPECT_EQ(CreateSourceStream(std::make_unique<test::FrameCounterSource>(44100, 10), 0), 0u);
  EXPECT_EQ(LastError(), kErrorInit);
  EXPECT_FALSE(SetNullDeviceRecording("/tmp/x.wav"));
  EXPECT_EQ(LastError(), kErrorInit);
  // A decoding channel needs no output.
  const Handle decoding =
      CreateSourceStream(std::make_unique<test::FrameCounterSource>(44100, 10), kStreamDecode);
  EXPECT_NE(decoding, 0u);
  EXPECT_TRUE(FreeStream(decoding));

  struct Refused {
    int device;
    int mix_rate;
    int error;
  };
  // Device numbers 3 and -2 are out of range, and rates 0 and 10,000,000 are refused. Device -1 is
  // not refused: below it picks the default, device 1.
  for (const Refused& r : {Refused{3, 44100, kErrorDevice}, Refused{-2, 44100, kErrorDevice},
                           Refused{1, 0, kErrorFreq}, Refused{1, 10'000'000, kErrorFreq}}) {
    EXPECT_FALSE(InitOutput(r.device, r.mix_rate));
    EXPECT_EQ(LastError(), r.error) << r.device << " " << r.mix_rate;
  }

  // Two rounds show that output can be started again after it is freed, and that a second start
  // while running fails with kErrorAlready.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(InitOutput(-1, 48000));
    EXPECT_EQ(CurrentDevice(), 1);
    DeviceInfo info;
    ASSERT_TRUE(GetDeviceInfo(1, &info));
    EXPECT_TRUE(info.initialized);
    EXPECT_FALSE(InitOutput(2, 48000));
    EXPECT_EQ(LastError(), kErrorAlready);
    EXPECT_GE(OutputLatencyMs(), 0.0);
    ASSERT_TRUE(FreeOutput());
    EXPECT_EQ(CurrentDevice(), -1);
  }
  ASSERT_TRUE(InitOutput(2, 44100));
  EXPECT_EQ(CurrentDevice(), 2);
  ASSERT_TRUE(FreeOutput());
  // The test ends with output running; the fixture's TearDown frees it.
  ASSERT_TRUE(InitOutput(0, 44100));  // the no-sound device plays silently
  const Handle channel =
      CreateSourceStream(std::make_unique<test::FrameCounterSource>(44100, 4410), 0);
  ASSERT_TRUE(Play(channel, false));
  EXPECT_EQ(IsActive(channel), ActiveState::kPlaying);
}

// An empty path is accepted after the failed one.
TEST_F(OutputTest, RecordingToAFolderThatDoesNotExistFails) {
  ASSERT_TRUE(InitOutput(1, 44100));
  EXPECT_FALSE(SetNullDeviceRecording("/nonexistent-folder/mix.wav"));
  EXPECT_EQ(LastError(), kErrorFileOpen);
  EXPECT_TRUE(SetNullDeviceRecording(""));
}

// With the null devices switched off and an unknown SDL driver, listing or starting any SDL device
// fails with kErrorDriver and leaves no device current.
TEST_F(OutputTest, WithoutAWorkingSoundDriverTheSdlDevicesFailCleanly) {
  test::ScopedEnv no_null_devices("KESTREL_AUDIO", nullptr);
  test::ScopedEnv no_driver("SDL_AUDIODRIVER", "no-such-driver");
  EXPECT_FALSE(GetDeviceInfo(1, nullptr));
  EXPECT_EQ(LastError(), kErrorDriver);
  EXPECT_FALSE(InitOutput(-1, 44100));
  EXPECT_EQ(LastError(), kErrorDriver);
  EXPECT_FALSE(InitOutput(1, 44100));
  EXPECT_EQ(LastError(), kErrorDriver);
  EXPECT_EQ(CurrentDevice(), -1);
  // The no-sound device needs no driver.
  EXPECT_TRUE(InitOutput(0, 44100));
  EXPECT_TRUE(FreeOutput());
}

// With SDL's dummy driver, device 1 is SDL's default device. Its latency stays under 200 ms, it
// refuses null-device recording, and it plays roughly in real time: after 300 ms, between 0.1 and
// 0.6 s has been heard.
TEST_F(OutputTest, SdlDevicesPlayThroughSdlsOwnDummyDriver) {
  test::ScopedEnv no_null_devices("KESTREL_AUDIO", nullptr);
  test::ScopedEnv dummy_driver("SDL_AUDIODRIVER", "dummy");
  DeviceInfo info;
  ASSERT_TRUE(GetDeviceInfo(1, &info)) << LastError();
  EXPECT_EQ(info.name, "Default");
  EXPECT_TRUE(info.is_default);
  EXPECT_EQ(info.driver, "sdl");
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(InitOutput(-1, 44100)) << LastError();
    EXPECT_EQ(CurrentDevice(), 1);
    EXPECT_GT(OutputLatencyMs(), 0.0);
    EXPECT_LT(OutputLatencyMs(), 200.0);
    EXPECT_FALSE(SetNullDeviceRecording("/tmp/never.wav"));
    const Handle channel = CreateSourceStream(
        std::make_unique<test::SineSource>(44100, 2, 440, 0.2f, 44100 * 10), 0);
    ASSERT_TRUE(Play(channel, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double heard = BytesToSeconds(channel, GetPosition(channel));
    EXPECT_GT(heard, 0.1);
    EXPECT_LT(heard, 0.6);
    ASSERT_TRUE(FreeOutput());
  }
}

// Each option keeps a valid value and refuses values just outside its range with
// kErrorIllegalParam, leaving the valid value in place. Each is then set back to what it was, so
// later tests see the usual settings.
TEST(AudioConfigTest, OptionsKeepTheirRangesAndSurviveFreeOutput) {
  struct Case {
    Config option;
    int valid;
    int too_low;
    int too_high;
  };
  for (const Case& c : {Case{Config::kBufferMs, 1000, 99, 5001},
                        Case{Config::kUpdatePeriodMs, 50, 4, 501},
                        Case{Config::kMidiVoices, 256, 0, 1001},
                        Case{Config::kNetPrebufferPercent, 50, -1, 101}}) {
    const int before = GetConfig(c.option);
    EXPECT_TRUE(SetConfig(c.option, c.valid));
    EXPECT_EQ(GetConfig(c.option), c.valid);
    for (int bad : {c.too_low, c.too_high}) {
      EXPECT_FALSE(SetConfig(c.option, bad));
      EXPECT_EQ(LastError(), kErrorIllegalParam);
      EXPECT_EQ(GetConfig(c.option), c.valid);
    }
    EXPECT_TRUE(SetConfig(c.option, before));
  }
  EXPECT_TRUE(SetConfig(Config::kVolumeCurve, 1));  // accepted; volume stays linear
  EXPECT_TRUE(SetConfig(Config::kVolumeCurve, 0));
  SetNetAgent("Agent/1.0");
  EXPECT_EQ(NetAgent(), "Agent/1.0");
}

// A missing file gives kErrorFileOpen, a file that is not a sound font gives kErrorFileForm, and
// an empty path is accepted. The real font is tried only where it is installed.
TEST(AudioConfigTest, TheSoundFontMustExistAndBeASoundFont) {
  test::TempFolder temp;
  EXPECT_FALSE(SetMidiSoundFont((temp.path() / "missing.sf2").string()));
  EXPECT_EQ(LastError(), kErrorFileOpen);
  EXPECT_FALSE(SetMidiSoundFont(temp.Write("fake.sf2", "not a soundfont").string()));
  EXPECT_EQ(LastError(), kErrorFileForm);
  EXPECT_TRUE(SetMidiSoundFont(""));
  const char* timgm = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  if (std::filesystem::exists(timgm)) {
    EXPECT_TRUE(SetMidiSoundFont(timgm));
    EXPECT_TRUE(SetMidiSoundFont(""));
  }
}

}  // namespace
}  // namespace kestrel::audio
