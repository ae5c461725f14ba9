// Lookups of the data records.
#include "game/core/Data/DataRecords.h"

#include "engine/core/Assert.h"

namespace KeloPuzzle {

// Scans in list order and returns the first match. The pointer refers into notices, so it holds
// only until that list changes.
const std::string* StringData::NoticeText(std::string_view key) const {
    for (const auto& [name, text] : notices) {
        if (name == key) {
            return &text;
        }
    }
    return nullptr;
}

engine::GameObject* PrefabsData::GetPrefabBySize(int size) const {
    switch (size) {
    case 0:
        return brickSmall;
    case 1:
        return brickMedium;
    case 2:
        return brickWide;
    default:
        return brickLarge;
    }
}

engine::GameObject* PrefabsData::GetPrefabSubBrickBySize(int size) const {
    switch (size) {
    case 0:
        return subBrickSmall;
    case 1:
        return subBrickMedium;
    case 2:
        return subBrickWide;
    default:
        return subBrickLarge;
    }
}

engine::GameObject* PrefabsData::GetBrickBySize3D(int size) const {
    switch (size) {
    case 0:
        return brickSmall3D;
    case 1:
        return brickMedium3D;
    case 2:
        return brickWide3D;
    default:
        return brickLarge3D;
    }
}

// Unlike the lookups by switch above, a size out of range does not end at the large entry: it
// asserts and, where execution goes on, gives null.
engine::GameObject* PrefabsData::GetLightningBySize(int size) const {
    TILEWISE_ASSERT(size >= 0 && size < int(lightnings.size()), "no lightning template for that brick size");
    if (size < 0 || size >= int(lightnings.size())) {
        return nullptr;
    }
    return lightnings[size_t(size)];
}

namespace {
// Wraps a large index round the list: with 5 sprites, index 7 gives 7 % 5 = 2. An empty list must
// be caught first because the modulo would divide by zero, and a negative index because the cast
// would turn it into a huge number.
engine::SpritePtr Wrapped(const std::vector<engine::SpritePtr>& list, int index) {
    TILEWISE_ASSERT(!list.empty() && index >= 0, "a sprite list must not be empty");
    if (list.empty() || index < 0) {
        return nullptr;
    }
    return list[size_t(index) % list.size()];
}
} // namespace

engine::SpritePtr HintData::GetHintSprBySize(int size) const {
    return Wrapped(HintSprs, size);
}
engine::SpritePtr HintData::GetArrowSprByColor(int colorID) const {
    return Wrapped(ArrowSprs, colorID);
}
// With delays {3, 8}, group 1 gives 8, while groups 2 and -1 give HintDelayTime.
float HintData::DelayForGroup(int group) const {
    return group >= 0 && size_t(group) < HintDelayByGroup.size() ? HintDelayByGroup[size_t(group)] : HintDelayTime;
}

} // namespace KeloPuzzle
