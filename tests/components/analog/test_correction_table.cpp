/*
 * Tests the correction table TKorrekturwerte, a list of input/output points kept sorted by input
 * and read by linear interpolation between neighbours, with extrapolation along the first or last
 * segment; the TBTKorrekturtabelle component passes its input through such a table. A new table
 * holds (0,0) and (1,1); AddPoint inserts and sorts, SetPoint overwrites in place without sorting,
 * and the next AddPoint sorts the whole list. The dialog TKorrekturtabelleDlg works on a copy that
 * only OK writes back, sorted. The tests cover interpolation of normal and degenerate tables, the
 * exchange sort, record bytes and damaged records, the component's mapping and captions, and the
 * dialog's buttons.
 */
#include "components/analog/correction_table.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <random>
#include <utility>
#include <vector>

#include "core/language.h"
#include "core/stream.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/class_library_test.h"
#include "tests/support/component_bench.h"
#include "tests/support/dialog_script.h"
#include "tests/support/locales.h"
#include "tests/support/painted.h"
#include "tests/support/qt_app.h"

namespace {

using TPoints = std::vector<std::pair<Extended, Extended>>;

// Reset followed by deleting every point gives an empty table whatever the defaults are; deleting
// from the end keeps the remaining indexes valid. Each AddPoint then sorts.
TKorrekturwerte Table(const TPoints& points) {
  TKorrekturwerte t;
  t.Reset();
  for (int i = t.Count() - 1; i >= 0; --i) t.DeletePoint(i);
  for (const auto& [in, out] : points) t.AddPoint(in, out);
  return t;
}

TPoints Points(const TKorrekturwerte& t) {
  TPoints points;
  for (int i = 0; i < t.Count(); ++i) points.push_back({t.Point(i).Input, t.Point(i).Output});
  return points;
}

using CorrectionTableTest = TTranslatedClassLibraryTest<RegisterCorrectionTableClasses>;

TEST_F(CorrectionTableTest, InterpolatesAndExtrapolates) {
  const struct {
    TPoints points;
    Extended x, y;
  } cases[] = {
      {{{0, 0}, {1, 1}}, -7.5L, -7.5L},  {{{0, 0}, {1, 1}}, 0.25L, 0.25L},
      {{{0, 0}, {1, 1}}, 12, 12},        {{{0, 0}, {10, 100}}, 5, 50},
      {{{0, 0}, {10, 100}}, 20, 200},    {{{0, 0}, {10, 100}}, -1, -10},
      {{{0, 0}, {1, 10}, {2, 0}}, 1.5L, 5}, {{{0, 0}, {1, 10}, {2, 0}}, 3, -10},
      {{{0, 0}, {1, 10}, {2, 0}}, -1, -10}, {{{0, 0}, {1, 10}, {2, 0}}, 1, 10},
      {{{0, 0}, {1, 10}, {2, 0}}, 0, 0},  {{{0, 0}, {1, 10}, {2, 0}}, 2, 0},
      // Many points: the search finds the right segment.
      {{{0, 0}, {1, 1}, {2, 4}, {3, 9}, {4, 16}, {5, 25}, {6, 36}}, 4.5L, 20.5L},
      {{{0, 0}, {1, 1}, {2, 4}, {3, 9}, {4, 16}, {5, 25}, {6, 36}}, 0.5L, 0.5L},
      // Degenerate tables read from a record: no division by zero, no index outside.
      {{}, 3, 3}, {{{2, 7}}, 3, 7}, {{{1, 5}, {1, 9}}, 4, 9}, {{{1, 5}, {1, 9}}, 0, 9},
      {{{0, 0}, {1, 5}, {1, 9}, {2, 10}}, 1, 5},
      {{{0, 0}, {1, 5}, {1, 9}, {2, 10}}, 1.5L, 9.5L},
  };
  for (const auto& c : cases) {
    const TKorrekturwerte t = Table(c.points);
    EXPECT_NEAR(double(t.Interpolate(c.x)), double(c.y), 1e-15)
        << t.Count() << " points, x = " << double(c.x);
  }
}

TEST_F(CorrectionTableTest, KeepsItsPointsInOrder) {
  TKorrekturwerte t;
  EXPECT_EQ(Points(t), (TPoints{{0, 0}, {1, 1}}));
  t.AddPoint(0.5L, 3);
  t.AddPoint(-1, 4);
  t.AddPoint(7, 5);
  EXPECT_EQ(Points(t), (TPoints{{-1, 4}, {0, 0}, {0.5L, 3}, {1, 1}, {7, 5}}));
  // FindIndex gives the index of an equal input, otherwise the next larger one, with 0 before the
  // start and the last index past the end: 0.6 gives 3, the index of input 1, and 100 gives 4.
  EXPECT_EQ(t.FindIndex(-5), 0);
  EXPECT_EQ(t.FindIndex(0.5L), 2);
  EXPECT_EQ(t.FindIndex(0.6L), 3);
  EXPECT_EQ(t.FindIndex(100), 4);
  // SetPoint does not sort; the next AddPoint sorts everything.
  t.SetPoint(0, 3, 6);
  // Index 9 lies outside the five points, so this call changes nothing.
  t.SetPoint(9, 1, 1);
  EXPECT_EQ(Points(t), (TPoints{{3, 6}, {0, 0}, {0.5L, 3}, {1, 1}, {7, 5}}));
  t.AddPoint(2, 8);
  EXPECT_EQ(Points(t), (TPoints{{0, 0}, {0.5L, 3}, {1, 1}, {2, 8}, {3, 6}, {7, 5}}));
  // -1 and 6 are outside the six points and are ignored; only index 1, (0.5, 3), goes.
  t.DeletePoint(-1);
  t.DeletePoint(6);
  t.DeletePoint(1);
  EXPECT_EQ(Points(t), (TPoints{{0, 0}, {1, 1}, {2, 8}, {3, 6}, {7, 5}}));
  TKorrekturwerte copy;
  copy.Assign(t);
  EXPECT_EQ(Points(copy), Points(t));
  // Assigning a table to itself must leave its points intact.
  copy.Assign(copy);
  EXPECT_EQ(Points(copy), Points(t));
  copy.Reset();
  EXPECT_EQ(Points(copy), (TPoints{{0, 0}, {1, 1}}));
}

// The exchange sort as it is defined, pair by pair, against the table's own, also for lists
// with equal inputs, whose order the exchanges decide.
TEST_F(CorrectionTableTest, SortMatchesThePairwiseExchangeSort) {
  // A fixed seed makes every round repeat. Inputs 0 .. 4 force duplicates, and the output k tells
  // equal inputs apart, so the order the exchanges leave them in is checked too.
  std::mt19937 gen(7);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + int(gen() % 12);
    TPoints points;
    for (int k = 0; k < n; ++k) points.push_back({Extended(gen() % 5), Extended(k)});
    TPoints expected;
    TKorrekturwerte t = Table({});
    for (const auto& p : points) {
      expected.push_back(p);
      // For each i, any later j with a smaller input swaps with it; this is not stable, so equal
      // inputs can end up reordered.
      for (size_t i = 0; i + 1 < expected.size(); ++i)
        for (size_t j = i + 1; j < expected.size(); ++j)
          if (expected[j].first < expected[i].first) std::swap(expected[i], expected[j]);
      t.AddPoint(p.first, p.second);
      ASSERT_EQ(Points(t), expected) << "round " << round;
    }
    // An out-of-order table from SetPoint, sorted as a whole.
    const int at = int(gen() % unsigned(t.Count()));
    t.SetPoint(at, Extended(gen() % 5), 99);
    // The SetPoint entry keeps its place in the reference list until the next sort.
    expected[size_t(at)] = {t.Point(at).Input, 99};
    expected.push_back({2, 100});
    for (size_t i = 0; i + 1 < expected.size(); ++i)
      for (size_t j = i + 1; j < expected.size(); ++j)
        if (expected[j].first < expected[i].first) std::swap(expected[i], expected[j]);
    t.AddPoint(2, 100);
    ASSERT_EQ(Points(t), expected) << "round " << round;
  }
}

TEST_F(CorrectionTableTest, RecordLayoutAndRoundTrip) {
  TComponentBench bench(QStringLiteral("TBTKorrekturtabelle"));
  auto& comp = bench.As<TBTKorrekturtabelle>();
  comp.Table = Table({{0, 0}, {10, 100}});
  static const char kBytes[] =
      "\x02\x00\x03\x2C\x01\x03\x2C\x01\x02\x01\x02\x01\x08"  // position, 1 in, 1 out
      "\x08\x08"                                              // inversion flags
      "\x08\x06\x10Korrekturtabelle"                          // not adjustable, user text
      "\x02\x02"                                              // two points
      "\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"          // 0
      "\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"          // 0
      "\x05\x00\x00\x00\x00\x00\x00\x00\xA0\x02\x40"          // 10
      "\x05\x00\x00\x00\x00\x00\x00\x00\xC8\x05\x40";         // 100
  const QByteArray expected(kBytes, sizeof kBytes - 1);
  EXPECT_EQ(bench.Record().toHex(' '), expected.toHex(' '));

  // Equal inputs and a value as large as 1e300 must come back unchanged.
  comp.Table = Table({{-3, 1}, {0.1L, 2}, {0.1L, 5}, {1e300L, -4}});
  auto back = bench.RoundTrip();
  EXPECT_EQ(Points(dynamic_cast<TBTKorrekturtabelle&>(*back).Table), Points(comp.Table));

  // Points stored out of order come back sorted.
  TMemoryStream stream;
  TWriter writer(stream);
  writer.WriteInteger(3);
  for (Extended v : {5.0L, 50.0L, 1.0L, 10.0L, 3.0L, 30.0L}) writer.WriteFloat(v);
  auto sorted = TComponentBench::ReadRecord(QStringLiteral("TBTKorrekturtabelle"),
                                            expected.left(34) + stream.Data());
  EXPECT_EQ(Points(dynamic_cast<TBTKorrekturtabelle&>(*sorted).Table),
            (TPoints{{1, 10}, {3, 30}, {5, 50}}));
}

TEST_F(CorrectionTableTest, DamagedTableRecordsAreRefused) {
  // A negative count, a count of 3 with only two points present, and a huge count must all be
  // refused.
  for (int32_t count : {-1, 3, 1000000}) {
    SCOPED_TRACE(count);
    TMemoryStream stream;
    TWriter writer(stream);
    writer.WriteInteger(count);
    for (int k = 0; k < 4; ++k) writer.WriteFloat(k);  // two points
    TMemoryStream input(stream.Data());
    TReader reader(input);
    TKorrekturwerte t;
    t.AddPoint(5, 5);
    EXPECT_THROW(t.ReadFromStream(reader), EReadError);
    // A refused read leaves the table as it was, including the earlier point (5,5).
    EXPECT_EQ(Points(t), (TPoints{{0, 0}, {1, 1}, {5, 5}}));  // unchanged
  }
}

TEST_F(CorrectionTableTest, ComponentMapsItsInput) {
  for (uint8_t lang : {0, 1, 2}) {
    Language = lang;
    TComponentBench bench(QStringLiteral("TBTKorrekturtabelle"));
    const char* prefixes[] = {"KT", "CT", "TC"};
    const char* captions[] = {"Korrekturtabelle", "Correction table", "Table de\rcorrection"};
    EXPECT_EQ(bench.Component().Prefix, QString::fromLatin1(prefixes[lang]));
    EXPECT_EQ(bench.Component().GetTypeCaption(), QString::fromLatin1(captions[lang]));
  }
  Language = 0;
  TComponentBench bench(QStringLiteral("TBTKorrekturtabelle"));
  TIOBauteil& comp = bench.Component();
  EXPECT_EQ(comp.Inputs[0].Name(), QStringLiteral("E"));
  EXPECT_EQ(comp.Outputs[0].Name(), QStringLiteral("A"));
  EXPECT_EQ(comp.HelpContext, 18410);
  EXPECT_TRUE(comp.Editable);
  comp.Outputs[0].Value = 9;
  bench.Start();
  // Start writes 0 over the 9 set by hand.
  EXPECT_EQ(bench.Out(0), 0);
  for (Extended x : {-250.0L, 0.0L, 0.5L, 3e9L}) {
    bench.Set(0, x).Step();
    // The default table (0,0),(1,1) is the identity, and extrapolation keeps it so for -250 and
    // 3e9.
    EXPECT_EQ(bench.Out(0), x);
  }
  bench.As<TBTKorrekturtabelle>().Table = Table({{0, 0}, {1, 10}, {2, 0}});
  bench.Set(0, 1.5L).Step();
  EXPECT_EQ(bench.Out(0), 5);
  bench.Open(0).Step();
  // An open input gives 0 here, which the peak table maps to 0.
  EXPECT_EQ(bench.Out(0), 0);
}

// ---- the dialog ----

QStringList GridRows(TKorrekturtabelleDlg* dlg) {
  QStringList rows;
  for (int r = 0; r < dlg->Grid->rowCount(); ++r)
    rows << dlg->Grid->item(r, 0)->text() + QLatin1Char('|') + dlg->Grid->item(r, 1)->text();
  return rows;
}

// Clicks grid row `row` (1 = first point) with the mouse.
void ClickRow(TKorrekturtabelleDlg* dlg, int row) {
  QTableWidget* grid = dlg->Grid;
  // Grid rows are 1-based for the caller, as SelectedRow is, and 0-based in the model.
  const QRect cell = grid->visualRect(grid->model()->index(row - 1, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Runs the component's dialog; `act` works on the open dialog and closes it.
int RunTableDialog(TBTKorrekturtabelle& comp, std::function<void(TKorrekturtabelleDlg*)> act) {
  // WhenModal runs act once the modal dialog shows and sets the flag; EditProperties blocks until
  // act closes it.
  auto shown = WhenModal<TKorrekturtabelleDlg>(std::move(act));
  const int result = comp.EditProperties();
  EXPECT_TRUE(*shown) << "the dialog never showed";
  return result;
}

TEST_F(CorrectionTableTest, DialogEditsACopyAndOKTakesIt) {
  UnderGermanAndC([] {
    TComponentBench bench(QStringLiteral("TBTKorrekturtabelle"));
    auto& comp = bench.As<TBTKorrekturtabelle>();
    comp.SetUserText(QStringLiteral("Sensor"));
    comp.Table = Table({{0, 0}, {2.5L, 25}});
    int result = RunTableDialog(comp, [](TKorrekturtabelleDlg* dlg) {
      EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Sensor"));
      EXPECT_TRUE(dlg->cb_RuntimeEdit->isVisible());
      EXPECT_EQ(GridRows(dlg), (QStringList{"0|0", "2,5|25"}));
      // The empty-looking input field holds "0", which matches point 1.
      EXPECT_EQ(dlg->SelectedRow(), 1);  // where "0" of the input field belongs
      EXPECT_FALSE(dlg->DeleteBtn->isEnabled());
      EXPECT_FALSE(dlg->DeleteAllBtn->isEnabled());
      EXPECT_FALSE(dlg->AddBtn->isEnabled());  // 0 is in the table already
      // Typing a value that is in the table selects its row and offers no Add.
      QTest::keyClicks(dlg->E_Edit, QStringLiteral("2,5"));
      EXPECT_EQ(dlg->SelectedRow(), 2);
      EXPECT_FALSE(dlg->AddBtn->isEnabled());
      EXPECT_TRUE(dlg->ChangeBtn->isEnabled());  // the output field differs
      // A new value moves the selection to where it belongs and offers Add.
      dlg->E_Edit->setText(QStringLiteral("1.25"));
      dlg->A_Edit->setText(QStringLiteral("-1"));
      // 1.25 would go between 0 and 2.5, so row 2 is selected as its place.
      EXPECT_EQ(dlg->SelectedRow(), 2);
      EXPECT_TRUE(dlg->AddBtn->isEnabled());
      EXPECT_TRUE(dlg->ChangeBtn->isEnabled());
      dlg->AddBtn->click();
      EXPECT_EQ(GridRows(dlg), (QStringList{"0|0", "1,25|-1", "2,5|25"}));
      // After Add, the new point sits in row 2 and stays selected.
      EXPECT_EQ(dlg->SelectedRow(), 2);
      EXPECT_TRUE(dlg->DeleteBtn->isEnabled());
      dlg->cb_RuntimeEdit->setChecked(true);
      dlg->OKBtn->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(comp.RuntimeAdjustable);
    EXPECT_EQ(Points(comp.Table), (TPoints{{0, 0}, {1.25L, -1}, {2.5L, 25}}));
  });
}

TEST_F(CorrectionTableTest, DialogClicksChangeAndDelete) {
  TComponentBench bench(QStringLiteral("TBTKorrekturtabelle"));
  auto& comp = bench.As<TBTKorrekturtabelle>();
  comp.Table = Table({{0, 0}, {1, 10}, {2, 20}});
  const int result = RunTableDialog(comp, [](TKorrekturtabelleDlg* dlg) {
    // A click copies the row into the fields.
    ClickRow(dlg, 2);
    EXPECT_EQ(dlg->SelectedRow(), 2);
    EXPECT_EQ(dlg->E_Edit->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg->A_Edit->text(), QStringLiteral("10"));
    // The fields now match the clicked row, so there is nothing to change.
    EXPECT_FALSE(dlg->ChangeBtn->isEnabled());
    // Delete removes the selected row, down to two.
    dlg->DeleteBtn->click();
    EXPECT_EQ(GridRows(dlg), (QStringList{"0|0", "2|20"}));
    // Two points are the minimum, so Delete is disabled.
    EXPECT_FALSE(dlg->DeleteBtn->isEnabled());
    // After typing, the first click only moves the selection; the typed values stay.
    dlg->E_Edit->setText(QStringLiteral("5"));
    dlg->A_Edit->setText(QStringLiteral("50"));
    EXPECT_EQ(dlg->SelectedRow(), 2);
    ClickRow(dlg, 1);
    EXPECT_EQ(dlg->SelectedRow(), 1);
    EXPECT_EQ(dlg->E_Edit->text(), QStringLiteral("5"));
    // Change overwrites the selected point in its place, out of order.
    dlg->ChangeBtn->click();
    EXPECT_EQ(GridRows(dlg), (QStringList{"5|50", "2|20"}));
    dlg->OKBtn->click();
  });
  EXPECT_EQ(result, 1);
  // The dialog leaves (5,50) before (2,20); OK sorts them as they go back.
  EXPECT_EQ(Points(comp.Table), (TPoints{{2, 20}, {5, 50}}));  // sorted on the way back
}

TEST_F(CorrectionTableTest, DialogCancelAndClearAll) {
  TComponentBench bench(QStringLiteral("TBTKorrekturtabelle"));
  auto& comp = bench.As<TBTKorrekturtabelle>();
  comp.Table = Table({{0, 0}, {1, 10}, {2, 20}});
  TDialogScript script;
  // The script answers the two confirmations in order: No first, then Yes.
  script.ExpectMessage(QStringLiteral("Liste mit Korrekturwerten komplett löschen?"), IDNO)
      .ExpectMessage(QStringLiteral("Liste mit Korrekturwerten komplett löschen?"), IDYES);
  int result = RunTableDialog(comp, [](TKorrekturtabelleDlg* dlg) {
    dlg->DeleteAllBtn->click();
    EXPECT_EQ(dlg->Grid->rowCount(), 3);
    dlg->DeleteAllBtn->click();
    // Clearing leaves the default two points, not an empty grid.
    EXPECT_EQ(GridRows(dlg), (QStringList{"0|0", "1|1"}));
    dlg->cb_RuntimeEdit->setChecked(true);
    dlg->CancelBtn->click();
  });
  EXPECT_EQ(result, 2);
  EXPECT_FALSE(comp.RuntimeAdjustable);
  // Cancel takes nothing back: neither the cleared points nor the checkbox.
  EXPECT_EQ(Points(comp.Table), (TPoints{{0, 0}, {1, 10}, {2, 20}}));
  // Escape cancels as well.
  result = RunTableDialog(comp, [](TKorrekturtabelleDlg* dlg) {
    dlg->E_Edit->setText(QStringLiteral("7"));
    dlg->AddBtn->click();
    QTest::keyClick(dlg, Qt::Key_Escape);
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(comp.Table.Count(), 3);
}

TEST_F(CorrectionTableTest, DialogCaptionsPerLanguage) {
  Language = 1;
  TKorrekturtabelleDlg en;
  EXPECT_EQ(en.windowTitle(), QStringLiteral("Table of correction"));
  EXPECT_EQ(en.Grid->horizontalHeaderItem(0)->text(), QStringLiteral("Input"));
  EXPECT_EQ(en.Label2->text(), QStringLiteral("Output"));
  EXPECT_EQ(en.AddBtn->text(), QStringLiteral("<<< &Add"));
  EXPECT_EQ(en.DeleteAllBtn->text(), QStringLiteral("C&lear"));
  EXPECT_EQ(en.CancelBtn->text(), QStringLiteral("&Cancel"));
  EXPECT_EQ(en.cb_RuntimeEdit->text(), Translate(QStringLiteral("Zur Laufzeit einstellbar")));
  Language = 2;
  TKorrekturtabelleDlg fr;
  EXPECT_EQ(fr.GroupBox1->title(), QStringLiteral("Valeur de correction"));
  EXPECT_EQ(fr.ChangeBtn->text(), QStringLiteral("<<< Cha&nger"));
  EXPECT_EQ(fr.Grid->horizontalHeaderItem(0)->text(), QStringLiteral("Entrée"));
  // German is set last so Language is back at 0 for the tests that follow.
  Language = 0;
  TKorrekturtabelleDlg de;
  EXPECT_EQ(de.Grid->horizontalHeaderItem(1)->text(), QStringLiteral("Ausgang"));
  EXPECT_EQ(de.ChangeBtn->text(), QStringLiteral("<<< Ä&ndern"));
  EXPECT_EQ(de.size(), QSize(376, 299));
}

TEST_F(CorrectionTableTest, BodyPaints) {
  TComponentBench bench(QStringLiteral("TBTKorrekturtabelle"));
  EXPECT_NE(PaintedBody(bench.Component()), BlankImage());
}

}  // namespace
