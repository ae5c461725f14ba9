// The drawing functions behind GameArt, one per kind of sprite, grouped by where they appear.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/render/Sprite.h"
#include "game/art/ArtCanvas.h"
#include "game/art/GameArt.h"
#include "game/art/detail/ArtPalette.h"

namespace KeloPuzzle::ArtDetail {

/// Wraps a finished canvas as a centred sprite.
engine::SpritePtr FinishSprite(const ArtCanvas& canvas, float pixelsPerUnit, std::string name);
/// The same at the interface's scale (UI_PIXELS_PER_UNIT).
inline engine::SpritePtr FinishUiSprite(const ArtCanvas& canvas, std::string name) {
    return FinishSprite(canvas, UI_PIXELS_PER_UNIT, std::move(name));
}

// [SECTION] Bricks (BrickArt.cpp)
engine::SpritePtr DrawBrick(const ArtSettings& s, int size, int color);
engine::SpritePtr DrawSubBrick(const ArtSettings& s, int size, int color);
/// A preview piece in the neutral slate look, without an emblem.
engine::SpritePtr DrawPreviewPiece(const ArtSettings& s, int size);
engine::SpritePtr DrawDeadOverlay(const ArtSettings& s, int size);
engine::SpritePtr DrawLightning(const ArtSettings& s, int size);
engine::SpritePtr DrawHintOutline(const ArtSettings& s, int size);
/// The keyboard cursor over a brick: a solid gold outline with corner brackets.
engine::SpritePtr DrawKeyCursor(const ArtSettings& s, int size);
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
/// A chunky pill or disc with a darker lip below it; pressed sinks the face onto the lip.
void DrawRaised(cairo_t* cr, double x, double y, double w, double h, double r, double lip, ArtColor light,
                ArtColor deep, bool pressed);
/// Text with a drop shadow, an ink outline and a vertical gradient fill, centred on (cx, cy).
void BannerText(cairo_t* cr, std::string_view text, double cx, double cy, double font, ArtColor top, ArtColor bottom);
/// The two notched tails of a ribbon `width` wide, from `top` to `bottom`, reaching `depth` in
/// from each side with the notch cut to `notch`; outlined in ink and filled with `fill`.
void RibbonTails(cairo_t* cr, double width, double top, double bottom, double depth, double notch, ArtColor fill);
enum class Icon { Settings, SoundOn, SoundOff, Replay, Rate, Share, Rank, Close, Play, Tutorial, HintOn, HintOff };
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

// [SECTION] Heads-up display and panels (HudArt.cpp)
/// A header plate with a caption at the top ("SCORE", "BEST"); the number is a text laid over it.
engine::SpritePtr DrawHeaderPanel(std::string_view caption, bool withCup);
/// A ribbon banner with a title across it, in the given accent.
engine::SpritePtr DrawRibbon(std::string_view title, ArtColor light, ArtColor deep, std::string name);
/// The dark inset plate the panels show their numbers on.
engine::SpritePtr DrawScorePlate();
/// A gold five-pointed star (the pieces of the record's star burst).
engine::SpritePtr DrawBurstStar();
/// Soft golden rays behind the cup of the high-score panel.
engine::SpritePtr DrawRays();
/// One countdown number of the continue panel, 0..5, in a ring.
engine::SpritePtr DrawCountdownDigit(int digit);
/// A translucent dark square for the dimming shadow; drawn at full tint alpha it dims, not blacks out.
engine::SpritePtr DrawShade();

} // namespace KeloPuzzle::ArtDetail
