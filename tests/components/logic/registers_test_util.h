#pragma once
// Helpers shared by the tests of the counters, registers and shift registers, beside the
// digital test fixtures.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/canvas.h"
#include "tests/components/logic/logic_fixtures.h"
#include "tests/support/component_bench.h"
#include "tests/support/qt_app.h"

// Outputs first .. first + width - 1 read as a word, the first of them the most significant
// bit (the layout of every Q output group here).
inline uint32_t Word(const TComponentBench& b, int32_t first, int32_t width) {
  uint32_t v = 0;
  for (int32_t k = 0; k < width; ++k) v = (v << 1) | (b.High(first + k) ? 1u : 0u);
  return v;
}

inline bool HavePython() { return QFile::exists(QStringLiteral("/usr/bin/python3")); }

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

// Sets Language for one test and puts the previous one back.
class TLanguageGuard {
 public:
  explicit TLanguageGuard(uint8_t language) : FSaved(Language) { Language = language; }
  ~TLanguageGuard() { Language = FSaved; }
  TLanguageGuard(const TLanguageGuard&) = delete;
  TLanguageGuard& operator=(const TLanguageGuard&) = delete;

 private:
  uint8_t FSaved;
};
