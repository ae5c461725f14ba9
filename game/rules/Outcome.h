// What one call into the rules makes happen, in order: the steps a view plays back, and where each
// step's details sit in the outcome's flat lists (so an outcome can be refilled without allocating).
#pragma once

#include <vector>

#include "game/rules/Rules.h"

namespace KeloPuzzle::Rules {

enum class StepKind {
    /// A dropped brick slides to its new columns (brickId, fromCol, toCol).
    Glide,
    /// One settle pass: every brick falls as far as the bricks below allow (falls).
    Settle,
    /// A clearing pass that found full rows: marks, lightnings, then removal and points.
    Clear,
    /// A clearing pass that found nothing: the board is at rest.
    Rest,
    /// Every brick one row up; the preview row enters row 0; a new preview row follows.
    Push,
};

/// Half-open range [begin, end) into one of the outcome's lists.
struct Span {
    int begin = 0;
    int end = 0;
    int Count() const { return end - begin; }
    bool Empty() const { return begin == end; }
};

struct Fall {
    int id = 0;
    int fromRow = 0;
    int toRow = 0;
    /// The step counter the brick took when it fell.
    int playStep = 0;
};

struct Removal {
    int id = 0;
    int points = 0;
};

/// Where a push's new preview row came from.
enum class RowSource { None, Generator, Tutorial };

struct Step {
    StepKind kind = StepKind::Rest;

    // Glide.
    int brickId = 0;
    int fromCol = 0;
    int toCol = 0;

    // Settle: falls; the step counter after the pass.
    Span falls;
    int playStep = 0;

    // Clear: the full rows found (bottom first), the bricks marked (in marking order, repeats
    // included), the bricks that show a lightning in order, whether an electro brick of a full row
    // was marked, the combo after the scan; then at removal: whether points count, the points per
    // cell, each removed brick with its points, their total and the score after.
    Span fullRows;
    Span marked;
    Span lightnings;
    bool isHaveBrickElectro = false;
    int combo = 0;
    bool isAddScore = false;
    int ratio = 0;
    Span removals;
    int points = 0;
    int score = 0;
    /// A pass of the loop that found full rows with the combo at 2 or more: the combo badge shows
    /// and the combo sounds play. A continue's clear shows none, whatever the combo.
    bool isCombo = false;
    /// The tutorial's lesson moved from its first step to its second with this clear.
    bool isTutorialStep2 = false;

    // Rest: the highest row, the warning switched on, the game ended, the hint asked for, the
    // tutorial ended here, and how many pushes this rest asks for.
    int highest = -1;
    bool isWarning = false;
    bool isGameOver = false;
    bool isHint = false;
    bool isDoneTutorial = false;
    int pushes = 0;
    /// The tutorial's row count after this rest.
    int countRowTut2 = 0;

    // Push: every brick's lift (in falls, one row up each); the bricks of the preview row that enter
    // the board; the step counter after the lift;
    // the new preview row (bricks with ids the rules gave them) and its step counter; where it came
    // from; the tutorial's second lesson starts; the points lock after it.
    Span lifts;
    Span entering;
    Span generated;
    int generatedPlayStep = 0;
    RowSource source = RowSource::None;
    int tutorialRow = -1;
    bool isTut2 = false;
    bool IsHaveTut = false;
    int spawnAfterTut = 0;
};

/// A new brick of a generated or prepared row; its id is the rules' own until a view gives it one.
struct NewBrick {
    int id = 0;
    int size = 0;
    int colStart = 0;
    int color = 0;
};

struct Outcome {
    std::vector<Step> steps;
    std::vector<Fall> falls;
    std::vector<int> rows;
    std::vector<int> ids;
    std::vector<Removal> removals;
    std::vector<NewBrick> generated;

    /// Full rows cleared, summed over every pass.
    int rowsCleared = 0;
    bool isGameOver = false;

    void Clear() {
        steps.clear();
        falls.clear();
        rows.clear();
        ids.clear();
        removals.clear();
        generated.clear();
        rowsCleared = 0;
        isGameOver = false;
    }
};

} // namespace KeloPuzzle::Rules
