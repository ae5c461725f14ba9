// The object pool as the game uses it: prepare clones of a template, take one, give it back.
#pragma once

namespace engine {
class GameObject;
}

namespace KeloPuzzle {

class PrefabHelper {
public:
    /// Prepares `count` inactive clones of the template; a missing template logs "prefab is null".
    static void SetUpPrefab(const engine::GameObject* prefab, int count);
    /// An idle clone made active again, else a new clone; null for a missing template.
    static engine::GameObject* Clone(const engine::GameObject* prefab);
    /// Returns the object to its pool (an object that came from no pool is destroyed).
    static void Destroy(engine::GameObject* obj);
    /// Returns the object to its pool `delay` seconds of game time later, unless it went back
    /// (and was maybe handed out again) meanwhile.
    static void DestroyLater(engine::GameObject* obj, float delay);
    /// Returns at once every object still waiting for its DestroyLater. Whoever kills every tween
    /// calls it first: the waits are tweens, and a killed one would never give its object back.
    static void DestroyPending();
};

} // namespace KeloPuzzle
