#pragma once
// Shared by the analog and control component tests: class registration and fixture, the fixed
// settings of a class, the reference values computed by reference_control.py, and running a
// component's property dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "components/analog/controllers.h"
#include "components/analog/integrator.h"
#include "components/analog/transfer_elements.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/class_library_test.h"
#include "tests/support/component_bench.h"
#include "tests/support/painted.h"
#include "tests/support/python_script.h"
#include "tests/support/qt_app.h"
#include "tests/support/source_path.h"

inline void RegisterControlClasses() {
  RegisterControllerClasses();
  RegisterTransferElementClasses();
  RegisterIntegratorClasses();
}

// The control component tests.
class ControlTest : public TClassLibraryTest<RegisterControlClasses> {
 protected:
  // `steps` steps, the clock advanced by ms before each.
  static void Run(TComponentBench& bench, int steps, int64_t ms) {
    for (int n = 0; n < steps; ++n) {
      TComponentBench::Advance(ms);
      bench.Step();
    }
  }
  // One step per expected value of output 0, the clock advanced by ms before each.
  static void ExpectOutputsEvery(TComponentBench& bench, int64_t ms,
                                 std::initializer_list<double> expected) {
    for (double e : expected) {
      TComponentBench::Advance(ms);
      bench.Step();
      EXPECT_EQ(double(bench.Out(0)), e);
    }
  }
};

// What one analog library class is fixed to, per language where it differs.
struct TFixedSettings {
  const char* cls;
  std::array<const char*, 3> prefix;
  QStringList inputs;
  QStringList outputs;  // output 0 first
  int help;
  bool editable;
  std::array<const char*, 3> caption;
};

// Each class, made under each language, has the prefix and caption of that language, its pins
// with their names, its help context and flags; none is time-driven or has a front-panel class.
// The body of each class paints something, in each of the mirror states given.
inline void ExpectBodiesPaint(std::initializer_list<const char*> classes,
                              std::initializer_list<bool> mirrorStates = {false, true}) {
  for (const char* cls : classes) {
    for (bool mirrored : mirrorStates) {
      SCOPED_TRACE(cls);
      TComponentBench bench(QString::fromLatin1(cls));
      bench.Component().SetMirrored(mirrored);
      EXPECT_NE(PaintedBody(bench.Component()), BlankImage());
    }
  }
}

inline void ExpectFixedSettings(std::initializer_list<TFixedSettings> cases) {
  for (const auto& c : cases) {
    for (uint8_t lang : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.cls) + " language " + std::to_string(lang));
      Language = lang;
      TComponentBench bench(QString::fromLatin1(c.cls));
      TIOBauteil& comp = bench.Component();
      EXPECT_EQ(comp.Prefix, QString::fromUtf8(c.prefix[lang]));
      EXPECT_EQ(comp.GetTypeCaption(), QString::fromUtf8(c.caption[lang]));
      ASSERT_EQ(comp.InputCount, c.inputs.size());
      ASSERT_EQ(comp.OutputCount, c.outputs.size());
      for (int i = 0; i < c.inputs.size(); ++i) EXPECT_EQ(comp.Inputs[i].Name(), c.inputs[i]);
      for (int i = 0; i < c.outputs.size(); ++i) EXPECT_EQ(comp.Outputs[i].Name(), c.outputs[i]);
      EXPECT_EQ(comp.HelpContext, c.help);
      EXPECT_EQ(comp.Editable, c.editable);
      EXPECT_FALSE(comp.TimeDriven);
      EXPECT_TRUE(comp.FrontClassName().isEmpty());
    }
  }
}

// name -> value, from one run of the python reference script beside this file.
inline const QMap<QString, double>& ReferenceValues() {
  static const QMap<QString, double> values = [] {
    QMap<QString, double> map;
    const QMap<QString, QString> texts = NameValueLines(
        RunPython({SourcePath(QStringLiteral("tests/components/analog/reference_control.py"))}));
    for (auto it = texts.begin(); it != texts.end(); ++it) map.insert(it.key(), it->toDouble());
    return map;
  }();
  return values;
}

inline double Reference(const QString& name) {
  const auto& values = ReferenceValues();
  if (!values.contains(name)) ADD_FAILURE() << "no reference value " << name.toStdString();
  return values.value(name);
}

// Opens the component's property dialog; `act` works on the open dialog and closes it.
inline int RunPropertyDialog(TBauteil& component, const std::function<void(TDefault_Dlg*)>& act) {
  TestApp();
  static bool loaded = (LoadTranslations(), true);
  (void)loaded;
  if (!Default_Dlg) Default_Dlg = new TDefault_Dlg;
  auto shown = WhenModal<TDefault_Dlg>(act);
  const int result = component.EditProperties();
  EXPECT_TRUE(*shown) << "the dialog never showed";
  return result;
}

// The row of kind T whose caption is `caption`; nullptr when there is none.
template <class T>
T* FindRow(TDefault_Dlg* dlg, const QString& caption) {
  for (const auto& prop : dlg->Props->Props)
    if (auto* row = dynamic_cast<T*>(prop.get()); row && row->Caption == caption) return row;
  return nullptr;
}

// A component record of a file before version 3: no inversion flags, no user text.
inline QByteArray OldRecord(int32_t inputs, const QByteArray& tail) {
  TMemoryStream stream;
  TWriter writer(stream);
  writer.WriteInteger(0);
  writer.WriteInteger(300);
  writer.WriteInteger(300);
  writer.WriteInteger(inputs);
  writer.WriteInteger(1);
  writer.WriteBoolean(false);
  return stream.Data() + tail;
}

// The interval field pair of list entry `index`.
inline QByteArray IntervalBytes(int16_t index) {
  TMemoryStream stream;
  TWriter writer(stream);
  WriteSampleInterval(writer, SampleIntervalSeconds(index), index);
  return stream.Data();
}

inline QByteArray Float(Extended x) {
  TMemoryStream stream;
  TWriter writer(stream);
  writer.WriteFloat(x);
  return stream.Data();
}
