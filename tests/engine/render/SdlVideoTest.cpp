// SDL video as the game starts it: the desktop's name for the window is in place before SDL reads
// it, and a name the user set is kept.
#include <cstdlib>
#include <optional>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/backends/sdl/SdlPlatform.h"

namespace engine {
namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : m_Name(name) {
        if (const char* old = std::getenv(name)) {
            m_Old = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvVar() {
        if (m_Old) {
            setenv(m_Name, m_Old->c_str(), 1);
        } else {
            unsetenv(m_Name);
        }
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(SdlVideoTest, TheWindowClassIsInTheEnvironmentWhenVideoStartsAndTheUsersOwnIsKept) {
    EnvVar driver("SDL_VIDEODRIVER", "dummy");
    {
        EnvVar x11("SDL_VIDEO_X11_WMCLASS", nullptr), wayland("SDL_VIDEO_WAYLAND_WMCLASS", nullptr);
        SdlVideo video;
        ASSERT_TRUE(video.Start("io.example.Game")) << video.Error();
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        ASSERT_NE(std::getenv("SDL_VIDEO_X11_WMCLASS"), nullptr);
        EXPECT_STREQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), "io.example.Game");
        ASSERT_NE(std::getenv("SDL_VIDEO_WAYLAND_WMCLASS"), nullptr);
        EXPECT_STREQ(std::getenv("SDL_VIDEO_WAYLAND_WMCLASS"), "io.example.Game");
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "video stops with its holder";
    EnvVar own("SDL_VIDEO_X11_WMCLASS", "mine");
    SdlVideo video;
    ASSERT_TRUE(video.Start("io.example.Game")) << video.Error();
    EXPECT_STREQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), "mine");
}

} // namespace
} // namespace engine
