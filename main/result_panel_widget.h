// The fit-result panel TFrame_Res (Frame_Res1) at the bottom right of the main window: the
// iterations and the residual of the last fit in two read-only edits. Reads iteration_count and
// fit_resid.
#pragma once

#include <QFrame>

class QLineEdit;

namespace kemu {

class TFrame_Res : public QFrame {
  Q_OBJECT

 public:
  explicit TFrame_Res(QWidget* parent = nullptr);

  void FormCreate();
  // Shows iteration_count and fit_resid, repainted at once.
  void update_parameterlist();

  QLineEdit* Iterations = nullptr;
  QLineEdit* Residuum = nullptr;
};

}  // namespace kemu
