// The files a run reads, and the check that none of its outputs replaces one of them: an output's
// name may lead to an input through a symbolic link (of the file or of a folder on its way) or be
// another name of it. Reads the settings file's name, the file names of the spectrum records
// (input spectra, measurement, open image), LUT_file and program_folder.
#pragma once

#include <string>
#include <vector>

namespace kemu {

// A file a run reads, and what it is to the run ("the settings file", "the input spectrum aW").
struct run_input {
  std::string path;
  std::string what;
};

// The files every run reads: the settings file of this run, the program's KEMU4.INI (the template
// of settings copies), the wavelength file and the input spectrum files, the measurement file, the
// open image and its header, and the colour table. Empty names are left out.
std::vector<run_input> run_inputs();

// True when `a` and `b` name one file: the same file (device and inode) when both exist, else the
// same path once links, "." and ".." are resolved.
bool same_file(const std::string& a, const std::string& b);

// "" when writing `output` replaces none of `inputs`; else "it leads to <input>, <what>, which
// this run reads and no output may replace".
std::string replaced_input(const std::string& output, const std::vector<run_input>& inputs);
// The refusal of outputs that would replace an input, before anything is written: a kemu::io_error
// "Cannot write <output>: " + replaced_input + ". Nothing was written."
void refuse_replacing_inputs(const std::vector<std::string>& outputs,
                             const std::vector<run_input>& inputs);

}  // namespace kemu
