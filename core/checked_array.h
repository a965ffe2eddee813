// Fixed-size arrays with an index range of their own (1-based spectra, 0-based classes); every
// access is checked, in every build type, and an index outside is a reported range error.
#pragma once

#include <array>
#include <string>

#include "core/errors.h"

namespace kemu {

[[noreturn]] void throw_index_error(long long index, long long lo, long long hi);

template <class T, int Lo, int Hi>
class checked_array {
 public:
  static constexpr int low = Lo;
  static constexpr int high = Hi;
  T& operator[](long long i) {
    if (i < Lo || i > Hi) throw_index_error(i, Lo, Hi);
    return data_[static_cast<std::size_t>(i - Lo)];
  }
  const T& operator[](long long i) const {
    if (i < Lo || i > Hi) throw_index_error(i, Lo, Hi);
    return data_[static_cast<std::size_t>(i - Lo)];
  }
  // Unchecked access for hot loops whose bounds were checked once before the loop: element Lo is
  // raw()[0].
  T* raw() { return data_.data(); }
  const T* raw() const { return data_.data(); }
  void fill(const T& v) { data_.fill(v); }
  bool operator==(const checked_array&) const = default;

 private:
  std::array<T, Hi - Lo + 1> data_{};
};

}  // namespace kemu
