// Record methods that touch scene objects.
#include "game/core/Component/Records.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/spawn/PrefabHelper.h"

namespace KeloPuzzle::Component {

void Brick::SetActive(bool isActive) {
    if (obj) {
        obj->SetActive(isActive);
    }
}

int Brick::DestroyBrick(bool isAddScore, int ratioAddScore) {
    int points = 0;
    if (isAddScore) {
        Player& player = Components::Player();
        points = ratioAddScore * (size + 1);
        if (player.combo > 1) {
            points *= player.combo;
        }
        player.score += points;
    }
    if (sprDead != nullptr) {
        sprDead->Object().SetActive(false);
    }
    for (engine::GameObject* effect : effects) {
        if (effect == nullptr) {
            continue;
        }
        // The effect's record goes with it: a pooled effect object comes back under the same id
        // for the next electro brick, and a record left behind would point at this freed brick.
        Components::MapEffect().Remove(effect->InstanceId());
        PrefabHelper::Destroy(effect);
    }
    effects.clear();
    effectsPos.clear();
    Systems::Grid().SetEmptyGrid(*this);
    PrefabHelper::Destroy(obj);
    Components::MapBrick().Remove(id);
    return points;
}

} // namespace KeloPuzzle::Component
