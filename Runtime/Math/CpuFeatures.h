#pragma once

// What the processor running us offers beyond the compiled baseline. Kernels
// built for wider lanes (GCC's target attribute) are chosen at run time
// through these; the baseline code stays for every other processor.

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KORVA_HAS_WIDE_LANE_KERNELS 1
#else
#define KORVA_HAS_WIDE_LANE_KERNELS 0
#endif

// 256-bit float and double lanes (AVX), with the system saving their state.
inline bool HasWideFloatLanes()
{
#if KORVA_HAS_WIDE_LANE_KERNELS
    static const bool s_Wide = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return s_Wide;
#else
    return false;
#endif
}
