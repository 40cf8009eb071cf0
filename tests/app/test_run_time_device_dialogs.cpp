// A device dialog answered during a run, through the front panel's configuration button and the
// configuration tree: the device's pins go on with what the run gave them. Here an ELV SLA1 radio
// receiver, an ELV weather sensor and a HYGROSENS temperature bus on COM 1 (a simulated line that
// sends only the telegrams the test gives it) set an input only when a telegram comes, and a GDM
// bench meter on COM 1 (simulated, sending unasked) whose readings live in its protocol object;
// numeric displays show them. A meter the dialog moves to another line drops the old line's
// reading. A table then takes every registered device class the same way.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <functional>
#include <memory>
#include <vector>

#include "app/library_hooks.h"
#include "drivers/serial/hygrosens_sensors.h"
#include "drivers/serial/meters/dmm_device.h"
#include "drivers/serial/weather_receiver.h"
#include "drivers/usb_daq/labjack/labjack_ud.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "drivers/usb_daq/phidgets.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "drivers/usb_daq/robo_interface.h"
#include "io/connections_dialog.h"
#include "io/opc/opc_client.h"
#include "io/pin_editor.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/numeric_displays.h"
#include "platform/hid_library.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"
#include "tests/app/serial_journey.h"
#include "tests/app/user_journey.h"
#include "tests/fakes/fake_opc.h"
#include "tests/fakes/pty_pair.h"

namespace {

class RunTimeDeviceDialogJourney : public TSerialJourneyFixture {
 protected:
  // During a run the operator opens the hardware connections with the front panel's button and
  // gives the device of `hw` alone the COM port `com`.
  static void ConnectDuringRun(TBTHardware& hw, int32_t com) {
    ASSERT_TRUE(Frontplatte->HWBtn->isVisibleTo(Frontplatte))
        << "the panel offers no hardware connections during the run";
    auto shown = WhenModal<THardware_Dlg>([&hw, com](THardware_Dlg* d) {
      const QString row = QStringLiteral("1.") + hw.Prefix + QString::number(hw.Number);
      d->ListBox->clearSelection();
      for (int i = 0; i < d->ListBox->topLevelItemCount(); ++i)
        if (d->ListBox->topLevelItem(i)->text(0) == row)
          d->ListBox->topLevelItem(i)->setSelected(true);
      auto changed = WhenModal<TDefault_Dlg>([com](TDefault_Dlg* change) {
        auto* row = dynamic_cast<TComboProp*>(change->Props->Props.at(0).get());
        EXPECT_TRUE(row);
        if (row) Pick(*row, QStringLiteral("COM%1").arg(com));
        change->OKBtn->click();
      });
      d->ChangeBtn->click();
      EXPECT_TRUE(*changed) << "no change dialog for " << row.toStdString();
      d->OKBtn->click();
    });
    Frontplatte->HWBtn->click();
    EXPECT_TRUE(*shown) << "no hardware connections";
    EXPECT_EQ(dynamic_cast<TSerialInterface&>(*hw.Device).ComNumber, com);
  }

  // A meter on COM 1 marked "Zur Laufzeit einstellbar", its first value and its "Error" pin on
  // numeric displays: the run shows `first`; the meter's dialog cancelled (after another COM port
  // was picked) and confirmed during the run leaves the value and "Error" at 0 (no jump a
  // counter downstream would see); then the meter, its line opened again, reads `next` after
  // `sim` was told `command`.
  void ExpectTheReadingToOutlastTheDialog(TForm1& form, TBTHardware& hw, TSerialSim& sim,
                                          double first, const QString& command, double next) {
    Frontplatte->Options.InternalBtn = true;
    const std::vector<TNumDisplay*> shown =
        ElementsByNumber<TNumDisplay>(*form.TopSheet, "TBTNumDisplay", 2);
    TNumDisplay& value = *shown[0];
    TNumDisplay& error = *shown[1];
    StartRun(form);
    ASSERT_TRUE(Reaches(value, first));
    ASSERT_TRUE(Reaches(error, 0.0));
    const auto cancel = [](TDefault_Dlg* dialog) {
      PickCom(dialog, QStringLiteral("COM 2"));
      dialog->Button1->click();
    };
    const auto confirm = [](TDefault_Dlg* dialog) { dialog->OKBtn->click(); };
    for (const auto& answer : {std::function<void(TDefault_Dlg*)>(cancel),
                               std::function<void(TDefault_Dlg*)>(confirm)}) {
      ConfigureDuringRun(hw, answer);
      Cycles(form, 10);
      EXPECT_EQ(value.GetNDValue(), first) << "the display lost the reading";
      EXPECT_EQ(error.GetNDValue(), 0.0) << "the meter's error pin rose";
    }
    sim.Command(command);
    EXPECT_TRUE(Reaches(value, next)) << "the meter reads no more";
    EXPECT_EQ(error.GetNDValue(), 0.0);
    StopRun(form);
  }

  // The user's OK, and Cancel, of a device dialog.
  static void Confirm(TDefault_Dlg* dialog) { dialog->OKBtn->click(); }
  static void Cancel(TDefault_Dlg* dialog) { dialog->Button1->click(); }
};

// The bytes as the "raw" command of the simulator takes them.
QString RawCommand(const QByteArray& bytes) {
  return QStringLiteral("raw ") + QString::fromLatin1(bytes.toHex());
}

// A telegram of the SLA1 for its first channel: the value in hundredths, little-endian.
QString Sla1Telegram(int32_t hundredths) {
  QByteArray value(4, '\0');
  for (int i = 0; i < 4; ++i) value[i] = char(uint32_t(hundredths) >> (8 * i));
  return QStringLiteral("raw 02000000") + QString::fromLatin1(value.toHex()) +
         QStringLiteral("03");
}

}  // namespace

// Confirmed during the run, and cancelled after another COM port was picked and a pin described,
// the dialog leaves the received value on the display until the next telegram, which still comes
// in on COM 1. Cancelled between runs, it leaves the project as it was.
TEST_F(RunTimeDeviceDialogJourney, TheReceivedValueOutlastsTheDeviceDialog) {
  TSerialSim& air = SimulateOnComOne(QStringLiteral("io_modules:relays"), {});
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(
      PasteMeter(NewDevice(QStringLiteral("TELV_SLA1")), 4, {"TBTNumDisplay"}, hw));
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    PickCom(dialog, QStringLiteral("COM 1"));
    AllowAtRunTime(dialog);
  }));
  Frontplatte->Options.InternalBtn = true;
  TNumDisplay& shown = ElementOf<TNumDisplay>(All(*form.TopSheet, "TBTNumDisplay").at(0));

  StartRun(form);
  air.Command(Sla1Telegram(1250));
  ASSERT_TRUE(Reaches(shown, 12.5));
  // Another COM port and a description typed into the pins, then Cancel.
  const auto cancel = [](TDefault_Dlg* dialog) {
    PickCom(dialog, QStringLiteral("COM 2"));
    auto pins = WhenModal<TPinPortDlg>(
        [](TPinPortDlg* p) {
          p->PinEdit->Grid->item(0, 1)->setText(QStringLiteral("Wind"));
          p->OKBtn->click();
        },
        dialog);
    dialog->PinBtn->click();
    EXPECT_TRUE(*pins) << "no pins dialog";
    dialog->Button1->click();
  };
  const auto confirm = [](TDefault_Dlg* dialog) { dialog->OKBtn->click(); };
  for (const auto& answer : {std::function<void(TDefault_Dlg*)>(confirm),
                             std::function<void(TDefault_Dlg*)>(cancel)}) {
    ConfigureDuringRun(*hw, answer);
    Cycles(form, 10);
    EXPECT_EQ(shown.GetNDValue(), 12.5) << "the display lost the received value";
  }
  air.Command(Sla1Telegram(650));
  EXPECT_TRUE(Reaches(shown, 6.5));
  StopRun(form);

  const QByteArray project = CircuitBytes(*form.TopSheet);
  auto shownDialog = WhenModal<TDefault_Dlg>(cancel);
  EXPECT_EQ(hw->EditProperties(), 2);
  EXPECT_TRUE(*shownDialog);
  EXPECT_TRUE(CircuitBytes(*form.TopSheet) == project)
      << "the cancelled dialog changed the project";
  EXPECT_EQ(hw->Device->Ports[0]->Pins[0]->Description, QStringLiteral("Eingang 1"))
      << "a cancelled dialog kept the typed description";
  QuitWithoutSaving();
}

// A meter's readings live in its protocol object, which its dialog must not replace during a run.
// A GDM 704, which sends unasked; between runs a model change still rebuilds the meter and its
// pins (the VC 820 has one channel and "Error"), and a model picked and cancelled changes nothing.
TEST_F(RunTimeDeviceDialogJourney, TheMetersReadingOutlastsItsDialog) {
  TSerialSim& gdm = SimulateOnComOne(QStringLiteral("gdm"), {12.345, 50});
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteMeter(NewDevice(QStringLiteral("TDMMInterface")), 3,
                                     {"TBTNumDisplay", "TBTLed", "TBTNumDisplay"}, hw));
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    PickIn(dialog, QStringLiteral("Gerät"), QStringLiteral("GDM 704"));
    PickCom(dialog, QStringLiteral("COM 1"));
    AllowAtRunTime(dialog);
  }));
  ASSERT_NO_FATAL_FAILURE(ExpectTheReadingToOutlastTheDialog(
      form, *hw, gdm, 12.345, QStringLiteral("values -3.5 60"), -3.5));

  // Between runs the dialog confirmed for a line without a meter: the next run shows no reading,
  // and "Error", instead of the last run's reading as if that line had given it.
  ASSERT_NO_FATAL_FAILURE(
      EditDevice(*hw, [](TDefault_Dlg* dialog) { PickCom(dialog, QStringLiteral("COM 2")); }));
  {
    const std::vector<TNumDisplay*> shown =
        ElementsByNumber<TNumDisplay>(*form.TopSheet, "TBTNumDisplay", 2);
    StartRun(form);
    EXPECT_TRUE(Reaches(*shown[1], 5.0)) << "the last run's reading counts as valid";
    EXPECT_EQ(shown[0]->GetNDValue(), 0.0) << "the last run's reading is shown";
    StopRun(form);
  }

  const QByteArray project = CircuitBytes(*form.TopSheet);
  auto shownDialog = WhenModal<TDefault_Dlg>([](TDefault_Dlg* dialog) {
    PickIn(dialog, QStringLiteral("Gerät"), QStringLiteral("VC 820"));
    dialog->Button1->click();
  });
  EXPECT_EQ(hw->EditProperties(), 2);
  EXPECT_TRUE(*shownDialog);
  EXPECT_TRUE(CircuitBytes(*form.TopSheet) == project)
      << "the cancelled dialog changed the project";
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    PickIn(dialog, QStringLiteral("Gerät"), QStringLiteral("VC 820"));
  }));
  auto& dmm = dynamic_cast<TDMMInterface&>(*hw->Device);
  EXPECT_EQ(dmm.MeterType, 14);
  EXPECT_EQ(dmm.Meter().TypeCode, 14);
  EXPECT_EQ(hw->Outputs.Count(), 2);
  QuitWithoutSaving();
}

// The same for a Sartorius scale, which answers each request: after the dialog it is asked again.
TEST_F(RunTimeDeviceDialogJourney, TheScalesReadingOutlastsItsDialog) {
  TSerialSim& scale = SimulateOnComOne(QStringLiteral("sartorius"), {12.5});
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteMeter(NewDevice(QStringLiteral("TSartoriusInterface")), 3,
                                     {"TBTNumDisplay", "TBTLed", "TBTNumDisplay"}, hw));
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    PickCom(dialog, QStringLiteral("COM 1"));
    AllowAtRunTime(dialog);
  }));
  ASSERT_NO_FATAL_FAILURE(ExpectTheReadingToOutlastTheDialog(
      form, *hw, scale, 12.5, QStringLiteral("values -3.25"), -3.25));
  QuitWithoutSaving();
}

// Each meter device on a COM port, and each protocol of the HYGROSENS meters, on a simulated line
// of its own, marked "Zur Laufzeit einstellbar", its first value and its "Error" pin on numeric
// displays. During the run each meter's dialog, reached through the front panel's configuration,
// is confirmed as it stands: every meter reads on. Then each is confirmed with another COM port,
// where no meter answers: what it held was the old line's reading, so it shows 0 and "Error" at
// once, not for seconds more until its silence is noticed. The same when the hardware
// connections, opened from the front panel, move a meter.
TEST_F(RunTimeDeviceDialogJourney, AMeterMovedToAnotherLineDropsTheOldLinesReading) {
  const struct {
    const char* Class;
    const char* Model;      // the model the device is placed with; nullptr for its own
    const char* Simulated;  // the meter on its line
    double First, Second;   // the simulated meter's values
    double Shown;           // what its first pin shows
    bool ByConnections = false;  // moved through the hardware connections, not its own dialog
  } cases[] = {
      {"TDMMInterface", "GDM 704", "gdm", 12.345, 50, 12.345},
      {"TSartoriusInterface", nullptr, "sartorius", 12.5, 0, 12.5},
      {"THygrotecInterface", "Hygrometer 8711", "hygrometer", 21.5, 48, 48},
      {"THygrotecInterface", "Anemometer 8903", "anemometer", 3.5, 1.5, 3.5},
      {"THygrotecInterface", "Thermometer 8851", "thermometer", 21.5, 30.5, 21.5},
      {"THygrotecInterface", "Thermometer 8856", "thermometer", 22.5, 30.5, 22.5},
      {"THygrotecInterface", "Manometer 82...", "manometer", 1013.5, 0, 1013.5},
      {"TDMMInterface", "GDM 704", "gdm", 7.5, 50, 7.5, true},
  };
  constexpr int32_t kFree = 11;  // the COM ports from here on lead nowhere
  TForm1& form = Launch();
  InstallLibraryHooks(form);
  TPlatine& sheet = *form.TopSheet;
  std::vector<std::unique_ptr<TSerialSim>> lines;
  TDraft draft(1500, 40);
  for (int32_t k = 0; k < int32_t(std::size(cases)); ++k) {
    const auto& c = cases[k];
    lines.push_back(std::make_unique<TSerialSim>(QString::fromLatin1(c.Simulated),
                                                 std::initializer_list<double>{c.First, c.Second}));
    lines.back()->MapCom(Path(QString()), k + 1);
    lines.back()->MapCom(Path(QString()), kFree + k, QStringLiteral("/nonexistent/tty"));
    std::unique_ptr<TIOInterface> device = NewDevice(QString::fromLatin1(c.Class));
    if (c.Model) {
      auto& meter = dynamic_cast<TDMMInterface&>(*device);
      meter.Name = QString::fromLatin1(c.Model);
      meter.SetMeterType(meter.TypeCodeOf(meter.Name));
      meter.RebuildPinList();
    }
    const int32_t y = 400 + 1600 * k;
    TBTHardware* hw = draft.AddHardware(std::move(device), {600, y}, k + 1);
    TIOBauteil* value = draft.Add("TBTNumDisplay", {3000, y + 300}, 2 * k + 1);
    TIOBauteil* error = draft.Add("TBTNumDisplay", {3000, y + 1000}, 2 * k + 2);
    draft.Wire(DeviceInput(*hw, 0), value->Inputs[0]);
    draft.Wire(DeviceInput(*hw, hw->Outputs.Count() - 1), error->Inputs[0]);
  }
  draft.PasteInto(sheet);
  // Meter k is hardware component k + 1; its value shows on display 2k + 1, its "Error" on the
  // next.
  struct TShown {
    TBTHardware* Meter;
    TNumDisplay *Value, *Error;
  };
  std::vector<TShown> meters(std::size(cases));
  const std::vector<TNumDisplay*> displays =
      ElementsByNumber<TNumDisplay>(sheet, "TBTNumDisplay", 2 * meters.size());
  for (TBTHardware* hw : All<TBTHardware>(sheet, "TBTHardware")) {
    const auto k = size_t(hw->Number - 1);
    meters.at(k) = {hw, displays[2 * k], displays[2 * k + 1]};
  }
  for (int32_t k = 0; k < int32_t(meters.size()); ++k)
    ASSERT_NO_FATAL_FAILURE(EditDevice(*meters[k].Meter, [k](TDefault_Dlg* dialog) {
      PickCom(dialog, QStringLiteral("COM %1").arg(k + 1));
      AllowAtRunTime(dialog);
    }));
  Frontplatte->Options.InternalBtn = true;
  Frontplatte->Options.HWBtn = true;

  StartRun(form);
  for (size_t k = 0; k < meters.size(); ++k) {
    SCOPED_TRACE(cases[k].Simulated);
    ASSERT_TRUE(Reaches(*meters[k].Value, cases[k].Shown));
    ASSERT_TRUE(Reaches(*meters[k].Error, 0.0));
  }
  for (const TShown& meter : meters)
    ConfigureDuringRun(*meter.Meter, [](TDefault_Dlg* dialog) { dialog->OKBtn->click(); });
  Cycles(form, 3);
  for (size_t k = 0; k < meters.size(); ++k) {
    SCOPED_TRACE(cases[k].Simulated);
    EXPECT_EQ(meters[k].Value->GetNDValue(), cases[k].Shown) << "the display lost the reading";
    EXPECT_EQ(meters[k].Error->GetNDValue(), 0.0) << "the meter's error pin rose";
  }
  for (int32_t k = 0; k < int32_t(meters.size()); ++k) {
    SCOPED_TRACE(cases[k].Simulated);
    if (cases[k].ByConnections)
      ConnectDuringRun(*meters[k].Meter, kFree + k);
    else
      ConfigureDuringRun(*meters[k].Meter, [k](TDefault_Dlg* dialog) {
        PickCom(dialog, QStringLiteral("COM %1").arg(kFree + k));
        dialog->OKBtn->click();
      });
    Cycles(form, 3);
    EXPECT_EQ(meters[k].Value->GetNDValue(), 0.0) << "the old line's reading is shown";
    EXPECT_EQ(meters[k].Error->GetNDValue(), 5.0) << "the old line's reading counts as valid";
  }
  StopRun(form);
  QuitWithoutSaving();
}

// An ELV outdoor sensor II at address 3 (code 19): its dialog confirmed during the run keeps the
// temperature and humidity of its last telegram on the displays, though no frame gives them again
// (the next telegram has begun, of whichever sensor) until the sensor sends anew.
TEST_F(RunTimeDeviceDialogJourney, TheWeatherSensorsReadingOutlastsItsDialog) {
  TSerialSim& receiver = SimulateOnComOne(QStringLiteral("io_modules:relays"), {});
  TForm1& form = Launch();
  std::unique_ptr<TIOInterface> sensor = NewDevice(QStringLiteral("TWettersensor"));
  // As a project stores the sensor.
  dynamic_cast<TWettersensor&>(*sensor).InPort().SetSensorCode(19);
  sensor->RebuildPinList();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(
      PasteMeter(std::move(sensor), 2, {"TBTNumDisplay", "TBTNumDisplay"}, hw));
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    PickCom(dialog, QStringLiteral("COM 1"));
    AllowAtRunTime(dialog);
  }));
  Frontplatte->Options.InternalBtn = true;
  const std::vector<TNumDisplay*> shown =
      ElementsByNumber<TNumDisplay>(*form.TopSheet, "TBTNumDisplay", 2);

  StartRun(form);
  // 25.5 degrees and 55 %, then the STX of the next telegram.
  receiver.Command(RawCommand(QByteArray::fromHex("0213017F3700000302")));
  ASSERT_TRUE(Reaches(*shown[0], 25.5));
  ASSERT_TRUE(Reaches(*shown[1], 55));
  Cycles(form, 2);  // the STX, sent with the frame, is taken
  for (const auto& answer :
       {std::function<void(TDefault_Dlg*)>(Confirm), std::function<void(TDefault_Dlg*)>(Cancel)}) {
    ConfigureDuringRun(*hw, answer);
    Cycles(form, 10);
    EXPECT_EQ(shown[0]->GetNDValue(), 25.5) << "the temperature was lost";
    EXPECT_EQ(shown[1]->GetNDValue(), 55) << "the humidity was lost";
  }
  receiver.Command(RawCommand(QByteArray::fromHex("0213007D2D000003")));
  EXPECT_TRUE(Reaches(*shown[0], 12.5)) << "the sensor is read no more";
  EXPECT_TRUE(Reaches(*shown[1], 45));
  StopRun(form);
  QuitWithoutSaving();
}

// Two ELV outdoor sensors II on one receiver, at addresses 3 and 2, each with its temperature and
// humidity on displays. During the run the first one's dialog is confirmed untouched, its address
// moved and cancelled, and its address moved to 4 and confirmed: the first two keep its
// reading; the last gives a sensor that has sent nothing yet, so it shows no reading, not sensor
// 3's as sensor 4's, until sensor 4 sends. The other sensor keeps its reading throughout.
TEST_F(RunTimeDeviceDialogJourney, ASensorMovedToAnotherAddressShowsNoReadingOfTheOldOne) {
  TSerialSim& receiver = SimulateOnComOne(QStringLiteral("io_modules:relays"), {});
  TForm1& form = Launch();
  TDraft d(1500, 40);
  std::vector<TBTHardware*> placed;
  for (const uint8_t code : {uint8_t(0x13), uint8_t(0x12)}) {
    std::unique_ptr<TIOInterface> sensor = NewDevice(QStringLiteral("TWettersensor"));
    dynamic_cast<TWettersensor&>(*sensor).InPort().SetSensorCode(code);
    sensor->RebuildPinList();
    const int32_t k = int32_t(placed.size());
    TBTHardware* raw = d.AddHardware(std::move(sensor), {600, 200 + 1600 * k}, k + 1);
    ASSERT_EQ(raw->Outputs.Count(), 2);
    for (int32_t i = 0; i < 2; ++i)
      d.Wire(DeviceInput(*raw, i),
             d.Add("TBTNumDisplay", {3000, 200 + 1600 * k + 700 * i}, 2 * k + i + 1)->Inputs[0]);
    placed.push_back(raw);
  }
  d.PasteInto(*form.CurrentSheet);
  std::vector<TBTHardware*> sensors(2);
  for (TBTHardware* hw : All<TBTHardware>(*form.TopSheet, "TBTHardware"))
    sensors.at(size_t(hw->Number - 1)) = hw;
  for (TBTHardware* hw : sensors)
    ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
      PickCom(dialog, QStringLiteral("COM 1"));
      AllowAtRunTime(dialog);
    }));
  Frontplatte->Options.InternalBtn = true;
  const std::vector<TNumDisplay*> shown =
      ElementsByNumber<TNumDisplay>(*form.TopSheet, "TBTNumDisplay", 4);
  const auto moveAddress = [](TDefault_Dlg* dialog) {
    for (auto& prop : dialog->Props->Props)
      if (auto* row = dynamic_cast<TSpinProp*>(prop.get());
          row && prop->Caption == QStringLiteral("Adresse")) {
        ASSERT_TRUE(row->Ed()->Spin->isEnabled()) << "the address is held during the run";
        row->Ed()->Spin->setValue(4);
        return;
      }
    ADD_FAILURE() << "no address row";
  };
  const struct {
    const char* Answer;
    std::function<void(TDefault_Dlg*)> Act;
    bool Kept;  // the first sensor's reading stays
  } cases[] = {
      {"confirmed untouched", Confirm, true},
      {"address moved, then Cancel",
       [&](TDefault_Dlg* dialog) {
         moveAddress(dialog);
         Cancel(dialog);
       },
       true},
      {"address moved, then OK",
       [&](TDefault_Dlg* dialog) {
         moveAddress(dialog);
         Confirm(dialog);
       },
       false},
  };

  StartRun(form);
  // 25.5 degrees and 55 % from sensor 3, 12.5 degrees and 45 % from sensor 2.
  // Each frame stands until the next one begins, for every sensor to look at.
  receiver.Command(RawCommand(QByteArray::fromHex("0213017F37000003")));
  ASSERT_TRUE(Reaches(*shown[0], 25.5));
  ASSERT_TRUE(Reaches(*shown[1], 55));
  receiver.Command(RawCommand(QByteArray::fromHex("0212007D2D000003")));
  ASSERT_TRUE(Reaches(*shown[2], 12.5));
  ASSERT_TRUE(Reaches(*shown[3], 45));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    ConfigureDuringRun(*sensors[0], c.Act);
    Cycles(form, 5);
    EXPECT_EQ(shown[0]->GetNDValue(), c.Kept ? 25.5 : 0.0) << "the temperature";
    EXPECT_EQ(shown[1]->GetNDValue(), c.Kept ? 55 : 0.0) << "the humidity";
    EXPECT_EQ(shown[2]->GetNDValue(), 12.5) << "the other sensor's temperature";
    EXPECT_EQ(shown[3]->GetNDValue(), 45) << "the other sensor's humidity";
  }
  EXPECT_EQ(dynamic_cast<TWettersensor&>(*sensors[0]->Device).InPort().SensorCode, 0x14);
  // Sensor 4 sends: its reading shows.
  receiver.Command(RawCommand(QByteArray::fromHex("0214017F37000003")));
  EXPECT_TRUE(Reaches(*shown[0], 25.5)) << "sensor 4 is read no more";
  EXPECT_TRUE(Reaches(*shown[1], 55));
  StopRun(form);
  QuitWithoutSaving();
}

// The COM receive devices, "Byte empfangen" on COM 1 and "String empfangen" on COM 2, each a pty
// whose other end the test writes, each armed by a panel switch on its clock. Each has received
// (0xA5, "Hallo") and waits for the next; the configuration tree opened and closed untouched
// during the run leaves their pins and the circuit's outputs as they were (the data bits, the
// text, the busy pins high), and a byte sent while the tree is open is received after it.
TEST_F(RunTimeDeviceDialogJourney, TheComReceiversKeepWhatTheyHoldThroughAnUntouchedConfiguration) {
  TPtyPair lines[2];
  TIniFile ports(Path(QStringLiteral("Settings/SerialPorts.ini")));
  for (int n = 0; n < 2; ++n)
    ports.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n + 1),
                      lines[n].Path(0));
  ASSERT_TRUE(ports.UpdateFile());
  TForm1& form = Launch();
  TDraft d(1500, 40);
  for (int32_t k = 0; k < 2; ++k) {
    TBTHardware* raw = d.AddHardware(
        NewDevice(k == 0 ? QStringLiteral("TComByteEmpfangen") : QStringLiteral("TComStringEmpfangen")),
        {1200, 400 + 2500 * k}, k + 1);
    TIOBauteil* sw = d.Add("TBTSchalter", {200, 400 + 2500 * k}, k + 1);
    d.Wire(sw->Outputs[0], raw->Inputs[0]);
  }
  d.PasteInto(*form.CurrentSheet);
  std::vector<TBTHardware*> receivers(2);
  for (TBTHardware* hw : All<TBTHardware>(*form.TopSheet, "TBTHardware"))
    receivers.at(size_t(hw->Number - 1)) = hw;
  for (int32_t k = 0; k < 2; ++k)
    ASSERT_NO_FATAL_FAILURE(EditDevice(*receivers[k], [k](TDefault_Dlg* dialog) {
      PickCom(dialog, QStringLiteral("COM %1").arg(k + 1));
      AllowAtRunTime(dialog);
    }));
  Frontplatte->Options.InternalBtn = true;
  const std::vector<TSchalter*> switches = ElementsByNumber<TSchalter>(*form.TopSheet, "TBTSchalter", 2);
  TIOPort& byteIn = *receivers[0]->Device->Ports.at(0);
  TIOPort& textIn = *receivers[1]->Device->Ports.at(0);
  const auto busy = [](TIOPort& port) { return port.Pins.back()->IsHigh(); };
  const auto received = [&byteIn] { return int(byteIn.GetBits16() & 0xFF); };
  const auto send = [&lines](int n, const QByteArray& bytes) {
    QFile peer(lines[n].Path(1));
    ASSERT_TRUE(peer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_EQ(peer.write(bytes), bytes.size());
  };
  // The switch on and off: its falling edge arms the next receive.
  const auto arm = [&](int n) {
    for (int i = 0; i < 2; ++i) {
      QTest::mouseClick(switches[n], Qt::LeftButton, {}, switches[n]->rect().center());
      Cycles(form, 3);
    }
  };
  const auto outputs = [](TBTHardware& hw) {
    std::vector<Extended> values;
    for (const TBauteilPin& out : hw.Outputs) values.push_back(out.Value);
    return values;
  };

  StartRun(form);
  for (int n = 0; n < 2; ++n) arm(n);
  ASSERT_TRUE(busy(byteIn) && busy(textIn)) << "no receive is pending";
  send(0, QByteArray("\xA5", 1));
  send(1, "Hallo\r");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !busy(byteIn) && !busy(textIn); }, 5000));
  ASSERT_EQ(received(), 0xA5);
  ASSERT_EQ(textIn.Pins[0]->StringValue, QStringLiteral("Hallo"));
  for (int n = 0; n < 2; ++n) arm(n);
  ASSERT_TRUE(busy(byteIn) && busy(textIn)) << "no receive is pending";
  Cycles(form, 2);
  const std::vector<Extended> held[2] = {outputs(*receivers[0]), outputs(*receivers[1])};

  // The tree opened and closed untouched; meanwhile the peer sends the next byte.
  auto tree = WhenModal<TObjektliste>([&](TObjektliste* t) {
    send(0, QByteArray("\x3C", 1));
    QTest::qWait(100);
    t->Button1->click();
  });
  Frontplatte->InternalBtn->click();
  ASSERT_TRUE(*tree) << "no configuration tree";
  EXPECT_EQ(received(), 0xA5) << "the data bits were lost";
  EXPECT_EQ(textIn.Pins[0]->StringValue, QStringLiteral("Hallo")) << "the text was lost";
  EXPECT_TRUE(busy(textIn)) << "the pending receive of the text reads as finished";
  for (int n = 0; n < 2; ++n) EXPECT_EQ(outputs(*receivers[n]), held[n]) << "receiver " << n + 1;
  // The pending byte receive takes the byte sent meanwhile; the text receive still waits.
  EXPECT_TRUE(QTest::qWaitFor([&] { return received() == 0x3C && !busy(byteIn); }, 5000))
      << "the byte sent during the configuration was lost: " << received();
  Cycles(form, 1);
  EXPECT_EQ(outputs(*receivers[1]), held[1]) << "the text receiver after a cycle";
  send(1, "Welt\r");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !busy(textIn); }, 5000));
  EXPECT_EQ(textIn.Pins[0]->StringValue, QStringLiteral("Welt"));
  StopRun(form);
  QuitWithoutSaving();
}

// A HYGROSENS temperature bus of 20 sensors, displays on T3 and T20: its dialog confirmed during
// the run keeps their readings, and its "Kanäle" row does not act during a run (tried as a user
// would, lowered to 16): the device keeps the 20 inputs the running circuit has, and T20 reads on.
TEST_F(RunTimeDeviceDialogJourney, TheTemperatureBusKeepsItsReadingsAndSensorsThroughItsDialog) {
  TSerialSim& bus = SimulateOnComOne(QStringLiteral("io_modules:relays"), {});
  TForm1& form = Launch();
  TDraft d(1500, 40);
  TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("THT_Temp16")), {600, 200});
  ASSERT_EQ(raw->Outputs.Count(), 20);
  for (int32_t k = 0; k < 2; ++k)
    d.Wire(DeviceInput(*raw, k == 0 ? 2 : 19),
           d.Add("TBTNumDisplay", {3000, 200 + 700 * k}, k + 1)->Inputs[0]);
  TBTHardware* hw = Device(d.PasteInto(*form.CurrentSheet));
  ASSERT_TRUE(hw);
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    PickCom(dialog, QStringLiteral("COM 1"));
    AllowAtRunTime(dialog);
  }));
  Frontplatte->Options.InternalBtn = true;
  const std::vector<TNumDisplay*> shown =
      ElementsByNumber<TNumDisplay>(*form.TopSheet, "TBTNumDisplay", 2);

  StartRun(form);
  bus.Command(RawCommand("V030960\rV140BB8\r"));
  ASSERT_TRUE(Reaches(*shown[0], 24.0));
  ASSERT_TRUE(Reaches(*shown[1], 30.0));
  ConfigureDuringRun(*hw, Confirm);
  Cycles(form, 10);
  EXPECT_EQ(shown[0]->GetNDValue(), 24.0) << "T3 lost its reading";
  EXPECT_EQ(shown[1]->GetNDValue(), 30.0) << "T20 lost its reading";

  ConfigureDuringRun(*hw, [](TDefault_Dlg* dialog) {
    for (auto& prop : dialog->Props->Props)
      if (auto* row = dynamic_cast<TSpinProp*>(prop.get());
          row && prop->Caption == QStringLiteral("Kanäle") && row->Ed()->Spin->isEnabled()) {
        row->Ed()->Spin->selectAll();
        QTest::keyClicks(row->Ed()->Spin, QStringLiteral("16"));
      }
    dialog->OKBtn->click();
  });
  EXPECT_EQ(hw->Device->InputPinCount(), 20) << "the device's sensors changed under the run";
  EXPECT_EQ(hw->Outputs.Count(), 20);
  bus.Command(RawCommand("V140FA0\r"));
  EXPECT_TRUE(Reaches(*shown[1], 40.0)) << "T20 is read no more";
  EXPECT_EQ(shown[0]->GetNDValue(), 24.0);
  StopRun(form);
  QuitWithoutSaving();
}

namespace {

// The device as the circuit sees it: its ports' pins (name, direction, value, text), its output
// count, and the hardware component's pins with the values and texts of its outputs.
struct TDeviceState {
  struct TPinState {
    QString Name;
    uint8_t Direction;
    Extended Value;
    QString Text;
    bool operator==(const TPinState&) const = default;
  };
  std::vector<std::vector<TPinState>> Ports;
  int32_t DeviceOutputs = 0;
  int32_t Inputs = 0;
  std::vector<Extended> Outputs;
  QStringList OutputTexts;
  bool operator==(const TDeviceState&) const = default;

  static TDeviceState Of(TBTHardware& hw) {
    TDeviceState s;
    for (const auto& port : hw.Device->Ports) {
      auto& pins = s.Ports.emplace_back();
      for (const auto& pin : port->Pins)
        pins.push_back({pin->Name, pin->Direction, pin->Value, pin->StringValue});
    }
    s.DeviceOutputs = hw.Device->OutputPinCount;
    s.Inputs = hw.Inputs.Count();
    for (const TBauteilPin& out : hw.Outputs) {
      s.Outputs.push_back(out.Value);
      s.OutputTexts << (out.IsTextPin() ? out.Text() : QString());
    }
    return s;
  }
  // The same pins of the device and the component, whatever their values.
  bool SamePins(const TDeviceState& other) const {
    return SameShape(other) && Inputs == other.Inputs && Outputs.size() == other.Outputs.size();
  }
  // As many pins in each port, each of the same direction, whatever their names and values: a
  // row that renames pins only (a card's port letter) may act during a run.
  bool SameShape(const TDeviceState& other) const {
    if (Ports.size() != other.Ports.size()) return false;
    for (size_t p = 0; p < Ports.size(); ++p) {
      if (Ports[p].size() != other.Ports[p].size()) return false;
      for (size_t i = 0; i < Ports[p].size(); ++i)
        if (Ports[p][i].Direction != other.Ports[p][i].Direction) return false;
    }
    return true;
  }
  std::string Describe() const {
    QStringList ports;
    for (const auto& pins : Ports) {
      QStringList shown;
      for (const TPinState& pin : pins)
        shown << QStringLiteral("%1/%2=%3%4")
                     .arg(pin.Name)
                     .arg(pin.Direction)
                     .arg(double(pin.Value))
                     .arg(pin.Text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(pin.Text));
      ports << QLatin1Char('[') + shown.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    QStringList outputs;
    for (size_t i = 0; i < Outputs.size(); ++i)
      outputs << QString::number(double(Outputs[i])) +
                     (OutputTexts[qsizetype(i)].isEmpty()
                          ? QString()
                          : QStringLiteral(" \"%1\"").arg(OutputTexts[qsizetype(i)]));
    return QStringLiteral("%1 outputs of the device, %2 inputs, outputs (%3) %4")
        .arg(DeviceOutputs)
        .arg(Inputs)
        .arg(outputs.join(QLatin1Char(' ')))
        .arg(ports.join(QLatin1Char(' ')))
        .toStdString();
  }
};

// A dialog button by its text without the accelerator mark; nullptr when there is none.
QPushButton* DialogButton(QDialog& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->isVisible() && button->text().remove(QLatin1Char('&')) == text) return button;
  return nullptr;
}

// Whether the user can pick a list's entry: a list held to the entries that keep the pins
// during a run shows the others disabled.
bool Offered(const QComboBox& combo, int index) {
  if (index < 0 || index >= combo.count()) return false;
  const auto* model = qobject_cast<const QStandardItemModel*>(combo.model());
  const QStandardItem* item = model ? model->item(index) : nullptr;
  return !item || item->isEnabled();
}

// Moves every row of the shared property dialog that the user can change, as the user would: a
// list to its next entry, a number one step, a check box to the other state.
void MoveEveryRow(TDefault_Dlg& dialog, const std::function<void(const QString&)>& moved) {
  for (auto& prop : dialog.Props->Props) {
    if (!prop->Visible()) continue;
    if (auto* row = dynamic_cast<TComboProp*>(prop.get())) {
      QComboBox* combo = row->Ed()->Combo;
      if (!combo->isEnabled()) continue;
      int next = combo->currentIndex();
      do next = (next + 1) % combo->count();
      while (next != combo->currentIndex() && !Offered(*combo, next));
      if (next == combo->currentIndex()) continue;
      combo->setCurrentIndex(next);
    } else if (auto* row = dynamic_cast<TSpinProp*>(prop.get())) {
      QSpinBox* spin = row->Ed()->Spin;
      if (!spin->isEnabled() || spin->minimum() == spin->maximum()) continue;
      spin->stepBy(spin->value() < spin->maximum() ? 1 : -1);
    } else if (auto* row = dynamic_cast<TCheckProp*>(prop.get())) {
      QCheckBox* check = row->Ed()->Check;
      if (!check->isEnabled()) continue;
      check->click();
    } else {
      continue;
    }
    moved(prop->Caption);
  }
}

// A row of the shared property dialog that the user can change: the setting it shows (a list's
// entry, a number, a check box's state) and every other it offers; a number row offers its
// lowest and highest.
struct TRowChoices {
  QString Caption;
  bool List = false;
  int Shown = 0;
  std::vector<int> Others;
};

std::vector<TRowChoices> RowChoices(TDefault_Dlg& dialog) {
  std::vector<TRowChoices> rows;
  for (auto& prop : dialog.Props->Props) {
    if (!prop->Visible()) continue;
    TRowChoices row;
    row.Caption = prop->Caption;
    if (auto* combo = dynamic_cast<TComboProp*>(prop.get())) {
      QComboBox* box = combo->Ed()->Combo;
      if (!box->isEnabled()) continue;
      row.List = true;
      row.Shown = box->currentIndex();
      for (int i = 0; i < box->count(); ++i)
        if (i != row.Shown) row.Others.push_back(i);
    } else if (auto* spin = dynamic_cast<TSpinProp*>(prop.get())) {
      QSpinBox* box = spin->Ed()->Spin;
      if (!box->isEnabled()) continue;
      row.Shown = box->value();
      for (const int end : {box->minimum(), box->maximum()})
        if (end != row.Shown) row.Others.push_back(end);
    } else if (auto* check = dynamic_cast<TCheckProp*>(prop.get())) {
      if (!check->Ed()->Check->isEnabled()) continue;
      row.Shown = check->Ed()->Check->isChecked();
      row.Others.push_back(!row.Shown);
    }
    if (!row.Others.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

// The control of the row `caption` that the user can change; nullptr when there is none.
QWidget* RowControl(TDefault_Dlg& dialog, const QString& caption) {
  for (auto& prop : dialog.Props->Props) {
    if (prop->Caption != caption || !prop->Visible()) continue;
    QWidget* control = nullptr;
    if (auto* combo = dynamic_cast<TComboProp*>(prop.get())) control = combo->Ed()->Combo;
    else if (auto* spin = dynamic_cast<TSpinProp*>(prop.get())) control = spin->Ed()->Spin;
    else if (auto* check = dynamic_cast<TCheckProp*>(prop.get())) control = check->Ed()->Check;
    if (control && control->isEnabled()) return control;
  }
  return nullptr;
}

// Sets the row `caption` as the user would; false when the dialog has no such row to change.
bool SetRow(TDefault_Dlg& dialog, const QString& caption, int value) {
  QWidget* control = RowControl(dialog, caption);
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (!Offered(*combo, value)) return false;
    combo->setCurrentIndex(value);
  } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    spin->setValue(value);
  } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
    if (check->isChecked() != bool(value)) check->click();
  } else {
    return false;
  }
  return true;
}

// Types `text` into the text row `caption` as the user would; false when there is none.
bool TypeIntoRow(TDefault_Dlg& dialog, const QString& caption, const QString& text) {
  for (auto& prop : dialog.Props->Props)
    if (auto* row = dynamic_cast<TEditProp*>(prop.get());
        row && prop->Caption == caption && prop->Visible() && row->Ed()->Edit->isEnabled()) {
      row->Ed()->Edit->selectAll();
      QTest::keyClicks(row->Ed()->Edit, text);
      return true;
    }
  return false;
}

const QString kFakeOpcServer = QStringLiteral("Fake.Server.1");

class RunTimeDeviceDialogTable : public TDeviceTableFixture {
 protected:
  void SetUp() override {
    TDeviceTableFixture::SetUp();
    FOpcHost.AddServer(kFakeOpcServer);
  }

  // In the configuration tree the operator opens the device's settings and `answer` closes
  // whatever dialog shows; false when the device showed none (only a box, or nothing).
  static bool OpenAnyFromTree(TObjektliste& tree, TIOBauteil& component,
                              const std::function<void(QDialog*)>& answer) {
    const QString entry = component.GetUserText() + QStringLiteral(" (") + component.Prefix +
                          QString::number(component.Number) + QLatin1Char(')');
    const QList<QTreeWidgetItem*> found =
        tree.VTree->findItems(entry, Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1) << "the tree does not list " << entry.toStdString();
    if (found.size() != 1) return false;
    // Acts on the dialog while the double click waits in it; a poll still pending once the
    // double click has returned acts on nothing.
    auto armed = std::make_shared<bool>(true);
    auto shown = WhenModal<QDialog>(
        [armed, answer](QDialog* dialog) {
          if (*armed) answer(dialog);
        },
        &tree);
    tree.VTree->scrollToItem(found[0]);
    const QPoint at = tree.VTree->visualItemRect(found[0]).center();
    QTest::mouseClick(tree.VTree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree.VTree->viewport(), Qt::LeftButton, {}, at);
    *armed = false;
    return *shown;
  }

  // Between runs the user opens the device's dialog, and `act` answers whatever dialog shows.
  static void EditAny(TBTHardware& hw, const std::function<void(QDialog*)>& act) {
    auto armed = std::make_shared<bool>(true);
    auto shown = WhenModal<QDialog>([armed, act](QDialog* dialog) {
      if (*armed) act(dialog);
    });
    hw.EditProperties();
    *armed = false;
  }

  // Sets the row `caption` to `value` between runs through the device's dialog, confirmed.
  static void Choose(TBTHardware& hw, const QString& caption, int value) {
    EditAny(hw, [&](QDialog* dialog) {
      auto* d = dynamic_cast<TDefault_Dlg*>(dialog);
      if (!d) {
        ADD_FAILURE() << "no property dialog";
        return dialog->reject();
      }
      EXPECT_TRUE(SetRow(*d, caption, value)) << caption.toStdString();
      d->OKBtn->click();
    });
  }

};

// The device classes whose configuration shows a box (of its fixed settings) and no dialog: the
// run-time row cannot be reached, so the flag is set for them as a project stores it.
const QStringList kBoxOnlyClasses = {QStringLiteral("TDAC4")};
// The device classes whose own form offers no run-time check box: the flag is set for them as a
// project stores it.
const QStringList kNoRunTimeRowClasses = {
    QStringLiteral("TOPC_DA2_ReadClient"),
    QStringLiteral("TOPC_DA2_WriteClient"),
};

// The device classes that have no probe, and why: the table checks only that their pins and
// values stand through the configuration and that the run goes on.
const char* const kTextComponent =
    "takes texts, which a probe cannot read as values: the COM components' journey takes it "
    "through its dialog during a run";
const std::map<QString, const char*> kUnprobedClasses = {
    {QStringLiteral("TComStringEmpfangen"), kTextComponent},
    {QStringLiteral("TModbusTCP"), "the Modbus base without a function: it asks nothing"},
    {QStringLiteral("TPureTCP"), "it sends and takes on two clocks of its own; a probe drives one"},
};

// Every device class's probe, by class.
const TProbeMakers& RunTimeProbes() {
  static const TProbeMakers makers = [] {
    TProbeMakers all;
    AddLibraryProbes(all);
    AddSerialProbes(all);
    AddRegcardsProbes(all);
    AddPmdProbes(all);
    AddMeilProbes(all);
    AddUartProbes(all);
    AddKolterProbes(all);
    AddElvusbProbes(all);
    AddLabjackProbes(all);
    AddHidProbes(all);
    AddMediaProbes(all);
    AddMakersProbes(all);
    return all;
  }();
  return makers;
}

// The classes of the table run side by side in this many groups, each a test of its own.
constexpr int kTableGroups = 12;

class RunTimeDeviceDialogTableGroup : public RunTimeDeviceDialogTable,
                                      public testing::WithParamInterface<int> {};

// Whether a component's value is the value a probe expects, within its tolerance and a
// millionth of either: a reading in nanofarads is no 0.
bool ProbeValueMatches(Extended shown, Extended expected, Extended tolerance) {
  return std::abs(double(shown - expected)) <=
         std::max(double(tolerance),
                  1e-6 * std::max(std::abs(double(shown)), std::abs(double(expected))));
}

// The registered classes of group `group`.
QStringList TableGroupClasses(const QStringList& classes, int group) {
  const auto first = qsizetype(classes.size() * group / kTableGroups);
  const auto end = qsizetype(classes.size() * (group + 1) / kTableGroups);
  return classes.mid(first, end - first);
}

}  // namespace

// Every registered class either has a probe or is listed with the reason it has none, and only
// registered classes are listed.
TEST_F(RunTimeDeviceDialogTable, EveryDeviceClassHasAProbeOrTheReasonItHasNone) {
  const QStringList classes = DeviceClasses().Names();
  for (const auto& [cls, reason] : kUnprobedClasses) {
    EXPECT_TRUE(classes.contains(cls)) << cls.toStdString() << " is not registered";
    EXPECT_FALSE(RunTimeProbes().contains(cls)) << cls.toStdString() << " has a probe";
  }
  for (const auto& [cls, maker] : RunTimeProbes())
    EXPECT_TRUE(classes.contains(cls)) << cls.toStdString() << " has a probe but no class";
  for (const QString& cls : classes)
    EXPECT_TRUE(RunTimeProbes().contains(cls) || kUnprobedClasses.contains(cls))
        << cls.toStdString() << " has no probe and no reason for none";
  for (const QString& cls : kBoxOnlyClasses + kNoRunTimeRowClasses)
    EXPECT_TRUE(classes.contains(cls)) << cls.toStdString();
}

// Every registered device class, its dialog's "Zur Laufzeit einstellbar" ticked, during a run
// through the front panel's configuration button and the configuration tree: its dialog
// confirmed unchanged; cancelled after every row the user can change was moved; the tree closed
// untouched; and the dialog confirmed with a setting changed (the probe's, or every row moved).
// Each leaves the device's pins, their values and texts, and the component's outputs as the run
// had them, right after the configuration and, for a class without a probe whose pins stand
// still from cycle to cycle, after a cycle; no row acts on the pins during a run (while the dialog is open nor
// on OK); the run goes on. A class with a probe then still exchanges with its simulator, fake
// or peer after each: a new value the simulator gives reaches the component's output, and a new
// value the circuit drives reaches the simulator; the changed setting is in effect at the next
// exchange. A new reading is never 0 (what a start or restart leaves), the device's last one, or
// what a device shows already, and a value driven is never one the simulator holds: only a
// working exchange brings it. A class whose driver shares something with others of its kind
// runs two devices, only the first configured: the second exchanges as well after each, and
// each then keeps its own reading, which differs from the other's. A class without a probe
// has a value and a text put on each pin instead. The same, confirmed and cancelled, for every
// setting that gives the device other pins, set between runs through its dialog: every entry
// of a row the run holds still (a kind, a mode, a direction, a channel count at its lowest and
// highest) and of a list whose next or last entry changes the pins (a model). One class at a
// time: a device that waits in its exchange runs whole cycles of the others.
TEST_P(RunTimeDeviceDialogTableGroup, EveryDeviceKeepsItsPinsAndValuesThroughItsDialogDuringARun) {
  TForm1& form = Launch();
  Frontplatte->Options.InternalBtn = true;
  form.cbSpeed->setCurrentIndex(1);  // a cycle per timer tick, events in between
  TPlatine& sheet = *form.CurrentSheet;
  const QStringList all = DeviceClasses().Names();
  ASSERT_GT(all.size(), 100);
  for (const QString& cls : TableGroupClasses(all, GetParam())) {
    SCOPED_TRACE(cls.toStdString());
    FBoxes.clear();
    std::optional<TRunTimeProbe> probe;
    if (auto maker = RunTimeProbes().find(cls); maker != RunTimeProbes().end())
      probe = maker->second(*this);
    const int32_t pairs = probe && probe->Shares ? 2 : 1;
    TDraft draft(1400, 30);
    for (int32_t k = 0; k < pairs; ++k) {
      std::unique_ptr<TIOInterface> device = NewDevice(cls);
      // An OPC client runs only with a server.
      if (auto* opc = dynamic_cast<TOPC_DA2_Client*>(device.get())) opc->ProgID = kFakeOpcServer;
      if (probe && probe->Place) probe->Place(*device, k);
      TBTHardware* raw = draft.AddHardware(std::move(device), {2000, 600 + 4000 * k}, k + 1);
      // The circuit's value for the device to write, from a fixed value the test sets; the
      // device's exchange clock.
      if (probe && probe->Written >= 0) {
        ASSERT_LT(probe->Written, raw->Inputs.Count());
        draft.Wire(draft.AddFixed({200, 600 + 4000 * k}, 0, k + 1)->Outputs[TBTFest::OutValue],
                   raw->Inputs[probe->Written]);
      }
      if (probe && probe->Clock >= 0) {
        ASSERT_LT(probe->Clock, raw->Inputs.Count());
        draft.Wire(draft.Add("TBTTaktgeber", {200, 2000 + 4000 * k}, k + 1)->Outputs[0],
                   raw->Inputs[probe->Clock]);
      }
      if (probe && probe->Give && !probe->Passed) {
        for (const int32_t shown : probe->ReadingBits.empty() ? std::vector{probe->Reading}
                                                               : probe->ReadingBits)
          ASSERT_TRUE(shown >= 0 && shown < raw->Outputs.Count()) << "no output " << shown;
      }
    }
    draft.PasteInto(sheet);
    // The pasted circuit follows the pointer until a click puts it down.
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(300, 300));
    ASSERT_EQ(sheet.EditMode, 1);
    std::vector<TBTHardware*> devices(size_t(pairs), nullptr);
    for (TBTHardware* placed : All<TBTHardware>(sheet, "TBTHardware"))
      devices.at(size_t(placed->Number - 1)) = placed;
    std::vector<TBTFest*> written(size_t(pairs), nullptr);
    for (TBTFest* fixed : All<TBTFest>(sheet, "TBTFest")) written.at(size_t(fixed->Number - 1)) = fixed;
    TBTHardware* hw = devices[0];
    ASSERT_TRUE(hw);
    // Confirmed as placed, with its run-time row ticked: a device whose pins follow the hardware
    // found takes them now.
    std::vector<TRowChoices> rows;
    bool dialogShown = false;
    for (TBTHardware* each : devices)
      EditAny(*each, [&, each](QDialog* dialog) {
        dialogShown = true;
        if (auto* d = dynamic_cast<TDefault_Dlg*>(dialog)) {
          if (!SetRow(*d, QStringLiteral("Zur Laufzeit einstellbar"), 1))
            ADD_FAILURE() << "no run-time row";
          if (each == hw) rows = RowChoices(*d);
          return d->OKBtn->click();
        }
        bool ticked = false;
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
          if (box->isVisible() && box->text().remove(QLatin1Char('&')).contains(QStringLiteral("Laufzeit"))) {
            if (!box->isChecked()) box->click();
            ticked = true;
          }
        EXPECT_EQ(ticked, !kNoRunTimeRowClasses.contains(cls)) << "a run-time check box";
        if (QPushButton* button = DialogButton(*dialog, QStringLiteral("OK"))) button->click();
        else dialog->reject();
      });
    EXPECT_EQ(dialogShown, !kBoxOnlyClasses.contains(cls)) << "a dialog, or a box only";
    if (!dialogShown || kNoRunTimeRowClasses.contains(cls))
      for (TBTHardware* each : devices) each->RuntimeAdjustable = true;
    EXPECT_TRUE(hw->RuntimeAdjustable) << "the run-time row was not taken";
    QStringList heldRows;  // the rows the run holds still
    int32_t given = 0;     // the probe's readings and writings so far
    // The reading each device showed last.
    std::vector<std::optional<Extended>> lastReading(static_cast<size_t>(pairs));
    // A run as the device stands; its dialog's last answer changes the probe's setting or moves
    // every row, or, with `back`, sets that row back to what the device was placed with, which
    // gives other pins.
    const auto runWith = [&](const std::string& setting, const TRowChoices* back) {
      SCOPED_TRACE(setting);
      form.StartSimulation();
      if (!SimRunning) {
        ADD_FAILURE() << "the run did not start: " << FBoxes.join(QLatin1Char('\n')).toStdString();
        return;
      }
      const bool probed = probe && !back;
      // Whether value v is one only a working exchange can bring to device k now: not 0, which
      // a start or restart puts on the pins, not its last reading, and not what it or the other
      // device of a pair shows.
      const auto onlyAnExchangeBrings = [&](int32_t k, Extended v) {
        const auto same = [&](Extended a) { return ProbeValueMatches(a, v, probe->Tolerance); };
        if (same(0) || (lastReading[size_t(k)] && same(*lastReading[size_t(k)]))) return false;
        for (const TBTHardware* each : devices)
          if (same(ProbeShown(*each, *probe))) return false;
        return true;
      };
      // Whether n gives device k a reading and a value to write that only a working exchange
      // brings: a reading its device does not show yet nor passed on already, a value its
      // simulator does not hold from it yet.
      const auto fresh = [&](int32_t k, int32_t n) {
        const TRunTimeProbe& p = *probe;
        if (p.Give && (p.Passed ? p.Passed(k, n) : !onlyAnExchangeBrings(k, p.Expected(n))))
          return false;
        if (p.Written < 0) return true;
        const std::optional<Extended> got = p.Received(k);
        return !got || !ProbeValueMatches(*got, p.Drive(n), p.Tolerance);
      };
      // Device k exchanges with its simulator: a new reading comes to show on the component's
      // output, and a new value the circuit drives comes to the simulator.
      const auto exchanges = [&](const std::string& after, int32_t k) {
        const TRunTimeProbe& p = *probe;
        int32_t n = given + 1;
        while (!fresh(k, n) && n < given + 100) ++n;
        if (!fresh(k, n)) {
          ADD_FAILURE() << after << ": the probe gives device " << k + 1
                        << " no reading or value that only a working exchange brings";
          return;
        }
        given = n;
        TBTHardware& device = *devices[size_t(k)];
        if (p.Give && p.Passed) {
          p.Give(k, n);
          if (!QTest::qWaitFor([&] { return p.Passed(k, n); }, 5000))
            ADD_FAILURE() << after << ": device " << k + 1 << " did not pass reading " << n
                          << " on";
        } else if (p.Give) {
          p.Give(k, n);
          const Extended expected = p.Expected(n);
          lastReading[size_t(k)] = expected;
          const auto shows = [&] {
            return ProbeValueMatches(ProbeShown(device, p), expected, p.Tolerance);
          };
          if (!QTest::qWaitFor(shows, 5000))
            ADD_FAILURE() << after << ": device " << k + 1 << " shows "
                          << double(ProbeShown(device, p)) << ", not the new reading "
                          << double(expected);
        }
        if (p.Written < 0) return;
        const Extended driven = p.Drive(n);
        TBTFest& fixed = *written[size_t(k)];
        fixed.Value = driven;
        fixed.Outputs[TBTFest::OutValue].Value = driven;
        const auto received = [&] {
          const std::optional<Extended> got = p.Received(k);
          return got && ProbeValueMatches(*got, driven, p.Tolerance);
        };
        if (!QTest::qWaitFor(received, 5000)) {
          const std::optional<Extended> got = p.Received(k);
          ADD_FAILURE() << after << ": device " << k + 1 << " did not write " << double(driven)
                        << "; the simulator got " << (got ? std::to_string(double(*got)) : "nothing");
        }
      };
      // Each device exchanges, the second of a pair first; then, a few cycles on, each still
      // shows its own reading, which the other's differs from: a device that reads the other's
      // board, or a simulator that answers both alike, shows the other's.
      const auto allExchange = [&](const std::string& after) {
        if (!probed) return;
        for (int32_t k = pairs; k-- > 0;) exchanges(after, k);
        if (pairs < 2 || !probe->Give || probe->Passed) return;
        Cycles(form, 3);
        for (int32_t k = 0; k < pairs; ++k) {
          const Extended shown = ProbeShown(*devices[size_t(k)], *probe);
          if (lastReading[size_t(k)] &&
              !ProbeValueMatches(shown, *lastReading[size_t(k)], probe->Tolerance))
            ADD_FAILURE() << after << ": device " << k + 1 << " shows " << double(shown)
                          << " once both exchanged, not its reading "
                          << double(*lastReading[size_t(k)]);
        }
      };
      // A device the test's circuit clocks changes its pins with every edge (its clock, busy
      // and results), and one with a simulator behind it in a run without the probe reads the
      // simulator over the values put on its pins: only their pins are checked.
      const bool pinsOnly = probe && (back || probe->Clock >= 0);
      // What the hardware gave: with a probe, a reading of the simulator and a value the circuit
      // wrote; else a value and a text of its own on every pin. A cycle puts them on the
      // component's outputs, and a second one tells whether they stand still.
      if (probed) {
        allExchange("at the start");
      } else {
        Extended value = 1.25;
        for (auto& port : hw->Device->Ports)
          for (auto& pin : port->Pins) {
            pin->SetValue(value += 0.5);
            pin->StringValue = QStringLiteral("Text %1").arg(double(value));
          }
      }
      Cycles(form, 1);
      const TDeviceState firstCycle = TDeviceState::Of(*hw);
      Cycles(form, 1);
      TDeviceState held = TDeviceState::Of(*hw);
      // A device that exchanges with its simulator moves on from cycle to cycle (a converter
      // reads its channels in turn): what it reads next is the probe's to check.
      const bool standing = held == firstCycle && !pinsOnly && !probed;

      std::vector<std::string> faults;
      // What each answer must leave: the pins as the run had them, with their values and texts
      // (`values`), or the same pins.
      const auto check = [&](const std::string& after, bool values) {
        const TDeviceState now = TDeviceState::Of(*hw);
        if (values && !pinsOnly ? !(now == held) : !now.SamePins(held))
          faults.push_back(after + ": " + now.Describe() + "\n  was " + held.Describe());
      };
      // The same right after the configuration and after a cycle; then the devices exchange.
      const auto checkAfterCycle = [&](const std::string& after) {
        check(after, true);
        Cycles(form, 1);
        if (standing) check(after + ", after a cycle", true);
        allExchange(after);
        held = TDeviceState::Of(*hw);
      };
      const auto ok = [](QDialog* dialog) {
        if (QPushButton* button = DialogButton(*dialog, QStringLiteral("OK"))) button->click();
        else ADD_FAILURE() << "no OK button";
      };
      // Confirmed unchanged; the rows it offers between runs that it holds still now are noted.
      const auto unchanged = [&](QDialog* dialog) {
        if (auto* d = dynamic_cast<TDefault_Dlg*>(dialog))
          for (const TRowChoices& row : rows)
            if (!RowControl(*d, row.Caption)) heldRows << row.Caption;
        ok(dialog);
      };
      const auto moveAll = [&](QDialog* dialog) {
        if (auto* d = dynamic_cast<TDefault_Dlg*>(dialog))
          MoveEveryRow(*d, [&](const QString& caption) {
            if (!TDeviceState::Of(*hw).SameShape(held))
              faults.push_back("the row \"" + caption.toStdString() +
                               "\" changed the pins while the dialog is open");
          });
      };
      // The operator opens the configuration from the front panel; `inTree` acts in the tree,
      // which is then closed.
      const auto configure = [&](const std::function<void(TObjektliste&)>& inTree) {
        auto tree = WhenModal<TObjektliste>([&](TObjektliste* t) {
          inTree(*t);
          t->Button1->click();
        });
        Frontplatte->InternalBtn->click();
        EXPECT_TRUE(*tree) << "no configuration tree";
      };
      // The device's dialog opened from the tree and answered, for the act `act`: a class with
      // a dialog shows it, one without shows only a box.
      const auto answerInTree = [&](TObjektliste& t, const std::string& act,
                                    const std::function<void(QDialog*)>& answer) {
        EXPECT_EQ(OpenAnyFromTree(t, *hw, answer), !kBoxOnlyClasses.contains(cls))
            << act << ": a dialog from the tree, or a box only";
      };
      configure([&](TObjektliste& t) {
        answerInTree(t, "OK", unchanged);
        check("OK", true);
      });
      checkAfterCycle("the configuration closed after OK");
      configure([&](TObjektliste& t) {
        answerInTree(t, "Cancel", [&](QDialog* dialog) {
          moveAll(dialog);
          if (QPushButton* button = DialogButton(*dialog, QStringLiteral("Abbrechen")))
            button->click();
          else
            ADD_FAILURE() << "no Cancel button";
        });
        check("Cancel", true);
      });
      checkAfterCycle("the configuration closed after Cancel");
      configure([](TObjektliste&) {});
      checkAfterCycle("the configuration closed untouched");
      const std::string change =
          back     ? "OK with the row set back"
          : probed ? "OK with \"" + probe->Row.toStdString() + "\" set to " +
                         (probe->RowText.isEmpty() ? std::to_string(probe->RowValue)
                                                   : probe->RowText.toStdString())
                   : "OK with every row moved";
      configure([&](TObjektliste& t) {
        answerInTree(t, change, [&](QDialog* dialog) {
          auto* d = dynamic_cast<TDefault_Dlg*>(dialog);
          if (back) {
            if (d) SetRow(*d, back->Caption, back->Shown);
          } else if (probed) {
            const bool changed =
                probe->ChangeInForm
                    ? probe->ChangeInForm(*dialog)
                    : d && (probe->RowText.isEmpty() ? SetRow(*d, probe->Row, probe->RowValue)
                                                     : TypeIntoRow(*d, probe->Row, probe->RowText));
            if (!changed)
              ADD_FAILURE() << "no row \"" << probe->Row.toStdString() << "\" to change";
          } else {
            moveAll(dialog);
          }
          ok(dialog);
        });
        check(change, false);
      });
      check(change + ", the configuration closed", false);
      if (probed) {
        allExchange(change);
        EXPECT_TRUE(QTest::qWaitFor([&] { return probe->InEffect(0); }, 5000))
            << "\"" << probe->Row.toStdString() << "\" is not in effect";
      }
      for (TBTHardware* each : devices) {
        EXPECT_EQ(each->Device->OutputPinCount + each->Device->ClockInputs(), each->Inputs.Count());
        EXPECT_EQ(each->Device->InputPinCount(), each->Outputs.Count());
      }
      for (const std::string& fault : faults) ADD_FAILURE() << fault;
      Cycles(form, 1);
      EXPECT_TRUE(SimRunning) << "the run did not go on";
      StopRun(form);
    };
    runWith("as placed", nullptr);
    // Each row's settings that give the device other pins than it was placed with, each count
    // and direction of pins once (a name alone keeps the pin).
    const TDeviceState placed = TDeviceState::Of(*hw);
    const auto directions = [](const TDeviceState& state) {
      std::vector<std::vector<uint8_t>> ports{{uint8_t(state.Inputs)}};
      for (const auto& pins : state.Ports) {
        auto& port = ports.emplace_back();
        for (const auto& pin : pins) port.push_back(pin.Direction);
      }
      return ports;
    };
    std::vector<std::vector<std::vector<uint8_t>>> run{directions(placed)};
    const auto otherPins = [&placed, hw] { return !TDeviceState::Of(*hw).SamePins(placed); };
    // The rest of the circuit goes: another pin count would leave its wires at pins that are
    // gone.
    sheet.SelectAll(true);
    for (auto& object : sheet.Objects)
      if (auto* stub = dynamic_cast<TSegment*>(object.get()); object.get() == hw || (stub && stub->Owner == hw))
        object->Selected = false;
    sheet.DeleteSelection();
    devices.resize(1);
    for (const TRowChoices& row : rows) {
      std::vector<int> tried = row.Others;
      if (!heldRows.contains(row.Caption)) {
        if (!row.List) continue;
        tried = {row.Others.front(), row.Others.back()};
        bool changes = false;
        for (const int other : tried) {
          Choose(*hw, row.Caption, other);
          changes = changes || otherPins();
        }
        if (!changes) tried.clear();
        else tried = row.Others;
      }
      for (const int choice : tried) {
        Choose(*hw, row.Caption, choice);
        const auto now = directions(TDeviceState::Of(*hw));
        if (std::find(run.begin(), run.end(), now) != run.end()) continue;
        run.push_back(now);
        runWith(QStringLiteral("\"%1\" set to %2").arg(row.Caption).arg(choice).toStdString(),
                &row);
      }
      Choose(*hw, row.Caption, row.Shown);
      EXPECT_FALSE(otherPins()) << "\"" << row.Caption.toStdString() << "\" set back";
    }
    sheet.SelectAll(true);
    sheet.DeleteSelection();
  }
  QuitWithoutSaving();
}

INSTANTIATE_TEST_SUITE_P(ClassGroups, RunTimeDeviceDialogTableGroup,
                         testing::Range(0, kTableGroups));
