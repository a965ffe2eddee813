// Numerical guards of the forward model, the marking of a computed spectrum, and helpers that put
// a value back or run a clean-up when a scope ends.
#pragma once

#include <cmath>
#include <numbers>
#include <utility>

#include "core/optics.h"
#include "core/state.h"

namespace kemu {

// A divisor whose magnitude is below 1e-12 becomes 1e-12.
inline double clamp_divisor(double d) {
  return std::fabs(d) < tiny_value ? tiny_value : d;
}

// A logarithm argument below 1e-12 (also a negative one) becomes 1e-12, so that powers of a
// vanishing or negative base stay finite instead of turning into NaN.
inline double log_argument(double x) {
  return x < tiny_value ? tiny_value : x;
}

inline constexpr double pi = std::numbers::pi;

// A spectrum the model has just computed: its caption, and marked as computed.
inline void finish(Attr_spec* r, const char* caption) {
  r->ParText = caption;
  r->sim = true;
}

// Restores a global to the value it had at construction, also when an error leaves the scope.
template <class T>
class restore_on_exit {
 public:
  explicit restore_on_exit(T& ref) : ref_(ref), saved_(ref) {}
  ~restore_on_exit() { ref_ = std::move(saved_); }
  restore_on_exit(const restore_on_exit&) = delete;
  restore_on_exit& operator=(const restore_on_exit&) = delete;

 private:
  T& ref_;
  T saved_;
};

// Runs f when the scope is left, however (also by an error).
template <class F>
class at_exit {
 public:
  explicit at_exit(F f) : f_(std::move(f)) {}
  ~at_exit() { f_(); }
  at_exit(const at_exit&) = delete;
  at_exit& operator=(const at_exit&) = delete;

 private:
  F f_;
};

}  // namespace kemu
