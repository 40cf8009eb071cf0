// A run goes on while a box waits for the operator: in Fast and in Slow mode the cycle count
// keeps rising for as long as the box is open, whether the number input refuses a text or the
// close asks whether to save. The boxes are the real ones, answered by a click on their button.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <ostream>
#include <string>

#include "components/panel_link/register_panel_link.h"
#include "components/services/register_services.h"
#include "panel/inputs/entries.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/user_journey.h"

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
  const QString expected = c.CloseQuestion
                               ? QStringLiteral("Möchten Sie die aktuelle Schaltung speichern?")
                               : QStringLiteral("abc");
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

}  // namespace
