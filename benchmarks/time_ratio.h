// Speed shown as a ratio within one run: the time per call of one function over
// that of another, so that the machine's speed and load cancel out.
#pragma once

#include <algorithm>
#include <chrono>

namespace vuro_bench {

// Time per call of a over that of b, from the fastest of alternating batches of
// `calls` calls each.
template <class A, class B>
double TimeRatio(A&& a, B&& b, int calls = 40)
{
    constexpr int ROUNDS = 15;
    double bestA = 1e30;
    double bestB = 1e30;
    for (int round = 0; round < ROUNDS; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) {
            a();
        }
        const auto middle = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) {
            b();
        }
        const auto end = std::chrono::steady_clock::now();
        bestA = std::min(bestA, std::chrono::duration<double>(middle - start).count());
        bestB = std::min(bestB, std::chrono::duration<double>(end - middle).count());
    }
    return bestA / bestB;
}

}  // namespace vuro_bench
