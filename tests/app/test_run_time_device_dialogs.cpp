// A device dialog answered during a run, through the front panel's configuration button and the
// configuration tree: the device's pins go on with what the run gave them. Here an ELV SLA1 radio
// receiver on COM 1 (a simulated line that sends only the telegrams the test gives it) sets an
// input only when a telegram comes, and a GDM bench meter on COM 1 (simulated, sending unasked)
// whose readings live in its protocol object; numeric displays show them. A meter the dialog
// moves to another line drops the old line's reading.
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <functional>
#include <memory>
#include <vector>

#include "app/library_hooks.h"
#include "drivers/serial/meters/dmm_device.h"
#include "io/connections_dialog.h"
#include "io/pin_editor.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/serial_journey.h"
#include "tests/app/user_journey.h"

namespace {

class RunTimeDeviceDialogJourney : public TSerialJourneyFixture {
 protected:
  // Picks `entry` in the dialog's drop-down row `caption`.
  static void PickIn(TDefault_Dlg* dialog, const QString& caption, const QString& entry) {
    for (auto& prop : dialog->Props->Props)
      if (auto* row = dynamic_cast<TComboProp*>(prop.get()); row && prop->Caption == caption) {
        ASSERT_GE(row->Ed()->Combo->findText(entry), 0) << entry.toStdString();
        Pick(*row, entry);
        return;
      }
    ADD_FAILURE() << "no row " << caption.toStdString();
  }
  static void PickCom(TDefault_Dlg* dialog, const QString& com) {
    PickIn(dialog, QStringLiteral("COM"), com);
  }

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
};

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
