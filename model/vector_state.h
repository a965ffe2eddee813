// The upper halves of the AVX registers. Code built for SSE (as this program is) runs many times
// slower on processors that keep those halves apart while another library has left them in use
// (Qt's drawing routines do): every SSE instruction then waits to merge them. Clearing them before
// the model's long stretches of SSE code keeps them from slowing it down.
#pragma once

namespace kemu {

inline void clear_upper_vector_state() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx")) __asm__ volatile("vzeroupper");
#endif
}

}  // namespace kemu
