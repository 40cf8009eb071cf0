// A run goes on while a box waits for the operator: in Fast and in Slow mode the cycle count
// keeps rising for as long as the box is open, whether the number input refuses a text or the
// close asks whether to save. A run-time configuration of the hardware is held as a start is: a
// box inside it runs no cycle, a stop inside it ends the run without starting its devices
// again, and a second request while its dialog is open is that one. The boxes are the real ones,
// answered by a click on their button.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <ostream>
#include <string>

#include "app/library_hooks.h"
#include "components/panel_link/register_panel_link.h"
#include "components/services/register_services.h"
#include "editor/configuration_tree.h"
#include "io/connections_dialog.h"
#include "panel/inputs/entries.h"
#include "platform/dynlib.h"
#include "platform/port_io.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/user_journey.h"
#include "tests/support/event_watch.h"

namespace {

struct TBoxCase {
  const char* Name;
  bool Fast;
  // The box: the close question (answered No), else the number input's refusal (answered OK).
  bool CloseQuestion;
  friend void PrintTo(const TBoxCase& c, std::ostream* os) { *os << c.Name; }
};

class BoxesDuringRunTest
    : public TJourneyWithClasses<RegisterLogicClasses, RegisterPanelLinkClasses,
                                 RegisterServiceClasses>,
      public testing::WithParamInterface<TBoxCase> {
 protected:
  void SetUp() override {
    TJourneyWithClasses::SetUp();
    // The example's library, beside the program as the build leaves it.
    const QString library = QStringLiteral("libuser_example.so");
    ASSERT_TRUE(
        QFile::copy(QCoreApplication::applicationDirPath() + QLatin1Char('/') + library,
                    Path(library)));
  }
};

// Cycles of the top sheet as they pass; the sheet's own counter restarts once a second.
class TCycleTally {
 public:
  explicit TCycleTally(const TPlatine& sheet) : FSheet(sheet), FLast(sheet.CycleCounter) {}
  int64_t Now() {
    const int32_t c = FSheet.CycleCounter;
    FSeen += c >= FLast ? c - FLast : c;
    FLast = c;
    return FSeen;
  }

 private:
  const TPlatine& FSheet;
  int32_t FLast;
  int64_t FSeen = 0;
};

TEST_P(BoxesDuringRunTest, CyclesGoOnWhileTheBoxIsOpen) {
  const TBoxCase c = GetParam();
  OpenExample(QStringLiteral("user_library.prj"));
  TForm1& form = Form();
  auto& number = ElementOf<TNumEingabe>(All(*form.TopSheet, "TBTNumEingabe").at(0));
  // Something to save, so that the close asks.
  if (c.CloseQuestion) AddComponent(*form.TopSheet, QStringLiteral("TBTAnd"), TPoint{3000, 3000});
  form.cbSpeed->setCurrentIndex(c.Fast ? 0 : 1);

  TCycleTally tally(*form.TopSheet);
  QString shownBefore;
  // Opens the box from where the run's own loop handles the operator's input: inside the fast
  // loop, or inside a slow tick's event processing.
  QTimer opener;
  opener.setInterval(0);
  QObject::connect(&opener, &QTimer::timeout, [&] {
    if (!SimRunning || tally.Now() < 20 || (!c.Fast && !form.InSlowTick)) return;
    opener.stop();
    if (c.CloseQuestion) {
      form.close();
    } else {
      shownBefore = number.Edit->text();
      number.Edit->selectAll();
      QTest::keyClicks(number.Edit, QStringLiteral("abc"));
      QTest::keyClick(number.Edit, Qt::Key_Return);
    }
  });

  // Watches the box: it stays open until the count has risen in its first second and again
  // after it, and at least two seconds; then its button answers it. A run that stands still is
  // given ten seconds.
  const QString expected = c.CloseQuestion ? kSaveQuestion : QStringLiteral("abc");
  QElapsedTimer open;
  int64_t atOpen = -1, afterFirstSecond = -1;
  std::string failure;
  bool answered = false, done = false;
  QTimer watcher;
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    const int64_t now = tally.Now();
    if (answered) {
      // After the number box the run goes on until the test stops it; the close ends it.
      if (c.CloseQuestion || now > atOpen + 50) {
        if (SimRunning && !c.CloseQuestion) form.SB_StopClick();
        done = !SimRunning;
      }
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (atOpen < 0) {
      if (!box->text().contains(expected)) {
        failure = "an unexpected box: " + box->text().toStdString();
      } else {
        atOpen = now;
        open.start();
        return;
      }
    }
    if (failure.empty() && afterFirstSecond < 0 && open.elapsed() >= 1000 && now > atOpen)
      afterFirstSecond = now;
    const bool rose = afterFirstSecond >= 0 && now > afterFirstSecond && open.elapsed() >= 2000;
    if (failure.empty() && !rose && open.elapsed() < 10000) return;
    if (failure.empty() && !rose)
      failure = "the cycle count stood at " + std::to_string(now - atOpen) +
                " cycles more after ten seconds with the box open";
    answered = true;
    box->button(c.CloseQuestion ? QMessageBox::No : QMessageBox::Ok)->click();
  });
  opener.start();
  watcher.start();
  form.StartSimulation();  // in Fast mode it returns with the end of the run
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000)) << "the run did not end";
  watcher.stop();
  opener.stop();
  EXPECT_TRUE(answered) << "no box appeared";
  EXPECT_EQ(failure, "");
  if (c.CloseQuestion) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000))
        << "the answered close did not end the program";
  } else {
    EXPECT_EQ(number.Edit->text(), shownBefore) << "the refused text was taken";
  }
}

INSTANTIATE_TEST_SUITE_P(
    FastAndSlow, BoxesDuringRunTest,
    testing::Values(TBoxCase{"FastNumberRefused", true, false},
                    TBoxCase{"SlowNumberRefused", false, false},
                    TBoxCase{"FastCloseQuestion", true, true},
                    TBoxCase{"SlowCloseQuestion", false, true}),
    [](const testing::TestParamInfo<TBoxCase>& info) { return std::string(info.param.Name); });

struct TReconfigureCase {
  const char* Name;
  bool Fast;
  // The run is stopped while the hardware dialog is open, else the dialog is confirmed and the
  // device's start shows the missing-driver box.
  bool StopInDialog;
  friend void PrintTo(const TReconfigureCase& c, std::ostream* os) { *os << c.Name; }
};

class ReconfigurationDuringRunTest : public TDeviceJourneyFixture,
                                     public testing::WithParamInterface<TReconfigureCase> {};

// The LabJack example without the maker's library: every start of the module shows the
// missing-driver box. The operator presses the front panel's "Configure hardware" during a run,
// changes the module's row and confirms the hardware dialog; the module starts again and its
// box waits. Then a second
// run starts and stops as usual.
TEST_P(ReconfigurationDuringRunTest, NoCycleRunsUntilTheRunIsPreparedAgain) {
  const TReconfigureCase c = GetParam();
  OpenExample(QStringLiteral("labjack_u3.prj"));
  TForm1& form = Form();
  // The real hardware dialog, and a program folder without the UD library.
  InstallLibraryHooks(form);
  TVendorLibrary::ProgramFolder = Folder();
  TBTHardware* hw = Device(*form.TopSheet);
  ASSERT_TRUE(hw);
  // The panel's option that offers the hardware configuration during a run.
  Frontplatte->Options.HWBtn = true;
  form.cbSpeed->setCurrentIndex(c.Fast ? 0 : 1);

  TCycleTally tally(*form.TopSheet);
  std::string failure;
  bool reconfiguring = false, runningAfter = false, timerInBox = false;
  int64_t atDialog = -1, cyclesInBox = -1;
  auto reconfigure = [&] {
    reconfiguring = true;
    Frontplatte->HWBtn->click();  // returns with the run prepared again, or stopped
    reconfiguring = false;
    runningAfter = SimRunning;
  };

  // One run: 20 cycles after its start `during` runs, 20 cycles later the run is stopped. In
  // Fast mode the run's own loop drives it (the start returns with the end of the run); in
  // Slow mode it is driven from between two ticks.
  std::function<void()> during;
  bool duringDone = false;
  int64_t startedAt = -1;
  QElapsedTimer runTime;
  QTimer fastDriver;
  fastDriver.setInterval(5);
  QObject::connect(&fastDriver, &QTimer::timeout, [&] {
    if (!SimRunning || reconfiguring) return;
    if (startedAt < 0) startedAt = tally.Now();
    if (tally.Now() < startedAt + 20 && runTime.elapsed() < 20000) return;
    if (!duringDone) {
      duringDone = true;
      during();
      startedAt = tally.Now();
      return;
    }
    form.SB_StopClick();
  });
  auto run = [&](std::function<void()> what) {
    during = std::move(what);
    duringDone = false;
    startedAt = -1;
    runTime.start();
    if (c.Fast) fastDriver.start();
    form.StartSimulation();
    fastDriver.stop();
    if (!c.Fast && SimRunning) {
      Cycles(form, 20);
      during();
      if (SimRunning) {
        Cycles(form, 20);
        StopRun(form);
      }
    }
    EXPECT_FALSE(SimRunning);
  };

  // Answers the dialog and the boxes; the box of the module's start inside the configuration
  // stays open for a while first.
  QElapsedTimer boxOpen;
  QTimer watcher;
  watcher.setInterval(10);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (auto* dialog = dynamic_cast<THardware_Dlg*>(modal)) {
      atDialog = tally.Now();
      if (c.StopInDialog) {
        form.StopSimulation();
      } else {
        // The module's address changed, so that the module starts again.
        const QString row = QStringLiteral("1.") + hw->Prefix + QString::number(hw->Number);
        dialog->ListBox->clearSelection();
        for (int i = 0; i < dialog->ListBox->topLevelItemCount(); ++i)
          if (dialog->ListBox->topLevelItem(i)->text(0) == row)
            dialog->ListBox->topLevelItem(i)->setSelected(true);
        // The module's address, "0", becomes "1".
        auto changed = WhenModal<TDefault_Dlg>([&failure](TDefault_Dlg* change) {
          const QList<QLineEdit*> edits = change->findChildren<QLineEdit*>();
          if (edits.isEmpty()) failure = "the change dialog has no address row";
          else edits[0]->setText(QStringLiteral("1"));
          change->OKBtn->click();
        });
        dialog->ChangeBtn->click();
        if (!*changed) failure = "no change dialog";
      }
      dialog->OKBtn->click();
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || !box->text().contains(QStringLiteral("Treiber des Herstellers"))) {
      failure = "an unexpected window: " + modal->windowTitle().toStdString();
      modal->close();
      return;
    }
    if (reconfiguring) {
      if (c.StopInDialog) {
        failure = "the run stopped in the dialog was prepared again";
      } else if (!boxOpen.isValid()) {
        boxOpen.start();
        return;
      } else if (boxOpen.elapsed() < 300) {
        return;
      }
      cyclesInBox = tally.Now() - atDialog;
      timerInBox = form.SimTimer->isActive();
    }
    box->button(QMessageBox::Ok)->click();
  });
  watcher.start();

  run(reconfigure);
  EXPECT_EQ(failure, "");
  EXPECT_GE(atDialog, 0) << "no hardware dialog";
  if (c.StopInDialog) {
    EXPECT_FALSE(runningAfter);
    EXPECT_FALSE(hw->Device->Running) << "the module was started again with no run";
    EXPECT_FALSE(PortAccessDriver().DeviceOpen()) << "the port access was left open";
  } else {
    EXPECT_TRUE(runningAfter) << "the configuration ended the run";
    EXPECT_EQ(cyclesInBox, 0) << "cycles ran while the module's box waited";
    EXPECT_FALSE(timerInBox) << "the Slow timer ran while the module's box waited";
  }
  // The next run starts, runs and stops as any other.
  run([] {});
  EXPECT_EQ(failure, "");
  EXPECT_FALSE(hw->Device->Running);
}

INSTANTIATE_TEST_SUITE_P(
    FastAndSlow, ReconfigurationDuringRunTest,
    testing::Values(TReconfigureCase{"FastBoxInThePreparation", true, false},
                    TReconfigureCase{"SlowBoxInThePreparation", false, false},
                    TReconfigureCase{"FastStopInTheDialog", true, true},
                    TReconfigureCase{"SlowStopInTheDialog", false, true}),
    [](const testing::TestParamInfo<TReconfigureCase>& info) {
      return std::string(info.param.Name);
    });

struct TSecondRequestCase {
  const char* Name;
  bool Tree;  // the "Anwendung" button's tree, else the "Hardware" dialog through F6
  friend void PrintTo(const TSecondRequestCase& c, std::ostream* os) { *os << c.Name; }
};

class SecondConfigurationRequestTest : public TDeviceJourneyFixture,
                                       public testing::WithParamInterface<TSecondRequestCase> {};

// While the run-time configuration's dialog is open its button on the front panel is pressed
// again. That press asks for what is already open: nothing is posted again and again while the
// dialog waits (which would keep a core busy), and no second dialog follows the first once it
// is closed.
TEST_P(SecondConfigurationRequestTest, TheOpenDialogIsTheOnlyOne) {
  const TSecondRequestCase c = GetParam();
  OpenExample(QStringLiteral("gates.prj"));
  TForm1& form = Form();
  InstallLibraryHooks(form);
  Frontplatte->Options.InternalBtn = true;
  Frontplatte->Options.HWBtn = true;
  StartRun(form);
  QToolButton* button = c.Tree ? Frontplatte->InternalBtn : Frontplatte->HWBtn;

  TEventWatch posted(form, QEvent::MetaCall);
  int dialogs = 0, postedWhileOpen = -1;
  // Each dialog is cancelled once it waits; in the first the button is pressed again.
  TEventWatch shown(*qApp, QEvent::Show, [&](QObject* receiver) {
    auto* dialog = dynamic_cast<QDialog*>(receiver);
    if (!dynamic_cast<TObjektliste*>(dialog) && !dynamic_cast<THardware_Dlg*>(dialog)) return;
    const bool first = ++dialogs == 1;
    QTimer::singleShot(0, dialog, [&, dialog, first] {
      if (first) {
        button->click();
        posted.Count = 0;
        for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
        postedWhileOpen = posted.Count;
      }
      dialog->reject();
    });
  });
  if (c.Tree) {
    QTest::mouseClick(button, Qt::LeftButton);
  } else {
    QWidget* focus = Frontplatte->focusWidget();
    QTest::keyClick(focus ? focus : Frontplatte, Qt::Key_F6);
  }
  EXPECT_TRUE(SimRunning);
  Cycles(form, 50);
  EXPECT_EQ(dialogs, 1);
  EXPECT_LT(postedWhileOpen, 10) << "the second request was posted again on every loop turn";
  StopRun(form);
}

INSTANTIATE_TEST_SUITE_P(
    BothButtons, SecondConfigurationRequestTest,
    testing::Values(TSecondRequestCase{"Application", true},
                    TSecondRequestCase{"Hardware", false}),
    [](const testing::TestParamInfo<TSecondRequestCase>& info) {
      return std::string(info.param.Name);
    });

}  // namespace
