#pragma once
// Helpers for the display element tests: elements created by class name, hand-made record
// bytes, record round trips and pictures of what an element paints.
#include <gtest/gtest.h>

#include <QImage>
#include <initializer_list>
#include <memory>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "panel/element.h"
#include "panel_instruments/register_instruments.h"
#include "platform/colors.h"
#include "tests/support/qt_app.h"

struct Rgb {
  int R, G, B;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << '(' << c.R << ',' << c.G << ',' << c.B << ')';
}

inline Rgb At(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return {qRed(p), qGreen(p), qBlue(p)};
}

inline Rgb Of(TColor c) {
  c = ColorToRGB(c);
  return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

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

inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(char(uint8_t(v)));
  return b;
}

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
