/*
 * Asks the platform for one spectrum file, offering the current name's extension and all files,
 * and turns Windows-1252 text into a QString for the dialogs' edits.
 */
#include "dialogs/file_choice.h"

#include <vector>

#include "core/codepage.h"
#include "core/paths.h"
#include "core/platform.h"

namespace kemu::dialogs {

std::string pick_spectrum_file(const std::string& title, const std::string& current_name) {
  const std::string file = file_name_of(current_name);
  const std::size_t dot = file.rfind('.');
  // For "run.spc" ext is ".spc" and the filter becomes "*.spc|*.spc|*.* |*.*|"; with no point ext
  // is empty and the first entry is just "*".
  const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
  file_dialog d;
  d.title = title;
  d.filter = "*" + ext + "|*" + ext + "|*.* |*.*|";
  d.proposed_name = current_name;
  const std::vector<std::string> picked = the_platform().open_files(d);
  // Only the first file chosen is returned; a cancelled dialog gives an empty string.
  return picked.empty() ? std::string() : picked.front();
}

QString to_qt_text(const std::string& s) {
  return QString::fromStdString(cp1252_to_utf8(s));
}

}  // namespace kemu::dialogs
