#pragma once
// Pictures of what components paint, for tests that compare drawings.
#include <QImage>
#include <functional>

#include "core/component.h"
#include "platform/canvas.h"
#include "tests/support/qt_app.h"

// What painter draws on a white 800 x 800 image.
inline QImage Painted(const std::function<void(TCanvas&)>& painter) {
  TestApp();
  QImage image(800, 800, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    painter(canvas);
  }
  return image;
}

// The white image with nothing drawn on it.
inline QImage BlankImage() {
  return Painted([](TCanvas&) {});
}

// What the object's Paint draws.
inline QImage PaintedBody(TBauteil& object) {
  return Painted([&object](TCanvas& canvas) { object.Paint(canvas); });
}
