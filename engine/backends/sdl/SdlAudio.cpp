// SDL_mixer playback: device set-up, clip conversion with SDL_AudioStream, channels as voices.
#include "engine/backends/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#if defined(__linux__)
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#endif

#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int DeviceRate = 44100;
constexpr int DeviceChannels = 2;
constexpr int ChunkFrames = 1024;
constexpr int InitialChannels = 32;
constexpr int MaxChannels = 256;

#if defined(__linux__)
// ALSA's own messages (on a machine without sound: dozens, as SDL opens and lists devices) are
// kept off stderr; what they come to is the game's one line, and the log file gets their count and
// the one that counts most (the last outside the configuration's evaluation, "Unknown PCM default").
struct AlsaMessages {
    std::mutex Mutex;
    int Count = 0;
    std::string Telling;
};

AlsaMessages& Alsa() {
    static AlsaMessages* messages = new AlsaMessages; // ALSA may still call while the program ends
    return *messages;
}

void KeepAlsaMessage(const char* file, int line, const char* function, int err, const char* format, ...) {
    (void)line;
    (void)function;
    (void)err;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    AlsaMessages& a = Alsa();
    std::lock_guard lock(a.Mutex);
    ++a.Count;
    if (a.Telling.empty() || !file || std::string_view(file).rfind("conf", 0) != 0) {
        a.Telling = text;
    }
}

// SDL opens ALSA by this name too, so both use the one library and its one handler.
void RouteAlsaMessagesToTheLog() {
    static const bool routed = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) {
            return false;
        }
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        // The library stays loaded: its handler is this file's function.
        return set && set(&KeepAlsaMessage) == 0;
    }();
    (void)routed;
}

void LogAlsaMessages() {
    AlsaMessages& a = Alsa();
    std::lock_guard lock(a.Mutex);
    if (a.Count > 0) {
        Log::Debug(Log::Str("audio: ALSA said ", a.Count, a.Count == 1 ? " thing" : " things", " of its own (\"",
                            a.Telling, "\")"));
        a.Count = 0;
        a.Telling.clear();
    }
}
#else
void RouteAlsaMessagesToTheLog() {}
void LogAlsaMessages() {}
#endif

class SdlAudioBackend final : public AudioBackend {
public:
    SdlAudioBackend() = default;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    ~SdlAudioBackend() override {
        if (!m_Open) {
            return;
        }
        Mix_HaltChannel(-1);
        for (auto& [id, entry] : m_Chunks) {
            Mix_FreeChunk(entry.Chunk);
        }
        m_Chunks.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    /// False with `error` set when no device could be opened (nothing is left open then).
    bool Open(std::string& error) {
        RouteAlsaMessagesToTheLog();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        if (Mix_OpenAudio(DeviceRate, AUDIO_S16SYS, DeviceChannels, ChunkFrames) != 0) {
            error = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        int channels = 0;
        if (Mix_QuerySpec(&m_Rate, &m_Format, &channels) == 0) {
            error = Mix_GetError();
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        m_DeviceChannels = channels;
        m_Owner.assign(size_t(Mix_AllocateChannels(InitialChannels)), 0);
        m_Open = true;
        // SDL_mixer does not say which device it opened: the first one that is running is it
        // (1 is the legacy SDL_OpenAudio one, the others count from 2).
        for (SDL_AudioDeviceID id = 1; id < 32; ++id) {
            if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) {
                m_Device = id;
                break;
            }
        }
        SetDevicePaused(true);
        const char* driver = SDL_GetCurrentAudioDriver();
        Log::Info(Log::Str("audio: ", driver ? driver : "?", " device at ", m_Rate, " Hz, ", channels, " channels"));
        return true;
    }

    std::string_view Name() const override { return "sdl"; }

    bool Start(VoiceId voice, const AudioClipPtr& clip, float volume, bool loop) override {
        if (!clip) {
            return false;
        }
        Mix_Chunk* chunk = ChunkFor(clip);
        if (!chunk) {
            return false;
        }
        int channel = FreeChannel();
        if (channel < 0) {
            if (!m_WarnedFull) {
                m_WarnedFull = true;
                Log::Warning(Log::Str("audio: all ", MaxChannels, " channels busy, dropping sounds"));
            }
            return false;
        }
        // Volume before start, so the first mixed buffer is already at the right level.
        Mix_Volume(channel, ToMixVolume(volume));
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
            return false;
        }
        SetDevicePaused(false);
        m_Owner[size_t(channel)] = voice;
        m_Voices[voice] = Voice{channel, clip};
        return true;
    }

    void SetVolume(VoiceId voice, float volume) override {
        if (int ch = ChannelOf(voice); ch >= 0) {
            Mix_Volume(ch, ToMixVolume(volume));
        }
    }

    void Stop(VoiceId voice) override {
        if (int ch = ChannelOf(voice); ch >= 0) {
            Mix_HaltChannel(ch);
            m_Owner[size_t(ch)] = 0;
        }
        m_Voices.erase(voice);
    }

    void StopAll() override {
        Mix_HaltChannel(-1);
        std::fill(m_Owner.begin(), m_Owner.end(), VoiceId{0});
        m_Voices.clear();
    }

    bool IsPlaying(VoiceId voice) const override {
        int ch = ChannelOf(voice);
        return ch >= 0 && Mix_Playing(ch) != 0;
    }

    bool DeviceRunning() const override {
        return m_Device != 0 && SDL_GetAudioDeviceStatus(m_Device) == SDL_AUDIO_PLAYING;
    }

    void Update() override {
        std::erase_if(m_Voices, [this](const auto& entry) { return !IsPlaying(entry.first); });
        if (m_Voices.empty() && Mix_Playing(-1) == 0) {
            SetDevicePaused(true);
        }
        // A converted clip goes when no voice plays it and nobody else holds the clip.
        for (auto it = m_Chunks.begin(); it != m_Chunks.end();) {
            if (it->second.Clip.expired()) {
                Mix_FreeChunk(it->second.Chunk);
                it = m_Chunks.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct Voice {
        int Channel = -1;
        AudioClipPtr Clip; // keeps the clip (and so its converted chunk) alive while it sounds
    };
    struct Converted {
        std::weak_ptr<const AudioClip> Clip;
        std::vector<Uint8> Bytes;
        Mix_Chunk* Chunk = nullptr;
    };

    void SetDevicePaused(bool paused) {
        if (m_Device != 0 && m_Paused != paused) {
            SDL_PauseAudioDevice(m_Device, paused ? 1 : 0);
            m_Paused = paused;
        }
    }

    static int ToMixVolume(float volume) {
        float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
        return int(std::lround(v * float(MIX_MAX_VOLUME)));
    }

    int ChannelOf(VoiceId voice) const {
        auto it = m_Voices.find(voice);
        if (it == m_Voices.end()) {
            return -1;
        }
        int ch = it->second.Channel;
        bool owned = ch >= 0 && size_t(ch) < m_Owner.size() && m_Owner[size_t(ch)] == voice;
        return owned ? ch : -1;
    }

    int FreeChannel() {
        for (size_t i = 0; i < m_Owner.size(); ++i) {
            if (Mix_Playing(int(i)) == 0) {
                return int(i);
            }
        }
        if (m_Owner.size() >= size_t(MaxChannels)) {
            return -1;
        }
        int before = int(m_Owner.size());
        int now = Mix_AllocateChannels(std::min(MaxChannels, std::max(1, before * 2)));
        m_Owner.resize(size_t(std::max(now, 0)), 0);
        return now > before ? before : -1;
    }

    Mix_Chunk* ChunkFor(const AudioClipPtr& clip) {
        if (auto it = m_Chunks.find(clip->Id()); it != m_Chunks.end()) {
            return it->second.Chunk;
        }
        const std::vector<float>& samples = clip->Samples();
        if (samples.empty() || samples.size() > size_t(std::numeric_limits<int>::max() / 4)) {
            return nullptr;
        }
        SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, Uint8(clip->Channels()), clip->SampleRate(),
                                                     m_Format, Uint8(m_DeviceChannels), m_Rate);
        if (!stream) {
            Log::Error(Log::Str("audio: can't convert clip '", clip->Name(), "': ", SDL_GetError()));
            return nullptr;
        }
        Converted entry;
        entry.Clip = clip;
        bool ok = SDL_AudioStreamPut(stream, samples.data(), int(samples.size() * sizeof(float))) == 0 &&
                  SDL_AudioStreamFlush(stream) == 0;
        int available = ok ? SDL_AudioStreamAvailable(stream) : 0;
        if (available > 0) {
            entry.Bytes.resize(size_t(available));
            int got = SDL_AudioStreamGet(stream, entry.Bytes.data(), available);
            entry.Bytes.resize(size_t(std::max(got, 0)));
        }
        SDL_FreeAudioStream(stream);
        if (entry.Bytes.empty()) {
            Log::Error(Log::Str("audio: can't convert clip '", clip->Name(), "': ", SDL_GetError()));
            return nullptr;
        }
        // QuickLoad_RAW borrows the bytes: they live in the cache entry until the chunk is freed.
        entry.Chunk = Mix_QuickLoad_RAW(entry.Bytes.data(), Uint32(entry.Bytes.size()));
        if (!entry.Chunk) {
            Log::Error(Log::Str("audio: can't load clip '", clip->Name(), "': ", Mix_GetError()));
            return nullptr;
        }
        Mix_Chunk* chunk = entry.Chunk;
        m_Chunks.emplace(clip->Id(), std::move(entry));
        return chunk;
    }

    bool m_Open = false;
    bool m_WarnedFull = false;
    SDL_AudioDeviceID m_Device = 0;
    bool m_Paused = false;
    int m_Rate = DeviceRate;
    Uint16 m_Format = AUDIO_S16SYS;
    int m_DeviceChannels = DeviceChannels;
    std::vector<VoiceId> m_Owner; // the voice each mixer channel plays (0: none)
    std::unordered_map<VoiceId, Voice> m_Voices;
    std::unordered_map<uint64_t, Converted> m_Chunks;
};

} // namespace

std::unique_ptr<AudioBackend> CreateSdlAudioBackend() {
    auto sdl = std::make_unique<SdlAudioBackend>();
    std::string error;
    const bool open = sdl->Open(error);
    LogAlsaMessages();
    if (open) {
        return sdl;
    }
    Log::Warning(Log::Str("audio: no sound device (", error.empty() ? "unknown error" : error, "), running silent"));
    return std::make_unique<SilentAudioBackend>();
}

} // namespace engine
