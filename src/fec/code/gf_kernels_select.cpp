// Chooses the kernels once, from the instruction sets that the processor and the
// operating system both support.
#include "fec/code/gf_kernels_select.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace DALKVURO {

void GfKernelList::Add(const GfKernels* kernels)
{
    if (kernels != nullptr) {
        entries[count++] = kernels;
    }
}

GfKernelList ChooseX86GfKernels(const X86Features& features)
{
    constexpr uint32_t OSXSAVE = 1U << 27;        // leaf 1, ecx
    constexpr uint32_t AVX = 1U << 28;            // leaf 1, ecx
    constexpr uint32_t AVX2 = 1U << 5;            // leaf 7, ebx
    constexpr uint32_t AVX512F = 1U << 16;        // leaf 7, ebx
    constexpr uint32_t AVX512BW = 1U << 30;       // leaf 7, ebx
    constexpr uint32_t AVX512VBMI = 1U << 1;      // leaf 7, ecx
    constexpr uint32_t GFNI = 1U << 8;            // leaf 7, ecx
    constexpr uint64_t XCR0_AVX_STATE = 0x6;      // SSE and AVX registers
    constexpr uint64_t XCR0_AVX512_STATE = 0xE6;  // and the opmask and upper ZMM registers

    GfKernelList list;
    list.Add(PortableGfKernels);
    if ((features.leaf1Ecx & OSXSAVE) == 0 || (features.leaf1Ecx & AVX) == 0 ||
        (features.xcr0 & XCR0_AVX_STATE) != XCR0_AVX_STATE) {
        return list;
    }
    const bool avx2 = (features.leaf7Ebx & AVX2) != 0;
    const bool gfni = (features.leaf7Ecx & GFNI) != 0;
    const bool avx512 = (features.xcr0 & XCR0_AVX512_STATE) == XCR0_AVX512_STATE &&
                        (features.leaf7Ebx & AVX512F) != 0 && (features.leaf7Ebx & AVX512BW) != 0 && gfni;
    if (avx2) {
        list.Add(Avx2GfKernels);
    }
    if (avx512) {
        list.Add((features.leaf7Ecx & AVX512VBMI) != 0 ? Avx512GfniVbmiGfKernels : Avx512GfniGfKernels);
    } else if (avx2 && gfni) {
        list.Add(Avx2GfniGfKernels);
    }
    return list;
}

namespace {

#if defined(__x86_64__)
// The one place that asks the processor.
X86Features ReadX86Features()
{
    constexpr unsigned OSXSAVE = 1U << 27;  // leaf 1, ecx: XGETBV may be executed

    X86Features features;
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return features;
    }
    features.leaf1Ecx = ecx;
    if ((ecx & OSXSAVE) != 0) {
        unsigned xcr0Low = 0;
        unsigned xcr0High = 0;
        __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
        features.xcr0 = (static_cast<uint64_t>(xcr0High) << 32) | xcr0Low;
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
        features.leaf7Ebx = ebx;
        features.leaf7Ecx = ecx;
    }
    return features;
}
#endif

GfKernelList FindRunnableKernels()
{
#if defined(__x86_64__)
    return ChooseX86GfKernels(ReadX86Features());
#else
    GfKernelList list;
    list.Add(PortableGfKernels);
#if defined(__aarch64__)
    // Advanced SIMD is part of every 64-bit ARM processor.
    list.Add(NeonGfKernels);
#endif
    return list;
#endif
}

const GfKernelList& Runnable()
{
    static const GfKernelList list = FindRunnableKernels();
    return list;
}

}  // namespace

std::span<const GfKernels* const> RunnableGfKernels()
{
    return Runnable().View();
}

const GfKernels& ActiveGfKernels()
{
    // The list runs from slowest to fastest.
    static const GfKernels& active = *RunnableGfKernels().back();
    return active;
}

}  // namespace DALKVURO
