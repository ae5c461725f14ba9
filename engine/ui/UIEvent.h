// A list of subscribed callbacks that UI components fire (button clicks and pointer notifications).
#pragma once

#include <functional>
#include <vector>

namespace engine {

class UIEvent {
public:
    using Handler = std::function<void()>;

    /// Subscribes `handler`; the returned id (never 0) removes it again.
    int Add(Handler handler);
    void Remove(int id);
    void Clear();
    int Count() const;

    /// Calls the handlers in the order they were added. A handler added during the call runs from
    /// the next call on; one removed during the call does not run any more.
    void Invoke();

private:
    struct Entry {
        int Id = 0;
        Handler Fn;
    };
    std::vector<Entry> m_Entries;
    int m_NextId = 1;
    int m_Depth = 0;
};

} // namespace engine
