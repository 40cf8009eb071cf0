#pragma once
// Shared pieces of the sheet tests: a small registered component with pins, a byte builder
// for hand-written stream fixtures, and a sheet helper.
#include <QApplication>
#include <QByteArray>
#include <QMouseEvent>
#include <QString>
#include <cstdint>
#include <cstring>

#include "core/body_drawing.h"
#include "core/class_registry.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "editor/sheet.h"
#include "tests/support/qt_app.h"

// A component of the sheet tests with an editable user text: its pin counts, name prefix and
// type caption as the subclass gives them.
class TTestPart : public TGrundBT {
 public:
  TTestPart(int32_t inputs, int32_t outputs, const char* prefix, const char* caption)
      : FInputs(inputs), FOutputs(outputs), FPrefix(prefix), FCaption(caption) {}
  void Create() override {
    TGrundBT::Create();
    SetInputCount(FInputs);
    SetOutputCount(FOutputs);
    Prefix = QString::fromLatin1(FPrefix);
    Editable = true;
  }
  QString GetTypeCaption() override { return QString::fromLatin1(FCaption); }

 private:
  int32_t FInputs, FOutputs;
  const char* FPrefix;
  const char* FCaption;
};

// Two inputs, one output, like a gate.
class TTestGate : public TTestPart {
 public:
  TTestGate() : TTestPart(2, 1, "G", "Gate") {}
};

// The program-wide property dialog that components fill; created once, as the program does.
inline TDefault_Dlg& SharedPropertyDialog() {
  TestApp();
  if (!Default_Dlg) Default_Dlg = new TDefault_Dlg;
  return *Default_Dlg;
}

inline void RegisterSheetTestClasses() {
  TestApp();
  LoadTranslations();
  RegisterEditorClasses();
  RegisterBauteilClass<TTestGate>(QStringLiteral("TTestGate"));
}

// Tagged values as the stream stores them.
class TBytes {
 public:
  TBytes& Int(int32_t v) {
    if (v >= -128 && v <= 127) {
      B.append(char(2)).append(char(int8_t(v)));
    } else if (v >= -32768 && v <= 32767) {
      B.append(char(3));
      Raw(&v, 2);
    } else {
      B.append(char(4));
      Raw(&v, 4);
    }
    return *this;
  }
  TBytes& Bool(bool v) {
    B.append(char(v ? 9 : 8));
    return *this;
  }
  TBytes& Str(const char* s) {
    B.append(char(6)).append(char(std::strlen(s))).append(s);
    return *this;
  }
  TBytes& Float(Extended v) {
    B.append(char(5));
    return Raw(&v, 10);
  }
  TBytes& Raw(const void* p, int n) {
    B.append(static_cast<const char*>(p), n);
    return *this;
  }
  TBytes& Byte(uint8_t v) {
    B.append(char(v));
    return *this;
  }
  // A length byte and `capacity` characters, zero-filled.
  TBytes& ShortString(const char* s, int capacity) {
    const int n = int(std::strlen(s));
    B.append(char(n)).append(s).append(QByteArray(capacity - n, '\0'));
    return *this;
  }
  // The component record: version 0, position, pin counts, no inversion, user text.
  TBytes& IORecord(int32_t x, int32_t y, int32_t ins, int32_t outs, const char* text) {
    Int(0).Int(x).Int(y).Int(ins).Int(outs).Bool(false);
    for (int i = 0; i < ins + outs; ++i) Bool(false);
    return Bool(false).Str(text);
  }
  // The default print trailer.
  TBytes& Trailer() {
    Int(0).Int(0).Int(0).Int(0).Int(120).Float(0.5L).Str("").Bool(true).Bool(true).Bool(false);
    return Int(-1).Int(0).Int(0);
  }
  QByteArray B;
};

template <class T>
T* Find(TPlatine& sheet, int n = 0) {
  for (auto& o : sheet.Objects)
    if (auto* t = dynamic_cast<T*>(o.get()); t && n-- == 0) return t;
  return nullptr;
}

template <class T>
int Count(TPlatine& sheet) {
  int n = 0;
  for (auto& o : sheet.Objects)
    if (dynamic_cast<T*>(o.get())) ++n;
  return n;
}

// Real mouse events delivered to the widget, as the window system would deliver them.
inline void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint p,
                      Qt::KeyboardModifiers mods = {}, Qt::MouseButtons held = {}) {
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ? (held | button)
                                                                               : held;
  QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
  QApplication::sendEvent(w, &e);
}
inline void MousePress(QWidget* w, Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = {}) {
  SendMouse(w, QEvent::MouseButtonPress, b, p, m);
}
inline void MouseRelease(QWidget* w, Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = {}) {
  SendMouse(w, QEvent::MouseButtonRelease, b, p, m);
}
inline void MouseMove(QWidget* w, QPoint p, Qt::MouseButtons held = {},
                      Qt::KeyboardModifiers m = {}) {
  SendMouse(w, QEvent::MouseMove, Qt::NoButton, p, m, held);
}
inline void MouseClick(QWidget* w, Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = {}) {
  MousePress(w, b, p, m);
  MouseRelease(w, b, p, m);
}
inline void MouseDoubleClick(QWidget* w, QPoint p) {
  MouseClick(w, Qt::LeftButton, p);
  SendMouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, p);
  MouseRelease(w, Qt::LeftButton, p);
}

// A sheet inside an 800 x 600 host, one logical unit per pixel.
class TSheetHost {
 public:
  TSheetHost() {
    Host.resize(800, 600);
    Sheet = new TPlatine(&Host);
    Sheet->SetZoom(254.0 / 16);
    Host.show();
    QApplication::processEvents();
  }
  QWidget Host;
  TPlatine* Sheet;
};
