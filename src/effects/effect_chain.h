#pragma once

#include <string>
#include <string_view>

#include "effects/loaded_impulse_response.h"

// The chain of effects on the heard stream (ThePlayerState().output_stream), in the order it is
// built: the reverb (Freeverb, DX8 or I3DL2, by [Effects] ReverbAlgorithm), the echo, the EQ
// (preamp and three bands), the compressor, stereo width, center cancel, the convolution reverb
// and 3D audio, all at priority 0 so they run in the order they were set; the volume last of all. The last stage is the volume: a
// hook that scales every sample by the volume squared (0 while muted), or, with [Advanced]
// LegacyVolume, the channel's own volume attribute. User-interface thread only; the stages read
// their parameters on the mixing thread from the settings' effect values.
namespace kestrel {

// The volume stage runs after every other stage of the chain.
inline constexpr int kVolumeStagePriority = -2000000000;
// Every DSP effect's priority: among equal priorities the one set first runs first.
inline constexpr int kDspEffectPriority = 0;

// DSP effects by index, which is also the parameter group of their rows.
inline constexpr int kReverbEffect = 0;
inline constexpr int kEchoEffect = 1;
inline constexpr int kEqEffect = 2;
inline constexpr int kCompressorEffect = 3;
inline constexpr int kStereoWidthEffect = 4;
inline constexpr int kCenterCancelEffect = 5;
inline constexpr int kConvolutionEffect = 6;
inline constexpr int kSpatialEffect = 7;

// The spoken name of DSP effect `index` ("Reverb", "Echo", "EQ", ...), empty outside 0-7.
std::string_view DspEffectName(int index);
// The spoken name of reverb kind 0-3: "Off", "Freeverb", "DX8 Reverb", "I3DL2 Reverb".
std::string_view ReverbKindName(int kind);

// Creates every stage that is switched on and not yet running on the current output stream.
// Called after a new output stream exists and its rate is set, and whenever a stage is switched
// on. Nothing happens without a current output stream. A stage the audio layer refuses stays
// absent, and the next call tries again. When 3D audio cannot start (no SOFA file, or one that
// does not read), a message box captioned "3D Audio Error" says why and 3D audio is switched off.
void ApplyEffectChain();

// Removes every running stage from the stream it runs on. Called before that stream is stopped
// and freed, when playback stops, and before the output device is switched. What is switched on
// stays on, so the next ApplyEffectChain builds the same chain.
void RemoveEffectChain();

// Brings the volume stage of the current output stream in line with [Advanced] LegacyVolume:
// with it, no volume hook runs and the channel's volume attribute is 0 while muted, else the
// volume squared; without it, the volume hook runs and the attribute stays at 1 (so the volume
// is never applied twice after LegacyVolume was switched). Nothing happens without a current
// output stream. Part of ApplyEffectChain; also for callers that changed the volume, mute or
// LegacyVolume.
void ApplyVolumeStage();

// A parameter of ids 4-25 was stored: the running stage it belongs to reads its values again.
// Nothing happens when that stage is not running (the reverb parameters of another kind than the
// running reverb included).
void UpdateEffectParameter(int id);

// Switches DSP effect `index` (0-7) on or off: on builds it into the running chain, off removes
// it (the EQ's preamp and its three bands together). Other indexes are ignored.
void SetDspEffectEnabled(int index, bool on);
// Chooses the reverb kind 0-3 (0 off): the running reverb is removed and the new kind, if any, is
// built. Other kinds are ignored.
void SetReverbAlgorithm(int kind);
// The keys: index 0 moves to the next reverb kind and says it ("Reverb: Freeverb"); 1-7 switch
// the effect and say so ("Echo enabled"). The texts are spoken as composed, in English.
void ToggleDspEffect(int index);

// Whether a stage of DSP effect `index` runs on the current stream (the EQ: any of its parts).
bool DspEffectRunning(int index);

// The user chose an impulse response for the convolution reverb: it is read, and a running
// convolution fades over to it within a block. When it cannot be read the previous one stays
// (kFailed). A response longer than 20 seconds is cut, and the user is told so. The caller
// stores the path in [DSPEffects] ConvolutionIR.
ImpulseLoad UseImpulseResponse(const std::string& path);

}  // namespace kestrel
