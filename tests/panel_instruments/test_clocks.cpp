/*
 * Tests the clock instruments: the alarm clock's day abbreviations per language, its stream
 * records of versions 1 and 3, its ini settings and its reset hotkey, and the stopwatch's elapsed
 * text, its stop at 99 hours, its menu and hotkey callbacks and its record round trip. Instruments
 * come from NewInstrument and are checked through their public fields and callbacks, with no
 * timers running.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

#include "core/globals.h"
#include "instrument_fixtures.h"
#include "panel_instruments/clocks.h"
#include "panel_instruments/wall_clock.h"
#include "platform/clock.h"
#include "platform/ini_file.h"

namespace {

// With 10^9 ticks per second, 1'234'500'000 ticks are 1.2345 seconds.
constexpr int64_t kSecond = 1'000'000'000;  // performance-counter ticks

}  // namespace

TEST(AlarmClock, DayAbbreviations) {
  const uint8_t saved = Language;
  const char* const expected[3][7] = {{"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
                                      {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"},
                                      {"Di", "Lu", "Ma", "Me", "Ju", "Ve", "Sa"}};
  // Days are numbered 1 to 7 starting with Sunday; 0 and 8 give an empty string in every language.
  for (uint8_t language = 0; language < 3; ++language) {
    Language = language;
    for (int day = 1; day <= 7; ++day)
      EXPECT_EQ(TSchaltUhr::DayAbbreviation(day), QString::fromLatin1(expected[language][day - 1]));
    EXPECT_TRUE(TSchaltUhr::DayAbbreviation(0).isEmpty());
    EXPECT_TRUE(TSchaltUhr::DayAbbreviation(8).isEmpty());
  }
  Language = saved;
}

TEST(AlarmClock, RecordsOfBothVersionsAndSettings) {
  auto clock = NewInstrument<TSchaltUhr>("TSchaltUhr");
  EXPECT_EQ(clock->AlarmColor, TColor(0x000080));
  QByteArray v1 = BaseRecordV2();
  // Version 1 payload after the base record: width, height, three colours and the alarm time as a
  // double; the middle colour is not checked here.
  v1 += Raw<int16_t>(150) + Raw<int16_t>(60) + Raw<int32_t>(0xFF0000) + Raw<int32_t>(0xC0C0C0) +
        Raw<int32_t>(0x00FF00) + Raw<double>(TimeOfDayValue(6, 45, 10));
  ReadRecord(*clock, v1, 1);
  // A version 1 record carries no day, so the day reads as 0.
  EXPECT_EQ(clock->AlarmDay, 0);
  EXPECT_EQ(WallTimeOf(clock->GetAlarmTime()).Time, QTime(6, 45, 10));
  EXPECT_EQ(clock->TimeColor, TColor(0xFF0000));
  EXPECT_EQ(clock->AlarmColor, TColor(0x00FF00));
  EXPECT_EQ(clock->width(), 150);

  QByteArray v3 = BaseRecordV3();
  // Version 3 adds two bytes after the same payload, and the last one is read as the alarm day.
  v3 += v1.mid(BaseRecordV2().size()) + Bytes({2, 2});  // Monday
  ReadRecord(*clock, v3, 3);
  EXPECT_EQ(clock->GetAlarmDay(), 2);
  auto copy = NewInstrument<TSchaltUhr>("TSchaltUhr");
  RoundTrip(*clock, *copy);
  EXPECT_EQ(copy->GetAlarmDay(), 2);

  QByteArray badDay = v3;
  // Day 9 is out of range, so reading the record throws EReadError.
  badDay[badDay.size() - 1] = 9;
  TMemoryStream in(badDay);
  TReader reader(in);
  EXPECT_THROW(copy->ReadFromStream(in, reader, 3), EReadError);

  QTemporaryDir dir;
  TIniFile ini(dir.filePath(QStringLiteral("a.set")));
  clock->BauteilName = QStringLiteral("Ti1");
  clock->SaveSettings(ini, QStringLiteral("MAIN"));
  // Settings go to the section named by the given section, a dot and the component name.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("MAIN.Ti1"), QStringLiteral("Minute"), -1), 45);
  // The section "X" holds nothing for this clock, so loading reports false.
  EXPECT_TRUE(copy->LoadSettings(ini, QStringLiteral("X"), true) == false);
  copy->BauteilName = QStringLiteral("Ti1");
  ini.WriteInteger(QStringLiteral("MAIN.Ti1"), QStringLiteral("Day"), 7);
  EXPECT_TRUE(copy->LoadSettings(ini, QStringLiteral("MAIN"), true));
  // Loading succeeds for both values of the last argument and takes over day 7 and the stored
  // time.
  EXPECT_TRUE(copy->LoadSettings(ini, QStringLiteral("MAIN"), false));
  EXPECT_EQ(copy->GetAlarmDay(), 7);
  EXPECT_EQ(WallTimeOf(copy->GetAlarmTime()).Time, QTime(6, 45, 10));
}

TEST(AlarmClock, ResetHotkeyCallsTheCallback) {
  auto clock = NewInstrument<TSchaltUhr>("TSchaltUhr");
  ASSERT_EQ(clock->Hotkeys.size(), 5u);
  // Action 1 resets; action 0 does nothing.
  clock->Hotkeys[0]->Aktion = 1;
  clock->HotkeyPressed(clock->Hotkeys[0].get());  // nothing installed: nothing happens
  int resets = 0;
  clock->OnReset = [&] { ++resets; };
  clock->HotkeyPressed(clock->Hotkeys[0].get());
  clock->Hotkeys[1]->Aktion = 0;
  clock->HotkeyPressed(clock->Hotkeys[1].get());
  EXPECT_EQ(resets, 1);
}

TEST(Stopwatch, ElapsedTextStoppedAndRunning) {
  auto watch = NewInstrument<TStopUhr>("TStopUhr");
  // Elapsed time reads hours, minutes, seconds and milliseconds separated by colons.
  EXPECT_EQ(watch->Text, QStringLiteral("00:00:00:000"));
  const struct {
    int64_t ticks;
    bool running;
    const char* text;
  } cases[] = {{1'234'500'000, false, "00:00:01:234"},
               {1'234'500'000, true, "00:00:01:200"},
               {999'999, false, "00:00:00:000"},
               {(3600 + 61) * kSecond + 5'000'000, false, "01:01:01:005"},
               {int64_t(98) * 3600 * kSecond, false, "98:00:00:000"},
               {int64_t(250) * 3600 * kSecond, false, "250:00:00:000"}};
  // While running only tenths are shown (1.2345 s reads 01:200); below one millisecond reads 000;
  // hours grow past two digits, as 250 shows.
  for (const auto& c : cases) {
    watch->StartCount = 5 * kSecond;
    watch->CurrentCount = 5 * kSecond + c.ticks;
    watch->Running = c.running;
    EXPECT_EQ(watch->ElapsedText(), QString::fromLatin1(c.text));
  }
}

TEST(Stopwatch, StopsItselfAt99Hours) {
  auto watch = NewInstrument<TStopUhr>("TStopUhr");
  int stops = 0;
  watch->OnStop = [&] { ++stops; };
  // One tick below 99 hours gives no stop; at exactly 99 hours ElapsedText calls OnStop.
  watch->CurrentCount = int64_t(99) * 3600 * kSecond - 1;
  watch->ElapsedText();
  EXPECT_EQ(stops, 0);
  watch->CurrentCount = int64_t(99) * 3600 * kSecond;
  watch->ElapsedText();
  EXPECT_EQ(stops, 1);
}

TEST(Stopwatch, MenuAndHotkeysCallTheirCallbacks) {
  auto watch = NewInstrument<TStopUhr>("TStopUhr");
  QStringList items;
  for (QAction* a : watch->PopupMenu->actions()) items << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(items, (QStringList{"Start", "Stop", "-", "Reset"}));
  ASSERT_EQ(watch->Hotkeys.size(), 10u);
  EXPECT_EQ(*watch->HotkeyAktionen, (QStringList{" ---", "= RUN", "= STP", "= RST"}));

  // Triggering the items with no callbacks installed must be harmless.
  for (QAction* a : watch->PopupMenu->actions()) a->trigger();  // nothing installed yet
  QString calls;
  watch->OnStart = [&] { calls += 'R'; };
  watch->OnStop = [&] { calls += 'S'; };
  watch->OnReset = [&] { calls += 'X'; };
  for (QAction* a : watch->PopupMenu->actions()) a->trigger();
  // The menu gives "RSX" since the separator does nothing; actions 0, 3, 2, 1 then give nothing,
  // reset, stop and start, which adds "XSR".
  for (int action : {0, 3, 2, 1}) {
    watch->Hotkeys[0]->Aktion = action;
    watch->HotkeyPressed(watch->Hotkeys[0].get());
  }
  EXPECT_EQ(calls, QStringLiteral("RSXXSR"));
}

TEST(Stopwatch, RecordRoundTrip) {
  auto watch = NewInstrument<TStopUhr>("TStopUhr");
  // A new stopwatch is 32 pixels high.
  EXPECT_EQ(watch->height(), 32);
  watch->TextColor = 0x123456;
  watch->SetBounds(0, 0, 200, 40);
  auto copy = NewInstrument<TStopUhr>("TStopUhr");
  RoundTrip(*watch, *copy);
  EXPECT_EQ(copy->TextColor, TColor(0x123456));
  EXPECT_EQ(copy->width(), 200);
}
