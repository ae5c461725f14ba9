// Sound in the browser: SDL's audio device, which the browser plays through WebAudio, fed by a
// small mixer of the playing voices. Browsers start sound only after the player touched the page;
// the page resumes SDL's audio context at the first touch, click or key.
#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

/// The mixer on SDL's device; a SilentAudioBackend when no device opens (logged).
std::unique_ptr<AudioBackend> CreateWebAudioBackend();

} // namespace engine
