/*
 * Builds a fixed-size dialog that shows the logo, the program name in a bold font at twice the
 * point size, and the version text, with one OK button that accepts it. show_about_box creates the
 * dialog on the stack, so it is destroyed when the function returns after exec.
 */
#include "dialogs/TAboutBox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/codepage.h"
#include "core/state.h"

namespace kemu::dialogs {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About KEMU");
  auto* Panel1 = new QFrame;
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(2);
  Image1 = new QLabel;
  Image1->setPixmap(QPixmap(":/kemu_logo.png"));
  ProgramName = new QLabel("KEMU4");
  QFont big = ProgramName->font();
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  ProgramName->setFont(big);
  // version_text goes through cp1252_to_utf8 before QString::fromStdString, because fromStdString
  // reads its input as UTF-8.
  LabelVersion = new QLabel(QString::fromStdString(cp1252_to_utf8(version_text)));
  auto* texts = new QVBoxLayout;
  texts->addStretch();
  texts->addWidget(ProgramName);
  texts->addWidget(LabelVersion);
  texts->addStretch();
  auto* inside = new QHBoxLayout(Panel1);
  inside->addWidget(Image1);
  inside->addSpacing(12);
  inside->addLayout(texts);
  inside->addStretch();
  OKButton = new QPushButton("OK");
  // As the default button, OK is pressed by Enter.
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  auto* button_line = new QHBoxLayout;
  button_line->addStretch();
  button_line->addWidget(OKButton);
  button_line->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addLayout(button_line);
  // SetFixedSize keeps the dialog at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void show_about_box(QWidget* parent) {
  TAboutBox box(parent);
  box.exec();
}

}  // namespace kemu::dialogs
