#include "vuro/trel/bandwidth_evaluator.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace DALKVURO::trel;

TEST(ApiBandwidthEvaluator, FactoryBuildsUdpAndTcpEvaluatorsOnly)
{
    // A type the library does not know, as a host's number meets it at run time: as a
    // constant the compiler would reject the conversion.
    int unknownType = 2;
    EXPECT_EQ(CreateBandwidthEvaluator(static_cast<ConnectionType>(unknownType), 100000, ADJUSTMENT_POLICY_DELAY_BASED),
              nullptr);
    DestroyBandwidthEvaluator(nullptr);
    for (ConnectionType type : {CONNECTION_TYPE_UDP, CONNECTION_TYPE_TCP}) {
        IBandwidthEvaluator* evaluator = CreateBandwidthEvaluator(type, 0, ADJUSTMENT_POLICY_LOSS_BASED);
        ASSERT_NE(evaluator, nullptr);
        const float weight = 0.5F;
        EXPECT_EQ(evaluator->SetOption(1, &weight, sizeof(weight)), 0);
        DestroyBandwidthEvaluator(evaluator);
    }
}

}  // namespace
