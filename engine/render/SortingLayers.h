// The ordered list of sorting layer names: a layer later in the list draws over earlier ones.
#pragma once

#include <string>
#include <vector>

namespace engine::SortingLayers {

/// Replaces the list ("Default" is kept first when missing).
void Set(std::vector<std::string> names);
const std::vector<std::string>& All();
/// Position of the layer in the list; an unknown name counts as "Default" (0).
int IndexOf(const std::string& name);

} // namespace engine::SortingLayers
