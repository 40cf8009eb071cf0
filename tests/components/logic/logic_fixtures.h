#pragma once
// Shared set-up of the digital component tests: registered classes, the shared property dialog
// driven from inside its modal loop, hand-made record bytes and a look at retained-state files
// through python's configparser.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "components/logic/register_logic.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/class_library_test.h"
#include "tests/support/component_bench.h"
#include "tests/support/python_script.h"
#include "tests/support/qt_app.h"
#include "tests/support/bytes.h"

class LogicTest : public TClassLibraryTest<RegisterLogicClasses> {
 protected:
  void SetUp() override {
    TClassLibraryTest::SetUp();
    StandAlone = false;
    LoadingLibrary = false;
  }
  void TearDown() override {
    TClassLibraryTest::TearDown();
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

  // A spin box row: its caption and the range it allows.
  static void ExpectSpinRow(TSpinProp& row, const QString& caption, int min, int max) {
    EXPECT_EQ(row.Caption, caption);
    EXPECT_EQ(row.Ed()->Spin->minimum(), min);
    EXPECT_EQ(row.Ed()->Spin->maximum(), max);
  }

  // A dialog whose one row is a combo box: what it shows (help context and entry chosen when it
  // opens checked where given) and what the user picks in it before confirming or cancelling.
  struct TComboRowDialog {
    QString Title;
    std::optional<int32_t> Help;
    QString Caption;
    std::optional<int> Current;
    int Pick;
    bool Confirm;
  };

  // Runs the component's dialog as `t` says; returns the result of EditProperties and the entries
  // the row offered in `offered`.
  static int32_t RunComboRowDialog(TBauteil& component, const TComboRowDialog& t,
                                   QStringList& offered) {
    return RunDialog(component, [&](TDefault_Dlg* d) {
      EXPECT_EQ(d->windowTitle(), t.Title);
      if (t.Help) {
        EXPECT_EQ(d->HelpContext, *t.Help);
      }
      if (d->Props->Props.size() != 1u) {
        ADD_FAILURE() << d->Props->Props.size() << " rows";
        return Cancel(d);
      }
      auto* row = Row<TComboProp>(d, 0);
      if (!row) return Cancel(d);
      EXPECT_EQ(row->Caption, t.Caption);
      QComboBox* combo = row->Ed()->Combo;
      for (int k = 0; k < combo->count(); ++k) offered << combo->itemText(k);
      if (t.Current) {
        EXPECT_EQ(combo->currentIndex(), *t.Current);
      }
      combo->setCurrentIndex(t.Pick);
      t.Confirm ? Ok(d) : Cancel(d);
    });
  }
};

// One of the fixtures above with a further class library registered on top of the digital one.
template <class Base, void (*Register)()>
class TWithClasses : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    Register();
  }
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
