// The store of game state: three singleton records and the per-object component maps.
#pragma once

#include <memory>
#include <vector>

#include "game/core/Component/Records.h"
#include "game/core/ComponentMap.h"

namespace KeloPuzzle {

/// Initialised once, on first use: the maps in the order MapGrid, MapBrick, MapDestroy,
/// MapDestroy3D, MapEffect, then Board, GamePlay and Player. They live as long as the process.
class Components {
public:
    static Component::Board& Board() { return S().m_Board; }
    static Component::GamePlay& GamePlay() { return S().m_GamePlay; }
    static Component::Player& Player() { return S().m_Player; }
    static ComponentMap<Component::Grid>& MapGrid() { return *S().m_MapGrid; }
    static ComponentMap<Component::Brick>& MapBrick() { return *S().m_MapBrick; }
    static ComponentMap<Component::BrickDestroy>& MapDestroy() { return *S().m_MapDestroy; }
    static ComponentMap<Component::BrickDestroy3D>& MapDestroy3D() { return *S().m_MapDestroy3D; }
    static ComponentMap<Component::Effect>& MapEffect() { return *S().m_MapEffect; }

    /// Removes objID from every map, in creation order. Ids in no map change nothing.
    static void Remove(int objID) {
        for (IComponentMap* map : S().s_ListMap) {
            map->Remove(objID);
        }
    }

    /// Replaces the whole store with a fresh one. Only for test harnesses between cases.
    static void Reset() { Holder() = std::make_unique<Store>(); }

private:
    struct Store {
        std::vector<IComponentMap*> s_ListMap;
        std::unique_ptr<ComponentMap<Component::Grid>> m_MapGrid = NewMap<Component::Grid>(s_ListMap);
        std::unique_ptr<ComponentMap<Component::Brick>> m_MapBrick = NewMap<Component::Brick>(s_ListMap);
        std::unique_ptr<ComponentMap<Component::BrickDestroy>> m_MapDestroy =
            NewMap<Component::BrickDestroy>(s_ListMap);
        std::unique_ptr<ComponentMap<Component::BrickDestroy3D>> m_MapDestroy3D =
            NewMap<Component::BrickDestroy3D>(s_ListMap);
        std::unique_ptr<ComponentMap<Component::Effect>> m_MapEffect = NewMap<Component::Effect>(s_ListMap);
        Component::Board m_Board;
        Component::GamePlay m_GamePlay;
        Component::Player m_Player;
    };

    template <class T> static std::unique_ptr<ComponentMap<T>> NewMap(std::vector<IComponentMap*>& list) {
        auto map = std::make_unique<ComponentMap<T>>();
        list.push_back(map.get());
        return map;
    }

    static std::unique_ptr<Store>& Holder() {
        static std::unique_ptr<Store> store;
        return store;
    }
    static Store& S() {
        auto& h = Holder();
        if (!h) {
            h = std::make_unique<Store>();
        }
        return *h;
    }
};

} // namespace KeloPuzzle
