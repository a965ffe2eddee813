// The drivers behind Start that other modules provide: the inversion of one spectrum, of file
// series and of images, and the fit-result table.
#include "main/pending_drivers.h"

#include "core/fit_table.h"
#include "main/file_series.h"
#include "main/image_inversion.h"
#include "main/inversion.h"
#include "model/fit_engine.h"

namespace kemu::pending {

void Run_Invers(main_view& view) {
  kemu::Run_Invers(view);
}
void Invert_Files(main_view& view) {
  kemu::Invert_Files(view);
}
void Invert_2D(main_view& view) {
  kemu::Invert_2D(view);
}

void write_FITPARS_header(const std::string& folder) {
  kemu::write_FITPARS_header(folder);
}
void write_FITPARS_line(const std::string& name, double x, double v1, double v2, double v3) {
  kemu::write_FITPARS_line(name, static_cast<int>(x), v1, v2, v3, iteration_count, fit_resid);
}
void write_FITPARS_summary() {
  kemu::write_FITPARS_summary();
}
void close_FITPARS() {
  kemu::close_FITPARS();
}

}  // namespace kemu::pending
