// ELV's USB converters (UAD 8, UDA 7, UIO88) against the fake FTDI library with scripted
// converters: selection among the connected converters, the frames written and answered, the
// escaped bytes, answers split over reads, the retry when an answer never comes, and the stop
// when a converter hangs or is pulled out.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "core/property_dialog.h"
#include "drivers/ports_hid/elv_usb.h"
#include "platform/dynlib.h"
#include "platform/ftdi_library.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/drivers/vendor_library_fixture.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/fake_control.h"

namespace {

// A failure as the run says it: the device's component named first ("ELV-UAD 8 (UAD8-1): ...").
QString Named(TDeviceHarness& h, const QString& what) {
  TBTHardware& hw = h.Hardware();
  return hw.GetUserText() + QStringLiteral(" (") + hw.Prefix + QString::number(hw.Number) +
         QStringLiteral("): ") + what;
}

class ElvUsb : public SystemLibraryTest {
 protected:
  ElvUsb() : SystemLibraryTest("ftdi/", "libftdi1.so.2", LoadFtdiLibrary, UnloadFtdiLibrary) {}

  void Connect(std::initializer_list<const char*> converters) {
    for (const char* c : converters) Fake->ScriptText("ftdi_device", c);
  }
  void Answer(const char* serial, const char* bytes) {
    Fake->ScriptText((std::string("ftdi_read:") + serial).c_str(), bytes);
  }
  // The logged calls since the last look, without the ones that only set the latency.
  QStringList Taken() {
    QStringList calls;
    const QStringList all = Fake->Calls();
    for (qsizetype i = FSeen; i < all.size(); ++i)
      if (!all[i].startsWith(QStringLiteral("ftdi_set_latency"))) calls << all[i];
    FSeen = all.size();
    return calls;
  }
  static QString Write(const char* serial, const char* hex) {
    return QStringLiteral("ftdi_write_data(\"%1\",\"%2\")").arg(serial, hex);
  }
  // A UAD 8 request: what waits from earlier ones is dropped first.
  static QStringList Request(const char* serial, int channel) {
    return {QStringLiteral("ftdi_tciflush(\"%1\")").arg(serial), Again(serial, channel)};
  }
  // The same request asked again while its answer is owed: what has come of it stays.
  static QString Again(const char* serial, int channel) {
    return Write(serial, QStringLiteral("02 3%1 03").arg(channel).toLatin1().constData());
  }

 private:
  qsizetype FSeen = 0;
};

constexpr const char* kUad8A = "f068|ELV USB-AD-Wandler|UA1";
constexpr const char* kUad8B = "f068|ELV USB-AD-Wandler|UA2";
constexpr const char* kOther = "6001|FT232R USB UART|X1";

}  // namespace

TEST_F(ElvUsb, Uad8ListsItsConvertersAndPollsChannelByChannel) {
  Connect({kOther, kUad8A, kUad8B});
  TDeviceHarness h(QStringLiteral("TUAD8"));
  auto& uad = h.DeviceAs<TUAD8>();
  EXPECT_EQ(uad.Praefix(), "UAD8-");
  ASSERT_EQ(uad.Pins.size(), 8u);
  EXPECT_EQ(uad.Pins[2]->Name, "AD2");
  EXPECT_EQ(uad.Pins[2]->Description, "AD 2");
  EXPECT_EQ(double(uad.Pins[2]->Max), 2.5);
  // The dialog lists both converters by their place among all; the second is chosen.
  h.Configure([](TDefault_Dlg* d) {
    auto* row = dynamic_cast<TComboProp*>(d->Props->Props[0].get());
    ASSERT_TRUE(row);
    QComboBox* box = row->Ed()->Combo;
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(1), "ELV-UAD 8 #2");
    EXPECT_EQ(box->itemText(2), "ELV-UAD 8 #3");
    box->setCurrentIndex(2);
    d->OKBtn->click();
  });
  EXPECT_EQ(uad.BaseAddress, 2);

  h.Start();
  EXPECT_EQ(Taken(), (QStringList{"ftdi_usb_open_dev(\"UA2\")", "ftdi_set_baudrate(\"UA2\",38400)",
                                  "ftdi_set_line_property(\"UA2\",8,0,2)",
                                  Write("UA2", "02 6B 2F 03")}));
  // Request, answer; a garbled answer is dropped and the next channel asked; an answer that is
  // not four decimal digits counts as garbled.
  struct Step {
    const char* Answer;  // nullptr: a request cycle
    QStringList Calls;
  };
  const std::vector<Step> steps = {
      {nullptr, Request("UA2", 1)},
      {"02 31 32 33 34 03", {}},
      {nullptr, Request("UA2", 2)},
      {"02 30 30 03 31 32", {}},  // ETX misplaced
      {nullptr, Request("UA2", 3)},
      {"02 30 32 35 30 03", {}},
      {nullptr, Request("UA2", 4)},
      {"02 30 2D 35 30 03", {}},  // "0-50"
      {nullptr, Request("UA2", 5)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Answer ? s.Answer : "request");
    if (s.Answer) Answer("UA2", s.Answer);
    h.Exchange();
    QStringList calls = Taken();
    calls.removeIf([](const QString& c) { return c.startsWith(QStringLiteral("ftdi_read")); });
    EXPECT_EQ(calls, s.Calls);
  }
  EXPECT_NEAR(double(h.DeviceInput(0)), 1.234, 1e-12);
  EXPECT_EQ(h.DeviceInput(1), 0.0L);
  EXPECT_NEAR(double(h.DeviceInput(2)), 0.25, 1e-12);
  EXPECT_EQ(h.DeviceInput(3), 0.0L);

  // Channel 5's answer never comes: the request stays pending for two seconds, then goes again.
  h.Exchange();
  EXPECT_EQ(Taken(), QStringList());
  TComponentBench::Advance(2000);
  h.Exchange();
  EXPECT_EQ(Taken(), QStringList{Again("UA2", 5)});
  h.Stop();
  EXPECT_EQ(Taken(), QStringList{"ftdi_usb_close(\"UA2\")"});

  // The selection is kept as "Device" in the INI.
  TIniSection ini(QStringLiteral("s"));
  ini.Save(uad);
  EXPECT_EQ(ini.Text("Device"), "0002");
}

TEST_F(ElvUsb, Uad8TakesAnAnswerWholeBeforeItAsksTheNextChannel) {
  Connect({kUad8A});
  TDeviceHarness h(QStringLiteral("TUAD8"));
  h.Device().BaseAddress = 1;
  h.Start();
  Taken();
  // Half an answer, and its rest never comes: the channel is not asked again until two seconds
  // have passed, the half kept as its rest may still come; the next answer begun shows the rest
  // lost, and counts whole.
  h.Exchange();
  Fake->ScriptText("ftdi_read:UA1", "02 30 39");
  h.Exchange(3);
  EXPECT_EQ(Taken(), Request("UA1", 1));
  TComponentBench::Advance(2000);
  h.Exchange();
  EXPECT_EQ(Taken(), QStringList{Again("UA1", 1)});
  Fake->ScriptText("ftdi_read:UA1", "02 30 38 30 30 03");
  h.Exchange();
  EXPECT_NEAR(double(h.DeviceInput(0)), 0.8, 1e-12);

  // A converter that answers channel k with 0.k00 V, each answer split over two reads, as a
  // 6-byte answer that spans the converter's latency flush arrives: request, first half, second
  // half, and each channel keeps its own value.
  for (int k = 1; k <= 8; ++k)
    Fake->ScriptText("ftdi_answer:UA1",
                     QStringLiteral("02 3%1 03=02 30 3%1|30 30 03").arg(k).toLatin1().constData());
  h.Exchange(3 * 16);
  QStringList requests;
  for (int i = 0; i < 16; ++i) requests += Request("UA1", (i + 1) % 8 + 1);  // from channel 2 on
  EXPECT_EQ(Taken(), requests);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(double(h.DeviceInput(i)), (i + 1) / 10.0, 1e-12) << i;
  h.Stop();
}

TEST_F(ElvUsb, Uad8WithoutItsConverterDoesNothing) {
  Connect({kUad8A});
  TDeviceHarness h(QStringLiteral("TUAD8"));
  h.Device().BaseAddress = 2;  // no second converter
  h.Start();
  h.Exchange(3);
  h.Stop();
  EXPECT_EQ(Taken(), QStringList());
}

TEST_F(ElvUsb, Uda7SendsEachChangedChannelInItsTurnWithEscapedBytes) {
  Connect({"f069|ELV USB-DA-Wandler|UD1"});
  TDeviceHarness h(QStringLiteral("TUDA7"));
  auto& uda = h.DeviceAs<TUDA7>();
  ASSERT_EQ(uda.Pins.size(), 8u);
  EXPECT_EQ(uda.Pins[7]->Name, "DA7");
  EXPECT_EQ(double(uda.Pins[7]->Max), 2.55);
  uda.BaseAddress = 1;
  for (int i = 0; i < 8; ++i) h.Bench.Set(i, 1.0);
  h.Start();
  EXPECT_EQ(Taken(), (QStringList{"ftdi_usb_open_dev(\"UD1\")", "ftdi_set_baudrate(\"UD1\",19200)",
                                  "ftdi_set_line_property(\"UD1\",8,0,2)"}));
  // After the start every channel goes once, beginning with channel 2.
  h.Exchange(8);
  const QStringList first = Taken();
  ASSERT_EQ(first.size(), 8);
  EXPECT_EQ(first[0], Write("UD1", "02 32 64 03"));
  EXPECT_EQ(first[7], Write("UD1", "02 31 64 03"));
  h.Exchange(8);
  EXPECT_EQ(Taken(), QStringList()) << "unchanged values are not sent again";

  struct Case {
    Extended Value;
    const char* Frame;  // on channel 2
  };
  for (const Case& c : {Case{0.05L, "02 32 05 15 03"}, Case{3.0L, "02 32 FF 03"},
                        Case{-1.0L, "02 32 00 03"}, Case{0.004L, "02 32 00 03"},
                        Case{1.27L, "02 32 7F 03"}}) {
    h.Bench.Set(1, c.Value);
    h.Exchange(8);
    EXPECT_EQ(Taken(), QStringList{Write("UD1", c.Frame)}) << double(c.Value);
  }
  // A value that went away and came back between two turns is not sent.
  h.Exchange(1);  // channel 2's turn
  h.Bench.Set(1, 2.0);
  h.Exchange(3);
  h.Bench.Set(1, 1.27L);
  h.Exchange(5);
  EXPECT_EQ(Taken(), QStringList());
  h.Stop();
}

TEST_F(ElvUsb, Uio88WritesOutputsOnChangeAndReadsInputsInTurn) {
  Connect({"fb5f|ELV USB-I/O-Interface|IO1", "fb5f|ELV USB-I/O-Interface|IO2"});
  TDeviceHarness h(QStringLiteral("TUIO88"));
  auto& uio = h.DeviceAs<TUIO88>();
  EXPECT_EQ(uio.Pins[0]->Name, "DO0");
  EXPECT_EQ(uio.Pins[8]->Name, "DI0");
  // The dialog offers both; choosing the second makes its serial number the preferred one.
  h.Configure([](TDefault_Dlg* d) {
    auto* row = dynamic_cast<TComboProp*>(d->Props->Props[0].get());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Ed()->Combo->itemText(2), "ELV - UIO88 #2");
    row->Ed()->Combo->setCurrentIndex(2);
    d->OKBtn->click();
  });
  EXPECT_EQ(uio.BaseAddress, 2);
  EXPECT_EQ(uio.PreferredSerial, "IO2");

  // Unplugged and replaced by another: the selected entry opens and becomes the preferred one.
  Fake->Reset();
  Connect({"fb5f|ELV USB-I/O-Interface|IO1", "fb5f|ELV USB-I/O-Interface|IO7"});
  h.Bench.SetBits(0, 8, 0);
  h.Start();
  EXPECT_EQ(uio.PreferredSerial, "IO7");
  EXPECT_EQ(Taken(), (QStringList{"ftdi_usb_open_dev(\"IO7\")", "ftdi_set_baudrate(\"IO7\",9600)",
                                  "ftdi_set_line_property(\"IO7\",8,0,2)",
                                  "ftdi_setflowctrl(\"IO7\",0)", "ftdi_set_event_char(\"IO7\",0,0)",
                                  "ftdi_set_error_char(\"IO7\",0,0)"}));
  // The first turn is the input's request, the second the output's: all low, sent as the
  // first output of the run.
  h.Exchange(2);
  EXPECT_EQ(Taken(), (QStringList{"ftdi_tciflush(\"IO7\")", Write("IO7", "02 49 03"),
                                  Write("IO7", "02 6F 00 03")}));
  h.Bench.SetDigital(0, true).SetDigital(2, true);
  Answer("IO7", "02 49 05 13 03");
  h.Exchange(10);  // five input turns read the answer byte by byte
  QStringList calls = Taken();
  calls.removeIf([](const QString& c) { return c.startsWith(QStringLiteral("ftdi_read")); });
  EXPECT_EQ(calls, QStringList{Write("IO7", "02 6F 05 15 03")});
  for (int i = 0; i < 8; ++i) EXPECT_EQ(h.DeviceInput(i), i < 2 ? 5.0L : 0.0L) << "DI" << i;
  // The next request; its answer never comes: after two seconds it is asked again.
  h.Exchange(2);
  EXPECT_EQ(Taken(), (QStringList{"ftdi_tciflush(\"IO7\")", Write("IO7", "02 49 03")}));
  h.Exchange(2);
  EXPECT_EQ(Taken(), QStringList());
  TComponentBench::Advance(2000);
  h.Exchange(1);
  EXPECT_EQ(Taken(), (QStringList{"ftdi_tciflush(\"IO7\")", Write("IO7", "02 49 03")}));
  h.Stop();

  TIniSection ini(QStringLiteral("s"));
  ini.Save(uio);
  EXPECT_EQ(ini.Text("Prefered_SerialNo"), "IO7");
  auto copy = h.RoundTrip();
  EXPECT_EQ(dynamic_cast<TUIO88&>(*copy->Device).PreferredSerial, "IO7");
}

// Its dialog answered during a run, with the inputs' answer part read: the rest of that answer
// is still taken, not dropped to be asked again two seconds later.
TEST_F(ElvUsb, Uio88DialogDuringARunLeavesTheAnswerOnItsWay) {
  Connect({"fb5f|ELV USB-I/O-Interface|IO1", "fb5f|ELV USB-I/O-Interface|IO2"});
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    TDeviceHarness h(QStringLiteral("TUIO88"));
    auto& uio = h.DeviceAs<TUIO88>();
    uio.BaseAddress = 1;
    uio.PreferredSerial = QStringLiteral("IO1");
    h.Start();
    h.Exchange(2);  // the input's request, then the output's turn
    Answer("IO1", "02 49 81 03");
    h.Exchange(3);  // two bytes of the answer taken
    h.Configure([ok](TDefault_Dlg* d) { (ok ? d->OKBtn : d->Button1)->click(); });
    h.Exchange(4);
    EXPECT_EQ(h.DeviceInput(0), 5.0L) << "DI0";
    EXPECT_EQ(h.DeviceInput(7), 5.0L) << "DI7";
    h.Stop();
  }
}

TEST_F(ElvUsb, Uio88ThatStopsTakingDataEndsItsWriteAndReportsIt) {
  TLanguageGuard english(1);
  const QString error = QStringLiteral("The device does not take data (time-out).");
  Connect({"fb5f|ELV USB-I/O-Interface|IO1"});
  TDeviceHarness h(QStringLiteral("TUIO88"));
  auto& uio = h.DeviceAs<TUIO88>();
  uio.BaseAddress = 1;
  uio.PreferredSerial = QStringLiteral("IO1");
  h.Bench.SetBits(0, 8, 0);
  h.Start();
  h.Exchange(2);  // the first request and an output turn with nothing to send
  Taken();
  // The interface hangs: neither the output frame nor the next request gets through. Each write
  // ends at its limit (the fake stops the test on a write without one) and is the device's
  // error; the output counts as unsent, so the next start sends it.
  Fake->ScriptText("ftdi_stalled", "IO1");
  h.Bench.SetDigital(0, true);
  for (bool outputTurn : {false, true}) {
    uio.InPort().RequestPending = false;  // the input's turn sends a request
    uio.OutputTurn = outputTurn;
    try {
      h.Exchange(1);
      ADD_FAILURE() << "nothing reported, output turn " << outputTurn;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), Named(h, error)) << "output turn " << outputTurn;
    }
  }
  EXPECT_TRUE(uio.OutPort().LastWritten.Due(1)) << "a frame that did not go counts as sent";
  // Each failed write waits its limit, and the read that tells a hang from a pull its own.
  const QString waits[] = {QStringLiteral("usb_timeout(\"IO1\",1000)"),
                           QStringLiteral("usb_timeout(\"IO1\",1)")};
  EXPECT_EQ(Taken(), (QStringList{"ftdi_tciflush(\"IO1\")", Write("IO1", "02 49 03"), waits[0],
                                  waits[1], Write("IO1", "02 6F 01 03"), waits[0], waits[1]}));
  h.Stop();
}

TEST_F(ElvUsb, AConverterThatHangsOrIsPulledOutStopsTheRunWithWhatHappened) {
  struct Converter {
    const char* Class;
    const char* Connected;
    const char* Serial;
    const char* Name;
  };
  const Converter converters[] = {
      {"TUAD8", kUad8A, "UA1", "ELV-UAD 8"},
      {"TUDA7", "f069|ELV USB-DA-Wandler|UD1", "UD1", "ELV-UDA 7"},
      {"TUIO88", "fb5f|ELV USB-I/O-Interface|IO1", "IO1", "ELV-UIO88"},
  };
  struct Fault {
    const char* Script;
    const char* Messages[3];  // German, English, French
  };
  const Fault faults[] = {
      {"ftdi_stalled",
       {"Das Gerät nimmt keine Daten an (Zeitüberschreitung).",
        "The device does not take data (time-out).",
        "L'appareil n'accepte pas de données (délai dépassé)."}},
      {"ftdi_gone",
       {"Das Gerät ist nicht mehr angeschlossen.", "The device is no longer connected.",
        "L'appareil n'est plus connecté."}},
  };
  for (const Converter& c : converters)
    for (const Fault& f : faults)
      for (uint8_t language : {0, 1, 2}) {
        SCOPED_TRACE(std::string(c.Class) + " " + f.Script + " " + std::to_string(language));
        TLanguageGuard guard(language);
        Fake->Reset();
        Connect({c.Connected});
        TDeviceHarness h(QString::fromLatin1(c.Class));
        h.Device().BaseAddress = 1;
        h.Start();
        // Its first exchange writes: the UAD 8's request, the UDA 7's channel 2 (every output
        // goes at a run's first turn), the UIO88's input request.
        Fake->ScriptText(f.Script, c.Serial);
        try {
          h.Exchange();
          ADD_FAILURE() << "nothing reported";
        } catch (const std::runtime_error& e) {
          EXPECT_EQ(h.Device().Name, QLatin1String(c.Name));
          EXPECT_EQ(QString::fromUtf8(e.what()), Named(h, QString::fromUtf8(f.Messages[language])));
        }
        // A hung transfer ends at its limit, not at the library's five seconds.
        QStringList waits = Fake->Calls().filter(QStringLiteral("usb_timeout"));
        if (f.Script == std::string("ftdi_stalled")) {
          ASSERT_FALSE(waits.isEmpty());
          EXPECT_EQ(waits[0], QStringLiteral("usb_timeout(\"%1\",1000)").arg(c.Serial));
        }
        for (const QString& w : waits)
          EXPECT_LE(w.section(QLatin1Char(','), -1).chopped(1).toInt(), 1000) << w.toStdString();
        h.Stop();
        EXPECT_TRUE(Fake->Calls().contains(QStringLiteral("ftdi_usb_close(\"%1\")").arg(c.Serial)));

        // Working again, the next run goes on.
        Fake->Reset();
        Connect({c.Connected});
        h.Start();
        h.Exchange(2);
        EXPECT_FALSE(
            Fake->Calls().filter(QStringLiteral("ftdi_write_data(\"%1\"").arg(c.Serial)).isEmpty());
        h.Stop();
      }

  // The UAD 8 writes at its start already: one hung from the outset fails the start.
  TLanguageGuard german(0);
  Fake->Reset();
  Connect({kUad8A});
  Fake->ScriptText("ftdi_stalled", "UA1");
  TDeviceHarness h(QStringLiteral("TUAD8"));
  h.Device().BaseAddress = 1;
  try {
    h.Start();
    ADD_FAILURE() << "the start reported nothing";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              Named(h, QStringLiteral("Das Gerät nimmt keine Daten an (Zeitüberschreitung).")));
  }
  h.Stop();
  EXPECT_TRUE(Fake->Calls().contains(QStringLiteral("ftdi_usb_close(\"UA1\")")));
}

TEST_F(ElvUsb, Uio88ThatDoesNotOpenIsNotConfigured) {
  Connect({"fb5f|ELV USB-I/O-Interface|IO1"});
  TDeviceHarness h(QStringLiteral("TUIO88"));
  auto& uio = h.DeviceAs<TUIO88>();
  uio.BaseAddress = 1;
  uio.PreferredSerial = QStringLiteral("IO1");
  Fake->Script("ftdi_usb_open_dev", -3);
  h.Start();
  // The preferred one, then the selected one (the same), and no settings.
  EXPECT_EQ(Taken(), (QStringList{"ftdi_usb_open_dev(\"IO1\")", "ftdi_usb_open_dev(\"IO1\")"}));
  h.Exchange(4);
  h.Stop();
  EXPECT_EQ(Taken(), QStringList());
}

TEST_F(ElvUsb, AChosenConverterThatIsUnpluggedStaysChosenUntilAnotherIsPicked) {
  struct Case {
    const char* Class;
    const char* Connected;  // one converter of the kind
    const char* Absent;     // the entry of the stored choice 2
  };
  const Case cases[] = {
      {"TUAD8", kUad8A, "ELV-UAD 8 #2 (nicht angeschlossen)"},
      {"TUDA7", "f069|ELV USB-DA-Wandler|UD1", "ELV-UDA 7 #2 (nicht angeschlossen)"},
      {"TUIO88", "fb5f|ELV USB-I/O-Interface|IO1", "ELV - UIO88 #2 (nicht angeschlossen)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    Fake->Reset();
    Connect({c.Connected});
    TDeviceHarness h(QString::fromLatin1(c.Class));
    ExpectAnAbsentChoiceKeptUntilAnotherIsPicked(h, QString::fromUtf8(c.Absent), [&] {
      TIniSection ini(QStringLiteral("s"));
      ini.Save(h.Device());
      EXPECT_EQ(ini.Text("Device"), "0002");
    });
  }
}
