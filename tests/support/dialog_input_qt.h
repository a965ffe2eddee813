// Input to dialog controls as a user gives it (GUI tests only).
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace kemu::testing {

// Types `text` over the whole content of an enabled edit; an empty text deletes it.
inline void type_into(QWidget* w, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(w);
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->isEnabled()) << edit->objectName().toStdString();
  edit->setFocus();
  edit->selectAll();
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Delete);
  else
    QTest::keyClicks(edit, text);
}

}  // namespace kemu::testing
