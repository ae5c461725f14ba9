// Frame building: scene walk, sprite quads through the main camera, masks, sources, sort, change check.
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameDiff.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteGeometry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

bool Finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

bool Overlaps(const Rect& a, const Rect& b) {
    Rect i = a.Intersect(b);
    return i.w > 0.0f && i.h > 0.0f;
}

} // namespace

void RenderSystem::SetBackend(RenderBackend* backend) {
    m_Backend = backend;
    m_PendingPresent = true;
}

int RenderSystem::AddDrawSource(DrawSource source) {
    int id = m_NextSourceId++;
    m_Sources.push_back({id, std::move(source)});
    return id;
}

void RenderSystem::RemoveDrawSource(int id) {
    for (auto it = m_Sources.begin(); it != m_Sources.end(); ++it) {
        if (it->Id == id) {
            if (m_RunningSources) {
                // A source may remove itself (or another) while the sources run: compact later.
                it->Fn = nullptr;
            } else {
                m_Sources.erase(it);
            }
            return;
        }
    }
}

void RenderSystem::Render() {
    BuildFrame();
    if (m_Backend && (m_PendingPresent || m_Backend->NeedsRedraw())) {
        m_Backend->Present(m_Frame);
        ++m_FramesPresented;
        m_PendingPresent = false;
    }
}

void RenderSystem::BuildFrame() {
    Build(m_Building);
    ++m_FramesBuilt;
    m_LastChangeAmbient = false;
    m_AmbientRate = 0.0f;
    if (!m_HasFrame) {
        m_PendingPresent = true;
    } else {
        FrameDiff diff;
        DiffFrames(m_Frame, m_Building, diff, false);
        if (!diff.Same) {
            m_PendingPresent = true;
            m_LastChangeAmbient = diff.AmbientOnly;
            m_AmbientRate = diff.AmbientRate;
        }
    }
    std::swap(m_Frame, m_Building);
    m_HasFrame = true;
}

// [SECTION] Building

void RenderSystem::Collect(const Scene& scene) {
    // The scene's typed lists hold every renderer and mask, active or not: an object is drawn when
    // it and all its parents are active.
    scene.ForEachTyped<SpriteRenderer>([this](const SpriteRenderer& r) {
        if (r.Enabled && r.Object().ActiveInHierarchy()) {
            m_Renderers.push_back(&r);
        }
    });
    if (!m_Mask) {
        scene.ForEachTyped<SpriteMask>([this](const SpriteMask& m) {
            if (!m_Mask && m.Enabled && m.Object().ActiveInHierarchy()) {
                m_Mask = &m;
            }
        });
    }
}

void RenderSystem::Build(DrawList& list) {
    const Camera* cam = Camera::Main();
    m_View = RenderView{};
    m_View.Cam = cam;
    m_View.Width = Screen::Width();
    m_View.Height = Screen::Height();
    list.Reset(m_View.Width, m_View.Height, cam ? cam->Background : Color::Black());

    if (cam) {
        m_View.World = cam->WorldView();
        m_Renderers.clear();
        m_Mask = nullptr;
        if (Engine* engine = Engine::TryGet()) {
            for (Scene* scene : {&engine->ActiveScene(), &engine->PersistentScene()}) {
                Collect(*scene);
            }
        }
        if (m_Mask) {
            m_View.MaskClip = m_View.WorldRectToScreen(m_Mask->WorldRect());
        }
        for (const SpriteRenderer* r : m_Renderers) {
            AddSprite(list, *r);
        }
        // The pointers are only good for this frame.
        m_Renderers.clear();
        m_Mask = nullptr;
    }

    m_RunningSources = true;
    for (size_t i = 0; i < m_Sources.size(); ++i) {
        if (m_Sources[i].Fn) {
            m_Sources[i].Fn(list, m_View);
        }
    }
    m_RunningSources = false;
    std::erase_if(m_Sources, [](const Source& s) { return !s.Fn; });

    list.Sort();
}

void RenderSystem::AddSprite(DrawList& list, const SpriteRenderer& r) {
    // Not `> 0` negated: a NaN alpha is skipped too.
    if (!r.Sprite || !(r.Tint.a > 0.0f)) {
        return;
    }
    SpriteQuad quad;
    if (!BuildSpriteQuad(*r.Sprite, r.Size, r.FlipX, r.FlipY, quad)) {
        return;
    }
    const Mat4 world = r.GetTransform().LocalToWorld();
    Vec2 screen[4];
    for (int i = 0; i < 4; ++i) {
        screen[i] = m_View.WorldToScreen(world.TransformPoint(quad.Corners[i]));
    }
    const Rect bounds = BoundsOf(screen);
    // Degenerate quads (zero scale, seen edge-on) cover no pixel.
    if (!Finite(bounds) || !(bounds.w > 0.0f) || !(bounds.h > 0.0f) || !m_View.OnScreen(bounds)) {
        return;
    }
    const Rect* clip = nullptr;
    if (r.Mask == MaskInteraction::VisibleInsideMask) {
        // Inside no mask is nowhere: without an active mask the sprite is hidden.
        if (!m_View.MaskClip || !Overlaps(bounds, *m_View.MaskClip)) {
            return;
        }
        clip = &*m_View.MaskClip;
    }

    // Creation order: ids grow with every new object; a component's place on its object breaks ties.
    const GameObject& object = r.Object();
    uint64_t slot = 0;
    const auto& components = object.Components();
    for (size_t i = 0; i < components.size(); ++i) {
        if (components[i].get() == &r) {
            slot = i;
            break;
        }
    }
    DrawKey key{DrawPass::World, SortingLayers::IndexOf(r.SortingLayerName), r.SortingOrder,
                (uint64_t(uint32_t(object.InstanceId())) << 16) | (slot & 0xFFFF)};
    list.AddQuad(r.Sprite->Tex, screen, quad.Uvs, r.Tint, key, clip).AmbientRate = r.AmbientRate;
}

} // namespace engine
