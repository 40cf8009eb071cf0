/*
 * Implements two front-panel elements, an alarm clock face and a stopwatch face, and registers
 * both classes by name. They share FaceDefaults for their look, and each Paint calls PrepareFace,
 * which fills and clips the inner area and must be undone with ResetClip. Each class writes and
 * reads its size and colours in one fixed order; the alarm clock also keeps its alarm in an ini
 * file. Hotkeys, the stopwatch menu and the property dialogs reach the owner only through
 * callbacks such as OnReset, OnStart and OnStop.
 */
#include "panel_instruments/clocks.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <cmath>

#include "core/body_drawing.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"
#include "panel/element_menu.h"
#include "panel_instruments/wall_clock.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/colors.h"
#include "platform/ini_file.h"

namespace {

constexpr TColor kMaroon = 0x000080;

// The shared look of both faces: lowered outer bevel of 2, silver background.
void FaceDefaults(TFP_Element& e) {
  e.HintergrundFarbe = clSilver;
  e.SetBevelOuter(bvLowered);
  e.SetBevelWidth(2);
}

// The face's inner area filled, clipped, with Arial of the given height on a clear brush.
void PrepareFace(TFP_Element& e, TCanvas& canvas, int32_t fontHeight, TColor color) {
  const int32_t f = e.FrameWidth();
  const TRect inner{f, f, e.width() - f, e.height() - f};
  // The gradient is drawn only when the face is neither transparent nor uses the panel's
  // background, running to the background colour scaled by 0.92.
  if (!e.BisteTransparent && !e.HintergrundVonFrontplatte)
    GradientRect(canvas, inner, e.HintergrundFarbe, true, true,
                 ScaleColor(e.HintergrundFarbe, 0.92));
  // Clipping keeps the text off the frame.
  canvas.SetClipRect(inner);
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("Arial");
  canvas.Font.Height = fontHeight;
  canvas.Font.Style = 0;
  canvas.Font.Color = color;
}

}  // namespace

// ---- alarm clock ----

void TSchaltUhr::Create() {
  TFP_Element::Create();
  FaceDefaults(*this);
  ZurLaufzeitEinstellbar = true;
  TimeColor = clBlack;
  AlarmColor = kMaroon;
  // Day 0 means every day, the first entry of the property dialog's weekday list.
  AlarmTime = 0;
  AlarmDay = 0;
  SetDefaultHint({"Wecker", "Alarm clock", "Heure d´alarme"});
  MakeHotkeys(*this, 5, {" ---", "= RST"});
  // The default size is 128 by 48.
  SetBounds(Left(), Top(), 128, 48);
}

QString TSchaltUhr::DayAbbreviation(int32_t day) {
  static const char* const kNames[3][7] = {
      {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
      {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"},
      {"Di", "Lu", "Ma", "Me", "Ju", "Ve", "Sa"}};
  // Day 1 is Sunday through 7 Saturday, and Language picks the row: day 2 with Language 1 gives
  // "Mo". Any other day or language gives an empty text.
  if (day < 1 || day > 7 || Language > 2) return {};
  return QString::fromLatin1(kNames[Language][day - 1]);
}

void TSchaltUhr::InvalidateFace() {
  const int32_t f = FrameWidth();
  // Only the upper half is repainted, where the current time is shown: h=48, f=2 gives a rectangle
  // 21 pixels high from y=2.
  update(f, f, width() - 2 * f, height() / 2 - 1 - f);
}

void TSchaltUhr::HotkeyPressed(THotkey* hotkey) {
  // Hotkey action 1 resets; the other actions do nothing here.
  if (hotkey->Aktion == 1 && OnReset) OnReset();
}

void TSchaltUhr::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t f = FrameWidth(), h = height();
  // Two text lines share the face: h=48, f=2 gives (48-4-4)/2 = 20.
  const int32_t fontHeight = (h - 2 * f - 4) / 2;
  PrepareFace(*this, canvas, fontHeight, AlarmColor);
  const int32_t dayX = f + h / 6 + 2;
  // The time starts 1.7 font heights after the weekday: with h=48, f=2 and font 20, dayX = 12 and
  // timeX = 46.
  const int32_t timeX = f + h / 6 + int32_t(std::lround(1.7 * fontHeight)) + 2;
  // The alarm is drawn in the lower half, without a weekday when AlarmDay is 0.
  if (AlarmDay > 0) canvas.TextOut(dayX, h / 2, DayAbbreviation(AlarmDay) + QStringLiteral(", "));
  canvas.TextOut(timeX, h / 2, LongTimeText(WallTimeOf(AlarmTime).Time));
  const TWallTime now = ReadWallTime();
  canvas.Font.Color = TimeColor;
  canvas.TextOut(dayX, f + 2, DayAbbreviation(now.Weekday) + QStringLiteral(", "));
  canvas.TextOut(timeX, f + 2, LongTimeText(now.Time));
  canvas.ResetClip();
}

void TSchaltUhr::WriteToStream(TStream& stream, TWriter& writer) {
  // The field order must match ReadFromStream.
  TFP_Element::WriteToStream(stream, writer);
  WriteRawSize(writer);
  WriteRawInt32(writer, int32_t(TimeColor));
  WriteRawInt32(writer, int32_t(HintergrundFarbe));
  WriteRawInt32(writer, int32_t(AlarmColor));
  WriteRawDouble(writer, AlarmTime);
  writer.WriteInteger(AlarmDay);
}

void TSchaltUhr::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const QSize size = ReadRawSize(reader);
  const auto timeColor = TColor(ReadRawInt32(reader));
  const auto background = TColor(ReadRawInt32(reader));
  const auto alarmColor = TColor(ReadRawInt32(reader));
  const double alarmTime = ReadRawDouble(reader);
  // Streams of version 1 carry no day, which then reads as 0.
  const int32_t day = version > 1 ? reader.ReadInteger() : 0;
  // Every value is read and checked before any member changes, so a bad stream throws without
  // partly applying them.
  if (!std::isfinite(alarmTime) || day < 0 || day > 7) throw EReadError();
  SetBounds(Left(), Top(), size.width(), size.height());
  TimeColor = timeColor;
  SetHintergrundFarbe(background);
  AlarmColor = alarmColor;
  // Only the time of day counts.
  AlarmTime = alarmTime - std::floor(alarmTime);
  AlarmDay = day;
}

void TSchaltUhr::SaveSettings(TIniFile& ini, const QString& prefix) {
  const QString section = SettingsSection(prefix);
  // Only whole hours, minutes and seconds are stored; fractions of a second are lost.
  const QTime t = WallTimeOf(AlarmTime).Time;
  ini.WriteInteger(section, QStringLiteral("Hour"), t.hour());
  ini.WriteInteger(section, QStringLiteral("Minute"), t.minute());
  ini.WriteInteger(section, QStringLiteral("Second"), t.second());
  ini.WriteInteger(section, QStringLiteral("Day"), AlarmDay);
}

bool TSchaltUhr::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  const QString section = SettingsSection(prefix);
  // With checkOnly, only the presence of the four keys is tested.
  if (checkOnly)
    return ini.ValuesExist(section, {QStringLiteral("Hour"), QStringLiteral("Minute"),
                                     QStringLiteral("Second"), QStringLiteral("Day")});
  auto read = [&](const char* key, int32_t maximum) {
    // Missing keys read as 0 and values are clamped, so an Hour of 30 gives 23.
    return std::clamp(ini.ReadInteger(section, QString::fromLatin1(key), 0), 0, maximum);
  };
  AlarmTime = TimeOfDayValue(read("Hour", 23), read("Minute", 59), read("Second", 59));
  AlarmDay = read("Day", 7);
  update();
  return true;
}

int32_t TSchaltUhr::EditProperties() {
  TElementDialog dialog(*this, 18205);
  TPropScrollbox& props = dialog.Props();
  // The dialog edits copies, which are applied only when it is accepted.
  double alarmTime = AlarmTime;
  int32_t day = AlarmDay;
  TColor timeColor = TimeColor, alarmColor = AlarmColor;
  props.AddCaptionProp(Translate(QStringLiteral("Alarm")));
  props.AddDayTimeProp(Translate(QStringLiteral("Zeit")), alarmTime);
  QStringList days;
  // The list index is the day value: 0 every day, then 1 Sunday through 7 Saturday, matching
  // DayAbbreviation.
  for (const char* name : {"Täglich", "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag",
                           "Freitag", "Samstag"})
    days << Translate(QString::fromUtf8(name));
  props.AddComboProp(Translate(QStringLiteral("Wochentag")), day, 120, days);
  props.AddCaptionProp(Translate(QStringLiteral("Farbe")));
  props.AddColorProp(Translate(QStringLiteral("Zeit")), timeColor);
  props.AddColorProp(Translate(QStringLiteral("Alarm")), alarmColor);
  dialog.AddBackground();
  const int32_t result = dialog.RunWithHotkeys();
  if (dialog.Accepted()) {
    // The same time-of-day reduction as in ReadFromStream.
    AlarmTime = alarmTime - std::floor(alarmTime);
    AlarmDay = std::clamp(day, 0, 7);
    TimeColor = timeColor;
    AlarmColor = alarmColor;
  }
  update();
  return result;
}

// ---- stopwatch ----

void TStopUhr::Create() {
  TFP_Element::Create();
  FaceDefaults(*this);
  TextColor = clBlack;
  Running = false;
  Text = ShownText = QStringLiteral("00:00:00:000");
  StartCount = CurrentCount = 0;
  SetDefaultHint({"Stoppuhr", "Stop watch", "Chronomètre"});
  // The inherited menu is deleted and replaced by one whose items 1 to 3 go to MenuClick.
  delete PopupMenu;
  PopupMenu = new QMenu(this);
  AddMenuEntries(PopupMenu,
                 {{QStringLiteral("Start"), 1},
                  {QStringLiteral("Stop"), 2},
                  {QStringLiteral("-")},
                  {QStringLiteral("Reset"), 3}},
                 [this](int32_t item) { MenuClick(item); });
  MakeHotkeys(*this, 10, {" ---", "= RUN", "= STP", "= RST"});
  SetBounds(Left(), Top(), 128, 32);
}

QString TStopUhr::ElapsedText() {
  const int64_t frequency = QueryPerformanceFrequency();
  // Split before multiplying: a nanosecond counter times 1000 would overflow after 106 days.
  const int64_t ticks = CurrentCount - StartCount;
  // With frequency 10,000,000 and 25,000,000 ticks: 2 * 1000 + 5,000,000 * 1000 / 10,000,000 =
  // 2500 ms.
  const int64_t ms = ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
  const int64_t hours = ms / 3'600'000;
  // From 99 hours on, every call asks the owner to stop through OnStop.
  if (hours > 98 && OnStop) OnStop();
  const int64_t minutes = (ms - hours * 3'600'000) / 60'000;
  const int64_t rest = ms - hours * 3'600'000 - minutes * 60'000;
  // 2500 ms gives "00:00:02:500".
  QString text = QStringLiteral("%1:%2:%3:%4")
                     .arg(hours, 2, 10, QLatin1Char('0'))
                     .arg(minutes, 2, 10, QLatin1Char('0'))
                     .arg(rest / 1000, 2, 10, QLatin1Char('0'))
                     .arg(rest % 1000, 3, 10, QLatin1Char('0'));
  // While running, only the tenths move: 2537 ms shows as "00:00:02:500".
  if (Running) text.replace(text.size() - 2, 2, QStringLiteral("00"));
  return text;
}

void TStopUhr::RefreshText() {
  Text = ElapsedText();
  // The face is repainted only when the text changes, so while running at most once per tenth of a
  // second.
  if (Text == ShownText) return;
  const int32_t f = FrameWidth();
  update(f, f, width() - 2 * f, height() - 2 * f);
  ShownText = Text;
}

void TStopUhr::Act(int32_t action) {
  // Actions 1, 2 and 3 map to start, stop and reset; any other action and any unset callback are
  // ignored.
  const std::function<void()>* callback = action == 1   ? &OnStart
                                          : action == 2 ? &OnStop
                                          : action == 3 ? &OnReset
                                                        : nullptr;
  if (callback && *callback) (*callback)();
}

void TStopUhr::MenuClick(int32_t item) { Act(item); }

void TStopUhr::HotkeyPressed(THotkey* hotkey) { Act(hotkey->Aktion); }

void TStopUhr::contextMenuEvent(QContextMenuEvent* event) {
  // In edit mode the element's own menu appears instead of the stopwatch menu.
  if (userEdit) {
    TFP_Element::contextMenuEvent(event);
    return;
  }
  PopupMenu->popup(event->globalPos());
}

void TStopUhr::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t f = FrameWidth(), h = height();
  const int32_t fontHeight = h - 2 * f - 4;
  PrepareFace(*this, canvas, fontHeight, TextColor);
  const int32_t x = f + h / 12 + 2;
  // "00:00:00" is drawn at full height; the tail ":000" follows at three quarters height after a
  // gap as wide as "l".
  const QString head = Text.left(8);
  canvas.TextOut(x, f + 2, head);
  const int32_t tailX = x + canvas.TextWidth(head) + canvas.TextWidth(QStringLiteral("l"));
  canvas.Font.Height = int32_t(std::lround(fontHeight * 3.0 / 4.0));
  canvas.TextOut(tailX, f + 2, Text.mid(8, 4));
  canvas.ResetClip();
}

void TStopUhr::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  WriteRawSize(writer);
  WriteRawInt32(writer, int32_t(TextColor));
  WriteRawInt32(writer, int32_t(HintergrundFarbe));
}

void TStopUhr::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const QSize size = ReadRawSize(reader);
  // Read in the order WriteToStream wrote them.
  const auto text = TColor(ReadRawInt32(reader));
  const auto background = TColor(ReadRawInt32(reader));
  SetBounds(Left(), Top(), size.width(), size.height());
  TextColor = text;
  SetHintergrundFarbe(background);
}

int32_t TStopUhr::EditProperties() {
  TElementDialog dialog(*this, 18200);
  TPropScrollbox& props = dialog.Props();
  TColor color = TextColor;
  props.AddColorProp(Translate(QStringLiteral("Farbe")), color);
  dialog.AddBackground();
  const int32_t result = dialog.RunWithHotkeys();
  // Only the text colour is taken from the dialog; the background is handled by the dialog itself.
  if (dialog.Accepted()) TextColor = color;
  update();
  return result;
}

void RegisterClockFaceClasses() {
  RegisterElementClass<TSchaltUhr>(QStringLiteral("TSchaltUhr"));
  RegisterElementClass<TStopUhr>(QStringLiteral("TStopUhr"));
}
