// The screens of the desktop ad networks, drawn by the game on a canvas above everything: the
// full-screen interstitial (close button after a countdown), the full-screen rewarded video
// (countdown to the reward, a skip button) and the banner strip at the bottom. A full-screen ad
// takes every touch and key while it shows (Esc presses its button).
#pragma once

#include <functional>

#include "engine/scene/Behaviour.h"

namespace engine {
class Scene;
class UIButton;
class UIText;
class GameObject;
} // namespace engine

class AdOverlay : public engine::ComponentOf<AdOverlay, engine::Behaviour> {
public:
    /// Canvas order of the overlay: above every other canvas.
    static constexpr int SORTING_ORDER = 1000;

    /// Builds the overlay's canvas and objects (all hidden) in `scene`.
    static AdOverlay* Build(engine::Scene& scene);
    /// The overlay of the running scene, or null.
    static AdOverlay* Current();

    /// Shows an interstitial; its close button appears after `closeAfterSeconds`; `onClosed` runs
    /// when it is closed.
    void ShowInterstitial(float closeAfterSeconds, std::function<void()> onClosed);
    /// Shows a rewarded video of `seconds`; when the countdown runs out `onRewarded` runs and the
    /// video closes; the skip button closes it before. `onClosed` runs at every close.
    void ShowRewarded(float seconds, std::function<void()> onRewarded, std::function<void()> onClosed);
    void ShowBanner();
    void HideBanner();

    bool IsShowing() const { return m_Kind != Kind::None; }
    bool IsRewarded() const { return m_Kind == Kind::Rewarded; }
    bool BannerShown() const;
    bool CloseButtonShown() const;
    /// The close (or skip) button, for code and tests that press it like a player.
    engine::UIButton* CloseButton() const { return m_Close; }
    /// Seconds until the close button appears (interstitial) or the reward (rewarded video).
    float SecondsLeft() const;

    void Awake() override;
    void Update() override;
    void QuietUntil(engine::QuietHorizon& horizon) const override;
    void OnDestroy() override;

private:
    enum class Kind { None, Interstitial, Rewarded };
    void Open(Kind kind, float seconds);
    void Close();
    void Refresh();

    Kind m_Kind = Kind::None;
    float m_Seconds = 0.0f;
    float m_Elapsed = 0.0f;
    bool m_Rewarded = false;
    std::function<void()> m_OnRewarded;
    std::function<void()> m_OnClosed;

    engine::GameObject* m_Screen = nullptr;
    engine::GameObject* m_Banner = nullptr;
    engine::UIText* m_Title = nullptr;
    engine::UIText* m_Body = nullptr;
    engine::UIText* m_Countdown = nullptr;
    engine::UIButton* m_Close = nullptr;
    engine::UIText* m_CloseLabel = nullptr;
};
