// Stand-ins for routines of modules not built yet; the lead replaces each body by the real call.
#include "image/pending_stubs.h"

#include "core/spectrum_files.h"

namespace kemu::pending {

// replaced by write_resampled_files(folder) and read_resampled_files(folder, count)
void resample_input_spectra_for_image(const std::string&, int) {
  load_input_spectra();
}

}  // namespace kemu::pending
