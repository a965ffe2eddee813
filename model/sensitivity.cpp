#include "model/sensitivity.h"

#include <cmath>

#include "core/component_spectra.h"
#include "core/optics.h"
#include "core/parameters.h"

namespace kemu {

namespace {

// Puts par_index and the model record back when the computation ends, also through an error.
struct sensitivity_scope {
  explicit sensitivity_scope(Attr_spec& m) : model(m), saved_model(m) {}
  ~sensitivity_scope() {
    model = saved_model;
    par_index = saved_index;
  }
  Attr_spec& model;
  Attr_spec saved_model;
  int saved_index = par_index;
};

// s := relative change of the model spectrum between value1 and value2, normalised.
void relative_change(spektrum& s, double value1, double value2, double lambda1, double lambda2,
                     sensitivity_forward forward, Attr_spec& model) {
  set_par_value(value1);
  forward();
  const spektrum m1 = model.y;
  set_par_value(value2);
  forward();
  const spektrum& m2 = model.y;
  for (int i = 1; i <= Nchannels; ++i) {
    double d = m1[i];
    if (std::fabs(d) < tiny_value) d = tiny_value;
    const double v = m2[i];
    // A model value that vanishes at value2 counts as tiny_value: a large finite change rather
    // than a division by zero.
    s[i] = v > d ? v / d - 1 : d / (std::fabs(v) < tiny_value ? tiny_value : v) - 1;
  }
  normalise_to_max(s, lambda1, lambda2);
}

}  // namespace

void sensitivity_spectrum(spektrum& values, std::uint8_t k, double value1, double value2,
                          double lambda1, double lambda2, sensitivity_forward forward,
                          Attr_spec& model) {
  if (spec_type != 2 && spec_type != 3) return;
  spektrum s{};
  {
    sensitivity_scope scope(model);
    par_index = k;
    relative_change(s, value1, value2, lambda1, lambda2, forward, model);
  }
  values = s;
}

}  // namespace kemu
