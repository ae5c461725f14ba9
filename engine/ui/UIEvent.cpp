// Subscription lists that tolerate changes from inside their own handlers.
#include "engine/ui/UIEvent.h"

#include <algorithm>

namespace engine {

int UIEvent::Add(Handler handler) {
    if (!handler) {
        return 0;
    }
    const int id = m_NextId++;
    m_Entries.push_back({id, std::move(handler)});
    return id;
}

void UIEvent::Remove(int id) {
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (it->Id == id) {
            if (m_Depth > 0) {
                it->Fn = nullptr; // compacted once the outermost call returns
            } else {
                m_Entries.erase(it);
            }
            return;
        }
    }
}

void UIEvent::Clear() {
    if (m_Depth > 0) {
        for (Entry& e : m_Entries) {
            e.Fn = nullptr;
        }
    } else {
        m_Entries.clear();
    }
}

int UIEvent::Count() const {
    return int(std::count_if(m_Entries.begin(), m_Entries.end(), [](const Entry& e) { return bool(e.Fn); }));
}

void UIEvent::Invoke() {
    ++m_Depth;
    const size_t count = m_Entries.size();
    for (size_t i = 0; i < count && i < m_Entries.size(); ++i) {
        if (!m_Entries[i].Fn) {
            continue;
        }
        // A copy: the handler may subscribe more and so move the list under our feet.
        Handler fn = m_Entries[i].Fn;
        fn();
    }
    if (--m_Depth == 0) {
        std::erase_if(m_Entries, [](const Entry& e) { return !e.Fn; });
    }
}

} // namespace engine
