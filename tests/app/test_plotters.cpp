// A user plots what each plotter is for. A ramp generator sweeps an angle x from -pi to pi. The
// X-Y recorder shows a characteristic curve swept along x: tanh x, a point on each falling edge of
// a 10 Hz square wave. A polar-to-cartesian function turns the angle into a cosine and a sine of
// radius 8: the pen plotter follows that pen round a circle with a fading red trace, and a value
// table logs both values on the recorder's edges. The circuit is put together in the real main
// window, the project is saved and opened again, and a run shows the curve, the circle and the
// rows in the table.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is how
// examples/plotters.prj was made.
#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <numbers>

#include "components/analog/generators.h"
#include "components/analog/math_functions.h"
#include "components/panel_link/plotter_components.h"
#include "core/real48.h"
#include "core/stream.h"
#include "panel/front_panel.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/whole_texts.h"

namespace {

class PlottersTest : public TPanelJourneyFixture {
 protected:
  void SetUp() override {
    TPanelJourneyFixture::SetUp();
    QDir(FDir.path()).mkpath(QStringLiteral("Data"));
  }
};

}  // namespace

TEST_F(PlottersTest, ACircleIsPlottedDrawnAndLogged) {
  TForm1& form = Launch();

  TDraft d;
  TBTFest* sweep = d.AddFixed({200, 200}, 0.25, 1);  // a circle every four seconds
  TBTFest* pi = d.AddFixed({200, 700}, std::numbers::pi, 2);
  TBTFest* radius = d.AddFixed({200, 1200}, 8, 3);
  TBTFest* rate = d.AddFixed({200, 1700}, 10, 4);  // ten points a second
  TBTFest* five = d.AddFixed({200, 2200}, 5, 5);
  TBTFest* width = d.AddFixed({200, 2700}, 2, 6);
  TBTFest* fade = d.AddFixed({200, 3200}, 0.1, 7);
  TIOBauteil* angle = d.Add("TBTFktGenerator", {1200, 200}, 1);
  TIOBauteil* clock = d.Add("TBTFktGenerator", {1200, 1700}, 2);
  auto* cart = static_cast<TBTMath*>(d.Add("TBTMath", {2400, 700}));
  cart->SetMathFunction(33);  // "cart": r, w -> r sin w, r cos w
  auto* curve = static_cast<TBTMath*>(d.Add("TBTMath", {2400, 2000}, 2));
  curve->SetMathFunction(14);  // "tanh"
  TIOBauteil* vcc = d.Add("TBTVcc", {1200, 3200});
  TIOBauteil* xy = d.Add("TBTXY", {3600, 200});
  TIOBauteil* plotter = d.Add("TBTStiftplotter", {3600, 1200});
  TIOBauteil* table = d.Add("TBTTabelle", {3600, 3000});
  table->SetInputCount(4);
  table->NameInputPins();

  d.Wire(sweep->Outputs[0], angle->Inputs[TBTFktGenerator::InF], 700);
  d.Wire(pi->Outputs[0], angle->Inputs[TBTFktGenerator::InA], 760);
  d.Wire(angle->Outputs[TBTFktGenerator::OutRUP], cart->Inputs[TBTMath::InY], 1900);
  d.Wire(radius->Outputs[0], cart->Inputs[TBTMath::InX], 820);
  d.Wire(rate->Outputs[0], clock->Inputs[TBTFktGenerator::InF], 880);
  d.Wire(five->Outputs[0], clock->Inputs[TBTFktGenerator::InA], 940);
  const TBauteilPin& sine = cart->Outputs[TBTMath::OutY];
  const TBauteilPin& cosine = cart->Outputs[TBTMath::OutY2];
  const TBauteilPin& tick = clock->Outputs[TBTFktGenerator::OutREC];
  const TBauteilPin& x = angle->Outputs[TBTFktGenerator::OutRUP];
  d.Wire(x, curve->Inputs[TBTMath::InX], 1900);
  d.Wire(x, xy->Inputs[0], 1900);
  d.Wire(curve->Outputs[TBTMath::OutY], xy->Inputs[1], 3120);
  d.Wire(tick, xy->Inputs[2], 1960);
  d.Wire(cosine, plotter->Inputs[0], 3000);
  d.Wire(sine, plotter->Inputs[1], 3060);
  d.Wire(vcc->Outputs[0], plotter->Inputs[6], 2020);   // pen down
  d.Wire(width->Outputs[0], plotter->Inputs[7], 1000);
  d.Wire(five->Outputs[0], plotter->Inputs[8], 940);    // red
  d.Wire(fade->Outputs[0], plotter->Inputs[11], 1060);  // a slow afterglow
  d.Wire(vcc->Outputs[0], plotter->Inputs[12], 2020);   // marker
  d.Wire(cosine, table->Inputs[0], 3000);
  d.Wire(sine, table->Inputs[1], 3060);
  d.Wire(tick, table->Inputs[2], 1960);
  d.Wire(vcc->Outputs[0], table->Inputs[3], 2020);

  d.PasteInto(*form.CurrentSheet);
  TPlatine& sheet = *form.TopSheet;

  // The panel: the X-Y recorder and the pen plotter side by side, the table below. The curve
  // fills the recorder's ranges.
  TFPXY& xyElement = ElementOf<TFPXY>(All(sheet, "TBTXY").at(0));
  xyElement.SetBounds(10, 10, 300, 260);
  xyElement.XRangeLow = -4;
  xyElement.XRangeHigh = 4;
  xyElement.YRangeLow = -1.2;
  xyElement.YRangeHigh = 1.2;
  xyElement.XUnit = QStringLiteral("x");
  xyElement.YUnit = QStringLiteral("y");  // the unit strip has room for a letter or two
  xyElement.ClearPlot();
  TStiftplotter& pen = ElementOf<TStiftplotter>(All(sheet, "TBTStiftplotter").at(0));
  pen.SetBounds(320, 10, 260, 260);
  pen.UnitX = pen.UnitY = QString();
  TTabelle& log = ElementOf<TTabelle>(All(sheet, "TBTTabelle").at(0));
  log.SetKanal(2);
  log.Grid.SetCell(0, 0, QStringLiteral("cos"));
  log.Grid.SetCell(1, 0, QStringLiteral("sin"));
  log.Formats[0].Decimals = log.Formats[1].Decimals = 3;
  log.SetBounds(10, 280, 570, 170);
  Frontplatte->resize(600, 480);

  SaveExample(form, QStringLiteral("plotters.prj"));
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());

  // Opened again: the elements keep their set-up.
  TForm1& again = StartWithProject(Path(QStringLiteral("plotters.prj")));
  Frontplatte->show();
  TPlatine& top = *again.TopSheet;
  TFPXY& xyBack = ElementOf<TFPXY>(All(top, "TBTXY").at(0));
  TStiftplotter& penBack = ElementOf<TStiftplotter>(All(top, "TBTStiftplotter").at(0));
  TTabelle& logBack = ElementOf<TTabelle>(All(top, "TBTTabelle").at(0));
  EXPECT_EQ(xyBack.XUnit, "x");
  EXPECT_EQ(xyBack.YRangeHigh, AsReal48(1.2));
  EXPECT_EQ(xyBack.geometry(), QRect(10, 10, 300, 260));
  EXPECT_EQ(penBack.size(), QSize(260, 260));
  EXPECT_EQ(logBack.Kanal, 2);
  EXPECT_EQ(logBack.Grid.Cell(1, 0), "sin");
  EXPECT_EQ(All(top, "TBTTabelle").at(0)->InputCount, 4);

  // A run: points arrive on the curve, a trace and rows on the circle of radius 8. The generators follow
  // the clock on the wall while rows, points and ink come with the cycles, and a size change of
  // the panel clears the plot and the paper: so the three are waited for each, not taken to
  // have come together with the rows. The rows show in the table through the display tick.
  // The run is a fast one: its cycles outpace the 10 Hz clock many times over however loaded
  // the machine is, whereas a slow run's rate can fall near the clock's and alias its edges away.
  const auto& points = xyBack.Graf->Traces[0]->Points;
  const auto inked = [&] {
    int n = 0;
    for (int y = 0; y < penBack.Bitmap.height(); ++y)
      for (int x = 0; x < penBack.Bitmap.width(); ++x)
        if (qRed(penBack.Bitmap.pixel(x, y)) > 200 && qGreen(penBack.Bitmap.pixel(x, y)) < 100)
          ++n;
    return n;
  };
  const auto tableRecord = [&] {
    TMemoryStream out;
    TWriter writer(out);
    logBack.WriteToStream(out, writer);
    return out.Data();
  };
  const QByteArray storedTable = tableRecord();
  bool drawn = false;
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    drawn = logBack.View->model()->rowCount() > 12 && points.size() > 10 && inked() > 50;
    if (drawn || elapsed.elapsed() > 20000) again.SB_StopClick();
  });
  poll.start();
  again.cbSpeed->setCurrentIndex(0);
  again.StartSimulation();
  poll.stop();
  ASSERT_FALSE(SimRunning);
  ASSERT_TRUE(drawn) << "the table got " << logBack.Grid.RowCount() << " rows, the plot "
                     << points.size() << " points, the paper " << inked() << " inked pixels";
  for (int32_t r = 1; r < logBack.Grid.RowCount(); ++r) {
    const double x = logBack.Grid.Cell(0, r).replace(u',', u'.').toDouble();
    const double y = logBack.Grid.Cell(1, r).replace(u',', u'.').toDouble();
    EXPECT_NEAR(std::hypot(x, y), 8, 0.002) << r;
  }
  for (const TGrafPoint* p : points) EXPECT_NEAR(p->Y, std::tanh(p->X), 1e-9);
  // The time and the date show whole, and the table's record is as the project holds it.
  EXPECT_TRUE(ColumnsShowWholeTexts(*logBack.View, *logBack.View->horizontalHeader(), {2, 3}));
  EXPECT_EQ(tableRecord().toHex(' '), storedTable.toHex(' '));
}

// The example as a user opens and runs it: the X-Y recorder shows a characteristic curve, its
// input swept along X, one y for each x, so that the columns joined left to right draw one
// smooth rising line across most of the plot.
TEST_F(PlottersTest, TheExamplesRecorderShowsACharacteristicCurve) {
  ASSERT_NO_FATAL_FAILURE(OpenExample(QStringLiteral("plotters.prj")));
  TForm1& form = Form();
  TFPXY& recorder = ElementOf<TFPXY>(All(*form.TopSheet, "TBTXY").at(0));
  const auto& points = recorder.Graf->Traces[0]->Points;
  QTimer poll;
  poll.setInterval(50);
  QElapsedTimer elapsed;
  elapsed.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if ((points.size() > 15 && elapsed.elapsed() > 4500) || elapsed.elapsed() > 20000) form.SB_StopClick();
  });
  poll.start();
  form.cbSpeed->setCurrentIndex(0);
  form.StartSimulation();
  poll.stop();
  ASSERT_GT(points.size(), 15u);
  const double span = recorder.XRangeHigh - recorder.XRangeLow;
  EXPECT_GT(points.back()->X - points.front()->X, 0.6 * span) << "swept across the plot";
  for (size_t i = 1; i < points.size(); ++i)
    EXPECT_GE(points[i]->Y, points[i - 1]->Y) << "at x = " << points[i]->X;
}
