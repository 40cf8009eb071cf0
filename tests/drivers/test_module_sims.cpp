// Each request/answer module against its simulator on a real pty: the device's requests are
// understood by the module's command table and its answers reach the circuit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

#include "drivers/serial/fischertechnik.h"
#include "tests/drivers/module_line.h"
#include "tests/fakes/serial_sim.h"

TEST(ModuleSims, EveryModuleAnswersItsDeviceOnAPty) {
  struct Case {
    const char* Device;
    const char* Model;
    std::vector<const char*> Settings;
    std::function<bool(TModuleBench<>&)> Arrived;
  };
  const Case cases[] = {
      {"TRavar_USB_IO24", "usb_io24", {"set loop 0", "set a 0xA5", "set c 0x10"},
       [](TModuleBench<>& b) { return b.InBits(0, 8) == 0xA5 && b.InBits(16, 8) == 0x10; }},
      {"TIO88", "io88", {"set inputs 5"}, [](TModuleBench<>& b) { return b.InBits(0, 8) == 5; }},
      {"TM232", "m232", {"set lines 0xF0", "set an2 1023"},
       [](TModuleBench<>& b) { return b.InBits(0, 8) == 0xF0 && b.In(10) == 1023 * 5.0L / 1024; }},
      {"TCSI7002", "csi7002", {"set inputs 0x10"},
       [](TModuleBench<>& b) { return b.InBits(0, 8) == 0x10; }},
      {"TELVInterface", "pcio16", {"set inputs 0x0401"},
       [](TModuleBench<>& b) { return b.InBits(0, 16) == 0x0401; }},
      {"TSios", "sios", {"set inputs 0x81", "set ai3 255"},
       [](TModuleBench<>& b) { return b.InBits(0, 8) == 0x81 && b.In(11) == 2.5L; }},
      {"TCompuLab", "compulab", {"set inputs 0x22", "set aia 255"},
       [](TModuleBench<>& b) { return b.InBits(0, 8) == 0x22 && b.In(8) == 5.0L; }},
      {"TFT_Intelligent", "ft", {"set e 3", "set ey 512"},
       [](TModuleBench<>& b) { return b.InBits(0, 8) == 3 && b.In(9) == 50.0L; }},
      {"TFT_IntelligentExtension", "ft", {"set e 1", "set e2 0x80", "set ex 256"},
       [](TModuleBench<>& b) { return b.InBits(0, 16) == 0x8001 && b.In(16) == 25.0L; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Device);
    TModuleBench<> b(QString::fromLatin1(c.Device));
    TSerialSim sim(QStringLiteral("io_modules:") + QLatin1String(c.Model), {});
    for (const char* setting : c.Settings) sim.Command(QString::fromLatin1(setting));
    sim.MapCom(b.Exe.Path(), 5);
    b.Start();
    ASSERT_TRUE(dynamic_cast<TSerialInterface&>(b.Harness.Device()).Comm()->IsOpen());
    QElapsedTimer t;
    t.start();
    while (!c.Arrived(b) && t.elapsed() < 5000) {
      b.Advance(21);
      b.Exchange();
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    QStringList seen;
    for (int i = 0; i < b.Harness.Hardware().OutputCount; ++i) seen << QString::number(double(b.In(i)));
    EXPECT_TRUE(c.Arrived(b)) << "inputs " << seen.join(' ').toStdString() << " log: "
                              << sim.Log().left(48).toHex().toStdString();
    b.Stop();
  }
}

// The interface holds its answers back past their answer time (the simulator is silent, and the
// test sends the answers later), as behind a USB serial adapter: the device gives the command up
// and asks again for the same input, and the late answers fill the input those commands asked
// for, never the other one; the next commands fill both inputs. Every step waits for its event.
TEST(ModuleSims, FischertechnikAnswerHeldBackIsTakenForItsOwnChannelBeforeTheNextCommand) {
  auto waitFor = [](const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) QThread::msleep(2);
    return done();
  };
  for (const TFTDevice& d : FTDevices) {
    SCOPED_TRACE(d.Name);
    TModuleBench<> b(QString::fromLatin1(d.Name));
    TSerialSim sim(QStringLiteral("io_modules:ft"), {});
    for (const char* command : {"set ex 256", "set ey 512", "silent"})
      sim.Command(QString::fromLatin1(command));
    sim.MapCom(b.Exe.Path(), 5);
    b.Start();
    TCate& comm = *dynamic_cast<TSerialInterface&>(b.Harness.Device()).Comm();
    // A 21 ms step; when it sent a command, it waits for the simulator's answer.
    auto exchange = [&] {
      b.Advance(21);
      b.Exchange();
      if (b.Device<TFT_Intelligent>().Answer == TFT_Intelligent::TAnswer::Due)
        waitFor([&] { return comm.InQueCount() >= d.CommandSize + 1; });
    };
    b.Advance(21);
    b.Exchange();
    ASSERT_TRUE(waitFor([&] { return sim.Log().size() == d.CommandSize; }));
    b.Advance(21);
    b.Exchange();
    EXPECT_EQ(sim.Log().size(), d.CommandSize) << "one command out at a time";
    b.Advance(21);
    b.Exchange();  // the answer is overdue: the command is given up and asked again
    ASSERT_TRUE(waitFor([&] { return sim.Log().size() == 2 * d.CommandSize; }));
    EXPECT_EQ(sim.Log().mid(d.CommandSize), sim.Log().left(d.CommandSize))
        << "a command given up is asked again for the same input";
    // The late answers to both commands, which asked for EY: 75 %. The simulator answers the
    // commands after them.
    const QByteArray late = d.Inputs + Hex("0300");
    sim.Command(QStringLiteral("talk"));
    sim.Command(QStringLiteral("raw ") + QString::fromLatin1((late + late).toHex()));
    ASSERT_TRUE(waitFor([&] { return comm.InQueCount() >= 2 * late.size(); }));
    exchange();
    EXPECT_EQ(b.In(d.EX + 1), 75.0L) << "the late answer was not taken";
    for (int i = 0; i < 10 && !(b.In(d.EX) == 25.0L && b.In(d.EX + 1) == 50.0L); ++i) {
      ASSERT_NE(b.In(d.EX), 75.0L) << "the late answer filled EX";
      exchange();
    }
    EXPECT_EQ(b.In(d.EX), 25.0L);
    EXPECT_EQ(b.In(d.EX + 1), 50.0L);
    b.Stop();
  }
}

TEST(ModuleSims, RelayCardsAreOnlyWritten) {
  TModuleBench<> b(QStringLiteral("TSerRelais"));
  TSerialSim sim(QStringLiteral("io_modules:relays"), {});
  sim.MapCom(b.Exe.Path(), 5);
  b.Start();
  b.Outputs(0, 8, 0x81);
  b.Exchange();
  // The stop lets the frame written last leave.
  b.Stop();
  QElapsedTimer t;
  t.start();
  const QByteArray want = Hex("01010000") + Hex("03018183");
  while (sim.Log() != want && t.elapsed() < 5000) QThread::msleep(10);
  EXPECT_EQ(sim.Log().toHex(), want.toHex());
}
