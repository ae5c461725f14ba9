// The interface between the engine's audio sources and whatever makes the sound (or keeps quiet).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {

/// Names one playing sound. The AudioSystem hands them out and never reuses one, so an id stays
/// meaningful (and just "not playing") after its sound ended or the backend was replaced.
using VoiceId = uint64_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// "silent", "sdl", ...: for logs and tests.
    virtual std::string_view Name() const = 0;
    /// Starts `clip` from its beginning at `volume` (0..1) under the id `voice`, looping without
    /// end when `loop` is set. False when it could not play (the voice then never plays).
    virtual bool Start(VoiceId voice, const AudioClipPtr& clip, float volume, bool loop) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void StopAll() = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    /// Once per frame: forget finished voices, release what they held (and rest the device when
    /// nothing plays any more).
    virtual void Update() {}
    /// True while a sound device is mixing. A device is left paused while nothing plays, so a
    /// quiet game costs no mixing; the next sound wakes it.
    virtual bool DeviceRunning() const { return false; }
};

} // namespace engine
