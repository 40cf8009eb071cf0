// Devices that open their COM port through a port object of their own (the meters, whose
// protocol object holds the port, and the modules clocked on a port's lines), in the real main
// window with what stands behind the port: a simulator on a pty, or a module on a simulated line.
// The status bar names a device as not connected exactly when it cannot exchange: after the
// run's start and after its dialog answered during the run (moved to COM 2, which leads to the
// same peer; confirmed untouched; cancelled) a device whose peer is there is named nowhere while
// each new reading arrives; with its ports leading to no device it is named, and no reading
// arrives. Of two devices on one COM port, the one that did not get the port is named and reads
// nothing.
#include <QStatusBar>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/property_dialog.h"
#include "drivers/serial/clocked/clocked_device.h"
#include "drivers/serial/meters/dmm_device.h"
#include "platform/ini_file.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/serial_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/clocked_modules.h"
#include "tests/fakes/simulated_lines.h"

namespace {

const QString kNotConnected =
    QStringLiteral("Ohne Verbindung (Anschluss oder Treiberbibliothek nicht geöffnet): ");
const QString kNoDevice = QStringLiteral("/nonexistent/ttyKAL");

// What stands behind a COM port for one class: the path the port leads to, reading n given
// there, and the value device input 0 then shows.
struct TPeer {
  QString Path;
  std::function<void(int n)> Give;
  std::function<double(int n)> Shown;
  std::shared_ptr<void> Keep;  // the simulator or the simulated lines, as long as the peer lives
  // The line goes away (the simulator ends, the adapter is pulled out).
  std::function<void()> Gone;
};

// A meter simulated on a pty; reading n is n + 0.5 on its first channel.
TPeer MeterPeer(const char* simulated) {
  auto sim =
      std::make_shared<TSerialSim>(QString::fromLatin1(simulated), std::initializer_list<double>{});
  TSerialSim* s = sim.get();
  return {sim->Path(), [s](int n) { s->Command(QStringLiteral("values %1 50").arg(n + 0.5)); },
          [](int n) { return n + 0.5; }, sim, [s] { s->Command(QStringLiteral("quit")); }};
}

// A module of class M on a simulated line, clocked by written characters on the USB forms
// (whose A/D module answers inverted).
template <class M, bool Usb>
class TModuleOn : public TModuleLine<M> {
 public:
  TModuleOn() {
    if constexpr (std::is_base_of_v<TKolterModule, M>) {
      this->ByteClock = Usb;
      this->InvertedCts = Usb && std::is_same_v<M, TVModulADModule>;
    }
  }
};

// The module on "sim:1"; every opening of the port finds a new one, so reading n goes to the
// line open now.
template <class M, bool Usb = false>
TPeer ModulePeer(void (*give)(M&, int n), double (*shown)(int n)) {
  auto lines = std::make_shared<TSimulatedLines<TModuleOn<M, Usb>>>();
  auto* l = lines.get();
  return {QStringLiteral("sim:1"),
          [l, give](int n) {
            if (l->Last) give(*l->Last, n);
          },
          shown, lines,
          [l] {
            if (l->Last) l->Last->Gone = true;
          }};
}

// The digital readings: odd n high, even n low, on CTS or on the module's input 0.
double OddHigh(int n) { return n % 2 ? 5.0 : 0.0; }
void GiveCts(TStuckModule& m, int n) { m.Cts = n % 2; }
void GiveBit(TKolterModule& m, int n) { m.Inputs = uint32_t(n % 2); }
// The A/D modules in their +/-10 V range: odd n three quarters of the scale, even n one quarter
// (a module that answers nothing reads at one end of it).
uint16_t QuarterCode(int n) { return n % 2 ? 0xC000 : 0x4000; }
double QuarterVolts(int n) { return -10.0 + 20.0 * QuarterCode(n) / 65535; }
void GiveQuarter(TVModulADModule& m, int n) { m.Channels.fill(QuarterCode(n)); }

struct TOwnLineCase {
  const char* Class;
  const char* Model;  // picked in the dialog's "Gerät" row; nullptr: the device's own
  std::function<TPeer()> Peer;
};

const std::vector<TOwnLineCase>& OwnLineCases() {
  static const std::vector<TOwnLineCase> cases = {
      {"TDMMInterface", "GDM 704", [] { return MeterPeer("gdm"); }},
      {"TSartoriusInterface", nullptr, [] { return MeterPeer("sartorius"); }},
      {"THygrotecInterface", "Thermometer 8851", [] { return MeterPeer("thermometer"); }},
      {"TCOM_D", nullptr, [] { return ModulePeer<TStuckModule>(GiveCts, OddHigh); }},
      {"TVModul", nullptr, [] { return ModulePeer<TKolterModule>(GiveBit, OddHigh); }},
      {"TVModulUSB", nullptr, [] { return ModulePeer<TKolterModule, true>(GiveBit, OddHigh); }},
      {"TxcomUSB", nullptr, [] { return ModulePeer<TKolterModule, true>(GiveBit, OddHigh); }},
      {"TVModulAD", nullptr, [] { return ModulePeer<TVModulADModule>(GiveQuarter, QuarterVolts); }},
      {"TVModulADUSB", nullptr,
       [] { return ModulePeer<TVModulADModule, true>(GiveQuarter, QuarterVolts); }},
      {"TMini_AD", nullptr,
       [] { return ModulePeer<TVModulADModule, true>(GiveQuarter, QuarterVolts); }},
  };
  return cases;
}

// The classes that open their port through an object of their own.
bool OwnsItsLine(TIOInterface& device) {
  return dynamic_cast<TDMMInterface*>(&device) || dynamic_cast<TOwnLineInterface*>(&device);
}

class OwnLineDevices : public TSerialJourneyFixture {
 protected:
  void TearDown() override {
    TSerialJourneyFixture::TearDown();
    SerialLineFactory = nullptr;
  }

  void MapCom(int n, const QString& path) {
    TIniFile ini(Path(QStringLiteral("Settings/SerialPorts.ini")));
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n), path);
    ASSERT_TRUE(ini.UpdateFile());
  }

  // Pastes devices of the classes into the current sheet, one below another from y, numbered
  // from 1, and sets each in its dialog to COM 1, its model and run-time adjustable.
  std::vector<TBTHardware*> PlaceOnComOne(const std::vector<const char*>& classes,
                                          const std::vector<const char*>& models, int32_t y) {
    TDraft draft(1500, 40);
    for (size_t i = 0; i < classes.size(); ++i)
      draft.AddHardware(NewDevice(QString::fromLatin1(classes[i])), {2000, y + 1500 * int32_t(i)},
                        int32_t(i) + 1);
    TPlatine& sheet = draft.PasteInto(*Form().CurrentSheet);
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(300, 300));
    std::vector<TBTHardware*> placed;
    for (TBTHardware* hw : All<TBTHardware>(sheet, "TBTHardware")) placed.push_back(hw);
    EXPECT_EQ(placed.size(), classes.size());
    for (size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i]->Device->ClassName(), QLatin1String(classes[i]));
      const char* model = models[i];
      EditDevice(*placed[i], [model](TDefault_Dlg* dialog) {
        if (model) PickIn(dialog, QStringLiteral("Gerät"), QString::fromLatin1(model));
        PickCom(dialog, QStringLiteral("COM 1"));
        AllowAtRunTime(dialog);
      });
    }
    return placed;
  }

  QString Status() { return Form().statusBar()->currentMessage(); }

  // The name the status bar gives the device: designation and device name.
  static QString Label(const TBTHardware& hw) {
    return hw.Prefix + QString::number(hw.Number) + u' ' + hw.Device->Name;
  }

  static bool Shows(TBTHardware& hw, double value) {
    return std::abs(double(DeviceInput(hw, 0).Value) - value) < 1e-6;
  }

  // Reading n given to the device's peer arrives on device input 0.
  static bool Arrives(TBTHardware& hw, const TPeer& peer, int n) {
    peer.Give(n);
    return QTest::qWaitFor([&] { return Shows(hw, peer.Shown(n)); }, 10000);
  }
  // Reading n given to the device's peer is not on device input 0 after 300 cycles (a meter
  // sends every 100 ms, a module is read at every cycle).
  static bool StaysAway(TForm1& form, TBTHardware& hw, const TPeer& peer, int n) {
    peer.Give(n);
    Cycles(form, 300);
    return !Shows(hw, peer.Shown(n));
  }
};

}  // namespace

TEST_F(OwnLineDevices, TheTableHoldsEveryClassThatOpensItsPortItself) {
  QStringList inTable;
  for (const TOwnLineCase& c : OwnLineCases()) inTable << QString::fromLatin1(c.Class);
  for (const QString& name : DeviceClasses().Names()) {
    std::unique_ptr<TIOInterface> device = NewDevice(name);
    if (device && OwnsItsLine(*device)) {
      EXPECT_TRUE(inTable.contains(name)) << name.toStdString() << " is not in the table";
    }
  }
}

TEST_F(OwnLineDevices, TheStatusBarNamesADeviceExactlyWhenItCannotExchange) {
  TForm1& form = Launch();
  Frontplatte->Options.InternalBtn = true;
  TPlatine& sheet = *form.CurrentSheet;
  int32_t y = 200;
  for (const TOwnLineCase& c : OwnLineCases()) {
    for (const bool connected : {true, false}) {
      SCOPED_TRACE(std::string(c.Class) + (connected ? ", its peer on COM 1" : ", no device"));
      const TPeer peer = c.Peer();
      const QString path = connected ? peer.Path : kNoDevice;
      ASSERT_NO_FATAL_FAILURE(MapCom(1, path));
      ASSERT_NO_FATAL_FAILURE(MapCom(2, path));
      const std::vector<TBTHardware*> placed = PlaceOnComOne({c.Class}, {c.Model}, y);
      y += 2000;
      ASSERT_EQ(placed.size(), 1u);
      TBTHardware& hw = *placed[0];
      ASSERT_TRUE(OwnsItsLine(*hw.Device));

      StartRun(form);
      int n = 0;
      const auto expectSeen = [&](const char* when) {
        SCOPED_TRACE(when);
        if (connected) {
          EXPECT_TRUE(Arrives(hw, peer, ++n)) << "reading " << n << " did not arrive";
          EXPECT_EQ(Status().toStdString(), "");
        } else {
          // Reading 1 each time: a device that reads nothing never shows it.
          EXPECT_TRUE(StaysAway(form, hw, peer, 1)) << "a reading arrived";
          EXPECT_EQ(Status().toStdString(), (kNotConnected + Label(hw)).toStdString());
        }
      };
      expectSeen("after the start");
      ConfigureDuringRun(hw, [](TDefault_Dlg* dialog) {
        PickCom(dialog, QStringLiteral("COM 2"));
        dialog->OKBtn->click();
      });
      expectSeen("after the move to COM 2 during the run");
      ConfigureDuringRun(hw, [](TDefault_Dlg* dialog) { dialog->OKBtn->click(); });
      expectSeen("after the dialog confirmed untouched during the run");
      ConfigureDuringRun(hw, [](TDefault_Dlg* dialog) { dialog->Button1->click(); });
      expectSeen("after the dialog cancelled during the run");
      StopRun(form);
      EXPECT_EQ(Status().toStdString(), "") << "a stopped run names nothing";
      sheet.DeleteComponent(&hw);
      FreeSerialPorts();
    }
  }
  QuitWithoutSaving();
}

// Two devices set to COM 1, where a simulated meter is; the first in the circuit starts first
// and gets the port. The other, whichever way it opens its port (through an object of its own,
// or the port object it shares with the COM components), is named, and a meter among them reads
// exactly when it got the port.
TEST_F(OwnLineDevices, OfTwoDevicesOnOneComPortTheOneWithoutThePortIsNamed) {
  struct TPair {
    const char* First;
    const char* Second;
  };
  const TPair pairs[] = {
      {"TDMMInterface", "TDMMInterface"},  {"TDMMInterface", "TCOM_D"},
      {"TCOM_D", "TDMMInterface"},         {"TDMMInterface", "TComByteSenden"},
      {"TComByteSenden", "TDMMInterface"},
  };
  TForm1& form = Launch();
  TPlatine& sheet = *form.CurrentSheet;
  int32_t y = 200;
  for (const TPair& p : pairs) {
    SCOPED_TRACE(std::string(p.First) + " first, " + p.Second + " second");
    const TPeer peer = MeterPeer("gdm");
    ASSERT_NO_FATAL_FAILURE(MapCom(1, peer.Path));
    const auto modelOf = [](const char* cls) {
      return QByteArray(cls) == "TDMMInterface" ? "GDM 704" : nullptr;
    };
    const std::vector<TBTHardware*> placed =
        PlaceOnComOne({p.First, p.Second}, {modelOf(p.First), modelOf(p.Second)}, y);
    y += 4000;
    ASSERT_EQ(placed.size(), 2u);
    TBTHardware& first = *placed[0];
    TBTHardware& second = *placed[1];

    StartRun(form);
    EXPECT_EQ(Status().toStdString(), (kNotConnected + Label(second)).toStdString());
    const bool firstIsMeter = modelOf(p.First);
    // The reading given is seen by the meter with the port; the one without it, after that or
    // after a meter's time to send, has not seen it.
    if (firstIsMeter) {
      EXPECT_TRUE(Arrives(first, peer, 1)) << "the meter with the port reads nothing";
    }
    if (modelOf(p.Second)) {
      if (!firstIsMeter) {
        EXPECT_TRUE(StaysAway(form, second, peer, 1));
      }
      EXPECT_FALSE(Shows(second, peer.Shown(1))) << "the meter without the port reads";
    }
    StopRun(form);
    sheet.DeleteComponent(&first);
    sheet.DeleteComponent(&second);
    FreeSerialPorts();
  }
  QuitWithoutSaving();
}

// A line that goes away during the run (the meter's simulator ends, the module's adapter is
// pulled out) stops the run with one box that names the device, its COM port and the cause, and
// the line is let go: a new line mapped to COM 1 serves the next run.
TEST_F(OwnLineDevices, ALineGoneDuringTheRunIsSaidOnceNamingTheDevice) {
  QStringList boxes;
  TDialogHook previous = SetDialogHook(FirstButtonAnswers(boxes));
  TForm1& form = Launch();
  TPlatine& sheet = *form.CurrentSheet;
  int32_t y = 200;
  for (const TOwnLineCase& c : OwnLineCases()) {
    SCOPED_TRACE(c.Class);
    boxes.clear();
    TPeer peer = c.Peer();
    ASSERT_NO_FATAL_FAILURE(MapCom(1, peer.Path));
    const std::vector<TBTHardware*> placed = PlaceOnComOne({c.Class}, {c.Model}, y);
    y += 2000;
    ASSERT_EQ(placed.size(), 1u);
    TBTHardware& hw = *placed[0];
    StartRun(form);
    EXPECT_TRUE(Arrives(hw, peer, 1)) << "the first reading did not arrive";
    peer.Gone();
    EXPECT_TRUE(QTest::qWaitFor([] { return !SimRunning; }, 10000)) << "the run goes on";
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(hw.GetUserText() + QStringLiteral(" (") + hw.Prefix +
                                  QString::number(hw.Number) + QStringLiteral("): COM 1: ")))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("die Verbindung ist getrennt"))) << boxes[0].toStdString();

    boxes.clear();
    // The lines of the old peer go first: they would take the new ones' place with them.
    peer = TPeer{};
    peer = c.Peer();
    ASSERT_NO_FATAL_FAILURE(MapCom(1, peer.Path));
    StartRun(form);
    // Odd, as the first: a reading neither a closed line nor the run's start gives.
    EXPECT_TRUE(Arrives(hw, peer, 3)) << "the next run reads nothing";
    StopRun(form);
    EXPECT_EQ(boxes, QStringList());
    sheet.DeleteComponent(&hw);
    FreeSerialPorts();
  }
  SetDialogHook(std::move(previous));
  QuitWithoutSaving();
}
