/*
 * Chooses the name of a fit-result image, writes its values as little-endian singles in BIL or BSQ
 * order with an ENVI header beside it, and converts a BSQ image to BIL. Select_Filename_Output_HSI
 * sets fitresult_filename; result_image_file checks that name and the interleave when constructed,
 * complete writes every row from cube_fitresult and commit finishes the file. result_header_file
 * builds and writes the header text on construction and commits separately. The result and header
 * paths are refused when they would replace the open image or its header.
 */
#include "image/result_image.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/platform.h"
#include "core/run_inputs.h"
#include "core/state.h"
#include "core/text_file.h"
#include "image/envi_header.h"
#include "image/image_file.h"
#include "model/fit_engine.h"

namespace kemu {

std::string fitresult_filename;

namespace {

const bool hooked = add_reset_hook([] { fitresult_filename.clear(); });

// True when replacing the extension with nothing shortens the path, that is, when the name has an
// extension.
bool has_extension(const std::string& path) {
  return replace_extension(path, "").size() != path.size();
}

// No open image gives an empty string, which replaces_input takes as nothing to protect.
std::string open_image() {
  return hsi_file->FName.empty() ? std::string() : resolve_path(hsi_file->FName);
}

// True when writing `file` would overwrite the open image or its header.
bool replaces_input(const std::string& file) {
  const std::string image = open_image();
  if (image.empty()) return false;
  const std::string image_header = replace_extension(image, ".hdr");
  return same_file(file, image) || same_file(file, image_header);
}

std::string refusal_text(const std::string& file) {
  return "The result file " + file + " would overwrite the image " + open_image() +
         " or its header. Choose another name.";
}

// Appends v as 4 little-endian bytes.
void append_single(std::string& out, float v) {
  // memcpy takes the float's bit pattern; the bytes are then emitted lowest first, so the file is
  // little-endian whatever the host's order.
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  const char b[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                     static_cast<char>((bits >> 16) & 0xFF), static_cast<char>(bits >> 24)};
  out.append(b, 4);
}

}  // namespace

std::string settings_copy_name(const std::string& result_file) {
  return replace_extension(replace_extension(result_file, ".KEMU4.INI"), ".par");
}

void refuse_folder_as_result(const std::string& file) {
  std::error_code ec;
  // With an error code symlink_status does not throw; a path that cannot be examined is not
  // refused here.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(file, ec)))
    throw io_error("Cannot write the result file " + file +
                   ": it is a folder, which no file can replace. Nothing was fitted or written.");
}

std::string default_fitresult_name() {
  // The band count n_fit goes into the name before "p.fit", next to the image's file name.
  return replace_extension(file_name_of(hsi_file->FName), "_") + std::to_string(n_fit) + "p.fit";
}

bool Select_Filename_Output_HSI() {
  const std::string proposed = default_fitresult_name();
  const std::string folder = dir_svFit.empty() ? program_folder : resolve_path(dir_svFit);
  bool chosen = false;
  // Without a dialog the proposed name is taken at once, and a clash with the input throws because
  // no other name can be asked for.
  if (hide_main_form) {
    // The folder setting stays as it is: a saved settings file must not lose it.
    const std::string name = join_path(folder, proposed);
    if (replaces_input(name)) throw io_error(refusal_text(name));
    fitresult_filename = name;
    chosen = true;
  } else {
    file_dialog d;
    d.title = "Save image of fitparameters";
    d.filter = "*.fit|*.fit|(*.*)|*.*|";
    d.initial_folder = folder;
    d.proposed_name = proposed;
    for (;;) {
      const std::string name = the_platform().save_file(d);
      if (name.empty()) break;
      // The check uses the name with .fit added when it has none, since that is the file written,
      // and checks the header beside it too.
      const std::string written = has_extension(name) ? name : name + ".fit";
      if (replaces_input(written) || replaces_input(replace_extension(written, ".hdr"))) {
        the_platform().show_message(message_kind::warning, "WARNING", refusal_text(written));
        // The dialog reopens with the refused name proposed, until a name passes or the dialog is
        // cancelled (empty name).
        d.proposed_name = file_name_of(name);
        continue;
      }
      fitresult_filename = name;
      dir_svFit = folder_of(name);
      chosen = true;
      break;
    }
  }
  // Also reached after a cancel, so a name kept from an earlier choice still gets the extension.
  if (!fitresult_filename.empty() && !has_extension(fitresult_filename))
    fitresult_filename += ".fit";
  return chosen;
}

const char* result_interleave_name() {
  if (hsi_interleave_out == 0) return "bil";
  if (hsi_interleave_out == 1) return "bsq";
  throw range_error("The result interleave (hsi_interleave_out) is " +
                    std::to_string(hsi_interleave_out) +
                    "; result images are written BIL (0) or BSQ (1).");
}

namespace {

// The checks before the file is created: the name and the interleave.
std::string checked_result_path() {
  const std::string path = resolve_path(fitresult_filename);
  if (replaces_input(path)) throw io_error(refusal_text(path));
  // Called only for its throw on an interleave other than 0 or 1, so a bad setting fails before
  // the output is created.
  result_interleave_name();
  return path;
}

}  // namespace

// checked_result_path throws on a refused name or interleave, so no result_image_file is built on
// an unchecked path.
result_image_file::result_image_file() : path_(checked_result_path()), out_(path_) {}

void result_image_file::complete(int Frames) {
  // lines is Frames + 1, so Frames is the index of the last line.
  const int samples = hsi_samples, bands = hsi_bands_out, lines = Frames + 1;
  const image_cube& cube = cube_fitresult;
  // Nothing is read when one of the sizes is 0.
  const bool fits =
      samples >= 0 && bands >= 0 && lines >= 0 &&
      (samples == 0 || lines == 0 || bands == 0 ||
       (cube.samples() >= samples && cube.lines() >= lines && cube.planes() >= bands));
  if (!fits)
    throw io_error("Cannot write the result image " + path_ + ": the results do not hold " +
                   std::to_string(samples) + " x " + std::to_string(lines) + " pixels of " +
                   std::to_string(bands) + " bands");
  std::string chunk;
  chunk.reserve(static_cast<std::size_t>(samples) * 4);
  // Each row is one band of one line: samples singles of 4 bytes each, matching the reserve above.
  const auto write_row = [&](int i, int j) {
    chunk.clear();
    for (int k = 0; k < samples; ++k) append_single(chunk, cube(k, i, j));
    out_.write(chunk);
  };
  // BIL writes all bands of a line in turn, BSQ all lines of a band. With 2 lines and 2 bands, BIL
  // gives (line, band) (0,0), (0,1), (1,0), (1,1); BSQ gives (0,0), (1,0), (0,1), (1,1).
  if (hsi_interleave_out == 0) {
    for (int i = 0; i < lines; ++i)
      for (int j = 0; j < bands; ++j) write_row(i, j);
  } else {
    for (int j = 0; j < bands; ++j)
      for (int i = 0; i < lines; ++i) write_row(i, j);
  }
  out_.complete();
}

void result_image_file::commit() {
  out_.commit();
}

void result_image_file::write(int Frames) {
  // A throw from complete leaves the file uncommitted.
  complete(Frames);
  commit();
}

void Write_Fitresult(int Frames) {
  result_image_file file;
  file.write(Frames);
}

void write_band_names(std::string& header) {
  header += "  ";
  // Only parameters with fit flag 1 are named, then the residual and iteration count; the closing
  // brace ends the list header_text opened.
  for (int i = 1; i <= n_parameters; ++i)
    if (par.fit[i] == 1) header += par.name[i] + ", ";
  header += "Resid, NIter }";
}

namespace {

std::string header_text(double calc_time) {
  init_parameter_names();
  std::string h;
  const auto line = [&h](const std::string& s) { h += s + "\r\n"; };
  const auto key = [&line](const char* k, long long v) {
    line(std::string(k) + " = " + std::to_string(v));
  };
  line("ENVI");
  line("description = {");
  line("  This file was generated by the program KEMU-2D");
  line("  " + version_text);
  line("  Input file: " + hsi_file->FName);
  // The product is taken in long long so that samples times lines cannot overflow int.
  line("  Pixels: " + std::to_string(static_cast<long long>(hsi_samples) * hsi_lines) +
       ", masked: " + std::to_string(n_masked));
  line("  CPU time:   " + format_number(calc_time, 3) +
       " sec = " + format_number(calc_time / 60, 2) + " min }");
  key("samples", hsi_samples);
  key("lines", hsi_lines);
  key("bands", hsi_bands_out);
  key("header offset", 0);
  key("data type", 4);
  line(std::string("interleave = ") + result_interleave_name());
  line("byte order = 0");
  line("band names = {");
  std::string names;
  write_band_names(names);
  line(names);
  // A map info line of one character or none is left out.
  if (map_info_line.size() > 1) line(map_info_line);
  // Without these a projection other than UTM has no reference system in the result.
  if (!projection_info_line.empty()) line(projection_info_line);
  if (!coordinate_system_line.empty()) line(coordinate_system_line);
  return h;
}

io_error header_failure(const io_error& e) {
  return io_error("The header of the result image could not be written: " + std::string(e.what()));
}

}  // namespace

result_header_file::result_header_file(const std::string& FileName, double calc_time) {
  // The header goes beside the result under .hdr; its text is complete before the file is opened,
  // and an io_error from opening or writing is rethrown naming the header.
  const std::string path = resolve_path(replace_extension(FileName, ".hdr"));
  if (replaces_input(path)) throw io_error(refusal_text(path));
  const std::string text = header_text(calc_time);
  try {
    out_.emplace(path);
    out_->write(text);
    out_->complete();
  } catch (const io_error& e) {
    throw header_failure(e);
  }
}

void result_header_file::commit() {
  try {
    out_->commit();
  } catch (const io_error& e) {
    throw header_failure(e);
  }
}

void Write_Envi_Header(const std::string& FileName, double calc_time) {
  result_header_file header(FileName, calc_time);
  header.commit();
}

void BSQtoBIL(const std::string& File_BSQ) {
  const std::string input = resolve_path(File_BSQ);
  const std::string output = replace_extension(input, ".bil");
  // With fl_ENVI the header sets the lines, bands and offset used below before the size check.
  if (fl_ENVI) Read_Envi_Header(input);
  if (same_file(input, output))
    throw io_error("BSQ > BIL: the image " + input +
                   " is already named .bil; converting it would overwrite it");
  image_stream in(input, true);
  const std::int64_t L = check_image_file(input, in.size());
  text_writer out(output);
  std::string block(static_cast<std::size_t>(L), '\0');
  for (int i = 0; i < hsi_lines; ++i)
    for (int j = 1; j <= hsi_bands; ++j) {
      in.read(hsi_header_offset + (static_cast<std::int64_t>(j - 1) * hsi_lines + i) * L,
              block.data(), block.size());
      out.write(block);
    }
  out.commit();
}

}  // namespace kemu
