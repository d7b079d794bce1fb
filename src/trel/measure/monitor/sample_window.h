// The most recent samples of a series, oldest first, in fixed storage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace DALKVURO::trel {

template <std::size_t Capacity>
class SampleWindow {
public:
    static constexpr std::size_t CAPACITY = Capacity;

    // Appends a sample, dropping the oldest one when the window is full.
    void Push(int32_t sample)
    {
        m_samples[(m_oldest + m_size) % Capacity] = sample;
        if (m_size < Capacity) {
            ++m_size;
        } else {
            m_oldest = (m_oldest + 1) % Capacity;
        }
    }

    void Clear()
    {
        m_oldest = 0;
        m_size = 0;
    }

    std::size_t Size() const { return m_size; }
    bool Full() const { return m_size == Capacity; }

    // The i-th oldest sample held.
    int32_t operator[](std::size_t i) const { return m_samples[(m_oldest + i) % Capacity]; }

private:
    std::array<int32_t, Capacity> m_samples{};
    std::size_t m_oldest = 0;
    std::size_t m_size = 0;
};

}  // namespace DALKVURO::trel
