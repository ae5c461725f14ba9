// A last-in-first-out stack of free component records, reused without being reset.
#pragma once

#include <memory>
#include <vector>

namespace KeloPuzzle {

template <class TComponent> class ComponentPool {
public:
    /// The most recently freed record, with the field values it had then, or a new one.
    std::unique_ptr<TComponent> Get() {
        if (m_Pool.empty()) {
            return std::make_unique<TComponent>();
        }
        std::unique_ptr<TComponent> c = std::move(m_Pool.back());
        m_Pool.pop_back();
        return c;
    }

    void Free(std::unique_ptr<TComponent> component) { m_Pool.push_back(std::move(component)); }
    size_t Count() const { return m_Pool.size(); }

private:
    std::vector<std::unique_ptr<TComponent>> m_Pool;
};

} // namespace KeloPuzzle
