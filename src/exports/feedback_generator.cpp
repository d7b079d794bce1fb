/*
 * Offers two ways to own a feedback generator: Create pairs with Destroy on the heap, and Init
 * pairs with Deinit in memory the caller supplies. The two pairs must not be mixed.
 */
#include "vuro/trel/feedback_generator.hpp"

#include <new>

#include "trel/measure/receiver/feedback_generator.h"
#include "trel/measure/receiver/feedback_item.h"

namespace DALKVURO::trel {

IQoSFeedbackGenerator* CreateFeedbackGenerator(unsigned int maxItems, AdjustmentPolicy /*policy*/)
{
    return new CFeedbackGenerator(maxItems, nullptr);
}

void DestroyFeedbackGenerator(IQoSFeedbackGenerator* generator)
{
    delete generator;
}

unsigned int GetFeedbackGeneratorSize()
{
    return sizeof(CFeedbackGenerator);
}

unsigned int GetFeedbackItemSize()
{
    return sizeof(CFeedbackItem);
}

IQoSFeedbackGenerator* InitFeedbackGenerator(void* generatorMemory, void* itemMemory, unsigned int maxItems,
                                             AdjustmentPolicy /*policy*/)
{
    if (generatorMemory == nullptr) {
        return nullptr;
    }
    // Constructs in place without allocating: the memory must be aligned for CFeedbackGenerator
    // and hold at least GetFeedbackGeneratorSize() bytes.
    return ::new (generatorMemory) CFeedbackGenerator(maxItems, itemMemory);
}

void DeinitFeedbackGenerator(IQoSFeedbackGenerator* generator)
{
    if (generator != nullptr) {
        // Runs the destructor without freeing; the generator's memory stays with the caller.
        generator->~IQoSFeedbackGenerator();
    }
}

}  // namespace DALKVURO::trel
