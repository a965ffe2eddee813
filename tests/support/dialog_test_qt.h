// What the option-dialog tests share: a fixture with the application, the built-in state and the
// parameter names, and typing into an edit as a user does (header only: the GUI tests include it).
#pragma once

#include <QLineEdit>
#include <QTest>

#include "core/parameters.h"
#include "tests/support/application_qt.h"
#include "tests/support/test_support.h"

namespace kemu::testing {

struct dialog_test : state_test {
  void SetUp() override {
    ensure_application();
    state_test::SetUp();
    init_parameter_names();
  }
};

// Replaces the edit's text key by key (each key runs the edit's handlers).
inline void type_text(QLineEdit* e, const QString& text) {
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

}  // namespace kemu::testing
