/*
 * Splits a $00BBGGRR value into a QColor: lowest byte red, then green, then blue.
 */
#include "gui/colour_qt.h"

namespace kemu {

QColor to_qcolor(colour c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace kemu
