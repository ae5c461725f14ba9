// Ray casts over the scenes' colliders, ordered by distance and then by drawing order.
#include "engine/physics/Physics2D.h"

#include <cmath>
#include <tuple>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"

namespace engine::Physics2D {
namespace {

// Larger draws later, i.e. on top. Objects without a renderer sort below all that have one.
std::tuple<int, int, int, int> DrawKey(const GameObject& obj) {
    if (const auto* r = obj.GetComponent<SpriteRenderer>()) {
        return {1, SortingLayers::IndexOf(r->SortingLayerName), r->SortingOrder, obj.InstanceId()};
    }
    return {0, 0, 0, obj.InstanceId()};
}

std::vector<BoxCollider2D*> LiveColliders() {
    std::vector<BoxCollider2D*> out;
    Engine* engine = Engine::TryGet();
    if (!engine) {
        return out;
    }
    for (Scene* scene : {&engine->PersistentScene(), &engine->ActiveScene()}) {
        // Only objects active in the hierarchy are collected. The list's order differs from the
        // hierarchy's, but only colliders of one object tie in a cast, and those keep the order
        // they were attached in.
        scene->ForEachTyped<BoxCollider2D>([&out](BoxCollider2D& c) {
            if (c.Enabled && c.Object().ActiveInHierarchy()) {
                out.push_back(&c);
            }
        });
    }
    return out;
}

} // namespace

RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float maxDistance) {
    RaycastHit2D hit;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(direction.x) ||
        !std::isfinite(direction.y) || std::isnan(maxDistance) || maxDistance < 0.0f) {
        return hit;
    }
    float len = direction.Length();
    bool pointQuery = !(len > 1e-12f);
    if (!pointQuery) {
        direction = direction / len;
    }

    BoxCollider2D* best = nullptr;
    float bestDistance = 0.0f;
    std::tuple<int, int, int, int> bestKey;
    for (BoxCollider2D* c : LiveColliders()) {
        float distance = 0.0f;
        if (pointQuery) {
            if (!c->OverlapPoint(origin)) {
                continue;
            }
        } else {
            auto t = c->IntersectRay(origin, direction, maxDistance);
            if (!t) {
                continue;
            }
            distance = *t;
        }
        auto key = DrawKey(c->Object());
        if (!best || distance < bestDistance || (distance == bestDistance && key > bestKey)) {
            best = c;
            bestDistance = distance;
            bestKey = key;
        }
    }
    if (best) {
        hit.Collider = best;
        hit.Object = &best->Object();
        hit.Tag = best->Object().Tag();
        hit.Distance = bestDistance;
        hit.Point = pointQuery ? origin : origin + direction * bestDistance;
    }
    return hit;
}

RaycastHit2D OverlapPoint(Vec2 point) {
    return Raycast(point, {0.0f, 0.0f});
}

} // namespace engine::Physics2D
