// Speed shown as a ratio within one run: the time per call of one function over
// that of another, so that the machine's speed and load cancel out.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>

namespace vuro_bench {

// Seconds per call of each function, from the fastest of alternating batches of
// `calls` calls each: all of them are timed under the same load.
template <class... F>
std::array<double, sizeof...(F)> BestTimesPerCall(int calls, F&&... functions)
{
    constexpr int ROUNDS = 15;
    std::array<double, sizeof...(F)> best;
    best.fill(1e30);
    for (int round = 0; round < ROUNDS; ++round) {
        size_t which = 0;
        const auto batch = [&](auto& function) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < calls; ++i) {
                function();
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best[which] = std::min(best[which], took.count() / calls);
            ++which;
        };
        (batch(functions), ...);
    }
    return best;
}

// Time per call of a over that of b.
template <class A, class B>
double TimeRatio(A&& a, B&& b, int calls = 40)
{
    const auto best = BestTimesPerCall(calls, a, b);
    return best[0] / best[1];
}

}  // namespace vuro_bench
