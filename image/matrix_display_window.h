// The matrix display of the Display menu: an excitation-emission matrix shown in the image window
// (columns excitation, lines emission wavelengths, the last emission row on top). Reads and
// writes the image state like "Load image"; the image geometry of the settings is put back when
// the window is closed or takes another image.
//
// Entry function of the Display menu ("EEM" of phytoplankton and of Gelbstoff):
//   display_EEM(EEM_phy or EEM_Y, window, owner)
#pragma once

class QWidget;

namespace kemu {

struct EEMatrix;
class window_view;

// Closes a shown image, puts E into the image arrays (flag_EEM set, hsi_file named after E's
// file), and opens the image window (owned by owner) with the matrix's preview; then flag_image is
// set and the main window updated. An empty matrix is a kemu::range_error and leaves the window
// closed.
void display_EEM(const EEMatrix& E, window_view& window, QWidget* owner);

}  // namespace kemu
