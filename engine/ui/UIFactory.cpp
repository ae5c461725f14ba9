// UI object shortcuts.
#include "engine/ui/UIFactory.h"

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

namespace engine::UI {

// Builds UI objects by adding components in a fixed order. The child builders are layered: images
// and texts start from a plain rectangle and a button starts from an image, so the UIRect is there
// before the component that uses it. The scaler is filled in before the canvas is added, because a
// canvas reads it to size itself when it is enabled.
Canvas* CreateCanvas(Scene& scene, std::string name, Vec2 referenceResolution, float match) {
    GameObject* go = scene.CreateObject(std::move(name));
    // The rectangle first: the canvas finds it when it wakes.
    go->AddComponent<UIRect>();
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->ReferenceResolution = referenceResolution;
    scaler->MatchWidthOrHeight = match;
    return go->AddComponent<Canvas>();
}

UIRect* CreateRect(Transform& parent, std::string name, Vec2 size) {
    // Taking the scene from the parent keeps both objects in the same one.
    GameObject* go = parent.Object().GetScene().CreateObject(std::move(name), &parent);
    auto* rect = go->AddComponent<UIRect>();
    // The size delta is the real size only while both anchors coincide.
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition({0.0f, 0.0f});
    return rect;
}

UIImage* CreateImage(Transform& parent, std::string name, Vec2 size, SpritePtr sprite, Color tint) {
    UIRect* rect = CreateRect(parent, std::move(name), size);
    auto* image = rect->Object().AddComponent<UIImage>();
    image->Sprite = std::move(sprite);
    image->Tint = tint;
    return image;
}

UIText* CreateText(Transform& parent, std::string name, Vec2 size, std::string text, float fontSize) {
    UIRect* rect = CreateRect(parent, std::move(name), size);
    auto* label = rect->Object().AddComponent<UIText>();
    label->Text = std::move(text);
    label->FontSize = fontSize;
    return label;
}

UIButton* CreateButton(Transform& parent, std::string name, Vec2 size, SpritePtr sprite, Color tint) {
    UIImage* image = CreateImage(parent, std::move(name), size, std::move(sprite), tint);
    auto* button = image->Object().AddComponent<UIButton>();
    button->TargetGraphic = image;
    return button;
}

void Stretch(UIRect& rect) {
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    // Anchors at the parent's corners make the delta an addition to the parent's size, so zero
    // gives exactly that size.
    rect.SetSizeDelta({0.0f, 0.0f});
    rect.SetAnchoredPosition({0.0f, 0.0f});
}

} // namespace engine::UI
