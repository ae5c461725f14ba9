// The SDL audio backend: one mixer channel per playing voice, clips converted to the device's
// format once and kept while in use, mixed on SDL's audio callback.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include <SDL_audio.h>

#include "engine/audio/AudioBackend.h"

namespace engine {

/// One mixer channel: a converted clip (bytes in the device's format) and where it is in it.
struct MixChannel {
    const Uint8* Data = nullptr;
    size_t Length = 0;
    size_t Position = 0;
    /// 0..SDL_MIX_MAXVOLUME.
    int Volume = SDL_MIX_MAXVOLUME;
    bool Loop = false;
    bool Playing = false;
};

/// One buffer of the device: silence, then each playing channel added in channel order with
/// SDL_MixAudioFormat at its volume (clipped as that adds), a looping one going round without a
/// gap and a one-shot stopping at its end.
void MixChannels(std::span<MixChannel> channels, SDL_AudioFormat format, Uint8* stream, int len);

/// Opens the sound device. When that fails (no device, no audio driver) it
/// logs one line ("audio: no sound device (...), running silent") and returns a
/// SilentAudioBackend instead, so the caller always gets a working backend.
/// SDL_AUDIODRIVER=dummy opens SDL's dummy device.
std::unique_ptr<AudioBackend> CreateSdlAudioBackend();

} // namespace engine
