#pragma once

// Build switches of the DSP engine.
//
// TORVANE_SCALAR_DSP=1 builds the engine with plain scalar loops in place of
// the vectorised, pipelined kernels: the same arithmetic in the same order,
// one channel and one step at a time. The tests link that copy beside the
// normal one and compare whole renders sample by sample, so the copy lives in
// an inline namespace of its own (code that names the classes does not change,
// and the two copies never share a symbol). The constant table data is shared.

#ifndef TORVANE_SCALAR_DSP
 #define TORVANE_SCALAR_DSP 0
#endif

#if TORVANE_SCALAR_DSP
 #define TORVANE_DSP_BEGIN inline namespace scalar_dsp {
 #define TORVANE_DSP_END }
#else
 #define TORVANE_DSP_BEGIN
 #define TORVANE_DSP_END
#endif

// For the small hot functions of the kernels, which the compiler might
// otherwise leave out of line (a call per sub-sample, and the constants
// reloaded on every call).
#if defined(__GNUC__) || defined(__clang__)
 #define TORVANE_ALWAYS_INLINE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
 #define TORVANE_ALWAYS_INLINE __forceinline
#else
 #define TORVANE_ALWAYS_INLINE inline
#endif

// x86-64 builds with GCC or Clang compile the heaviest kernels a second time
// for processors with AVX and choose at run time (the plain build assumes
// SSE2 only). cpu::useAvx is set once while the library loads, to whether the
// processor has AVX; tests clear it to run the SSE2 forms as well.
#if ! TORVANE_SCALAR_DSP && (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
 #define TORVANE_X86_DISPATCH 1
namespace cpu
{
    inline bool useAvx = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }();
}
#else
 #define TORVANE_X86_DISPATCH 0
#endif
