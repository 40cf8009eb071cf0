// An ELV UAD 8 and a game pad placed in the real main window, each chosen in its dialog from
// the converters and controllers connected, their readings wired to the front panel. The FTDI
// library in the program folder is the fake with one UAD 8 connected; the game pad is SDL's
// virtual joystick. While the run goes, the converter's answers and the pad's button and hat
// reach the panel; a converter that hangs or is pulled out stops the run with its own message,
// and the next run goes again. A slow converter's late answers never land on another channel.
#include <SDL.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "core/property_dialog.h"
#include "drivers/ports_hid/elv_usb.h"
#include "drivers/ports_hid/joystick.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/numeric_displays.h"
#include "platform/dynlib.h"
#include "platform/clock.h"
#include "platform/ftdi_library.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/serial_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/fake_control.h"

namespace {

class UsbConvertersJourney : public TSerialJourneyFixture {
 protected:
  void SetUp() override {
    TSerialJourneyFixture::SetUp();
    UnloadFtdiLibrary();  // a device made earlier may have bound the system's library
    UseFakeLibrary(QStringLiteral("ftdi/libftdi1.so.2"));
    JoystickCount();  // starts SDL's joystick part
    FPadIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 8, 1);
    ASSERT_GE(FPadIndex, 0) << SDL_GetError();
    Pad = SDL_JoystickOpen(FPadIndex);
  }
  void TearDown() override {
    TSerialJourneyFixture::TearDown();
    SDL_JoystickClose(Pad);
    SDL_JoystickDetachVirtual(FPadIndex);
    UnloadFtdiLibrary();
  }

  // Channel k of the UAD 8 UA1 answers 0.k00 V.
  static void AnswerEveryChannel(TFakeControl& ftdi) {
    for (int k = 1; k <= 8; ++k)
      ftdi.ScriptText("ftdi_answer:UA1",
                      QStringLiteral("02 3%1 03=02 30 3%1 30 30 03").arg(k).toLatin1().constData());
  }

  // A UAD 8 picked in its dialog, its channels 1 and 2 on the numeric displays `ad`.
  void PasteUad8(TForm1& form, std::vector<TNumDisplay*>& ad) {
    TDraft d(1500, 40);
    TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TUAD8")), {600, 400});
    d.Wire(DeviceInput(*raw, 0), d.Add("TBTNumDisplay", {3000, 200}, 1)->Inputs[0]);
    d.Wire(DeviceInput(*raw, 1), d.Add("TBTNumDisplay", {3000, 900}, 2)->Inputs[0]);
    TPlatine& sheet = d.PasteInto(*form.CurrentSheet);
    TBTHardware* uad = Device(sheet, "TUAD8");
    ASSERT_TRUE(uad);
    PickInDeviceDialog(*uad, {QStringLiteral("ELV-UAD 8 #1")});
    ad = ElementsByNumber<TNumDisplay>(sheet, "TBTNumDisplay", 2);
  }

  SDL_Joystick* Pad = nullptr;
  int FPadIndex = -1;
};

}  // namespace

TEST_F(UsbConvertersJourney, AUad8ReadingAndAGamePadReachThePanel) {
  TFakeControl ftdi(Folder(), QStringLiteral("libftdi1.so.2"));
  ftdi.ScriptText("ftdi_device", "f068|ELV USB-AD-Wandler|UA1");
  TForm1& form = Launch();

  TDraft d(1500, 40);
  {
    TBTHardware* uad = d.AddHardware(NewDevice(QStringLiteral("TUAD8")), {600, 400});
    TBTHardware* pad = d.AddHardware(NewDevice(QStringLiteral("TGamePad")), {600, 2400}, 2);
    TIOBauteil* volts = d.Add("TBTNumDisplay", {3000, 200}, 1);
    TIOBauteil* pov = d.Add("TBTNumDisplay", {3000, 900}, 2);
    TIOBauteil* button = d.Add("TBTLed", {3000, 1600}, 1);
    d.Wire(DeviceInput(*uad, 0), volts->Inputs[0]);
    d.Wire(DeviceInput(*pad, 10), pov->Inputs[0]);
    d.Wire(DeviceInput(*pad, 11), button->Inputs[0]);
  }
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);
  auto hardware = All<TBTHardware>(sheet, "TBTHardware");
  ASSERT_EQ(hardware.size(), 2u);
  TBTHardware& uad = *hardware[dynamic_cast<TUAD8*>(hardware[0]->Device.get()) ? 0 : 1];
  TBTHardware& pad = *hardware[&uad == hardware[0] ? 1 : 0];
  PickInDeviceDialog(uad, {QStringLiteral("ELV-UAD 8 #1")});
  PickInDeviceDialog(pad, {QStringLiteral("Joystick #%1").arg(FPadIndex + 1)});
  EXPECT_EQ(uad.Device->BaseAddress, 1);
  EXPECT_EQ(pad.Device->BaseAddress, FPadIndex + 1);

  const std::vector<TNumDisplay*> numeric =
      ElementsByNumber<TNumDisplay>(sheet, "TBTNumDisplay", 2);
  TNumDisplay& volts = *numeric[0];
  TNumDisplay& degrees = *numeric[1];
  TPLED& button = ElementOf<TPLED>(All(sheet, "TBTLed").at(0));

  // The converter answers every request with 1.234 V; the pad's buttons 1 and 3 are held (the
  // button word 5 lights the LED) and its hat is pushed right.
  for (int k = 1; k <= 8; ++k)
    ftdi.ScriptText("ftdi_answer:UA1",
                    QStringLiteral("02 3%1 03=02 31 32 33 34 03").arg(k).toLatin1().constData());
  SDL_JoystickSetVirtualButton(Pad, 0, 1);
  SDL_JoystickSetVirtualButton(Pad, 2, 1);
  SDL_JoystickSetVirtualHat(Pad, 0, SDL_HAT_RIGHT);
  StartRun(form);
  EXPECT_TRUE(ftdi.Calls().contains(QStringLiteral("ftdi_write_data(\"UA1\",\"02 6B 2F 03\")")));
  EXPECT_TRUE(Reaches(volts, 1.234));
  EXPECT_TRUE(QTest::qWaitFor([&] { return button.Eingeschaltet; }, 5000));
  EXPECT_TRUE(Reaches(degrees, 90.0));
  SDL_JoystickSetVirtualButton(Pad, 0, 0);  // the word 4 is not high enough
  SDL_JoystickSetVirtualButton(Pad, 2, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !button.Eingeschaltet; }, 5000));
  StopRun(form);
  EXPECT_TRUE(ftdi.Calls().contains(QStringLiteral("ftdi_usb_close(\"UA1\")")));
}

TEST_F(UsbConvertersJourney, AUio88ThatHangsStopsTheRunWithItsErrorAndThenRunsAgain) {
  TFakeControl ftdi(Folder(), QStringLiteral("libftdi1.so.2"));
  ftdi.ScriptText("ftdi_device", "fb5f|ELV USB-I/O-Interface|IO1");
  TForm1& form = Launch();
  TDraft d(1500, 40);
  TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TUIO88")), {600, 400});
  d.Wire(DeviceInput(*raw, 0), d.Add("TBTLed", {3000, 200}, 1)->Inputs[0]);
  TBTHardware* uio = Device(d.PasteInto(*form.CurrentSheet), "TUIO88");
  ASSERT_TRUE(uio);
  PickInDeviceDialog(*uio, {QStringLiteral("ELV - UIO88 #1")});

  // The interface takes no more data: its first request ends at the transfer's limit (the fake
  // stops the test on a write without one) and the run stops with the device's error.
  ftdi.ScriptText("ftdi_stalled", "IO1");
  {
    TDialogScript script;
    script.ExpectMessage(
        QStringLiteral("ELV-UIO88 (%1): Das Gerät nimmt keine Daten an (Zeitüberschreitung).")
            .arg(uio->Prefix + QString::number(uio->Number)),
        IDOK);
    form.cbSpeed->setCurrentIndex(1);
    form.StartSimulation();
    EXPECT_TRUE(QTest::qWaitFor([] { return !SimRunning; }, 5000)) << "the run went on";
  }
  EXPECT_TRUE(ftdi.Calls().contains(QStringLiteral("ftdi_usb_close(\"IO1\")")));
  // Plugged in again, the next run goes.
  ftdi.Reset();
  ftdi.ScriptText("ftdi_device", "fb5f|ELV USB-I/O-Interface|IO1");
  StartRun(form);
  EXPECT_TRUE(ftdi.Calls().contains(QStringLiteral("ftdi_write_data(\"IO1\",\"02 49 03\")")));
  StopRun(form);
  QuitWithoutSaving();
}

TEST_F(UsbConvertersJourney, AUad8WithSplitAnswersFeedsEachChannelAndAPullStopsTheRun) {
  TFakeControl ftdi(Folder(), QStringLiteral("libftdi1.so.2"));
  ftdi.ScriptText("ftdi_device", "f068|ELV USB-AD-Wandler|UA1");
  // Channel k answers 0.k00 V (0.k50 V in the second run), each answer split over two reads.
  auto answerEveryChannel = [&](int hundredths) {
    for (int k = 1; k <= 8; ++k)
      ftdi.ScriptText("ftdi_answer:UA1", QStringLiteral("02 3%1 03=02 30 3%1|3%2 30 03")
                                             .arg(k)
                                             .arg(hundredths)
                                             .toLatin1()
                                             .constData());
  };
  answerEveryChannel(0);
  TForm1& form = Launch();
  std::vector<TNumDisplay*> ad;
  ASSERT_NO_FATAL_FAILURE(PasteUad8(form, ad));

  form.cbSpeed->setCurrentIndex(1);
  StartRun(form);
  EXPECT_TRUE(Reaches(*ad[0], 0.1));
  EXPECT_TRUE(Reaches(*ad[1], 0.2));
  // Pulled out: the next request fails and the run stops, saying so.
  {
    TDialogScript script;
    const TBTHardware* uad = Device(*form.TopSheet, "TUAD8");
    ASSERT_TRUE(uad);
    script.ExpectMessage(QStringLiteral("ELV-UAD 8 (%1): Das Gerät ist nicht mehr angeschlossen.")
                             .arg(uad->Prefix + QString::number(uad->Number)),
                         IDOK);
    ftdi.ScriptText("ftdi_gone", "UA1");
    EXPECT_TRUE(QTest::qWaitFor([] { return !SimRunning; }, 5000)) << "the run went on";
  }
  EXPECT_TRUE(ftdi.Calls().contains(QStringLiteral("ftdi_usb_close(\"UA1\")")));
  // Plugged in again, the next run reads every channel again.
  ftdi.Reset();
  ftdi.ScriptText("ftdi_device", "f068|ELV USB-AD-Wandler|UA1");
  answerEveryChannel(5);
  StartRun(form);
  EXPECT_TRUE(Reaches(*ad[0], 0.15));
  EXPECT_TRUE(Reaches(*ad[1], 0.25));
  StopRun(form);
  QuitWithoutSaving();
}

TEST_F(UsbConvertersJourney, AUad8AnswerLaterThanItsSecondAskLeavesEachChannelOnItsDisplay) {
  TFakeControl ftdi(Folder(), QStringLiteral("libftdi1.so.2"));
  ftdi.ScriptText("ftdi_device", "f068|ELV USB-AD-Wandler|UA1");
  // Channel k answers 0.k00 V at once; channel 1 not at first.
  const auto answerAtOnce = [&](int k) {
    ftdi.ScriptText("ftdi_answer:UA1",
                    QStringLiteral("02 3%1 03=02 30 3%1 30 30 03").arg(k).toLatin1().constData());
  };
  for (int k = 2; k <= 8; ++k) answerAtOnce(k);
  TForm1& form = Launch();
  std::vector<TNumDisplay*> ad;
  ASSERT_NO_FATAL_FAILURE(PasteUad8(form, ad));
  const QString askOne = QStringLiteral("ftdi_write_data(\"UA1\",\"02 31 03\")");
  const auto asked = [&] { return ftdi.Calls().count(askOne); };

  // The two seconds after which the channel is asked again pass on the test's clock.
  TManualClock clock;
  TManualClockGuard guard(clock);
  StartRun(form);
  EXPECT_EQ(asked(), 1) << "channel 1 waits for its answer";
  answerAtOnce(1);
  clock.Advance(2000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked() == 2; }, 5000));
  // The first answer comes after the second ask: one answer too many is on its way.
  ftdi.ScriptText("ftdi_read:UA1", "02 30 31 30 30 03");
  // Two rounds over the eight channels later, each display shows its own channel.
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked() == 4; }, 5000));
  EXPECT_TRUE(Reaches(*ad[0], 0.1));
  EXPECT_TRUE(Reaches(*ad[1], 0.2));
  StopRun(form);
  QuitWithoutSaving();
}

// A slow converter: every answer is on its way until the test lets it arrive, later than the
// next channel would be asked. Channel 1's answer misses its two seconds, so the channel is asked
// again; its two answers then come one after the other, and each later answer one step behind
// its request. Each display shows only its own channel's value throughout, and once the answers
// come at once again the polling goes round as before.
TEST_F(UsbConvertersJourney, AUad8AnswerStillOnItsWayIsNeverTakenForTheNextChannel) {
  TFakeControl ftdi(Folder(), QStringLiteral("libftdi1.so.2"));
  ftdi.ScriptText("ftdi_device", "f068|ELV USB-AD-Wandler|UA1");
  AnswerEveryChannel(ftdi);
  ftdi.ScriptText("ftdi_late:UA1", "on");
  TForm1& form = Launch();
  std::vector<TNumDisplay*> ad;
  ASSERT_NO_FATAL_FAILURE(PasteUad8(form, ad));
  const auto asked = [&](int k) {
    return ftdi.Calls().count(
        QStringLiteral("ftdi_write_data(\"UA1\",\"02 3%1 03\")").arg(k));
  };
  const auto requests = [&] {
    int n = 0;
    for (int k = 1; k <= 8; ++k) n += asked(k);
    return n;
  };
  // What the displays show that belongs to another channel.
  const auto foreign = [&] {
    QString wrong;
    for (int k = 0; k < 2; ++k)
      if (ad[k]->GetNDValue() != 0.0 && ad[k]->GetNDValue() != (k + 1) / 10.0)
        wrong += QStringLiteral("AD%1 shows %2; ").arg(k).arg(ad[k]->GetNDValue());
    return wrong;
  };

  // The two seconds after which the channel is asked again pass on the test's clock.
  TManualClock clock;
  TManualClockGuard guard(clock);
  StartRun(form);
  EXPECT_EQ(asked(1), 1) << "channel 1 waits for its answer";
  clock.Advance(2000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked(1) == 2; }, 5000));
  ftdi.Script("ftdi_arrive:UA1", 1);
  ASSERT_TRUE(Reaches(*ad[0], 0.1));
  // Each further answer arrives after the polling could have gone on by a request: nine of them,
  // round the eight channels to channel 1 again.
  for (int i = 0; i < 9; ++i) {
    const int before = requests();
    Cycles(form, 2);
    ftdi.Script("ftdi_arrive:UA1", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests() > before; }, 5000)) << "answer " << i;
    Cycles(form, 2);
    ASSERT_TRUE(foreign().isEmpty()) << "answer " << i << ": " << foreign().toStdString();
  }
  EXPECT_TRUE(Reaches(*ad[1], 0.2));
  // The answers come at once again: another round.
  ftdi.ScriptText("ftdi_late:UA1", "off");
  const int twice = asked(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked(2) > twice; }, 5000));
  EXPECT_TRUE(foreign().isEmpty()) << foreign().toStdString();
  EXPECT_TRUE(Reaches(*ad[0], 0.1));
  EXPECT_TRUE(Reaches(*ad[1], 0.2));
  StopRun(form);
  QuitWithoutSaving();
}
