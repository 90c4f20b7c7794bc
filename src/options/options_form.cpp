/*
 * Converts between the settings and an OptionsForm, the dialog's check, choice and text values
 * keyed by control id. OpenOptionsForm reads the settings into a form, using member-pointer tables
 * that tie control ids to settings fields. ApplyOptionsForm runs the kOkSteps functions in their
 * fixed order on one shared OkContext, then saves the settings. Numbers are parsed with the
 * option_numbers rules, and a value outside its field's range leaves the setting unchanged. Some
 * steps also act on the player, such as the device, volume, effects and language, and some depend
 * on earlier steps: StepDevice uses the device StepPlaybackSwitches found.
 */
#include "options/options_form.h"

#include <cmath>
#include <iterator>

#include "audio/audio.h"
#include "base/message_box.h"
#include "diag/logger.h"
#include "effects/effect_chain.h"
#include "engine/volume_control.h"
#include "i18n/translate.h"
#include "options/option_controls.h"
#include "options/option_lists.h"
#include "options/option_numbers.h"
#include "options/options_seams.h"
#include "player/player_state.h"
#include "recording/recording_name.h"
#include "storage/seek_unit_rows.h"
#include "storage/ini_values.h"
#include "storage/settings.h"
#include "storage/settings_table.h"

namespace kestrel {
namespace {

// Check boxes that stand for one setting each, opened from it and stored by their OK step.
struct CheckBinding {
  int id;
  // The bool member of Settings this box reads from and writes to.
  bool Settings::*field;
};

// StoreChecks writes the fields in the order of this table.
constexpr CheckBinding kPlaybackChecks[] = {  // OK step "playback switches", in its order
    {504, &Settings::remember_state},   {531, &Settings::bring_to_front},
    {532, &Settings::load_folder},      {539, &Settings::minimize_to_tray},
    {507, &Settings::show_title_in_window}, {901, &Settings::auto_advance},
    {904, &Settings::playlist_follow},  {998, &Settings::check_for_updates},
    {999, &Settings::allow_multiple_instances},
};
constexpr CheckBinding kSpeechChecks[] = {
    {840, &Settings::track_change}, {841, &Settings::speech_volume},
    {842, &Settings::speech_effect}, {843, &Settings::yt_hybrid},
};
constexpr CheckBinding kSoundTouchChecks[] = {
    {580, &Settings::anti_alias_filter}, {582, &Settings::quick_algorithm},
    {586, &Settings::prevent_click},
};
// Boxes that are only opened and stored, each in its page's step.
constexpr CheckBinding kOtherChecks[] = {
    {503, &Settings::allow_amplify},      {548, &Settings::register_file_types},
    {982, &Settings::organize_by_feed},   {576, &Settings::legacy_volume},
    {577, &Settings::disable_batch_delay}, {763, &Settings::clear_cache_on_exit},
    {610, &Settings::nonlinear_speedup},  {623, &Settings::sinc_interp},
    {544, &Settings::hotkeys_enabled},
};

// Number fields read with the atoi rules and stored only within their range.
struct IntField {
  int id;
  int Settings::*field;
  // min and max are inclusive. A parsed value outside them is ignored, so the setting keeps its
  // old value.
  int min;
  int max;
};
constexpr IntField kSoundTouchFields[] = {
    {583, &Settings::sequence_ms, 0, 200},
    {584, &Settings::seek_window_ms, 0, 100},
    {585, &Settings::overlap_ms, 0, 50},
};
constexpr IntField kTonalityField{616, &Settings::tonality_limit, 0, 20000};
// The minimum of 1 means an empty field, which parses as 0, leaves the voice count unchanged.
constexpr IntField kMaxVoicesField{622, &Settings::max_voices, 1, 1000};

// EQ centre frequencies, read with the atof rules, stored only within their range.
struct FrequencyField {
  int id;
  float Settings::*field;
  // Inclusive Hz bounds. Text with no number parses as 0, which is below every minimum here.
  double min;
  double max;
};
constexpr FrequencyField kEqFields[] = {
    {573, &Settings::eq_bass_freq, 20, 500},
    {574, &Settings::eq_mid_freq, 200, 5000},
    {575, &Settings::eq_treble_freq, 2000, 20000},
};

// Lists whose item is stored as it is (a position or the item's value), each in its step.
struct ListBinding {
  int id;
  int Settings::*field;
};
// Used only when opening the form: ItemOfValue finds the item that shows each value. The steps
// store these lists back through ChosenValue.
constexpr ListBinding kListsAsStored[] = {
    {505, &Settings::remember_pos_minutes}, {833, &Settings::recording_format},
    {834, &Settings::recording_bitrate},    {554, &Settings::rate_step_mode},
    {560, &Settings::reverb_algorithm},     {570, &Settings::buffer_size},
    {571, &Settings::update_period},        {572, &Settings::tempo_algorithm},
    {581, &Settings::aa_filter_length},     {587, &Settings::soundtouch_algorithm},
    {615, &Settings::signalsmith_preset},
};


// Item positions in the recording format list, compared by BitrateApplies with an item index.
constexpr int kMp3Format = 1;
constexpr int kOggFormat = 2;

// The Music folder, asked of the desktop once a run: asking starts a program, which would make up
// most of the time the dialog takes to open.
const std::string& MusicFolderOnce() {
  // A function-local static, so the desktop is asked on the first call only. C++ makes that first
  // initialization thread-safe.
  static const std::string folder = MusicFolder().string();
  return folder;
}

// Rounds half up: 0.125 gives 12.5 + 0.5 = 13.
int PercentOf(float fraction) { return static_cast<int>(std::floor(fraction * 100.0f + 0.5f)); }

std::optional<int> ChosenValue(const OptionsForm& form, int id) {
  const OptionList* list = FindOptionList(id);
  // nullopt when the id has no list or no item is chosen (Choice returns -1).
  return list ? ValueOfItem(*list, form.Choice(id)) : std::nullopt;
}

// The text of edit field `id`, cut as the settings file keeps `field`.
std::string StoredText(const OptionsForm& form, int id, std::string Settings::*field) {
  return CutToCharacters(form.Text(id), StoredTextLength(field));
}

void StoreIntField(const OptionsForm& form, const IntField& field, Settings& settings) {
  // Follows atoi rules, so "12abc" stores 12. An empty field reads as 0, which is stored wherever
  // 0 is within range.
  const auto value = ReadLeadingInt(form.Text(field.id));
  if (value && *value >= field.min && *value <= field.max) settings.*field.field = *value;
}

void StoreChecks(const OptionsForm& form, std::span<const CheckBinding> checks, Settings& settings) {
  for (const CheckBinding& check : checks) settings.*check.field = form.Checked(check.id);
}

// ---- The OK steps, in order.

struct OkContext {
  int chosen_device = -1;
};

void StepPlaybackSwitches(const OptionsForm& form, Settings& s, OkContext& context) {
  // The chosen item is turned back into a device number, or -1 when no item is chosen. StepDevice
  // reads it later through the context.
  const int choice = form.Choice(opt::kDevice);
  context.chosen_device = choice >= 0 && choice < static_cast<int>(form.devices.size())
                              ? form.devices[static_cast<std::size_t>(choice)].number
                              : -1;
  StoreChecks(form, kPlaybackChecks, s);
  // The hook is optional and called only when set.
  if (const auto& refresh = TheMainWindowHooks().refresh_window_title) refresh();
}

void StepRewindAndDownloads(const OptionsForm& form, Settings& s, OkContext&) {
  // Unlike the cache limit, invalid or empty text here stores 0 instead of leaving the setting
  // unchanged.
  s.rewind_on_pause_ms = ReadWholeUnsigned(form.Text(opt::kRewindOnPause)).value_or(0);
  s.downloads_path = StoredText(form, opt::kDownloadsPath, &Settings::downloads_path);
  s.organize_by_feed = form.Checked(982);
}

void StepVolumeStepAndRememberPosition(const OptionsForm& form, Settings& s, OkContext&) {
  // The list's value is a percent, stored as a fraction: 5 becomes 0.05.
  if (const auto percent = ChosenValue(form, opt::kVolumeStep)) s.volume_step = *percent / 100.0f;
  if (const auto minutes = ChosenValue(form, opt::kRememberPosition)) s.remember_pos_minutes = *minutes;
}

void StepDevice(const OptionsForm&, Settings&, OkContext& context) {
  // Depends on StepPlaybackSwitches having filled context.chosen_device earlier in kOkSteps. The
  // device is switched only when it differs from the one in use.
  if (context.chosen_device != CurrentDeviceIndex()) SwitchDevice(context.chosen_device);
}

void StepAmplify(const OptionsForm& form, Settings& s, OkContext&) {
  s.allow_amplify = form.Checked(opt::kAllowAmplify);
  // Turning amplification off also brings a volume above 100% down to 100%.
  if (!s.allow_amplify && s.playback_volume.load() > 1.0f) SetVolume(1.0f);
}

void StepSeekUnits(const OptionsForm& form, Settings& s, OkContext&) {
  for (int unit = 0; unit < kSeekUnitCount; ++unit) {
    s.*kSeekUnits[unit].enabled = form.Checked(kSeekUnitBoxes[unit]);
  }
  // Only units below the chapter unit are checked. When the current unit is still enabled it
  // stays.
  if (s.current_seek < 0 || s.current_seek >= kChapterSeekUnit) return;  // the chapter unit stays
  if (s.*kSeekUnits[s.current_seek].enabled) return;
  // Otherwise the first enabled unit is used. For example, with current unit 2 switched off, unit
  // 0 off and unit 1 on, the current unit becomes 1. When none is enabled, current_seek is
  // unchanged.
  for (int unit = 0; unit < kChapterSeekUnit; ++unit) {
    if (s.*kSeekUnits[unit].enabled) {
      s.current_seek = unit;
      return;
    }
  }
}

void StepFileTypes(const OptionsForm& form, Settings& s, OkContext&) {
  const bool wanted = form.Checked(opt::kRegisterFileTypes);
  // Registration runs only when the box changed. The setting is written after the comparison,
  // which needs the old value.
  if (wanted && !s.register_file_types) RunFileTypeRegistration();
  if (!wanted && s.register_file_types) RunFileTypeUnregistration();
  s.register_file_types = wanted;
}

void StepStreamEffects(const OptionsForm& form, Settings& s, OkContext&) {
  for (int i = 0; i < kStreamEffectCount; ++i) s.*kStreamEffectSwitches[i] = form.Checked(kStreamEffectBoxes[i]);
  if (const auto mode = ChosenValue(form, opt::kRateStep)) s.rate_step_mode = *mode;
  // The current effect is kept while it is still switched on. Otherwise the first effect switched
  // on is chosen, and none switched on leaves it as it was.
  if (s.current_effect >= 0 && s.current_effect < kStreamEffectCount &&
      s.*kStreamEffectSwitches[s.current_effect]) {
    return;
  }
  for (int i = 0; i < kStreamEffectCount; ++i) {
    if (s.*kStreamEffectSwitches[i]) {
      s.current_effect = i;
      return;
    }
  }
}

void StepReverb(const OptionsForm& form, Settings&, OkContext&) {
  if (const auto kind = ChosenValue(form, opt::kReverb)) SetReverbAlgorithm(*kind);
}

void StepDspEffects(const OptionsForm& form, Settings& s, OkContext&) {
  // Stored first: 3D audio switched on here reads its measurements from this file.
  s.hrtf_file = StoredText(form, opt::kHrtfFile, &Settings::hrtf_file);
  for (int effect : {kEchoEffect, kEqEffect, kCompressorEffect, kStereoWidthEffect,
                     kCenterCancelEffect, kConvolutionEffect, kSpatialEffect}) {
    SetDspEffectEnabled(effect, form.Checked(kDspEffectBoxes[effect]));
  }
}

void StepBuffers(const OptionsForm& form, Settings& s, OkContext&) {
  // The setting and the audio configuration are set together, so the new buffer size applies
  // without a restart.
  if (const auto ms = ChosenValue(form, opt::kBufferSize)) {
    s.buffer_size = *ms;
    audio::SetConfig(audio::Config::kBufferMs, *ms);
  }
  if (const auto ms = ChosenValue(form, opt::kUpdatePeriod)) {
    s.update_period = *ms;
    audio::SetConfig(audio::Config::kUpdatePeriodMs, *ms);
  }
}

void StepTempoAlgorithm(const OptionsForm& form, Settings& s, OkContext&) {
  if (const auto algorithm = ChosenValue(form, opt::kTempoAlgorithm)) s.tempo_algorithm = *algorithm;
}

void StepEqFrequencies(const OptionsForm& form, Settings& s, OkContext&) {
  for (const FrequencyField& field : kEqFields) {
    // "125.5" sets the bass frequency to 125.5. "1k" reads as 1, below 20, so the setting is
    // unchanged.
    const double hz = ReadLeadingNumber(form.Text(field.id));
    if (hz >= field.min && hz <= field.max) s.*field.field = static_cast<float>(hz);
  }
}

void StepLegacyVolume(const OptionsForm& form, Settings& s, OkContext&) {
  const bool was = s.legacy_volume;
  s.legacy_volume = form.Checked(opt::kLegacyVolume);
  s.disable_batch_delay = form.Checked(577);
  // The volume stage follows the switch: the channel attribute, or the chain's own hook.
  if (was != s.legacy_volume && ThePlayerState().output_stream != 0) {
    ApplyVolumeStage();
    ApplyEffectChain();
  }
}

void StepYouTube(const OptionsForm& form, Settings& s, OkContext&) {
  s.api_key = StoredText(form, opt::kApiKey, &Settings::api_key);
  s.clear_cache_on_exit = form.Checked(763);
  // An empty or invalid limit leaves the setting unchanged.
  if (const auto limit = ReadWholeUnsigned(form.Text(opt::kCacheLimit))) s.cache_limit_mb = *limit;
}

void StepRecording(const OptionsForm& form, Settings& s, OkContext&) {
  s.recording_path = StoredText(form, opt::kRecordingPath, &Settings::recording_path);
  s.recording_template = StoredText(form, opt::kRecordingTemplate, &Settings::recording_template);
  if (const auto format = ChosenValue(form, opt::kRecordingFormat)) s.recording_format = *format;
  if (const auto bitrate = ChosenValue(form, opt::kRecordingBitrate)) s.recording_bitrate = *bitrate;
}

void StepSpeech(const OptionsForm& form, Settings& s, OkContext&) { StoreChecks(form, kSpeechChecks, s); }

void StepSoundTouch(const OptionsForm& form, Settings& s, OkContext&) {
  StoreChecks(form, kSoundTouchChecks, s);
  // Only filter lengths from 8 to 128 taps are stored.
  if (const auto taps = ChosenValue(form, opt::kAaFilterLength); taps && *taps >= 8 && *taps <= 128) {
    s.aa_filter_length = *taps;
  }
  for (const IntField& field : kSoundTouchFields) StoreIntField(form, field, s);
  if (const auto algorithm = ChosenValue(form, opt::kInterpolation)) s.soundtouch_algorithm = *algorithm;
}

void StepSpeedy(const OptionsForm& form, Settings& s, OkContext&) {
  s.nonlinear_speedup = form.Checked(610);
}

void StepSignalsmith(const OptionsForm& form, Settings& s, OkContext&) {
  if (const auto preset = ChosenValue(form, opt::kSignalsmithPreset)) s.signalsmith_preset = *preset;
  StoreIntField(form, kTonalityField, s);
}

void StepMidi(const OptionsForm& form, Settings& s, OkContext&) {
  s.sound_font = StoredText(form, opt::kSoundFont, &Settings::sound_font);
  StoreIntField(form, kMaxVoicesField, s);
  s.sinc_interp = form.Checked(623);
}

void StepLanguage(const OptionsForm& form, Settings& s, OkContext&) {
  // Item 1 is French; any other item, including none, means English.
  const std::string chosen = form.Choice(opt::kLanguage) == 1 ? "fr" : "en";
  // When the language is unchanged, nothing is switched and no message is shown.
  if (chosen == LanguageCode()) return;
  s.language = chosen;
  SetLanguage(chosen);
  if (const auto& relabel = TheMainWindowHooks().relabel_menu_bar) relabel();
  ShowMessageBox({Translate("Language change will fully apply after restart."), "Kestrel",
                  MessageIcon::Information});
}

struct OkStep {
  const char* name;
  void (*run)(const OptionsForm&, Settings&, OkContext&);
};

// The steps run in this order, and each one runs on every OK. OkStepNames exposes their names in
// this order.
constexpr OkStep kOkSteps[] = {
    {"playback switches and window title", StepPlaybackSwitches},
    {"rewind on pause, downloads", StepRewindAndDownloads},
    {"volume step, remembered positions", StepVolumeStepAndRememberPosition},
    {"output device", StepDevice},
    {"volume above 100%", StepAmplify},
    {"seek units", StepSeekUnits},
    {"file types", StepFileTypes},
    {"stream effects", StepStreamEffects},
    {"reverb", StepReverb},
    {"DSP effects", StepDspEffects},
    {"buffers", StepBuffers},
    {"tempo algorithm", StepTempoAlgorithm},
    {"EQ frequencies", StepEqFrequencies},
    {"legacy volume, batch delay", StepLegacyVolume},
    {"YouTube", StepYouTube},
    {"recording", StepRecording},
    {"speech", StepSpeech},
    {"SoundTouch", StepSoundTouch},
    {"Speedy", StepSpeedy},
    {"Signalsmith", StepSignalsmith},
    {"MIDI", StepMidi},
    {"language", StepLanguage},
};



}  // namespace

bool OptionsForm::Checked(int id) const {
  const auto found = checks.find(id);
  // An id missing from the form reads as unchecked. Likewise Text gives an empty string and Choice
  // gives -1.
  return found != checks.end() && found->second;
}

const std::string& OptionsForm::Text(int id) const {
  // A static object, so the returned reference stays valid after the call.
  static const std::string kEmpty;
  const auto found = texts.find(id);
  return found == texts.end() ? kEmpty : found->second;
}

int OptionsForm::Choice(int id) const {
  const auto found = choices.find(id);
  return found == choices.end() ? -1 : found->second;
}

std::string ShownFileName(const std::string& path) {
  // Both separators are accepted: "C:\ir\hall.wav" and "/ir/hall.wav" both give "hall.wav". A path
  // without one is returned whole.
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

OptionsForm OpenOptionsForm() {
  const Settings& s = TheSettings();
  OptionsForm form;

  // Output devices: the device in use, or with the system default in use the device flagged
  // default; the first one when none qualifies.
  form.devices = EnabledOutputDevices();
  const int current = CurrentDeviceIndex();
  int device_item = form.devices.empty() ? -1 : 0;
  for (std::size_t i = 0; i < form.devices.size(); ++i) {
    const OutputDeviceChoice& device = form.devices[i];
    // current == -1 means the system default is in use, so the default-flagged device is chosen.
    // The last match wins, and item 0 stays when nothing matches.
    if (current == -1 ? device.is_default : device.number == current) device_item = static_cast<int>(i);
  }
  form.choices[opt::kDevice] = device_item;

  for (const CheckBinding& check : kPlaybackChecks) form.checks[check.id] = s.*check.field;
  for (const CheckBinding& check : kSpeechChecks) form.checks[check.id] = s.*check.field;
  for (const CheckBinding& check : kSoundTouchChecks) form.checks[check.id] = s.*check.field;
  for (const CheckBinding& check : kOtherChecks) form.checks[check.id] = s.*check.field;
  for (int unit = 0; unit < kSeekUnitCount; ++unit) {
    form.checks[kSeekUnitBoxes[unit]] = s.*kSeekUnits[unit].enabled;
  }
  for (int i = 0; i < kStreamEffectCount; ++i) form.checks[kStreamEffectBoxes[i]] = s.*kStreamEffectSwitches[i];
  for (int effect = 1; effect < kDspEffectCount; ++effect) {
    form.checks[kDspEffectBoxes[effect]] = s.*kDspEffectFlags[effect];
  }

  for (const ListBinding& list : kListsAsStored) {
    // Dereferenced without a check, so every id in kListsAsStored must have an option list.
    form.choices[list.id] = ItemOfValue(*FindOptionList(list.id), s.*list.field);
  }
  form.choices[opt::kVolumeStep] = ItemOfValue(*FindOptionList(opt::kVolumeStep), PercentOf(s.volume_step));
  // The language in use: with none stored it is the system's, and OK must not switch away from it.
  form.choices[opt::kLanguage] = LanguageCode() == "fr" ? 1 : 0;

  // Negative stored values are shown as 0.
  form.texts[opt::kRewindOnPause] = IntFieldText(s.rewind_on_pause_ms < 0 ? 0 : s.rewind_on_pause_ms);
  form.texts[opt::kDownloadsPath] = s.downloads_path;
  form.texts[opt::kImpulseResponseName] = ShownFileName(s.convolution_ir);
  form.texts[opt::kHrtfFile] = s.hrtf_file;
  // Frequencies are shown rounded to whole hertz, so OK stores the rounded value back.
  for (const FrequencyField& field : kEqFields) form.texts[field.id] = WholeNumberFieldText(s.*field.field);
  form.texts[opt::kApiKey] = s.api_key;
  form.texts[opt::kCacheLimit] = IntFieldText(s.cache_limit_mb < 0 ? 0 : s.cache_limit_mb);
  // An empty recording folder shows where recordings go (the Music folder); it is stored only
  // when the user confirms the dialog with OK.
  form.texts[opt::kRecordingPath] = s.recording_path.empty() ? MusicFolderOnce() : s.recording_path;
  form.texts[opt::kRecordingTemplate] = s.recording_template;
  for (const IntField& field : kSoundTouchFields) form.texts[field.id] = IntFieldText(s.*field.field);
  form.texts[kTonalityField.id] = IntFieldText(s.tonality_limit);
  form.texts[opt::kSoundFont] = s.sound_font;
  form.texts[kMaxVoicesField.id] = IntFieldText(s.max_voices);
  return form;
}

bool ApplyOptionsForm(const OptionsForm& form) {
  Settings& settings = TheSettings();
  OkContext context;
  // The steps share one context and write straight into the live settings before the save is
  // tried.
  for (const OkStep& step : kOkSteps) step.run(form, settings, context);
  if (SaveSettings()) return true;
  LogText("OPTIONS", "the settings file could not be written");
  ShowMessageBox({Translate("The settings could not be saved: the settings file cannot be written."),
                  "Kestrel", MessageIcon::Error});
  return false;
}

std::vector<std::string> OkStepNames() {
  std::vector<std::string> names;
  for (const OkStep& step : kOkSteps) names.emplace_back(step.name);
  return names;
}

// Compares item positions, not list values.
bool BitrateApplies(int format_item) { return format_item == kMp3Format || format_item == kOggFormat; }

}  // namespace kestrel
