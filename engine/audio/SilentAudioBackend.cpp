// Playback bookkeeping without a device.
#include "engine/audio/SilentAudioBackend.h"

#include "engine/loop/Engine.h"

namespace engine {

SilentAudioBackend::SilentAudioBackend(std::function<double()> clock) : m_Clock(std::move(clock)) {}

// An injected clock wins over the engine. With neither, time stands still at 0, so a started voice
// of positive length does not run out.
double SilentAudioBackend::Now() const {
    if (m_Clock) {
        return m_Clock();
    }
    Engine* e = Engine::TryGet();
    return e ? e->Time().UnscaledTime : 0.0;
}

bool SilentAudioBackend::Start(VoiceId voice, const AudioClipPtr& clip, float volume, bool loop) {
    if (!clip) {
        return false;
    }
    double now = Now();
    if (m_Played.size() >= kMaxPlayed) {
        // Dropping 512 records at once keeps the shifting of the vector rare: a full log of 1024
        // holds 513 after the next start.
        m_Played.erase(m_Played.begin(), m_Played.begin() + kMaxPlayed / 2);
    }
    // Logged before the empty-clip test, so Played also lists starts that return false.
    m_Played.push_back({voice, clip->Name(), volume, loop, now});
    if (clip->Frames() == 0) {
        return false;
    }
    m_Voices[voice] = Voice{now, clip->Duration(), volume, loop};
    return true;
}

void SilentAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (auto it = m_Voices.find(voice); it != m_Voices.end()) {
        it->second.Volume = volume;
    }
}

void SilentAudioBackend::Stop(VoiceId voice) {
    m_Voices.erase(voice);
}

void SilentAudioBackend::StopAll() {
    m_Voices.clear();
}

bool SilentAudioBackend::IsPlaying(VoiceId voice) const {
    auto it = m_Voices.find(voice);
    if (it == m_Voices.end()) {
        return false;
    }
    const Voice& v = it->second;
    // A one-shot started at 2.0 s and lasting 0.5 s plays at 2.4 s but no longer at 2.5 s.
    return v.Loop || Now() < v.Start + v.Duration;
}

void SilentAudioBackend::Update() {
    // Finished voices stay in the map until this runs. Queries test the time themselves, so their
    // answers don't depend on when that is.
    std::erase_if(m_Voices, [this](const auto& entry) { return !IsPlaying(entry.first); });
}

float SilentAudioBackend::VolumeOf(VoiceId voice) const {
    auto it = m_Voices.find(voice);
    return it != m_Voices.end() && IsPlaying(voice) ? it->second.Volume : -1.0f;
}

int SilentAudioBackend::PlayingCount() const {
    int n = 0;
    for (const auto& entry : m_Voices) {
        n += IsPlaying(entry.first) ? 1 : 0;
    }
    return n;
}

} // namespace engine
