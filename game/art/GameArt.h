// Every sprite of the game, drawn with cairo while the game loads: board, bricks and their
// overlays, hint pieces, particles, combo badges and the interface pieces.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/Sprite.h"
#include "game/rules/BrickPalette.h"

namespace KeloPuzzle {

/// How large the art is drawn. All sprites have their pivot at the centre.
struct ArtSettings {
    /// World size of one board cell; a brick sprite of size s is (s + 1) cells wide and one cell tall.
    float CellWorldSize = 1.25f;
    /// Texture pixels across one cell of the brick-space sprites (bricks, overlays, hint pieces).
    int PixelsPerCell = 200;
    /// Board size in cells, for the board background, frame, warning and highlight.
    int BoardWidth = 8;
    int BoardHeight = 10;

    /// False: the sprites get their sizes and no pixels (ArtCanvas::SizesOnlyScope), for a process
    /// that never draws them.
    bool Pixels = true;

    /// Pixels per world unit of the brick-space sprites.
    float BrickPixelsPerUnit() const { return float(PixelsPerCell) / CellWorldSize; }
};

/// Interface pixels per unit: an interface sprite is its pixel size / 100 units, the size the
/// interface layout is authored in.
constexpr float UI_PIXELS_PER_UNIT = 100.0f;

constexpr int ART_BRICK_SIZES = 4;                      ///< SMALL, MEDIUM, WIDE, LARGE: 1..4 cells.
constexpr int ART_BRICK_COLORS = BrickPalette::kColors; ///< the ordinary colours, then the electro brick.
constexpr int ART_FIRST_COMBO = 2;                      ///< ComboBadges[0] is for a combo of 2.
constexpr int ART_LAST_COMBO = 10;                      ///< the combo cap: one badge per combo 2..10.

/// The round icon buttons (background and white glyph in one sprite).
struct IconButtonArt {
    engine::SpritePtr Settings, SoundOn, SoundOff, Replay, Rate, Share, Rank, Close, Play;
    /// The strip's "how to play" replay and the hint switch, on and off.
    engine::SpritePtr Tutorial, HintOn, HintOff;
};

struct GameArt {
    // [SECTION] Board: world sprites, brick space (ppu = BrickPixelsPerUnit())
    /// The rounded board panel with faint cell slots; exactly BoardWidth x BoardHeight cells.
    engine::SpritePtr BoardBackground;
    /// The rim around the panel: (BoardWidth + 0.5) x (BoardHeight + 0.5) cells, hollow in the middle.
    engine::SpritePtr BoardFrame;
    /// One faint grid cell, one cell square.
    engine::SpritePtr Cell;
    /// Target glow: one cell wide and BoardHeight cells tall; scale x by the brick width in cells.
    engine::SpritePtr HighLight;
    /// Red edge glow over the whole board, BoardWidth x BoardHeight cells; drawn red, so a red tint keeps it.
    engine::SpritePtr Warning;

    // [SECTION] Bricks: [size][colour], size 0..3, colour 0..5 (5 = electro)
    std::array<std::vector<engine::SpritePtr>, ART_BRICK_SIZES> Bricks;
    /// Preview pieces under the board: as wide as the brick, 45% of a cell tall, [size][colour].
    std::array<std::vector<engine::SpritePtr>, ART_BRICK_SIZES> SubBricks;
    /// Preview pieces in one neutral look (no colour, no emblem), by size: what the preview row shows,
    /// since it tells the size of what comes and not its colour.
    std::vector<engine::SpritePtr> PreviewPieces;
    /// Grey cracked cover of a dead brick, by size; same footprint as the brick.
    std::vector<engine::SpritePtr> DeadOverlays;
    /// Electric bolt across a brick span, by size; same footprint as the brick.
    std::vector<engine::SpritePtr> Lightnings;
    /// Dashed outline of the hinted target span, by size; white, same footprint as the brick.
    std::vector<engine::SpritePtr> HintOutlines;
    /// The keyboard cursor, by size: a solid gold outline with corner brackets, same footprint.
    std::vector<engine::SpritePtr> KeyCursors;
    /// Right-pointing arrow in the brick colour, one cell square, by colour 0..5.
    std::vector<engine::SpritePtr> HintArrows;

    // [SECTION] Effects
    /// Particle textures, white for tinting, one world unit across at scale 1.
    engine::SpritePtr GlowParticle, SparkParticle, ShardParticle, RingParticle;
    /// "x2" .. "x10" badges (brick space), index combo - ART_FIRST_COMBO.
    std::vector<engine::SpritePtr> ComboBadges;

    // [SECTION] Interface (ppu = UI_PIXELS_PER_UNIT)
    engine::SpritePtr Button, ButtonPressed;
    IconButtonArt Icons;
    /// Translucent dark rounded panel for the game-over and high-score panels.
    engine::SpritePtr Panel;
    engine::SpritePtr ProgressFrame, ProgressFill;
    /// Pointing hand of the tutorial; its fingertip is at the top centre of the sprite.
    engine::SpritePtr HandPointer;
    /// The "Tilewise" title banner of the loading screen.
    engine::SpritePtr Logo;
    engine::SpritePtr HeaderBar;
    /// Gold cup of the game-over panel and the "NEW BEST" ribbon of a record.
    engine::SpritePtr Cup, NewRecord;
    /// An 8 x 8 white square for tinted plain fills (dimming shadow, backdrops).
    engine::SpritePtr White;

    // [SECTION] Heads-up display and panels (ppu = UI_PIXELS_PER_UNIT)
    /// Header plates with their captions; the numbers are texts laid over their lower part.
    engine::SpritePtr HeaderScore, HeaderBest;
    /// Title ribbons of the game-over, high-score and continue panels.
    engine::SpritePtr RibbonGameOver, RibbonHighScore, RibbonContinue;
    /// The inset plate numbers sit on in the panels.
    engine::SpritePtr ScorePlate;
    /// One gold star of the record's burst; the rays behind the high-score cup.
    engine::SpritePtr BurstStar, Rays;
    /// The continue countdown, index = the number shown (0..5).
    std::vector<engine::SpritePtr> CountdownDigits;
    /// A translucent dark square: the dimming shadow at full tint alpha.
    engine::SpritePtr Shade;

    /// Every sprite above, in a fixed order (null entries included, so a gap shows up).
    std::vector<engine::SpritePtr> AllSprites() const;
};

/// Draws all the art. onProgress, if set, is called on the calling thread with the fraction of
/// sprites finished, rising to exactly 1 at the end.
GameArt BuildGameArt(const ArtSettings& settings, const std::function<void(float progress)>& onProgress = {});

/// The sprite slots of `art` that BuildGameArt fills, in the order it draws them; the vectors of
/// `art` are sized for `settings` first.
std::vector<engine::SpritePtr*> GameArtSlots(GameArt& art, const ArtSettings& settings);

/// The few pieces the loading screen shows, drawn on their own so it is up at once.
struct LoadingArt {
    engine::SpritePtr Logo;
    engine::SpritePtr ProgressFrame;
    engine::SpritePtr ProgressFill;
};
/// `pixels` false: their sizes only, as ArtSettings::Pixels.
LoadingArt BuildLoadingArt(bool pixels = true);

/// The number of sprites BuildGameArt draws (the denominator of its progress).
int GameArtSpriteCount();

} // namespace KeloPuzzle
