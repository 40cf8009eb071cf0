// The editor's periphery driven through the real main window: the components list of a circuit
// with gates of several input counts, DACs and macros; printing the circuit; the configuration
// tree during a run; and compiling the gates example into a stand-alone program that runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "components/analog/register_analog.h"
#include "components/logic/register_logic.h"
#include "components/panel_link/register_panel_link.h"
#include "editor/circuit_print.h"
#include "editor/compiler.h"
#include "editor/components_list.h"
#include "editor/configuration_tree.h"
#include "editor/macro.h"
#include "editor/project_files.h"
#include "editor/segment.h"
#include "platform/canvas.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/user_journey.h"
#include "tests/support/source_path.h"

namespace {

class EditorPeriphery : public TUserJourney {
 protected:
  void SetUp() override {
    TUserJourney::SetUp();
    MainWindowHooks.RegisterClasses = {RegisterLogicClasses, RegisterAnalogClasses};
  }

  void WritePage(const char* file, std::initializer_list<const char*> classes) {
    QDir(FDir.path()).mkpath(QStringLiteral("EXP_BIBO"));
    RegisterLogicClasses();
    RegisterAnalogClasses();
    TPlatine page;
    for (const char* name : classes) page.AddObject(CreateBauteil(QString::fromLatin1(name)));
    WriteLibraryPage(Path(QStringLiteral("EXP_BIBO/") + QString::fromLatin1(file)), page,
                     ExpertFileHeader);
  }

  static TMakro* AddMacro(TPlatine& sheet, const char* label) {
    auto macro = NewObject<TMakro>();
    macro->Label = QString::fromUtf8(label);
    macro->SetSheet(std::make_unique<TPlatine>());
    auto* m = macro.get();
    sheet.AddObject(std::move(macro));
    return m;
  }

  // Closes the next modal dialog once it shows.
  static void CloseNextDialog() {
    QTimer::singleShot(0, [] {
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, 5000));
      QApplication::activeModalWidget()->close();
    });
  }
};

TEST_F(EditorPeriphery, ComponentsListCountsByPaletteEntryInputCountAndMacro) {
  WritePage("gatter.bib", {"TBTAnd", "TBTOr", "TBTInverter"});
  WritePage("wandler.bib", {"TBTADC", "TBTDAC"});
  TForm1& form = Launch();
  TPlatine& top = *form.TopSheet;
  for (int i = 0; i < 13; ++i) AddComponent(top, "TBTAnd", {200, 200 + 100 * i})->SetInputCount(i < 10 ? 2 : 4);
  AddComponent(top, "TBTOr", {800, 200});
  for (int i = 0; i < 2; ++i) AddComponent(top, "TBTDAC", {1200, 200 + 400 * i});
  TMakro* first = AddMacro(top, "Zähler");
  AddComponent(*first->Sheet(), "TBTInverter", {100, 100});
  AddMacro(top, "Takt");
  AddMacro(top, "Zähler");

  const QStringList plain{"Stückliste", "",
                          "10x AND, 2 Eingänge", "3x AND, 4 Eingänge", "1x OR, 2 Eingänge",
                          "2x D/A-Wandler, 8 Eingänge",
                          "2x Zähler", "1x Takt"};
  form.SB_SListClick();
  ASSERT_NE(form.SList, nullptr);
  EXPECT_EQ(form.SList->Lines(), plain);

  // Both boxes build the list again.
  form.SList->cb_Gruppen->click();
  form.SList->cb_Makros->click();
  const QStringList grouped{"Stückliste", "",
                            "", "--- Gatter ---",
                            "10x AND, 2 Eingänge", "3x AND, 4 Eingänge", "1x OR, 2 Eingänge",
                            "", "--- AD/DA-Wandler ---", "2x D/A-Wandler, 8 Eingänge",
                            "", "--- Makros ---",
                            "2x Zähler",
                            "", "   --- Gatter ---", "   1x Inverter", "",
                            "1x Takt",
                            ""};
  EXPECT_EQ(form.SList->Lines(), grouped);

  // Saved and loaded back as it stands; printed to a PDF.
  const QString file = Path(QStringLiteral("liste.txt"));
  {
    TDialogScript script;
    script.ExpectSaveFile(QString(), file);
    form.SList->SB_SaveClick();
  }
  form.SList->Memo->clear();
  {
    TDialogScript script;
    script.ExpectOpenFile(QString(), file);
    form.SList->SB_LoadClick();
  }
  EXPECT_EQ(form.SList->Lines(), grouped);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(Path(QStringLiteral("liste.pdf")));
  form.SList->PrintLines(printer);
  EXPECT_GT(QFileInfo(Path(QStringLiteral("liste.pdf"))).size(), 1000);
}

TEST_F(EditorPeriphery, AGroupedListWithoutMacrosHasNoMacroHeadline) {
  WritePage("gatter.bib", {"TBTAnd"});
  WriteFile(QStringLiteral("Sprache.ini"), "[Sprache]\r\nSprache=1\r\n");
  TForm1& form = Launch();
  AddComponent(*form.TopSheet, "TBTAnd", {200, 200});
  form.SB_SListClick();
  form.SList->cb_Gruppen->setChecked(true);
  form.SB_SListClick();
  EXPECT_EQ(form.SList->Lines(),
            (QStringList{"Components list", "", "", "--- Gates ---", "1x AND, 2 Eingänge"}));
}

TEST_F(EditorPeriphery, PrintScaleAndCentredPreviewAndPdf) {
  for (const auto& [position, scale] : {std::pair{100, 1.0L}, {0, 10.0L}, {200, 0.1L}, {150, 0.316227766L}})
    EXPECT_NEAR(double(PrintScaleFor(position)), double(scale), 1e-6) << position;

  TForm1& form = Launch();
  AddComponent(*form.TopSheet, "TBTAnd", {3000, 3000});
  form.PreviewZoomChange(100);
  // Centred, the circuit lies in the middle of the preview box whatever the offset was.
  QImage box(400, 300, QImage::Format_RGB32);
  box.fill(Qt::black);
  TPoint offset{-500, -500};
  {
    TCanvas canvas(&box);
    form.PrintCircuit(canvas, box.size(), &offset, true, true);
  }
  EXPECT_EQ(box.pixel(2, 2), qRgb(255, 255, 255));
  int dark = 0;
  for (int y = 100; y < 200; ++y)
    for (int x = 150; x < 250; ++x) dark += qGray(box.pixel(x, y)) < 128;
  EXPECT_GT(dark, 0);
  EXPECT_NE(offset.X, -500);
  // The stored position, uncentred, paints the same picture again.
  QImage again(box.size(), QImage::Format_RGB32);
  again.fill(Qt::black);
  {
    TCanvas canvas(&again);
    form.PrintCircuit(canvas, again.size(), &offset, false, true);
  }
  EXPECT_EQ(again, box);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(Path(QStringLiteral("schaltung.pdf")));
  form.PrintCircuitOn(printer);
  QFile pdf(Path(QStringLiteral("schaltung.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_GT(bytes.size(), 1000);
}

TEST_F(EditorPeriphery, ConfigurationDuringARunKeepsTheRunWorking) {
  TForm1& form = Launch();
  TDraft draft;
  TIOBauteil* gate = draft.Add("TBTInverter", {400, 400});
  TIOBauteil* inverter = draft.Add("TBTInverter", {900, 400});
  draft.Wire(gate->Outputs[0], inverter->Inputs[0]);
  TMemoryStream stream(draft.Bytes());
  form.TopSheet->PasteFromStream(stream, CurrentFormatVersion);
  form.TopSheet->SelectAll(false);
  StartRun(form);
  auto inverters = All(*form.TopSheet, "TBTInverter");
  ASSERT_EQ(inverters.size(), 2u);
  const Extended level = inverters[1]->Outputs[0].Value;

  CloseNextDialog();
  form.ConfigureApplicationAtRuntime();
  EXPECT_TRUE(SimRunning);
  const int64_t before = form.TopSheet->CycleCounter;
  Cycles(form, 5);
  EXPECT_GE(form.TopSheet->CycleCounter, before + 5);
  // The run lists were built again: the components still step and hold their levels.
  EXPECT_EQ(inverters[1]->Outputs[0].Value, level);
  StopRun(form);
}

TEST_F(EditorPeriphery, HardwareDialogWorksOnAPrivateTemporaryIniDuringARun) {
  // AND gates stand in for hardware: their "device" keeps its user text.
  CompilerHooks.HardwareIni = [](TBauteil* c, TIniFile& ini, const QString& section, bool save) {
    auto* io = dynamic_cast<TIOBauteil*>(c);
    if (!io || io->ClassName() != QLatin1String("TBTAnd")) return false;
    if (save) ini.WriteString(section, "Device", io->UserText());
    else io->UserText() = ini.ReadString(section, "Device", "?");
    return true;
  };
  QString seen;
  MainWindowHooks.ShowHardwareDialog = [&](const QString& file, TPlatine*) {
    seen = file;
    EXPECT_TRUE(SimRunning);
    EXPECT_EQ(QFile(file).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("1.AND1", "Device", ""), "alt");
    ini.WriteString("1.AND1", "Device", "neu");
    EXPECT_TRUE(ini.UpdateFile());
    return true;
  };
  TForm1& form = Launch();
  TIOBauteil* gate = AddComponent(*form.TopSheet, "TBTAnd", {400, 400});
  gate->SetNumber(1);
  gate->UserText() = "alt";
  StartRun(form);
  form.ConfigureHardwareAtRuntime();
  EXPECT_EQ(gate->UserText(), "neu");
  EXPECT_FALSE(seen.isEmpty());
  EXPECT_FALSE(seen.endsWith("TEMP.INI", Qt::CaseInsensitive));
  EXPECT_FALSE(QFile::exists(seen));
  const int64_t before = form.TopSheet->CycleCounter;
  Cycles(form, 3);
  EXPECT_GE(form.TopSheet->CycleCounter, before + 3);
  StopRun(form);
  CompilerHooks = TCompilerHooks{};
}

TEST_F(EditorPeriphery, CompiledGatesExampleStartsAsAStandAloneProgram) {
  const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kalvoran40");
  ASSERT_TRUE(QFile::exists(program)) << "build the program first";
  RunningProgramFile = program;
  // The example works its gates from switches and LEDs on the panel.
  UseClasses({RegisterLogicClasses, RegisterAnalogClasses, RegisterPanelLinkClasses});
  TForm1& form = Launch();
  QFile::copy(SourcePath(QStringLiteral("examples/gates.prj")), Path(QStringLiteral("Gates.prj")));
  Open(form, Path(QStringLiteral("Gates.prj")));
  ASSERT_FALSE(form.TopSheet->Objects.empty());

  // The user's path keeps its letters; only the folder the compiler makes is lower-cased.
  const QString target = Path(QStringLiteral("Out Dir/compilation_gates/"));
  QStringList status;
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(form.CompilerDlg->CompilePath->text(), Path(QStringLiteral("compilation_gates/")));
    EXPECT_EQ(form.CompilerDlg->FileEdit->text(), "gates");
    form.CompilerDlg->CompilePath->setText(target);
    form.CompilerDlg->CompileBtn->click();
    status = form.CompilerDlg->StatusTexts();
    form.CompilerDlg->close();
  });
  form.Compilieren1Click();
  RunningProgramFile = QStringLiteral("/proc/self/exe");

  ASSERT_FALSE(status.isEmpty());
  EXPECT_EQ(status.first(), target + " ... OK");
  EXPECT_TRUE(status.contains("gates ... OK"));
  EXPECT_TRUE(status.contains("comp.mod ... OK"));
  EXPECT_TRUE(status.contains("HARDWARE.INI ... OK"));
  // Every file the project needs is there: the compile reports no error.
  EXPECT_EQ(status.last(), "Fertig.");
  for (const char* file : {"gates", "comp.mod", "Settings/HARDWARE.INI"})
    EXPECT_TRUE(QFile::exists(target + file)) << file;
  EXPECT_TRUE(QFileInfo(target + "Data").isDir());
  EXPECT_TRUE(QFileInfo(target + "gates").isExecutable());
  EXPECT_EQ(form.ProjectFile, Path(QStringLiteral("Gates.prj")));
  EXPECT_FALSE(form.History[0].endsWith("comp.mod"));

  // The copy starts by its name into the run, without the editor, and ends cleanly when told.
  QFile::remove(target + "Settings/HARDWARE.INI");
  QProcess copy;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  copy.setProcessEnvironment(env);
  copy.setWorkingDirectory(target);
  copy.start(target + "gates", {});
  ASSERT_TRUE(copy.waitForStarted(10000));
  EXPECT_FALSE(copy.waitForFinished(3000)) << "a stand-alone program without its project closes";
  copy.terminate();
  ASSERT_TRUE(copy.waitForFinished(30000));
  EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
  // The stand-alone close writes the hardware INI anew.
  EXPECT_TRUE(QFile::exists(target + "Settings/HARDWARE.INI"));

  // Where it cannot (a folder stands there, as in a read-only program folder), a logout still
  // ends the program: the box that says so goes with the logout.
  QFile::remove(target + "Settings/HARDWARE.INI");
  ASSERT_TRUE(QDir().mkpath(target + "Settings/HARDWARE.INI"));
  copy.start(target + "gates", {});
  ASSERT_TRUE(copy.waitForStarted(10000));
  EXPECT_FALSE(copy.waitForFinished(3000)) << "a stand-alone program without its project closes";
  copy.terminate();
  ASSERT_TRUE(copy.waitForFinished(30000)) << "the program did not end at the logout";
  EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
}

// A wire that ends on the middle of another, as a file made by hand or by another program may
// hold it: opened, the other wire is cut there with a junction dot, and a run carries the
// ground's level across the junction to the inverter.
TEST_F(EditorPeriphery, AWireEndingOnAnotherIsJoinedWhenTheProjectIsOpened) {
  TForm1& form = Launch();
  TPlatine& sheet = *form.TopSheet;
  TIOBauteil* ground = AddComponent(sheet, "TBTMasse", {400, 400});
  TIOBauteil* inverter = AddComponent(sheet, "TBTInverter", {1400, 1000});
  const TPoint out{ground->Outputs[0].X(), ground->Outputs[0].Y()};
  const TPoint in{inverter->Inputs[0].X(), inverter->Inputs[0].Y()};
  const TPoint junction{out.X + 200, out.Y};
  sheet.AddSegment(out, {out.X + 400, out.Y});
  sheet.AddSegment(junction, {junction.X, in.Y});
  sheet.AddSegment({junction.X, in.Y}, in);
  sheet.SelectAll(false);
  const QString project = Path(QStringLiteral("t.prj"));
  form.SaveToFile(project);
  Open(form, project);

  TPlatine& top = *form.TopSheet;
  int32_t wires = 0, dots = 0;
  for (auto& o : top.Objects) {
    auto* s = dynamic_cast<TSegment*>(o.get());
    if (!s || s->Owner) continue;
    ++wires;
    dots += (s->P1 == junction && s->Dot1) + (s->P2 == junction && s->Dot2);
  }
  EXPECT_EQ(wires, 4);
  EXPECT_EQ(dots, 3);
  StartRun(form);
  const auto inverters = All(top, "TBTInverter");
  ASSERT_EQ(inverters.size(), 1u);
  EXPECT_EQ(inverters[0]->Outputs[0].Value, 5.0L);  // its input is low
  StopRun(form);
}

}  // namespace
