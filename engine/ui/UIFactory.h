// Shortcuts that build UI objects with the components they need, for scene builders and tests.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace engine {

class Canvas;
class Scene;
class Transform;
class UIButton;
class UIImage;
class UIRect;
class UIText;

namespace UI {

/// A root object with a screen-space Canvas, its rectangle and a CanvasScaler scaling a layout of
/// `referenceResolution` (matched by `match`, 0 width .. 1 height).
Canvas* CreateCanvas(Scene& scene, std::string name, Vec2 referenceResolution = {1080.0f, 1920.0f}, float match = 0.0f);
/// A child of `parent` (same scene) with a rectangle: anchors and pivot at the centre, `size`.
UIRect* CreateRect(Transform& parent, std::string name, Vec2 size = {100.0f, 100.0f});
/// A child with a rectangle and an image (nullptr sprite: a plain rectangle of `tint`).
UIImage* CreateImage(Transform& parent, std::string name, Vec2 size, SpritePtr sprite = nullptr,
                     Color tint = Color::White());
/// A child with a rectangle and a text.
UIText* CreateText(Transform& parent, std::string name, Vec2 size, std::string text, float fontSize = 36.0f);
/// A child with a rectangle, a background image (the button's target graphic) and a button.
UIButton* CreateButton(Transform& parent, std::string name, Vec2 size, SpritePtr sprite = nullptr,
                       Color tint = Color::White());

/// Makes `rect` fill its parent: anchors at the parent's corners, no size delta, no offset.
void Stretch(UIRect& rect);

} // namespace UI
} // namespace engine
