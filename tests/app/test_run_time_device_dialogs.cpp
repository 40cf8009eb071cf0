// A device dialog answered during a run, through the front panel's configuration button and the
// configuration tree: the device's pins go on with what the run gave them. Here an ELV SLA1 radio
// receiver on COM 1 (a simulated line that sends only the telegrams the test gives it) sets an
// input only when a telegram comes; a numeric display shows it.
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "io/pin_editor.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/serial_journey.h"
#include "tests/app/user_journey.h"

namespace {

class RunTimeDeviceDialogJourney : public TSerialJourneyFixture {
 protected:
  // Picks `com` in the dialog's COM row.
  static void PickCom(TDefault_Dlg* dialog, const QString& com) {
    for (auto& prop : dialog->Props->Props)
      if (auto* row = dynamic_cast<TComboProp*>(prop.get());
          row && prop->Caption == QStringLiteral("COM")) {
        Pick(*row, com);
        return;
      }
    ADD_FAILURE() << "no COM row";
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
