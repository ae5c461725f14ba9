// The SDL_mixer audio backend: one mixer channel per playing voice, clips converted to the
// device's format once and kept while in use.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

/// Opens the sound device through SDL_mixer. When that fails (no device, no audio driver) it
/// logs one line ("audio: no sound device (...), running silent") and returns a
/// SilentAudioBackend instead, so the caller always gets a working backend.
/// SDL_AUDIODRIVER=dummy opens SDL's dummy device.
std::unique_ptr<AudioBackend> CreateSdlAudioBackend();

} // namespace engine
