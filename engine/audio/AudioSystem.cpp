// Voice ids and backend ownership.
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SilentAudioBackend.h"

namespace engine {

// NaN needs its own test because it fails both comparisons inside std::clamp, which would hand it
// back unchanged.
float ClampVolume(float volume) {
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

AudioSystem::AudioSystem() : m_Backend(std::make_unique<SilentAudioBackend>()) {}

AudioSystem::~AudioSystem() {
    if (m_Backend) {
        m_Backend->StopAll();
    }
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (m_Backend) {
        m_Backend->StopAll();
    }
    // The silent fallback keeps m_Backend non-null, which Play, Stop and the other calls rely on
    // when they dereference it unchecked.
    m_Backend = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
}

VoiceId AudioSystem::Play(const AudioClipPtr& clip, float volume, bool loop) {
    if (!clip) {
        return 0;
    }
    // The id is used up even if Start fails. The counter also runs on across SetBackend, so an id
    // from a replaced backend never matches a newer voice.
    VoiceId id = m_NextVoice++;
    return m_Backend->Start(id, clip, ClampVolume(volume), loop) ? id : 0;
}

void AudioSystem::SetVolume(VoiceId voice, float volume) {
    if (voice != 0) {
        m_Backend->SetVolume(voice, ClampVolume(volume));
    }
}

void AudioSystem::Stop(VoiceId voice) {
    if (voice != 0) {
        m_Backend->Stop(voice);
    }
}

void AudioSystem::StopAll() {
    m_Backend->StopAll();
}

bool AudioSystem::IsPlaying(VoiceId voice) const {
    return voice != 0 && m_Backend->IsPlaying(voice);
}

void AudioSystem::Animate() {
    m_Backend->Update();
}

} // namespace engine
