// Event identities.
#include "game/core/EventObject.h"

#include <atomic>

namespace KeloPuzzle {

EventObject::EventObject(std::string name) : m_Name(std::move(name)) {
    // Events are assets, not scene objects; they count downwards so no id meets a scene object's.
    static std::atomic<int> s_NextId{-1};
    m_Id = s_NextId.fetch_sub(1);
}

} // namespace KeloPuzzle
