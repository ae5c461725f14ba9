// The triangles a UI image draws as, in its rectangle's local units, with the sprite's texture
// coordinates. Kept apart from drawing so fills and slices can be checked on their own.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class UIImage;

struct UIMesh {
    static constexpr uint32_t MaxVertices = 16;
    static constexpr uint32_t MaxIndices = 54;

    std::array<Vec2, MaxVertices> Positions{};
    std::array<Vec2, MaxVertices> Uvs{};
    std::array<uint32_t, MaxIndices> Indices{};
    uint32_t VertexCount = 0;
    uint32_t IndexCount = 0;

    void Clear() { VertexCount = IndexCount = 0; }
    /// Sum of the triangles' areas.
    float Area() const;
    /// Bounds of the vertices (empty when there are none).
    Rect Bounds() const;
};

/// Fills `out` with the image's triangles over `rect`. False when nothing would be drawn: a fill
/// of 0, an empty rectangle, a sprite without pixels.
bool BuildImageMesh(const UIImage& image, const Rect& rect, UIMesh& out);

} // namespace engine
