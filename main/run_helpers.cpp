/*
 * Keeps the run clock and writes settings copies that hold the user's values. Each run_own_values
 * pushes its exchange onto a stack, and every settings write runs all the exchanges around itself.
 * The rest resolves results folders, skips copies that are the program's own KEMU4.INI, swaps in
 * start values and builds closing-message text.
 */
#include "main/run_helpers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/settings_writer.h"
#include "core/state.h"
#include "model/guards.h"

namespace kemu {

double start_time = 0, calc_time = 0;

namespace {

// Hooks the zeroing of both times into add_reset_hook; the bool exists only so that the call runs
// at static initialisation.
const bool reset_registered = add_reset_hook([] { start_time = calc_time = 0; });

// The exchanges of the runs going on, outermost first.
std::vector<const std::function<void()>*>& running_exchanges() {
  static std::vector<const std::function<void()>*> exchanges;
  return exchanges;
}

// Runs `write` with the user's values in place of those the running runs set for their own work.
// An inner run may keep a value that an outer one set for itself (a forward value of the
// deep-water bottom): the user's values come innermost first, and go back outermost first.
template <class Write>
auto with_users_values(Write write) {
  const std::vector<const std::function<void()>*>& exchanges = running_exchanges();
  // Innermost first: with an outer run A and an inner run B that both changed a value, B's swap
  // brings back A's value and then A's swap brings back the user's. The reverse order afterwards
  // reinstates A's value, then B's.
  for (auto e = exchanges.rbegin(); e != exchanges.rend(); ++e) (**e)();
  // at_exit puts the run values back even when write throws.
  const at_exit back([&exchanges] {
    for (const std::function<void()>* e : exchanges) (*e)();
  });
  return write();
}

}  // namespace

run_own_values::run_own_values(std::function<void()> exchange) : exchange_(std::move(exchange)) {
  running_exchanges().push_back(&exchange_);
}

run_own_values::~run_own_values() {
  // One more swap returns the user's values; the entry is then removed wherever it sits in the
  // stack.
  exchange_();
  std::vector<const std::function<void()>*>& exchanges = running_exchanges();
  exchanges.erase(std::find(exchanges.begin(), exchanges.end(), &exchange_));
}

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double seconds_since_start() {
  // Truncates to whole milliseconds: 2.34567 s becomes 2.345.
  return std::floor((now_seconds() - start_time) * 1000) / 1000;
}

std::string results_folder(const std::string& setting) {
  std::string folder = setting.empty() ? program_folder : resolve_path(setting);
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += path_separator;
  return folder;
}

void write_run_settings(const std::string& file) {
  with_users_values(
      [&file] { write_INI(join_path(program_folder, "KEMU4.INI"), file, number_texts::held); });
}

std::vector<std::string> run_settings_template(const std::string& copy) {
  const std::string name = join_path(program_folder, "KEMU4.INI");
  try {
    return read_settings_template(name);
  } catch (const io_error&) {
    throw io_error("Cannot open the settings template " + name + ", from which the settings copy " +
                   copy + " is made. Nothing was fitted or written.");
  }
}

std::string run_settings_text(const std::vector<std::string>& template_rows) {
  return with_users_values(
      [&template_rows] { return settings_text(template_rows, number_texts::held); });
}

bool settings_copy_is_program_settings(const std::string& folder) {
  std::error_code ec;
  // equivalent compares the actual files, so another spelling of the same path counts as the same;
  // any error, such as a missing file, counts as different.
  const bool same =
      std::filesystem::equivalent(join_path(program_folder, "KEMU4.INI"), folder + "KEMU4.INI", ec);
  return !ec && same;
}

void write_settings_copy(const std::string& folder) {
  if (!settings_copy_is_program_settings(folder)) write_run_settings(folder + "KEMU4.INI");
}

void write_start_settings_copy(const std::string& folder) {
  const auto swap_start_values = [] {
    // Exchanges actual and merk of parameters 1..n_parameters. A second call undoes it, which
    // at_exit does even when the write throws.
    for (int k = 1; k <= n_parameters; ++k) std::swap(parameter(k).actual, parameter(k).merk);
  };
  swap_start_values();
  const at_exit swap_back(swap_start_values);
  write_settings_copy(folder);
}

void add_paragraph(std::string& text, const std::string& paragraph) {
  if (!text.empty()) text += "\n\n";
  text += paragraph;
}

std::string not_finite_paragraph(const std::vector<std::string>& spectra) {
  std::string list =
      "These spectra were not fitted: their fits ended with values that are not finite. Check "
      "the start values and the bounds of the fitted parameters.";
  for (const std::string& s : spectra) list += "\n" + s;
  return list;
}

std::string without_extension(const std::string& name) {
  // Cuts at the last point: "a.b.txt" gives "a.b", and a name without a point comes back whole.
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace kemu
