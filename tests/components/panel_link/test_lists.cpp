/*
 * Tests three list components on linked benches. For the keyboard: its clock and code bits, and
 * its clear input emptying the memo. For the set list: the outputs with nothing selected. For the
 * selection list: how its output count follows the entry count, waits for the run's end, and
 * switches between two and three outputs through its property dialog.
 */
#include <gtest/gtest.h>

#include "tests/support/qt_app.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "../../core/property_dialog_modal.h"
#include "components/panel_link/lists.h"
#include "core/globals.h"
#include "core/property_dialog.h"
#include "linked_bench.h"

namespace {

TEST(KeyboardComponent, CodeBitsHeldFlagAndClearOnFallingEdge) {
  TLinkedBench b("TBTTastatur");
  TIOBauteil& c = b.Bench.Component();
  EXPECT_EQ(c.Outputs[0].Name(), QStringLiteral("CLK"));
  EXPECT_EQ(c.Outputs[8].Name(), QStringLiteral("D0"));
  EXPECT_EQ(c.Inputs[0].Name(), QStringLiteral("/CLR"));
  TTastatur& e = b.As<TTastatur>();
  e.Memo->setPlainText(QStringLiteral("Hallo"));
  // 'A' is 0x41, so bits 0 and 6 are set: D0 on output 8 and D6 on output 2 go high along with
  // CLK.
  e.Zeichen = 'A';
  e.TasteGedrueckt = true;
  // /CLR starts high so that the later drop to low is a falling edge, which empties the memo.
  b.Bench.SetDigital(0, true);
  b.Bench.Start();
  b.Bench.Step();
  EXPECT_TRUE(b.Bench.High(0));
  EXPECT_TRUE(b.Bench.High(8));  // D0
  EXPECT_TRUE(b.Bench.High(2));  // D6
  EXPECT_FALSE(b.Bench.High(1));
  b.Bench.SetDigital(0, false);
  b.Bench.Step();
  EXPECT_TRUE(e.Memo->toPlainText().isEmpty());
}

// With no entry selected, output 1 reads -1 and text output 0 stays empty.
TEST(SetListComponent, NothingSelectedGivesMinusOneAndEmptyText) {
  TLinkedBench b("TBTSetliste");
  b.Bench.Start();
  b.Bench.Step();
  EXPECT_EQ(b.Bench.Out(1), -1.0L);
  EXPECT_TRUE(b.Bench.Text(0).isEmpty());
}

TEST(SelectionListComponent, OutputsFollowTheEntriesAndNeverShowMinusOne) {
  TLinkedBench b("TBTAuswahlliste");
  TIOBauteil& c = b.Bench.Component();
  TAuswahlliste& e = b.As<TAuswahlliste>();
  EXPECT_EQ(c.OutputCount, 5);
  auto entries = [](int n) {
    QStringList items;
    for (int i = 0; i < n; ++i) items << QStringLiteral("E%1").arg(i);
    return items;
  };
  // The outputs are the text output plus at least two bits for the highest index. With 5 entries
  // index 4 needs 3 bits, so 4 outputs; 4 and 2 entries take 2 bits; 9 entries, index 8, take 4
  // bits, so 5 outputs.
  for (auto [count, outputs] : {std::pair{5, 4}, {4, 3}, {2, 3}, {9, 5}}) {
    e.SetItems(entries(count));
    e.OnItemsChanged(&e);
    EXPECT_EQ(c.OutputCount, outputs) << count;
  }
  e.SetItems(entries(5));
  e.OnItemsChanged(&e);
  // Bits are named from D2 on output 1 down to D0 on the last output.
  EXPECT_EQ(c.Outputs[1].Name(), QStringLiteral("D2"));
  EXPECT_EQ(c.Outputs[3].Name(), QStringLiteral("D0"));

  // During a run the pins wait for the run's end.
  b.Bench.Start();
  // The 9 entries would need 5 outputs, but OutputCount keeps 4 until SimStop runs with SimRunning
  // false.
  e.SetItems(entries(9));
  e.OnItemsChanged(&e);
  EXPECT_EQ(c.OutputCount, 4);
  e.SetItemIndex(5);
  b.Bench.Step();
  EXPECT_EQ(b.Bench.Text(0), QStringLiteral("E5"));
  EXPECT_EQ(b.Bench.Bits(1, 3), 0b101u) << "D0 last: bit 0 on the top output";
  // The program ends the run before it stops the components, as here.
  SimRunning = false;
  c.SimStop();
  EXPECT_EQ(c.OutputCount, 5);

  // An empty list writes index 0, never -1.
  c.SetOutputCount(2);
  e.SetItems({});
  b.Bench.Start();
  b.Bench.Step();
  EXPECT_EQ(b.Bench.Out(1), 0.0L);
  EXPECT_EQ(c.Outputs[1].Name(), QStringLiteral("Z"));
}

TEST(SelectionListComponent, DialogChoosesAnalogOrDigital) {
  TestApp();
  Language = 1;
  if (!Default_Dlg) Default_Dlg = new TDefault_Dlg();
  TLinkedBench b("TBTAuswahlliste");
  TIOBauteil& c = b.Bench.Component();
  // Combo index 1 gives two outputs and index 0 three, and reopening the dialog shows the current
  // choice. The flag checked after EditProperties shows that the lambda ran.
  auto analog = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) {
    auto* combo = dynamic_cast<TComboProp*>(d->Props->Props[0].get());
    ASSERT_TRUE(combo);
    combo->Ed()->Combo->setCurrentIndex(1);
    d->OKBtn->click();
  });
  EXPECT_EQ(c.EditProperties(), 1);
  EXPECT_TRUE(*analog);
  EXPECT_EQ(c.OutputCount, 2);
  auto digital = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) {
    auto* combo = dynamic_cast<TComboProp*>(d->Props->Props[0].get());
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->Ed()->Combo->currentIndex(), 1) << "preset to analog";
    combo->Ed()->Combo->setCurrentIndex(0);
    d->OKBtn->click();
  });
  c.EditProperties();
  EXPECT_TRUE(*digital);
  EXPECT_EQ(c.OutputCount, 3);
}

}  // namespace
