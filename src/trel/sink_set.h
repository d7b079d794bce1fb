// The sinks of a monitor or an evaluator: listed, not owned, and called in
// ascending order of their addresses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace DALKVURO::trel {

template <typename Sink>
class AddressOrderedSinks {
public:
    AddressOrderedSinks() { m_sinks.reserve(INITIAL_CAPACITY); }

    // False when the sink is already listed (or null).
    bool Add(Sink* sink)
    {
        if (sink == nullptr) {
            return false;
        }
        const auto it = std::lower_bound(m_sinks.begin(), m_sinks.end(), sink, std::less<Sink*>());
        if (it != m_sinks.end() && *it == sink) {
            return false;
        }
        m_sinks.insert(it, sink);
        return true;
    }

    // False when the sink was not listed.
    bool Remove(Sink* sink)
    {
        const auto it = std::lower_bound(m_sinks.begin(), m_sinks.end(), sink, std::less<Sink*>());
        if (it == m_sinks.end() || *it != sink) {
            return false;
        }
        m_sinks.erase(it);
        return true;
    }

    bool Contains(Sink* sink) const
    {
        return std::binary_search(m_sinks.begin(), m_sinks.end(), sink, std::less<Sink*>());
    }

    std::size_t Size() const { return m_sinks.size(); }
    bool Empty() const { return m_sinks.empty(); }

    // Calls `call(sink)` for each sink in address order. A callback may add or
    // remove sinks: the walk always goes on with the lowest address above the
    // last sink called, so nobody is called twice and no removed sink is called.
    template <typename Call>
    void ForEach(Call&& call)
    {
        auto it = m_sinks.begin();
        while (it != m_sinks.end()) {
            Sink* const sink = *it;
            call(sink);
            it = std::upper_bound(m_sinks.begin(), m_sinks.end(), sink, std::less<Sink*>());
        }
    }

private:
    static constexpr std::size_t INITIAL_CAPACITY = 8;
    std::vector<Sink*> m_sinks;
};

}  // namespace DALKVURO::trel
