// Cards on I/O and printer ports placed in the real main window.
//
// A Kolter PCI digital card: the user makes it a relay card with opto inputs at E000h in its
// dialog; four panel switches drive relays R1..R4 and the first four opto inputs light LEDs. The
// card is a model on the simulated register map, so the test sees the relay word the card
// receives and sets the opto inputs as the wiring would. Saved, opened again with its type and
// address, and the program quits.
//
// A Kolter PCI-COUNTER card whose project an earlier build stored with a base above FF00h, and a
// relay card on a printer port whose printer device refuses every write.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <unistd.h>

#include "core/property_dialog.h"
#include "drivers/ports_hid/kolter_digital.h"
#include "panel/design.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/leds.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/port_io_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/kolter_models.h"

namespace {

class KolterCardJourney : public TPortIoJourney {};
class PrinterRelayJourney : public TPortIoJourney {};

}  // namespace

TEST_F(KolterCardJourney, SwitchesDriveRelaysAndOptoInputsLightLeds) {
  TForm1& form = Launch();

  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteSwitchesAndLeds(
      NewDevice(QStringLiteral("TPCIDigitalkarte")),
      {.Device = {2000, 200}, .Inputs = 16, .Outputs = 16,
       .Switches = 4, .FirstSwitch = {200, 200}, .SwitchPitch = 500,
       .LedWires = 3400, .Leds = 4, .FirstLed = {4000, 200}, .LedPitch = 400},
      hw));
  TPlatine& sheet = *form.CurrentSheet;

  // The user picks the relay card with opto inputs and types its address.
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    for (auto& prop : dialog->Props->Props) {
      if (auto* type = dynamic_cast<TComboProp*>(prop.get()))
        Pick(*type, QStringLiteral("16 REL / 16 OPTO-IN"));
      if (auto* address = dynamic_cast<TEditProp*>(prop.get()))
        address->Ed()->Edit->setText(QStringLiteral("E000"));
    }
  }));
  auto* card = dynamic_cast<kolter_digital::TPCIDigitalkarte*>(hw->Device.get());
  ASSERT_TRUE(card);
  ASSERT_EQ(card->CardType, 2);
  ASSERT_EQ(card->BaseAddress, 0xE000);
  EXPECT_EQ(hw->Device->GetOutputPinName(0), "R1");
  EXPECT_EQ(hw->Outputs.Count(), 16);

  // The panel: the switches in a row, the LEDs below.
  auto label = [](const QString& text, int x, int y, int w = 60) { return Label(text, x, y, w); };
  label(QStringLiteral("Kolter PCI (E000h)"), 12, 8, 200)->Font.Style = fsBold;
  std::vector<TSchalter*> switches = ElementsByNumber<TSchalter>(sheet, "TBTSchalter", 4);
  std::vector<TPLED*> leds = ElementsByNumber<TPLED>(sheet, "TBTLed", 4);
  for (int32_t i = 0; i < 4; ++i) {
    switches[i]->move(20 + i * 70, 36);
    label(QStringLiteral("R%1").arg(i + 1), 20 + i * 70, 90);
    leds[i]->move(20 + i * 70, 124);
    label(QStringLiteral("OI%1").arg(i), 20 + i * 70, 152);
  }
  Frontplatte->resize(320, 250);
  SaveAs(form, Path(QStringLiteral("kolter_card.prj")));

  // The run: each switch closes its relay; an energised opto input (a clear bit) lights its LED.
  TKolterDigitalModel model(0xE000);
  model.Inputs = {0xFF, 0xFF};
  StartRun(form);
  EXPECT_EQ(model.Outputs & 0x000F, 0);
  for (int32_t i = 0; i < 4; ++i) {
    QTest::mouseClick(switches[i], Qt::LeftButton, {}, switches[i]->rect().center());
    Cycles(form, 3);
    EXPECT_EQ(model.Outputs & 0x000F, 1 << i) << "R" << i + 1;
    QTest::mouseClick(switches[i], Qt::LeftButton, {}, switches[i]->rect().center());
    Cycles(form, 3);
  }
  for (int32_t i = 0; i < 4; ++i) {
    model.Inputs[0] = uint8_t(~(1u << i));
    Cycles(form, 3);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(leds[k]->Eingeschaltet, k == i) << "OI" << k;
  }
  StopRun(form);

  // Opened again, the card keeps its type, address and wiring; the program then quits.
  TBTHardware* again = Reopen(form, QStringLiteral("kolter_card.prj"));
  ASSERT_TRUE(again);
  auto* reopened = dynamic_cast<kolter_digital::TPCIDigitalkarte*>(again->Device.get());
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->CardType, 2);
  EXPECT_EQ(reopened->BaseAddress, 0xE000);
  model.Inputs = {0xF7, 0xFF};
  StartRun(form);
  Cycles(form, 3);
  const auto reLeds = All(*form.TopSheet, "TBTLed");
  ASSERT_EQ(reLeds.size(), 4u);
  for (TIOBauteil* c : reLeds)
    EXPECT_EQ(ElementOf<TPLED>(c).Eingeschaltet, c->Number == 4) << "LED " << c->Number;
  StopRun(form);
  QuitWithoutSaving();
}

// Earlier builds stored whatever base the dialog took, FF01h to FFFFh included. Such a project
// opens with the base held to FF00h, the last whose registers end at FFFFh, and the program asks
// whether to save it, since what was opened is no longer what the file holds. Saved, it opens
// again as it is.
TEST_F(KolterCardJourney, ACounterCardStoredAboveFF00hOpensHeldToFF00hAndAsksToBeSaved) {
  TForm1& form = Launch();
  TDraft d(1400, 30);
  d.AddHardware(NewDevice(QStringLiteral("TCounter1")), {2000, 200});
  TBTHardware* hw = Device(d.PasteInto(*form.CurrentSheet));
  ASSERT_TRUE(hw);
  ASSERT_NO_FATAL_FAILURE(TypeAddress(*hw, QStringLiteral("FEDC")));
  ASSERT_EQ(hw->Device->BaseAddress, 0xFEDC);
  const QString project = Path(QStringLiteral("counter.prj"));
  SaveAs(form, project);
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());

  // The base as an earlier build wrote it: in the device's record and in each port's.
  QFile file(project);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  file.close();
  const QByteArray stored("\x04\xDC\xFE\x00\x00", 5), above("\x04\xFF\xFF\x00\x00", 5);
  ASSERT_EQ(bytes.count(stored), 3);
  bytes.replace(stored, above);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
  file.close();

  // File > Open.
  TForm1& again = Launch();
  Open(again, project);
  TBTHardware* held = Device(*again.TopSheet);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->Device->BaseAddress, 0xFF00);
  for (auto& port : held->Device->Ports) EXPECT_EQ(port->BaseAddress, 0xFF00);
  {
    TDialogScript script;
    script.ExpectMessage(kSaveQuestion, IDYES);
    ASSERT_TRUE(Close());
  }
  FForm.reset();
  delete Frontplatte;
  Frontplatte = nullptr;

  TForm1& saved = Launch();
  Open(saved, project);
  ASSERT_TRUE(Device(*saved.TopSheet));
  EXPECT_EQ(Device(*saved.TopSheet)->Device->BaseAddress, 0xFF00);
  EXPECT_FALSE(saved.HasUnsavedChanges());
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
}

// A relay card on a printer port whose device refuses the byte (its reader has gone): the run
// goes on, no box waits for an answer, and the status bar says it once in each run.
TEST_F(PrinterRelayJourney, AWriteThePrinterDeviceRefusesIsSaidInTheStatusBarWhileTheRunGoesOn) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ::close(pipe[0]);
  const QString device = QStringLiteral("/proc/self/fd/%1").arg(pipe[1]);
  WriteFile(QStringLiteral("Settings/SerialPorts.ini"),
            "[Printers]\r\nLPT1=" + device.toLatin1() + "\r\n");
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteSwitchesAndLeds(
      NewDevice(QStringLiteral("TRelaiskarte")),
      {.Device = {2000, 200}, .Inputs = 8, .Outputs = 0,
       .Switches = 1, .FirstSwitch = {200, 200}, .SwitchPitch = 500,
       .LedWires = 3400, .Leds = 0, .FirstLed = {4000, 200}, .LedPitch = 400},
      hw));
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    auto* lpt = dynamic_cast<TComboProp*>(dialog->Props->Props.at(0).get());
    ASSERT_TRUE(lpt);
    Pick(*lpt, QStringLiteral("LPT 1"));
  }));
  ASSERT_EQ(hw->Device->BaseAddress, 1);
  auto* relay1 = ElementsByNumber<TSchalter>(*form.TopSheet, "TBTSchalter", 1).at(0);

  const QString said =
      QStringLiteral("PREL1 LPT-Relaiskarte: Das Relais-Byte konnte nicht auf %1 geschrieben "
                     "werden: Kein Programm liest mehr von diesem Gerät.")
          .arg(device);
  const auto status = [&] { return form.statusBar()->currentMessage(); };
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    TDialogScript none;
    ASSERT_NO_FATAL_FAILURE(StartRun(form));
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == said; }, 5000))
        << status().toStdString();
    // The relay switched: refused again, said no more; the run goes on.
    QTest::mouseClick(relay1, Qt::LeftButton, {}, relay1->rect().center());
    Cycles(form, 20);
    EXPECT_TRUE(SimRunning);
    EXPECT_EQ(status().toStdString(), said.toStdString());
    StopRun(form);
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();
  }
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  ::close(pipe[1]);
}
