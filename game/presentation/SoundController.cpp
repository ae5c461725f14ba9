// Playing effects on the shared source, the count-up tick, and the stored mute flag.
#include "game/presentation/SoundController.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/EventController.h"
#include "game/services/ServicesManager.h"

namespace KeloPuzzle {

void SoundController::LocateController() {
    Controllers::Add<SoundController>(this);
}

bool SoundController::IsActive() {
    return Object().ActiveSelf();
}

void SoundController::BehaviourStart() {
    // Fetched before the status is read, since m_StringData names the key of the mute flag.
    m_StringData = Controllers::Get<StringData>();
    m_SpriteData = Controllers::Get<SpriteData>();
    GetStatusSound();
}

void SoundController::SetListenEvents(EventController* controller, EventsList* events) {
    if (controller && events) {
        controller->ListenEvent(events->BUTTON_SOUND, [this](EventParam) { SetStatusSound(); });
    }
}

void SoundController::PlayEffect(const engine::AudioClipPtr& clip, float volume) {
    if (m_IsMute || !m_AudioSource || !clip) {
        return;
    }
    // The volume goes on the shared source and the one-shot itself plays at 1.0, so the source
    // keeps this value until the next effect sets its own.
    m_AudioSource->SetVolume(volume);
    m_AudioSource->PlayOneShot(clip, 1.0f);
}

void SoundController::PlaySoundNormal(SoundList sound, float volume) {
    int index = int(sound);
    // A cue without a clip in the list, such as SoundList::COUNT on a list of nine, plays nothing.
    if (index < 0 || index >= int(m_AudioClipsNormal.size())) {
        return;
    }
    PlayEffect(m_AudioClipsNormal[size_t(index)], volume);
}

void SoundController::PlayClearLine() {
    PlayEffect(m_AudioClearLine, 1.0f);
}
void SoundController::PlayClearLine2() {
    PlayEffect(m_AudioClearLine2, 1.0f);
}
void SoundController::PlayClearLineGray() {
    PlayEffect(m_AudioClearLineGray, 1.0f);
}
void SoundController::PlaySoundCombo(int) {}

void SoundController::PlayNumberCouting() {
    // The count-up asks for a tick each time its number changes, which can be every frame, so a
    // tick still sounding makes the new one drop.
    if (m_IsMute || !m_NumberCount || !m_AudioNumberCount || m_NumberCount->IsPlaying()) {
        return;
    }
    m_NumberCount->PlayOneShot(m_AudioNumberCount, 1.0f);
}

void SoundController::GetStatusSound() {
    // Without string data there is no key to read, and the sound counts as on.
    int stored = m_StringData ? ServicesManager::DataNormal()->GetInt(m_StringData->keyIsMute, 0) : 0;
    m_IsMute = stored == 1;
    if (m_MusicSource) {
        // Mute only turns the music's volume down, so switching the sound on again needs no
        // restart here.
        m_MusicSource->SetVolume(m_IsMute ? 0.0f : 1.0f);
    }
    if (m_ButtonSoundOn) {
        m_ButtonSoundOn->SetActive(!m_IsMute);
    }
    if (m_ButtonSoundOff) {
        m_ButtonSoundOff->SetActive(m_IsMute);
    }
}

// Stores the opposite of the current flag, then reads it back through GetStatusSound, so the flag,
// the music volume and the two button faces all follow the stored value.
void SoundController::SetStatusSound() {
    if (m_StringData) {
        ServicesManager::DataNormal()->SetInt(m_StringData->keyIsMute, m_IsMute ? 0 : 1);
    }
    GetStatusSound();
}

} // namespace KeloPuzzle
