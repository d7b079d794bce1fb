// How the kernels are chosen: from what the processor and the operating system
// report, so that every combination can be tried on any machine. Only
// gf_kernels_select.cpp asks the processor itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fec/code/gf_kernels.h"

namespace DALKVURO {

// Kernel sets in the order of their speed, the portable one first.
struct GfKernelList {
    std::array<const GfKernels*, 4> entries{};
    size_t count = 0;

    // Appends a set; a null one (not compiled in) is left out.
    void Add(const GfKernels* kernels);
    // The entries, valid while the list lives.
    std::span<const GfKernels* const> View() const& { return {entries.data(), count}; }
    std::span<const GfKernels* const> View() const&& = delete;
};

// The registers of an x86-64 processor that tell its instruction sets, as read; a
// leaf that the processor lacks reads as zeros, and so does XCR0 where the operating
// system has not set OSXSAVE.
struct X86Features {
    uint32_t leaf1Ecx = 0;  // CPUID leaf 1
    uint32_t leaf7Ebx = 0;  // CPUID leaf 7, subleaf 0
    uint32_t leaf7Ecx = 0;
    uint64_t xcr0 = 0;  // the register states that the operating system saves
};

// The sets that a processor reporting these features can run. The AVX state (and for
// AVX-512 the mask and upper register state) must be enabled by the operating system
// as well as present in the processor. With AVX-512 VBMI the AVX-512 set is the one
// whose recovery rows use it. The AVX2 set with GFNI is listed only where the AVX-512
// set cannot run, as that one does the same work at twice the width.
GfKernelList ChooseX86GfKernels(const X86Features& features);

}  // namespace DALKVURO
