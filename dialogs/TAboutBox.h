// "About KEMU": the program's logo, name and version (version_text, with its bitness tag).
// Changes nothing.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kemu::dialogs {

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  QLabel *Image1, *ProgramName, *LabelVersion;
  QPushButton* OKButton;
};

// Shows the About box modally and frees it when it closes.
void show_about_box(QWidget* parent);

}  // namespace kemu::dialogs
