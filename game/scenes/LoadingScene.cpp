// The loading scene: a title, a progress bar, the privacy-policy link and the loading screen that
// builds "MainGame" behind them. Only its own few sprites are drawn first, so it is up at once.
#include <memory>

#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/art/GameArt.h"
#include "game/presentation/LoadingScreen.h"
#include "game/scenes/GameScenes.h"

namespace KeloPuzzle {
namespace {

// Puts up the light scene shown while the main one is built. A single Build call makes the camera,
// the canvas, the artwork and texts, and last the loading component, which is handed the bar's
// fill image, the policy address, a time in seconds and the name of the scene to load. The launch
// settings come in through the factory at the end and are only read here. The background has the
// same value as the main scene's backdrop, so change both together or the colour jumps at the
// switch.
constexpr engine::Color kBackground = engine::Color::Hex(0x1B1740);

class LoadingSceneBuilder final : public engine::SceneBuilder {
public:
    explicit LoadingSceneBuilder(std::shared_ptr<const GameLaunch> launch) : m_Launch(std::move(launch)) {}

    // Does all its work in one call and returns 1, where the main scene's builder returns a
    // growing fraction over several calls.
    float Build(engine::Scene& scene) override {
        using namespace engine;
        GameObject* camObj = scene.CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->GetTransform().SetPosition({0, 0, -10});
        auto* cam = camObj->AddComponent<Camera>();
        cam->OrthographicSize = 9.6f;
        cam->Background = kBackground;

        Canvas* canvas = UI::CreateCanvas(scene, "Canvas");
        Transform& root = canvas->GetTransform();
        LoadingArt art = BuildLoadingArt(m_Launch->Presented);

        // Sprites are authored at 100 px per unit: their layout size is their pixel size.
        auto sizeOf = [](const SpritePtr& sprite) { return Vec2{sprite->PixelRect.w, sprite->PixelRect.h}; };
        UIImage* logo = UI::CreateImage(root, "Logo", sizeOf(art.Logo) * 0.9f, art.Logo);
        logo->RaycastTarget = false;
        logo->Object().GetComponent<UIRect>()->SetAnchoredPosition({0, 300});

        // The two escaped bytes are a middle dot in UTF-8. Keep the space after each: a hex escape
        // swallows every hex digit that follows, and the "d" of drop and the "c" of clear are both
        // hex digits.
        UIText* tagline = UI::CreateText(root, "Tagline", {1000, 80}, "slide  \xC2\xB7  drop  \xC2\xB7  clear", 44.0f);
        tagline->Tint = Color::Hex(0xB9B3E8);
        tagline->Object().GetComponent<UIRect>()->SetAnchoredPosition({0, 60});

        UIImage* frame = UI::CreateImage(root, "BarFrame", sizeOf(art.ProgressFrame), art.ProgressFrame);
        frame->RaycastTarget = false;
        frame->Object().GetComponent<UIRect>()->SetAnchoredPosition({0, -420});
        // A child of the frame, so moving the frame moves the fill with it.
        UIImage* fill = UI::CreateImage(frame->GetTransform(), "BarFill", sizeOf(art.ProgressFill), art.ProgressFill);
        fill->RaycastTarget = false;
        fill->Type = ImageType::Filled;
        fill->Fill = FillMethod::Horizontal;
        fill->FillAmount = 0.0f;

        UIText* loading = UI::CreateText(root, "Loading", {720, 70}, "Loading", 40.0f);
        loading->Tint = Color::Hex(0xB9B3E8);
        loading->Object().GetComponent<UIRect>()->SetAnchoredPosition({0, -340});

        UIButton* policy = UI::CreateButton(root, "PrivacyPolicy", {460, 90}, nullptr, Color::Clear());
        UIRect* policyRect = policy->Object().GetComponent<UIRect>();
        // Anchored to the bottom centre, so the link keeps its 110 units from the lower edge on
        // any canvas height.
        policyRect->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
        policyRect->SetAnchoredPosition({0, 110});
        UIText* policyText = UI::CreateText(policy->GetTransform(), "Label", {460, 90}, "Privacy policy", 36.0f);
        policyText->Tint = Color::Hex(0x8F88C9);

        GameObject* screenObj = scene.CreateObject("LoadingScreen");
        auto* screen = screenObj->AddComponent<LoadingScreen>();
        screen->fillImg = fill;
        screen->m_PolicyUrl = m_Launch->PrivacyPolicyUrl;
        screen->onViewBefore = m_Launch->LoadingOnViewSeconds;
        screen->m_SceneName = kMainGameSceneName;
        // Added last because the handler captures the screen as a raw pointer, which must stay
        // valid for as long as the button can be clicked.
        policy->OnClick.Add([screen] { screen->OpenPolicyWeb(); });
        return 1.0f;
    }

private:
    std::shared_ptr<const GameLaunch> m_Launch;
};

} // namespace

std::unique_ptr<engine::SceneBuilder> CreateLoadingSceneBuilder(std::shared_ptr<const GameLaunch> launch) {
    return std::make_unique<LoadingSceneBuilder>(std::move(launch));
}

} // namespace KeloPuzzle
