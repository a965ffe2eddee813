/*
 * Opens a file dialog on the current file, filtered by its extension and by all files, and returns
 * the first chosen name converted to UTF-8.
 */
#include "dialogs/choose_spectrum_file.h"

#include <vector>

#include "core/codepage.h"
#include "core/paths.h"
#include "core/platform.h"

namespace kemu::dialogs {

std::optional<QString> choose_spectrum_file(const std::string& title, const std::string& current) {
  // The extension with its point, from the last point after the last separator.
  const std::string name = file_name_of(current);
  // "r.txt" gives "*.txt"; a name without a point gives "*".
  const std::size_t dot = name.rfind('.');
  std::string pattern = "*";
  if (dot != std::string::npos) pattern.append(name, dot);
  file_dialog d;
  d.title = title;
  d.filter.append(pattern).append("|").append(pattern).append("|*.* |*.*");
  d.proposed_name = current;
  const std::vector<std::string> chosen = the_platform().open_files(d);
  // Cancelling returns no name.
  if (chosen.empty()) return std::nullopt;
  return QString::fromStdString(cp1252_to_utf8(chosen.front()));
}

}  // namespace kemu::dialogs
