// Operations on bare spectra of 1300 values (channels 1..1300, all of them, not only Nchannels):
// offset and scale, Gaussian noise and radiometric resolution, and the completion of the bottom
// fractions. They read the measurement-manipulation settings (fl_offset, ofs_value, offset, ...).
#pragma once

#include <cstdint>

#include "core/state.h"

namespace kemu {

// Adds the offset (ofs_value or the offset spectrum) when fl_offset is set, then multiplies by the
// scale (scale_value or the scale spectrum) when fl_scale is set.
void apply_offset_scale(spektrum& values);
// The manipulation of an imported measurement, as its dialog names it: subtracts the offset
// spectrum when fl_offset is set, then multiplies by the scale spectrum when fl_scale is set; each
// switch acts on its own. The constant values belong to forward calculations only.
void manipulate_measurement(spektrum& values);
// Gaussian noise of width noise_value (or the noise spectrum) when fl_noise is set, and rounding to
// multiples of dynamics when fl_radiom is set.
void apply_noise_resolution(spektrum& values);

// Restarts the random source of the noise; the same seed gives the same noise on every build.
// Without a call the source is seeded once from the system's entropy at its first use.
void seed_noise(std::uint64_t seed);
// A standard normal random number from the noise's random source.
double standard_normal();

// When tbottom_fill is 0..5, changes the forward value of fA[tbottom_fill] so that the forward
// values of the six bottom fractions sum to 1 (it may become negative).
void complete_fractions();

}  // namespace kemu
