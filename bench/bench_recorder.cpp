// Cost of recording on the Y-t recorder: four channels at the fastest time base (1 ms) until
// each holds 72,000 points. Every sample stores one point per channel; every 100 samples (the
// component's 100 ms view tick at this time base) the view follows the newest data by soft
// scrolling and the paint it asks for is carried out. At 1 ms a sample may cost at most 1 ms
// and a view tick at most 100 ms; the figures show how far below that they stay.
//
//   bench_recorder [runs]     default: 3
#include <QApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "panel/element.h"
#include "panel_instruments/recorder.h"
#include "panel_instruments/register_instruments.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ns(Clock::duration d) { return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()); }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterPanelInstrumentClasses();
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  constexpr int kTick = 100;  // samples per view update at 1 ms

  for (int run = 0; run < runs; ++run) {
    std::unique_ptr<TFP_Element> element = CreateElement(QStringLiteral("TFPGraf"));
    auto& r = static_cast<TFPGraf&>(*element);
    r.resize(640, 320);
    r.show();
    QApplication::processEvents();
    r.TimebaseIndex = 0;
    r.ApplyTimebase();
    const double ts = r.SampleTime;

    Clock::duration adding{}, updating{};
    int64_t points = 0, updates = 0;
    for (int i = 0; i < kChannelCapacity; ++i) {
      const double t = ts * i;
      const Clock::time_point a = Clock::now();
      for (int c = 0; c < kChannelCount; ++c) r.AddPoint(c, t, (c + 1) * std::sin(t * (c + 1)));
      const Clock::time_point b = Clock::now();
      adding += b - a;
      points += kChannelCount;
      if ((i + 1) % kTick == 0) {
        r.UpdateView(kTick);
        QApplication::processEvents();  // the soft scroll's paint
        updating += Clock::now() - b;
        ++updates;
      }
    }
    std::printf("run %d: %lld points, %.1f ns per point; %lld view updates, %.1f us per update\n",
                run + 1, static_cast<long long>(points), Ns(adding) / double(points),
                static_cast<long long>(updates), Ns(updating) / double(updates) / 1000);
  }
  return 0;
}
