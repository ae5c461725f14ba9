// Sound in the browser: SDL's audio device, which the browser plays through WebAudio, fed by a
// small mixer of the playing voices. Browsers start sound only after the player touched the page:
// the device opens at the first touch, click or key (the page calls OpenWebAudioDevice), and the
// page resumes SDL's audio context then.
#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

/// The mixer on SDL's device; a SilentAudioBackend when SDL has no audio (logged). Until its device
/// opens, nothing plays.
std::unique_ptr<AudioBackend> CreateWebAudioBackend();

/// Opens the device of the live mixer, once (on the page's thread, from a touch, click or key); a
/// device that can't open is logged and the game stays silent.
void OpenWebAudioDevice();

} // namespace engine
