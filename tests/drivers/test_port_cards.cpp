// Cards at an I/O base address and parallel-port modules on the simulated register map: the
// registers one exchange touches and with which bytes, against models of the cards; the 8255's
// directions and dialog, the clocked port's edge, the ELV modules, the watchdog relay card, the
// printer-port relay card on a FIFO, the older component names and the records.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include "core/property_dialog.h"
#include "drivers/ports_hid/clocked_port.h"
#include "drivers/ports_hid/elv_lpt.h"
#include "drivers/ports_hid/ppi_8255.h"
#include "drivers/ports_hid/printer_relay.h"
#include "drivers/usb_daq/watchdog_relay.h"
#include "editor/main_window_hooks.h"
#include "platform/ini_file.h"
#include "platform/printer_port.h"
#include "tests/drivers/card_run.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/port_card_models.h"
#include "tests/support/dialog_script.h"
#include "tests/support/language_guard.h"
#include "tests/support/temp_exe_dir.h"

namespace {

using TLog = std::vector<TAccess>;

class PortCards : public PortCardTest {
 protected:
  static std::vector<double> Inputs(TDeviceHarness& h, int32_t count) {
    std::vector<double> v;
    for (int32_t i = 0; i < count; ++i) v.push_back(double(h.DeviceInput(i)));
    return v;
  }
};

// --- 8255 ---

TEST_F(PortCards, Ppi8255ProgramsTheChipAndExchangesTheGroupsInOrder) {
  struct Case {
    const char* What;
    std::array<int32_t, 4> Dirs;  // A, B, CL, CH: 0 input, 1 output
    uint32_t Outputs;             // the component's inputs as bits
    uint8_t Control;
    TLog Cycle;
  };
  const std::vector<Case> cases = {
      {"default: A out, B in, CL out, CH in; C1 high", {1, 0, 1, 0}, 0x5A | 0x2 << 8, 0x8A,
       {W(0x300, 0x5A), R(0x301, 0x3C), W(0x303, 0x00), W(0x303, 0x03), W(0x303, 0x04),
        W(0x303, 0x06), R(0x302, 0x92)}},
      {"all inputs", {0, 0, 0, 0}, 0, 0x9B,
       {R(0x300, 0xA5), R(0x301, 0x3C), R(0x302, 0x96), R(0x302, 0x96)}},
      {"all outputs; CH commands 08h..0Fh", {1, 1, 1, 1}, 0x00F0FF01, 0x80,
       {W(0x300, 0x01), W(0x301, 0xFF), W(0x303, 0x00), W(0x303, 0x02), W(0x303, 0x04),
        W(0x303, 0x06), W(0x303, 0x09), W(0x303, 0x0B), W(0x303, 0x0D), W(0x303, 0x0F)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    InstallPortBackend(nullptr);
    T8255Model chip(0x300);
    chip.Pins = {0xA5, 0x3C, 0x96};
    TDeviceHarness h(QStringLiteral("T8255Interface"));
    auto& card = h.DeviceAs<ppi8255::T8255Interface>();
    card.getKonfigData();  // no dialog: only the values
    card.BaseAddressText = QStringLiteral("0300");
    card.Dirs = c.Dirs;
    card.SetKonfigData();
    h.Hardware().AttachDevice(std::move(h.Hardware().Device));
    EXPECT_EQ(card.ControlWord, c.Control);
    const int32_t outputs = h.Hardware().InputCount;
    h.Bench.SetBits(0, outputs, c.Outputs);
    EXPECT_EQ(Logged([&] { h.Start(); }), (TLog{W(0x303, c.Control)}));
    EXPECT_EQ(Logged([&] { h.Exchange(); }), c.Cycle);
    h.Stop();
    // The model's view: what the outputs drive and what the inputs show.
    EXPECT_EQ(chip.Control, c.Control);
    if (c.Dirs[2] == 1) EXPECT_EQ(chip.PortC() & 0x0F, (c.Outputs >> (c.Dirs[1] ? 16 : 8)) & 0xF);
    int32_t at = 0;
    for (size_t g = 0; g < 4; ++g) {
      if (c.Dirs[g] == 1) continue;
      const int32_t width = g < 2 ? 8 : 4;
      const uint8_t level = g < 2 ? chip.Pins[g] : uint8_t(chip.Pins[2] >> (g == 3 ? 4 : 0));
      for (int32_t i = 0; i < width; ++i, ++at)
        EXPECT_EQ(double(h.DeviceInput(at)), (level >> i) & 1 ? 5.0 : 0.0) << "group " << g;
    }
  }
}

TEST_F(PortCards, Ppi8255DirectionsApplyInTheDialogAndSurviveADialogDuringARun) {
  TDeviceHarness h(QStringLiteral("T8255Interface"));
  auto& card = h.DeviceAs<ppi8255::T8255Interface>();
  // Port A to input: the group changes while the dialog is open, the control word on OK.
  h.Configure([&](TDefault_Dlg* d) {
    ASSERT_EQ(d->Props->Props.size(), 7u);  // and the run-time row
    auto* a = dynamic_cast<TComboProp*>(d->Props->Props[2].get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Ed()->Combo->currentIndex(), 1);
    a->Ed()->Combo->setCurrentIndex(0);
    EXPECT_TRUE(card.Ports[0]->IsInputPort);
    EXPECT_EQ(card.Ports[0]->Name, "8255 Port A als Eingang");
    dynamic_cast<TEditProp*>(d->Props->Props[0].get())->Ed()->Edit->setText(QStringLiteral("0300"));
    d->OKBtn->click();
  });
  EXPECT_EQ(card.ControlWord, 0x9A);
  EXPECT_EQ(h.Hardware().InputCount, 4);
  EXPECT_EQ(h.Hardware().OutputCount, 20);
  // Cancel brings the directions back.
  h.Configure([&](TDefault_Dlg* d) {
    dynamic_cast<TComboProp*>(d->Props->Props[3].get())->Ed()->Combo->setCurrentIndex(1);
    EXPECT_FALSE(card.Ports[1]->IsInputPort);
    d->reject();
  });
  EXPECT_TRUE(card.Ports[1]->IsInputPort);
  // During a run only the address row is offered; a new address keeps every direction.
  h.Start();
  h.Configure([&](TDefault_Dlg* d) {
    EXPECT_EQ(d->Props->Props.size(), 1u);
    dynamic_cast<TEditProp*>(d->Props->Props[0].get())->Ed()->Edit->setText(QStringLiteral("0310"));
    d->OKBtn->click();
  });
  h.Stop();
  EXPECT_EQ(card.ControlWord, 0x9A);
  EXPECT_EQ(card.Ports[3]->BaseAddress, 0x313);
  EXPECT_TRUE(card.Ports[0]->IsInputPort);
  EXPECT_EQ(card.Ports[2]->Name, "8255 Port C als Ausgang (Bit 0..3)");
  card.BuildInfoLines();
  EXPECT_EQ(card.InfoLines.first(), "8255 Port A als Eingang: 0310");
}

// --- clocked port ---

TEST_F(PortCards, ClockedPortsTransferOnlyOnAFallingClockEdge) {
  {
    TDeviceHarness h(QStringLiteral("TwPort"));
    h.SetBase(0x378);
    ASSERT_TRUE(h.HasPins(9, 0));
    EXPECT_EQ(h.Hardware().Inputs[8].Name(), "|CK");
    h.Bench.SetBits(0, 8, 0x0A);
    h.Start();
    const std::vector<std::pair<double, TLog>> steps = {
        {0.0, {}}, {5.0, {}}, {5.0, {}}, {0.0, {W(0x378, 0x0A)}}, {0.0, {}}};
    for (const auto& [clock, log] : steps) {
      h.Bench.Set(8, clock);
      EXPECT_EQ(Logged([&] { h.Exchange(); }), log) << clock;
    }
    h.Stop();
  }
  TDeviceHarness h(QStringLiteral("TrPort16"));
  h.SetBase(0x0FF);
  ASSERT_TRUE(h.HasPins(1, 16));
  EXPECT_EQ(h.Hardware().Inputs[0].Name(), "|CK");
  SimulatedPorts()->Registers[0xFF] = 0x01;
  SimulatedPorts()->Registers[0x100] = 0x80;
  h.Start();
  h.Bench.Set(0, 5.0);
  h.Exchange();
  EXPECT_EQ(Inputs(h, 16), std::vector<double>(16, 0.0)) << "no edge yet";
  h.Bench.Set(0, 0.0);
  EXPECT_EQ(Logged([&] { h.Exchange(); }), (TLog{{TAccess::ReadWord, 0xFF, 0x8001}}));
  std::vector<double> expected(16, 0.0);
  expected[0] = expected[15] = 5.0;
  EXPECT_EQ(Inputs(h, 16), expected);
  SimulatedPorts()->Registers[0xFF] = 0;
  h.Exchange(3);
  EXPECT_EQ(Inputs(h, 16), expected) << "without an edge the outputs keep their values";
  h.Stop();
  // 00FE: the edge is taken, the port never touched.
  h.SetBase(0xFE);
  h.Start();
  h.Bench.Set(0, 5.0);
  h.Exchange();
  h.Bench.Set(0, 0.0);
  EXPECT_EQ(Logged([&] { h.Exchange(); }), TLog{});
  h.Stop();
}

TEST_F(PortCards, ClockedPortsKeepTheirClockInputAfterDialogAndRecord) {
  struct Case {
    const char* Class;
    int32_t Inputs, Outputs;
    QString Bibo, Label, Prefix;
  };
  const std::vector<Case> cases = {
      {"TrPort", 1, 8, "Port-READ", "Port-READ", "RPort8-"},
      {"TwPort", 9, 0, "Port-WRITE", "Port-WRITE", "WPort8-"},
      {"TrPort16", 1, 16, "Port-READ\r(16)", "Port-READ (16)", "RPort16-"},
      {"TwPort16", 17, 0, "Port-WRITE\r(16)", "Port-WRITE (16)", "WPort16-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    TDeviceHarness h(QString::fromLatin1(c.Class));
    EXPECT_EQ(h.Hardware().InputCount, c.Inputs);
    EXPECT_EQ(h.Hardware().OutputCount, c.Outputs);
    EXPECT_EQ(h.Device().BiboName(), c.Bibo);
    EXPECT_EQ(h.Device().Beschriftung(), c.Label);
    EXPECT_EQ(h.Device().Praefix(), c.Prefix);
    EXPECT_EQ(h.Device().HelpContext, 42000);
    h.Configure([](TDefault_Dlg* d) {
      auto* row = dynamic_cast<TEditProp*>(d->Props->Props[0].get());
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->Caption, "Adresse [hex]");
      row->Ed()->Edit->setText(QStringLiteral("0278"));
      d->OKBtn->click();
    });
    EXPECT_EQ(h.Hardware().InputCount, c.Inputs);
    EXPECT_EQ(h.Hardware().Inputs[c.Inputs - 1].Name(), "|CK");
    auto copy = h.RoundTrip();
    EXPECT_EQ(copy->InputCount, c.Inputs);
    EXPECT_EQ(copy->OutputCount, c.Outputs);
    EXPECT_EQ(copy->Device->Ports[0]->BaseAddress, 0x278);
  }
  TLanguageGuard french(2);
  auto device = NewDevice(QStringLiteral("TrPort16"));
  EXPECT_EQ(device->Name, "Lecture Port (16 bits)");
  EXPECT_EQ(device->Ports[0]->Name, "Données");
  EXPECT_EQ(device->Pins[15]->Description, "Bits 15");
  EXPECT_EQ(NewDevice(QStringLiteral("TwPort16"))->Pins[3]->Description, "Bit 3");
}

// --- ELV modules on the parallel port ---

TEST_F(PortCards, Csi7001LatchesRelaysAndShiftsTheOptoInputsInEightBits) {
  TCsi7001Model module(0x378);
  module.Inputs = 0x80;  // only the first bit shifted in is set
  TDeviceHarness h(QStringLiteral("TCSI7001"));
  ASSERT_TRUE(h.HasPins(8, 8));
  h.SetBase(0x378);
  h.Bench.SetBits(0, 8, 0x05);
  h.Start();
  const TLog log = Logged([&] { h.Exchange(); });
  ASSERT_EQ(log.size(), 1u + 4 + 8 * 5);
  EXPECT_EQ(log[0], W(0x378, 0x05));
  EXPECT_EQ(TLog(log.begin() + 1, log.begin() + 5),
            (TLog{R(0x37A, 0x00), W(0x37A, 0x02), R(0x37A, 0x02), W(0x37A, 0x00)}));
  EXPECT_EQ(TLog(log.begin() + 5, log.begin() + 10),
            (TLog{R(0x379, 0x00), R(0x37A, 0x00), W(0x37A, 0x01), R(0x37A, 0x01),
                  W(0x37A, 0x00)}));
  EXPECT_EQ(Inputs(h, 8), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 5}));
  module.Inputs = 0x5A;
  h.Exchange();
  EXPECT_EQ(Inputs(h, 8), (std::vector<double>{0, 5, 0, 5, 5, 0, 5, 0}));
  EXPECT_EQ(module.Relays, 0x05);
  h.Stop();
}

TEST_F(PortCards, ElvAnalyserAlternatesInputScanAndOutputHandshake) {
  TElvAnalyserModel module(0x378);
  module.Inputs = 0x801;  // E1 and E12
  TDeviceHarness h(QStringLiteral("TELVAnalyser"));
  ASSERT_TRUE(h.HasPins(12, 12));
  h.SetBase(0x378);
  h.Bench.SetBits(0, 12, 0x801);
  // The start already waits: the run's callback is there before it, as in a real run.
  h.Hardware().SetWaitCallback([] { TComponentBench::Advance(1); });
  // The start writes all outputs off.
  const TLog off = {W(0x378, 0x00), W(0x37A, 0x00), W(0x37A, 0x06), W(0x378, 0x00),
                    W(0x37A, 0x05), W(0x37A, 0x06), W(0x378, 0x00)};
  EXPECT_EQ(Logged([&] { h.Start(); }), off);
  // First cycle: the twelve channels from E12 down; each select, strobe, 1 ms, status, 00h.
  const uint32_t before = GetTickCount();
  const TLog scan = Logged([&] { h.Exchange(); });
  EXPECT_GE(GetTickCount() - before, 12u);
  ASSERT_EQ(scan.size(), 12u * 5);
  EXPECT_EQ(TLog(scan.begin(), scan.begin() + 5),
            (TLog{W(0x378, 0x38), W(0x37A, 0x00), W(0x37A, 0x06), R(0x379, 0x00),
                  W(0x378, 0x00)}));
  EXPECT_EQ(scan[55], W(0x378, 0x80));
  std::vector<double> expected(12, 0.0);
  expected[0] = expected[11] = 5.0;
  EXPECT_EQ(Inputs(h, 12), expected);
  // Second cycle: the outputs A1 and A12.
  EXPECT_EQ(Logged([&] { h.Exchange(); }),
            (TLog{W(0x378, 0x01), W(0x37A, 0x00), W(0x37A, 0x06), W(0x378, 0x08),
                  W(0x37A, 0x05), W(0x37A, 0x06), W(0x378, 0x00)}));
  EXPECT_EQ(module.Outputs, 0x801);
  EXPECT_EQ(Logged([&] { h.Exchange(); }).size(), 60u) << "third cycle scans again";
  EXPECT_EQ(Logged([&] { h.Stop(); }), (TLog{W(0x37A, 0x04)}));
}

// --- watchdog relay card ---

TEST_F(PortCards, WatchdogCardIsRefreshedEveryFiveMillisecondsAcrossTheTickWrap) {
  TWatchdogCardModel card(0x378);
  card.Status = 0x78;
  TDeviceHarness h(QStringLiteral("TWatchdogRel"));
  ASSERT_TRUE(h.HasPins(8, 4));
  h.SetBase(0x378);
  h.Bench.SetBits(0, 8, 0x81);
  // Start just before the 32-bit tick count wraps.
  TComponentBench::Clock().TickCount = 0xFFFFFFF4u;  // a write lands at FFFFFFFAh
  h.Start();
  int32_t writes = 0, afterWrap = 0;
  for (int32_t cycle = 0; cycle < 40; ++cycle) {
    const TLog log = Logged([&] { h.Exchange(); });
    const uint16_t status = 0x379;
    if (log.size() > 1) {
      ++writes;
      if (GetTickCount() < 0x80000000u) ++afterWrap;
      EXPECT_EQ(log, (TLog{W(0x378, 0x81), W(0x37A, 0x01), W(0x37A, 0x00), R(status, 0x78)}));
    } else {
      EXPECT_EQ(log, (TLog{R(status, 0x78)}));
    }
    TComponentBench::Advance(1);
    EXPECT_EQ(card.Relays(), writes ? 0x81 : 0) << "cycle " << cycle;
  }
  EXPECT_LT(GetTickCount(), 0x100u) << "the clock wrapped";
  EXPECT_GE(writes, 40 / 9);
  EXPECT_GE(afterWrap, 3) << "the refresh goes on after the wrap";
  EXPECT_EQ(Inputs(h, 4), (std::vector<double>{5, 5, 5, 5}));
  card.Status = 0x80;
  h.Exchange();
  EXPECT_EQ(Inputs(h, 4), (std::vector<double>{0, 0, 0, 0}));
  h.Stop();
  // 00FF is a port, 00FE none.
  for (auto [base, touched] : {std::pair{uint16_t(0xFF), true}, std::pair{uint16_t(0xFE), false}}) {
    h.SetBase(base);
    h.Start();
    TComponentBench::Advance(10);
    EXPECT_EQ(Logged([&] { h.Exchange(); }).empty(), !touched) << base;
    h.Stop();
  }
}

// --- printer-port relay card ---

class PrinterRelay : public PortCards {
 protected:
  void SetUp() override {
    PortCards::SetUp();
    Fifo = Exe.Path(QStringLiteral("lp1"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    QDir(Exe.Path()).mkdir(QStringLiteral("Settings"));
    TIniFile ini(Exe.Path(QStringLiteral("Settings/SerialPorts.ini")));
    ini.WriteString(QStringLiteral("Printers"), QStringLiteral("LPT2"), Fifo);
    ASSERT_TRUE(ini.UpdateFile());
  }
  void TearDown() override {
    if (Reader >= 0) ::close(Reader);
    PortCards::TearDown();
  }
  void OpenReader() {
    Reader = ::open(QFile::encodeName(Fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(Reader, 0);
  }
  QByteArray Received() {
    char buffer[256];
    const ssize_t n = ::read(Reader, buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
  }
  TTempExeDir Exe;
  QString Fifo;
  int Reader = -1;
};

TEST_F(PrinterRelay, TheRelayByteGoesToThePrinterDeviceOnlyWhenItChanged) {
  OpenReader();
  TDeviceHarness h(QStringLiteral("TRelaiskarte"));
  ASSERT_EQ(h.Hardware().InputCount, 8);
  h.Configure([](TDefault_Dlg* d) {
    auto* row = dynamic_cast<TComboProp*>(d->Props->Props[0].get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Ed()->Combo->itemText(0), "Kein");
    row->Ed()->Combo->setCurrentIndex(2);
    d->OKBtn->click();
  });
  EXPECT_EQ(h.Device().BaseAddress, 2);
  h.Bench.SetBits(0, 8, 0x81);
  h.Start();
  h.Exchange(3);
  EXPECT_EQ(Received(), QByteArray("\x81"));
  h.Device().ResetOutputs();
  h.Exchange(2);
  EXPECT_EQ(Received(), QByteArray("\x81")) << "again after the reset";
  h.Bench.SetDigital(7, false);
  h.Exchange();
  EXPECT_EQ(Received(), QByteArray("\x01"));
  h.Stop();
  h.Device().BuildInfoLines();
  EXPECT_EQ(h.Device().InfoLines, QStringList{"LPT-Relaiskarte: LPT 2"});
}

TEST_F(PrinterRelay, NoPrinterPortANoneAnswerAndAStalledReaderNeverHoldTheCycle) {
  TDeviceHarness h(QStringLiteral("TRelaiskarte"));
  h.Bench.SetBits(0, 8, 0x01);
  // "Kein": nothing is opened, so a reader never sees a writer.
  OpenReader();
  h.Start();
  h.Exchange(2);
  h.Stop();
  EXPECT_EQ(Received(), QByteArray());
  h.Device().BuildInfoLines();
  EXPECT_EQ(h.Device().InfoLines, QStringList{"LPT-Relaiskarte: keine"});
  // A reader that never reads: the FIFO is full, the write gives up at once.
  h.SetBase(2);
  const int filler = ::open(QFile::encodeName(Fifo).constData(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  const QByteArray block(4096, 'x');
  while (::write(filler, block.constData(), size_t(block.size())) > 0) {
  }
  ::close(filler);
  h.Start();
  for (int32_t i = 0; i < 4; ++i) {
    h.Bench.SetDigital(1, i % 2);
    h.Exchange();
  }
  h.Stop();
  // No reader at all (the open fails) and a path that does not exist.
  ::close(Reader);
  Reader = -1;
  TIniFile ini(Exe.Path(QStringLiteral("Settings/SerialPorts.ini")));
  ini.WriteString(QStringLiteral("Printers"), QStringLiteral("LPT3"), Exe.Path(QStringLiteral("none/lp2")));
  ASSERT_TRUE(ini.UpdateFile());
  for (uint16_t lpt : {2, 3}) {
    h.SetBase(lpt);
    h.Start();
    h.Bench.SetDigital(2, lpt == 2);
    h.Exchange(2);
    h.Stop();
  }
  EXPECT_EQ(PrinterDevicePath(1, Exe.Path() + QStringLiteral("/")), "/dev/lp0");
}

// A reader that goes away after the card opened the device: the write fails (EPIPE) and must
// not end the program with SIGPIPE, which a process gets by default. An anonymous pipe reached
// through /proc opens without a reader, so the write meets a pipe without one every time. The
// failure is said once per run, in the program's language, without a box: the main window is
// told once and shows it in its status bar while the run goes on.
TEST_F(PrinterRelay, AReaderThatWentAwayIsAWriteErrorSaidOncePerRunNotTheProgramsEnd) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ::close(pipe[0]);
  const QString device = QStringLiteral("/proc/self/fd/%1").arg(pipe[1]);
  TIniFile ini(Exe.Path(QStringLiteral("Settings/SerialPorts.ini")));
  ini.WriteString(QStringLiteral("Printers"), QStringLiteral("LPT1"), device);
  ASSERT_TRUE(ini.UpdateFile());
  struct sigaction previous {};
  struct sigaction deflt {};
  deflt.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &deflt, &previous);
  TDeviceHarness h(QStringLiteral("TRelaiskarte"));
  h.SetBase(1);
  h.Bench.SetBits(0, 8, 0);
  const struct {
    uint8_t Language;
    const char* Said;
  } runs[] = {{0,
               "Das Relais-Byte konnte nicht auf %1 geschrieben werden: Kein Programm liest mehr "
               "von diesem Gerät."},
              {1,
               "The relay byte could not be written to %1: No program reads from this device any "
               "more."}};
  int32_t told = 0;
  MainWindowHooks.DeviceWarned = [&] { ++told; };
  for (const auto& run : runs) {
    TLanguageGuard language(run.Language);
    TDialogScript none;
    told = 0;
    h.Start();
    for (int32_t i = 0; i < 4; ++i) {
      h.Bench.SetDigital(0, i % 2);
      h.Exchange();
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(h.Device().RunWarnings(), QStringList{QString::fromUtf8(run.Said).arg(device)});
    h.Stop();
  }
  MainWindowHooks.DeviceWarned = nullptr;
  sigset_t pending;
  ::sigpending(&pending);
  EXPECT_FALSE(::sigismember(&pending, SIGPIPE)) << "no SIGPIPE left to fall due later";
  ::sigaction(SIGPIPE, &previous, nullptr);
  ::close(pipe[1]);
}

// --- older names and records ---

TEST_F(PortCards, OlderComponentNamesLoadTheseDevices) {
  const std::vector<TLegacyName> cases = {
      {"TBTChip8255", "T8255Interface", 12, 12}, {"TBTPort_R", "TrPort", 1, 8},
      {"TBTPort_W", "TwPort", 9, 0},             {"TBTPort16_R", "TrPort16", 1, 16},
      {"TBTPort16_W", "TwPort16", 17, 0},        {"TBTRelaiskarte", "TRelaiskarte", 8, 0},
      {"TBTCSI7001", "TCSI7001", 8, 8},          {"TBTELV_Analyzer", "TELVAnalyser", 12, 12},
      {"TBTWatchdogRelaiskarte", "TWatchdogRel", 8, 4},
  };
  for (const TLegacyName& c : cases) {
    SCOPED_TRACE(c.Legacy);
    ASSERT_NO_FATAL_FAILURE(LoadLegacy(c));
  }
}

TEST_F(PortCards, RecordsPutTheirOwnFieldsAfterTheDeviceRecord) {
  // 8255: the control word follows the groups as an Integer (tag 3, two bytes).
  auto card = NewDevice(QStringLiteral("T8255Interface"));
  QByteArray bytes = DeviceRecord(*card);
  EXPECT_TRUE(bytes.endsWith(QByteArray("\x03\x8A\x00", 3)));
  bytes.chop(3);
  bytes.append(QByteArray("\x03\x9B\x00", 3));
  auto read = NewDevice(QStringLiteral("T8255Interface"));
  TMemoryStream in(bytes);
  TReader reader(in);
  read->readFromStream(in, reader);
  EXPECT_EQ(reader.Remaining(), 0);
  EXPECT_EQ(static_cast<ppi8255::T8255Interface&>(*read).ControlWord, 0x9B);
  // A word that is no mode-0 word is refused rather than written to the chip at the start.
  for (const QByteArray& tail : {QByteArray("\x02\x0A", 2), QByteArray("\x03\x2C\x01", 3),
                                 QByteArray("\x03\xAA\x00", 3)}) {
    QByteArray damaged = bytes;
    damaged.chop(3);
    damaged.append(tail);
    TMemoryStream bad(damaged);
    TReader badReader(bad);
    EXPECT_THROW(NewDevice(QStringLiteral("T8255Interface"))->readFromStream(bad, badReader),
                 EDeviceRecordError)
        << tail.toHex().toStdString();
  }

  // The other devices write the device record only: the last port's last pin ends it.
  for (const char* name : {"TRelaiskarte", "TWatchdogRel", "TrPort", "TCSI7001"}) {
    auto device = NewDevice(QString::fromLatin1(name));
    TMemoryStream whole, ports;
    TWriter w1(whole), w2(ports);
    device->writeToStream(whole, w1);
    device->TIOPort::writeToStream(ports, w2);
    for (auto& port : device->Ports) port->writeToStream(ports, w2);
    EXPECT_EQ(whole.Data(), ports.Data()) << name;
  }
}

TEST_F(PortCards, RandomAnswersGiveOnlyLevelsAndNeverHoldTheCycle) {
  class TNoise : public TPortModel {
   public:
    uint8_t Read(uint16_t) override { return uint8_t(QRandomGenerator::global()->generate()); }
    void Write(uint16_t, uint8_t) override {}
  } noise;
  SimulatedPorts()->Attach(0x300, 0x303, &noise);
  for (const char* name : {"T8255Interface", "TrPort", "TCSI7001", "TELVAnalyser", "TWatchdogRel"}) {
    SCOPED_TRACE(name);
    TDeviceHarness h(QString::fromLatin1(name));
    h.SetBase(0x300);
    h.Hardware().SetWaitCallback([] { TComponentBench::Advance(1); });
    h.Start();
    for (int32_t i = 0; i < 20; ++i) {
      h.Bench.Set(h.Hardware().InputCount - 1, i % 2 ? 5.0 : 0.0);
      TComponentBench::Advance(3);
      h.Exchange();
      for (int32_t k = 0; k < h.Hardware().OutputCount; ++k) {
        const double v = double(h.DeviceInput(k));
        EXPECT_TRUE(v == 0.0 || v == 5.0) << v;
      }
    }
    h.Stop();
  }
}

}  // namespace
