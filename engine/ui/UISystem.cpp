// The UI pass of each frame: canvas layout, pointer dispatch to buttons, and drawing of the canvases.
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderView.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteGeometry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIImageGeometry.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIRectMask.h"
#include "engine/ui/UIText.h"

namespace engine {
namespace {

// [SECTION] Projection of canvases onto the screen

struct Projection {
    bool HasCamera = false;
    Rect World;
    int Width = 0;
    int Height = 0;
};

Projection CurrentProjection() {
    Projection p;
    p.Width = Screen::Width();
    p.Height = Screen::Height();
    if (const Camera* cam = Camera::Main()) {
        p.HasCamera = true;
        p.World = cam->WorldView();
    }
    return p;
}

Projection ProjectionOf(const RenderView& view) {
    return {view.Cam != nullptr, view.World, view.Width, view.Height};
}

// Where a canvas's local units land on the screen, and how its items sort.
struct CanvasFrame {
    Mat4 Root;
    float PixelsPerUnit = 1.0f;
    DrawPass Pass = DrawPass::Overlay;
    int Layer = 0;
    int Order = 0;
};

bool FrameOf(Canvas& canvas, const Projection& proj, CanvasFrame& out) {
    out.Order = canvas.SortingOrder;
    if (canvas.RenderMode == CanvasRenderMode::ScreenSpaceOverlay) {
        const float f = canvas.ScaleFactor();
        const Vec2 size = canvas.Size();
        const UIRect* rect = canvas.RootRect();
        const Vec2 pivot = rect ? rect->Pivot() : Vec2{0.5f, 0.5f};
        out.Root = Mat4::TRS({pivot.x * size.x * f, pivot.y * size.y * f, 0.0f}, Quat{}, {f, f, 1.0f});
        out.PixelsPerUnit = f;
        out.Pass = DrawPass::Overlay;
        out.Layer = 0;
        return true;
    }
    // A world-space canvas shows through the main camera only, like the sprites around it.
    if (!proj.HasCamera || !(proj.World.w > 0.0f) || !(proj.World.h > 0.0f)) {
        return false;
    }
    const float sx = float(proj.Width) / proj.World.w, sy = float(proj.Height) / proj.World.h;
    const Mat4 toScreen = Mat4::TRS({-proj.World.x * sx, -proj.World.y * sy, 0.0f}, Quat{}, {sx, sy, 1.0f});
    out.Root = toScreen * canvas.GetTransform().LocalToWorld();
    out.PixelsPerUnit = std::sqrt(out.Root.m[0] * out.Root.m[0] + out.Root.m[1] * out.Root.m[1]);
    out.Pass = DrawPass::World;
    out.Layer = SortingLayers::IndexOf(canvas.SortingLayerName);
    return std::isfinite(out.PixelsPerUnit) && out.PixelsPerUnit > 0.0f;
}

Vec2 Apply(const Mat4& m, Vec2 p) {
    return m.TransformPoint({p.x, p.y, 0.0f}).XY();
}

// Screen point back to an element's local units through the 2D part of its matrix.
bool Unapply(const Mat4& m, Vec2 screen, Vec2& local) {
    const float a = m.m[0], b = m.m[1], c = m.m[4], d = m.m[5];
    const float det = a * d - b * c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) {
        return false;
    }
    const float x = screen.x - m.m[12], y = screen.y - m.m[13];
    local = {(d * x - c * y) / det, (a * y - b * x) / det};
    return std::isfinite(local.x) && std::isfinite(local.y);
}

bool Finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

Rect ScreenBounds(const Mat4& m, const Rect& r) {
    const Vec2 corners[4] = {Apply(m, {r.x, r.y}), Apply(m, {r.x + r.w, r.y}), Apply(m, {r.x + r.w, r.y + r.h}),
                             Apply(m, {r.x, r.y + r.h})};
    return BoundsOf(corners);
}

// [SECTION] Tree walk

struct Clip {
    bool Has = false;
    Rect Area;
};

// Visits the enabled graphics of an active UI tree in draw order (parents before children, siblings
// in order) with the matrix from their local units to screen pixels and the clip in force.
// The object's parts come from its typed list, not from asking each component its type.
template <class F> void VisitTree(GameObject& object, const Mat4& m, Clip clip, F& visit) {
    if (UIRect* rect = object.FindTyped<UIRect>()) {
        object.ForEachTyped<UIGraphic>([&](UIGraphic& g) {
            if (g.Enabled) {
                visit(g, *rect, m, clip.Has ? &clip.Area : nullptr);
            }
        });
        bool mask = false;
        object.ForEachTyped<UIRectMask>([&](const UIRectMask& k) { mask = mask || k.Enabled; });
        if (mask) {
            object.MarkPointerTarget(); // what it clips takes the pointer where it lets it through
            const Rect area = ScreenBounds(m, rect->LocalRect());
            clip.Area = clip.Has ? clip.Area.Intersect(area) : area;
            clip.Has = true;
        }
    }
    for (Transform* child : object.GetTransform().Children()) {
        GameObject& o = child->Object();
        if (o.ActiveSelf() && !o.IsDestroyed()) {
            VisitTree(o, m * child->LocalMatrix(), clip, visit);
        }
    }
}

/// The active and the persistent scene (either may be null).
using Scenes = std::array<const Scene*, 2>;

/// The words a layout and a pointer walk both start from: each scene with its count of the
/// changes that matter (`changes`), the screen's size and the main camera's view.
Scenes CaptureScenesAndView(std::vector<uint64_t>& out, uint64_t (Scene::*changes)() const) {
    auto bits = [](float v) { return uint64_t(std::bit_cast<uint32_t>(v)); };
    Engine* engine = Engine::TryGet();
    const Scenes scenes = {engine ? &engine->ActiveScene() : nullptr, engine ? &engine->PersistentScene() : nullptr};
    for (const Scene* scene : scenes) {
        out.push_back(uint64_t(reinterpret_cast<uintptr_t>(scene)));
        out.push_back(scene ? (scene->*changes)() : 0);
    }
    out.push_back((uint64_t(uint32_t(Screen::Width())) << 32) | uint32_t(Screen::Height()));
    const Camera* cam = Camera::Main();
    out.push_back(uint64_t(reinterpret_cast<uintptr_t>(cam)));
    if (cam) {
        const Rect view = cam->WorldView();
        out.push_back((bits(view.x) << 32) | bits(view.y));
        out.push_back((bits(view.w) << 32) | bits(view.h));
    }
    return scenes;
}

} // namespace

void UISystem::FitTree(GameObject& object) {
    object.ForEachTyped<AspectRatioFitter>([](AspectRatioFitter& f) {
        if (f.Enabled) {
            f.Fit();
        }
    });
    for (Transform* child : object.GetTransform().Children()) {
        if (child->Object().ActiveSelf() && !child->Object().IsDestroyed()) {
            FitTree(child->Object());
        }
    }
}

namespace {

// [SECTION] Drawing helpers

void AddTextQuad(DrawList& list, const TexturePtr& tex, const Mat4& m, Vec2 origin, Vec2 size, Color tint, DrawKey key,
                 const Rect* clip, float ambientRate) {
    if (!tex || !(tint.a > 0.0f)) {
        return;
    }
    Vec2 corners[4] = {Apply(m, origin), Apply(m, {origin.x + size.x, origin.y}),
                       Apply(m, {origin.x + size.x, origin.y + size.y}), Apply(m, {origin.x, origin.y + size.y})};
    // Unrotated text lands on whole pixels so the glyphs stay sharp.
    if (std::fabs(corners[1].y - corners[0].y) < 1e-3f && std::fabs(corners[3].x - corners[0].x) < 1e-3f) {
        const float dx = std::round(corners[0].x) - corners[0].x;
        const float dy = std::round(corners[0].y) - corners[0].y;
        for (Vec2& c : corners) {
            c += Vec2{dx, dy};
        }
    }
    static constexpr Vec2 Uvs[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    list.AddQuad(tex, corners, Uvs, tint, key, clip).AmbientRate = ambientRate;
}

} // namespace

// [SECTION] Button references

UIButton* UISystem::ButtonRef::Get() const {
    if (!Button) {
        return nullptr;
    }
    GameObject* live = GameObject::FindById(Id);
    if (live != Object || live->Incarnation() != Incarnation || !live->ActiveInHierarchy()) {
        return nullptr;
    }
    return Button;
}

void UISystem::ButtonRef::Set(UIButton* button) {
    Button = button;
    Object = button ? &button->Object() : nullptr;
    Id = button ? Object->InstanceId() : 0;
    Incarnation = button ? Object->Incarnation() : 0;
}

// [SECTION] System

UISystem::UISystem() {
    m_Render = &Engine::Get().System<RenderSystem>();
    m_DrawSource = m_Render->AddDrawSource([this](DrawList& list, const RenderView& view) { Draw(list, view); });
}

UISystem::~UISystem() {
    Engine* engine = Engine::TryGet();
    if (engine && m_Render && engine->FindSystem<RenderSystem>() == m_Render) {
        m_Render->RemoveDrawSource(m_DrawSource);
    }
}

UISystem* UISystem::Find() {
    Engine* engine = Engine::TryGet();
    return engine ? engine->FindSystem<UISystem>() : nullptr;
}

void UISystem::Register(Canvas& canvas) {
    if (std::find(m_Canvases.begin(), m_Canvases.end(), &canvas) == m_Canvases.end()) {
        m_Canvases.push_back(&canvas);
    }
}

void UISystem::Unregister(Canvas& canvas) {
    std::erase(m_Canvases, &canvas);
}

void UISystem::OnSceneUnloading(Scene& scene) {
    std::erase_if(m_Canvases, [&](Canvas* c) { return &c->Object().GetScene() == &scene; });
    m_Sorted.clear();
    m_HasLayout = false;
    m_HasWalk = false;
    m_WalkHit = nullptr;
    m_WalkTargets.clear();
}

UIButton* UISystem::HoveredButton() const {
    return m_Hovered.Get();
}
UIButton* UISystem::PressedButton() const {
    return m_Pressed.Get();
}

// Draw order: world-space canvases (by layer) under screen-space ones, then by sorting order, then
// by when they were enabled.
void UISystem::SortCanvases() {
    m_Sorted.clear();
    for (Canvas* c : m_Canvases) {
        if (c->IsActiveAndEnabled() && c->IsRoot()) {
            m_Sorted.push_back(c);
        }
    }
    auto rank = [](const Canvas* c) {
        const bool overlay = c->RenderMode == CanvasRenderMode::ScreenSpaceOverlay;
        return std::make_tuple(overlay ? 1 : 0, overlay ? 0 : SortingLayers::IndexOf(c->SortingLayerName),
                               c->SortingOrder);
    };
    // An insertion sort: stable like std::stable_sort, without its scratch buffer (a frame in
    // steady state allocates nothing), and quick for the handful of canvases there are.
    for (size_t i = 1; i < m_Sorted.size(); ++i) {
        Canvas* c = m_Sorted[i];
        const auto key = rank(c);
        size_t j = i;
        for (; j > 0 && key < rank(m_Sorted[j - 1]); --j) {
            m_Sorted[j] = m_Sorted[j - 1];
        }
        m_Sorted[j] = c;
    }
}

void UISystem::UpdateLayout() {
    // A layout run over what the last one left finds every size and place as it is: it runs only
    // when something it reads changed since then.
    CaptureLayoutState(m_LayoutScratch);
    if (m_HasLayout && m_LayoutScratch == m_LayoutState) {
        return;
    }
    for (size_t i = 0; i < m_Sorted.size(); ++i) {
        m_Sorted[i]->Refresh();
        FitTree(m_Sorted[i]->Object());
    }
    ++m_Layouts;
    // What the layout itself changed is part of what the next frame compares against.
    CaptureLayoutState(m_LayoutState);
    m_HasLayout = true;
}

// Everything a layout reads, as words to compare: the scenes' fit changes (objects, activation,
// components and rectangle shapes near a canvas, transforms of canvases and fitters and above them), the screen, the
// main camera's view, the canvases in their order with their scalers, and the plain fields of every aspect fitter.
void UISystem::CaptureLayoutState(std::vector<uint64_t>& out) {
    out.clear();
    auto add = [&out](uint64_t word) { out.push_back(word); };
    auto bits = [](float v) { return uint64_t(std::bit_cast<uint32_t>(v)); };
    auto pair = [&](float a, float b) { add((bits(a) << 32) | bits(b)); };
    const Scenes scenes = CaptureScenesAndView(out, &Scene::FitChanges);
    SortCanvases();
    for (Canvas* c : m_Sorted) {
        const Scene& scene = c->Object().GetScene();
        add(uint64_t(reinterpret_cast<uintptr_t>(c)));
        add(uint64_t(c->RenderMode == CanvasRenderMode::ScreenSpaceOverlay));
        if (&scene != scenes[0] && &scene != scenes[1]) {
            add(uint64_t(reinterpret_cast<uintptr_t>(&scene)));
            add(scene.FitChanges());
        }
        if (const CanvasScaler* scaler = c->Object().FindTyped<CanvasScaler>()) {
            add(uint64_t(scaler->Mode) + 1);
            pair(scaler->ScaleFactor, scaler->MatchWidthOrHeight);
            pair(scaler->ReferenceResolution.x, scaler->ReferenceResolution.y);
        } else {
            add(0);
        }
    }
    auto fitters = [&](const Scene& scene) {
        scene.ForEachTyped<AspectRatioFitter>([&](const AspectRatioFitter& f) {
            add((uint64_t(f.Mode) << 33) | (uint64_t(f.Enabled) << 32) | bits(f.AspectRatio));
        });
    };
    for (const Scene* scene : scenes) {
        if (scene) {
            fitters(*scene);
        }
    }
    for (size_t i = 0; i < m_Sorted.size(); ++i) {
        const Scene& scene = m_Sorted[i]->Object().GetScene();
        const bool seen = &scene == scenes[0] || &scene == scenes[1] ||
                          std::any_of(m_Sorted.begin(), m_Sorted.begin() + std::ptrdiff_t(i),
                                      [&](const Canvas* c) { return &c->Object().GetScene() == &scene; });
        if (!seen) {
            fitters(scene);
        }
    }
}

void UISystem::BeforeUpdate() {
    UpdateLayout();
    DispatchPointer();
}

void UISystem::CollectTargets(std::vector<Target>& out) {
    out.clear();
    SortCanvases();
    const Projection proj = CurrentProjection();
    auto visit = [&](UIGraphic& g, const UIRect& rect, const Mat4& m, const Rect* clip) {
        if (g.RaycastTarget) {
            // From now on its moves count as changes of what takes the pointer.
            g.Object().MarkPointerTarget();
            out.push_back({&g, m, clip != nullptr, clip ? *clip : Rect{}, rect.LocalRect()});
        }
    };
    for (Canvas* canvas : m_Sorted) {
        CanvasFrame frame;
        if (FrameOf(*canvas, proj, frame)) {
            VisitTree(canvas->Object(), frame.Root, Clip{}, visit);
        }
    }
}

UIGraphic* UISystem::TopTargetAt(const std::vector<Target>& targets, Vec2 screen) {
    UIGraphic* top = nullptr;
    for (const Target& t : targets) {
        if (t.HasClip && !t.Clip.Contains(screen)) {
            continue;
        }
        Vec2 local;
        if (Unapply(t.ToScreen, screen, local) && t.Local.Contains(local)) {
            top = t.Graphic; // later in draw order is on top
        }
    }
    return top;
}

UIGraphic* UISystem::RaycastAt(Vec2 screen) {
    std::vector<Target> targets;
    CollectTargets(targets);
    return TopTargetAt(targets, screen);
}

UIButton* UISystem::ButtonOf(UIGraphic* graphic) {
    if (!graphic) {
        return nullptr;
    }
    // The touch goes to the nearest button at or above the element, within its canvas.
    for (Transform* t = &graphic->GetTransform(); t; t = t->Parent()) {
        if (auto* button = t->Object().FindTyped<UIButton>()) {
            return button;
        }
        if (auto* canvas = t->Object().FindTyped<Canvas>(); canvas && canvas->IsRoot()) {
            break;
        }
    }
    return nullptr;
}

// Everything a pointer walk reads, as words to compare: the scenes' pointer changes (objects,
// activation, components, rectangle shapes near a canvas, transforms at or above what takes the
// pointer), the screen, the main camera's view, the canvases in their order, and the switches of
// every graphic and mask that are plain fields.
void UISystem::CapturePointerState(std::vector<uint64_t>& out) {
    out.clear();
    auto add = [&out](uint64_t word) { out.push_back(word); };
    auto bits = [](float v) { return uint64_t(std::bit_cast<uint32_t>(v)); };
    const Scenes scenes = CaptureScenesAndView(out, &Scene::PointerChanges);
    SortCanvases();
    for (Canvas* c : m_Sorted) {
        add(uint64_t(reinterpret_cast<uintptr_t>(c)));
        add((uint64_t(c->RenderMode == CanvasRenderMode::ScreenSpaceOverlay) << 63) |
            (uint64_t(uint32_t(SortingLayers::IndexOf(c->SortingLayerName))) << 32) | uint32_t(c->SortingOrder));
        add(bits(c->ScaleFactor()));
    }
    // Two bits a graphic and one a mask, in the lists' order (which only a change reorders).
    uint64_t word = 0;
    int used = 0;
    auto flag = [&](bool on) {
        word = (word << 1) | uint64_t(on);
        if (++used == 64) {
            add(word);
            word = 0;
            used = 0;
        }
    };
    for (const Scene* scene : scenes) {
        if (!scene) {
            continue;
        }
        scene->ForEachTyped<UIGraphic>([&](const UIGraphic& g) {
            flag(g.Enabled);
            flag(g.RaycastTarget);
        });
        scene->ForEachTyped<UIRectMask>([&](const UIRectMask& m) { flag(m.Enabled); });
    }
    add(word);
    add(uint64_t(used));
}

void UISystem::DispatchPointer() {
    const Vec2 pointer = Input::MousePosition();
    CapturePointerState(m_StateScratch);
    UIGraphic* hit = nullptr;
    if (m_HasWalk && m_StateScratch == m_WalkState) {
        // The same UI: the targets the last walk found, where it found them.
        hit = pointer == m_WalkPointer ? m_WalkHit : TopTargetAt(m_WalkTargets, pointer);
    } else {
        CollectTargets(m_WalkTargets);
        hit = TopTargetAt(m_WalkTargets, pointer);
        ++m_Walks;
        m_HasWalk = true;
        std::swap(m_WalkState, m_StateScratch);
    }
    m_WalkPointer = pointer;
    m_WalkHit = hit;
    m_PointerOverUI = hit != nullptr;
    ButtonRef over;
    over.Set(ButtonOf(hit));

    // Enter and exit. Handlers may change the UI: every use goes through a checked reference.
    // A hovered button that went away (hidden, destroyed, recycled) counts as left.
    const bool same = over.Button == m_Hovered.Button && over.Id == m_Hovered.Id &&
                      over.Incarnation == m_Hovered.Incarnation && (!over.Button || m_Hovered.Get());
    if (!same) {
        ButtonRef left = m_Hovered;
        m_Hovered = over;
        if (GameObject::FindById(left.Id) == left.Object && left.Button) {
            left.Button->m_Hovered = false;
        }
        if (UIButton* b = left.Get(); b && b->Interactable) {
            b->OnPointerExit.Invoke();
        }
        if (UIButton* b = over.Get()) {
            b->m_Hovered = true;
            if (b->Interactable) {
                b->OnPointerEnter.Invoke();
            }
        }
    }

    if (Input::GetMouseButtonDown(0)) {
        if (UIButton* b = m_Pressed.Get()) {
            b->m_Pressed = false; // a press whose release we never saw
        }
        m_Pressed.Set(nullptr);
        if (UIButton* b = over.Get(); b && b->Interactable) {
            m_Pressed = over;
            b->m_Pressed = true;
            b->OnPointerDown.Invoke();
        }
    }

    if (Input::GetMouseButtonUp(0)) {
        ButtonRef pressed = m_Pressed;
        m_Pressed.Set(nullptr);
        if (GameObject::FindById(pressed.Id) == pressed.Object && pressed.Button) {
            pressed.Button->m_Pressed = false;
        }
        if (UIButton* b = pressed.Get(); b && b->Interactable) {
            b->OnPointerUp.Invoke();
        }
        // A click is a release over the button the press went down on.
        UIButton* b = pressed.Get();
        if (b && b->Interactable && over.Get() == b) {
            b->OnClick.Invoke();
        }
    }
}

// [SECTION] Drawing

void UISystem::Draw(DrawList& list, const RenderView& view) {
    SortCanvases();
    const Projection proj = ProjectionOf(view);
    uint64_t sequence = 0;
    int count = 0;
    UIMesh mesh;
    std::array<DrawVertex, UIMesh::MaxVertices> vertices;

    for (Canvas* canvas : m_Sorted) {
        CanvasFrame frame;
        if (!FrameOf(*canvas, proj, frame)) {
            continue;
        }
        auto visit = [&](UIGraphic& g, const UIRect& rect, const Mat4& m, const Rect* clip) {
            const DrawKey key{frame.Pass, frame.Layer, frame.Order, sequence++};
            if (!(g.Tint.a > 0.0f)) {
                return;
            }
            const Rect local = rect.LocalRect();
            const Rect bounds = ScreenBounds(m, local);
            if (!Finite(bounds) || !view.OnScreen(bounds) || (clip && !(bounds.Intersect(*clip).w > 0.0f))) {
                return;
            }
            if (g.Kind() == UIGraphicKind::Image) {
                auto* image = static_cast<UIImage*>(&g);
                if (!BuildImageMesh(*image, local, mesh)) {
                    return;
                }
                for (uint32_t i = 0; i < mesh.VertexCount; ++i) {
                    vertices[i] = {Apply(m, mesh.Positions[i]), mesh.Uvs[i], Color::White()};
                }
                TexturePtr tex = image->Sprite ? image->Sprite->Tex : nullptr;
                list.AddMesh(std::move(tex), std::span<const DrawVertex>(vertices.data(), mesh.VertexCount),
                             std::span<const uint32_t>(mesh.Indices.data(), mesh.IndexCount), g.Tint, key, clip)
                    .AmbientRate = g.AmbientRate;
                ++count;
            } else if (g.Kind() == UIGraphicKind::Text) {
                auto* text = static_cast<UIText*>(&g);
                const float ppu = frame.PixelsPerUnit;
                if (!text->Prepare(ppu, local.w)) {
                    return;
                }
                const Texture& glyphs = *text->GlyphTexture();
                const Vec2 size{float(glyphs.Width) / ppu, float(glyphs.Height) / ppu};
                Vec2 origin{local.x, local.y};
                if (text->AlignH == TextAlignH::Center) {
                    origin.x += (local.w - size.x) * 0.5f;
                } else if (text->AlignH == TextAlignH::Right) {
                    origin.x += local.w - size.x;
                }
                if (text->AlignV == TextAlignV::Middle) {
                    origin.y += (local.h - size.y) * 0.5f;
                } else if (text->AlignV == TextAlignV::Top) {
                    origin.y += local.h - size.y;
                }
                if (text->Shadow) {
                    const Color c = text->ShadowColor.WithAlpha(text->ShadowColor.a * g.Tint.a);
                    AddTextQuad(list, text->GlyphTexture(), m, origin + text->ShadowOffset, size, c, key, clip,
                                g.AmbientRate);
                }
                if (const TexturePtr& outline = text->OutlineTexture()) {
                    const float o = float(text->PreparedOutlinePixels()) / ppu;
                    const Color c = text->OutlineColor.WithAlpha(text->OutlineColor.a * g.Tint.a);
                    AddTextQuad(list, outline, m, origin - Vec2{o, o},
                                {float(outline->Width) / ppu, float(outline->Height) / ppu}, c, key, clip,
                                g.AmbientRate);
                }
                AddTextQuad(list, text->GlyphTexture(), m, origin, size, g.Tint, key, clip, g.AmbientRate);
                ++count;
            }
        };
        VisitTree(canvas->Object(), frame.Root, Clip{}, visit);
    }
    m_LastDrawCount = count;
}

// [SECTION] Shortcuts

namespace UI {
bool IsPointerOverUI() {
    const UISystem* ui = UISystem::Find();
    return ui && ui->IsPointerOverUI();
}

bool BlocksPointer(Vec2 screen) {
    UISystem* ui = UISystem::Find();
    return ui && ui->BlocksPointer(screen);
}
} // namespace UI

} // namespace engine
