// Sound design in code: short enveloped tones, glides and noise bursts, mixed into clips.
#include "game/presentation/GameSounds.h"

#include "engine/audio/Synth.h"
#include "game/presentation/SoundList.h"

namespace KeloPuzzle {
namespace {

using namespace engine::Synth;
constexpr int kRate = 44100;

/// Set while the sounds of a process that plays nothing are made: silence, of the lengths the
/// sounds have, since the game times some things by how long a clip plays.
thread_local bool t_Silent = false;

/// Samples being mixed; in silence their length only, with no samples held (the zeros of the
/// music alone are megabytes).
struct Pcm {
    std::vector<float> samples;
    size_t length = 0;
};

Pcm Held(std::vector<float> samples) {
    const size_t length = samples.size();
    return {std::move(samples), length};
}

/// Silence of `length` samples (held only when sounds are heard).
Pcm Quiet(size_t length) {
    return t_Silent ? Pcm{{}, length} : Held(std::vector<float>(length, 0.0f));
}

template <class Sound> Pcm Voice(const Sound& sound, int rate) {
    return t_Silent ? Pcm{{}, SampleAt(sound.Duration, rate)} : Held(Render(sound, rate));
}

/// MixInto; silence added to silence only grows to the length the mix would have.
void Mix(Pcm& target, const Pcm& source, float gain = 1.0f, size_t offset = 0) {
    if (!t_Silent) {
        MixInto(target.samples, source.samples, gain, offset);
        target.length = target.samples.size();
    } else if (source.length > 0 && target.length < offset + source.length) {
        target.length = offset + source.length;
    }
}

/// Cut or padded with silence to `length` samples.
void Resize(Pcm& pcm, size_t length) {
    if (!t_Silent) {
        pcm.samples.resize(length, 0.0f);
    }
    pcm.length = length;
}

Tone Note(float freq, float duration, float amp, Wave wave = Wave::Sine, float decay = 8.0f) {
    Tone t;
    t.Shape = wave;
    t.Frequency = freq;
    t.Duration = duration;
    t.Amplitude = amp;
    t.Env.Attack = 0.004f;
    t.Env.DecayRate = decay;
    t.Env.Release = 0.03f;
    return t;
}

/// Notes one after another: (frequency, start time) pairs of one length.
Pcm Arpeggio(std::initializer_list<std::pair<float, float>> notes, float length, float amp,
             Wave wave = Wave::Triangle) {
    Pcm out;
    for (auto [freq, at] : notes) {
        Mix(out, Voice(Note(freq, length, amp, wave, 6.0f), kRate), 1.0f, SampleAt(at, kRate));
    }
    return out;
}

engine::AudioClipPtr Clip(Pcm pcm, const char* name) {
    if (t_Silent) {
        return engine::AudioClip::Silence(pcm.length, kRate, 1, name);
    }
    return engine::AudioClip::FromSamples(std::move(pcm.samples), kRate, 1, name);
}

Pcm Click() {
    Pcm s = Voice(Note(1320.0f, 0.05f, 0.35f, Wave::Triangle, 60.0f), kRate);
    Noise n;
    n.Duration = 0.02f;
    n.Amplitude = 0.12f;
    n.Smoothing = 0.5f;
    Mix(s, Voice(n, kRate));
    return s;
}

Pcm Zap() {
    Tone t = Note(1800.0f, 0.35f, 0.3f, Wave::Saw, 9.0f);
    t.FrequencyEnd = 220.0f;
    Pcm s = Voice(t, kRate);
    Noise n;
    n.Duration = 0.3f;
    n.Amplitude = 0.25f;
    n.Smoothing = 0.2f;
    n.Env.DecayRate = 10.0f;
    n.Seed = 7;
    Mix(s, Voice(n, kRate));
    return s;
}

Pcm Whoosh(float from, float to, float duration, float amp, uint32_t seed) {
    Tone t = Note(from, duration, amp, Wave::Sine, 5.0f);
    t.FrequencyEnd = to;
    Pcm s = Voice(t, kRate);
    Noise n;
    n.Duration = duration;
    n.Amplitude = amp * 0.5f;
    n.Smoothing = 0.85f;
    n.Env.DecayRate = 6.0f;
    n.Seed = seed;
    Mix(s, Voice(n, kRate));
    return s;
}

Pcm MusicLoop() {
    // Eight seconds of a slow four-chord pad with a quiet arpeggio on top; it loops seamlessly
    // because every note has faded before the end.
    Pcm out = Quiet(SampleAt(8.0f, kRate));
    const float chords[4][3] = {
        {220.0f, 277.2f, 329.6f}, {196.0f, 246.9f, 293.7f}, {174.6f, 220.0f, 261.6f}, {196.0f, 246.9f, 329.6f}};
    for (int c = 0; c < 4; ++c) {
        for (float f : chords[c]) {
            Tone t = Note(f, 1.95f, 0.05f, Wave::Sine, 0.6f);
            t.Env.Attack = 0.35f;
            t.Env.Release = 0.5f;
            Mix(out, Voice(t, kRate), 1.0f, SampleAt(float(c) * 2.0f, kRate));
        }
        for (int i = 0; i < 4; ++i) {
            Tone t = Note(chords[c][i % 3] * 2.0f, 0.45f, 0.025f, Wave::Triangle, 5.0f);
            Mix(out, Voice(t, kRate), 1.0f, SampleAt(float(c) * 2.0f + float(i) * 0.5f, kRate));
        }
    }
    Resize(out, SampleAt(8.0f, kRate));
    return out;
}

/// The clip of one cue; the switch names every cue, so a new cue without a clip does not build.
engine::AudioClipPtr CueClip(SoundList cue) {
    switch (cue) {
    case SoundList::BUTTON_CLICK:
        return Clip(Click(), "button_click");
    case SoundList::RESTART:
        return Clip(Arpeggio({{392.0f, 0.0f}, {523.3f, 0.07f}, {659.3f, 0.14f}}, 0.25f, 0.3f), "restart");
    case SoundList::LIGHTING:
        return Clip(Zap(), "lightning");
    case SoundList::GAMEOVER:
        return Clip(Arpeggio({{392.0f, 0.0f}, {349.2f, 0.2f}, {311.1f, 0.4f}, {261.6f, 0.6f}}, 0.5f, 0.3f),
                    "game_over");
    case SoundList::GAMEOVER_HIGH_SCORE:
        return Clip(Arpeggio({{523.3f, 0.0f}, {659.3f, 0.12f}, {784.0f, 0.24f}, {1046.5f, 0.36f}}, 0.6f, 0.3f),
                    "high_score");
    case SoundList::NEW_RECORD:
        return Clip(Arpeggio({{784.0f, 0.0f}, {1046.5f, 0.1f}, {1318.5f, 0.2f}}, 0.4f, 0.28f, Wave::Sine),
                    "new_record");
    case SoundList::MOVESUCCESS:
        return Clip(Whoosh(300.0f, 520.0f, 0.12f, 0.3f, 3), "move");
    case SoundList::COUNTING:
        return Clip(Voice(Note(880.0f, 0.12f, 0.3f, Wave::Square, 25.0f), kRate), "count");
    case SoundList::CUP_RING:
        return Clip(Arpeggio({{1318.5f, 0.0f}, {1568.0f, 0.05f}}, 0.9f, 0.22f, Wave::Sine), "cup_ring");
    case SoundList::COUNT:
        break;
    }
    return nullptr;
}

} // namespace

GameSounds BuildGameSounds(bool audible) {
    struct Silence {
        bool previous = t_Silent;
        ~Silence() { t_Silent = previous; }
    } silence;
    t_Silent = !audible;
    GameSounds g;
    for (int cue = 0; cue < kSoundListCount; ++cue) {
        g.Normal.push_back(CueClip(SoundList(cue)));
    }
    g.ClearLine = Clip(Arpeggio({{523.3f, 0.0f}, {784.0f, 0.05f}}, 0.3f, 0.3f), "clear_line");
    g.ClearLine2 = Clip(Arpeggio({{659.3f, 0.0f}, {880.0f, 0.05f}, {1174.7f, 0.1f}}, 0.35f, 0.3f), "clear_line_combo");
    g.ClearLineGray = Clip(Whoosh(220.0f, 80.0f, 0.8f, 0.35f, 11), "grey_out");
    g.NumberCount = Clip(Voice(Note(1567.0f, 0.035f, 0.18f, Wave::Square, 80.0f), kRate), "tick");
    g.Music = Clip(MusicLoop(), "music");
    return g;
}

} // namespace KeloPuzzle
