// Audio sources: their voices live in the AudioSystem, volumes follow the source.
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/loop/Engine.h"

namespace engine {
namespace {

// Plays a source's sounds by keeping only voice ids, while the AudioSystem holds the voices
// themselves. Play and PlayOneShot go through this accessor, which may create the system;
// stopping, volume changes and queries use ExistingAudio and do nothing, or report silence, when
// there is none. Each one-shot keeps its own scale, so a later volume or mute change can be
// recomputed for it.
AudioSystem* Audio() {
    Engine* e = Engine::TryGet();
    return e ? &e->System<AudioSystem>() : nullptr;
}

// Teardown must not create the system again.
AudioSystem* ExistingAudio() {
    Engine* e = Engine::TryGet();
    return e ? e->FindSystem<AudioSystem>() : nullptr;
}

} // namespace

// The voice ids are left out on purpose: a clone holding them would stop the original's sounds
// when it is destroyed.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource, Behaviour>(other), Clip(other.Clip), Loop(other.Loop), PlayOnAwake(other.PlayOnAwake),
      m_Volume(other.m_Volume), m_Mute(other.m_Mute) {}

AudioSource::~AudioSource() {
    if (AudioSystem* audio = ExistingAudio()) {
        audio->Stop(m_Main);
        for (const OneShot& s : m_OneShots) {
            audio->Stop(s.Voice);
        }
    }
}

void AudioSource::SetVolume(float volume) {
    m_Volume = ClampVolume(volume);
    ApplyVolumes();
}

void AudioSource::SetMute(bool mute) {
    m_Mute = mute;
    ApplyVolumes();
}

void AudioSource::ApplyVolumes() {
    AudioSystem* audio = ExistingAudio();
    if (!audio) {
        return;
    }
    audio->SetVolume(m_Main, Effective(1.0f));
    for (const OneShot& s : m_OneShots) {
        // Uses the stored scale, not the current loudness: a one-shot started at volume 0.5 and
        // scale 0.5 plays at 0.25, and rises to 0.5 when the volume becomes 1.
        audio->SetVolume(s.Voice, Effective(s.Scale));
    }
}

void AudioSource::ForgetFinishedOneShots() {
    AudioSystem* audio = ExistingAudio();
    std::erase_if(m_OneShots, [audio](const OneShot& s) { return !audio || !audio->IsPlaying(s.Voice); });
}

void AudioSource::Play() {
    AudioSystem* audio = Audio();
    if (!audio || !IsAttached() || !IsActiveAndEnabled()) {
        return;
    }
    // Has to come before m_Main is overwritten, or the old voice would play on with no id left to
    // stop it.
    audio->Stop(m_Main);
    m_Main = audio->Play(Clip, Effective(1.0f), Loop);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    AudioSystem* audio = Audio();
    if (!audio || !clip || !IsAttached() || !IsActiveAndEnabled()) {
        return;
    }
    // Pruning here keeps the list from growing with every shot a long-lived source fires.
    ForgetFinishedOneShots();
    float scale = ClampVolume(volumeScale);
    // A zero id means no voice was started, so nothing is recorded.
    if (VoiceId v = audio->Play(clip, Effective(scale), false)) {
        m_OneShots.push_back({v, scale});
    }
}

void AudioSource::Stop() {
    if (AudioSystem* audio = ExistingAudio()) {
        audio->Stop(m_Main);
        for (const OneShot& s : m_OneShots) {
            audio->Stop(s.Voice);
        }
    }
    m_Main = 0;
    m_OneShots.clear();
}

bool AudioSource::IsPlaying() const {
    AudioSystem* audio = ExistingAudio();
    if (!audio) {
        return false;
    }
    if (audio->IsPlaying(m_Main)) {
        return true;
    }
    for (const OneShot& s : m_OneShots) {
        if (audio->IsPlaying(s.Voice)) {
            return true;
        }
    }
    return false;
}

void AudioSource::OnEnable() {
    if (PlayOnAwake && Clip) {
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

} // namespace engine
