/*
 * Tests the oscilloscope window and its docked scope element: the range and time-base tables, when
 * the manual trigger button shows, how traces are drawn onto a canvas, the hotkeys, the settings
 * file, the element record, and printing. Tests that use a bare `TOscillograph` call
 * `InstrumentsReady()` first. Tests that need the element build a `DockedScope`, so hotkeys and
 * settings go through the element to its window. Drawing is checked by reading single pixels of a
 * 200 x 100 image, and printing by writing a real PDF.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>

#include "core/hotkey.h"
#include "panel_instruments/oscilloscope.h"
#include "platform/canvas.h"
#include "platform/ini_file.h"
#include "tests/panel_instruments/instrument_fixtures.h"

namespace {

// A scope element with a window docked in it, as a loaded project has them.
struct DockedScope : TDocked<TFP_Scope, TOscillograph> {
  // "TFP_Scope" is the element's class name, and "SCP1" is its name, which the settings file uses
  // in the section "P.SCP1".
  DockedScope() : TDocked("TFP_Scope", "SCP1") {}
};

}  // namespace

TEST(Oscillograph, RangesAndTimeBasesFollowTheirLists) {
  InstrumentsReady();
  TOscillograph w;
  // There are 34 range entries. Each table row checks both the computed value and the label in the
  // list.
  ASSERT_EQ(w.RangeACombo->count(), 34);
  const struct {
    int index;
    long double volts;
    const char* text;
  } ranges[] = {{0, 1e-6L, "1 µV"}, {8, 500e-6L, "500 µV"}, {18, 1.0L, "1 V"},
                {19, 2.0L, "2 V"},  {29, 5e3L, "5 kV"},     {33, 1e5L, "100 kV"}};
  for (const auto& r : ranges) {
    // The ratio to 1 is compared within 1e-12 instead of testing for equality, because decimal
    // values such as 500e-6 need not match exactly as long double.
    EXPECT_NEAR(double(TOscillograph::RangeValue(r.index) / r.volts), 1.0, 1e-12) << r.index;
    EXPECT_EQ(w.RangeACombo->itemText(r.index), QString::fromUtf8(r.text));
  }
  // Index -1 (nothing selected) falls back to 5 V.
  EXPECT_EQ(TOscillograph::RangeValue(-1), 5.0L);
  // There are 13 time bases in 1-2-5 steps, from 1 ms to 10 s per division.
  const int ms[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
  for (int i = 0; i < 13; ++i) {
    w.CB_TimeBase->setCurrentIndex(i);
    EXPECT_EQ(w.TimebaseMs(), ms[i]);
  }
  // With no selection the time base reads as 1 ms.
  w.CB_TimeBase->setCurrentIndex(-1);
  EXPECT_EQ(w.TimebaseMs(), 1);
}

TEST(Oscillograph, ManualTriggerButtonOnlyForMan) {
  DockedScope s;
  for (int i = 0; i < 5; ++i) {
    s.window->SetTriggerIndex(i);
    // `isHidden` is used because the docked window need not be shown. Only trigger index 1 shows
    // the start button.
    EXPECT_EQ(!s.window->SB_Start->isHidden(), i == 1) << i;
  }
}

TEST(Oscillograph, TraceRowsAreClampedAndTheSweepLeavesAGap) {
  InstrumentsReady();
  TOscillograph w;
  // Values below 0 and NaN become -1, and values beyond the height become height + 1. So 100.6
  // gives 101, while 2.5 inside the range gives 2.
  EXPECT_EQ(TOscillograph::ClampY(-0.4, 100), -1);
  EXPECT_EQ(TOscillograph::ClampY(std::nan(""), 100), -1);
  EXPECT_EQ(TOscillograph::ClampY(100.6, 100), 101);
  EXPECT_EQ(TOscillograph::ClampY(2.5, 100), 2);
  w.SetRangeA(1);
  w.SetChannelsVisible(true, false);
  for (int i = 0; i <= 100; ++i) w.SetSample(i, 0, false, 1.5);
  // Writing sample 50 again after the full pass moves the sweep back to 50.
  w.SetSample(50, 0, false, 1.5);  // the sweep stands at sample 50
  QImage screen(200, 100, QImage::Format_RGB32);
  TCanvas canvas(&screen);
  // `true` draws the grid.
  w.DrawTraces(canvas, {0, 0, 200, 100}, true);
  const QRgb trace = qRgb(0, 255, 255), back = qRgb(0, 0, 128);
  // 1.5 V at 1 V/div: one and a half divisions (15 px) above the centre line.
  EXPECT_EQ(screen.pixel(20, 35), trace);
  // With 101 samples across 200 pixels, sample 50 sits near x = 100. So x = 101 is the gap just
  // after the newest sample.
  EXPECT_EQ(screen.pixel(101, 35), back) << "no segment behind the newest sample";
  EXPECT_EQ(screen.pixel(150, 35), trace);
  EXPECT_EQ(screen.pixel(15, 50), qRgb(192, 192, 192)) << "centre line";
  // Without the grid and in the yellow style, off the trace all is background.
  w.SetFarbStil(2);
  w.DrawTraces(canvas, {0, 0, 200, 100}, false);
  EXPECT_EQ(screen.pixel(15, 50), qRgb(98, 98, 0));
  EXPECT_EQ(screen.pixel(20, 35), qRgb(255, 255, 0));
}

TEST(Oscillograph, HotkeysStepTheListsAndFireTheirChangeEvents) {
  DockedScope s;
  TOscillograph& w = *s.window;
  w.CB_TimeBase->setCurrentIndex(0);
  w.SetAufnahme(true);
  s.Press(5);  // "= T+" at the 1 ms item
  EXPECT_EQ(w.CB_TimeBase->currentIndex(), 0);
  // Even when the index does not move, the change handler still runs and stops the sweep.
  EXPECT_FALSE(w.Aufnahme) << "the change event still stops the sweep";
  s.Press(6);
  EXPECT_EQ(w.CB_TimeBase->currentIndex(), 1);
  w.RangeACombo->setCurrentIndex(0);
  // 99 is a junk value. It proves the hotkey recomputes `RangeA` from the list even when the index
  // stays at 0.
  w.RangeA = 99;
  s.Press(1);  // "= A+" at 1 µV
  EXPECT_EQ(w.RangeACombo->currentIndex(), 0);
  EXPECT_EQ(w.RangeA, 1e-6);
  s.Press(4);
  // `RangeB` starts at index 0, so this steps it up to 2 µV.
  EXPECT_EQ(w.RangeBCombo->currentIndex(), 1);
  EXPECT_EQ(w.RangeB, 2e-6);
  w.SetTriggerIndex(4);
  s.Press(7);
  EXPECT_EQ(w.GetTriggerIndex(), 0) << "TGS wraps after TRG";
  s.Press(8);
  // Key 8 flips the slope to negative, and key 9 sets the manual trigger.
  EXPECT_FALSE(w.TriggerPositiv);
  s.Press(9);
  EXPECT_TRUE(w.ManualTrigger);
}

TEST(Oscillograph, SettingsFileKeepsSevenKeysAndCheckNeedsAll) {
  QTemporaryDir dir;
  const QString file = dir.filePath("scope.ini");
  {
    DockedScope s;
    TOscillograph& w = *s.window;
    w.CB_TimeBase->setCurrentIndex(7);
    w.SetTriggerIndex(3);
    w.SetTriggerPositiv(false);
    w.RangeACombo->setCurrentIndex(17);
    w.RangeBCombo->setCurrentIndex(20);
    w.SetToolsVisible(false);
    w.TriggerVoltage = -1.5;
    ASSERT_NO_FATAL_FAILURE(s.SaveSettings(file));
  }
  DockedScope s;
  // `true` only checks the file without applying it, so the values are applied by the second call.
  EXPECT_TRUE(s.LoadSettings(file, true));
  ASSERT_TRUE(s.LoadSettings(file, false));
  TOscillograph& w = *s.window;
  // Index 7 in the 1-2-5 list is 200 ms. Range indices 17 and 20 are 500 mV and 5 V.
  EXPECT_EQ(w.TimebaseMs(), 200);
  EXPECT_EQ(w.GetTriggerIndex(), 3);
  EXPECT_FALSE(w.TriggerPositiv);
  EXPECT_DOUBLE_EQ(w.RangeA, 0.5);
  EXPECT_DOUBLE_EQ(w.RangeB, 5.0);
  EXPECT_FALSE(w.ToolsVisible);
  EXPECT_FALSE(w.RangeGroup->isVisibleTo(&w));
  EXPECT_DOUBLE_EQ(w.TriggerVoltage, -1.5);
  // Seven keys are checked, each in its own copy with just that key deleted. A missing key makes
  // the check fail.
  for (const char* key : {"TimebaseIndex", "TriggerSignal", "TriggerPositiv", "RangeAIndex",
                          "RangeBIndex", "ToolsVisible", "Triggervoltage"}) {
    TIniFile partial(file);
    partial.DeleteKey("P.SCP1", key);
    EXPECT_FALSE(s.element->LoadSettings(partial, "P", true)) << key;
  }
}

TEST(Oscillograph, ElementRecordRestoresItsSize) {
  DockedScope s;
  s.element->show();
  s.element->SetBounds(5, 6, 333, 222);
  auto copy = NewInstrument<TFP_Scope>("TFP_Scope");
  RoundTrip(*s.element, *copy);
  EXPECT_EQ(copy->size(), QSize(333, 222));
  // After the round trip, the window inside the original still covers the whole dock rectangle.
  EXPECT_EQ(s.window->geometry(), DockRect(*s.element)) << "the docked window fills the element";
}

TEST(Oscillograph, PrintsThePagePdfWithSettingsLine) {
  InstrumentsReady();
  TOscillograph w;
  w.CB_TimeBase->setCurrentIndex(5);
  w.RangeACombo->setCurrentIndex(18);
  w.RangeBCombo->setCurrentIndex(9);
  // Each part ends in four spaces, including the last.
  EXPECT_EQ(w.SettingsLine(), "T: 50 ms/div    A: 1 V/div    B: 1 mV/div    ");
  QTemporaryDir dir;
  const QString path = dir.filePath("osc.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  w.PrintSettings.Headline = QStringLiteral("Messung");
  ASSERT_TRUE(w.PrintOn(printer));
  // The print job is named after the window's document title.
  EXPECT_EQ(printer.docName(), "OSC");
  QFile pdf(path);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}
