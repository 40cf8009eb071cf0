// The Voltcraft AD-USB 4 and AD-USB 3 against fakes of their controls: one port per cycle in
// turn, the pauses, the module number and what a missing, closed or failing control does.
#include <QPushButton>
#include <QSpinBox>

#include "drivers/ports_hid/ad_usb.h"
#include "tests/drivers/automation_fixture.h"

namespace {

// Both AD-USB classes get a fake control here, so the create line in the log reads "create AD-USB
// 4" or "create AD-USB 3".
class AdUsb : public AutomationDevice {
 protected:
  void SetUp() override {
    AutomationDevice::SetUp();
    Ax.Register<TFakeAdUsb>(kAdUsb4Class, QStringLiteral("AD-USB 4"));
    Ax.Register<TFakeAdUsb>(kAdUsb3Class, QStringLiteral("AD-USB 3"));
  }
  // Every output pin of the new device is driven low, so only the pins a test sets carry a value.
  static std::unique_ptr<TDeviceHarness> Module(const char* className = "TVoltcraft_AD_USB4") {
    return LowDevice(QString::fromLatin1(className));
  }
};

}  // namespace

TEST_F(AdUsb, OnePortPerCycleWithA3MsPauseAfterEachCall) {
  auto h = Module();
  // The module number is the first argument of every call, here i16 7.
  h->Device().BaseAddress = 7;
  h->SetPin(1, 1, -2.5);
  h->SetPin(3, 0, 5);
  // Pins 0 and 7 of port 3 are high (2.6 counts as high), so the digital word is 1 + 128 = 129.
  h->SetPin(3, 7, 2.6);
  h->Start();
  // Each cycle serves one port in turn: the 8 analog inputs, the 2 analog outputs, the digital
  // inputs, then the digital outputs.
  const struct {
    QStringList Calls;
  } cycles[] = {
      {[] {
        QStringList l;
        for (int i = 0; i < 8; ++i) l << QStringLiteral("10 Analog(i16 7, i16 %1)").arg(i);
        return l;
      }()},
      {{"10 SetAnalog(i16 7, i16 0, double 0)", "10 SetAnalog(i16 7, i16 1, double -2.5)"}},
      {{"8 Digital(i16 7)"}},
      {{"8 SetDigital(i16 7, i16 129)"}},
  };
  EXPECT_EQ(Lines(Ax.Log), Lines({"create AD-USB 4", "1 Open(i16 7)"}));
  // Two rounds show that the turn wraps back to port 0 after port 3.
  for (int round = 0; round < 2; ++round)
    for (const auto& cycle : cycles) {
      Ax.Log.clear();
      const uint32_t before = TComponentBench::Clock().TickCount;
      h->Exchange();
      EXPECT_EQ(Lines(Ax.Log), Lines(cycle.Calls));
      // Each call is followed by a 3 ms pause, so port 0's 8 calls move the clock 24 ticks.
      EXPECT_EQ(TComponentBench::Clock().TickCount - before, 3u * uint32_t(cycle.Calls.size()));
    }
  Ax.Log.clear();
  h->Stop();
  EXPECT_TRUE(Ax.Log.isEmpty());  // the AD-USB 4 is only left
}

TEST_F(AdUsb, TheDigitalWordsLow8BitsAreTheInputs) {
  auto h = Module();
  // Bit 8 of 0x1FF is dropped and bits 0 to 7 light all 8 pins of port 2, which the third cycle
  // reads.
  Ax.Answer("Digital", {0x1FF});
  Ax.Answer("Analog", {std::nan(""), -1e308});
  h->Start();
  h->Exchange(3);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(h->PortPin(2, i), 5.0) << i;
  h->Stop();
}

TEST_F(AdUsb, TheAdUsb3UsesItsOwnMembersAndClosesAtStop) {
  auto h = Module("TVoltcraft_AD_USB3");
  EXPECT_EQ(h->Device().Beschriftung(), "Voltcraft AD-USB 3");
  h->Start();
  h->Exchange(4);
  h->Stop();
  EXPECT_EQ(Ax.Log.filter("Analog(").first(), "13 Analog(i16 0, i16 0)");
  EXPECT_EQ(Ax.Log.filter("Digital(").first(), "14 Digital(i16 0)");
  EXPECT_EQ(Ax.Log.last(), "12 Close()");
}

TEST_F(AdUsb, AModuleThatDoesNotOpenStaysStopped) {
  auto h = Module("TVoltcraft_AD_USB3");
  // An answer of 1 to Open leaves the module unopened, and no later cycle calls the control.
  Ax.Answer("Open", {1});
  h->Start();
  h->Exchange(8);
  h->Stop();
  EXPECT_EQ(Lines(Ax.Log), Lines({"create AD-USB 3", "1 Open(i16 0)"}));
  EXPECT_FALSE(h->DeviceAs<TVoltcraft_AD_USB4>().Opened);
}

TEST_F(AdUsb, AFailingCallEndsOnlyThatPortsTurn) {
  auto h = Module();
  // The third Analog call fails, so pin 1 has 1.5, pin 2 keeps 0 and the next cycle still writes
  // port 1.
  Ax.Answer("Analog", {1.5});
  Ax.Fail("Analog", 3);
  h->Start();
  h->Exchange(2);
  EXPECT_EQ(h->PortPin(0, 1), 1.5);
  EXPECT_EQ(h->PortPin(0, 2), 0);
  EXPECT_EQ(Ax.Calls(QStringLiteral("SetAnalog")).size(), 2);
  h->Exchange(3);
  // Three more cycles bring the turn back to port 0, and now pin 7 is read.
  EXPECT_EQ(h->PortPin(0, 7), 1.5);
  h->Stop();
}

TEST_F(AdUsb, ModuleNumbersGoUpTo126) {
  auto h = Module();
  // Typing 127 still gives 126, and that value survives the INI copy and the record round trip.
  for (int typed : {126, 127}) {
    h->Configure([&](TDefault_Dlg* d) {
      QSpinBox* spin = Row<TSpinProp>(d, Translate(QStringLiteral("Gerät")) + " #")->Ed()->Spin;
      EXPECT_EQ(spin->minimum(), 0);
      spin->setValue(typed);
      d->OKBtn->click();
    });
    EXPECT_EQ(h->Device().BaseAddress, 126) << typed;
  }
  TVoltcraft_AD_USB4 other;
  other.Create();
  h->CopyIni(other);
  EXPECT_EQ(other.BaseAddress, 126);
  EXPECT_EQ(h->RoundTrip()->Device->BaseAddress, 126);
}

TEST(AdUsbWithoutControl, WarnsAndCancelsAndStartsNothing) {
  RegisterDriverTestClasses();
  TFakeAutomation ax;
  for (const char* cls : {"TVoltcraft_AD_USB4", "TVoltcraft_AD_USB3"}) {
    TDeviceHarness h(QString::fromLatin1(cls));
    TDialogScript script;
    // With no fake registered, the dialog shows the warning about the missing control, and the
    // test confirms it.
    script.ExpectMessage(kDriverMissing, IDOK);
    EXPECT_EQ(h.Hardware().EditProperties(), 2) << cls;
    h.Start();
    h.Exchange(4);
    h.Stop();
  }
  EXPECT_TRUE(ax.Log.isEmpty());
}
