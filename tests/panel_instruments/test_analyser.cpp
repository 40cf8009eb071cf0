/*
 * Tests the logic analyser window TMyAnalyser and its panel element TFP_Analyser: the clock and
 * time-base lists, hotkeys, recording progress, the cursor, trace painting and layout, settings
 * files, element records and printing. Most tests build a DockedAnalyser, which creates the
 * element through the class registry and docks a fresh window in it. The others use a bare window
 * after InstrumentsReady. Samples reach the traces through SetSample, and PaintTo draws one trace
 * onto a canvas the test supplies, so its pixels can be checked one by one.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdlib>

#include "core/hotkey.h"
#include "panel_instruments/analyser.h"
#include "panel_instruments/oscilloscope.h"
#include "platform/canvas.h"
#include "platform/ini_file.h"
#include "tests/panel_instruments/instrument_fixtures.h"

namespace {

// The element is named AN1, so its settings go into section P.AN1 of the INI file; the settings
// test deletes a key from that section by name.
struct DockedAnalyser : TDocked<TFP_Analyser, TMyAnalyser> {
  DockedAnalyser() : TDocked("TFP_Analyser", "AN1") {}
};

}  // namespace

TEST(MyAnalyser, ClockListsGiveDividersAndTicks) {
  InstrumentsReady();
  TMyAnalyser w;
  // One divider for each item of the system-clock list, in list order; the window reads the
  // divider from the chosen position, so reordering the list breaks this table.
  const int dividers[] = {0, 1, 3, 9, 19, 39, 99, 199, 399, 999};
  for (int i = 0; i < 10; ++i) {
    w.CB_Systemtakt->setCurrentIndex(i);
    EXPECT_EQ(w.SysClockDivider(), dividers[i]);
  }
  const int ticks[] = {1, 2, 4, 10, 20, 40, 100};
  for (int i = 0; i < 7; ++i) {
    w.CB_TimeBase->setCurrentIndex(i);
    EXPECT_EQ(w.TimeClockTicks(), ticks[i]);
  }
  // A fresh window starts in clock mode 0, the system clock that T+ steps in the hotkey test, with
  // centred printing, no printer chosen and zoom 120.
  EXPECT_EQ(w.ClockMode(), 0);
  EXPECT_TRUE(w.PrintSettings.Centred);
  EXPECT_EQ(w.PrintSettings.PrinterIndex, -1);
  EXPECT_EQ(w.PrintSettings.ZoomPosition, 120);
}

TEST(MyAnalyser, ManualButtonOnlyForManualAndHotkeysFollowTheClockKind) {
  DockedAnalyser a;
  TMyAnalyser& w = *a.window;
  // Of trigger indices 0 to 10, only index 0 shows the manual start button.
  for (int i = 0; i < 11; ++i) {
    w.SetTriggerIndex(i);
    EXPECT_EQ(!w.SB_Start->isHidden(), i == 0) << i;
  }
  a.Press(1);  // "= T+" with the system clock: the next, slower item
  EXPECT_EQ(w.CB_Systemtakt->currentIndex(), 1);
  a.Press(5);  // "= EXT"
  // Mode 2 is the external clock: the system-clock list is disabled, and T+ then moves neither
  // list.
  EXPECT_EQ(w.ClockMode(), 2);
  EXPECT_FALSE(w.CB_Systemtakt->isEnabled());
  a.Press(1);
  EXPECT_EQ(w.CB_Systemtakt->currentIndex(), 1) << "T+ does nothing with the external clock";
  EXPECT_EQ(w.CB_TimeBase->currentIndex(), 0);
  // Once action 4 switches to the time clock, T+ steps the time-base list instead.
  a.Press(4);  // "= TME"
  a.Press(1);
  EXPECT_EQ(w.CB_TimeBase->currentIndex(), 1);
  // Index 10 is the last one the loop above sets, so action 7 has to wrap from it back to 0.
  w.SetTriggerIndex(10);
  a.Press(7);
  EXPECT_EQ(w.GetTriggerIndex(), 0) << "TGS wraps to the first source";
}

TEST(MyAnalyser, ProgressBarFillsAndClears) {
  InstrumentsReady();
  TMyAnalyser w;
  w.SetAufnahme(true);
  // Sample 49 leaves the bar at 29 pixels, and sample 99 fills it to the paint box's last column.
  w.SetSample(49, 0xFF);
  EXPECT_EQ(w.Progress, 29);
  w.SetSample(99, 0x01);
  EXPECT_EQ(w.Progress, w.PaintBox1->width() - 1);
  // The byte 0x01 sets the sample of channel 0 and not that of channel 1.
  EXPECT_EQ(w.Channels[0]->Samples[99], 1);
  EXPECT_EQ(w.Channels[1]->Samples[99], 0);
  // Ending the recording resets the bar to 0.
  w.SetAufnahme(false);
  EXPECT_EQ(w.Progress, 0);
}

TEST(MyAnalyser, CursorOnlyForRightOrMiddleButton) {
  InstrumentsReady();
  TMyAnalyser w;
  // A left press leaves the cursor hidden. A right press shows it, moves then set its x, and
  // releasing the right button hides it again.
  w.PB_DisplayMouseDown(Qt::LeftButton, 30);
  EXPECT_FALSE(w.CursorShown);
  w.PB_DisplayMouseDown(Qt::RightButton, 30);
  EXPECT_TRUE(w.CursorShown);
  w.PB_DisplayMouseMove(44);
  EXPECT_EQ(w.CursorX, 44);
  w.PB_DisplayMouseUp(Qt::RightButton);
  EXPECT_FALSE(w.CursorShown);
}

TEST(MyAnalyser, AllOnesChannelIsOneLineAtTheTopAndOneFilledBlock) {
  InstrumentsReady();
  TMyAnalyser w;
  TKanalDisplay& trace = *w.Channels[0];
  // Every sample is high and all are counted as taken, so the whole trace sits on the top row.
  trace.Samples.fill(1);
  trace.Count = TKanalDisplay::kSampleCount;
  trace.Farbe = clRed;
  const int width = 202, height = 20;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::black);
  TCanvas canvas(&image);
  // Passing true fills the area under the trace in white, as the lower rows show; the last test
  // passes false and looks only for the red line.
  trace.PaintTo(canvas, width, height, true, trace.Farbe);
  const int end = 198;  // round(99 * 202 / 101)
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(end - 1, 0), qRgb(255, 0, 0));
  // The trace ends at the x of the last sample, so the columns past 198 stay black.
  EXPECT_EQ(image.pixel(end + 1, 0), qRgb(0, 0, 0)) << "the trace stops short of the edge";
  EXPECT_EQ(image.pixel(1, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(end - 1, height - 1), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(end + 1, 5), qRgb(0, 0, 0));
  // Column 0 stays black below the line while column 1 is white, so the block starts one column
  // in.
  EXPECT_EQ(image.pixel(0, 5), qRgb(0, 0, 0));
}

TEST(MyAnalyser, ChannelsStandOneAndAHalfRowsApart) {
  DockedAnalyser a;
  a.element->SetBounds(0, 0, 500, 300);
  a.window->LayoutChannels();
  // c is the channel height: the paint box less a 12-pixel top, split into 12 rows. Channel n
  // starts at 12 + n * round(1.5 c), and its label stands 4 pixels above the channel's middle. For
  // example, a paint box 252 pixels high gives c = 20, so channel 2 starts at 72.
  const int h = a.window->PB_Display->height(), c = (h - 12) / 12;
  EXPECT_EQ(a.window->Channels[0]->geometry(), QRect(60, 12, a.window->PB_Display->width() - 60, c));
  EXPECT_EQ(a.window->Channels[2]->y(), 2 * int(std::rint(c * 1.5)) + 12);
  EXPECT_EQ(a.window->Labels[2]->y(), a.window->Channels[2]->y() + c / 2 - 4);
}

// The tool panel's words stand out from what is drawn behind them, enabled or not, whatever the
// element's background.
TEST(MyAnalyser, ToolPanelWordsStandOutFromTheirBackground) {
  DockedAnalyser a;
  a.element->SetBounds(0, 0, 470, 310);
  TMyAnalyser& w = *a.window;
  const QWidget* words[] = {w.TriggerGroup, w.TimebaseGroup, w.RB_System, w.RB_Time,
                            w.RB_Ext,       w.ToolBtn,       w.PrintBtn};
  // Two backgrounds, each with the element disabled and then enabled, make four cases.
  for (TColor background : {TColor(clBlack), TColor(0x00C0C0C0)}) {
    for (bool enabled : {false, true}) {
      SCOPED_TRACE(testing::Message() << "background " << background << " enabled " << enabled);
      a.element->SetHintergrundFarbe(background);
      a.element->setEnabled(enabled);
      const QImage shot = Shot(*a.element);
      // A free spot of the tool panel below its groups.
      const QPoint free = w.Panel2->mapTo(a.element.get(), QPoint(4, w.Panel2->height() - 4));
      const QColor behind = QColor::fromRgb(shot.pixel(free));
      for (const QWidget* word : words) {
        // The text colour comes from the palette group that matches the word's own enabled state,
        // in the role it paints its text with.
        const QColor text = word->palette().color(word->isEnabled() ? QPalette::Active
                                                                    : QPalette::Disabled,
                                                  word->foregroundRole());
        // A lightness gap of more than 100, on QColor's 0..255 scale, is what counts as standing
        // out here.
        EXPECT_GT(std::abs(text.lightness() - behind.lightness()), 100)
            << word->metaObject()->className() << " " << text.name().toStdString() << " on "
            << behind.name().toStdString();
      }
    }
  }
}

TEST(MyAnalyser, SettingsFileKeepsTwentyFourKeys) {
  QTemporaryDir dir;
  const QString file = dir.filePath("an.ini");
  {
    DockedAnalyser a;
    TMyAnalyser& w = *a.window;
    w.SetTriggerPositiv(false);
    w.SetTriggerIndex(2);
    w.RB_Time->setChecked(true);
    w.CB_TimeBase->setCurrentIndex(3);
    w.Labels[6]->setText(QStringLiteral("Takt"));
    w.Channels[6]->Farbe = clBlue;
    ASSERT_NO_FATAL_FAILURE(a.SaveSettings(file));
  }
  DockedAnalyser a;
  // Both the checking pass and the real load have to succeed on the complete file.
  ASSERT_TRUE(a.LoadSettings(file, true));
  ASSERT_TRUE(a.LoadSettings(file, false));
  TMyAnalyser& w = *a.window;
  EXPECT_FALSE(w.TriggerPositiv);
  EXPECT_EQ(w.GetTriggerIndex(), 2);
  // With RB_Time checked the mode reads back as 1, and time-base item 3 as 10 ticks, as in the
  // first test's table.
  EXPECT_EQ(w.ClockMode(), 1);
  EXPECT_EQ(w.TimeClockTicks(), 10);
  EXPECT_EQ(w.Labels[6]->text(), "Takt");
  EXPECT_EQ(w.Channels[6]->Farbe, clBlue);
  // The new label also renames the trigger list entry for channel 6, at index 3 + 6.
  EXPECT_EQ(w.TriggerCombo->itemText(3 + 6), "Takt");
  TIniFile partial(file);
  // Removing one colour key makes the checking pass fail, even though channel 6, not channel 5,
  // was the one changed.
  partial.DeleteKey("P.AN1", "ChColour5");
  EXPECT_FALSE(a.element->LoadSettings(partial, "P", true));
}

TEST(MyAnalyser, ElementRecordSizeAndOldRecords) {
  DockedAnalyser a;
  a.element->SetBounds(0, 0, 360, 240);
  auto copy = NewInstrument<TFP_Analyser>("TFP_Analyser");
  RoundTrip(*a.element, *copy);
  // The element's size is carried in the version-40 record.
  EXPECT_EQ(copy->size(), QSize(360, 240));
  auto old = NewInstrument<TFP_Analyser>("TFP_Analyser");
  ReadRecord(*old, BaseRecordV2(), 2);
  // A version-2 base record holds no size, and after reading one the element is 400 x 300.
  EXPECT_EQ(old->size(), QSize(400, 300));
}

TEST(MyAnalyser, WindowCannotBeClosedAndPrintsPdf) {
  InstrumentsReady();
  TMyAnalyser w;
  w.show();
  // close() returns false, and the window stays open.
  EXPECT_FALSE(w.close());
  QTemporaryDir dir;
  const QString path = dir.filePath("an.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  // A comment with a non-ASCII letter goes on the printout.
  w.PrintSettings.Comments = {QStringLiteral("Zähler")};
  // PrintOn has to succeed, name the document and leave a file that starts with the PDF header.
  ASSERT_TRUE(w.PrintOn(printer));
  EXPECT_EQ(printer.docName(), "Plot");
  QFile pdf(path);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}

TEST(MyAnalyser, ATraceShowsOnlyTheSamplesTakenSoFar) {
  InstrumentsReady();
  TMyAnalyser w;
  const int width = 202, height = 20;
  auto paint = [&](const TKanalDisplay& trace) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    TCanvas canvas(&image);
    trace.PaintTo(canvas, width, height, false, clRed);
    return image;
  };
  auto lastRed = [&](const QImage& image) {
    // Finds the rightmost column that holds any pure red pixel, or -1 when no column does.
    int last = -1;
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y)
        if (image.pixel(x, y) == qRgb(255, 0, 0)) last = x;
    return last;
  };
  EXPECT_EQ(lastRed(paint(*w.Channels[0])), -1) << "nothing recorded, nothing drawn";
  // Thirty samples with channel 0 high; SetSample also raises the flag that samples are waiting.
  for (int i = 0; i < 30; ++i) w.SetSample(i, 0x01);
  EXPECT_TRUE(w.SamplesWaiting);
  EXPECT_EQ(lastRed(paint(*w.Channels[0])), 57) << "up to sample 29: round(29 * 202 / 101)";
  // ClearChannels empties the traces so that a new recording starts blank.
  w.ClearChannels();
  EXPECT_EQ(lastRed(paint(*w.Channels[0])), -1) << "a new recording starts empty";
}
