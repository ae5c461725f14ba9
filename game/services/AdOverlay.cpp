// Ad overlay objects and their countdowns (real time: ads run while the game is paused too).
#include "game/services/AdOverlay.h"

#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/loop/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/services/DesktopAdSdk.h"

namespace {
AdOverlay* s_Current = nullptr;
constexpr float kBannerHeight = 150.0f;
} // namespace

AdOverlay* AdOverlay::Current() {
    return s_Current;
}

AdOverlay* AdOverlay::Build(engine::Scene& scene) {
    using engine::Color;
    engine::Canvas* canvas = engine::UI::CreateCanvas(scene, "AdCanvas", {1080.0f, 1920.0f}, 1.0f);
    canvas->SortingOrder = SORTING_ORDER;
    engine::Transform& root = canvas->GetTransform();
    auto* overlay = canvas->Object().AddComponent<AdOverlay>();

    // The banner: a strip along the bottom edge, taking only its own touches (made first, so a
    // full-screen ad covers it).
    engine::UIImage* banner =
        engine::UI::CreateImage(root, "AdBanner", {1080.0f, kBannerHeight}, nullptr, Color{0.95f, 0.95f, 1.0f, 0.92f});
    auto* rect = banner->Object().GetComponent<engine::UIRect>();
    rect->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    rect->SetSizeDelta({0.0f, kBannerHeight});
    rect->SetAnchoredPosition({0.0f, kBannerHeight * 0.5f});
    engine::UIText* bannerText = engine::UI::CreateText(banner->GetTransform(), "AdBannerText",
                                                        {1000.0f, kBannerHeight}, "Advertisement  ·  Tilewise", 40.0f);
    bannerText->Tint = Color::Hex(0x1B1740);
    overlay->m_Banner = &banner->Object();
    overlay->m_Banner->SetActive(false);
    // Full screen: the backdrop takes every touch, so nothing under it sees the pointer.
    engine::UIImage* screen =
        engine::UI::CreateImage(root, "AdScreen", {1080.0f, 1920.0f}, nullptr, Color{0.04f, 0.03f, 0.10f, 0.96f});
    engine::UI::Stretch(*screen->Object().GetComponent<engine::UIRect>());
    engine::Transform& s = screen->GetTransform();
    engine::UIImage* card = engine::UI::CreateImage(s, "AdCard", {860.0f, 900.0f}, nullptr, Color::Hex(0x2B2466));
    card->RaycastTarget = false;
    overlay->m_Title = engine::UI::CreateText(s, "AdTitle", {860.0f, 120.0f}, "Advertisement", 64.0f);
    overlay->m_Title->GetTransform().SetLocalPosition({0.0f, 300.0f, 0.0f});
    overlay->m_Title->Bold = true;
    overlay->m_Body = engine::UI::CreateText(s, "AdBody", {760.0f, 300.0f}, "", 40.0f);
    overlay->m_Body->Wrap = true;
    overlay->m_Countdown = engine::UI::CreateText(s, "AdCountdown", {760.0f, 100.0f}, "", 56.0f);
    overlay->m_Countdown->GetTransform().SetLocalPosition({0.0f, -220.0f, 0.0f});
    overlay->m_Close = engine::UI::CreateButton(s, "AdClose", {300.0f, 110.0f}, nullptr, Color::Hex(0xFFC53A));
    overlay->m_Close->GetTransform().SetLocalPosition({0.0f, -360.0f, 0.0f});
    overlay->m_CloseLabel =
        engine::UI::CreateText(overlay->m_Close->GetTransform(), "Label", {300.0f, 110.0f}, "Close", 44.0f);
    overlay->m_CloseLabel->Tint = Color::Hex(0x1B1740);
    overlay->m_Close->OnClick.Add([overlay] {
        if (overlay->IsShowing() && overlay->CloseButtonShown()) {
            overlay->Close();
        }
    });
    overlay->m_Screen = &screen->Object();
    overlay->m_Screen->SetActive(false);

    return overlay;
}

void AdOverlay::Awake() {
    s_Current = this;
}

void AdOverlay::OnDestroy() {
    if (s_Current == this) {
        s_Current = nullptr;
    }
}

void AdOverlay::Open(Kind kind, float seconds) {
    m_Kind = kind;
    m_Seconds = std::max(0.0f, seconds);
    m_Elapsed = 0.0f;
    m_Rewarded = false;
    m_Body->Text = kind == Kind::Rewarded ? "Watch to the end to earn your reward."
                                          : "Your game goes on right after this message.";
    m_CloseLabel->Text = kind == Kind::Rewarded ? "Skip" : "Close";
    m_Screen->SetActive(true);
    Refresh();
}

void AdOverlay::ShowInterstitial(float closeAfterSeconds, std::function<void()> onClosed) {
    m_OnRewarded = nullptr;
    m_OnClosed = std::move(onClosed);
    Open(Kind::Interstitial, closeAfterSeconds);
}

void AdOverlay::ShowRewarded(float seconds, std::function<void()> onRewarded, std::function<void()> onClosed) {
    m_OnRewarded = std::move(onRewarded);
    m_OnClosed = std::move(onClosed);
    Open(Kind::Rewarded, seconds);
}

void AdOverlay::Close() {
    m_Kind = Kind::None;
    m_Screen->SetActive(false);
    auto onClosed = std::move(m_OnClosed);
    m_OnClosed = nullptr;
    m_OnRewarded = nullptr;
    if (onClosed) {
        onClosed();
    }
}

void AdOverlay::ShowBanner() {
    m_Banner->SetActive(true);
}
void AdOverlay::HideBanner() {
    m_Banner->SetActive(false);
}
bool AdOverlay::BannerShown() const {
    return m_Banner->ActiveSelf();
}

bool AdOverlay::CloseButtonShown() const {
    return m_Close->Object().ActiveSelf();
}

float AdOverlay::SecondsLeft() const {
    return std::max(0.0f, m_Seconds - m_Elapsed);
}

void AdOverlay::Refresh() {
    const int left = int(std::ceil(SecondsLeft()));
    if (m_Kind == Kind::Interstitial) {
        m_Countdown->Text = left > 0 ? "Close in " + std::to_string(left) : "";
        m_Close->Object().SetActive(left <= 0);
    } else if (m_Kind == Kind::Rewarded) {
        m_Countdown->Text = "Reward in " + std::to_string(left);
        m_Close->Object().SetActive(true);
    }
}

void AdOverlay::QuietUntil(engine::QuietHorizon& horizon) const {
    if (m_Kind != Kind::None) {
        horizon.Block(); // an ad on show counts down
        return;
    }
    // Tick runs a timer once the clock is at its due time.
    horizon.AtRealTime(DesktopAds::Sdk::NextDue());
}

void AdOverlay::Update() {
    DesktopAds::Sdk::Tick();
    if (m_Kind == Kind::None) {
        return;
    }
    m_Elapsed += engine::Time::UnscaledDeltaTime();
    if (m_Kind == Kind::Rewarded && !m_Rewarded && m_Elapsed >= m_Seconds) {
        m_Rewarded = true;
        if (m_OnRewarded) {
            m_OnRewarded();
        }
        Close();
        return;
    }
    // The ad owns the keyboard: Esc presses its close or skip button once it shows, and so do
    // Enter and Space for an interstitial (a stray key never costs a reward). The keys are used
    // up here, so the game, which reads them later in the frame, sees none of them.
    using engine::Input::GetKeyDown;
    using engine::Input::Key;
    const bool press =
        GetKeyDown(Key::Escape) || (m_Kind == Kind::Interstitial && (GetKeyDown(Key::Enter) || GetKeyDown(Key::Space)));
    engine::Input::UseKeys();
    if (press && CloseButtonShown()) {
        Close();
        return;
    }
    Refresh();
}
