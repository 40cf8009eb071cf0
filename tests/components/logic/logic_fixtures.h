#pragma once
// Shared set-up of the digital component tests: registered classes, the shared property dialog
// driven from inside its modal loop, hand-made record bytes and a look at retained-state files
// through python's configparser.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QPushButton>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "components/logic/register_logic.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/component_bench.h"
#include "tests/support/python_script.h"
#include "tests/support/qt_app.h"
#include "tests/support/bytes.h"

class LogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLogicClasses();
    Language = 0;
    SimRunning = false;
    StandAlone = false;
    LoadingLibrary = false;
  }
  void TearDown() override {
    Language = 0;
    SimRunning = false;
    StandAlone = false;
  }
};

// A test with the shared property dialog.
class LogicDialogTest : public LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    TestApp();
    LoadTranslations();
    if (!Default_Dlg) Default_Dlg = new TDefault_Dlg;
  }

  // Runs the component's dialog; act works on the open dialog and must close it. Returns the
  // result of EditProperties.
  static int32_t RunDialog(TBauteil& component, const std::function<void(TDefault_Dlg*)>& act) {
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) { act(d); });
    const int32_t result = component.EditProperties();
    EXPECT_TRUE(*shown) << "the dialog never showed";
    return result;
  }

  template <class P>
  static P* Row(TDefault_Dlg* d, size_t k) {
    if (k >= d->Props->Props.size()) {
      ADD_FAILURE() << "no row " << k;
      return nullptr;
    }
    auto* row = dynamic_cast<P*>(d->Props->Props[k].get());
    EXPECT_NE(row, nullptr) << "row " << k << " is of another kind";
    return row;
  }

  static void Ok(TDefault_Dlg* d) { d->OKBtn->click(); }
  static void Cancel(TDefault_Dlg* d) { d->reject(); }
};

// The value of key in section of an INI file as python's configparser reads it; "<none>" when
// the section or key is missing, "<error>" when python could not parse the file.
inline QString ConfigParserValue(const QString& file, const QString& section,
                                 const QString& key) {
  const std::optional<QByteArray> out =
      RunPython({QStringLiteral("-c"),
                 QStringLiteral("import configparser,sys\n"
                                "c=configparser.ConfigParser(interpolation=None)\n"
                                "c.optionxform=str\n"
                                "c.read(sys.argv[1],encoding='cp1252')\n"
                                "print(c.get(sys.argv[2],sys.argv[3],fallback='<none>'))\n"),
                 file, section, key},
                {}, 20000);
  return out ? QString::fromUtf8(*out).trimmed() : QStringLiteral("<error>");
}
