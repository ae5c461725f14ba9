// Every sound of the game goes through here, and it keeps the player's sound on/off choice.
// Owns: the mute flag (stored in the plain store under StringData.keyIsMute); view state: the
// two faces of the sound button.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Behaviour.h"
#include "game/core/EventInterfaces.h"
#include "game/core/IController.h"
#include "game/presentation/SoundList.h"

namespace engine {
class AudioSource;
class GameObject;
} // namespace engine

namespace KeloPuzzle {

struct StringData;
struct SpriteData;

class SoundController : public engine::ComponentOf<SoundController, engine::Behaviour>,
                        public IController,
                        public IEventStart,
                        public IEventListener {
public:
    // Configured by the scene builder.
    engine::AudioSource* m_AudioSource = nullptr;
    engine::AudioSource* m_MusicSource = nullptr;
    engine::AudioSource* m_NumberCount = nullptr;
    /// One clip per SoundList value, in value order.
    std::vector<engine::AudioClipPtr> m_AudioClipsNormal;
    std::vector<engine::AudioClipPtr> m_AudioClipsCombo1, m_AudioClipsCombo23;         ///< not played
    engine::AudioClipPtr m_AudioClipsCombo4, m_AudioClipsCombo5, m_AudioClipsComboKyx; ///< not played
    engine::AudioClipPtr m_AudioClearLine;
    engine::AudioClipPtr m_AudioClearLine2;
    engine::AudioClipPtr m_AudioClearLineGray;
    engine::AudioClipPtr m_AudioNumberCount;
    engine::GameObject* m_ButtonSoundOn = nullptr;
    engine::GameObject* m_ButtonSoundOff = nullptr;

    void LocateController() override;
    bool IsActive() override;
    void BehaviourStart() override;
    void SetListenEvents(EventController* controller, EventsList* events) override;

    void PlaySoundNormal(SoundList sound, float volume);
    void PlayClearLine();
    void PlayClearLine2();
    void PlayClearLineGray();
    /// Plays nothing, whatever the combo.
    void PlaySoundCombo(int combo);
    /// One count-up tick; dropped while the previous one still sounds.
    void PlayNumberCouting();

    bool IsMute() const { return m_IsMute; }
    /// BUTTON_SOUND: flips the stored mute flag and applies it.
    void SetStatusSound();

private:
    void GetStatusSound();
    void PlayEffect(const engine::AudioClipPtr& clip, float volume);

    StringData* m_StringData = nullptr;
    SpriteData* m_SpriteData = nullptr;
    bool m_IsMute = false;
};

} // namespace KeloPuzzle
