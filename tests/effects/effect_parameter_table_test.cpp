/*
 * Checks the effect parameter table and the helpers that read it. A chosen set of rows must match
 * its name, unit, range, step, default and group, and lookup by id must give null outside the
 * table. Every row must also be wired to its own switch: stream rows to a switch and a live
 * Settings field, reverb rows to a reverb kind, and the other rows to their group's DSP flag. The
 * volume row's maximum and step are read through ParameterMaximum and ParameterStep, which follow
 * the global settings.
 */
#include "effects/effect_parameter_table.h"

#include <gtest/gtest.h>

#include "storage/settings.h"

namespace kestrel {
namespace {

class EffectParameterTableTest : public ::testing::Test {
 protected:
  // The volume test reads allow_amplify and volume_step from the global settings, so each test
  // starts from a fresh Settings.
  void SetUp() override { TheSettings() = Settings{}; }
};

// Rows whose numbers the keys depend on: the stream effects, a reverb row of each algorithm, and
// the rows with unusual steps or units.
TEST_F(EffectParameterTableTest, RowsThatMatterCarryTheirRangesStepsAndDefaults) {
  struct Expected {
    int id;
    std::string_view name, unit;
    float min, max, step, default_value;
    int group;
  };
  // Rows 0 to 3 carry group -1, while every other row carries the group of the DSP effect it
  // belongs to.
  const Expected rows[] = {
      {0, "Volume", "%", 0, 4, 0.02f, 1, -1},
      {1, "Pitch", " semitones", -12, 12, 1, 0, -1},
      {2, "Tempo", "%", -75, 200, 5, 0, -1},
      {3, "Rate", "x", 0.25f, 4, 0.01f, 1, -1},
      {4, "Reverb Mix", "%", 0, 100, 5, 30, 0},
      {8, "DX8 HF Ratio", "", 0.001f, 0.999f, 0.1f, 0.5f, 0},
      {10, "I3DL2 Room", "mB", -10000, 0, 500, -1000, 0},
      {11, "I3DL2 Decay", "s", 0.1f, 20, 0.5f, 1.49f, 0},
      {14, "Echo Delay", "ms", 10, 2000, 50, 300, 1},
      {22, "Comp Ratio", ":1", 1, 20, 1, 4, 3},
      {23, "Comp Attack", "ms", 0.01f, 500, 10, 20, 3},
      {27, "Center Cancel", "%", -100, 100, 10, 0, 5},
      {31, "3D Width", " deg", 15, 90, 5, 45, 7},
      {34, "3D Rear Speaker", "", 0, 1, 1, 1, 7},
      {37, "3D Listener Z", "", -50, 50, 1, 0, 7},
  };
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.id);
    const EffectParameter* row = FindEffectParameter(e.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->name, e.name);
    EXPECT_EQ(row->unit, e.unit);
    EXPECT_FLOAT_EQ(row->minimum, e.min);
    EXPECT_FLOAT_EQ(row->maximum, e.max);
    EXPECT_FLOAT_EQ(row->step, e.step);
    EXPECT_FLOAT_EQ(row->default_value, e.default_value);
    EXPECT_EQ(row->group, e.group);
  }
  // Both neighbours of the range miss, while id 37 above is still found.
  EXPECT_EQ(FindEffectParameter(-1), nullptr);
  EXPECT_EQ(FindEffectParameter(38), nullptr);
}

TEST_F(EffectParameterTableTest, EveryRowSwitchesWithItsOwnEffect) {
  for (const EffectParameter& row : EffectParameterTable()) {
    SCOPED_TRACE(row.id);
    if (row.group == kStreamEffectGroup) {
      // Stream rows look up their switch by id, not by group.
      EXPECT_EQ(row.switch_flag, kStreamEffectSwitches[row.id]);
      EXPECT_NE(row.live_value, nullptr);
    } else if (row.group == kReverbGroup) {
      // Reverb ids split by algorithm: 4 to 6 give kind 1, 7 to 9 give kind 2, and higher give
      // kind 3. For example, row 8 (DX8 HF Ratio) expects 2 and row 11 (I3DL2 Decay) expects 3.
      const int kind = row.id <= 6 ? 1 : row.id <= 9 ? 2 : 3;
      EXPECT_EQ(row.reverb_kind, kind);
      EXPECT_EQ(row.live_value, nullptr);
    } else {
      // Rows of other DSP effects look up their flag by group, so every row of one effect shares a
      // single switch.
      EXPECT_EQ(row.switch_flag, kDspEffectFlags[row.group]);
      EXPECT_EQ(row.live_value, nullptr);
    }
  }
  // live_value is a pointer to a member of Settings, so it compares against the member itself.
  EXPECT_EQ(FindEffectParameter(0)->live_value, &Settings::playback_volume);
  EXPECT_EQ(FindEffectParameter(3)->live_value, &Settings::playback_rate);
}

TEST_F(EffectParameterTableTest, TheVolumeTakesItsMaximumAndStepFromThePlaybackSettings) {
  const EffectParameter& volume = *FindEffectParameter(kParamVolume);
  // With amplify off, the table's maximum of 4 is capped at 1; with it on, the table's 4 comes
  // back.
  EXPECT_FLOAT_EQ(ParameterMaximum(volume), 1.0f);
  TheSettings().allow_amplify = true;
  EXPECT_FLOAT_EQ(ParameterMaximum(volume), 4.0f);
  TheSettings().volume_step = 0.05f;
  // The step comes from volume_step in the settings, not from the table's 0.02.
  EXPECT_FLOAT_EQ(ParameterStep(volume), 0.05f);
  // Other rows keep the table's.
  EXPECT_FLOAT_EQ(ParameterStep(*FindEffectParameter(kParamRate)), 0.01f);
  EXPECT_FLOAT_EQ(ParameterMaximum(*FindEffectParameter(kParamRate)), 4.0f);
}

}  // namespace
}  // namespace kestrel
