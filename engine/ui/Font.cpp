// The process-wide text rasteriser slot.
#include "engine/ui/Font.h"

namespace engine::Fonts {
namespace {
std::shared_ptr<FontRasterizer>& Slot() {
    static std::shared_ptr<FontRasterizer> slot;
    return slot;
}
} // namespace

void SetRasterizer(std::shared_ptr<FontRasterizer> rasterizer) {
    Slot() = std::move(rasterizer);
}

FontRasterizer* Rasterizer() {
    return Slot().get();
}

} // namespace engine::Fonts
