// What changed between two frames: whether anything did, whether only looping effects did (and at
// what rate they want to be drawn), and the screen areas whose pixels may differ.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

struct FrameDiff {
    /// Both frames draw the same picture.
    bool Same = true;
    /// Every item that changed is ambient (DrawItem::AmbientRate > 0); false when nothing changed.
    bool AmbientOnly = false;
    /// The largest ambient rate among the changed items (0 when AmbientOnly is false).
    float AmbientRate = 0.0f;
    /// The size or clear colour changed: every pixel may differ.
    bool Whole = false;
    /// How many items at the start of both lists are the same (0 when Whole).
    size_t Head = 0;
    /// Logical screen pixels (y up) outside which both frames have the same pixels; only filled
    /// when asked for and the change is not Whole. Few rectangles: overlapping ones are merged.
    std::vector<Rect> Dirty;
};

/// Compares two sorted frames. Items in a common run at the start and at the end of both lists
/// are unchanged; between those runs items are compared in pairs when both runs have the same
/// length, else items of equal draw keys are (in their order) and an item whose key the other
/// frame lacks counts as changed. With `areas` the changed
/// items' bounds (old and new, grown by `margin` pixels) go into `out.Dirty`.
void DiffFrames(const DrawList& before, const DrawList& after, FrameDiff& out, bool areas, float margin = 2.0f);

/// True when `after` draws what `before` draws with some corners moved, each by less than `limit`
/// logical pixels along both axes, and the items otherwise unchanged (texture, tint, clip, key,
/// texture coordinates, colours), and at least one corner moved, of no looping effect's item. Anything else that
/// differs (an item made, gone or changed, a new size or clear colour) makes it false.
bool OnlyMovedLessThan(const DrawList& before, const DrawList& after, float limit);

/// Adds `r` to a small set of rectangles, merging it with any it overlaps; past `maxRects` all are merged into one.
void AddDirtyRect(std::vector<Rect>& rects, Rect r, size_t maxRects = 8);

} // namespace engine
