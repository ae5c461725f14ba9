// A backend that plays nothing but keeps exact playback bookkeeping on the engine's real-time
// clock: headless runs, tests and machines without a sound device use it.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SilentAudioBackend : public AudioBackend {
public:
    /// What was started, in order, for tests to read: the latest kMaxPlayed starts at most (a
    /// headless game plays sounds for as long as it runs; the oldest half goes once it is full).
    static constexpr size_t kMaxPlayed = 1024;
    struct PlayRecord {
        VoiceId Voice = 0;
        std::string Clip;
        float Volume = 0.0f;
        bool Loop = false;
        double StartTime = 0.0;
    };

    /// `clock` gives seconds of real time; by default the running engine's unscaled time.
    explicit SilentAudioBackend(std::function<double()> clock = {});

    std::string_view Name() const override { return "silent"; }
    bool Start(VoiceId voice, const AudioClipPtr& clip, float volume, bool loop) override;
    void SetVolume(VoiceId voice, float volume) override;
    void Stop(VoiceId voice) override;
    void StopAll() override;
    /// A voice plays from its start until start + clip duration (exclusive); a looping one until
    /// stopped. An empty clip never plays.
    bool IsPlaying(VoiceId voice) const override;
    void Update() override;

    const std::vector<PlayRecord>& Played() const { return m_Played; }
    void ClearPlayed() { m_Played.clear(); }
    /// Current volume of a playing voice, or a negative value when it does not play.
    float VolumeOf(VoiceId voice) const;
    /// How many voices sound right now.
    int PlayingCount() const;

private:
    struct Voice {
        double Start = 0.0;
        double Duration = 0.0;
        float Volume = 0.0f;
        bool Loop = false;
    };
    double Now() const;

    std::function<double()> m_Clock;
    std::unordered_map<VoiceId, Voice> m_Voices;
    std::vector<PlayRecord> m_Played;
};

} // namespace engine
