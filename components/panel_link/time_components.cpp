/*
 * Clock and timing components. The system time and date write four analog fields every cycle and a
 * locale text to a fifth output only when it changes. The frequency counter counts rising edges on
 * a performance-counter timebase over one-second windows. The stopwatch keeps elapsed time as two
 * counter readings inside its TStopUhr element and saves them to an ini file. It is started,
 * stopped and reset from the element's buttons or from falling input edges. The alarm clock and
 * the week and day timers act once a second from the display tick; the alarm compares wall-clock
 * seconds itself, while the timers let their elements decide.
 */
#include "components/panel_link/time_components.h"

#include <cmath>

#include "core/class_registry.h"
#include "core/globals.h"
#include "panel_instruments/wall_clock.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/colors.h"
#include "platform/ini_file.h"

namespace {

const TLibraryInfo kSysTime{.Caption = {"Systemzeit", "System time", "Heure système"},
                            .Prefix = {"TM", "TM", "TM"},
                            .OutputCount = 5,
                            .OutputNames = {"ms", "S", "M", "H", "$"},
                            .HelpContext = 18220};
const TLibraryInfo kSysDate{.Caption = {"Systemdatum", "System date", "Date système"},
                            .Prefix = {"DT", "DT", "DT"},
                            .OutputCount = 5,
                            .OutputNames = {"DOW", "D", "M", "Y", "$"},
                            .HelpContext = 18225};
const TLibraryInfo kFreqCount{
    .Caption = {"Frequenzzähler", "Frequency\rcounter", "Compteur\rfréquence"},
    .Prefix = {"FC", "FC", "FC"},
    .InputCount = 1,
    .InputNames = {"CLK"},
    .OutputCount = 1,
    .OutputNames = {"f"},
    .HelpContext = 18510};
const TLibraryInfo kStopUhr{.Caption = {"Stoppuhr", "Stop watch", "Chronomètre"},
                            .Prefix = {"Stp", "Stp", "Stp"},
                            .InputCount = 3,
                            .InputNames = {"|RUN", "|STP", "|RST"},
                            .OutputCount = 2,
                            .OutputNames = {"T", "$T"},
                            .HelpContext = 18200,
                            .FrontClass = "TStopUhr"};
const TLibraryInfo kSchaltUhr{.Caption = {"Wecker", "Alarm clock", "Alarme horloge"},
                              .Prefix = {"Ti", "Ti", "Ti"},
                              .InputCount = 1,
                              .InputNames = {"|RST"},
                              .OutputCount = 1,
                              .OutputNames = {"Q"},
                              .HelpContext = 18205,
                              .TimeDriven = true,
                              .FrontClass = "TSchaltUhr"};
const TLibraryInfo kWochenSchaltuhr{.Caption = {"Wochenschaltuhr", "Week timer", "Timer semaine"},
                                    .Prefix = {"WTi", "WTi", "WTi"},
                                    .OutputCount = 1,
                                    .OutputNames = {"Q"},
                                    .HelpContext = 18215,
                                    .TimeDriven = true,
                                    .FrontClass = "TWochenSchaltuhr"};
const TLibraryInfo kTagesSchaltuhr{
    .Caption = {"Tagesschaltuhr", "Day timer", "Timer journalier"},
    .Prefix = {"DTi", "DTi", "DTi"},
    .OutputCount = 1,
    .OutputNames = {"Q"},
    .HelpContext = 18210,
    .TimeDriven = true,
    .FrontClass = "TTagesSchaltuhr"};

// Display ticks (50 ms) per evaluation of the timers: once a second.
constexpr int32_t kTicksPerSecond = 20;

enum : int32_t { kRun = 0, kStop = 1, kReset = 2 };
enum : int32_t { kOutT = 0, kOutText = 1 };

Extended Seconds(int64_t ticks) {
  // Converts performance-counter ticks to seconds: at a frequency of 10,000,000 per second,
  // 25,000,000 ticks give 2.5 s.
  return Extended(ticks) / Extended(QueryPerformanceFrequency());
}

// A clock face: white disc with two hands (and, for the timers, two arcs of the dial).
void DrawClockFace(TBTLibrary& c, TCanvas& canvas, TColor line, bool stopwatch) {
  const int32_t cx = c.BodyRect.Left + c.BodyRect.Width() / 2;
  const int32_t cy = c.BodyRect.Top + c.BodyRect.Height() / 2;
  canvas.Pen = {line, 3, psSolid};
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clWhite;
  // A white disc, a stem and button above it for the stopwatch, then two hands from the centre.
  canvas.Ellipse(cx - 22, cy - 22, cx + 23, cy + 23);
  if (stopwatch) {
    canvas.MoveTo(cx, cy - 23);
    canvas.LineTo(cx, cy - 30);
    canvas.MoveTo(cx - 5, cy - 31);
    canvas.LineTo(cx + 6, cy - 31);
  }
  canvas.Pen.Width = 2;
  canvas.MoveTo(cx, cy);
  canvas.LineTo(cx, cy - 16);
  canvas.MoveTo(cx, cy);
  canvas.LineTo(cx + 11, cy + 4);
}

}  // namespace

// ---- system time and date ----

bool TBTWallClockBase::PinCountsValid() const {
  // The text output "$" is optional, so four or five outputs are accepted.
  return InputCount == 0 && (OutputCount == 4 || OutputCount == 5);
}

void TBTWallClockBase::Step() { Put(ReadWallTime()); }

void TBTWallClockBase::WriteText(const QString& text) {
  // Written only on change, so an unchanged text is not sent to output 4 again.
  if (text == FText) return;
  FText = text;
  SetOutputString(4, text);
}

QString TBTWallClockBase::GetHint() {
  return TBTLibrary::GetHint() + u'\r' + FText;
}

void TBTWallClockBase::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawText(canvas, 80, -22, -38, QString::fromLatin1(FLetter), LineColor());
}

TBTSysTime::TBTSysTime() : TBTWallClockBase(kSysTime, "T") {}

void TBTSysTime::Put(const TWallTime& now) {
  SetAnalogOutput(0, now.Time.msec());
  SetAnalogOutput(1, now.Time.second());
  SetAnalogOutput(2, now.Time.minute());
  SetAnalogOutput(3, now.Time.hour());
  // The locale text is built once a second, not every cycle.
  PutText(int64_t(now.Date.toJulianDay()) * 86400 + now.SecondOfDay(), [&] {
    return LongTimeText(QTime(now.Time.hour(), now.Time.minute(), now.Time.second()));
  });
}

TBTSysDate::TBTSysDate() : TBTWallClockBase(kSysDate, "D") {}

void TBTSysDate::Put(const TWallTime& now) {
  SetAnalogOutput(0, now.Weekday);
  SetAnalogOutput(1, now.Date.day());
  SetAnalogOutput(2, now.Date.month());
  SetAnalogOutput(3, now.Date.year());
  // Keyed by the Julian day, so the date text is built once per day.
  PutText(now.Date.toJulianDay(), [&] { return ShortDateText(now.Date); });
}

// ---- frequency counter ----

TBTFreqCount::TBTFreqCount() : TBTLibrary(kFreqCount) {}

void TBTFreqCount::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  canvas.Font.Style = fsItalic;
  DrawText(canvas, 60, -10, -42, QStringLiteral("f"), LineColor());
  canvas.Font.Style = 0;
}

void TBTFreqCount::SimStart() {
  EdgeCount = 0;
  SetAnalogOutput(0, 0);
  Estimate = 0;
  WindowStart = QueryPerformanceCounter();
}

void TBTFreqCount::Step() {
  const int64_t now = QueryPerformanceCounter();
  const bool clock = GetDigitalInput(0);
  // A rising edge means high now and low in the previous cycle.
  if (clock && clock != PreviousClock) {
    // Two edges at the same counter reading would give a period of zero, so no estimate is taken
    // from them.
    if (now != LastEdge) {
      const Extended period = Seconds(now - LastEdge);
      Estimate = (Estimate + 9999.0L / period) / 10000.0L;
    }
    ++EdgeCount;
    LastEdge = now;
  }
  PreviousClock = clock;
  // One second, counted in 10 µs units.
  if (std::rint(Seconds(now - WindowStart) * 100000.0L) >= 100000.0L) {
    // Above 100 the output is the number of rising edges counted in the window just ended; at or
    // below 100 it is the running estimate.
    SetAnalogOutput(0, Estimate > 100 ? Extended(EdgeCount) : Estimate);
    EdgeCount = 0;
    WindowStart = now;
  }
}

// ---- stopwatch ----

TBTStopUhr::TBTStopUhr() : TBTFrontOf(kStopUhr) {}

bool TBTStopUhr::PinCountsValid() const {
  // The text output "$T" is optional; PutTime writes it only when a second output exists.
  return InputCount == 3 && (OutputCount == 1 || OutputCount == 2);
}

void TBTStopUhr::SetUpElement(TStopUhr& element) {
  // The element's buttons act through the same methods as the falling input edges.
  element.OnStart = [this] { StartWatch(); };
  element.OnStop = [this] { StopWatch(); };
  element.OnReset = [this] { ResetWatch(); };
}

void TBTStopUhr::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  DrawClockFace(*this, canvas, LineColor(), true);
}

void TBTStopUhr::PutTime(bool roundToMs) {
  if (!FElement) return;
  // Elapsed time is CurrentCount - StartCount. It is rounded to whole milliseconds only on stop
  // and on loading state.
  Extended t = Seconds(FElement->CurrentCount - FElement->StartCount);
  if (roundToMs) t = std::rint(t * 1000.0L) / 1000.0L;
  SetAnalogOutput(kOutT, t);
  if (OutputCount > 1) SetOutputString(kOutText, FElement->Text);
}

void TBTStopUhr::StartWatch() {
  if (!FElement || FElement->Running) return;
  const int64_t now = QueryPerformanceCounter();
  // Moving StartCount on by the time spent stopped keeps the elapsed value where it stopped.
  // Stopped at 5 s and restarted 3 s later, both counts move by 3 s and timing resumes from 5 s.
  FElement->StartCount += now - FElement->CurrentCount;
  FElement->CurrentCount = now;
  FElement->Running = true;
}

void TBTStopUhr::StopWatch() {
  if (!FElement || !FElement->Running) return;
  FElement->CurrentCount = QueryPerformanceCounter();
  FElement->Running = false;
  FElement->RefreshText();
  PutTime(true);
}

// Reset is the run-start state: CurrentCount equals StartCount, so the elapsed time is 0 and the
// watch is stopped.
void TBTStopUhr::ResetWatch() { SimStart(); }

void TBTStopUhr::SimStart() {
  if (!FElement) return;
  FElement->CurrentCount = FElement->StartCount;
  FElement->Running = false;
  FElement->RefreshText();
  PutTime(false);
}

void TBTStopUhr::Step() {
  const bool run = GetDigitalInput(kRun), stop = GetDigitalInput(kStop),
             reset = GetDigitalInput(kReset);
  // Each input acts on its falling edge, in the order run, stop, reset. When all three fall in one
  // cycle, the reset decides the result.
  if (FRun && !run) StartWatch();
  if (FStop && !stop) StopWatch();
  if (FReset && !reset) ResetWatch();
  // While running, the count is refreshed every cycle, so T keeps rising.
  if (FElement && FElement->Running) {
    FElement->CurrentCount = QueryPerformanceCounter();
    FElement->RefreshText();
    PutTime(false);
  }
  FRun = run;
  FStop = stop;
  FReset = reset;
}

void TBTStopUhr::SaveState(TIniFile& ini, const QString& levelPath) {
  if (!FElement) return;
  const QString section = StateSection(levelPath);
  // The elapsed count is split into two 32-bit halves: 2^32 + 5 ticks are stored as TimeH 1 and
  // TimeL 5.
  const auto elapsed = uint64_t(FElement->CurrentCount - FElement->StartCount);
  ini.WriteBool(section, QStringLiteral("Running"), FElement->Running);
  ini.WriteInteger(section, QStringLiteral("TimeH"), int32_t(uint32_t(elapsed >> 32)));
  ini.WriteInteger(section, QStringLiteral("TimeL"), int32_t(uint32_t(elapsed)));
}

void TBTStopUhr::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  if (!FElement) return;
  const QString section = StateSection(levelPath);
  // Both halves are taken as unsigned: a low half with its top bit set is not a negative
  // number to be added.
  const auto high = uint32_t(ini.ReadInteger(section, QStringLiteral("TimeH"), 0));
  const auto low = uint32_t(ini.ReadInteger(section, QStringLiteral("TimeL"), 0));
  const auto elapsed = int64_t((uint64_t(high) << 32) | low);
  const int64_t now = QueryPerformanceCounter();
  // The start is set back from now by the stored time, so a running watch goes on from that value.
  // Running is restored only after the time has been written.
  FElement->StartCount = now - elapsed;
  FElement->CurrentCount = now;
  FElement->RefreshText();
  PutTime(true);
  FElement->Running = ini.ReadBool(section, QStringLiteral("Running"), false);
}

// ---- alarm clock ----

TBTSchaltUhr::TBTSchaltUhr() : TBTFrontOf(kSchaltUhr) {}

void TBTSchaltUhr::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  DrawClockFace(*this, canvas, LineColor(), false);
}

void TBTSchaltUhr::SimStart() {
  if (FElement) FElement->OnReset = [this] { ResetAlarm(); };
  TickCount = 0;
  SetDigitalOutput(0, false);
  PreviousReset = false;
  // Seeded with the current second, so the first check covers only the time passed since the
  // start.
  LastCheck = ReadWallTime().SecondOfDay();
  Triggered = false;
}

void TBTSchaltUhr::Step() {
  const bool reset = GetDigitalInput(0);
  // A falling "|RST" edge repeats the start state: output low, not triggered, and checking from
  // now.
  if (PreviousReset && !reset) SimStart();
  PreviousReset = reset;
}

void TBTSchaltUhr::TimerTick() {
  // Only every kTicksPerSecond-th display tick goes on to the check.
  if (++TickCount < kTicksPerSecond) return;
  TickCount = 0;
  if (!FElement) return;
  FElement->InvalidateFace();
  const TWallTime now = ReadWallTime();
  // An alarm set to a day fires only on that weekday; a day of zero applies every day.
  if (FElement->GetAlarmDay() > 0 && FElement->GetAlarmDay() != now.Weekday) return;
  const int32_t current = now.SecondOfDay();
  const int32_t alarm = WallTimeOf(FElement->GetAlarmTime()).SecondOfDay();
  // The alarm fires when its second lies after LastCheck and up to current: LastCheck 3600,
  // current 3601 and alarm 3601 fire. When the day has wrapped, e.g. LastCheck 86399 and current
  // 0, an alarm at second 0 fires.
  const bool fires = current < LastCheck ? (alarm <= current || alarm > LastCheck)
                                         : (LastCheck < alarm && alarm <= current);
  if (fires) {
    // The output is only set high here; it stays high until a reset or run start drives it low.
    SetDigitalOutput(0, true);
    Triggered = true;
  }
  LastCheck = current;
}

QString TBTSchaltUhr::GetHint() {
  QString hint = TBTFrontOf::GetHint();
  if (!FElement) return hint;
  hint += u'\r';
  if (FElement->GetAlarmDay() > 0)
    hint += TSchaltUhr::DayAbbreviation(FElement->GetAlarmDay()) + QStringLiteral(". ");
  return hint + LongTimeText(WallTimeOf(FElement->GetAlarmTime()).Time);
}

void TBTSchaltUhr::SaveState(TIniFile& ini, const QString& levelPath) {
  // Only the triggered flag is kept; LoadState rebuilds the output from it.
  ini.WriteBool(StateSection(levelPath), QStringLiteral("Triggered"), Triggered);
}

void TBTSchaltUhr::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  Triggered = ini.ReadBool(StateSection(levelPath), QStringLiteral("Triggered"), false);
  SetDigitalOutput(0, Triggered);
}

// ---- week and day timers ----

template <class E>
void TBTTimeSwitch<E>::Paint(TCanvas& canvas) {
  TBTFrontOf<E>::Paint(canvas);
  DrawClockFace(*this, canvas, this->LineColor(), false);
}

template <class E>
void TBTTimeSwitch<E>::SimStart() {
  TickCount = 0;
  if (!this->FElement) return;
  // Resynced before the output is written, so Q holds the element's state from the start of the
  // run.
  this->FElement->Resync();
  this->SetDigitalOutput(0, this->FElement->OutputState());
}

template <class E>
void TBTTimeSwitch<E>::TimerTick() {
  if (++TickCount < kTicksPerSecond) return;
  TickCount = 0;
  if (!this->FElement) return;
  this->FElement->InvalidateFace();
  // The element decides on or off; the component only copies OutputState to Q once a second.
  this->FElement->Evaluate();
  this->SetDigitalOutput(0, this->FElement->OutputState());
}

TBTWochenSchaltuhr::TBTWochenSchaltuhr() : TBTTimeSwitch(kWochenSchaltuhr) {}

TBTTagesSchaltuhr::TBTTagesSchaltuhr() : TBTTimeSwitch(kTagesSchaltuhr) {}

void RegisterTimeComponentClasses() {
  KAL_REGISTER_BAUTEIL(TBTSysTime);
  KAL_REGISTER_BAUTEIL(TBTSysDate);
  KAL_REGISTER_BAUTEIL(TBTFreqCount);
  KAL_REGISTER_BAUTEIL(TBTStopUhr);
  KAL_REGISTER_BAUTEIL(TBTSchaltUhr);
  KAL_REGISTER_BAUTEIL(TBTWochenSchaltuhr);
  KAL_REGISTER_BAUTEIL(TBTTagesSchaltuhr);
}
