/*
 * Exercises the X-Y recorder, the pen plotter and the value table, each through a TLinkedBench
 * that pairs a component bench with its front-panel element. The tests set inputs on the bench,
 * run cycles with Start and Step, and make falling edges with Pulse. They then read the element's
 * trace points, bitmap, grid or view model. Drawing and view updates come at the display tick
 * (TimerTick) or at Stop, not in the cycle, so several tests check the state before and after
 * those calls. The table tests also cover the CSV export, using a replaced OpenDocument and a
 * Python reader, and the property dialog.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTableView>
#include <cmath>

#include "components/panel_link/plotter_components.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "panel_instruments/register_instruments.h"
#include "panel_instruments/wall_clock.h"
#include "tests/components/panel_link/linked_bench.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/panel_instruments/xy_trace.h"
#include "tests/support/clock_at.h"
#include "tests/support/python_script.h"
#include "tests/support/temp_exe_dir.h"

namespace {

// Comp casts the bench's component to C and Elem casts the linked element to E, so each test gets
// typed access to both halves.
template <class C, class E>
struct Linked : TLinkedBench {
  explicit Linked(const char* name) : TLinkedBench(name) {}
  C& Comp() { return Bench.As<C>(); }
  E& Elem() { return As<E>(); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// X-Y recorder

using XyBench = Linked<TBTXY, TFPXY>;
// Input indices in the order the component names its pins: Xin, Yin, |Add, |RST.
constexpr int kXin = 0, kYin = 1, kAdd = 2, kRst = 3;

TEST(XyComponent, PinsAndAPointOnEachFallingAddEdge) {
  XyBench b("TBTXY");
  EXPECT_EQ(b.Comp().FrontClassName(), "TFPXY");
  EXPECT_EQ(NamesOf(b.Comp().Inputs), QStringList({"Xin", "Yin", "|Add", "|RST"}));
  EXPECT_TRUE(b.Comp().TimeDriven);
  b.Elem().resize(232, 192);
  // RST starts high so that it gives no falling edge, and Add starts low so that the first Pulse
  // is a clean fall.
  b.Bench.Set(kXin, 2).Set(kYin, 3).SetDigital(kAdd, false).SetDigital(kRst, true);
  b.Bench.Start();
  b.Bench.Step();  // the memories start low: a low input is no edge
  EXPECT_TRUE(TracePoints(b.Elem()).empty());
  // The first falling Add edge stores the point (2, 3).
  b.Pulse(kAdd);
  b.Bench.Set(kXin, -4).Set(kYin, 1);
  b.Pulse(kAdd);
  auto points = TracePoints(b.Elem());
  // TracePoints lists the newest point first: (-4, 1), then (2, 3).
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].X, -4);
  EXPECT_EQ(points[1].Y, 3);

  // Reset and add falling in one cycle: cleared first, then the new point.
  b.Bench.SetDigital(kAdd, true).SetDigital(kRst, true);
  b.Bench.Step();
  b.Bench.Set(kXin, 7).SetDigital(kAdd, false).SetDigital(kRst, false);
  b.Bench.Step();
  points = TracePoints(b.Elem());
  // Only (7, 1) is left: the reset cleared both older points before the same cycle's add.
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].X, 7);

  // The element's "= ADD" hotkey adds the current inputs; the display tick moves the marker.
  b.Bench.Set(kXin, -1);
  THotkey& h = *b.Elem().Hotkeys[0];
  // With Aktion 2, HotkeyPressed adds a point from the current inputs (-1, 1) without running a
  // cycle.
  h.Aktion = 2;
  b.Elem().HotkeyPressed(&h);
  EXPECT_EQ(TracePoints(b.Elem()).size(), 2u);
  b.Comp().TimerTick();
  const TRaster& r = *b.Elem().Graf->Raster;
  // After the tick the marker sits 2 pixels left of the pixel column for X = -1, the last point
  // added.
  EXPECT_EQ(b.Elem().PenMarker->x(), r.XToPixel(-1) - 2);
}

// The plot shows a point from the next display tick on, and the points of the last cycles when
// the run stops; the cycles themselves draw nothing.
TEST(XyComponent, PointsShowAtTheDisplayTickAndAtTheStop) {
  XyBench b("TBTXY");
  TFPXY& e = b.Elem();
  e.resize(232, 192);
  e.show();
  TRaster& raster = *e.Graf->Raster;
  // Counts the pure red pixels in the raster's picture, so the checks compare amounts of drawing
  // rather than exact images.
  const auto red = [&raster] {
    const QImage& picture = raster.Picture();
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) == qRgb(255, 0, 0);
    return n;
  };
  b.Bench.Set(kXin, -5).Set(kYin, -5).SetDigital(kAdd, false).SetDigital(kRst, true);
  b.Bench.Start();
  b.Bench.Step();
  b.Pulse(kAdd);  // the first point lays out the plot's columns: the plot is drawn anew
  QApplication::processEvents();
  const int dot = red();
  b.Bench.Set(kXin, 5).Set(kYin, 5);
  b.Pulse(kAdd);
  // The count is unchanged after the second point, because the cycle itself draws nothing.
  EXPECT_EQ(red(), dot) << "drawn in the cycle";
  b.Comp().TimerTick();
  const int line = red();
  // The tick draws from (-5, -5) to (5, 5), which adds well over ten red pixels.
  EXPECT_GT(line, dot + 10);
  b.Bench.Set(kXin, 8).Set(kYin, -8);
  b.Pulse(kAdd);
  // The third point waits for the next tick or for the stop.
  EXPECT_EQ(red(), line);
  b.Bench.Stop();
  EXPECT_GT(red(), line) << "the last point is drawn at the stop";
}

TEST(XyComponent, ARecordWithThreeInputsGainsTheResetInput) {
  XyBench b("TBTXY");
  // A record saved with three inputs reads back with |RST added as the fourth pin.
  b.Comp().SetInputCount(3);
  auto copy = b.Bench.RoundTrip();
  auto* back = dynamic_cast<TBTXY*>(copy.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(NamesOf(back->Inputs), QStringList({"Xin", "Yin", "|Add", "|RST"}));
}

// ---------------------------------------------------------------------------------------------
// Pen plotter

using PlotterBench = Linked<TBTStiftplotter, TStiftplotter>;
// Input indices in pin order X, Y, OX, OY, RX, RY, D/U, PW, R, G, B, FAD, CRS, |RST.
enum { pX, pY, pOX, pOY, pRX, pRY, pDown, pWidth, pRed, pGreen, pBlue, pFade, pMarker, pReset };

TEST(PenPlotterComponent, InputsBecomeRangesColourWidthAndAfterglow) {
  PlotterBench b("TBTStiftplotter");
  EXPECT_EQ(NamesOf(b.Comp().Inputs),
            QStringList({"X", "Y", "OX", "OY", "RX", "RY", "D/U", "PW", "R", "G", "B", "FAD",
                         "CRS", "|RST"}));
  // Each row sets OX, RX, RY, PW, R, G and FAD, then checks the element after one cycle. In row
  // two, X spans -10*0.5-2 = -7 to 10*0.5-2 = 3, and RY 3 gives a Y minimum of -30. Colours scale
  // by 51 per volt: 2.5 V gives 127.5, which becomes 128. PW 60 is clamped to 50, and PW 2.5
  // halves to even, giving 2. A negative RX swaps the X limits. NaN width and red give 0, and a
  // FAD of either 5 or 10 gives alpha 254.
  const struct {
    Extended ox, rx, ry, width, red, green, fade;
    Extended xMin, xMax, yMin;
    int penWidth, r, g, alpha;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0, -10, 10, -10, 0, 0, 0, 0},           // RX, RY open: division 1
      {2, 0.5, 3, 60, 5, 2.5, 5, -7, 3, -30, 50, 255, 128, 254},  // 2.5 V gives 127.5: to 128
      {0, -1, 1, 2.5, 7, -1, -3, 10, -10, -10, 2, 255, 0, 0},     // halves to even, clamps
      {0, 1, 1, std::nan(""), std::nan(""), 1, 10, -10, 10, -10, 0, 0, 51, 254},
  };
  // The bench is started once; each case's inputs take effect in a single Step.
  b.Bench.Start();
  for (const auto& c : cases) {
    b.Bench.Set(pOX, c.ox).Set(pRX, c.rx).Set(pRY, c.ry).Set(pWidth, c.width);
    b.Bench.Set(pRed, c.red).Set(pGreen, c.green).Set(pFade, c.fade);
    b.Bench.Step();
    const TStiftplotter& e = b.Elem();
    EXPECT_EQ(e.XMin, c.xMin);
    EXPECT_EQ(e.XMax, c.xMax);
    EXPECT_EQ(e.YMin, c.yMin);
    EXPECT_EQ(e.PenWidth, c.penWidth);
    EXPECT_EQ(e.PenColor[0], c.r);
    EXPECT_EQ(e.PenColor[1], c.g);
    EXPECT_EQ(e.Fade, c.alpha);
  }
}

TEST(PenPlotterComponent, DrawsWhileThePenIsDownAndResetClearsThePaper) {
  PlotterBench b("TBTStiftplotter");
  TStiftplotter& e = b.Elem();
  // Reset starts high, the pen starts up and the marker input is on.
  b.Bench.SetDigital(pReset, true).SetDigital(pDown, false).Set(pRed, 5).SetDigital(pMarker, true);
  b.Bench.Start();
  const QImage blank = e.Bitmap;  // the start cleared the paper and drew the captions
  b.Bench.Set(pX, -5).Set(pY, -5);
  b.Bench.Step();  // pen up: moves without drawing
  EXPECT_EQ(e.Bitmap, blank);
  b.Bench.SetDigital(pDown, true).Set(pX, 5).Set(pY, 5);
  b.Bench.Step();
  EXPECT_NE(e.Bitmap, blank);
  // CRS high keeps the pen marker shown on the paper.
  EXPECT_TRUE(e.Marker->isVisibleTo(e.Paper));
  b.Bench.SetDigital(pReset, false);
  // Taking the held-high reset low clears the paper back to the bitmap left by the start.
  b.Bench.Step();
  EXPECT_EQ(e.Bitmap, blank);
}

TEST(PenPlotterComponent, AResetHeldLowClearsInTheFirstCycle) {
  PlotterBench b("TBTStiftplotter");
  TStiftplotter& e = b.Elem();
  b.Bench.SetDigital(pReset, false);
  b.Bench.Start();
  const QImage blank = e.Bitmap;
  // Something drawn between the start and the first cycle is gone after that cycle.
  e.SetPenState(-5, -5, -10, 10, -10, 10, true, 255, 0, 0, 3, 0, false);
  e.MovePen();
  e.SetPenState(5, 5, -10, 10, -10, 10, true, 255, 0, 0, 3, 0, false);
  e.MovePen();
  ASSERT_NE(e.Bitmap, blank);
  // With the reset low from the start and no falling edge, the first cycle still clears.
  b.Bench.Step();
  EXPECT_EQ(e.Bitmap, blank);
}

// ---------------------------------------------------------------------------------------------
// Value table

using TableBench = Linked<TBTTabelle, TTabelle>;

TEST(TableComponent, RowsHoldFormattedChannelsTimeAndDate) {
  TableBench b("TBTTabelle");
  TBTTabelle& c = b.Comp();
  // One channel by default: E1, then the |Add and /RST pins.
  EXPECT_EQ(NamesOf(c.Inputs), QStringList({"E1", "|Add", "/RST"}));
  b.Elem().SetKanal(2);
  c.SetInputCount(4);
  // The element is set to two channels and the component to four inputs; NameInputPins then
  // renames the pins to match.
  c.NameInputPins();
  EXPECT_EQ(NamesOf(c.Inputs), QStringList({"E1", "E2", "|Add", "/RST"}));
  // Channel 2 is unformatted, so its text input passes through with only the suffix appended,
  // giving "hoch V".
  b.Elem().Formats[1].Flags = ffUnformatted;
  b.Elem().Formats[1].Suffix = " V";
  TManualClock& clock = TComponentBench::Clock();
  SetClock(clock, QDate(2026, 3, 4), QTime(5, 6, 7));
  // /RST is held high so that rows are kept; the next test covers a low /RST.
  b.Bench.Set(0, 1.5).SetText(1, "hoch").SetDigital(2, false).SetDigital(3, true);
  b.Bench.Start();
  b.Pulse(2);
  b.Bench.Set(0, -2);
  b.Pulse(2);
  TTableGrid& g = b.Elem().Grid;
  ASSERT_EQ(g.RowCount(), 3);  // the first row filled the empty one
  // Cell takes the column first and then the row; columns 2 and 3 hold the time and the date read
  // from the manual clock.
  EXPECT_EQ(g.Cell(0, 1), b.Elem().Formats[0].FormatValue(1.5));
  EXPECT_EQ(g.Cell(1, 1), "hoch V");
  EXPECT_EQ(g.Cell(0, 2), b.Elem().Formats[0].FormatValue(-2));
  EXPECT_EQ(g.Cell(2, 2), LongTimeText(QTime(5, 6, 7)));
  EXPECT_EQ(g.Cell(3, 2), ShortDateText(QDate(2026, 3, 4)));
  b.Bench.Stop();  // the rows stay for an export after the run
  EXPECT_EQ(g.RowCount(), 3);
}

TEST(TableComponent, AResetHeldLowKeepsTheTableEmpty) {
  TableBench b("TBTTabelle");
  b.Bench.Set(0, 1).SetDigital(1, false).SetDigital(2, false);
  b.Bench.Start();
  for (int i = 0; i < 3; ++i) b.Pulse(1);
  TTableGrid& g = b.Elem().Grid;
  // With /RST low, the grid stays at its header and one empty row however many Add pulses come.
  EXPECT_EQ(g.RowCount(), 2);
  EXPECT_EQ(g.Cell(0, 1), "");
  b.Bench.SetDigital(2, true);
  b.Pulse(1);
  EXPECT_NE(g.Cell(0, 1), "");
}

TEST(TableComponent, AFullTableKeepsThirtyThousandRows) {
  TableBench b("TBTTabelle");
  b.Bench.Set(0, 1).SetDigital(1, false).SetDigital(2, true);
  b.Bench.Start();
  // AddRow is called directly, with no cycles, to fill the table up to its limit.
  for (int i = 0; i < 30000; ++i) b.Comp().AddRow();
  TTableGrid& g = b.Elem().Grid;
  EXPECT_EQ(g.RowCount(), 30000);  // header and 29,999 data rows
  b.Bench.Set(0, 2);
  b.Pulse(1);
  b.Comp().AddRow();
  // At the limit a new row is dropped: the last data row still shows the earlier 1 rather than the
  // 2 now on the input.
  EXPECT_EQ(g.RowCount(), 30000);
  EXPECT_EQ(g.Cell(0, 29999), b.Elem().Formats[0].FormatValue(1));
}

// What the table's view shows: its rows as the model gives them to it.
QStringList ViewRow(TTabelle& e, int row) {
  // Reads every column of the given row through the model's data(), which is the text the view
  // displays.
  const QAbstractItemModel& m = *e.View->model();
  QStringList cells;
  for (int c = 0; c < m.columnCount(); ++c) cells << m.index(row, c).data().toString();
  return cells;
}

TEST(TableComponent, TheViewShowsTheLoggedRowsWithTheTimeTheyWereLoggedAt) {
  TableBench b("TBTTabelle");
  TTabelle& e = b.Elem();
  TManualClock& clock = TComponentBench::Clock();
  SetClock(clock, QDate(2026, 3, 4), QTime(5, 6, 7));
  b.Bench.Set(0, 1.5).SetDigital(1, false).SetDigital(2, true);
  b.Bench.Start();
  b.Pulse(1);
  SetClock(clock, QDate(2026, 3, 4), QTime(5, 6, 9));
  b.Bench.Set(0, 2.5);
  b.Pulse(1);
  // The display tick during a run, seconds later: both rows, each with its own time.
  SetClock(clock, QDate(2026, 3, 5), QTime(8, 0, 0));
  // The clock at this tick matches neither logging time, so the checks prove that each row keeps
  // the time at which it was logged.
  b.Comp().TimerTick();
  ASSERT_EQ(e.View->model()->rowCount(), 2);
  const QString date = ShortDateText(QDate(2026, 3, 4));
  EXPECT_EQ(ViewRow(e, 0), QStringList({e.Formats[0].FormatValue(1.5),
                                        LongTimeText(QTime(5, 6, 7)), date}));
  EXPECT_EQ(ViewRow(e, 1), QStringList({e.Formats[0].FormatValue(2.5),
                                        LongTimeText(QTime(5, 6, 9)), date}));
  // The last cycles' rows show when the run stops; the "= ADD" hotkey's row at once.
  b.Bench.Set(0, 3.5);
  b.Pulse(1);
  b.Bench.Stop();
  // The row for 3.5 reaches the view only at Stop.
  ASSERT_EQ(e.View->model()->rowCount(), 3);
  EXPECT_EQ(ViewRow(e, 2).at(0), e.Formats[0].FormatValue(3.5));
  THotkey& h = *e.Hotkeys[0];
  // With Aktion 1, HotkeyPressed adds a row at once, without a cycle or a tick.
  h.Aktion = 1;
  e.HotkeyPressed(&h);
  EXPECT_EQ(e.View->model()->rowCount(), 4);
}

TEST(TableComponent, AClearInTheCycleDropsTheRowsLoggedBeforeIt) {
  TableBench b("TBTTabelle");
  TTabelle& e = b.Elem();
  b.Bench.Set(0, 1).SetDigital(1, false).SetDigital(2, true);
  b.Bench.Start();
  b.Pulse(1);
  b.Pulse(1);
  b.Bench.SetDigital(2, false);
  // One cycle with /RST low drops the two rows logged before it.
  b.Bench.Step();
  b.Bench.SetDigital(2, true).Set(0, 7);
  b.Pulse(1);
  b.Bench.Set(0, 8);
  b.Pulse(1);
  // A header plus the rows for 7 and 8.
  ASSERT_EQ(e.Grid.RowCount(), 3);
  EXPECT_EQ(e.Grid.Cell(0, 1), e.Formats[0].FormatValue(7));
  EXPECT_EQ(e.Grid.Cell(0, 2), e.Formats[0].FormatValue(8));
}

TEST(TableComponent, TheExportedCsvReadsBackWithItsRowsAndNumbers) {
  TTempExeDir exe;
  // The export writes into a Data folder beside the temporary executable.
  QDir().mkpath(exe.Path("Data"));
  TableBench b("TBTTabelle");
  TTabelle& e = b.Elem();
  e.SetKanal(2);
  b.Comp().SetInputCount(4);
  e.Grid.SetCell(0, 0, "Spannung");
  e.Grid.SetCell(1, 0, "Strom");
  e.Formats[0].Decimals = 3;
  e.Formats[1].Flags = ffExponential;
  b.Bench.Set(0, 0).Set(1, 0).SetDigital(2, false).SetDigital(3, true);
  b.Bench.Start();
  constexpr int kRows = 250;
  for (int i = 0; i < kRows; ++i) {
    b.Bench.Set(0, std::sin(i / 10.0) * 12).Set(1, (i + 1) * 1.5e-3);
    b.Pulse(2);
  }
  QString opened;
  const auto saved = TTabelle::OpenDocument;
  // OpenDocument is replaced so that the exported path is recorded instead of opened; the saved
  // function is restored afterwards.
  TTabelle::OpenDocument = [&](const QString& f) {
    opened = f;
    return true;
  };
  // The German locale is set only around the export, and the script therefore expects comma
  // decimals and ';' separators.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const bool ok = e.ExportExcel();
  QLocale::setDefault(QLocale::c());
  TTabelle::OpenDocument = saved;
  ASSERT_TRUE(ok);
  ASSERT_TRUE(opened.endsWith(".csv"));

  // Reads the file as Latin-1 with ';' as the delimiter. It prints the header joined by '|', the
  // number of data rows, and a count of bad cells. Channel 1 must show exactly three decimals
  // after a comma and match sin(i/10)*12. Channel 2 must match (i+1)*1.5e-3. Every row needs four
  // non-empty cells.
  const char* script = R"(
import csv, math, re, sys
with open(sys.argv[1], newline='', encoding='latin-1') as f:
    rows = list(csv.reader(f, delimiter=';'))
print('header', '|'.join(rows[0]))
print('rows', len(rows) - 1)
bad = 0
for i, row in enumerate(rows[1:]):
    u = float(row[0].replace(',', '.'))
    if not re.fullmatch(r'-?\d+,\d{3}', row[0].strip()) or abs(u - math.sin(i / 10) * 12) > 0.0005:
        bad += 1
    if abs(float(row[1].replace(',', '.')) - (i + 1) * 1.5e-3) > 1e-6 * (i + 1):
        bad += 1
    if len(row) != 4 or not row[2] or not row[3]:
        bad += 1
print('bad', bad)
)";
  // Each printed line is a name and a value, looked up below by name.
  const auto lines = NameValueLines(RunPython({"-c", script, opened}));
  EXPECT_EQ(lines.value("header"), "Spannung|Strom|Zeit|Datum");
  EXPECT_EQ(lines.value("rows"), QString::number(kRows));
  EXPECT_EQ(lines.value("bad"), "0");
}

TEST(TableComponent, TheDialogSetsTheChannelCountAndTheInputs) {
  TableBench b("TBTTabelle");
  // EditProperties uses the global Default_Dlg, so it is created here if nothing has created it
  // yet.
  if (!Default_Dlg) Default_Dlg = new TDefault_Dlg();
  // Arranges for the next modal TDefault_Dlg to set every combo property to the given index and
  // press OK; the returned flag shows whether the dialog was shown.
  auto choose = [](int index) {
    return WhenModal<TDefault_Dlg>([index](TDefault_Dlg* d) {
      for (const auto& p : d->Props->Props)
        if (auto* c = dynamic_cast<TComboProp*>(p.get())) c->Ed()->Combo->setCurrentIndex(index);
      d->OKBtnClick();
    });
  };
  // Index 2 selects three channels: Kanal becomes 3, the pins become E1 to E3, and the grid's
  // column 3 header becomes Zeit.
  auto shown = choose(2);
  EXPECT_EQ(b.Comp().EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(b.Elem().Kanal, 3);
  EXPECT_EQ(NamesOf(b.Comp().Inputs), QStringList({"E1", "E2", "E3", "|Add", "/RST"}));
  EXPECT_EQ(b.Elem().Grid.Cell(3, 0), "Zeit");
}
