// The SDL audio backend opens SDL's dummy device, and falls back to silence, in one line, when it
// can't open; its mixer adds the channels' sounds as SDL does, looping or ending each.
#include "engine/backends/sdl/SdlAudio.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        m_Saved = old ? old : "";
        m_HadValue = old != nullptr;
    }
    void TearDown() override {
        if (m_HadValue) {
            setenv("SDL_AUDIODRIVER", m_Saved.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

private:
    std::string m_Saved;
    bool m_HadValue = false;
};

TEST_F(SdlAudioTest, DeviceRestsWhileNothingPlaysAndWakesForTheNextSound) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto backend = CreateSdlAudioBackend();
    ASSERT_EQ(backend->Name(), "sdl");
    EXPECT_FALSE(backend->DeviceRunning()) << "nothing played yet";

    // 10 ms: over after a few mixed buffers.
    AudioClipPtr click = AudioClip::FromSamples(std::vector<float>(441, 0.2f), 44100, 1, "click");
    ASSERT_TRUE(backend->Start(1, click, 1.0f, false));
    EXPECT_TRUE(backend->DeviceRunning());
    backend->Update();
    EXPECT_TRUE(backend->DeviceRunning()) << "still sounding";
    for (int i = 0; i < 200 && backend->IsPlaying(1); ++i) {
        SDL_Delay(5);
    }
    ASSERT_FALSE(backend->IsPlaying(1));
    backend->Update();
    EXPECT_FALSE(backend->DeviceRunning()) << "the one-shot ended";

    ASSERT_TRUE(backend->Start(2, click, 1.0f, true));
    EXPECT_TRUE(backend->DeviceRunning()) << "the next sound wakes it";
    for (int i = 0; i < 20; ++i) {
        backend->Update();
    }
    EXPECT_TRUE(backend->DeviceRunning()) << "a loop keeps it running";
    backend->Stop(2);
    backend->Update();
    EXPECT_FALSE(backend->DeviceRunning());
}

TEST_F(SdlAudioTest, DummyDriverPlaysAndStopsVoices) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto backend = CreateSdlAudioBackend();
    ASSERT_EQ(backend->Name(), "sdl");

    // A stereo clip at a rate the device does not use: the backend converts it.
    AudioClipPtr clip = AudioClip::FromSamples(std::vector<float>(22050 * 2, 0.2f), 22050, 2, "tone");
    ASSERT_TRUE(backend->Start(1, clip, 0.5f, true));
    ASSERT_TRUE(backend->Start(2, clip, 1.0f, false));
    EXPECT_TRUE(backend->IsPlaying(1));
    EXPECT_TRUE(backend->IsPlaying(2));
    backend->SetVolume(1, 0.1f);
    backend->Stop(1);
    EXPECT_FALSE(backend->IsPlaying(1));
    EXPECT_FALSE(backend->IsPlaying(7)) << "unknown voices never play";
    backend->Update();

    // More voices than the initial channels: the mixer grows instead of dropping them.
    for (VoiceId v = 10; v < 80; ++v) {
        EXPECT_TRUE(backend->Start(v, clip, 0.0f, true)) << v;
    }
    EXPECT_TRUE(backend->IsPlaying(10));
    EXPECT_TRUE(backend->IsPlaying(79));
    backend->StopAll();
    EXPECT_FALSE(backend->IsPlaying(79));
    EXPECT_FALSE(backend->Start(99, nullptr, 1.0f, false));
    AudioClipPtr empty = AudioClip::FromSamples({}, 8000, 1, "empty");
    EXPECT_FALSE(backend->Start(100, empty, 1.0f, false));
}

TEST_F(SdlAudioTest, MissingDeviceFallsBackToSilenceWithOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log::SetQuiet(true);
    Log::Capture log;
    auto backend = CreateSdlAudioBackend();
    Log::SetQuiet(false);
    EXPECT_EQ(backend->Name(), "silent");
    EXPECT_NE(dynamic_cast<SilentAudioBackend*>(backend.get()), nullptr);
    EXPECT_EQ(log.Count("running silent"), 1) << log.Text();
    EXPECT_TRUE(log.Contains("audio: no sound device ("));

    // The device can still be opened afterwards: the failed attempt left nothing half-open.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(CreateSdlAudioBackend()->Name(), "sdl");
}

TEST_F(SdlAudioTest, WithoutASoundCardStderrHasTheGamesOneLineAndNotAlsasOwn) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::testing::internal::CaptureStderr();
    auto backend = CreateSdlAudioBackend();
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (backend->Name() == "sdl") {
        GTEST_SKIP() << "this machine has a sound card";
    }
    EXPECT_EQ(err.rfind("warning: audio: no sound device (", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

std::vector<Uint8> Bytes(std::initializer_list<Sint16> samples) {
    std::vector<Uint8> out(samples.size() * 2);
    std::memcpy(out.data(), std::data(samples), out.size());
    return out;
}

std::vector<Sint16> Mixed(std::vector<MixChannel>& channels, int samples) {
    std::vector<Sint16> out(size_t(samples), 1234); // not silence: the mixer must clear it
    MixChannels(channels, AUDIO_S16SYS, reinterpret_cast<Uint8*>(out.data()), samples * 2);
    return out;
}

TEST(SdlMixerTest, ChannelsAddAtTheirVolumesLoopingOrEndingAndClipping) {
    const std::vector<Uint8> loop = Bytes({1000, 2000, 3000});
    const std::vector<Uint8> once = Bytes({30000, 30000, 30000, 30000, 30000});
    const std::vector<Uint8> loud = Bytes({20000});
    const std::vector<Uint8> idle = Bytes({999, 999, 999, 999, 999, 999, 999, 999});
    std::vector<MixChannel> channels(4);
    channels[0] = {loop.data(), loop.size(), 0, SDL_MIX_MAXVOLUME, true, true};
    channels[1] = {once.data(), once.size(), 0, SDL_MIX_MAXVOLUME / 2, false, true};
    channels[2] = {loud.data(), loud.size(), 0, SDL_MIX_MAXVOLUME, false, true};
    channels[3] = {idle.data(), idle.size(), 0, SDL_MIX_MAXVOLUME, true, false};

    // The loop goes round without a gap, the one-shot at half volume ends after five samples,
    // and the first sample's sum (36000) is clipped.
    EXPECT_EQ(Mixed(channels, 8), (std::vector<Sint16>{32767, 17000, 18000, 16000, 17000, 3000, 1000, 2000}));
    EXPECT_TRUE(channels[0].Playing);
    EXPECT_FALSE(channels[1].Playing);
    EXPECT_FALSE(channels[2].Playing);
    EXPECT_FALSE(channels[3].Playing) << "a channel at rest stays so";

    // The next buffer goes on where this one stopped: the loop from its third sample, the rest silent.
    EXPECT_EQ(Mixed(channels, 4), (std::vector<Sint16>{3000, 1000, 2000, 3000}));
    channels[0].Volume = 0;
    EXPECT_EQ(Mixed(channels, 2), (std::vector<Sint16>{0, 0}));
}

} // namespace
} // namespace engine
