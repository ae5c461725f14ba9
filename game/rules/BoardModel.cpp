// The rules of the board: occupancy, limits, settling, clearing with scoring and electro chains,
// pushes with their rows, the rest with its row target and the end of a game.
#include "game/rules/BoardModel.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "game/rules/Difficulty.h"

namespace KeloPuzzle::Rules {

// Keeps the bricks in a list and mirrors those on rows 0 and up in one bit mask per row, so that
// the free, full and landing tests are mask operations. A public call such as Apply or Push clears
// the Outcome and runs Loop: settle and clear until no row is full, then rest, which ends the game
// or asks for pushes. The passes change the board and append Steps whose ranges index into the
// Outcome's shared lists. Code that changes a brick's row or column must bring the masks along.
uint32_t SpanBits(int colStart, int size) {
    const uint32_t width = uint32_t(size + 1);
    // A size is the width minus one: colStart 2 with size 1 gives 0b11 shifted by 2, columns 2 and
    // 3. Shifting a 32-bit value by 32 is undefined, hence the separate case for full width.
    const uint32_t ones = width >= 32 ? ~0u : ((1u << width) - 1u);
    return ones << uint32_t(colStart);
}

namespace {

uint32_t BrickBits(const Brick& b) {
    return SpanBits(b.colStart, b.size);
}

} // namespace

// [SECTION] Config

std::string Config::Check() const {
    // The first failing check returns its message; an empty string means that all of them passed.
    if (width < 1 || width > kMaxWidth) {
        return "board width " + std::to_string(width) + " is not 1.." + std::to_string(kMaxWidth);
    }
    if (height < 2) {
        return "board height " + std::to_string(height) + " is below 2";
    }
    if (spawnTable.size() < 20) {
        return "the spawn table has " + std::to_string(spawnTable.size()) + " row patterns, fewer than 20";
    }
    for (size_t i = 0; i < spawnTable.size(); ++i) {
        int sum = 0;
        for (int w : spawnTable[i]) {
            if (w < 1 || w > 4) {
                return "row pattern " + std::to_string(i) + " has a brick width outside 1..4";
            }
            sum += w;
        }
        // A pattern may be narrower than the board, because CreateVirtualBricks fills the rest
        // with gaps: widths 3 and 2 on 8 columns leave three empty cells.
        if (sum > width || spawnTable[i].empty()) {
            return "row pattern " + std::to_string(i) + " does not fit the board width";
        }
    }
    for (size_t r = 0; r < tutorialRows.size(); ++r) {
        for (const RowBrick& b : tutorialRows[r]) {
            // The last column is colStart + size, so on 8 columns a brick of size 3 can start at
            // column 4 at the latest.
            if (b.size < 0 || b.size > 3 || b.colStart < 0 || b.colStart + b.size >= width || b.color < 0 ||
                b.color > kElectroColor) {
                return "tutorial row " + std::to_string(r) +
                       " has a brick outside the board or of a bad size or colour";
            }
        }
    }
    return {};
}

// [SECTION] State

BoardModel::BoardModel(const Config& config) : m_Config(&config) {
    // The config is kept by pointer and not copied, so it must outlive the model.
    Reset();
}

// Empties the board and the game's counters but leaves the level, the tutorial state and the id
// counter as they are, so ids go on from where they stood.
void BoardModel::Reset() {
    m_Bricks.clear();
    m_Cells.assign(size_t(Height()), 0u);
    m_FullRow = SpanBits(0, Width() - 1);
    score = 0;
    combo = 0;
    playStep = 0;
    isPlayContinue = false;
    isGameOver = false;
}

// Only the sign of the step counts: a negative one makes ids run downwards, zero or more upwards.
// NewId does not look for ids in use, so the caller must pick a start that cannot meet them.
void BoardModel::SetIdBase(int next, int step) {
    m_NextId = next;
    m_IdStep = step < 0 ? -1 : 1;
}

int BoardModel::NewId() {
    const int id = m_NextId;
    m_NextId += m_IdStep;
    return id;
}

// Fails when the old id is unknown or the new one belongs to another brick, which keeps FindById
// unambiguous. Renaming a brick to its own id succeeds.
bool BoardModel::Rename(int from, int to) {
    const int index = FindById(from);
    if (index < 0 || (from != to && FindById(to) >= 0)) {
        return false;
    }
    m_Bricks[size_t(index)].id = to;
    return true;
}

// Sorts the list by each id's first position in ids; bricks that are not named go to the end in
// their present order. The order matters because marking, chains and removals walk the list and
// report in that order. The masks stay valid, since no brick moves.
void BoardModel::OrderAs(const std::vector<int>& ids) {
    std::vector<std::pair<size_t, Brick>> keyed;
    keyed.reserve(m_Bricks.size());
    for (const Brick& b : m_Bricks) {
        const auto it = std::find(ids.begin(), ids.end(), b.id);
        keyed.emplace_back(it != ids.end() ? size_t(it - ids.begin()) : ids.size(), b);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) {
        m_Bricks[i] = keyed[i].second;
    }
}

bool BoardModel::RemoveBrick(int id) {
    const int index = FindById(id);
    if (index < 0) {
        return false;
    }
    // Preview bricks sit on row -1, which has no mask to clear.
    if (m_Bricks[size_t(index)].row >= 0) {
        SetCells(m_Bricks[size_t(index)], false);
    }
    m_Bricks.erase(m_Bricks.begin() + index);
    return true;
}

// Tests a brick before it is added: an empty string means it fits, otherwise the text names the
// first problem. The range checks come first because the mask lookup below needs a valid row and
// span.
std::string BoardModel::IsValidBrick(const Brick& b) const {
    if (b.size < 0 || b.size > 3) {
        return "size " + std::to_string(b.size) + " is not 0..3";
    }
    if (b.row < kPreviewRow || b.row >= Height()) {
        return "row " + std::to_string(b.row) + " is not -1.." + std::to_string(Height() - 1);
    }
    // The size is 0..3 here: Width() - 1 - size cannot overflow, colStart + size might.
    if (b.colStart < 0 || b.colStart > Width() - 1 - b.size) {
        return "columns " + std::to_string(b.colStart) + ".." + std::to_string(int64_t(b.colStart) + b.size) +
               " leave the board";
    }
    if (b.color < 0 || b.color > kElectroColor) {
        return "colour " + std::to_string(b.color) + " is not 0..5";
    }
    const uint32_t bits = BrickBits(b);
    uint32_t taken = b.row >= 0 ? m_Cells[size_t(b.row)] & bits : 0u;
    // The preview row has no mask, so its overlaps are found by comparing with each brick already
    // there.
    if (b.row == kPreviewRow) {
        for (const Brick& other : m_Bricks) {
            if (other.row == kPreviewRow) {
                taken |= BrickBits(other) & bits;
            }
        }
    }
    if (taken != 0) {
        int col = 0;
        while ((taken & (1u << uint32_t(col))) == 0) {
            ++col;
        }
        return "cell [" + std::to_string(b.row) + "," + std::to_string(col) + "] is taken by another brick";
    }
    return {};
}

// Does no checking of its own; an overlapping brick would share mask bits, and removing one of the
// two would then free cells the other still covers.
void BoardModel::AddBrick(const Brick& brick) {
    m_Bricks.push_back(brick);
    if (brick.row >= 0) {
        SetCells(brick, true);
    }
}

// The brick's row must be 0 or more, and to free cells it must still hold its old row and column.
void BoardModel::SetCells(const Brick& brick, bool taken) {
    uint32_t& row = m_Cells[size_t(brick.row)];
    row = taken ? (row | BrickBits(brick)) : (row & ~BrickBits(brick));
}

void BoardModel::RebuildCells() {
    std::fill(m_Cells.begin(), m_Cells.end(), 0u);
    for (const Brick& b : m_Bricks) {
        if (b.row >= 0) {
            SetCells(b, true);
        }
    }
}

// [SECTION] Queries

bool BoardModel::IsEmpty(int row, int col) const {
    return (m_Cells[size_t(row)] & (1u << uint32_t(col))) == 0;
}

bool BoardModel::IsRowFull(int row) const {
    return (m_Cells[size_t(row)] & m_FullRow) == m_FullRow;
}

// Returns -1 both for an empty board and for one with preview bricks alone.
int BoardModel::Highest() const {
    int highest = -1;
    for (const Brick& b : m_Bricks) {
        highest = std::max(highest, b.row);
    }
    return highest;
}

// Matches the leftmost column only: a brick on columns 2..4 is found at 2, not at 3.
int BoardModel::FindAt(int row, int colStart) const {
    for (size_t i = 0; i < m_Bricks.size(); ++i) {
        if (m_Bricks[i].row == row && m_Bricks[i].colStart == colStart) {
            return int(i);
        }
    }
    return -1;
}

int BoardModel::FindById(int id) const {
    for (size_t i = 0; i < m_Bricks.size(); ++i) {
        if (m_Bricks[i].id == id) {
            return int(i);
        }
    }
    return -1;
}

// Scans outward from the brick to the first taken cell on either side, so the range always
// includes the brick's own column. For a brick on columns 2..3 with cell 6 taken, free columns 4
// and 5 raise colMax to 3 and then 4, where it would cover 4..5. The row must be 0 or more.
DragLimits BoardModel::GetDragLimits(const Brick& b) const {
    DragLimits limits{0, b.colStart};
    for (int c = b.colStart - 1; c >= 0; --c) {
        if (!IsEmpty(b.row, c)) {
            limits.colMin = c + 1;
            break;
        }
    }
    for (int c = b.ColEnd() + 1; c < Width(); ++c) {
        if (!IsEmpty(b.row, c)) {
            break;
        }
        limits.colMax = c - b.size;
    }
    return limits;
}

// Looks only at rows strictly below, so the brick's own bits do not matter. With cells taken under
// it on row 1 it lands on row 2; with nothing below it lands on row 0, while a brick on row 0 or
// the preview row stays put.
int BoardModel::LandingRow(const Brick& b) const {
    const uint32_t bits = BrickBits(b);
    for (int r = b.row - 1; r >= 0; --r) {
        if ((m_Cells[size_t(r)] & bits) != 0) {
            return r + 1;
        }
    }
    return b.row > 0 ? 0 : b.row;
}

int BoardModel::CountLine() const {
    return FirstAbove(TableOfLevel(m_Config->rowThresholds, level), score, kCountLinePastAll);
}

int BoardModel::RatioScore() const {
    return FirstAbove(TableOfLevel(m_Config->scoreThresholds, level), score, kRatioPastAll);
}

// The limits stop at the first obstacle, so a brick cannot jump over another one. Staying on the
// same column is legal, and preview bricks are ruled out by the row test.
bool BoardModel::IsLegal(const Move& move) const {
    if (isGameOver || move.row < 0 || move.row >= Height()) {
        return false;
    }
    const int index = FindAt(move.row, move.colStart);
    if (index < 0) {
        return false;
    }
    const DragLimits limits = GetDragLimits(m_Bricks[size_t(index)]);
    return move.to >= limits.colMin && move.to <= limits.colMax;
}

// Returns the first reason why the board could not be a resting one, or an empty string. Support
// needs just one shared column with the row below.
std::string BoardModel::CheckAtRest() const {
    bool hasPreview = false;
    for (size_t i = 0; i < m_Bricks.size(); ++i) {
        const Brick& b = m_Bricks[i];
        hasPreview = hasPreview || b.row == kPreviewRow;
        const std::string at = "brick " + std::to_string(i) + ": ";
        if (b.row == Height() - 1) {
            return at + "row " + std::to_string(b.row) + " is the top row, where the game is over";
        }
        if (b.row > 0 && (m_Cells[size_t(b.row - 1)] & BrickBits(b)) == 0) {
            return at + "nothing under it at row " + std::to_string(b.row - 1) + ", columns " +
                   std::to_string(b.colStart) + ".." + std::to_string(b.ColEnd()) +
                   " (a brick rests on row 0 or on another brick)";
        }
    }
    for (int r = 0; r < Height(); ++r) {
        if (IsRowFull(r)) {
            return "row " + std::to_string(r) + " is full (the game clears a full row before it rests)";
        }
    }
    if (!hasPreview) {
        return m_Bricks.empty() ? std::string("no bricks at all (a board at rest has at least its preview row)")
                                : std::string("no preview row (row -1 holds the next row's bricks)");
    }
    return {};
}

// [SECTION] Outcomes

bool BoardModel::Apply(const Move& move, Outcome& out) {
    out.Clear();
    // An illegal move leaves the board, combo and step counter untouched, though the outcome has
    // already been emptied.
    if (!IsLegal(move)) {
        return false;
    }
    Brick& brick = m_Bricks[size_t(FindAt(move.row, move.colStart))];
    // The pick resets the combo and ends a continue's quiet chains; the drop counts a step.
    combo = 0;
    isPlayContinue = false;
    ++playStep;
    Step glide;
    glide.kind = StepKind::Glide;
    glide.brickId = brick.id;
    glide.fromCol = brick.colStart;
    glide.toCol = move.to;
    out.steps.push_back(glide);
    if (move.to == brick.colStart) {
        // Back on its own columns: nothing falls, nothing clears, no row comes.
        return true;
    }
    // The old cells must be freed before colStart changes, because the mask is computed from the
    // brick's current columns.
    SetCells(brick, false);
    brick.colStart = move.to;
    SetCells(brick, true);
    // A real move passes true, so the first rest asks for a row whatever the stack's height.
    Loop(true, Start::Settle, out);
    return true;
}

void BoardModel::Settle(bool isSpawn, Outcome& out) {
    out.Clear();
    Loop(isSpawn, Start::Settle, out);
}

// Pushes once before the first settle; later rows come only if the rest asks for them.
void BoardModel::Push(Outcome& out) {
    out.Clear();
    Loop(false, Start::Push, out);
}

// Skips the first settle, so full rows are cleared where the bricks now stand; later rounds settle
// as usual.
void BoardModel::Pass(bool isSpawn, Outcome& out) {
    out.Clear();
    Loop(isSpawn, Start::Pass, out);
}

// Takes whole rows off, full or not, and plays on from there. The continue flag must be set before
// marking, since ElectroChain reads it to leave out its lightnings; it stays set until the next
// legal move or Reset. The removed bricks score with the current combo, which is not raised, and
// rowsCleared does not count these rows.
void BoardModel::ClearRows(const std::vector<int>& rows, Outcome& out) {
    out.Clear();
    isGameOver = false;
    isPlayContinue = true;
    Step step;
    step.kind = StepKind::Clear;
    step.fullRows.begin = int(out.rows.size());
    step.marked.begin = int(out.ids.size());
    for (int row : rows) {
        if (row < 0 || row >= Height()) {
            continue;
        }
        out.rows.push_back(row);
        MarkRow(row, out, step);
    }
    step.fullRows.end = int(out.rows.size());
    step.marked.end = int(out.ids.size());
    step.lightnings = {step.marked.end, step.marked.end};
    step.combo = combo;
    RemoveMarked(out, step);
    out.steps.push_back(step);
    Loop(false, Start::Settle, out);
}

// Draws without replacement, so the rows are distinct, and empty rows can be drawn too. A count
// above the board height returns each row once. The board itself is not changed.
std::vector<int> BoardModel::ContinueRows(int count, IRandom& random) const {
    std::vector<int> left;
    for (int r = 0; r < Height(); ++r) {
        left.push_back(r);
    }
    std::vector<int> rows;
    for (int i = 0; i < count && !left.empty(); ++i) {
        const int index = random.Range(0, int(left.size()));
        rows.push_back(left[size_t(index)]);
        left.erase(left.begin() + index);
    }
    return rows;
}

// Does the marking half of a clear: bricks get their destroy flag but stay in the list and the
// masks, and nothing is scored. SettlePass skips flagged bricks, and the next RemoveMarked takes
// them off.
void BoardModel::MarkRows(const std::vector<int>& rows, Outcome& out) {
    out.Clear();
    Step step;
    step.kind = StepKind::Clear;
    step.fullRows.begin = int(out.rows.size());
    step.marked.begin = int(out.ids.size());
    m_Scratch.clear();
    for (int row : rows) {
        if (row >= 0 && row < Height()) {
            out.rows.push_back(row);
            MarkRow(row, out, step);
        }
    }
    step.fullRows.end = int(out.rows.size());
    step.marked.end = int(out.ids.size());
    step.lightnings.begin = int(out.ids.size());
    out.ids.insert(out.ids.end(), m_Scratch.begin(), m_Scratch.end());
    m_Scratch.clear();
    step.lightnings.end = int(out.ids.size());
    step.combo = combo;
    out.steps.push_back(step);
}

void BoardModel::Loop(bool isSpawn, Start start, Outcome& out) {
    int pendingPushes = 0;
    if (start == Start::Push) {
        PushPass(out);
    }
    for (;;) {
        if (start != Start::Pass) {
            SettlePass(out);
        }
        start = Start::Settle;
        // Falling bricks can complete new rows, so each clear is followed by another settle; the
        // board rests only once no row is full.
        if (ClearPass(out)) {
            continue;
        }
        // Requests add up across rests: if one asks for 2, the first push is settled, cleared and
        // rested before the second, and that rest may ask for more. A game over drops those still
        // waiting.
        pendingPushes += Rest(isSpawn, out);
        if (isGameOver || pendingPushes == 0) {
            return;
        }
        // Pushes asked for at one rest come one after another, each with its own settling.
        --pendingPushes;
        PushPass(out);
        isSpawn = false;
    }
}

void BoardModel::SettlePass(Outcome& out) {
    Step step;
    step.kind = StepKind::Settle;
    step.falls.begin = int(out.falls.size());
    // Bottom row first: each brick lands on the bricks below as they are after their own falls.
    for (int i = 0; i < Height(); ++i) {
        // With row 0 empty and bricks stacked on rows 1 and 2, the lower falls to 0 and then the
        // upper to 1. From the top down, the upper would find row 1 taken and stay there.
        for (Brick& b : m_Bricks) {
            if (b.row != i || b.isDestroy) {
                continue;
            }
            // The counter rises for each brick examined, even one that stays, so the numbers
            // recorded in the falls can have gaps.
            ++playStep;
            SetCells(b, false);
            const int landing = LandingRow(b);
            b.row = landing;
            SetCells(b, true);
            if (landing == i) {
                continue;
            }
            b.playStep = playStep;
            out.falls.push_back({b.id, i, landing, playStep});
        }
    }
    step.falls.end = int(out.falls.size());
    step.playStep = playStep;
    out.steps.push_back(step);
}

bool BoardModel::ClearPass(Outcome& out) {
    Step step;
    step.kind = StepKind::Clear;
    step.fullRows.begin = int(out.rows.size());
    step.marked.begin = int(out.ids.size());
    bool isHaveChange = false;
    for (int r = 0; r < Height(); ++r) {
        if (!IsRowFull(r)) {
            continue;
        }
        isHaveChange = true;
        out.rows.push_back(r);
        // Marking leaves the masks alone, so a chain that hits a brick in a higher full row does
        // not stop that row from being found full.
        MarkRow(r, out, step);
        combo = std::min(combo + 1, kMaxCombo);
    }
    step.fullRows.end = int(out.rows.size());
    step.marked.end = int(out.ids.size());
    if (!isHaveChange) {
        return false;
    }
    out.rowsCleared += step.fullRows.Count();
    step.combo = combo;
    step.isCombo = combo >= 2;
    // Runs after the whole scan, so the bricks of all rows score with the final combo: two rows at
    // once from combo 0 make it 2, and both rows are paid at 2.
    RemoveMarked(out, step);
    // The lesson's first clear moves it to its second step.
    if (tutorial.isTutorial && tutorial.tutOrder == 1) {
        tutorial.tutOrder = 2;
        step.isTutorialStep2 = true;
    }
    out.steps.push_back(step);
    return true;
}

void BoardModel::MarkRow(int row, Outcome& out, Step& step) {
    // Marks and lightnings share the ids list: marks first, the lightnings of this pass after the
    // last mark. The lightnings are collected apart and appended when the scan ends.
    for (size_t i = 0; i < m_Bricks.size(); ++i) {
        Brick& b = m_Bricks[i];
        if (b.row != row) {
            continue;
        }
        b.isDestroy = true;
        out.ids.push_back(b.id);
        if (b.IsElectro()) {
            step.isHaveBrickElectro = true;
            ElectroChain(int(i), true, out);
        }
    }
}

// Flags the bricks an electro brick reaches and recurses into electro bricks among them; setting
// the flag before recursing keeps the chain from going round in circles. The lightnings list a
// source followed by its hits, and a hit electro brick appears again as a source: A hitting B and
// electro E, which hits F, gives A, B, E, E, F.
void BoardModel::ElectroChain(int index, bool isBrickInRowDestroy, Outcome& out) {
    const Brick source = m_Bricks[size_t(index)];
    if (!isPlayContinue) {
        m_Scratch.push_back(source.id);
    }
    const int r = source.row;
    const int c0 = source.colStart;
    const int c1 = source.ColEnd();
    for (size_t i = 0; i < m_Bricks.size(); ++i) {
        Brick& b = m_Bricks[i];
        if (b.isDestroy) {
            continue;
        }
        bool hit = false;
        // Side neighbours count only for a source that was itself hit by a chain; a source in a
        // row being cleared has its whole row marked anyway.
        if (b.row == r && !isBrickInRowDestroy) {
            hit = b.colStart == c1 + 1 || b.ColEnd() + 1 == c0;
        } else if (b.row == r + 1 || (b.row == r - 1 && r - 1 >= 0)) {
            // One shared column is enough: a source on columns 2..3 hits a brick on 3..5 in the
            // next row but not one on 4..5. The lower bound keeps preview bricks out of the chain.
            hit = b.colStart <= c1 && b.ColEnd() >= c0;
        }
        if (!hit) {
            continue;
        }
        b.isDestroy = true;
        out.ids.push_back(b.id);
        if (!isPlayContinue) {
            m_Scratch.push_back(b.id);
        }
        if (b.IsElectro()) {
            ElectroChain(int(i), false, out);
        }
    }
}

void BoardModel::RemoveMarked(Outcome& out, Step& step) {
    // Lightnings gathered while marking follow the marks in the ids list.
    step.lightnings.begin = int(out.ids.size());
    out.ids.insert(out.ids.end(), m_Scratch.begin(), m_Scratch.end());
    m_Scratch.clear();
    step.lightnings.end = int(out.ids.size());

    // Nothing scores during the lesson, nor after it until two further rows have been pushed.
    step.isAddScore = !tutorial.isTutorial && (!tutorial.IsHaveTut || tutorial.spawnAfterTut > 1);
    // Read before the total is added, so all bricks of this clear share one ratio even if their
    // points cross a score threshold.
    step.ratio = RatioScore();
    step.removals.begin = int(out.removals.size());
    int total = 0;
    for (const Brick& b : m_Bricks) {
        if (!b.isDestroy) {
            continue;
        }
        const int points = step.isAddScore ? BrickPoints(step.ratio, b.size, combo) : 0;
        total += points;
        out.removals.push_back({b.id, points});
        // The cells are freed while the brick still exists; after the erase nothing would say
        // which bits were its own.
        if (b.row >= 0) {
            SetCells(b, false);
        }
    }
    score += total;
    std::erase_if(m_Bricks, [](const Brick& b) { return b.isDestroy; });
    step.removals.end = int(out.removals.size());
    step.points = total;
    step.score = score;
}

int BoardModel::Rest(bool isSpawn, Outcome& out) {
    Step step;
    step.kind = StepKind::Rest;
    const int h = Highest();
    step.highest = h;
    int pushes = 0;
    // On a board 10 rows high, a brick on row 9 ends the game and one on row 8 raises the warning.
    // Returning no pushes also keeps PushPass from lifting a brick out of the top row.
    if (h == Height() - 1) {
        isGameOver = true;
        out.isGameOver = true;
        step.isGameOver = true;
        step.countRowTut2 = tutorial.countRowTut2;
        out.steps.push_back(step);
        return 0;
    }
    step.isWarning = h == Height() - 2;
    const bool isTutorial = tutorial.isTutorial;
    // The first rest after a move asks for a row without looking at the row target; the other
    // branch compares the stack with it.
    if (isSpawn) {
        if (isTutorial && tutorial.tutOrder == 2) {
            ++tutorial.countRowTut2;
        }
        pushes = 1;
    } else {
        // Below the row target a row is pushed, but only one that brings bricks: with no
        // generator, no lesson row and no preview row, a push would only lift the board for its
        // settle to drop it back, and the loop would never end.
        if (h < CountLine() && PushBringsBricks()) {
            pushes = 1;
        } else {
            step.isHint = true;
        }
        if (isTutorial && tutorial.tutOrder == 2) {
            if (tutorial.countRowTut2 <= 2) {
                ++tutorial.countRowTut2;
                ++pushes;
            }
            // Clearing isTutorial here makes the pushes asked for by this rest take PushPass's
            // ordinary branch instead of the lesson rows.
            if (tutorial.tutIndexData >= 7) {
                tutorial.isTutorial = false;
                step.isDoneTutorial = true;
                ++pushes;
            }
        }
    }
    step.pushes = pushes;
    step.countRowTut2 = tutorial.countRowTut2;
    out.steps.push_back(step);
    return pushes;
}

bool BoardModel::PushBringsBricks() const {
    if (m_Random != nullptr || tutorial.isTutorial) {
        return true;
    }
    // Without a generator or lesson, one push empties the preview row and adds nothing to it, so
    // the next call answers false and Loop can end.
    return std::any_of(m_Bricks.begin(), m_Bricks.end(), [](const Brick& b) { return b.row == kPreviewRow; });
}

// Lifts all bricks by one row, which brings the preview row onto row 0, and then fills the emptied
// preview row. The top row must be free beforehand: a brick lifted to Height() would index past
// the masks.
void BoardModel::PushPass(Outcome& out) {
    Step step;
    step.kind = StepKind::Push;
    ++playStep;
    step.entering.begin = int(out.ids.size());
    step.lifts.begin = int(out.falls.size());
    for (Brick& b : m_Bricks) {
        if (b.row == kPreviewRow) {
            out.ids.push_back(b.id);
        }
        out.falls.push_back({b.id, b.row, b.row + 1, playStep});
        ++b.row;
        b.playStep = playStep;
    }
    step.entering.end = int(out.ids.size());
    step.lifts.end = int(out.falls.size());
    // Rebuilt in one go after all bricks have moved; freeing and setting brick by brick could wipe
    // the bits of one that had already moved into the row.
    RebuildCells();
    step.playStep = playStep;

    step.generated.begin = int(out.generated.size());
    if (tutorial.isTutorial) {
        const int index = tutorial.tutIndexData;
        if (index >= 0 && index < int(m_Config->tutorialRows.size())) {
            step.source = RowSource::Tutorial;
            step.tutorialRow = index;
            AddRow(kPreviewRow, m_Config->tutorialRows[size_t(index)], out.generated);
            ++tutorial.tutIndexData;
        }
        step.isTut2 = tutorial.countRowTut2 == 3;
    } else {
        if (tutorial.IsHaveTut) {
            ++tutorial.spawnAfterTut;
            if (tutorial.spawnAfterTut > 1) {
                tutorial.IsHaveTut = false;
            }
        }
        if (m_Random != nullptr) {
            step.source = RowSource::Generator;
            GenerateRow(kPreviewRow, *m_Random, out.generated);
        }
    }
    step.generated.end = int(out.generated.size());
    // GenerateRow raises the counter once more, so this is one above the lift's step for a
    // generated row and equal to it for a lesson row.
    step.generatedPlayStep = playStep;
    step.IsHaveTut = tutorial.IsHaveTut;
    step.spawnAfterTut = tutorial.spawnAfterTut;
    out.steps.push_back(step);
}

void BoardModel::AddRow(int row, const std::vector<RowBrick>& bricks, std::vector<NewBrick>& out) {
    for (const RowBrick& rb : bricks) {
        Brick b;
        b.id = NewId();
        b.size = rb.size;
        b.row = row;
        b.colStart = rb.colStart;
        b.color = rb.color;
        b.playStep = playStep;
        AddBrick(b);
        out.push_back({b.id, b.size, b.colStart, b.color});
    }
}

// [SECTION] Row generator

void CreateVirtualBricks(const std::vector<int>& widths, int boardWidth, std::vector<VirtualBrick>& out) {
    out.clear();
    int sum = 0;
    for (int w : widths) {
        out.push_back({w, false});
        sum += w;
    }
    for (int i = sum; i < boardWidth; ++i) {
        out.push_back({1, true});
    }
}

// Swapping only with later entries joins all positions into a single cycle. Equal entries can
// still make the row look unchanged, and a single entry stays where it is.
void RandomBrickOrder(std::vector<VirtualBrick>& bricks, IRandom& random) {
    const int n = int(bricks.size());
    for (int i = 0; i + 1 < n; ++i) {
        // From i + 1, never i itself: every entry moves.
        const int j = random.Range(i + 1, n);
        std::swap(bricks[size_t(i)], bricks[size_t(j)]);
    }
}

void BoardModel::GenerateRow(int row, IRandom& random, std::vector<NewBrick>& out) {
    ++playStep;
    const std::array<int, 2> window = PatternWindow(level, score);
    // The upper bound of Range is exclusive, so the + 1 lets the window's last pattern be drawn.
    const int index = random.Range(window[0], window[1] + 1);
    if (index < 0 || index >= int(m_Config->spawnTable.size())) {
        return;
    }
    std::vector<VirtualBrick>& bricks = m_Virtual;
    CreateVirtualBricks(m_Config->spawnTable[size_t(index)], Width(), bricks);
    RandomBrickOrder(bricks, random);
    const float chance = ElectroChance(level, score);
    int col = 0;
    bool isElectroPlaced = false;
    for (const VirtualBrick& vb : bricks) {
        if (vb.isEmpty) {
            ++col;
            continue;
        }
        // Drawn for each brick even after an electro one is placed, so the number of draws stays
        // tied to the bricks; reordering or skipping draws would change the rows a seeded
        // generator yields. A row gets at most one electro brick.
        const float roll = random.Range(0.0f, 100.0f);
        int color;
        if (roll <= chance && !isElectroPlaced) {
            color = kElectroColor;
            isElectroPlaced = true;
        } else {
            color = random.Range(0, kColorCount);
        }
        Brick b;
        b.id = NewId();
        // Widths become sizes here, while col advances by the full width: width 2, a gap, then
        // width 3 gives size 1 at column 0 and size 2 at column 3.
        b.size = vb.size - 1;
        b.row = row;
        b.colStart = col;
        b.color = color;
        b.playStep = playStep;
        if (row >= 0 && (m_Cells[size_t(row)] & BrickBits(b)) != 0) {
            // A row generated onto taken cells would stack two bricks on a cell; the opening board
            // only generates onto empty rows.
            col += vb.size;
            continue;
        }
        AddBrick(b);
        out.push_back({b.id, b.size, b.colStart, b.color});
        col += vb.size;
    }
}

} // namespace KeloPuzzle::Rules
