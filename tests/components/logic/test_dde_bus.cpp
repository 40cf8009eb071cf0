// The DDE components on a private session bus, with programs nobody here wrote as the other
// side: gdbus reads, advises and tries to write the server's items; a python Gio service
// publishes an item that the client component follows and pokes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "components/logic/dde_components.h"
#include "editor/sheet.h"
#include "tests/components/logic/registers_test_util.h"
#include "tests/support/source_path.h"

namespace {

// Waits up to timeoutMs, processing events, until done() holds.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A bus of our own for this test program, as dbus-run-session would give; the session bus
// address is set before anything in the process opens the session bus.
class PrivateBus {
 public:
  PrivateBus() {
    Daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    if (!Daemon.waitForStarted(20000) || !Daemon.waitForReadyRead(20000)) return;
    Address = QString::fromUtf8(Daemon.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", Address.toUtf8());
  }
  ~PrivateBus() {
    Daemon.kill();
    Daemon.waitForFinished(3000);
  }
  QProcess Daemon;
  QString Address;
};

PrivateBus& Bus() {
  static PrivateBus bus;
  return bus;
}

class DdeBus : public LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty())
      GTEST_SKIP() << "dbus-daemon or gdbus missing (scripts/deps installs them)";
    ASSERT_FALSE(Bus().Address.isEmpty()) << "no private bus";
    TestApp();
    static std::unique_ptr<TDdeTransport> transport = NewDBusDdeTransport();
    ASSERT_TRUE(transport) << "session bus not reached";
    SetDdeTransport(transport.get());
    clockOwner = std::make_unique<TComponentBench>("TBTAnd");
    sheet = std::make_unique<TPlatine>();
  }
  void TearDown() override {
    if (sheet) sheet->EndRun();
    sheet.reset();
    clockOwner.reset();
    SetDdeTransport(nullptr);
    LogicTest::TearDown();
  }

  std::unique_ptr<TComponentBench> clockOwner;
  std::unique_ptr<TPlatine> sheet;
};

// gdbus's answer to a call (its standard output), or its error output after "ERROR ".
QString Gdbus(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session")} + args);
  bool done = false;
  // Our side answers from the event loop: keep it turning while gdbus waits.
  WaitFor([&] { return done = p.state() == QProcess::NotRunning; }, 30000);
  if (!done) return QStringLiteral("TIMEOUT");
  if (p.exitCode() != 0) return QStringLiteral("ERROR ") + QString::fromUtf8(p.readAllStandardError());
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST_F(DdeBus, OtherProgramsReadAndAdviseServerItemsButCannotWrite) {
  auto* s = dynamic_cast<TBT_DDE_Server*>(sheet->AddObject(CreateBauteil("TBT_DDE_Server")));
  sheet->RenumberClass(typeid(TBT_DDE_Server));
  sheet->SetLevelName(QStringLiteral("MAIN"));
  sheet->CreateDdeServerItems();
  const QString dest = DdeBusName(DdeServiceName());
  const QStringList target{QStringLiteral("--dest"), dest, QStringLiteral("--object-path"),
                           QStringLiteral("/DDE"), QStringLiteral("--method")};
  EXPECT_EQ(Gdbus(target + QStringList{"org.kalvoran.DDE.Request", "MAIN_DDES1_S0"}),
            QStringLiteral("('0',)"));
  EXPECT_TRUE(Gdbus(target + QStringList{"org.kalvoran.DDE.Request", "MAIN_DDES1_S9"})
                  .contains(QStringLiteral("UnknownItem")));

  // Advise: a monitor of the service sees the change the run publishes.
  EXPECT_EQ(Gdbus(target + QStringList{"org.kalvoran.DDE.Advise", "MAIN_DDES1_S1"}),
            QStringLiteral("('0',)"));
  QProcess monitor;
  monitor.start(QStringLiteral("gdbus"), {QStringLiteral("monitor"), QStringLiteral("--session"),
                                          QStringLiteral("--dest"), dest});
  ASSERT_TRUE(monitor.waitForStarted(5000));
  QString seen;
  ASSERT_TRUE(WaitFor([&] {
    seen += QString::fromUtf8(monitor.readAllStandardOutput());
    return seen.contains(QStringLiteral("owned by"));
  })) << seen.toStdString();
  sheet->PrepareSimulation();
  TBauteilPin value;
  s->Inputs[1].Source = &value;
  // The monitor's subscription may land a little after it names the owner: publish new values
  // until one arrives.
  int round = 0;
  QString expected;
  EXPECT_TRUE(WaitFor([&] {
    seen += QString::fromUtf8(monitor.readAllStandardOutput());
    if (!expected.isEmpty() && seen.contains(expected)) return true;
    value.Value = 42 + Extended(++round) / 4;
    for (int slot = 0; slot < 2; ++slot) {  // S0 (unconnected, now empty) may go first
      TComponentBench::Advance(1);
      sheet->RunCycle();
    }
    EXPECT_EQ(s->ServerItems[1]->Text(), ValueToText(value.Value));
    expected = QStringLiteral("org.kalvoran.DDE.Changed ('MAIN_DDES1_S1', '%1')")
                   .arg(ValueToText(value.Value));
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    seen += QString::fromUtf8(monitor.readAllStandardOutput());
    return seen.contains(expected);
  })) << seen.toStdString();
  monitor.kill();
  monitor.waitForFinished(3000);
  const QString last = ValueToText(value.Value);
  EXPECT_EQ(Gdbus(target + QStringList{"org.kalvoran.DDE.Request", "MAIN_DDES1_S1"}),
            QStringLiteral("('%1',)").arg(last));

  // Writes from outside are refused and change nothing.
  EXPECT_TRUE(Gdbus(target + QStringList{"org.kalvoran.DDE.Poke", "MAIN_DDES1_S1", "1"})
                  .contains(QStringLiteral("PokeRefused")));
  EXPECT_EQ(s->ServerItems[1]->Text(), last);
}

TEST_F(DdeBus, ClientFollowsAndPokesAnotherProgramsItem) {
  if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "no python3";
  QProcess peer;
  peer.start(QStringLiteral("/usr/bin/python3"),
             {SourcePath(QStringLiteral("tests/components/logic/dde_bus_peer.py")),
              QStringLiteral("Messwerte"), QStringLiteral("Kanal"),
              QStringLiteral("T1=21,5")});
  QString out;
  ASSERT_TRUE(WaitFor([&] {
    out += QString::fromUtf8(peer.readAllStandardOutput());
    return out.contains(QStringLiteral("READY"));
  }, 60000)) << QString::fromUtf8(peer.readAllStandardError()).toStdString();

  auto* c = dynamic_cast<TBT_DDE_Client_Poke*>(
      sheet->AddObject(CreateBauteil(QStringLiteral("TBT_DDE_Client_Poke"))));
  c->Service = QStringLiteral("Messwerte");
  c->Topic = QStringLiteral("Kanal");
  c->ItemName = QStringLiteral("T1");
  sheet->PrepareSimulation();
  ASSERT_TRUE(c->Connected);
  sheet->RunCycle();
  TBauteilPin probe;
  probe.Source = &c->Outputs[0];
  EXPECT_EQ(ReadStringPin(probe), QStringLiteral("21,5"));
  EXPECT_EQ(c->Outputs[0].Value, 21.5L);

  peer.write("set T1 22,0\n");
  EXPECT_TRUE(WaitFor([&] {
    sheet->RunCycle();
    return ReadStringPin(probe) == QLatin1String("22,0");
  })) << ReadStringPin(probe).toStdString();

  TBauteilPin text, clock;
  text.SetName(QStringLiteral("$A0"));
  text.SetText(QStringLiteral("Sollwert 5"));
  c->Inputs[0].Source = &text;
  c->Inputs[1].Source = &clock;
  clock.Value = 5;
  sheet->RunCycle();
  clock.Value = 0;
  sheet->RunCycle();
  EXPECT_TRUE(WaitFor([&] {
    out += QString::fromUtf8(peer.readAllStandardOutput());
    return out.contains(QStringLiteral("POKE T1 Sollwert 5"));
  })) << out.toStdString();

  // The other program ends: the client is disconnected and keeps its text.
  peer.closeWriteChannel();
  ASSERT_TRUE(peer.waitForFinished(5000));
  EXPECT_TRUE(WaitFor([&] { return !c->Connected; }));
  sheet->RunCycle();
  EXPECT_EQ(ReadStringPin(probe), QStringLiteral("22,0"));
}

}  // namespace
