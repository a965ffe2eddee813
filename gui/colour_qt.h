// Platform colour values ($00BBGGRR, core/state.h) as Qt colours, for every window that paints.
#pragma once

#include <QColor>

#include "core/state.h"

namespace kemu {

QColor to_qcolor(colour c);

}  // namespace kemu
