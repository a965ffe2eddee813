/*
 * Collects the files a run reads and refuses outputs that would overwrite one of them. run_inputs
 * lists the settings file, the program's KEMU4.INI, the files named by the spectrum records, the
 * image and its header, and the colour table. refuse_replacing_inputs passes each planned output
 * through replaced_input, which asks same_file whether the output is another name of an existing
 * input.
 */
#include "core/run_inputs.h"

#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

#include "core/errors.h"
#include "core/paths.h"
#include "core/settings_reader.h"
#include "core/state.h"

namespace kemu {

std::vector<run_input> run_inputs() {
  std::vector<run_input> inputs;
  // Empty names add no entry. Duplicates are kept; because the lookup stops at the first match, an
  // input listed twice is reported with its earlier label.
  const auto add = [&inputs](std::string path, std::string what) {
    if (!path.empty()) inputs.push_back({std::move(path), std::move(what)});
  };
  // The settings file as it was opened: a name typed on the command line is not below the
  // program's folder.
  add(settings_file_path(), "the settings file");
  add(join_path(program_folder, "KEMU4.INI"), "the program's settings file");
  add(resolve_path(x_axis->FName), "the wavelength file");
  // names[k] labels spectra[k], and the static_assert keeps both arrays the same length.
  const Attr_spec* const spectra[] = {
      offset,    scale,     noise,     E0,        aO2,   aO3, aWV, aW,  dawdT,     aP[0],
      aP[1],     aP[2],     aP[3],     aP[4],     aP[5], aD,  aY,  bbL, albedo[0], albedo[1],
      albedo[2], albedo[3], albedo[4], albedo[5], Rnw,   Ed,  Ls,  Kd,  R,         gew};
  const char* const names[] = {"offset",    "scale",     "noise",     "E0",        "aO2",
                               "aO3",       "aWV",       "aW",        "dawdT",     "aP[0]",
                               "aP[1]",     "aP[2]",     "aP[3]",     "aP[4]",     "aP[5]",
                               "aD",        "aY",        "bbL",       "albedo[0]", "albedo[1]",
                               "albedo[2]", "albedo[3]", "albedo[4]", "albedo[5]", "Rnw",
                               "Ed",        "Ls",        "Kd",        "R",         "gew"};
  static_assert(std::size(spectra) == std::size(names));
  for (std::size_t k = 0; k < std::size(spectra); ++k)
    add(resolve_path(spectra[k]->FName), std::string("the input spectrum ") + names[k]);
  add(resolve_path(measurement->FName), "the measurement");
  if (!hsi_file->FName.empty()) {
    const std::string image = resolve_path(hsi_file->FName);
    add(image, "the image");
    add(replace_extension(image, ".hdr"), "the image's header");
  }
  add(resolve_path(LUT_file), "the colour table");
  return inputs;
}

bool same_file(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  // fs::equivalent fails unless both paths exist, hence this check. It compares the files
  // themselves, so a hard link counts as the same file. On an error the path comparison below
  // decides.
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  // weakly_canonical resolves the existing leading part, links included, and normalises the rest.
  // So out/../data.txt and data.txt in the same folder compare equal even when neither exists.
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return pa == pb;
}

namespace {

const run_input* input_replaced_by(const std::string& output,
                                   const std::vector<run_input>& inputs) {
  // An output that is not there yet leads to no file the run reads.
  std::error_code ec;
  if (!std::filesystem::exists(output, ec)) return nullptr;
  // The order of run_inputs decides which input the message names.
  for (const run_input& in : inputs)
    if (same_file(output, in.path)) return &in;
  return nullptr;
}

}  // namespace

std::string replaced_input(const std::string& output, const std::vector<run_input>& inputs) {
  const run_input* in = input_replaced_by(output, inputs);
  return in ? "it leads to " + in->path + ", " + in->what +
                  ", which this run reads and no output may replace"
            : std::string();
}

void refuse_replacing_inputs(const std::vector<std::string>& outputs,
                             const std::vector<run_input>& inputs) {
  // Throws one io_error for the first output that names an input; later outputs go unchecked.
  for (const std::string& out : outputs)
    if (const std::string replaced = replaced_input(out, inputs); !replaced.empty())
      throw io_error("Cannot write " + out + ": " + replaced + ". Nothing was written.");
}

}  // namespace kemu
