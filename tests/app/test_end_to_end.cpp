// A user's session with the real main window: gates placed from the palette, wired with the
// mouse, saved, the program closed and started again, the project opened, a run of a fixed
// number of cycles started with F9, and the reopened circuit compared with the saved one.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/gates.prj was made.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "core/class_registry.h"
#include "core/pins.h"
#include "core/stream.h"
#include "editor/palette.h"
#include "editor/project_files.h"
#include "editor/segment.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

QWidget* KeyTarget(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  return focus && focus->window() == window ? focus : window;
}

QPoint Device(TPlatine& sheet, TPoint logical) {
  const TPoint d = sheet.ToDevice(logical);
  return QPoint(d.X, d.Y);
}

// The free end of a pin: where its stub lies.
TPoint PinEnd(const TBauteilPin& pin) { return pin.Segment->P1; }

QByteArray CircuitBytes(TPlatine& sheet) {
  TMemoryStream stream;
  TWriter writer(stream);
  sheet.WriteCircuit(stream, writer, false);
  return stream.Data();
}

template <class T = TIOBauteil>
T* LastOf(TPlatine& sheet, const QString& className) {
  for (auto it = sheet.Objects.rbegin(); it != sheet.Objects.rend(); ++it)
    if ((*it)->ClassName() == className) return static_cast<T*>(it->get());
  return nullptr;
}

QAction* PageItem(TForm1& form, int32_t page) {
  for (QMenu* group : form.GroupItems)
    for (QAction* item : group->actions())
      if (item->data().toInt() == page && !item->isSeparator()) return item;
  return nullptr;
}

}  // namespace

class EndToEndTest : public TMainWindowFixture {
 protected:
  // The gate page of the palette, as the build writes it, with an AND gate and an inverter.
  void WriteGatePage() {
    QDir(FDir.path()).mkpath(QStringLiteral("EXP_BIBO"));
    RegisterLogicClasses();
    TPlatine page;
    for (const char* name : {"TBTAnd", "TBTInverter"}) {
      auto entry = CreateBauteil(QString::fromLatin1(name));
      ASSERT_TRUE(entry) << name;
      page.AddObject(std::move(entry));
    }
    WriteLibraryPage(Path(QStringLiteral("EXP_BIBO/gatter.bib")), page, ExpertFileHeader);
  }

  // Clicks the palette entry and drops the component that then hangs at the mouse.
  TIOBauteil* PlaceFromPalette(int32_t entry, QPoint drop) {
    TForm1& form = Form();
    TBibo& bibo = *form.Bibo;
    const int32_t top = entry == 0 ? 0 : bibo.EntryBottoms[size_t(entry - 1)];
    const TPoint inside{bibo.LogicalWidth / 2, (top + bibo.EntryBottoms[size_t(entry)]) / 2};
    const TPoint click = bibo.ToDevice(inside);
    const QString className = bibo.Entries[size_t(entry)]->ClassName();
    QTest::mouseClick(&bibo, Qt::LeftButton, {}, QPoint(click.X, click.Y));
    TPlatine& sheet = *form.CurrentSheet;
    EXPECT_EQ(sheet.EditMode, 3) << "the component should hang at the mouse";
    QTest::mouseMove(&sheet, drop);
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, drop);
    EXPECT_EQ(sheet.EditMode, 1);
    return LastOf(sheet, className);
  }

  // Draws a wire from one pin end to another in wiring mode: across, then down or up.
  void Wire(TPoint from, TPoint to) {
    TForm1& form = Form();
    TPlatine& sheet = *form.CurrentSheet;
    form.SB_Verbindungen->click();
    const TPoint corner{to.X, from.Y};
    for (TPoint p : {from, corner, to}) {
      QTest::mouseMove(&sheet, Device(sheet, p));
      QTest::mouseClick(&sheet, Qt::LeftButton, {}, Device(sheet, p));
    }
    QTest::mouseClick(&sheet, Qt::RightButton, {}, Device(sheet, to));
    form.SB_Standard->click();
  }
};

TEST_F(EndToEndTest, PlaceWireSaveReopenRunAndCompare) {
  WriteGatePage();
  TForm1& form = Start();
  Show();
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
  {
    TDialogScript script;
    script.ExpectSaveFile(QStringLiteral("Projekt speichern"), project);
    form.Speichernals1Click();
  }
  ASSERT_TRUE(QFile::exists(project));
  QFile saved(project);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.read(5), QByteArray("\x02\x00\x00\x2A\x00", 5));
  saved.close();
  const QByteArray before = CircuitBytes(*form.TopSheet);
  if (const QByteArray copy = qgetenv("KAL_WRITE_EXAMPLE"); !copy.isEmpty()) {
    QFile::remove(QString::fromLocal8Bit(copy));
    EXPECT_TRUE(QFile::copy(project, QString::fromLocal8Bit(copy)));
  }

  // The program ends (the save question comes for every circuit with objects) and starts
  // again.
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("Möchten Sie die aktuelle Schaltung speichern?"), IDNO);
    ASSERT_TRUE(Close());
  }
  FForm.reset();
  delete Frontplatte;
  Frontplatte = nullptr;
  TForm1& again = Start();
  Show();
  {
    TDialogScript script;
    script.ExpectOpenFile(QString(), project);
    again.ffnen2Click();
  }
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
