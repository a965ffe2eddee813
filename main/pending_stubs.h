// Start-up calls into modules that are still being written. Each stub is replaced by a call of the
// real routine when its module lands; until then it does nothing.
#pragma once

namespace kemu::pending {

void resample_input_spectra();  // replaced when the resampling of input spectra lands

}  // namespace kemu::pending
