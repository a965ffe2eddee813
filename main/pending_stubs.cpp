// Stand-ins for routines of modules not built yet; the lead replaces each body by the real call.
#include "main/pending_stubs.h"

namespace kemu::pending {

void resample_input_spectra() {}  // replaced when the resampling of input spectra lands

}  // namespace kemu::pending
