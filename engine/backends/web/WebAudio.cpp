// One SDL audio device (stereo float at 44.1 kHz); its callback mixes every playing voice,
// reading each clip at its own rate (nearest sample) and channel count.
#include "engine/backends/web/WebAudio.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <SDL.h>

#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kRate = 44100;

struct Voice {
    AudioClipPtr Clip;
    double Position = 0.0; ///< in the clip's frames
    float Volume = 1.0f;
    bool Loop = false;
    bool Done = false;
};

class WebAudioBackend final : public AudioBackend {
public:
    ~WebAudioBackend() override {
        if (m_Device != 0) {
            SDL_CloseAudioDevice(m_Device);
        }
    }
    void SetDevice(SDL_AudioDeviceID device) { m_Device = device; }

    std::string_view Name() const override { return "webaudio"; }
    bool Start(VoiceId voice, const AudioClipPtr& clip, float volume, bool loop) override {
        // A clip of silence holds no samples to read.
        if (!clip || clip->Frames() == 0 || clip->Samples().empty()) {
            return false;
        }
        {
            std::lock_guard lock(m_Mutex);
            m_Voices[voice] = Voice{clip, 0.0, std::clamp(volume, 0.0f, 1.0f), loop, false};
        }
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
        if (empty) {
            SDL_PauseAudioDevice(m_Device, 1);
        }
    }
    bool DeviceRunning() const override { return SDL_GetAudioDeviceStatus(m_Device) == SDL_AUDIO_PLAYING; }

    static void Mix(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<WebAudioBackend*>(user);
        float* out = reinterpret_cast<float*>(stream);
        const int frames = bytes / int(2 * sizeof(float));
        std::fill(out, out + frames * 2, 0.0f);
        std::lock_guard lock(self->m_Mutex);
        for (auto& [id, v] : self->m_Voices) {
            if (v.Done) {
                continue;
            }
            const std::vector<float>& samples = v.Clip->Samples();
            const int channels = v.Clip->Channels();
            const double total = double(v.Clip->Frames());
            const double step = double(v.Clip->SampleRate()) / kRate;
            for (int i = 0; i < frames; ++i) {
                if (v.Position >= total) {
                    if (!v.Loop) {
                        v.Done = true;
                        break;
                    }
                    v.Position -= total;
                }
                const size_t at = size_t(v.Position) * size_t(channels);
                const float left = samples[at], right = channels == 2 ? samples[at + 1] : left;
                out[2 * i] += left * v.Volume;
                out[2 * i + 1] += right * v.Volume;
                v.Position += step;
            }
        }
        for (int i = 0; i < frames * 2; ++i) {
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
        }
    }

private:
    SDL_AudioDeviceID m_Device = 0;
    mutable std::mutex m_Mutex;
    std::map<VoiceId, Voice> m_Voices;
};

} // namespace

std::unique_ptr<AudioBackend> CreateWebAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(Log::Str("audio: no sound device (", SDL_GetError(), "), running silent"));
        return std::make_unique<SilentAudioBackend>();
    }
    // The callback is handed the backend, so it exists before its device.
    auto backend = std::make_unique<WebAudioBackend>();
    SDL_AudioSpec want{}, got{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &WebAudioBackend::Mix;
    want.userdata = backend.get();
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device == 0) {
        Log::Info(Log::Str("audio: no sound device (", SDL_GetError(), "), running silent"));
        return std::make_unique<SilentAudioBackend>();
    }
    backend->SetDevice(device);
    return backend;
}

} // namespace engine
