// What the render system draws through: a window, an offscreen picture, or nothing at all (tests).
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    /// Draws a sorted frame and shows it.
    virtual void Present(const DrawList& frame) = 0;
    /// True when the output lost its picture (resize, expose, device reset): the next frame is
    /// presented even if nothing in it changed.
    virtual bool NeedsRedraw() const { return false; }
    /// Writes the last presented frame, or `frame` when given, as a PNG at logical size.
    /// False (with the reason logged) when the file could not be written.
    virtual bool SavePng(const std::string& path, const DrawList* frame = nullptr) = 0;
    /// The logical resolution frames are drawn at.
    virtual int LogicalWidth() const = 0;
    virtual int LogicalHeight() const = 0;
    /// Where a point of the logical screen (pixels from the lower-left corner, y up) shows on the
    /// output, in the output's own coordinates from its top-left corner, y down: for a window, where
    /// a pointer there is reported by the desktop, past its letterbox bars and scaling. Without a
    /// window the output is the logical picture itself.
    virtual Vec2 ScreenToWindow(Vec2 screen) const { return {screen.x, float(LogicalHeight()) - screen.y}; }
};

} // namespace engine
