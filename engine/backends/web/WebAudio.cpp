// One SDL audio device (stereo float at 44.1 kHz); its callback mixes every playing voice,
// reading each clip at its own rate (nearest sample) and channel count. The device (the page's
// AudioContext) opens at the player's first touch, click or key: a browser plays nothing before
// one, and opening it costs the start of the game a tenth of a second.
#include "engine/backends/web/WebAudio.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <SDL.h>

#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Keeps a table of playing voices that game calls edit and SDL's audio callback turns into sound,
// with one mutex guarding the table on both sides. The mixer is created without a device, and
// until Open succeeds Start refuses each clip. After that Start adds a voice and unpauses the
// device, Mix advances the voices and marks the finished ones, and Update erases those and pauses
// the device once none remain.
constexpr int kRate = 44100;

struct Voice {
    AudioClipPtr Clip;
    double Position = 0.0; ///< in the clip's frames
    float Volume = 1.0f;
    bool Loop = false;
    bool Done = false;
};

class WebAudioBackend;
WebAudioBackend* g_Live = nullptr;

class WebAudioBackend final : public AudioBackend {
public:
    WebAudioBackend() { g_Live = this; }
    ~WebAudioBackend() override {
        // A newer backend may have registered itself since, and its pointer must survive this
        // one's end.
        if (g_Live == this) {
            g_Live = nullptr;
        }
        if (m_Device != 0) {
            // Closed before the members are destroyed, because the callback still uses the mutex
            // and the voices.
            SDL_CloseAudioDevice(m_Device);
        }
    }

    /// Opens the device once; a failure is said once and the game stays silent.
    void Open() {
        if (m_Device != 0 || m_Failed) {
            return;
        }
        SDL_AudioSpec want{}, got{};
        want.freq = kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &WebAudioBackend::Mix;
        want.userdata = this;
        // Allowing no format changes makes SDL convert for the hardware, so Mix can rely on stereo
        // floats at kRate.
        m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (m_Device == 0) {
            m_Failed = true;
            Log::Info(Log::Str("audio: no sound device (", SDL_GetError(), "), running silent"));
        }
    }

    std::string_view Name() const override { return "webaudio"; }
    bool Start(VoiceId voice, const AudioClipPtr& clip, float volume, bool loop) override {
        if (!clip || clip->Frames() == 0 || m_Device == 0) {
            return false; // nothing to play, or no touch yet to play it after
        }
        {
            std::lock_guard lock(m_Mutex);
            // An id already in use has its voice replaced, starting again from the first frame.
            m_Voices[voice] = Voice{clip, 0.0, std::clamp(volume, 0.0f, 1.0f), loop, false};
        }
        // Called with m_Mutex released: SDL's pause takes the device lock, which SDL also holds
        // while Mix waits for m_Mutex, so holding both could deadlock.
        SDL_PauseAudioDevice(m_Device, 0);
        return true;
    }
    void SetVolume(VoiceId voice, float volume) override {
        std::lock_guard lock(m_Mutex);
        if (auto it = m_Voices.find(voice); it != m_Voices.end()) {
            it->second.Volume = std::clamp(volume, 0.0f, 1.0f);
        }
    }
    void Stop(VoiceId voice) override {
        std::lock_guard lock(m_Mutex);
        m_Voices.erase(voice);
    }
    void StopAll() override {
        std::lock_guard lock(m_Mutex);
        m_Voices.clear();
    }
    bool IsPlaying(VoiceId voice) const override {
        std::lock_guard lock(m_Mutex);
        auto it = m_Voices.find(voice);
        return it != m_Voices.end() && !it->second.Done;
    }
    void Update() override {
        bool empty = false;
        {
            std::lock_guard lock(m_Mutex);
            std::erase_if(m_Voices, [](const auto& entry) { return entry.second.Done; });
            empty = m_Voices.empty();
        }
        if (empty && m_Device != 0) {
            SDL_PauseAudioDevice(m_Device, 1);
        }
    }
    bool DeviceRunning() const override {
        return m_Device != 0 && SDL_GetAudioDeviceStatus(m_Device) == SDL_AUDIO_PLAYING;
    }

    static void Mix(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<WebAudioBackend*>(user);
        float* out = reinterpret_cast<float*>(stream);
        // A stereo float frame is 8 bytes, so 8192 bytes make 1024 frames.
        const int frames = bytes / int(2 * sizeof(float));
        // Voices are added onto the buffer, so it must start as silence.
        std::fill(out, out + frames * 2, 0.0f);
        std::lock_guard lock(self->m_Mutex);
        for (auto& [id, v] : self->m_Voices) {
            if (v.Done) {
                continue;
            }
            const std::vector<float>& samples = v.Clip->Samples();
            const int channels = v.Clip->Channels();
            const double total = double(v.Clip->Frames());
            // Clip frames per output frame: a 22050 Hz clip moves 0.5 and so plays each sample
            // twice.
            const double step = double(v.Clip->SampleRate()) / kRate;
            for (int i = 0; i < frames; ++i) {
                if (v.Position >= total) {
                    if (!v.Loop) {
                        v.Done = true;
                        break;
                    }
                    // Subtracting the length keeps the fraction: at 100.5 of 100 frames the loop
                    // resumes at 0.5, without drift.
                    v.Position -= total;
                }
                // Truncated before multiplying, so stereo position 2.75 gives index 4, a left
                // sample; 5.5 would land on a right one.
                const size_t at = size_t(v.Position) * size_t(channels);
                const float left = samples[at], right = channels == 2 ? samples[at + 1] : left;
                out[2 * i] += left * v.Volume;
                out[2 * i + 1] += right * v.Volume;
                v.Position += step;
            }
        }
        for (int i = 0; i < frames * 2; ++i) {
            // Limited only after summing, as voices at 0.8 and 0.7 reach 1.5.
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
        }
    }

private:
    SDL_AudioDeviceID m_Device = 0;
    bool m_Failed = false;
    mutable std::mutex m_Mutex;
    std::map<VoiceId, Voice> m_Voices;
};

} // namespace

std::unique_ptr<AudioBackend> CreateWebAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(Log::Str("audio: no sound device (", SDL_GetError(), "), running silent"));
        return std::make_unique<SilentAudioBackend>();
    }
    return std::make_unique<WebAudioBackend>();
}

void OpenWebAudioDevice() {
    // Null while the silent backend stands in, which makes the call do nothing.
    if (g_Live != nullptr) {
        g_Live->Open();
    }
}

} // namespace engine
