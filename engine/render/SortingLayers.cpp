// Sorting layer registry.
#include "engine/render/SortingLayers.h"

#include <algorithm>

namespace engine::SortingLayers {
namespace {
// Built on the first call, so lookups work before any Set.
std::vector<std::string>& List() {
    static std::vector<std::string> list{"Default"};
    return list;
}
} // namespace

void Set(std::vector<std::string> names) {
    // A "Default" already listed keeps its place: after {"Back", "Default"}, IndexOf gives 1 for
    // unknown names and 0 for "Back".
    if (std::find(names.begin(), names.end(), "Default") == names.end()) {
        names.insert(names.begin(), "Default");
    }
    List() = std::move(names);
}

const std::vector<std::string>& All() {
    return List();
}

int IndexOf(const std::string& name) {
    const auto& l = List();
    // The first match wins, so a repeated name counts at its earliest position.
    auto it = std::find(l.begin(), l.end(), name);
    if (it == l.end()) {
        it = std::find(l.begin(), l.end(), "Default");
    }
    return it == l.end() ? 0 : int(it - l.begin());
}

} // namespace engine::SortingLayers
