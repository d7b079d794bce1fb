// Feeds any sequence of arrivals to a feedback generator: ticks that jump
// forwards and back, sources coming and going (the all-ones id among them),
// any sequence numbers, lengths and timestamps, items in the host's memory or
// the generator's own, and with every log line composed or none.
//
// Input: one byte of setup, a starting tick, then arrivals of 13 or 15 bytes
// (missing bytes read as 0).
// Every answer must be 0, 1 or 2, and a written loss ratio must lie in 0..1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frame/log.h"
#include "fuzz_input.h"
#include "vuro/trel/feedback_generator.hpp"

namespace {

using namespace DALKVURO::trel;

const uint32_t SOURCES[] = {0, 1, 2, 3, 0xFFFFFFFFU, 0x80000000U, 7, 8, 9, 10, 11, 12};

bool g_logging = false;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vuro_fuzz::FuzzInput in(data, size);
    const uint8_t setup = in.Byte();
    const unsigned maxItems = setup % 10;  // 0 means 8
    const bool hostMemory = (setup & 0x10) != 0;
    g_logging = (setup & 0x20) != 0;
    DALKVURO::SetHostIsLogging([](int32_t) { return g_logging; });
    DALKVURO::SetHostTrace([](int32_t, const char*) {});

    const unsigned items = maxItems == 0 ? 8 : maxItems;
    void* generatorMemory = nullptr;
    void* itemMemory = nullptr;
    IQoSFeedbackGenerator* generator = nullptr;
    if (hostMemory) {
        generatorMemory = std::malloc(GetFeedbackGeneratorSize());
        itemMemory = std::malloc(8 + size_t{items} * GetFeedbackItemSize());
        generator = InitFeedbackGenerator(generatorMemory, itemMemory, maxItems, ADJUSTMENT_POLICY_DELAY_BASED);
    } else {
        generator = CreateFeedbackGenerator(maxItems, ADJUSTMENT_POLICY_DELAY_BASED);
    }
    if ((setup & 0x40) != 0) {
        generator->SetTag("fuzz");
    }

    uint32_t now = in.Word();
    while (!in.Done()) {
        const uint8_t control = in.Byte();
        const auto step = static_cast<int16_t>(in.Half());
        // Mostly small steps forward; now and then a step of any size.
        now += (control & 0x80) != 0 ? static_cast<uint32_t>(step) * 0x10001U : static_cast<uint32_t>(step & 0x3FF);
        const uint32_t source = SOURCES[control % std::size(SOURCES)];
        const uint16_t sequence = in.Half();
        const uint32_t length = in.Half();
        const uint32_t tx = in.Word();
        const uint32_t rx = (control & 0x40) != 0 ? tx + in.Half() * 10U : in.Word();
        const int32_t answer = generator->OnDataReceived(now, source, sequence, length, tx, rx);
        if (answer < 0 || answer > 2) {
            __builtin_trap();
        }
        if (answer == 1 || (control & 0x20) != 0) {
            NetworkMetricFeedback feedback{0, 0, -1.0f};
            generator->GetNetworkMetricFeedback(now, &feedback);
            if (feedback.lossRatio != -1.0f && !(feedback.lossRatio >= 0.0f && feedback.lossRatio <= 1.0f)) {
                __builtin_trap();
            }
        }
    }

    if (hostMemory) {
        DeinitFeedbackGenerator(generator);
        std::free(itemMemory);
        std::free(generatorMemory);
    } else {
        DestroyFeedbackGenerator(generator);
    }
    return 0;
}
