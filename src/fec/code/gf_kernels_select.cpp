// Chooses the kernels once, from the instruction sets that the processor and the
// operating system both support.
#include <array>

#include "fec/code/gf_kernels.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace DALKVURO {

namespace {

#if defined(__x86_64__)
struct X86Features {
    bool avx2 = false;
    bool avx512Gfni = false;
};

// The AVX state (and for AVX-512 the mask and upper register state) must be enabled
// by the operating system as well as present in the processor.
X86Features ReadX86Features()
{
    constexpr unsigned OSXSAVE = 1U << 27;        // leaf 1, ecx
    constexpr unsigned AVX = 1U << 28;            // leaf 1, ecx
    constexpr unsigned AVX2 = 1U << 5;            // leaf 7, ebx
    constexpr unsigned AVX512F = 1U << 16;        // leaf 7, ebx
    constexpr unsigned AVX512BW = 1U << 30;       // leaf 7, ebx
    constexpr unsigned GFNI = 1U << 8;            // leaf 7, ecx
    constexpr unsigned XCR0_AVX_STATE = 0x6;      // SSE and AVX registers
    constexpr unsigned XCR0_AVX512_STATE = 0xE6;  // and the opmask and upper ZMM registers

    X86Features features;
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & OSXSAVE) == 0 || (ecx & AVX) == 0) {
        return features;
    }
    unsigned xcr0Low = 0;
    unsigned xcr0High = 0;
    __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    if ((xcr0Low & XCR0_AVX_STATE) != XCR0_AVX_STATE || __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
        return features;
    }
    features.avx2 = (ebx & AVX2) != 0;
    features.avx512Gfni = (xcr0Low & XCR0_AVX512_STATE) == XCR0_AVX512_STATE && (ebx & AVX512F) != 0 &&
                          (ebx & AVX512BW) != 0 && (ecx & GFNI) != 0;
    return features;
}
#endif

struct KernelList {
    std::array<const GfKernels*, 4> entries{};
    size_t count = 0;

    void Add(const GfKernels* kernels)
    {
        if (kernels != nullptr) {
            entries[count++] = kernels;
        }
    }
};

KernelList FindRunnableKernels()
{
    KernelList list;
    list.Add(PortableGfKernels);
#if defined(__x86_64__)
    const X86Features features = ReadX86Features();
    if (features.avx2) {
        list.Add(Avx2GfKernels);
    }
    if (features.avx512Gfni) {
        list.Add(Avx512GfniGfKernels);
    }
#endif
#if defined(__aarch64__)
    // Advanced SIMD is part of every 64-bit ARM processor.
    list.Add(NeonGfKernels);
#endif
    return list;
}

const KernelList& Runnable()
{
    static const KernelList list = FindRunnableKernels();
    return list;
}

}  // namespace

std::span<const GfKernels* const> RunnableGfKernels()
{
    const KernelList& list = Runnable();
    return {list.entries.data(), list.count};
}

const GfKernels& ActiveGfKernels()
{
    // The list runs from slowest to fastest.
    static const GfKernels& active = *RunnableGfKernels().back();
    return active;
}

}  // namespace DALKVURO
