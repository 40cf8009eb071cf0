#pragma once
// A protocol object made as its device makes it, and a table of frames with what the channels
// and the display show after each.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drivers/serial/meters/multimeter.h"

template <class T>
std::unique_ptr<T> Meter(uint8_t type) {
  auto m = std::make_unique<T>();
  m->TypeCode = type;
  m->Create();
  return m;
}

struct TFrameCase {
  QByteArray Frame;
  std::vector<double> Channels;  // after the frame, from channel 1
  const char* Display;           // nullptr: not checked
};

// Every channel starts at 9 so that an ignored frame shows. Serial and HID meters alike.
template <class TMeter>
void Check(TMeter& meter, const std::vector<TFrameCase>& cases) {
  for (const TFrameCase& c : cases) {
    for (int32_t i = 1; i <= meter.KanalAnz(); ++i) meter.SetValue(i, 9);
    meter.DisplayText.clear();
    meter.Frame = c.Frame;
    meter.ParseFrame();
    SCOPED_TRACE(c.Frame.toStdString());
    for (size_t i = 0; i < c.Channels.size(); ++i)
      EXPECT_NEAR(double(meter.GetKanalWert(int32_t(i + 1))), c.Channels[i], 1e-12) << "channel " << i + 1;
    if (c.Display) {
      EXPECT_EQ(meter.DisplayText, QString::fromLatin1(c.Display));
    }
  }
}

