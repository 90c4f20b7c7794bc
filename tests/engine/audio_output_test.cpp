/*
 * Tests how the audio output starts on the null devices. InitAudioOutput picks a device from the
 * saved name, falls back to the system default when that device is missing or will not start,
 * hands settings and fixed network options to the audio library, and shows an error box when
 * nothing starts. The AudioOutputTest fixture collects requested message boxes in `boxes` and
 * spoken texts in Spoken(). In these tests device 1 is the null device flagged as default and
 * device 2 is the second one. CurrentDeviceIndex() of -1 means the default is in use rather than a
 * saved choice.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/output_fixture.h"
#include "support/temp_folder.h"

namespace kestrel {
namespace {

using test::AudioOutputTest;

// Buffer, update period and voice count go to the library exactly as set. The volume curve, agent
// string, timeout, network buffer and prebuffer values are not taken from these settings, so they
// are the same on every start.
TEST_F(AudioOutputTest, StartsOnTheSavedDeviceWithTheSettingsAndNetworkOptions) {
  Settings& settings = TheSettings();
  settings.device_name = "Null output 2";
  settings.buffer_size = 700;
  settings.update_period = 40;
  settings.max_voices = 256;

  ASSERT_TRUE(InitAudioOutput());

  EXPECT_EQ(CurrentDeviceIndex(), 2);
  EXPECT_EQ(audio::CurrentDevice(), 2);
  EXPECT_EQ(settings.device_name, "Null output 2");
  EXPECT_EQ(audio::GetConfig(audio::Config::kBufferMs), 700);
  EXPECT_EQ(audio::GetConfig(audio::Config::kUpdatePeriodMs), 40);
  EXPECT_EQ(audio::GetConfig(audio::Config::kVolumeCurve), 1);
  EXPECT_EQ(audio::GetConfig(audio::Config::kMidiVoices), 256);
  EXPECT_EQ(audio::NetAgent(), "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36");
  EXPECT_EQ(audio::GetConfig(audio::Config::kNetTimeoutMs), 30000);
  EXPECT_EQ(audio::GetConfig(audio::Config::kNetBufferMs), 10000);
  EXPECT_EQ(audio::GetConfig(audio::Config::kNetPrebufferPercent), 50);
  EXPECT_TRUE(boxes.empty());
}

// "USB headset" matches no listed device, so the output starts on the default, and the saved name
// is cleared so that it is not tried again.
TEST_F(AudioOutputTest, AnUnpluggedDeviceFallsBackToTheDefaultAndTheNextSaveForgetsIt) {
  TheSettings().device_name = "USB headset";

  ASSERT_TRUE(InitAudioOutput());

  EXPECT_EQ(CurrentDeviceIndex(), -1);
  EXPECT_EQ(audio::CurrentDevice(), 1);  // the null device flagged as the system default
  EXPECT_EQ(TheSettings().device_name, "");
  EXPECT_TRUE(boxes.empty());
  ASSERT_TRUE(SaveSettings());
  const std::string file = test::ReadWholeFile(SettingsFilePath());
  // The settings file is written as Key=value lines; an empty DeviceName line shows that the name
  // was cleared, not just left out.
  EXPECT_NE(file.find("DeviceName=\n"), std::string::npos) << file;
  EXPECT_EQ(file.find("USB headset"), std::string::npos);
}

// The saved device is listed but will not start (busy, or taken by another program).
TEST_F(AudioOutputTest, ASavedDeviceThatWillNotStartFallsBackToTheDefault) {
  // `default_starts` drives the fake starter, `started` is what InitAudioOutput should return, and
  // `device_in_use` is what the library reports afterwards, where -1 means no device.
  struct Case {
    const char* name;
    bool default_starts;
    bool started;
    int device_in_use;
  };
  const Case cases[] = {
      {"the default starts", true, true, 1},
      {"nothing starts", false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    TheSettings().device_name = "Null output 2";
    std::vector<int> tried;
    // The starter always refuses device 2 and refuses the default (-1) only in the "nothing
    // starts" case; every other request reaches the real audio::InitOutput.
    SetOutputStarterForTesting([&](int device, int mix_rate) {
      tried.push_back(device);
      if (device == 2 || (device == -1 && !c.default_starts)) return false;
      return audio::InitOutput(device, mix_rate);
    });

    EXPECT_EQ(InitAudioOutput(), c.started);

    // Exactly two attempts in this order, the saved device and then the default, whatever the
    // outcome.
    EXPECT_EQ(tried, (std::vector<int>{2, -1}));
    EXPECT_EQ(audio::CurrentDevice(), c.device_in_use);
    EXPECT_EQ(boxes.size(), c.started ? 0u : 1u);
    if (c.started) {
      EXPECT_EQ(CurrentDeviceIndex(), -1);
      EXPECT_EQ(TheSettings().device_name, "");
    }
    // Each case starts from a freed output, so the first case's device does not carry into the
    // second.
    FreeAudioOutput();
  }
}

TEST_F(AudioOutputTest, NoSavedDeviceStartsTheDefault) {
  ASSERT_TRUE(InitAudioOutput());
  EXPECT_EQ(CurrentDeviceIndex(), -1);
  EXPECT_EQ(audio::CurrentDevice(), 1);
}

// The font path lies in the fixture's empty home folder, so loading fails; neither a box nor
// speech may report it.
TEST_F(AudioOutputTest, AMissingSoundFontIsIgnoredSilently) {
  TheSettings().sound_font = (home_.path() / "missing.sf2").string();
  EXPECT_TRUE(InitAudioOutput());
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(Spoken().empty());
}

// No output driver at all: the sound system named by SDL_AUDIODRIVER does not exist.
TEST_F(AudioOutputTest, WhenNoDeviceStartsTheUserIsToldAndStartFails) {
  struct Case {
    const char* saved_device;
    const char* language;
    const char* text;
  };
  const Case cases[] = {
      {"", "en", "Failed to start the sound output."},
      {"Null output 2", "en", "Failed to start the sound output."},
      {"", "fr", "Impossible de démarrer la sortie audio."},
  };
  // With KESTREL_AUDIO unset and SDL_AUDIODRIVER naming a driver that does not exist, no device
  // can start, whether or not a name was saved.
  test::ScopedEnv no_null_devices("KESTREL_AUDIO", nullptr);
  test::ScopedEnv no_driver("SDL_AUDIODRIVER", "kestrel-no-such-driver");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.saved_device) + " " + c.language);
    // The box text follows the interface language, but the caption is "Kestrel" in both.
    SetLanguage(c.language);
    boxes.clear();
    TheSettings().device_name = c.saved_device;

    EXPECT_FALSE(InitAudioOutput());

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "Kestrel");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(audio::CurrentDevice(), -1);
  }
}

// Lookup is exact: a prefix, a different letter case or a trailing space all give -1, and device 0
// is never matched. In the other direction, 0, -1 and 3, which is past the last device, give an
// empty name, and only the two null devices are listed, with the first flagged as default.
TEST_F(AudioOutputTest, DevicesAreFoundByExactNameAndNamedByNumber) {
  const struct {
    const char* name;
    int device;
  } by_name[] = {
      {"Null output 1", 1}, {"Null output 2", 2}, {"", -1},
      {"Null output", -1},  {"null output 1", -1}, {"Null output 2 ", -1},
      {"No sound", -1},  // device 0 is never offered
  };
  for (const auto& c : by_name) {
    EXPECT_EQ(DeviceIndexByName(c.name), c.device) << '"' << c.name << '"';
  }
  const struct {
    int device;
    const char* name;
  } by_number[] = {{1, "Null output 1"}, {2, "Null output 2"}, {0, ""}, {-1, ""}, {3, ""}};
  for (const auto& c : by_number) {
    EXPECT_EQ(DeviceNameByIndex(c.device), c.name) << c.device;
  }
  const std::vector<OutputDeviceChoice> devices = EnabledOutputDevices();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_TRUE(devices[0].is_default);
  EXPECT_FALSE(devices[1].is_default);
}

}  // namespace
}  // namespace kestrel
