// One frame's drawing as data: textured triangle meshes in logical screen pixels, sorted for drawing.
// Render sources fill it, backends draw it; two lists compare equal when they would draw the same.
#pragma once

#include <compare>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

struct DrawVertex {
    /// Logical screen pixels, origin at the lower-left corner, y up.
    Vec2 Position;
    /// Texture coordinates, (0, 0) the top-left of the image, (1, 1) the bottom-right.
    Vec2 Uv;
    /// Multiplied with the item's tint.
    Color Col = Color::White();

    bool operator==(const DrawVertex&) const = default;
};

/// World items draw first (sprites, particles); overlay items draw after all of them (screen-space UI).
enum class DrawPass : uint8_t { World = 0, Overlay = 1 };

/// Draw order: pass, then sorting layer index, then sorting order, then a stable sequence.
struct DrawKey {
    DrawPass Pass = DrawPass::World;
    int Layer = 0;
    int Order = 0;
    uint64_t Sequence = 0;

    auto operator<=>(const DrawKey&) const = default;
};

struct DrawItem {
    /// nullptr draws untextured (the vertex colours times the tint).
    TexturePtr Tex;
    /// The texture's Version when the item was added: new pixels are a visible change.
    uint64_t TexVersion = 0;
    /// Ranges into the list's vertex and index arrays; indices count from FirstVertex.
    uint32_t FirstVertex = 0;
    uint32_t VertexCount = 0;
    uint32_t FirstIndex = 0;
    uint32_t IndexCount = 0;
    Color Tint = Color::White();
    /// When set, nothing outside Clip (logical screen pixels, y up) is drawn.
    bool HasClip = false;
    Rect Clip;
    DrawKey Key;
    /// Position in the order of adding: the last tie-break, so sorting is deterministic.
    uint32_t AddIndex = 0;
    /// Above 0: a looping effect that changes on its own (a glow, a blink) and looks right at this
    /// many steps a second. A frame whose only changes are such items may be drawn at that rate.
    float AmbientRate = 0.0f;
};

class DrawList {
public:
    /// Empties the list (keeping its memory) for a frame of this logical size and clear colour.
    void Reset(int width, int height, Color clear);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    Color ClearColor() const { return m_Clear; }

    /// A quad: corners and their UVs in order lower-left, lower-right, upper-right, upper-left
    /// (any winding works). Drawn as the triangles (0, 1, 2) and (0, 2, 3).
    DrawItem& AddQuad(TexturePtr tex, const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Color tint, DrawKey key,
                      const Rect* clip = nullptr);
    /// A triangle mesh; every index must be below vertices.size() (invalid triangles are dropped).
    DrawItem& AddMesh(TexturePtr tex, std::span<const DrawVertex> vertices, std::span<const uint32_t> indices,
                      Color tint, DrawKey key, const Rect* clip = nullptr);

    /// Puts the items in draw order (by key, then by order of adding). Backends expect a sorted list.
    void Sort();

    /// In draw order once sorted.
    const std::vector<DrawItem>& Items() const { return m_Items; }
    std::span<const DrawVertex> Vertices(const DrawItem& item) const;
    std::span<const uint32_t> Indices(const DrawItem& item) const;
    size_t VertexTotal() const { return m_Vertices.size(); }

    /// True when both lists draw the same picture: size, clear colour, items, textures and geometry.
    bool SameAs(const DrawList& other) const;
    /// True when `item` of this list draws exactly like `theirs` of `other` (texture, tint, clip, geometry).
    bool SameItem(const DrawItem& item, const DrawList& other, const DrawItem& theirs) const;
    /// The screen area `item` can touch (its vertices' bounds, within its clip); empty when none.
    Rect Bounds(const DrawItem& item) const;

private:
    DrawItem& Push(TexturePtr tex, Color tint, DrawKey key, const Rect* clip);

    int m_Width = 0;
    int m_Height = 0;
    Color m_Clear = Color::Black();
    std::vector<DrawItem> m_Items;
    std::vector<DrawVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
};

} // namespace engine
