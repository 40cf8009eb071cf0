// A user's session with the real main window: gates placed from the palette, wired with the
// mouse, saved, the program closed and started again, the project opened, a run of a fixed
// number of cycles started with F9, and the reopened circuit compared with the saved one.
#include <QLabel>

#include "tests/app/user_journey.h"
#include "tests/support/dialog_script.h"

class EndToEndTest : public TUserJourney {};

TEST_F(EndToEndTest, PlaceWireSaveReopenRunAndCompare) {
  WriteGatePage();
  TForm1& form = Launch();
  QAction* gates = PageItem(form, 2);
  ASSERT_TRUE(gates);
  gates->trigger();
  ASSERT_EQ(form.Bibo->Entries.size(), 2u);

  TIOBauteil* gate = PlaceFromPalette(0, QPoint(120, 120));
  TIOBauteil* inverter = PlaceFromPalette(1, QPoint(320, 200));
  ASSERT_TRUE(gate && inverter);
  TPlatine& sheet = *form.CurrentSheet;
  Wire(PinEnd(gate->Outputs[0]), PinEnd(inverter->Inputs[0]));
  int32_t wires = 0;
  for (auto& o : sheet.Objects) {
    auto* s = dynamic_cast<TSegment*>(o.get());
    wires += s && !s->IsStub();
  }
  EXPECT_EQ(wires, 2) << "two wire segments join the gate to the inverter";
  sheet.SelectAll(false);
  EXPECT_FALSE(sheet.SelectDanglingWire()) << "both wire ends lie on pins";

  const QString project = Path(QStringLiteral("gates.prj"));
  SaveAs(form, project);
  ASSERT_TRUE(QFile::exists(project));
  QFile saved(project);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.read(5), QByteArray("\x02\x00\x00\x2A\x00", 5));
  saved.close();
  const QByteArray before = CircuitBytes(*form.TopSheet);

  // The program ends (the save question comes for every circuit with objects) and starts
  // again.
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  TForm1& again = StartWithProject(project);
  EXPECT_EQ(again.ProjectFile.toLower(), project.toLower());
  EXPECT_EQ(again.History[0].toLower(), project.toLower());
  EXPECT_EQ(CircuitBytes(*again.TopSheet), before);

  again.FastCycleLimit = 500;
  QTest::keyClick(KeyTarget(&again), Qt::Key_F9);
  EXPECT_FALSE(SimRunning);
  EXPECT_EQ(again.Status->text(), QStringLiteral("---"));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("Backup.prj"))));
  EXPECT_EQ(again.TopSheet->CycleCounter, 500);
  EXPECT_EQ(CircuitBytes(*again.TopSheet), before);
}
