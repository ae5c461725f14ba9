// The game scene's configuration, owned by one component on the hub's object: the ten data records,
// the game's events and the drawn art that the records' sprites come from.
#pragma once

#include <array>
#include <memory>

#include "engine/scene/Component.h"
#include "game/art/GameArt.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/EventObject.h"

namespace KeloPuzzle {

class GameDataHolder : public engine::Component {
public:
    BoardData Board;
    BrickData Brick;
    PrefabsData Prefabs;
    SpawnData Spawn;
    GamePlayData GamePlay;
    StringData Strings;
    SpriteData Sprites;
    EffectData Effects;
    TutorialData Tutorial;
    HintData Hint;

    GameArt Art;
    EventsList Events;
    /// The thirteen events, in EventsList's field order.
    std::array<std::unique_ptr<EventObject>, 13> EventObjects;

    GameDataHolder();
    /// The configuration is not copied with its object: a clone gets empty records.
    std::unique_ptr<engine::Component> CloneComponent() const override { return std::make_unique<GameDataHolder>(); }
};

} // namespace KeloPuzzle
