/*
 * Keeps the DSP chain of the heard stream in one static EffectChainState and switches its stages
 * from the user-interface thread. ApplyEffectChain first drops a chain left on another stream. It
 * then creates each switched-on stage that is not yet running, sized to the stream's rate and
 * channel count, and sets it as an effect. The volume stage comes last. Settings flags say what
 * should run; the RunningStage handles record what does. Switching off removes only that effect's
 * stages, a parameter change only raises a flag, and a new response is offered to the running
 * convolution stage.
 */
#include "effects/effect_chain.h"

#include <memory>
#include <string>

#include "audio/audio.h"
#include "base/message_box.h"
#include "effects/center_cancel.h"
#include "effects/compressor.h"
#include "effects/convolution_reverb.h"
#include "effects/echo.h"
#include "effects/equalizer.h"
#include "effects/fdn_reverb.h"
#include "effects/freeverb.h"
#include "effects/spatial_audio.h"
#include "effects/stereo_width.h"
#include "effects/volume_stage.h"
#include "i18n/translate.h"
#include "player/player_state.h"
#include "speech/speech.h"
#include "storage/settings.h"

namespace kestrel {
namespace {

// Ordered by effect index 0-7.
constexpr std::string_view kDspEffectNames[kDspEffectCount] = {
    "Reverb", "Echo", "EQ", "Compressor", "Stereo Width", "Center Cancel", "Convolution",
    "3D Audio"};
// Indexed by reverb_algorithm, 0 being off.
constexpr std::string_view kReverbKindNames[kLastReverbAlgorithm + 1] = {
    "Off", "Freeverb", "DX8 Reverb", "I3DL2 Reverb"};

// A stage set on the stream, or none (handle 0).
struct RunningStage {
  audio::Handle handle = 0;
  std::shared_ptr<DspStage> stage;
  // Handle 0 covers both a stage never placed and one the audio layer refused.
  bool running() const { return handle != 0; }
};

enum Band { kBass, kMid, kTreble, kBandCount };

// The running stages and the stream they run on.
struct EffectChainState {
  audio::Handle channel = 0;  // the stream the running stages were set on
  RunningStage reverb, echo, preamp, compressor, stereo_width, center_cancel, convolution, spatial;
  RunningStage bands[kBandCount];
  audio::Handle volume_dsp = 0;  // the volume hook
};

// A function-local static, built on first use.
EffectChainState& Chain() {
  static EffectChainState chain;
  return chain;
}

// Drops the handles of a chain left on a stream that is no longer the heard one (removing them
// from it if it still exists), so a new stream gets a chain of its own.
void ForgetChainOnOtherStream(audio::Handle channel) {
  EffectChainState& chain = Chain();
  if (chain.channel == channel) return;
  // This must run before chain.channel changes, so the old handles are removed from the stream
  // they were set on.
  RemoveEffectChain();
  chain.channel = channel;
}

float LegacyVolumeAttribute() {
  if (ThePlayerState().muted.load()) return 0.0f;
  const float volume = TheSettings().playback_volume.load();
  // Volume 0.5 gives 0.25.
  return volume * volume;
}

void Place(RunningStage& slot, std::shared_ptr<DspStage> stage) {
  slot.handle = audio::SetEffect(Chain().channel, stage, kDspEffectPriority);
  // The stage is kept only when the audio layer accepted it, for ParametersChanged and Offer to
  // reach.
  slot.stage = slot.handle != 0 ? std::move(stage) : nullptr;
}

void Remove(RunningStage& slot) {
  // A stream already freed refuses cleanly.
  if (slot.running()) audio::RemoveEffect(Chain().channel, slot.handle);
  // The slot is reset even when nothing ran, leaving handle 0.
  slot = RunningStage{};
}

void MarkChanged(RunningStage& slot) {
  // A stage that is not running has nothing to mark.
  if (slot.running()) slot.stage->ParametersChanged();
}

std::shared_ptr<DspStage> MakeReverb(int kind, const EffectValues& values, int rate, int channels) {
  // The kinds match kReverbKindNames: 1 Freeverb, 2 DX8, 3 I3DL2.
  switch (kind) {
    case 1: return std::make_shared<Freeverb>(values, rate, channels);
    case 2: return std::make_shared<FdnReverb>(FdnReverb::Kind::kDx8, values, rate, channels);
    case 3: return std::make_shared<FdnReverb>(FdnReverb::Kind::kI3dl2, values, rate, channels);
    default: return nullptr;
  }
}

void RemoveStagesOf(int index) {
  EffectChainState& chain = Chain();
  switch (index) {
    case kReverbEffect: Remove(chain.reverb); break;
    case kEchoEffect: Remove(chain.echo); break;
    case kEqEffect:
      // The EQ is the one effect with several stages: the preamp and all three bands go together.
      Remove(chain.preamp);
      for (RunningStage& band : chain.bands) Remove(band);
      break;
    case kCompressorEffect: Remove(chain.compressor); break;
    case kStereoWidthEffect: Remove(chain.stereo_width); break;
    case kCenterCancelEffect: Remove(chain.center_cancel); break;
    case kConvolutionEffect: Remove(chain.convolution); break;
    case kSpatialEffect: Remove(chain.spatial); break;
    default: break;
  }
}

// Tells whether there is a current output stream.
bool HasChannel() { return ThePlayerState().output_stream != 0; }

ConvolutionReverb* RunningConvolution() {
  // Only PlaceConvolution fills this slot, always with a ConvolutionReverb; null when not running.
  return static_cast<ConvolutionReverb*>(Chain().convolution.stage.get());
}

// The convolution stage is set even without a response (it then passes the audio unchanged), so
// a response chosen later is heard at once. The response named in the settings is read the first
// time it is needed.
void PlaceConvolution(const EffectValues& values, int rate, int channels) {
  const std::string& configured = TheSettings().convolution_ir;
  // A non-empty configured path is loaded only when it differs from the one
  // LastImpulseResponseTried returns.
  if (!configured.empty() && configured != LastImpulseResponseTried()) LoadImpulseResponse(configured);
  auto stage = std::make_shared<ConvolutionReverb>(values, rate, channels);
  // The state is offered before the stage is set, so it is waiting when the first block completes.
  stage->Offer(MakeConvolutionState(rate));
  Place(Chain().convolution, std::move(stage));
}

// 3D audio needs its measured responses before its stage can run; when they cannot be had the
// user is told why and the effect is switched off.
void PlaceSpatialAudio(const EffectValues& values, int rate, int channels) {
  Settings& settings = TheSettings();
  HrtfLoad hrtf = StartSpatialAudio(settings.hrtf_file, rate);
  if (!hrtf.set) {
    ShowMessageBox({hrtf.error, Translate("3D Audio Error"), MessageIcon::Error});
    // With the flag off, later ApplyEffectChain calls do not try again.
    settings.dsp_spatial_audio = false;
    return;
  }
  Place(Chain().spatial, std::make_shared<SpatialAudio>(values, rate, channels, std::move(hrtf.set)));
}

}  // namespace

std::string_view DspEffectName(int index) {
  // Outside 0-7 this returns an empty view.
  return index >= 0 && index < kDspEffectCount ? kDspEffectNames[index] : std::string_view{};
}

std::string_view ReverbKindName(int kind) {
  return kind >= 0 && kind <= kLastReverbAlgorithm ? kReverbKindNames[kind] : std::string_view{};
}

void ApplyVolumeStage() {
  const audio::Handle channel = ThePlayerState().output_stream;
  if (channel == 0) return;
  ForgetChainOnOtherStream(channel);
  EffectChainState& chain = Chain();
  if (TheSettings().legacy_volume) {
    // Removing the hook first keeps the volume from being applied both by hook and by attribute.
    if (chain.volume_dsp != 0) {
      audio::RemoveDsp(channel, chain.volume_dsp);
      chain.volume_dsp = 0;
    }
    audio::SetAttribute(channel, audio::Attribute::kVolume, LegacyVolumeAttribute());
    return;
  }
  // A running hook already keeps the attribute at 1.
  if (chain.volume_dsp != 0) return;
  audio::SetAttribute(channel, audio::Attribute::kVolume, 1.0f);
  // A refused hook leaves the handle 0; the next ApplyEffectChain tries again.
  chain.volume_dsp = audio::SetDsp(channel, VolumeDsp, kVolumeStagePriority);
}

void ApplyEffectChain() {
  const audio::Handle channel = ThePlayerState().output_stream;
  if (channel == 0) return;
  ForgetChainOnOtherStream(channel);
  EffectChainState& chain = Chain();
  Settings& settings = TheSettings();
  const EffectValues& values = settings.effect_values;
  audio::ChannelInfo info;
  // Without usable stream info no stage is built, but the volume stage is still applied.
  if (audio::GetInfo(channel, &info) && info.sample_rate > 0 && info.channels > 0) {
    const int rate = info.sample_rate, channels = info.channels;
    // Each running() check makes repeated calls add only what is missing.
    if (settings.reverb_algorithm > 0 && !chain.reverb.running()) {
      Place(chain.reverb, MakeReverb(settings.reverb_algorithm, values, rate, channels));
    }
    if (settings.dsp_echo && !chain.echo.running()) {
      Place(chain.echo, std::make_shared<Echo>(values, rate, channels));
    }
    if (settings.dsp_eq) {
      if (!chain.preamp.running()) Place(chain.preamp, std::make_shared<EqPreamp>(values, rate, channels));
      // The centre frequencies are taken when a band is made: a change to them is heard the next
      // time the EQ is switched on or media is opened.
      const float centres[kBandCount] = {settings.eq_bass_freq, settings.eq_mid_freq,
                                         settings.eq_treble_freq};
      for (int band = 0; band < kBandCount; ++band) {
        if (chain.bands[band].running()) continue;
        // Bands take parameter ids 18 + band: bass 18, mid 19, treble 20.
        Place(chain.bands[band],
              std::make_shared<EqBand>(values, rate, channels, 18 + band, centres[band]));
      }
    }
    if (settings.dsp_compressor && !chain.compressor.running()) {
      Place(chain.compressor, std::make_shared<Compressor>(values, rate, channels));
    }
    if (settings.dsp_stereo_width && !chain.stereo_width.running()) {
      Place(chain.stereo_width, std::make_shared<StereoWidth>(values, rate, channels));
    }
    if (settings.dsp_center_cancel && !chain.center_cancel.running()) {
      Place(chain.center_cancel, std::make_shared<CenterCancel>(values, rate, channels));
    }
    if (settings.dsp_convolution && !chain.convolution.running()) PlaceConvolution(values, rate, channels);
    if (settings.dsp_spatial_audio && !chain.spatial.running()) PlaceSpatialAudio(values, rate, channels);
  }
  ApplyVolumeStage();
}

void RemoveEffectChain() {
  EffectChainState& chain = Chain();
  // Every effect index is visited, removing whatever runs.
  for (int index = 0; index < kDspEffectCount; ++index) RemoveStagesOf(index);
  // The hook is removed from the stream it was set on; a stream already freed refuses cleanly.
  if (chain.volume_dsp != 0) audio::RemoveDsp(chain.channel, chain.volume_dsp);
  chain.volume_dsp = 0;
  // Channel 0 makes the next ApplyEffectChain on any stream start a fresh chain.
  chain.channel = 0;
}

void UpdateEffectParameter(int id) {
  EffectChainState& chain = Chain();
  const int reverb = TheSettings().reverb_algorithm;
  // Reverb ids belong to one kind each: 4-6 Freeverb, 7-9 DX8, 10-13 I3DL2.
  if (id >= 4 && id <= 6) {
    if (reverb == 1) MarkChanged(chain.reverb);
  } else if (id >= 7 && id <= 9) {
    if (reverb == 2) MarkChanged(chain.reverb);
  } else if (id >= 10 && id <= 13) {
    if (reverb == 3) MarkChanged(chain.reverb);
  } else if (id >= 14 && id <= 16) {
    MarkChanged(chain.echo);
  } else if (id == 17) {
    MarkChanged(chain.preamp);
  } else if (id >= 18 && id <= 20) {
    // id - 18 picks the band, 0-2.
    MarkChanged(chain.bands[id - 18]);
  } else if (id >= 21 && id <= 25) {
    MarkChanged(chain.compressor);
  }
}

void SetDspEffectEnabled(int index, bool on) {
  if (index < 0 || index >= kDspEffectCount) return;
  // kDspEffectFlags maps each index to its settings flag.
  bool& flag = TheSettings().*kDspEffectFlags[index];
  const bool was = flag;
  flag = on;
  // The flag is stored even without a stream; the next ApplyEffectChain builds from it.
  if (!HasChannel() || was == on) return;
  if (on) {
    ApplyEffectChain();
  } else {
    RemoveStagesOf(index);
  }
}

void SetReverbAlgorithm(int kind) {
  if (kind < 0 || kind > kLastReverbAlgorithm) return;
  if (HasChannel()) RemoveStagesOf(kReverbEffect);
  Settings& settings = TheSettings();
  settings.reverb_algorithm = kind;
  // dsp_reverb follows the kind, so it is on for kinds 1-3.
  settings.dsp_reverb = kind > 0;
  if (kind > 0 && HasChannel()) ApplyEffectChain();
}

void ToggleDspEffect(int index) {
  if (index == kReverbEffect) {
    // Kinds cycle 0, 1, 2, 3 and back to 0.
    SetReverbAlgorithm((TheSettings().reverb_algorithm + 1) % (kLastReverbAlgorithm + 1));
    Speak("Reverb: " + std::string(ReverbKindName(TheSettings().reverb_algorithm)), true);
    return;
  }
  if (index < 0 || index >= kDspEffectCount) return;
  const bool on = !(TheSettings().*kDspEffectFlags[index]);
  SetDspEffectEnabled(index, on);
  Speak(std::string(DspEffectName(index)) + (on ? " enabled" : " disabled"), true);
}

bool DspEffectRunning(int index) {
  EffectChainState& chain = Chain();
  switch (index) {
    case kReverbEffect: return chain.reverb.running();
    case kEchoEffect: return chain.echo.running();
    case kEqEffect: return chain.preamp.running() || chain.bands[0].running() ||
                           chain.bands[1].running() || chain.bands[2].running();
    case kCompressorEffect: return chain.compressor.running();
    case kStereoWidthEffect: return chain.stereo_width.running();
    case kCenterCancelEffect: return chain.center_cancel.running();
    case kConvolutionEffect: return chain.convolution.running();
    case kSpatialEffect: return chain.spatial.running();
    default: return false;
  }
}

ImpulseLoad UseImpulseResponse(const std::string& path) {
  const ImpulseLoad load = LoadImpulseResponse(path);
  // On failure nothing is offered and the running convolution keeps its response.
  if (load == ImpulseLoad::kFailed) return load;
  if (load == ImpulseLoad::kLoadedShortened) {
    Speak(Translate("The impulse response was cut to its first 20 seconds."), false);
  }
  ConvolutionReverb* running = RunningConvolution();
  // The state is made at the running stage's rate.
  if (running) running->Offer(MakeConvolutionState(running->sample_rate()));
  return load;
}

}  // namespace kestrel
