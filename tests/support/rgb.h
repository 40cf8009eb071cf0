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

// How many pixels of the image have the colour.
inline int CountColour(const QImage& image, const Rgb& c) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += At(image, x, y) == c;
  return n;
}

inline Rgb Of(TColor c) {
  c = ColorToRGB(c);
  return {GetRValue(c), GetGValue(c), GetBValue(c)};
}
