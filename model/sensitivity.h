// Sensitivity spectrum for the fit's weights: the normalised relative change of the model spectrum
// of spec_type (2 Rrs, 3 R) between two values of one parameter. Sets the parameter's forward value
// (it keeps value2) and leaves the model record and par_index as they were.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace kemu {

using sensitivity_forward = void (*)();

// values := |relative change| per channel of `model`, computed by `forward`, between parameter k
// at value1 and at value2, divided by its largest magnitude between lambda1 and lambda2 (nm).
// Only for spec_type 2 and 3; for any other type values is left unchanged.
void sensitivity_spectrum(spektrum& values, std::uint8_t k, double value1, double value2,
                          double lambda1, double lambda2, sensitivity_forward forward,
                          Attr_spec& model);

}  // namespace kemu
