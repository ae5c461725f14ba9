// The engine subsystem that owns the audio backend and hands out voices to audio sources.
#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/loop/EngineSystem.h"

namespace engine {

/// Reach it with Engine::Get().System<AudioSystem>(). It starts with a SilentAudioBackend; the
/// application installs a real one (see CreateSdlAudioBackend) at start-up.
class AudioSystem : public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    /// Replaces the backend; every voice of the old one stops. nullptr installs a silent one.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& Backend() { return *m_Backend; }

    /// Starts a voice; 0 when the clip is missing or could not play. Volume is clamped to 0..1.
    VoiceId Play(const AudioClipPtr& clip, float volume, bool loop);
    void SetVolume(VoiceId voice, float volume);
    void Stop(VoiceId voice);
    void StopAll();
    /// False for 0, for finished and stopped voices, and for voices of a replaced backend.
    bool IsPlaying(VoiceId voice) const;

    void Animate() override;
    /// Voices play on the clock: a backend's bookkeeping of them is the same a frame later.
    void QuietUntil(QuietHorizon&) const override {}

private:
    std::unique_ptr<AudioBackend> m_Backend;
    VoiceId m_NextVoice = 1;
};

/// 0..1; not-a-number counts as 0.
float ClampVolume(float volume);

} // namespace engine
