/*
 * Tests switching-time lists and the daily and weekly time switches. It covers how TSchaltZeit
 * entries are sorted, the nine-byte record of an entry and its texts in each language.
 * TSwitchBench puts a switch under a TManualClock: At sets the clock and Add appends an entry.
 * Resync works out the output from scratch at the current instant, while Evaluate applies entries
 * whose instant has passed since the previous evaluation; Walk drives that sequence. Later tests
 * cover the element's record and ini settings and the TWochenUhr_Dlg editor.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <vector>

#include "core/globals.h"
#include "instrument_fixtures.h"
#include "panel_instruments/switching_times.h"
#include "panel_instruments/time_switches.h"
#include "panel_instruments/wall_clock.h"
#include "tests/support/language_guard.h"
#include "platform/ini_file.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/clock_at.h"
#include "tests/support/dialog_script.h"

namespace {

// Day 1 is Sunday and 5 is Thursday, as the day texts show; day 0 has no day text and is what
// daily entries carry.
std::unique_ptr<TSchaltZeit> Entry(int day, int h, int m, int s, bool on) {
  auto e = std::make_unique<TSchaltZeit>();
  e->Day = uint16_t(day);
  e->Hour = uint16_t(h);
  e->Minute = uint16_t(m);
  e->Second = uint16_t(s);
  e->Action = on;
  return e;
}

// Fields are written unpadded and each entry ends with a bar, e.g. "2 8:0:0 on|".
QString Describe(const TSwitchList& list) {
  QString s;
  for (const auto& e : list)
    s += QStringLiteral("%1 %2:%3:%4 %5|")
             .arg(e->Day)
             .arg(e->Hour)
             .arg(e->Minute)
             .arg(e->Second)
             .arg(e->Action ? "on" : "off");
  return s;
}

// A time switch under a manual clock.
template <class T>
struct TSwitchBench {
  // Guard is built from Clock, so Clock must be declared before it; Switch comes last, after the
  // manual clock is in place, and is destroyed first.
  explicit TSwitchBench(const char* className) : Guard(Clock), Switch(NewInstrument<T>(className)) {}
  void At(int weekday, int h, int m, int s) { SetClock(Clock, WeekDate(weekday), QTime(h, m, s)); }
  void Add(int day, int h, int m, int s, bool on) { Switch->Zeiten.push_back(Entry(day, h, m, s, on)); }
  TManualClock Clock;
  TManualClockGuard Guard;
  std::unique_ptr<T> Switch;
};

}  // namespace

TEST(SwitchingTimes, WeekOrderAndSort) {
  TSwitchList list;
  list.push_back(Entry(3, 8, 0, 0, true));
  list.push_back(Entry(2, 17, 0, 0, false));
  list.push_back(Entry(2, 8, 0, 0, true));
  list.push_back(Entry(2, 8, 0, 0, false));  // the same instant switching off
  list.push_back(Entry(1, 23, 59, 59, true));
  // At one instant, "off" sorts before "on".
  SortSwitchList(list);
  EXPECT_EQ(Describe(list),
            QStringLiteral("1 23:59:59 on|2 8:0:0 off|2 8:0:0 on|2 17:0:0 off|3 8:0:0 on|"));

  const TSchaltZeit off = *Entry(2, 8, 0, 0, false), on = *Entry(2, 8, 0, 0, true);
  EXPECT_TRUE(TSchaltZeit::Precedes(off, on));
  EXPECT_FALSE(TSchaltZeit::Precedes(on, off));
  // Precedes is true for two offs at one instant but false for two ons, so it is not a strict
  // order.
  EXPECT_TRUE(TSchaltZeit::Precedes(off, off)) << "two switch-offs at one instant";
  EXPECT_FALSE(TSchaltZeit::Precedes(on, on));

  // Indices out of range, here 7 and -1, are ignored.
  DeleteSwitchEntry(list, 7);
  DeleteSwitchEntry(list, -1);
  EXPECT_EQ(list.size(), 5u);
  DeleteSwitchEntry(list, 0);
  EXPECT_EQ(list.front()->Day, 2);
  ClearSwitchList(list);
  EXPECT_TRUE(list.empty());
}

TEST(SwitchingTimes, TextsPerLanguage) {
  const struct {
    uint8_t language;
    const char* on;
    const char* off;
    const char* sunday;
    const char* thursday;
  } cases[] = {{0, "einschalten", "ausschalten", "So", "Do"},
               {1, "ON", "OFF", "Su", "Th"},
               {2, "ON", "OFF", "Di", "Je"}};
  for (const auto& c : cases) {
    // The guard sets the global language for one case and restores it at the end of the loop body.
    TLanguageGuard language(c.language);
    EXPECT_EQ(Entry(1, 0, 0, 0, true)->ActionText(), QString::fromUtf8(c.on));
    EXPECT_EQ(Entry(1, 0, 0, 0, false)->ActionText(), QString::fromUtf8(c.off));
    EXPECT_EQ(Entry(1, 0, 0, 0, false)->DayText(), QString::fromUtf8(c.sunday));
    EXPECT_EQ(Entry(5, 0, 0, 0, false)->DayText(), QString::fromUtf8(c.thursday));
    EXPECT_TRUE(Entry(0, 0, 0, 0, false)->DayText().isEmpty());
  }
}

TEST(SwitchingTimes, RecordIsNineRawBytes) {
  TMemoryStream out;
  TWriter writer(out);
  Entry(6, 7, 30, 5, true)->WriteTo(writer);
  // Hour, minute, second and day are written as little-endian 16-bit values, then one action byte:
  // 07:30:05 on day 6 gives 7 0 30 0 5 0 6 0 1.
  EXPECT_EQ(out.Data(), Bytes({7, 0, 30, 0, 5, 0, 6, 0, 1}));

  TSchaltZeit e;
  TMemoryStream in(Bytes({23, 0, 59, 0, 59, 0, 7, 0, 0}));
  TReader reader(in);
  e.ReadFrom(reader);
  EXPECT_EQ(e.Hour, 23);
  EXPECT_EQ(e.Day, 7);
  EXPECT_FALSE(e.Action);
  // Hour 24, minute 60, day 8 and an eight-byte record must each raise EReadError.
  for (const QByteArray& bad : {Bytes({24, 0, 0, 0, 0, 0, 1, 0, 1}), Bytes({0, 0, 60, 0, 0, 0, 1, 0, 1}),
                                Bytes({0, 0, 0, 0, 0, 0, 8, 0, 1}), Bytes({0, 0, 0, 0, 0, 0, 1, 0})}) {
    TMemoryStream badIn(bad);
    TReader badReader(badIn);
    EXPECT_THROW(e.ReadFrom(badReader), EReadError) << bad.toHex(' ').toStdString();
  }
}

// (switching times, clock instant) -> output, resynchronised at the instant.
TEST(DailySwitch, StateAtStart) {
  const struct {
    int h, m, s;
    bool output;
  } cases[] = {{12, 0, 0, true}, {6, 0, 0, false}, {8, 0, 0, false}, {8, 0, 1, true},
               {17, 0, 1, false}, {23, 59, 59, false}, {0, 0, 0, false}};
  for (const auto& c : cases) {
    TSwitchBench<TTagesSchaltuhr> b("TTagesSchaltuhr");
    b.Add(0, 8, 0, 0, true);
    b.Add(0, 17, 0, 0, false);
    b.At(3, c.h, c.m, c.s);
    b.Switch->Resync();
    EXPECT_EQ(b.Switch->OutputState(), c.output) << c.h << ':' << c.m << ':' << c.s;
  }
}

struct TInstant {
  int weekday, h, m, s;
  bool output;
};

// Evaluates once at each instant in turn (the first one resynchronises) and checks the output.
template <class T>
void Walk(TSwitchBench<T>& b, std::initializer_list<TInstant> instants) {
  // The first instant sets the state with Resync; every later one only applies what fell due since
  // the one before.
  bool first = true;
  for (const TInstant& i : instants) {
    b.At(i.weekday, i.h, i.m, i.s);
    if (first)
      b.Switch->Resync();
    else
      b.Switch->Evaluate();
    first = false;
    EXPECT_EQ(b.Switch->OutputState(), i.output)
        << "day " << i.weekday << ' ' << i.h << ':' << i.m << ':' << i.s;
  }
}

TEST(DailySwitch, EvaluationOverADayAndMidnight) {
  TSwitchBench<TTagesSchaltuhr> b("TTagesSchaltuhr");
  b.Switch->Resync();
  b.Switch->Evaluate();
  // An empty list leaves the output at its initial off.
  EXPECT_FALSE(b.Switch->OutputState()) << "an empty list changes nothing";

  b.Add(0, 8, 0, 0, true);
  b.Add(0, 17, 0, 0, false);
  b.Add(0, 23, 59, 59, true);  // on over midnight
  b.Add(0, 0, 30, 0, false);
  SortSwitchList(b.Switch->Zeiten);
  Walk(b, {{2, 7, 59, 58, false},
           {2, 7, 59, 59, false},
           {2, 8, 0, 0, false},  // due only in a later second
           {2, 8, 0, 1, true},
           {2, 8, 0, 1, true},  // the same second again
           {2, 17, 0, 5, false},
           {2, 23, 59, 59, false},
           {3, 0, 0, 0, true},  // a new day: the last entry of the day before holds
           {3, 0, 30, 1, false},
           {3, 9, 0, 0, true},
           {3, 7, 0, 0, false},  // the clock set back
           {3, 23, 0, 0, false}});  // idle past 08:00 and 17:00: both applied, the last wins
}

TEST(WeeklySwitch, StateAtStartOverAWeek) {
  // Day 2 is Monday and day 7 Saturday: Sunday 10:00 is off because the week's last entry,
  // Saturday 12:00 off, holds, and Tuesday 08:00:01 is off because Monday's 08:00 is not repeated.
  const TInstant cases[] = {{1, 10, 0, 0, false}, {2, 7, 0, 0, false},  {2, 8, 0, 1, true},
                            {2, 12, 0, 0, true},  {2, 17, 0, 1, false}, {3, 8, 0, 1, false},
                            {6, 9, 0, 0, true},   {7, 11, 0, 0, true},  {7, 12, 0, 1, false}};
  for (const TInstant& c : cases) {
    TSwitchBench<TWochenSchaltuhr> b("TWochenSchaltuhr");
    b.Add(2, 8, 0, 0, true);
    b.Add(2, 17, 0, 0, false);
    b.Add(6, 8, 0, 0, true);
    b.Add(7, 12, 0, 0, false);
    b.At(c.weekday, c.h, c.m, c.s);
    b.Switch->Resync();
    EXPECT_EQ(b.Switch->OutputState(), c.output) << "day " << c.weekday << ' ' << c.h;
  }
}

TEST(WeeklySwitch, WeekBoundaryAndEntriesOfOtherDays) {
  TSwitchBench<TWochenSchaltuhr> b("TWochenSchaltuhr");
  b.Add(2, 8, 0, 0, false);
  b.Add(7, 22, 0, 0, true);
  Walk(b, {{7, 21, 0, 0, false},
           {7, 22, 0, 1, true},
           {1, 0, 0, 0, true},  // Sunday: a new week, Saturday's entry still holds
           {2, 8, 0, 1, false},
           {7, 22, 0, 2, true}});

  TSwitchBench<TWochenSchaltuhr> c("TWochenSchaltuhr");
  // The Monday "on" must carry into Tuesday until Tuesday's own 07:00 "off".
  c.Add(2, 8, 0, 0, true);
  c.Add(3, 7, 0, 0, false);
  Walk(c, {{3, 6, 0, 0, true},  // Tuesday morning: Monday's entry holds
           {3, 7, 0, 1, false},
           {3, 8, 0, 1, false}});  // Monday's 08:00 does not fire on Tuesday
}

TEST(TimeSwitchRecord, HandMadeRecordIsSortedOnLoad) {
  auto sw = NewInstrument<TWochenSchaltuhr>("TWochenSchaltuhr");
  QByteArray bytes = BaseRecordV3();
  // Width 140 and height 50, then the text colour and the background colour, each a 32-bit value.
  bytes += Raw<int16_t>(140) + Raw<int16_t>(50) + Raw<int32_t>(0x0000FF) + Raw<int32_t>(0x00FF00);
  bytes += Bytes({2, 0});  // Tag
  bytes += Bytes({2, 2});  // two entries, stored out of order
  bytes += Bytes({17, 0, 0, 0, 0, 0, 2, 0, 0});
  bytes += Bytes({8, 0, 0, 0, 0, 0, 2, 0, 1});
  ReadRecord(*sw, bytes, 3);
  EXPECT_EQ(sw->width(), 140);
  EXPECT_EQ(sw->height(), 50);
  EXPECT_EQ(sw->TextColor, TColor(0x0000FF));
  EXPECT_EQ(sw->HintergrundFarbe, TColor(0x00FF00));
  EXPECT_EQ(Describe(sw->Zeiten), QStringLiteral("2 8:0:0 on|2 17:0:0 off|"));

  auto copy = NewInstrument<TWochenSchaltuhr>("TWochenSchaltuhr");
  RoundTrip(*sw, *copy);
  EXPECT_EQ(Describe(copy->Zeiten), Describe(sw->Zeiten));

  // A count larger than the bytes left, and a damaged entry: refused, the list kept.
  for (const QByteArray& tail : {Bytes({2, 50}), Bytes({2, 1, 30, 0, 0, 0, 0, 0, 2, 0, 0})}) {
    // The two entries (2 x 9 bytes) and their 2-byte count make up the last 20 bytes; they are cut
    // and replaced by a count larger than the bytes left, or by one entry whose hour is 30.
    QByteArray bad = bytes.left(bytes.size() - 20) + tail;
    TMemoryStream in(bad);
    TReader reader(in);
    EXPECT_THROW(copy->ReadFromStream(in, reader, 3), EReadError);
    EXPECT_EQ(copy->Zeiten.size(), 2u);
  }
}

TEST(TimeSwitchSettings, RoundTripUnsortedAndEmpty) {
  QTemporaryDir dir;
  TSwitchBench<TWochenSchaltuhr> b("TWochenSchaltuhr");
  b.Switch->BauteilName = QStringLiteral("WTi1");
  b.Add(2, 8, 0, 0, true);
  b.Add(2, 17, 30, 15, false);
  {
    TIniFile ini(dir.filePath(QStringLiteral("a.set")));
    // UpdateFile in this scope writes the file before a second TIniFile reads it.
    b.Switch->SaveSettings(ini, QStringLiteral("MAIN"));
    ini.UpdateFile();
  }
  TIniFile ini(dir.filePath(QStringLiteral("a.set")));
  const QString section = QStringLiteral("MAIN.WTi1");
  EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("ActionCount"), -1), 2);
  // Entry keys are numbered from 1, so the second entry's minute is under Minute2.
  EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Minute2"), -1), 30);
  EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Day2"), -1), 2);

  auto other = NewInstrument<TWochenSchaltuhr>("TWochenSchaltuhr");
  other->BauteilName = QStringLiteral("WTi1");
  EXPECT_TRUE(other->LoadSettings(ini, QStringLiteral("MAIN"), true));
  ini.DeleteKey(section, QStringLiteral("Action2"));
  // A check load reports false as soon as any key of any entry is missing.
  EXPECT_FALSE(other->LoadSettings(ini, QStringLiteral("MAIN"), true)) << "a key of entry 2 missing";
  // Hand-edited: the entries swapped.
  ini.WriteInteger(section, QStringLiteral("Hour1"), 20);
  b.At(2, 12, 0, 0);
  EXPECT_TRUE(other->LoadSettings(ini, QStringLiteral("MAIN"), false));
  EXPECT_EQ(Describe(other->Zeiten), QStringLiteral("2 17:30:15 off|2 20:0:0 on|"));
  EXPECT_TRUE(other->OutputState())
      << "resynchronised: Monday noon lies before both entries, so the week's last one holds";

  // A count of zero loads an empty list and still succeeds.
  ini.WriteInteger(section, QStringLiteral("ActionCount"), 0);
  EXPECT_TRUE(other->LoadSettings(ini, QStringLiteral("MAIN"), false));
  EXPECT_TRUE(other->Zeiten.empty());
}

namespace {

void SetEditors(TWochenUhr_Dlg& d, int dayIndex, int h, int m, int s, bool on) {
  // The day combo is set only when it is visible, that is in weekly mode.
  if (d.TagCombo->isVisibleTo(&d)) d.TagCombo->setCurrentIndex(dayIndex);
  d.STD->setValue(h);
  d.MIN->setValue(m);
  d.SEK->setValue(s);
  (on ? d.RB_Ein : d.RB_Aus)->click();
}

QStringList Lines(const TWochenUhr_Dlg& d) {
  QStringList lines;
  for (int i = 0; i < d.ZeitenListbox->count(); ++i) lines << d.ZeitenListbox->item(i)->text();
  return lines;
}

// A weekly line reads like "Mo. " plus the long time and the action; a null day gives a daily line
// without a prefix.
QString Line(const char* day, int h, int m, int s, const char* action) {
  QString line = day ? QString::fromLatin1(day) + QStringLiteral(". ") : QString();
  return line + LongTimeText(QTime(h, m, s)) + u' ' + QString::fromLatin1(action);
}

}  // namespace

TEST(SwitchingTimeEditor, AddSortEditAndDelete) {
  InstrumentsReady();
  TLanguageGuard language(0);
  TWochenUhr_Dlg d(nullptr);
  d.SetWeekly(true);
  d.FormShow();
  EXPECT_FALSE(d.DeleteBtn->isEnabled());
  EXPECT_FALSE(d.DeleteAllBtn->isEnabled());

  // The new entry stays selected, so the editors then change it: a further entry is added as
  // a copy and edited after.
  SetEditors(d, 1, 7, 30, 0, true);  // Monday
  d.NeuBtn->click();
  d.NeuBtn->click();
  // Editing the selected entry sorts it again at once, and the selection follows it to row 0.
  SetEditors(d, 1, 7, 30, 0, false);  // the same instant, off: sorted before the "on"
  EXPECT_EQ(d.ZeitenListbox->currentRow(), 0);
  d.NeuBtn->click();
  SetEditors(d, 0, 9, 0, 0, true);  // Sunday
  EXPECT_EQ(Lines(d), (QStringList{Line("So", 9, 0, 0, "einschalten"), Line("Mo", 7, 30, 0, "ausschalten"),
                                   Line("Mo", 7, 30, 0, "einschalten")}));
  EXPECT_EQ(d.ZeitenListbox->currentRow(), 0) << "the new entry is selected";

  // Selecting the Monday "on" entry loads it; a new hour moves it and the selection follows.
  d.ZeitenListbox->setCurrentRow(2);
  d.ZeitenListboxClick();
  EXPECT_EQ(d.STD->value(), 7);
  EXPECT_EQ(d.TagCombo->currentIndex(), 1);
  EXPECT_TRUE(d.RB_Ein->isChecked());
  EXPECT_TRUE(d.DeleteBtn->isEnabled());
  // A new hour moves the selected entry straight away: 06:30 now sorts before 07:30.
  d.STD->setValue(6);
  EXPECT_EQ(Lines(d), (QStringList{Line("So", 9, 0, 0, "einschalten"), Line("Mo", 6, 30, 0, "einschalten"),
                                   Line("Mo", 7, 30, 0, "ausschalten")}));
  EXPECT_EQ(d.ZeitenListbox->currentRow(), 1);

  d.DeleteBtn->click();
  EXPECT_EQ(d.Zeiten.size(), 2u);
  {
    TDialogScript script;
    // Delete all asks first: No keeps both entries, Yes empties the list and disables the button.
    script.ExpectMessage(QStringLiteral("komplett löschen"), IDNO);
    d.DeleteAllBtn->click();
  }
  EXPECT_EQ(d.Zeiten.size(), 2u);
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("komplett löschen"), IDYES);
    d.DeleteAllBtn->click();
  }
  EXPECT_TRUE(d.Zeiten.empty());
  EXPECT_FALSE(d.DeleteAllBtn->isEnabled());
}

TEST(SwitchingTimeEditor, DailyEntriesHaveNoDayAndEnglishCaptions) {
  InstrumentsReady();
  TLanguageGuard language(1);
  TWochenUhr_Dlg d(nullptr);
  d.SetWeekly(false);
  d.FormShow();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Week timer"));
  EXPECT_EQ(d.NeuBtn->text(), QStringLiteral("&Add >>>"));
  // In daily mode the combo is hidden, so choosing an index here still stores day 0.
  d.TagCombo->setCurrentIndex(4);
  SetEditors(d, 0, 12, 0, 5, false);
  d.NeuBtn->click();
  ASSERT_EQ(d.Zeiten.size(), 1u);
  EXPECT_EQ(d.Zeiten[0]->Day, 0);
  EXPECT_EQ(Lines(d), QStringList{Line(nullptr, 12, 0, 5, "OFF")});
}

TEST(SwitchingTimeEditor, ElementTakesTheListOnOkAndKeepsItsOwnOnCancel) {
  TSwitchBench<TWochenSchaltuhr> b("TWochenSchaltuhr");
  b.Add(2, 8, 0, 0, true);
  b.Switch->Hint = QStringLiteral("Pumpe");
  b.Switch->userEdit = true;
  b.At(2, 9, 0, 0);

  // Cancel (Button2) makes EditProperties return 2 and drops the new entry, the hint and the text
  // colour.
  auto shown = WhenModal<TWochenUhr_Dlg>([](TWochenUhr_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Pumpe"));
    EXPECT_EQ(d->Zeiten.size(), 1u);
    SetEditors(*d, 1, 10, 0, 0, false);
    d->NeuBtn->click();
    d->HintEdit->setText(QStringLiteral("changed"));
    d->SetTextColor(0x0000FF);
    d->Button2->click();
  });
  EXPECT_EQ(b.Switch->EditProperties(), 2);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(b.Switch->Zeiten.size(), 1u);
  EXPECT_EQ(b.Switch->Hint, QStringLiteral("Pumpe"));
  EXPECT_EQ(b.Switch->TextColor, clBlack);

  // OK (Button1) returns 1 and takes the list, hint, background colour and run-mode flag; the
  // element then resynchronises to the clock at 09:00.
  shown = WhenModal<TWochenUhr_Dlg>([](TWochenUhr_Dlg* d) {
    EXPECT_TRUE(d->cb_Editierbar->isVisible());
    SetEditors(*d, 1, 8, 30, 0, false);
    d->NeuBtn->click();
    d->HintEdit->setText(QStringLiteral("Licht"));
    d->SetBackgroundColor(0x00FFFF);
    d->cb_Editierbar->setChecked(false);
    d->Button1->click();
  });
  EXPECT_EQ(b.Switch->EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(Describe(b.Switch->Zeiten), QStringLiteral("2 8:0:0 on|2 8:30:0 off|"));
  EXPECT_EQ(b.Switch->Hint, QStringLiteral("Licht"));
  EXPECT_EQ(b.Switch->HintergrundFarbe, TColor(0x00FFFF));
  EXPECT_FALSE(b.Switch->ZurLaufzeitEinstellbar);
  EXPECT_FALSE(b.Switch->OutputState()) << "resynchronised at 09:00 after the 08:30 off";
}
