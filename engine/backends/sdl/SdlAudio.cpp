// Playback on an SDL audio device: device set-up, clip conversion with SDL_AudioStream, and a
// small mixer of our own (channels as voices) on SDL's audio callback.
#include "engine/backends/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SDL.h>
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
constexpr int MaxVolume = SDL_MIX_MAXVOLUME;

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

} // namespace

void MixChannels(std::span<MixChannel> channels, SDL_AudioFormat format, Uint8* stream, int len) {
    if (len <= 0) {
        return;
    }
    // Silence is zero but for unsigned 8-bit samples, as SDL has it.
    std::memset(stream, format == AUDIO_U8 ? 0x80 : 0x00, size_t(len));
    const size_t total = size_t(len);
    for (MixChannel& c : channels) {
        size_t at = 0;
        while (c.Playing && at < total && c.Length > 0) {
            const size_t n = std::min(c.Length - c.Position, total - at);
            SDL_MixAudioFormat(stream + at, c.Data + c.Position, format, Uint32(n), c.Volume);
            c.Position += n;
            at += n;
            if (c.Position >= c.Length) {
                c.Position = 0;
                c.Playing = c.Loop;
            }
        }
        if (c.Length == 0) {
            c.Playing = false;
        }
    }
}

namespace {

class SdlAudioBackend final : public AudioBackend {
public:
    SdlAudioBackend() = default;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    ~SdlAudioBackend() override {
        if (!m_Open) {
            return;
        }
        // Closing waits for the callback to return: the channels' bytes are not read after it.
        SDL_CloseAudioDevice(m_Device);
        m_Chunks.clear();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    /// False with `error` set when no device could be opened (nothing is left open then).
    bool Open(std::string& error) {
        RouteAlsaMessagesToTheLog();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = DeviceRate;
        want.format = AUDIO_S16SYS;
        want.channels = DeviceChannels;
        want.samples = ChunkFrames;
        want.callback = &SdlAudioBackend::Mix;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The sample format stays (SDL converts when the device's differs); rate and channel count
        // are the device's own, and clips are converted to them.
        m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                       SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (m_Device == 0) {
            error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        m_Rate = have.freq;
        m_Format = have.format;
        m_DeviceChannels = have.channels;
        const int channels = have.channels;
        m_Mixer.Channels.resize(InitialChannels);
        m_Owner.assign(size_t(InitialChannels), 0);
        m_Open = true;
        m_Paused = true; // a device opens paused
        const char* driver = SDL_GetCurrentAudioDriver();
        Log::Info(Log::Str("audio: ", driver ? driver : "?", " device at ", m_Rate, " Hz, ", channels, " channels"));
        return true;
    }

    std::string_view Name() const override { return "sdl"; }

    bool Start(VoiceId voice, const AudioClipPtr& clip, float volume, bool loop) override {
        if (!clip) {
            return false;
        }
        const Converted* chunk = ChunkFor(clip);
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
        {
            Locked lock(m_Device);
            MixChannel& c = m_Mixer.Channels[size_t(channel)];
            c.Data = chunk->Bytes.data();
            c.Length = chunk->Bytes.size();
            c.Position = 0;
            c.Volume = ToMixVolume(volume);
            c.Loop = loop;
            c.Playing = true;
        }
        SetDevicePaused(false);
        m_Owner[size_t(channel)] = voice;
        m_Voices[voice] = Voice{channel, clip};
        return true;
    }

    void SetVolume(VoiceId voice, float volume) override {
        if (int ch = ChannelOf(voice); ch >= 0) {
            Locked lock(m_Device);
            m_Mixer.Channels[size_t(ch)].Volume = ToMixVolume(volume);
        }
    }

    void Stop(VoiceId voice) override {
        if (int ch = ChannelOf(voice); ch >= 0) {
            Halt(size_t(ch));
            m_Owner[size_t(ch)] = 0;
        }
        m_Voices.erase(voice);
    }

    void StopAll() override {
        for (size_t i = 0; i < m_Mixer.Channels.size(); ++i) {
            Halt(i);
        }
        std::fill(m_Owner.begin(), m_Owner.end(), VoiceId{0});
        m_Voices.clear();
    }

    bool IsPlaying(VoiceId voice) const override {
        int ch = ChannelOf(voice);
        return ch >= 0 && Playing(size_t(ch));
    }

    bool DeviceRunning() const override {
        return m_Device != 0 && SDL_GetAudioDeviceStatus(m_Device) == SDL_AUDIO_PLAYING;
    }

    void Update() override {
        std::erase_if(m_Voices, [this](const auto& entry) { return !IsPlaying(entry.first); });
        if (m_Voices.empty() && !AnyPlaying()) {
            SetDevicePaused(true);
        }
        // A converted clip goes when no voice plays it and nobody else holds the clip (a voice
        // holds its clip until it is forgotten above, and a forgotten voice's channel has stopped).
        for (auto it = m_Chunks.begin(); it != m_Chunks.end();) {
            if (it->second.Clip.expired() && !InUse(it->second)) {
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
    };

    /// Holds SDL's audio lock of the device (the callback runs under it) while in scope.
    struct Locked {
        explicit Locked(SDL_AudioDeviceID device) : Device(device) { SDL_LockAudioDevice(Device); }
        ~Locked() { SDL_UnlockAudioDevice(Device); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;
        SDL_AudioDeviceID Device;
    };

    static void SDLCALL Mix(void* self, Uint8* stream, int len) {
        auto* backend = static_cast<SdlAudioBackend*>(self);
        MixChannels(backend->m_Mixer.Channels, backend->m_Format, stream, len);
    }

    void Halt(size_t channel) {
        Locked lock(m_Device);
        m_Mixer.Channels[channel].Playing = false;
    }
    bool Playing(size_t channel) const {
        Locked lock(m_Device);
        return m_Mixer.Channels[channel].Playing;
    }
    bool AnyPlaying() const {
        Locked lock(m_Device);
        return std::any_of(m_Mixer.Channels.begin(), m_Mixer.Channels.end(),
                           [](const MixChannel& c) { return c.Playing; });
    }
    bool InUse(const Converted& entry) const {
        Locked lock(m_Device);
        return std::any_of(m_Mixer.Channels.begin(), m_Mixer.Channels.end(),
                           [&entry](const MixChannel& c) { return c.Playing && c.Data == entry.Bytes.data(); });
    }

    void SetDevicePaused(bool paused) {
        if (m_Device != 0 && m_Paused != paused) {
            SDL_PauseAudioDevice(m_Device, paused ? 1 : 0);
            m_Paused = paused;
        }
    }

    static int ToMixVolume(float volume) {
        float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
        return int(std::lround(v * float(MaxVolume)));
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
            if (!Playing(i)) {
                return int(i);
            }
        }
        if (m_Owner.size() >= size_t(MaxChannels)) {
            return -1;
        }
        const size_t before = m_Owner.size();
        const size_t now = size_t(std::min(MaxChannels, std::max(1, int(before) * 2)));
        {
            Locked lock(m_Device);
            m_Mixer.Channels.resize(now);
        }
        m_Owner.resize(now, 0);
        return int(before);
    }

    const Converted* ChunkFor(const AudioClipPtr& clip) {
        if (auto it = m_Chunks.find(clip->Id()); it != m_Chunks.end()) {
            return &it->second;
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
        // Channels read the bytes where they are: the entry stays until no channel plays it.
        return &m_Chunks.emplace(clip->Id(), std::move(entry)).first->second;
    }

    bool m_Open = false;
    bool m_WarnedFull = false;
    SDL_AudioDeviceID m_Device = 0;
    bool m_Paused = false;
    int m_Rate = DeviceRate;
    Uint16 m_Format = AUDIO_S16SYS;
    int m_DeviceChannels = DeviceChannels;
    std::vector<VoiceId> m_Owner; // the voice each mixer channel plays (0: none)
    struct {
        std::vector<MixChannel> Channels; // changed under the device's lock only
    } m_Mixer;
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
