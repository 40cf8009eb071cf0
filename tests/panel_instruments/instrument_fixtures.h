#pragma once
// Helpers for the display element tests: elements created by class name, hand-made record
// bytes, record round trips and pictures of what an element paints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <initializer_list>
#include <memory>

#include "core/globals.h"
#include "core/hotkey.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "panel/element.h"
#include "panel_instruments/chart.h"
#include "panel_instruments/register_instruments.h"
#include "platform/colors.h"
#include "platform/ini_file.h"
#include "tests/support/qt_app.h"
#include "tests/support/bytes.h"
#include "tests/support/rgb.h"

// Sets up what the elements need once: the application, the class registry, the translations
// and the shared dialog.
inline void InstrumentsReady() {
  TestApp();
  static bool done = false;
  if (done) return;
  done = true;
  RegisterPanelInstrumentClasses();
  LoadTranslations();
  Default_Dlg = new TDefault_Dlg();
}

template <class T>
std::unique_ptr<T> NewInstrument(const char* className) {
  InstrumentsReady();
  std::unique_ptr<TFP_Element> e = CreateElement(QString::fromLatin1(className));
  T* typed = dynamic_cast<T*>(e.get());
  EXPECT_NE(typed, nullptr) << className;
  e.release();
  return std::unique_ptr<T>(typed);
}

// An instrument element named `name` with a window docked in it, as a loaded project has them.
template <class E, class W>
struct TDocked {
  TDocked(const char* className, const char* name)
      : element(NewInstrument<E>(className)), window(std::make_unique<W>()) {
    element->BauteilName = QString::fromLatin1(name);
    element->Dock(window.get());
  }
  ~TDocked() { element.reset(); }  // the element goes before the window it holds
  void Press(int action) {
    THotkey key;
    key.Aktion = action;
    element->HotkeyPressed(&key);
  }
  // Writes the element's settings into section "P" of the INI file.
  void SaveSettings(const QString& file) {
    TIniFile ini(file);
    element->SaveSettings(ini, "P");
    ASSERT_TRUE(ini.UpdateFile());
  }
  // Reads the element's settings from section "P" of the INI file, or with `check` only checks
  // that they are all there; true when they were.
  bool LoadSettings(const QString& file, bool check) {
    TIniFile ini(file);
    return element->LoadSettings(ini, "P", check);
  }

  std::unique_ptr<E> element;
  std::unique_ptr<W> window;
};

// The base element record as versions below 3 store it: Z-order 0, opaque.
inline QByteArray BaseRecordV2() { return Bytes({0x02, 0x00, 0x08}); }

// Versions 3..39 add panel 0 (no stored size), an empty hint and the run-time flag.
inline QByteArray BaseRecordV3() { return Bytes({0x02, 0x00, 0x08, 0x02, 0x00, 0x06, 0x00, 0x08}); }

// Little-endian raw bytes of a value.
template <class T>
QByteArray Raw(T value) {
  return QByteArray(reinterpret_cast<const char*>(&value), sizeof(T));
}

inline void ReadRecord(TFP_Element& e, const QByteArray& bytes, uint8_t version) {
  TMemoryStream in(bytes);
  TReader reader(in);
  e.ReadFromStream(in, reader, version);
  EXPECT_EQ(in.Position(), bytes.size()) << "record not read to its end";
}

inline QByteArray Record(TFP_Element& e) {
  TMemoryStream out;
  TWriter writer(out);
  e.WriteToStream(out, writer);
  return out.Data();
}

// Writes `from`, reads it into `to` as a version-40 record and checks that `to` writes the same
// bytes back.
inline void RoundTrip(TFP_Element& from, TFP_Element& to) {
  const QByteArray bytes = Record(from);
  ReadRecord(to, bytes, 40);
  EXPECT_EQ(Record(to).toHex(' '), bytes.toHex(' '));
}

// What the element shows, its children included.
inline QImage Shot(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A frameless chart shown inside a host so that the plot area is plotW x plotH pixels.
struct TChartHost {
  std::unique_ptr<QWidget> host;
  TGraf* graf = nullptr;

  TChartHost(int plotW, int plotH) {
    InstrumentsReady();
    host = std::make_unique<QWidget>();
    host->resize(plotW + 100, plotH + 100);
    graf = new TGraf(host.get());
    graf->Inset = 0;
    graf->setGeometry(0, 0, plotW + 30, plotH + 25);
  }
  // Shows the chart and lets it lay itself out.
  void Show() {
    host->show();
    QApplication::processEvents();
  }
  TRaster& raster() const { return *graf->Raster; }
};

// A mouse event as the user's mouse makes it: the button pressed, none on a move or release.
inline void Send(QWidget* w, QEvent::Type type, QPoint pos,
                 Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                type == QEvent::MouseMove ? Qt::NoButton : button, buttons, mods);
  QApplication::sendEvent(w, &e);
}
