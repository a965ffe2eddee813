// The result image of an image inversion: its file name (asked for, or the default name in the
// folder for fitted images), the raw file of 32-bit little-endian floats from cube_fitresult in
// BIL or BSQ order (hsi_interleave_out), its ENVI header with the band names of the fitted
// parameters, and the conversion of a band-sequential image into a BIL copy. Reads the image
// settings (hsi_*), hsi_file->FName (the open image), cube_fitresult, n_fit, n_masked,
// map_info_line and the fit flags and names of par; writes fitresult_filename and dir_svFit.
#pragma once

#include <optional>
#include <string>

#include "core/paths.h"
#include "core/text_file.h"

namespace kemu {

// The result file's full name.
extern std::string fitresult_filename;

// The default name: the image's file name (without folder) with its extension replaced by "_",
// then n_fit and "p.fit" (scene.bil fitted with five parameters gives scene_5p.fit).
std::string default_fitresult_name();
// Asks for the result file (title "Save image of fitparameters", in dir_svFit, proposing the
// default name); dir_svFit becomes the chosen folder. An unattended run asks nothing: the default
// name in dir_svFit (the program's folder when that is empty) is taken and dir_svFit is left as it
// is. A name that would overwrite the open image or its header is refused with a warning and asked
// again (in an unattended run it is a kemu::io_error). ".fit" is appended to a name without
// extension. False when the dialog was cancelled; fitresult_filename stays then.
bool Select_Filename_Output_HSI();
// "bil" or "bsq", the order of result images that hsi_interleave_out (0 or 1) selects; any other
// value is a kemu::range_error naming the setting.
const char* result_interleave_name();
// The result data file fitresult_filename, opened before the first pixel of a run: its temporary
// file is created at once, so that a folder that cannot be written stops the run before any fit.
// A name that is the open image, an interleave other than 0 or 1, or a file that cannot be
// created is an error then; the previous file is replaced only by a complete one.
class result_image_file {
 public:
  result_image_file();
  // Writes lines 0..Frames of cube_fitresult (hsi_samples x hsi_bands_out values per line) into
  // the temporary file and completes it; the previous file is still as it was. A cube smaller
  // than that, or a failed write (a full disk), is a kemu::io_error.
  void complete(int Frames);
  // Replaces the previous file by the completed one.
  void commit();
  // complete, then commit.
  void write(int Frames);
  // The file's writer, for a commit together with the other files of the result.
  text_writer& file() { return out_; }

 private:
  std::string path_;
  text_writer out_;
};
// A result_image_file written at once.
void Write_Fitresult(int Frames);
// The ENVI header of the result image FileName (its extension replaced by ".hdr"), with calc_time
// seconds as the CPU time, written completely into its temporary file when constructed; commit
// replaces the previous header. A header that cannot be written, or that would replace the open
// image's header, is a kemu::io_error. A result without header is taken by no reader for complete:
// the header marks the result's other files complete (commit_together).
class result_header_file {
 public:
  result_header_file(const std::string& FileName, double calc_time);
  void commit();
  text_writer& file() { return *out_; }

 private:
  std::optional<text_writer> out_;
};
// A result_header_file written at once.
void Write_Envi_Header(const std::string& FileName, double calc_time);
// Appends the line of band names to `header`: two blanks, the name of every parameter with fit
// flag 1 in par followed by ", ", then "Resid, NIter }"; no line end.
void write_band_names(std::string& header);
// Converts the band-sequential image File_BSQ into File_BSQ with the extension ".bil" (no header
// bytes, no header file); with fl_ENVI the input's header is read first. An input that is already
// the output (a file named .bil) is refused with a kemu::io_error and left as it is; so is a file
// shorter than its settings say.
void BSQtoBIL(const std::string& File_BSQ);

// A result file whose name is a folder, which no file can replace (a link there is replaced
// itself), is a kemu::io_error naming it, to be raised before anything is fitted or written.
void refuse_folder_as_result(const std::string& file);

// The name of the settings copy beside a result file: x.fit gives x.KEMU4.par.
std::string settings_copy_name(const std::string& result_file);

}  // namespace kemu
