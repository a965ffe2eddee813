// The upper halves of the AVX registers. Code built for SSE (as this program is) runs many times
// slower on processors that keep those halves apart while another library has left them in use
// (Qt's drawing routines do): every SSE instruction then waits to merge them. Clearing them before
// the model's long stretches of SSE code keeps them from slowing it down.
#pragma once

// Marks a function of long loops over independent values to be built twice, for AVX2 and for the
// program's SSE2, the one for the processor chosen when the program starts. Without fused
// multiply-adds (not enabled by AVX2, and contraction is off) both compute the same bits.
#if defined(__x86_64__) || defined(__i386__)
#define KEMU_AVX2_CLONE __attribute__((target_clones("avx2", "default")))
#else
#define KEMU_AVX2_CLONE
#endif

namespace kemu {

inline void clear_upper_vector_state() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx")) __asm__ volatile("vzeroupper");
#endif
}

}  // namespace kemu
