// The drawing functions behind GameArt, one per kind of sprite, grouped by where they appear.
#pragma once

#include <string>

#include "engine/render/Sprite.h"
#include "game/art/ArtCanvas.h"
#include "game/art/GameArt.h"

namespace KeloPuzzle::ArtDetail {

/// Wraps a finished canvas as a centred sprite.
engine::SpritePtr FinishSprite(const ArtCanvas& canvas, float pixelsPerUnit, std::string name);

// [SECTION] Bricks (BrickArt.cpp)
engine::SpritePtr DrawBrick(const ArtSettings& s, int size, int color);
engine::SpritePtr DrawSubBrick(const ArtSettings& s, int size, int color);
/// A preview piece in the neutral slate look, without an emblem.
engine::SpritePtr DrawPreviewPiece(const ArtSettings& s, int size);
engine::SpritePtr DrawDeadOverlay(const ArtSettings& s, int size);
engine::SpritePtr DrawLightning(const ArtSettings& s, int size);
engine::SpritePtr DrawHintOutline(const ArtSettings& s, int size);
engine::SpritePtr DrawHintArrow(const ArtSettings& s, int color);
/// A one-cell brick of that colour with its top-left corner at (x, y), `cell` pixels square
/// (for pictures that show bricks, like the title banner).
void PaintBrickTile(cairo_t* cr, double x, double y, double cell, int color);

// [SECTION] Board (BoardArt.cpp)
engine::SpritePtr DrawBoardBackground(const ArtSettings& s);
engine::SpritePtr DrawBoardFrame(const ArtSettings& s);
engine::SpritePtr DrawCell(const ArtSettings& s);
engine::SpritePtr DrawHighLight(const ArtSettings& s);
engine::SpritePtr DrawWarning(const ArtSettings& s);

// [SECTION] Effects (EffectArt.cpp)
engine::SpritePtr DrawGlowParticle();
engine::SpritePtr DrawSparkParticle();
engine::SpritePtr DrawShardParticle();
engine::SpritePtr DrawRingParticle();
engine::SpritePtr DrawComboBadge(const ArtSettings& s, int combo);

// [SECTION] Interface (UiArt.cpp)
enum class Icon { Settings, SoundOn, SoundOff, Replay, Rate, Share, Rank, Close, Play };
engine::SpritePtr DrawButton(bool pressed);
engine::SpritePtr DrawIconButton(Icon icon);
engine::SpritePtr DrawPanel();
engine::SpritePtr DrawProgressFrame();
engine::SpritePtr DrawProgressFill();
engine::SpritePtr DrawHandPointer();
engine::SpritePtr DrawLogo();
engine::SpritePtr DrawHeaderBar();
engine::SpritePtr DrawCup();
engine::SpritePtr DrawNewRecord();
engine::SpritePtr DrawWhite();

} // namespace KeloPuzzle::ArtDetail
