/*
 * Feeds made-up processor reports to ChooseX86GfKernels and compares the kernel sets it returns
 * with the expected ones, so the choice is tested whatever the machine running it supports. A
 * Machine row pairs the feature words with an Expect value, which Names turns into a list of
 * kernel names. The AVX-512 sets with and without VBMI share a name, so a second test tells them
 * apart by address.
 */
#include "fec/code/gf_kernels_select.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DALKVURO {
namespace {

// The bits as the processor manuals define them, written out here rather than taken
// from the library so that a wrong bit there shows.
constexpr uint32_t LEAF1_OSXSAVE = 1U << 27;
constexpr uint32_t LEAF1_AVX = 1U << 28;
constexpr uint32_t LEAF7_AVX2 = 1U << 5;
constexpr uint32_t LEAF7_AVX512F = 1U << 16;
constexpr uint32_t LEAF7_AVX512DQ = 1U << 17;
constexpr uint32_t LEAF7_AVX512BW = 1U << 30;
constexpr uint32_t LEAF7_AVX512VL = 1U << 31;
// This bit and GFNI are reported in ECX of leaf 7, the ones above in EBX. They go into a feature
// word of their own and must not be mixed into LEAF7_ALL, where the same bit positions mean
// something else.
constexpr uint32_t LEAF7_AVX512VBMI = 1U << 1;
constexpr uint32_t LEAF7_GFNI = 1U << 8;
// XCR0 tells which register states the operating system has enabled. An instruction set that the
// processor reports is usable only when the state of its registers is enabled here too.
constexpr uint64_t XCR0_X87 = 1U << 0;
constexpr uint64_t XCR0_SSE = 1U << 1;
constexpr uint64_t XCR0_AVX = 1U << 2;
constexpr uint64_t XCR0_OPMASK = 1U << 5;
constexpr uint64_t XCR0_ZMM_HI256 = 1U << 6;
constexpr uint64_t XCR0_HI16_ZMM = 1U << 7;
constexpr uint64_t XCR0_PKRU = 1U << 9;

constexpr uint32_t LEAF1_ALL = LEAF1_OSXSAVE | LEAF1_AVX;
constexpr uint32_t LEAF7_ALL = LEAF7_AVX2 | LEAF7_AVX512F | LEAF7_AVX512DQ | LEAF7_AVX512BW | LEAF7_AVX512VL;
constexpr uint64_t XCR0_AVX2_ONLY = XCR0_X87 | XCR0_SSE | XCR0_AVX;
// This comes to 0xE7. AVX-512 needs the three added states together; the rows below that lack one
// of them fall back to the AVX2 sets.
constexpr uint64_t XCR0_ALL = XCR0_AVX2_ONLY | XCR0_OPMASK | XCR0_ZMM_HI256 | XCR0_HI16_ZMM;

// The portable set belongs to each expectation and is named only where it stands alone. AVX-512
// displaces the AVX2 with GFNI set but not the plain AVX2 one.
enum class Expect { PORTABLE, AVX2, AVX2_AND_AVX2_GFNI, AVX2_AND_AVX512, AVX512 };

struct Machine {
    const char* name;
    X86Features features;
    Expect kernels;
};

// A kernel set that is not compiled in for this target (all but the portable one off
// x86-64, the AVX-512 and the AVX2 with GFNI ones with GCC on Windows) drops out of the expectation as it does
// out of the choice.
std::vector<std::string> Names(Expect expect)
{
    // The names are compared element by element, so the sets must be added in the order in which
    // the choice lists them: portable, plain AVX2, then the one with GFNI.
    GfKernelList list;
    list.Add(PortableGfKernels);
    if (expect == Expect::AVX2 || expect == Expect::AVX2_AND_AVX2_GFNI || expect == Expect::AVX2_AND_AVX512) {
        list.Add(Avx2GfKernels);
    }
    if (expect == Expect::AVX2_AND_AVX2_GFNI) {
        list.Add(Avx2GfniGfKernels);
    }
    if (expect == Expect::AVX512 || expect == Expect::AVX2_AND_AVX512) {
        list.Add(Avx512GfniGfKernels);
    }
    std::vector<std::string> names;
    for (const GfKernels* kernels : list.View()) {
        names.emplace_back(kernels->name);
    }
    return names;
}

TEST(GfKernelChoice, TakesEveryInstructionSetThatTheProcessorAndTheSystemSupport)
{
    // Read together, the rows give the conditions: AVX2 needs its own bit, AVX, OSXSAVE and the
    // SSE and AVX states; GFNI adds the second AVX2 set; AVX-512 needs F, BW, GFNI and the three
    // further states, but not AVX2. The protection-key row sets an additional XCR0 bit, which must
    // not disturb the test for the needed ones.
    const std::vector<Machine> machines{
        {"every feature", {LEAF1_ALL, LEAF7_ALL, LEAF7_GFNI, XCR0_ALL}, Expect::AVX2_AND_AVX512},
        {"only the two wanted AVX-512 subsets",
         {LEAF1_ALL, LEAF7_AVX2 | LEAF7_AVX512F | LEAF7_AVX512BW, LEAF7_GFNI, XCR0_ALL},
         Expect::AVX2_AND_AVX512},
        {"AVX2 with AVX-512 state but no AVX-512",
         {LEAF1_ALL, LEAF7_AVX2, LEAF7_GFNI, XCR0_ALL},
         Expect::AVX2_AND_AVX2_GFNI},
        {"AVX-512 without GFNI", {LEAF1_ALL, LEAF7_ALL, 0, XCR0_ALL}, Expect::AVX2},
        {"GFNI without AVX-512BW",
         {LEAF1_ALL, LEAF7_ALL & ~LEAF7_AVX512BW, LEAF7_GFNI, XCR0_ALL},
         Expect::AVX2_AND_AVX2_GFNI},
        {"GFNI without AVX-512F",
         {LEAF1_ALL, LEAF7_ALL & ~LEAF7_AVX512F, LEAF7_GFNI, XCR0_ALL},
         Expect::AVX2_AND_AVX2_GFNI},
        {"no system state for the upper ZMM registers",
         {LEAF1_ALL, LEAF7_ALL, LEAF7_GFNI, XCR0_ALL & ~XCR0_ZMM_HI256},
         Expect::AVX2_AND_AVX2_GFNI},
        {"no system state for ZMM16 to ZMM31",
         {LEAF1_ALL, LEAF7_ALL, LEAF7_GFNI, XCR0_ALL & ~XCR0_HI16_ZMM},
         Expect::AVX2_AND_AVX2_GFNI},
        {"no system state for the mask registers",
         {LEAF1_ALL, LEAF7_ALL, LEAF7_GFNI, XCR0_ALL & ~XCR0_OPMASK},
         Expect::AVX2_AND_AVX2_GFNI},
        {"GFNI and AVX2, as a processor without AVX-512 reports them",
         {LEAF1_ALL, LEAF7_AVX2, LEAF7_GFNI, XCR0_AVX2_ONLY},
         Expect::AVX2_AND_AVX2_GFNI},
        {"GFNI and AVX-512, with system state only for the YMM registers",
         {LEAF1_ALL, LEAF7_ALL, LEAF7_GFNI | LEAF7_AVX512VBMI, XCR0_AVX2_ONLY},
         Expect::AVX2_AND_AVX2_GFNI},
        {"GFNI without AVX2 or AVX-512", {LEAF1_ALL, 0, LEAF7_GFNI, XCR0_AVX2_ONLY}, Expect::PORTABLE},
        {"GFNI and AVX2 without system state for the YMM registers",
         {LEAF1_ALL, LEAF7_AVX2, LEAF7_GFNI, XCR0_X87 | XCR0_SSE},
         Expect::PORTABLE},
        {"no AVX2", {LEAF1_ALL, LEAF7_ALL & ~LEAF7_AVX2, LEAF7_GFNI, XCR0_ALL}, Expect::AVX512},
        {"no AVX2 and no AVX-512", {LEAF1_ALL, 0, LEAF7_GFNI, XCR0_ALL}, Expect::PORTABLE},
        {"no system state for the AVX registers",
         {LEAF1_ALL, LEAF7_ALL, LEAF7_GFNI, XCR0_ALL & ~XCR0_AVX},
         Expect::PORTABLE},
        {"no system state for the SSE registers",
         {LEAF1_ALL, LEAF7_ALL, LEAF7_GFNI, XCR0_ALL & ~XCR0_SSE},
         Expect::PORTABLE},
        {"no OSXSAVE", {LEAF1_AVX, LEAF7_ALL, LEAF7_GFNI, XCR0_ALL}, Expect::PORTABLE},
        {"AVX not reported", {LEAF1_OSXSAVE, LEAF7_ALL, LEAF7_GFNI, XCR0_ALL}, Expect::PORTABLE},
        {"nothing reported", {}, Expect::PORTABLE},
        {"only what an AVX2 processor reports", {LEAF1_ALL, LEAF7_AVX2, 0, XCR0_AVX2_ONLY}, Expect::AVX2},
        {"every feature and the protection-key state",
         {LEAF1_ALL, LEAF7_ALL, LEAF7_GFNI, XCR0_ALL | XCR0_PKRU},
         Expect::AVX2_AND_AVX512},
    };
    for (const Machine& machine : machines) {
        const GfKernelList list = ChooseX86GfKernels(machine.features);
        std::vector<std::string> chosen;
        for (const GfKernels* kernels : list.View()) {
            chosen.emplace_back(kernels->name);
        }
        EXPECT_EQ(chosen, Names(machine.kernels)) << machine.name;
    }
}

// The AVX-512 set that finds the recovery rows by byte permutes, under the same name,
// takes the other's place only where the processor has VBMI.
TEST(GfKernelChoice, TakesTheRecoveryRowsByBytePermutesOnlyWithVbmi)
{
    // A set that is not compiled in is left out of the list, so back() would then be another one.
    if (Avx512GfniGfKernels == nullptr) {
        GTEST_SKIP() << "the AVX-512 kernels are not compiled in for this target";
    }
    const GfKernelList withVbmi = ChooseX86GfKernels({LEAF1_ALL, LEAF7_ALL, LEAF7_GFNI | LEAF7_AVX512VBMI, XCR0_ALL});
    const GfKernelList withoutVbmi = ChooseX86GfKernels({LEAF1_ALL, LEAF7_ALL, LEAF7_GFNI, XCR0_ALL});
    const GfKernelList vbmiWithoutGfni = ChooseX86GfKernels({LEAF1_ALL, LEAF7_ALL, LEAF7_AVX512VBMI, XCR0_ALL});
    const GfKernelList vbmiWithoutState =
        ChooseX86GfKernels({LEAF1_ALL, LEAF7_ALL, LEAF7_GFNI | LEAF7_AVX512VBMI, XCR0_ALL & ~XCR0_OPMASK});
    EXPECT_EQ(withVbmi.View().back(), Avx512GfniVbmiGfKernels);
    EXPECT_EQ(withoutVbmi.View().back(), Avx512GfniGfKernels);
    // VBMI does not stand in for GFNI: without GFNI both AVX-512 sets and the AVX2 with GFNI set
    // drop out, and plain AVX2 comes last.
    EXPECT_EQ(vbmiWithoutGfni.View().back(), Avx2GfKernels);
    EXPECT_EQ(vbmiWithoutState.View().back(), Avx2GfniGfKernels);
    // With equal names, the comparison by name in the test above could not notice one of these two
    // in place of the other.
    EXPECT_STREQ(Avx512GfniVbmiGfKernels->name, Avx512GfniGfKernels->name);
}

}  // namespace
}  // namespace DALKVURO
