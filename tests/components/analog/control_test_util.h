#pragma once
// Shared by the control component tests: class registration, the reference values computed
// by reference_control.py, and running a component's property dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <functional>

#include "tests/support/source_path.h"
#include "components/analog/controllers.h"
#include "components/analog/integrator.h"
#include "components/analog/transfer_elements.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/qt_app.h"

inline void RegisterControlClasses() {
  RegisterControllerClasses();
  RegisterTransferElementClasses();
  RegisterIntegratorClasses();
}

// name -> value, from one run of the python reference script beside this file.
inline const QMap<QString, double>& ReferenceValues() {
  static const QMap<QString, double> values = [] {
    QMap<QString, double> map;
    const QString script =
        SourcePath(QStringLiteral("tests/components/analog/reference_control.py"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {script});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
      ADD_FAILURE() << "reference script failed: "
                    << python.readAllStandardError().toStdString();
      return map;
    }
    for (const QString& line : QString::fromLatin1(python.readAllStandardOutput()).split('\n')) {
      const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
      if (parts.size() == 2) map.insert(parts[0], parts[1].toDouble());
    }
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
