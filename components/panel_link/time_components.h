#pragma once
// Components that bring wall-clock and measured time into a circuit: system time and date, the
// frequency counter, and the four clocks with a front-panel face (stopwatch, alarm clock, week
// and day timers). Time comes only from the platform clock.
#include <QString>
#include <cstdint>

#include "components/panel_link/front_link.h"
#include "panel_instruments/clocks.h"
#include "panel_instruments/time_switches.h"

// System time ("ms", "S", "M", "H" and the text "$" from output 0 up) and system date ("DOW",
// "D", "M", "Y", "$"). The text is built only when the second (the day) changes.
class TBTWallClockBase : public TBTLibrary {
 public:
  void Step() override;
  QString GetHint() override;
  // The class's letter large in the body.
  void Paint(TCanvas& canvas) override;

 protected:
  TBTWallClockBase(const TLibraryInfo& info, const char* letter)
      : TBTLibrary(info), FLetter(letter) {}
  bool PinCountsValid() const override;
  virtual void Put(const struct TWallTime& now) = 0;
  // The text that make() builds goes to the text output, when there is one, once per stamp:
  // the second (or day) it belongs to.
  template <class F>
  void PutText(int64_t stamp, F&& make) {
    if (OutputCount < 5 || stamp == FTextStamp) return;
    FTextStamp = stamp;
    WriteText(make());
  }

 private:
  void WriteText(const QString& text);

  const char* FLetter;
  QString FText;  // text written last
  int64_t FTextStamp = -1;  // the stamp FText belongs to
};

class TBTSysTime : public TBTWallClockBase {
 public:
  TBTSysTime();

 protected:
  void Put(const TWallTime& now) override;
};

class TBTSysDate : public TBTWallClockBase {
 public:
  TBTSysDate();

 protected:
  void Put(const TWallTime& now) override;
};

class TBTFreqCount : public TBTLibrary {
 public:
  TBTFreqCount();
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;

  int32_t EdgeCount = 0;
  bool PreviousClock = false;
  int64_t LastEdge = 0;
  int64_t WindowStart = 0;
  Extended Estimate = 0;
};

class TBTStopUhr : public TBTFrontOf<TStopUhr> {
 public:
  TBTStopUhr();
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;

  void StartWatch();
  void StopWatch();
  void ResetWatch();

 protected:
  bool PinCountsValid() const override;
  void SetUpElement(TStopUhr& element) override;

 private:
  // "T" := elapsed seconds (rounded to whole milliseconds when asked), "$T" := the text.
  void PutTime(bool roundToMs);
  bool FRun = false, FStop = false, FReset = false;  // input levels of the previous step
};

class TBTSchaltUhr : public TBTFrontOf<TSchaltUhr> {
 public:
  TBTSchaltUhr();
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;
  void TimerTick() override;
  QString GetHint() override;
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;

  void ResetAlarm() { SimStart(); }

  int32_t TickCount = 0;
  bool PreviousReset = false;
  int32_t LastCheck = 0;  // second of the day of the last check
  bool Triggered = false;
};

// The week and day timers: the element keeps the list and the state; the component only
// resynchronises it at the start and lets it evaluate once a second.
template <class E>
class TBTTimeSwitch : public TBTFrontOf<E> {
 public:
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override {}
  void TimerTick() override;

  int32_t TickCount = 0;

 protected:
  explicit TBTTimeSwitch(const TLibraryInfo& info) : TBTFrontOf<E>(info) {}
};

class TBTWochenSchaltuhr : public TBTTimeSwitch<TWochenSchaltuhr> {
 public:
  TBTWochenSchaltuhr();
};

class TBTTagesSchaltuhr : public TBTTimeSwitch<TTagesSchaltuhr> {
 public:
  TBTTagesSchaltuhr();
};

void RegisterTimeComponentClasses();
