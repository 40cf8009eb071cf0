// Starting, driving and stopping runs of the real main window, and the retained states.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <optional>
#include <utility>

#include "editor/configuration_tree.h"
#include "tests/panel/run_control_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/event_watch.h"
#include "tests/support/locales.h"
#include "tests/support/python_script.h"

namespace {

using RunControl = MainWindowTest;

TEST(CycleRateText, HertzBelowTenThousandElseKilohertzWithOneDecimalComma) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0 Hz"},
      {9999, "9999 Hz"},
      {10000, "10,0 kHz"},
      {12345, "12,3 kHz"},
      {12350, "12,4 kHz"},  // the decimal is rounded half up
      {999949, "999,9 kHz"},
      {999950, "1000,0 kHz"},
      {1234567890, "1234568,0 kHz"},  // seven significant digits leave no decimal
  };
  UnderGermanAndC([&] {
    for (const auto& [cycles, text] : cases)
      EXPECT_EQ(TForm1::CycleRateText(cycles), QString::fromUtf8(text)) << cycles;
  });
}

TEST(StateFileName, UpperCaseBaseNameBesideTheProjectOrUnsavedInTheProgramFolder) {
  TTempExeDir dir;
  EXPECT_EQ(TForm1::StateFileName(QString()), ExeDir + "UNSAVED_Default.set");
  EXPECT_EQ(TForm1::StateFileName("/data/mess/Anlage.prj"), "/data/mess/ANLAGE_Default.set");
  EXPECT_EQ(TForm1::StateFileName("/data/v1.2/x.y.prj"), "/data/v1.2/X.Y_Default.set");
  EXPECT_EQ(TForm1::StateFileName("/data/noext"), "/data/NOEXT_Default.set");
}

// Sections and their "Count" values as python's configparser reads the file.
QString SectionsByConfigParser(const QString& file) {
  const std::optional<QByteArray> out = RunPython(
      {"-c",
       "import configparser, sys\n"
       "c = configparser.ConfigParser(interpolation=None)\n"
       "c.optionxform = str\n"
       "c.read(sys.argv[1], encoding='cp1252')\n"
       "print(' '.join(s + '=' + c[s]['Count'] for s in c.sections() if 'Count' in c[s]))",
       file},
      {}, 20000);
  return out ? QString::fromUtf8(*out).trimmed() : QString();
}

TEST_F(RunControl, FastRunOfNCyclesWritesBackupAndRetainedStatesOfEveryLevel) {
  ReadLamps(Top, 1);
  TMakro* outer = AddMacro(Top, {"lamp"});
  Form->OpenMacroSheet(outer);
  AddMacro(outer->Sheet(), {"lamp"});
  AddMacro(outer->Sheet(), {"lamp"});
  Form->ShowSheet(0);

  Form->FastCycleLimit = 100;
  Form->StartSimulation();

  EXPECT_FALSE(SimRunning);
  EXPECT_EQ(Form->Status->text(), "---");
  EXPECT_TRUE(QFile::exists(Dir.Path("Backup.prj")));
  EXPECT_EQ(Form->ProjectFile, QString());  // the backup did not become the project
  const QString file = Dir.Path("UNSAVED_Default.set");
  EXPECT_EQ(SectionsByConfigParser(file),
            "MAIN.TL1=100 MAIN_MCR1.TL1=100 MAIN_MCR1_MCR1.TL1=100 MAIN_MCR1_MCR2.TL1=100");

  // The next start continues from the retained counts.
  Form->FastCycleLimit = 50;
  Form->StartSimulation();
  EXPECT_EQ(SectionsByConfigParser(file),
            "MAIN.TL1=150 MAIN_MCR1.TL1=150 MAIN_MCR1_MCR1.TL1=150 MAIN_MCR1_MCR2.TL1=150");
  EXPECT_EQ(Last<TTestLamp>(Top)->SimStops, 2);
}

TEST_F(RunControl, SavedProjectKeepsItsStatesBesideIt) {
  ReadLamps(Top, 1);
  Form->SetProjectName(Dir.Path("Anlage.prj"));
  Form->FastCycleLimit = 7;
  Form->StartSimulation();
  TIniFile ini(Dir.Path("ANLAGE_Default.set"));
  EXPECT_EQ(ini.ReadInteger("MAIN.TL1", "Count", -1), 7);
  EXPECT_EQ(Form->ProjectFile, Dir.Path("Anlage.prj"));
}

TEST_F(RunControl, SlowModeLocksEditingRunsOnTheTimerAndSwitchesToFast) {
  ReadLamps(Top, 1);
  TTestLamp* lamp = Last<TTestLamp>(Top);
  Form->cbSpeed->setCurrentIndex(1);
  EXPECT_FALSE(Form->FastMode);
  EXPECT_FALSE(TIniFile(Dir.Path("Settings/SPEED.INI")).ReadBool("Speed", "Fast", true));

  Form->StartSimulation();  // returns: the timer drives the run
  ASSERT_TRUE(SimRunning);
  EXPECT_TRUE(Form->SimTimer->isActive());
  EXPECT_TRUE(Form->LMDHiTimer1->isActive());
  ASSERT_TRUE(QTest::qWaitFor([&] { return lamp->Count >= 3; }, 5000));

  // Editing is locked, the run controls are not.
  EXPECT_FALSE(Form->SB_Neu->isEnabled());
  EXPECT_FALSE(Form->Neu1->isEnabled());  // its shortcut would clear the running circuit
  EXPECT_FALSE(Form->SB_Standard->isEnabled());
  EXPECT_FALSE(Top->isEnabled());
  EXPECT_FALSE(Form->BiboPanel->isEnabled());
  EXPECT_TRUE(Form->SB_Stop->isEnabled());
  EXPECT_TRUE(Form->cbSpeed->isEnabled());
  EXPECT_TRUE(Top->Running);

  // Every 20th display tick shows the rate of the last second and restarts the count.
  Form->TickCount = 0;
  for (int i = 0; i < 19; ++i) Form->LMDHiTimer1Timer();
  Top->CycleCounter = 12345;
  Form->LMDHiTimer1Timer();
  EXPECT_EQ(Form->Status->text(), "12,3 kHz");
  EXPECT_EQ(CycleRate, 12345);
  EXPECT_EQ(Top->CycleCounter, 0);
  EXPECT_EQ(Form->TickCount, 0);

  // "Fast" runs the loop inside the speed handler; "Slow" from inside it ends the loop at
  // its next test and gives the run back to the timer.
  const int32_t before = lamp->Count;
  TTestLamp::OnStep = [&](TTestLamp* l) {
    if (l->Count == before + 500) Form->cbSpeed->setCurrentIndex(1);
  };
  Form->cbSpeed->setCurrentIndex(0);
  EXPECT_EQ(lamp->Count, before + 500);
  EXPECT_TRUE(SimRunning);
  EXPECT_TRUE(Form->SimTimer->isActive());
  TTestLamp::OnStep = nullptr;

  Form->StopSimulation();
  EXPECT_FALSE(SimRunning);
  EXPECT_FALSE(Form->SimTimer->isActive());
  EXPECT_FALSE(Form->LMDHiTimer1->isActive());
  EXPECT_TRUE(Form->SB_Neu->isEnabled());
  EXPECT_TRUE(Form->Neu1->isEnabled());
  EXPECT_TRUE(Top->isEnabled());
  EXPECT_FALSE(Top->Running);
  EXPECT_EQ(lamp->SimStops, 1);
  EXPECT_EQ(Form->Status->text(), "---");
}

TEST_F(RunControl, StopWithoutRunOnlyTurnsTheSlowTimerOff) {
  ReadLamps(Top, 1);
  Form->SimTimer->start();
  Form->Status->setText("x");
  Form->SB_StopClick();
  EXPECT_FALSE(Form->SimTimer->isActive());
  EXPECT_EQ(Form->Status->text(), "x");
  EXPECT_EQ(Last<TTestLamp>(Top)->SimStops, 0);
  EXPECT_FALSE(QFile::exists(Dir.Path("UNSAVED_Default.set")));
}

TEST_F(RunControl, StartRefusesSecondStartCloseAndEditsWhileItProcessesEvents) {
  ReadLamps(Top, 2);
  const size_t objects = Top->Objects.size();
  bool probed = false;
  TTestLamp::OnSimStart = [&](TTestLamp*) {
    if (probed) return;
    probed = true;
    Form->StartSimulation();                       // F9 or the front panel's start request
    Form->RunSimulation();                         // the start button
    QTest::keyClick(Form.get(), Qt::Key_F9);       // the key itself
    QTest::mouseClick(Form->SB_Neu, Qt::LeftButton);  // "New" would clear the circuit
    QTest::keyClick(Form.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(Form->close());
    EXPECT_FALSE(Frontplatte->close());
  };
  Form->FastCycleLimit = 10;
  TDialogScript script;  // fails on the save question of a "New" let through
  Form->StartSimulation();

  EXPECT_TRUE(probed);
  EXPECT_EQ(Top->Objects.size(), objects);
  for (const auto& o : Top->Objects) {
    if (auto* lamp = dynamic_cast<TTestLamp*>(o.get())) {
      EXPECT_EQ(lamp->SimStarts, 1);
      EXPECT_EQ(lamp->Count, 10);
    }
  }
  EXPECT_TRUE(Form->isVisible());
  EXPECT_FALSE(SimRunning);
}

TEST_F(RunControl, ExceptionInAFastCycleStopsTheRunAndIsReported) {
  ReadLamps(Top, 1);
  TTestLamp* lamp = Last<TTestLamp>(Top);
  TTestLamp::OnStep = [](TTestLamp* l) {
    if (l->Count == 5) throw std::runtime_error("Kurzschluss");
  };
  TDialogScript script;
  script.ExpectMessage("Kurzschluss", IDOK);
  Form->StartSimulation();
  EXPECT_TRUE(script.Done());
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_TRUE(script.Shown()[0].Text.startsWith("Die Simulation wurde wegen eines Fehlers"));
  EXPECT_FALSE(SimRunning);
  EXPECT_EQ(lamp->SimStops, 1);
  EXPECT_EQ(Form->Status->text(), "---");
  EXPECT_EQ(TIniFile(Dir.Path("UNSAVED_Default.set")).ReadInteger("MAIN.TL1", "Count", -1), 5);
}

TEST_F(RunControl, ExceptionInASlowTickNeverLeavesTheTimerHandler) {
  ReadLamps(Top, 1);
  Language = 1;
  TTestLamp::OnStep = [](TTestLamp* l) {
    if (l->Count == 3) throw std::runtime_error("overload");
  };
  Form->cbSpeed->setCurrentIndex(1);
  TDialogScript script;
  script.ExpectMessage("The simulation was stopped because of an error:\roverload", IDOK);
  Form->StartSimulation();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !SimRunning; }, 5000));
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(Form->SimTimer->isActive());
  EXPECT_FALSE(Form->InSlowTick);
  EXPECT_EQ(Last<TTestLamp>(Top)->SimStops, 1);
}

TEST_F(RunControl, StopInsideANestedDeviceCycleWaitsForTheOutermostCycle) {
  ReadLamps(Top, 1);
  TTestLamp* lamp = Last<TTestLamp>(Top);
  int outerTurns = 0;
  bool stillRunningAfterRequest = false;
  int stopsBeforeReturn = -1;
  // Like a device waiting in its exchange: it runs nested cycles and, meanwhile, the
  // operator's stop arrives.
  TTestLamp::OnStep = [&](TTestLamp*) {
    if (Top->CycleDepth() != 1) return;
    if (++outerTurns != 3) return;
    Top->RunCycle();
    Form->StopSimulation();
    stillRunningAfterRequest = SimRunning;
    Top->RunCycle();
    stopsBeforeReturn = lamp->SimStops;
  };
  Form->FastCycleLimit = 1000;
  Form->StartSimulation();
  EXPECT_TRUE(stillRunningAfterRequest);
  EXPECT_EQ(stopsBeforeReturn, 0);
  EXPECT_FALSE(SimRunning);
  EXPECT_EQ(lamp->SimStops, 1);
  EXPECT_EQ(outerTurns, 3);  // no outer cycle after the one the stop arrived in
  EXPECT_EQ(lamp->Count, 5);
}

TEST_F(RunControl, FastLoopProcessesEventsEvery17thTurnWhateverNestedCyclesCount) {
  ReadLamps(Top, 1);
  int outerTurns = 0;
  // From the second turn on every turn runs 16 nested cycles: the top sheet's counter then
  // stays one above a multiple of 17 and never marks a turn for event processing.
  TTestLamp::OnStep = [&](TTestLamp*) {
    if (Top->CycleDepth() != 1) return;
    if (++outerTurns == 1) {
      QTimer::singleShot(0, Form.get(), [&] { Form->StopSimulation(); });
      return;
    }
    for (int i = 0; i < 16; ++i) Top->RunCycle();
  };
  Form->FastCycleLimit = 17 * 200;
  Form->StartSimulation();
  EXPECT_FALSE(SimRunning);
  EXPECT_EQ(outerTurns, 17);
}

// Between the posted events of every 17th turn the loop still runs whole rounds of the event
// loop: a timer armed during the run fires and stops it long before the cycle limit.
TEST_F(RunControl, TimersFireDuringAFastRun) {
  ReadLamps(Top, 1);
  TTestLamp::OnStep = [&](TTestLamp* lamp) {
    if (lamp->Count == 1)
      QTimer::singleShot(5, Form.get(), [&] { Form->StopSimulation(); });
  };
  constexpr int64_t Limit = 100'000'000;
  Form->FastCycleLimit = Limit;
  Form->StartSimulation();
  EXPECT_FALSE(SimRunning);
  EXPECT_GT(Last<TTestLamp>(Top)->Count, 1);
  EXPECT_LT(Last<TTestLamp>(Top)->Count, Limit);
}

TEST_F(RunControl, CloseDuringAFastRunAsksStopsAndClosesASecondLater) {
  ReadLamps(Top, 1);
  TDialogScript script;  // asked once, before the run stops
  script.ExpectMessage("speichern", IDNO);
  TTestLamp::OnStep = [&](TTestLamp* l) {
    if (l->Count == 20) {
      EXPECT_FALSE(Form->close());
    }
  };
  Form->StartSimulation();
  EXPECT_FALSE(SimRunning);
  EXPECT_EQ(Last<TTestLamp>(Top)->Count, 20);
  EXPECT_TRUE(Form->CloseTimer->isActive());
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(script.Done());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->isVisible(); }, 3000));
  EXPECT_FALSE(Form->CloseTimer->isActive());
}

TEST_F(RunControl, FrontPanelValuesSurviveStopAndStartWhenRemembered) {
  ReadLamps(Top, 1);
  auto* element = static_cast<TTestSchalter*>(Last<TTestLamp>(Top)->FrontElement);
  ASSERT_NE(element, nullptr);
  Frontplatte->Options.AutoSave = true;
  Form->cbSpeed->setCurrentIndex(1);
  Form->StartSimulation();
  element->Status = 7;
  Form->StopSimulation();
  EXPECT_EQ(element->Status, 7);
  element->Status = 0;
  Form->StartSimulation();
  EXPECT_EQ(element->Status, 7);
  Form->StopSimulation();

  Frontplatte->Options.AutoSave = false;
  Form->StartSimulation();
  EXPECT_EQ(element->Status, 0);  // back to its preset
  element->Status = 4;
  Form->StopSimulation();
  EXPECT_EQ(element->Status, 0);
}

// Like a device waiting in its exchange, which processes events: the operator presses the
// panel's "Anwendung" button twice inside a cycle. The configuration waits until the outermost
// cycle is over and then opens once; the run goes on after it.
TEST_F(RunControl, ConfigurationAskedForTwiceInsideACycleOpensOnceAfterIt) {
  ReadLamps(Top, 1);
  bool pressed = false;
  TTestLamp::OnStep = [&](TTestLamp*) {
    if (Top->CycleDepth() != 1 || std::exchange(pressed, true)) return;
    Frontplatte->InternalBtn->click();
    Frontplatte->InternalBtn->click();
  };
  int opened = 0, depthAtOpen = -1;
  TEventWatch shown(*qApp, QEvent::Show, [&](QObject* receiver) {
    auto* tree = dynamic_cast<TObjektliste*>(receiver);
    if (!tree) return;
    ++opened;
    depthAtOpen = Top->CycleDepth();
    QTimer::singleShot(0, tree, [tree] { tree->reject(); });
  });
  Form->FastCycleLimit = 3000;
  Form->StartSimulation();
  EXPECT_FALSE(SimRunning);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(depthAtOpen, 0) << "opened inside the cycle";
  EXPECT_EQ(Last<TTestLamp>(Top)->SimStarts, 1)
      << "started at the run's start only: a configuration that changes nothing starts nothing "
         "again";
}

}  // namespace
