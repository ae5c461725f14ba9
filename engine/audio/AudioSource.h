// A component that plays clips on its object: one main clip (Play/Stop) and any number of
// overlapping one-shots.
#pragma once

#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class AudioSource : public ComponentOf<AudioSource, Behaviour> {
public:
    AudioSource() = default;
    /// Copies the settings; a clone starts silent.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    /// The main clip, used by Play.
    AudioClipPtr Clip;
    /// The main clip repeats until stopped (read when Play starts it).
    bool Loop = false;
    /// Start the main clip whenever the source becomes active and enabled.
    bool PlayOnAwake = false;

    float Volume() const { return m_Volume; }
    /// 0..1 (not-a-number is 0). Takes effect at once, on the sounds already playing too.
    void SetVolume(float volume);
    bool Mute() const { return m_Mute; }
    /// A muted source keeps playing, silently (IsPlaying stays true).
    void SetMute(bool mute);

    /// Starts Clip from its beginning, replacing the main clip if it plays; one-shots go on.
    /// A source that is not active and enabled does not play.
    void Play();
    /// Plays `clip` once at Volume() × `volumeScale` (clamped to 0..1), overlapping everything
    /// else on this source.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    /// Stops the main clip and the one-shots.
    void Stop();
    /// True while the main clip or any one-shot of this source sounds.
    bool IsPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    struct OneShot {
        VoiceId Voice = 0;
        float Scale = 1.0f;
    };
    float Effective(float scale) const { return m_Mute ? 0.0f : m_Volume * scale; }
    void ApplyVolumes();
    void ForgetFinishedOneShots();

    float m_Volume = 1.0f;
    bool m_Mute = false;
    VoiceId m_Main = 0;
    std::vector<OneShot> m_OneShots;
};

} // namespace engine
