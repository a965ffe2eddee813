/*
 * Builds the fixed-layout result frame with two disabled, read-only edits and fills their texts
 * from the fit globals; FormCreate only runs that refresh.
 */
#include "main/result_panel_widget.h"

#include <QLabel>
#include <QLineEdit>

#include "core/numbers.h"
#include "core/state.h"
#include "gui/platform_qt.h"
#include "model/fit_engine.h"

namespace kemu {

TFrame_Res::TFrame_Res(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Frame_Res1"));
  // Each row is a 70-pixel label at x 4 and a 90-pixel edit at x 76, both 21 pixels high. Rows at
  // y 4 and y 30 fit the 172 x 56 frame.
  const auto row = [this](const char* name, const char* caption, int y) {
    auto* label = new QLabel(QString::fromLatin1(caption), this);
    label->setGeometry(4, y, 70, 21);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setEnabled(false);
    edit->setGeometry(76, y, 90, 21);
    return edit;
  };
  Iterations = row("Iterations", "Iterations", 4);
  Residuum = row("Residuum", "Residuum", 30);
  resize(172, 56);
  setFrameShape(QFrame::Panel);
  setAutoFillBackground(true);
}

void TFrame_Res::FormCreate() {
  update_parameterlist();
}

void TFrame_Res::update_parameterlist() {
  Iterations->setText(to_qt(format_number(iteration_count, 1)));
  Residuum->setText(to_qt(format_number(fit_resid, 3)));
  repaint();
}

}  // namespace kemu
