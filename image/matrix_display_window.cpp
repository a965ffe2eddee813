/*
 * Shows an excitation-emission matrix in the image window: display_EEM closes any shown image,
 * keeps the grid settings, loads the matrix into the image arrays, then creates or reuses the
 * window and opens it. A geometry_keeper child of the window restores the image geometry on the
 * window's next hide by the program and then removes itself.
 */
#include "image/matrix_display_window.h"

#include <QEvent>
#include <QObject>

#include "core/paths.h"
#include "core/state.h"
#include "gui/platform_qt.h"
#include "gui/view.h"
#include "image/eem_matrix.h"
#include "image/image_view.h"
#include "image/image_window.h"

namespace kemu {

namespace {

// Puts the settings' image geometry back once the window that shows a matrix is hidden (closed,
// or closed for the next image).
class geometry_keeper : public QObject {
 public:
  explicit geometry_keeper(QObject* window) : QObject(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Only a hide the program causes (close, or hide for the next image) counts, not one the
    // window system sends; returning false lets the window still handle the event.
    if (e->type() == QEvent::Hide && !e->spontaneous()) {
      restore_image_geometry();
      watched->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }
};

}  // namespace

void display_EEM(const EEMatrix& E, window_view& window, QWidget* owner) {
  if (Format_2D != nullptr && flag_image) {
    Format_2D->FormClose();
    Format_2D->hide();
  }
  keep_grid_settings();
  EEM_to_2D(E);
  flag_EEM = true;
  hsi_file->FName = E.Fname;
  if (Format_2D == nullptr) new TFormat_2D(owner);
  new geometry_keeper(Format_2D);
  Format_2D->setWindowTitle(to_qt(file_name_of(E.Fname)));
  Format_2D->FormCreate(hsi_samples, hsi_lines);
  Format_2D->redraw_image();
  Format_2D->show();
  flag_image = true;
  window.update_GUI();
}

}  // namespace kemu
