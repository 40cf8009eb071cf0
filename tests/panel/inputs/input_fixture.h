#pragma once
// A shown top-level window holding one input element, for tests that drive it with the mouse,
// the keys and the wheel in run mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "../../support/qt_app.h"
#include "../panel_input.h"
#include "core/globals.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "panel/element.h"
#include "platform/ini_file.h"

template <class E>
struct TShownElement {
  TShownElement() {
    TestApp();
    Window = std::make_unique<QWidget>();
    Window->resize(400, 300);
    Element = new E();
    Element->setParent(Window.get());
    Element->Create();
    Element->move(20, 20);
    Window->show();
    Input = std::make_unique<TPanelInput>(Window.get());
    QApplication::processEvents();
  }

  QPoint Centre() const { return Element->rect().center(); }

  // One notch of the wheel over the element, up (delta > 0) or down.
  bool Wheel(int delta) {
    QWheelEvent event(QPointF(Centre()), QPointF(Element->mapToGlobal(Centre())), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Element, &event);
    return event.isAccepted();
  }

  void Focus() {
    Window->activateWindow();
    Element->setFocus();
    QApplication::processEvents();
  }

  std::unique_ptr<QWidget> Window;
  E* Element = nullptr;  // owned by the window
  std::unique_ptr<TPanelInput> Input;
};

// The element's record as the design writes it (its own part, version byte given to the reader).
template <class E>
QByteArray ElementRecord(E& element) {
  TMemoryStream stream;
  TWriter writer(stream);
  element.WriteToStream(stream, writer);
  return stream.Data();
}

// Reads a record into `element`; fails the test when bytes are left over.
template <class E>
void ReadElementRecord(E& element, const QByteArray& bytes, uint8_t version) {
  TMemoryStream stream(bytes);
  TReader reader(stream);
  element.ReadFromStream(stream, reader, version);
  EXPECT_EQ(reader.Remaining(), 0) << "record not read to its end";
}

// The size of the part of the element's record that the element base writes.
template <class E>
qsizetype BaseRecordSize(E& element) {
  TMemoryStream stream;
  TWriter writer(stream);
  element.TFP_Element::WriteToStream(stream, writer);
  return stream.Data().size();
}

// The base record of the files of versions 1 and 2: stacking number 0, not transparent.
inline QByteArray OldBaseRecord() {
  TMemoryStream stream;
  TWriter writer(stream);
  writer.WriteInteger(0);
  writer.WriteBoolean(false);
  return stream.Data();
}

// Saves the elements' settings into the section "MAIN" of the settings file `file`.
template <class... E>
void SaveSettingsTo(const QString& file, E&... elements) {
  TIniFile ini(file);
  (elements.SaveSettings(ini, QStringLiteral("MAIN")), ...);
  ASSERT_TRUE(ini.UpdateFile());
}

// Checks, then loads the element's settings in the section "MAIN" of `ini`, as a run's start
// does; whether the check found them.
template <class E>
bool LoadSettingsFrom(TIniFile& ini, E& element) {
  const bool found = element.LoadSettings(ini, QStringLiteral("MAIN"), true);
  element.LoadSettings(ini, QStringLiteral("MAIN"), false);
  return found;
}

// The shared property dialog, made once, with its texts in `language`.
inline void PrepareDefaultDialog(uint8_t language) {
  TestApp();
  Language = language;
  if (!Default_Dlg) Default_Dlg = new TDefault_Dlg();
}

// Edits a text row of the open property dialog: the range row's minimum or maximum text, or
// the first edit row (the preset).
inline void SetRowText(TDefault_Dlg* d, bool range, const QString& text, bool maxEdit = false) {
  for (auto& prop : d->Props->Props) {
    if (auto* r = dynamic_cast<TRangeProp*>(prop.get()); r && range) {
      (maxEdit ? r->Ed()->MaxEdit : r->Ed()->MinEdit)->setText(text);
      return;
    }
    if (auto* edit = dynamic_cast<TEditProp*>(prop.get()); edit && !range) {
      edit->Ed()->Edit->setText(text);
      return;
    }
  }
  ADD_FAILURE() << "no such row";
}
