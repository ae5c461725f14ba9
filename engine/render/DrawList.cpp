// Draw list building, sorting and comparison.
#include "engine/render/DrawList.h"

#include <algorithm>

namespace engine {

// Gathers what a frame draws as items over two shared arrays, one of vertices and one of indices.
// AddQuad and AddMesh open an item with Push, which notes where its geometry starts, then append
// the geometry and fill in the counts. Since items refer to ranges, Sort reorders them without
// touching geometry, and Vertices and Indices give back an item's slice. SameAs and SameItem
// compare finished lists or single items. Reset starts a new list and keeps the arrays' capacity
// for the next filling.
void DrawList::Reset(int width, int height, Color clear) {
    m_Width = width;
    m_Height = height;
    m_Clear = clear;
    m_Items.clear();
    m_Vertices.clear();
    m_Indices.clear();
}

// Records the current ends of both arrays, so callers must append the item's geometry right after
// this. The returned reference lasts until the next item is added, which may move the items.
DrawItem& DrawList::Push(TexturePtr tex, Color tint, DrawKey key, const Rect* clip) {
    DrawItem& item = m_Items.emplace_back();
    // Read before the move on the next line, which leaves tex null.
    item.TexVersion = tex ? tex->Version : 0;
    item.Tex = std::move(tex);
    item.FirstVertex = uint32_t(m_Vertices.size());
    item.FirstIndex = uint32_t(m_Indices.size());
    item.Tint = tint;
    item.Key = key;
    item.AddIndex = uint32_t(m_Items.size() - 1);
    if (clip) {
        item.HasClip = true;
        item.Clip = *clip;
    }
    return item;
}

DrawItem& DrawList::AddQuad(TexturePtr tex, const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Color tint, DrawKey key,
                            const Rect* clip) {
    DrawItem& item = Push(std::move(tex), tint, key, clip);
    for (int i = 0; i < 4; ++i) {
        // Vertices are white because the colour of the quad is carried by the item's Tint.
        m_Vertices.push_back({corners[i], uvs[i], Color::White()});
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2, so the corners must go round
    // the outline. Indices count from the item's own first vertex, not from the start of the
    // array.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
        m_Indices.push_back(i);
    }
    item.VertexCount = 4;
    item.IndexCount = 6;
    return item;
}

DrawItem& DrawList::AddMesh(TexturePtr tex, std::span<const DrawVertex> vertices, std::span<const uint32_t> indices,
                            Color tint, DrawKey key, const Rect* clip) {
    DrawItem& item = Push(std::move(tex), tint, key, clip);
    // The spans must not point into this list's own arrays, as inserting may reallocate them.
    m_Vertices.insert(m_Vertices.end(), vertices.begin(), vertices.end());
    const size_t count = vertices.size();
    // Whole triangles only: of 7 indices the last is dropped. A triangle with an index outside the
    // mesh is left out entirely, so no index reaches another item's vertices.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] < count && indices[t + 1] < count && indices[t + 2] < count) {
            m_Indices.insert(m_Indices.end(), indices.begin() + long(t), indices.begin() + long(t + 3));
        }
    }
    item.VertexCount = uint32_t(count);
    // Measured from what was really appended, since triangles may have been left out.
    item.IndexCount = uint32_t(m_Indices.size() - item.FirstIndex);
    return item;
}

void DrawList::Sort() {
    // Keys plus the adding index form a total order, so an unstable sort is deterministic
    // (and unlike stable_sort it needs no scratch memory).
    std::sort(m_Items.begin(), m_Items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.Key != b.Key) {
            return a.Key < b.Key;
        }
        return a.AddIndex < b.AddIndex;
    });
}

std::span<const DrawVertex> DrawList::Vertices(const DrawItem& item) const {
    // Widened to size_t so that the sum can't wrap in 32 bits. A range past the end, as with an
    // item of a longer list, gives an empty span.
    if (size_t(item.FirstVertex) + item.VertexCount > m_Vertices.size()) {
        return {};
    }
    return {m_Vertices.data() + item.FirstVertex, item.VertexCount};
}

std::span<const uint32_t> DrawList::Indices(const DrawItem& item) const {
    if (size_t(item.FirstIndex) + item.IndexCount > m_Indices.size()) {
        return {};
    }
    return {m_Indices.data() + item.FirstIndex, item.IndexCount};
}

// Order counts: items are compared position by position, and so are the arrays. Key and AddIndex
// are left out, so different keys that lead to the same order still compare equal.
bool DrawList::SameAs(const DrawList& other) const {
    if (m_Width != other.m_Width || m_Height != other.m_Height || !(m_Clear == other.m_Clear) ||
        m_Items.size() != other.m_Items.size() || m_Vertices.size() != other.m_Vertices.size() ||
        m_Indices.size() != other.m_Indices.size()) {
        return false;
    }
    for (size_t i = 0; i < m_Items.size(); ++i) {
        const DrawItem& a = m_Items[i];
        const DrawItem& b = other.m_Items[i];
        // A missing texture counts as id 0. The version noted when the item was added is compared
        // too, so a texture whose Version has changed since makes the lists differ.
        const uint64_t idA = a.Tex ? a.Tex->Id : 0;
        const uint64_t idB = b.Tex ? b.Tex->Id : 0;
        if (idA != idB || a.TexVersion != b.TexVersion || !(a.Tint == b.Tint) || a.HasClip != b.HasClip ||
            (a.HasClip && !(a.Clip == b.Clip)) || a.FirstVertex != b.FirstVertex || a.VertexCount != b.VertexCount ||
            a.FirstIndex != b.FirstIndex || a.IndexCount != b.IndexCount) {
            return false;
        }
    }
    // The sizes were found equal above, which these calls rely on: they take no end for the second
    // range.
    return std::equal(m_Vertices.begin(), m_Vertices.end(), other.m_Vertices.begin()) &&
           std::equal(m_Indices.begin(), m_Indices.end(), other.m_Indices.begin());
}

// Unlike SameAs, ignores where the geometry starts, so an item still matches after others were
// added before it. This works because indices are relative to the item.
bool DrawList::SameItem(const DrawItem& a, const DrawList& other, const DrawItem& b) const {
    const uint64_t idA = a.Tex ? a.Tex->Id : 0;
    const uint64_t idB = b.Tex ? b.Tex->Id : 0;
    if (idA != idB || a.TexVersion != b.TexVersion || !(a.Tint == b.Tint) || a.HasClip != b.HasClip ||
        (a.HasClip && !(a.Clip == b.Clip)) || a.VertexCount != b.VertexCount || a.IndexCount != b.IndexCount) {
        return false;
    }
    const auto va = Vertices(a), vb = other.Vertices(b);
    const auto ia = Indices(a), ib = other.Indices(b);
    // Sizes are tested again because a slice that doesn't fit its list comes back empty whatever
    // the item's count says.
    return va.size() == vb.size() && ia.size() == ib.size() && std::equal(va.begin(), va.end(), vb.begin()) &&
           std::equal(ia.begin(), ia.end(), ib.begin());
}

Rect DrawList::Bounds(const DrawItem& item) const {
    const auto vertices = Vertices(item);
    if (vertices.empty()) {
        return {};
    }
    // Starts from the first vertex, not from zero, which would stretch the box to the origin.
    // Corners from (2, 3) to (5, 7) give {2, 3, 3, 4}.
    float x0 = vertices[0].Position.x, x1 = x0, y0 = vertices[0].Position.y, y1 = y0;
    for (const DrawVertex& v : vertices) {
        x0 = std::min(x0, v.Position.x);
        x1 = std::max(x1, v.Position.x);
        y0 = std::min(y0, v.Position.y);
        y1 = std::max(y1, v.Position.y);
    }
    Rect r{x0, y0, x1 - x0, y1 - y0};
    // Only the part inside the clip can show, so the box is cut down to it.
    if (item.HasClip) {
        r = r.Intersect(item.Clip);
    }
    return r;
}

} // namespace engine
