#pragma once
// Colours as their red, green and blue parts, for comparing what was painted with what was
// meant and printing both when they differ.
#include <QImage>
#include <ostream>

#include "platform/colors.h"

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
