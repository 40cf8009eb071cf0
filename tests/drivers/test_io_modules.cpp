// The request/answer I/O modules on a COM port: USB I/O 24, ELV IO88, M232, CSI 7002 and
// PC-IO 16, the fischertechnik Intelligent Interface, SIOS and CompuLAB. Frames and line
// settings on a simulated line; answers fed as the module sends them, short, long, stray or
// missing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cerrno>

#include "core/property_dialog.h"
#include "core/run_failure.h"
#include "drivers/serial/elv_modules.h"
#include "drivers/serial/fischertechnik.h"
#include "drivers/serial/relay_cards.h"
#include "drivers/serial/sios.h"
#include "drivers/serial/usb_io24.h"
#include "tests/drivers/module_line.h"

namespace {


// A line that refuses every write, as a USB converter pulled out does.
class TBrokenLine : public TSimulatedLine {
 public:
  int32_t Write(const char*, int32_t) override { return -EIO; }
};

}  // namespace

TEST(UsbIo24, DirectionsOutputsAndOnePolledInputAtATime) {
  TModuleBench<> b(QStringLiteral("TRavar_USB_IO24"), [](TIOInterface& d) {
    dynamic_cast<TRavar_USB_IO24&>(d).Port(1).SetInputPort(false);  // B output
    dynamic_cast<TRavar_USB_IO24&>(d).RebuildPinList();
  });
  ASSERT_EQ(b.Harness.Hardware().InputCount, 8);
  b.Start();
  ExpectLine(b.Line(), 9600, TLineParity::None, TLineStopBits::One);
  EXPECT_EQ(b.Sent(), Hex("2141FF") + Hex("214200") + Hex("2143FF"));

  b.Outputs(0, 8, 0x81);  // B0 and B7
  b.Exchange();
  EXPECT_EQ(b.Sent(), Hex("4281") + "a") << "port B written, port A asked";
  b.Exchange();
  EXPECT_EQ(b.Sent(), QByteArray()) << "B unchanged, A's answer not there";
  b.Feed(Hex("05"));
  b.Exchange();
  EXPECT_EQ(b.InBits(0, 8), 0x05u) << "A0 and A2";
  EXPECT_EQ(b.Sent(), QByteArray());
  b.Exchange();  // B is passed over
  b.Exchange();
  EXPECT_EQ(b.Sent(), "c");
  b.Feed(Hex("0102"));
  b.Exchange();
  EXPECT_EQ(b.InBits(8, 8), 0x01u) << "of two bytes waiting the first answers";
  b.Exchange(2);
  EXPECT_EQ(b.Sent(), "a");
  EXPECT_EQ(b.Line().InQueue(), 0) << "the other is dropped before the next request";

  // After a restart every output is sent again, 0xFF too.
  b.Outputs(0, 8, 0xFF);
  b.Stop();
  b.Start();
  b.Sent();
  b.Exchange();
  EXPECT_EQ(b.Sent(), Hex("42FF") + "a");
}

TEST(UsbIo24, OutputPinsFollowTheOutputPortsAndASilentModuleGivesItsTurnUp) {
  RegisterDriverTestClasses();
  auto device = NewDevice(QStringLiteral("TRavar_USB_IO24"));
  auto& io = dynamic_cast<TRavar_USB_IO24&>(*device);
  for (int outputs = 0; outputs <= 3; ++outputs) {
    for (size_t i = 0; i < 3; ++i) io.DirectionChoice[i] = int32_t(i) < outputs ? 1 : 0;
    io.SetKonfigData();
    EXPECT_EQ(io.OutputPinCount, 8 * outputs);
  }

  TModuleBench<> b(QStringLiteral("TRavar_USB_IO24"));
  b.Start();
  b.Sent();
  b.Exchange();
  EXPECT_EQ(b.Sent(), "a");
  b.Advance(1999);
  b.Exchange();
  EXPECT_EQ(b.Sent(), QByteArray());
  b.Advance(1);
  b.Exchange(2);  // the deadline gives A's request up
  EXPECT_EQ(b.Sent(), "a") << "A is asked again, so that a later answer still answers A";
  b.Advance(2000);
  b.Exchange(2);  // given up twice without an answer: B is asked next
  b.Advance(TSerialRequest::QuietMs);
  b.Exchange();
  EXPECT_EQ(b.Sent(), "b");
  b.Feed(Hex("FF"));
  b.Exchange();
  EXPECT_EQ(b.InBits(8, 8), 0xFFu);
  EXPECT_EQ(b.InBits(0, 8), 0u);
}

TEST(Io88, EscapedOutputFramesAndRepliesInAlternateTurnsWithoutMessages) {
  TModuleBench<> b(QStringLiteral("TIO88"));
  b.Start();
  ExpectLine(b.Line(), 9600, TLineParity::Even, TLineStopBits::One);
  EXPECT_NE(std::find(b.Line().Calls.begin(), b.Line().Calls.end(), "dtr 1"), b.Line().Calls.end());
  struct Case {
    uint32_t Outputs;
    const char* Frame;
  };
  for (const Case& c : {Case{0x02, "026F051203"}, Case{0x06, "026F0603"}, Case{0x05, "026F051503"},
                        Case{0x03, "026F051303"}}) {
    b.Outputs(0, 8, c.Outputs);
    b.Exchange();  // input turn
    EXPECT_EQ(b.Sent(), Hex("024903"));
    bool message = false;
    QTimer::singleShot(0, [&message] { message = true; });
    b.Passes = 0;
    b.Exchange();  // output turn
    EXPECT_EQ(b.Sent(), Hex(c.Frame));
    EXPECT_EQ(b.Passes, 10) << "cycles run during the 10 ms wait";
    EXPECT_FALSE(message) << "but no window message";
    QCoreApplication::processEvents();
  }
  b.Exchange(2);
  EXPECT_EQ(b.Sent(), Hex("024903")) << "an unchanged pattern is not sent";

  struct Reply {
    const char* Bytes;
    uint32_t Inputs;
  };
  const Reply replies[] = {
      {"0249051503", 0x05},            // escaped 5: DI0 and DI2
      {"024A0703", 0x05},              // not "I": discarded, inputs stay
      {"0249810302490203", 0x02},      // two replies, each at its ETX
      {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF03024910", 0x02},  // garbage, then half a reply
      {"03", 0x10},                    // its ETX
  };
  for (const Reply& r : replies) {
    SCOPED_TRACE(r.Bytes);
    b.Feed(Hex(r.Bytes));
    b.Exchange(2);
    EXPECT_EQ(b.InBits(0, 8), r.Inputs);
    EXPECT_EQ(b.Line().InQueue(), 0);
  }
}

TEST(M232, PortsTakeTurnsUntilAcknowledgedAndMissingDigitsCountZero) {
  // Lines 0 .. 3 outputs, 4 .. 7 inputs.
  TModuleBench<> b(QStringLiteral("TM232"), [](TIOInterface& d) {
    auto& m = dynamic_cast<TM232&>(d);
    for (size_t n = 0; n < 8; ++n) m.DirectionChoice[n] = n < 4 ? 1 : 0;
    m.SetKonfigData();
  });
  ASSERT_EQ(b.Harness.Hardware().InputCount, 4);
  ASSERT_EQ(b.Harness.Hardware().OutputCount, 4 + 6);
  b.Start();
  ExpectLine(b.Line(), 2400, TLineParity::None, TLineStopBits::One);
  EXPECT_EQ(b.Sent(), Hex("014D300D")) << "the start frame";

  b.Outputs(0, 4, 0xF);
  b.Exchange();
  EXPECT_EQ(b.Sent(), "\x01WFF\r");
  b.Feed("x");  // not the ACK
  b.Exchange(2);
  EXPECT_EQ(b.Sent(), QByteArray()) << "the output port keeps its turn";
  b.Feed("\x06");
  b.Exchange();  // acknowledged: the input port's turn follows
  b.Exchange();
  EXPECT_EQ(b.Sent(), "\x01w\r");
  for (char c : QByteArray("A5\x06")) {
    b.Feed(QByteArray(1, c));
    b.Exchange();
  }
  EXPECT_EQ(b.InBits(0, 4), 0xAu) << "lines 4 .. 7 of 0xA5";

  struct Answer {
    const char* Bytes;
    double Volts;
  };
  const Answer answers[] = {
      {"3FF\x06", 1023 * 5.0 / 1024}, {"1A2\x06", 418 * 5.0 / 1024},
      {"1\x06", 256 * 5.0 / 1024},     {"0123456789ABC\x06", 0x12 * 5.0 / 1024},
  };
  for (int channel = 0; channel < 4; ++channel) {
    const Answer& a = answers[channel];
    SCOPED_TRACE(a.Bytes);
    b.Exchange();
    EXPECT_EQ(b.Sent(), QByteArray("\x01" "a") + char('0' + channel) + "\r");
    for (char c : QByteArray(a.Bytes)) {
      b.Feed(QByteArray(1, c));
      b.Exchange();
    }
    EXPECT_DOUBLE_EQ(double(b.In(4 + channel)), a.Volts);
    // Outputs low now: F0 keeps the input lines at 1.
    b.Outputs(0, 4, 0x0);
    b.Exchange();
    EXPECT_EQ(b.Sent(), "\x01WF0\r");
    b.Feed("\x06");
    b.Exchange(2);
    EXPECT_EQ(b.Sent(), "\x01w\r");
    b.Feed("00\x06");
    b.Exchange(3);
  }

  // A request never acknowledged is sent again after two seconds, and gives its turn up when
  // that one is not acknowledged either.
  b.Exchange();
  EXPECT_EQ(b.Sent(), "\x01" "a4\r");
  for (const char* next : {"\x01" "a4\r", "\x01WF0\r"}) {
    b.Advance(2000);
    b.Exchange();
    b.Advance(TSerialRequest::QuietMs);  // for a late answer to arrive, and be dropped
    b.Exchange();
    EXPECT_EQ(b.Sent(), next);
  }
  // A stop while a port awaits its ACK: the next run starts with the output port.
  b.Stop();
  b.Start();
  b.Sent();
  b.Exchange();
  EXPECT_EQ(b.Sent(), "\x01WF0\r");
}

TEST(M232, DirectionRowsMovePinsAtOnceAndCancelRestoresThem) {
  RegisterDriverTestClasses();
  TLanguageGuard english(1);
  TDeviceHarness h(QStringLiteral("TM232"));
  auto& m = h.DeviceAs<TM232>();
  for (bool ok : {false, true}) {
    const int32_t result = h.Configure([&](TDefault_Dlg* d) {
      const auto combos = RowsOf<TComboProp>(d);  // COM, then lines 0 .. 7
      ASSERT_EQ(combos.size(), 9u);
      EXPECT_EQ(combos[4]->Caption, "Digital 3");
      combos[4]->Ed()->Combo->setCurrentIndex(1);  // line 3 an output
      EXPECT_EQ(m.OutPort().Pins.size(), 1u) << "the pins follow the row at once";
      EXPECT_EQ(m.OutPort().Pins[0]->Name, "I03");
      EXPECT_EQ(m.InPort().Pins.size(), 7u);
      (ok ? d->OKBtn : d->Button1)->click();
    });
    EXPECT_EQ(result == 1, ok);
    EXPECT_EQ(m.Inputs[3], !ok);
    EXPECT_EQ(h.Hardware().InputCount, ok ? 1 : 0);
    EXPECT_EQ(m.InPort().Pins.size(), ok ? 7u : 8u);
  }
  // During a run the directions are not offered.
  m.RunMode = true;
  m.ConfigDialog = m.CreateConfigDialog();
  m.getKonfigData();
  EXPECT_EQ(RowsOf<TComboProp>(m.PropDialog()).size(), 1u);
  m.SetKonfigData();
  delete m.ConfigDialog;
  m.ConfigDialog = nullptr;
  m.RunMode = false;
  EXPECT_FALSE(m.Inputs[3]);
}

TEST(ElvFrames, PcIo16AndCsi7002FramesEscapesAndChecks) {
  struct Case {
    const char* Device;
    uint32_t Outputs;
    const char* Frame;
  };
  const Case cases[] = {
      {"TELVInterface", 0x1234, "0143341264" "04"}, {"TELVInterface", 0x0001, "014310810043" "04"},
      {"TELVInterface", 0x0000, "0143000042" "04"}, {"TELVInterface", 0x0442, "01434210841084" "04"},
      {"TCSI7002", 0x01, "014110114104"},            {"TCSI7002", 0x44, "0141441014" "04"},
      {"TCSI7002", 0x10, "0141102050" "04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Frame);
    const bool pcio = QByteArray(c.Device) == "TELVInterface";
    TModuleBench<> b(QString::fromLatin1(c.Device));
    b.Outputs(0, pcio ? 16 : 8, 0);
    b.Start();
    ExpectLine(b.Line(), 38400, TLineParity::Odd, TLineStopBits::Two);
    EXPECT_EQ(b.Sent(), pcio ? Hex("01535204") : QByteArray());
    if (pcio) {
      b.Feed(Hex("04"));
      b.Exchange();  // the start frame's acknowledge
      b.Exchange();  // the input turn
      EXPECT_EQ(b.Sent(), Hex("01464704"));
      b.Feed(Hex("01000004"));
      b.Exchange(4);
    }
    b.Sent();
    b.Outputs(0, pcio ? 16 : 8, c.Outputs);
    b.Exchange();
    EXPECT_EQ(b.Sent(), Hex(c.Frame));
  }
}

TEST(ElvFrames, RepliesTurnsAndStalls) {
  TModuleBench<> b(QStringLiteral("TCSI7002"));
  b.Outputs(0, 8, 0x00);
  b.Start();
  b.Exchange();
  EXPECT_EQ(b.Sent(), Hex("0141004004")) << "the first output turn of a run sends";
  b.Feed(Hex("04"));
  b.Exchange(2);
  EXPECT_EQ(b.Sent(), Hex("01444504"));
  for (char c : Hex("01101404")) {
    b.Feed(QByteArray(1, c));
    b.Exchange();
  }
  EXPECT_EQ(b.InBits(0, 8), 0x04u) << "IN3";

  // An unchanged pattern passes the turn on at once; an answer too short: the characters that
  // did not arrive count 0.
  b.Exchange(2);
  EXPECT_EQ(b.Sent(), Hex("01444504"));
  b.Feed(Hex("04"));
  b.Exchange();
  EXPECT_EQ(b.InBits(0, 8), 0u);

  // A relay frame never acknowledged is sent again after two seconds; once both are
  // acknowledged, the inputs are served.
  b.Outputs(0, 8, 0x02);
  b.Exchange();
  EXPECT_EQ(b.Sent(), Hex("0141024204"));
  b.Advance(2000);
  b.Exchange();
  b.Advance(TSerialRequest::QuietMs);  // for a late acknowledge to arrive, and be dropped
  b.Exchange();
  EXPECT_EQ(b.Sent(), Hex("0141024204"));
  b.Feed(Hex("0404"));
  b.Exchange(3);
  EXPECT_EQ(b.Sent(), Hex("01444504"));
  b.Feed(Hex("01FF04"));
  b.Exchange(3);
  EXPECT_EQ(b.InBits(0, 8), 0xFFu);

  b.Stop();

  // The PC-IO 16 with a short answer: a missing high byte counts 0.
  TModuleBench<> pcio(QStringLiteral("TELVInterface"));
  pcio.Outputs(0, 16, 0x0000);
  pcio.Start();
  pcio.Feed(Hex("04"));
  pcio.Exchange(2);
  EXPECT_EQ(pcio.Sent(), Hex("01535204") + Hex("01464704"));
  pcio.Feed(Hex("011004"));  // an escape cut short
  pcio.Exchange(3);
  EXPECT_EQ(pcio.InBits(0, 16), 0x0010u);

  // A closed port: neither module sends or waits.
  for (const char* cls : {"TCSI7002", "TELVInterface"}) {
    TModuleBench<> closed(QString::fromLatin1(cls), nullptr, 0);
    closed.Outputs(0, 8, 0xFF);
    closed.Start();
    closed.Exchange(3);
    EXPECT_EQ(closed.Last, nullptr);
  }
}

TEST(Fischertechnik, CommandsAlternateEvery21MsAndAnswersFillInputsAndTheAnalogChannel) {
  TModuleBench<> b(QStringLiteral("TFT_Intelligent"));
  b.Start();
  ExpectLine(b.Line(), 9600, TLineParity::None, TLineStopBits::One);
  b.Outputs(0, 8, 0x81);  // M1L and M4R
  b.Advance(21);
  b.Exchange();
  b.Feed(Hex("030200"));  // the answer to 0xC9: EY
  b.Advance(20);
  b.Exchange();
  EXPECT_EQ(b.InBits(0, 8), 0u) << "20 ms after the last";
  b.Advance(1);
  b.Exchange();
  EXPECT_EQ(b.InBits(0, 8), 3u);
  EXPECT_EQ(b.In(9), 50.0L) << "EY = 512 * 100 / 1024";
  EXPECT_EQ(b.Sent(), Hex("C981") + Hex("C581"))
      << "the next command follows the answer in the same exchange";

  // One command out at a time, and an answer read only when all its bytes are there.
  b.Feed(Hex("00"));
  b.Advance(21);
  b.Exchange();
  EXPECT_EQ(b.Sent(), QByteArray());
  EXPECT_EQ(b.InBits(0, 8), 3u);
  b.Feed(Hex("03FF"));
  b.Advance(21);
  b.Exchange();
  EXPECT_EQ(b.InBits(0, 8), 0u);
  EXPECT_EQ(b.In(8), 99.90234375L) << "EX = 1023 * 100 / 1024";
  EXPECT_EQ(b.Sent(), Hex("C981"));

  // A restart drops what waits, answered or not: the next answer is the next command's.
  b.Feed(Hex("FFFFFF"));
  b.Stop();
  b.Start();
  b.Advance(21);
  b.Exchange();
  EXPECT_EQ(b.Sent(), Hex("C581")) << "0xC9 went unanswered; the command byte goes on alternating";
  b.Feed(Hex("000100"));
  b.Advance(21);
  b.Exchange();
  EXPECT_EQ(b.In(8), 25.0L);
  EXPECT_EQ(b.In(9), 0.0L) << "the start set every pin to 0";
}

TEST(Fischertechnik, TheExtensionReadsItsFourByteAnswerAndKeepsItsPinOrder) {
  TModuleBench<> b(QStringLiteral("TFT_IntelligentExtension"));
  TIOInterface& d = b.Harness.Device();
  QStringList names;
  for (auto& pin : d.Pins) names << pin->Name;
  EXPECT_EQ(names.join(' '),
            "M1L M1R M2L M2R M3L M3R M4L M4R M5L M5R M6L M6R M7L M7R M8L M8R "
            "E1 E2 E3 E4 E5 E6 E7 E8 E9 E10 E11 E12 E13 E14 E15 E16 EX EY");
  b.Start();
  b.Outputs(0, 16, 0x0201);
  b.Advance(21);
  b.Exchange();
  EXPECT_EQ(b.Sent(), Hex("CA0102"));
  b.Feed(Hex("018001"));
  b.Advance(21);
  b.Exchange();
  EXPECT_EQ(b.InBits(0, 16), 0u) << "three bytes are no answer";
  b.Feed(Hex("00"));
  b.Advance(21);
  b.Exchange();
  EXPECT_EQ(b.InBits(0, 16), 0x8001u);
  EXPECT_EQ(b.In(17), 25.0L) << "the answer to 0xCA: EY";
  EXPECT_EQ(b.Sent(), Hex("C60102"));
}

// An answer that never comes (the interface switched on after the start), one that lost a byte
// and one that comes after the deadline each cost their own reading, and the one that lost a byte
// also the next, which its part may have joined: EX and EY are never swapped, and the next two
// commands fill both.
TEST(Fischertechnik, AMissingShortOrLateAnswerCostsOneReadingAndNeverSwapsExAndEy) {
  enum TFault { Silent, Short, Late };
  for (const TFTDevice& d : FTDevices)
    for (TFault fault : {Silent, Short, Late}) {
      SCOPED_TRACE(std::string(d.Name) + ", fault " + std::to_string(int(fault)));
      TModuleBench<> b(QString::fromLatin1(d.Name));
      int commands = 0;
      QByteArray late;
      b.Module = [&](const QByteArray& bytes) {
        const QByteArray answer = d.Answers(bytes);
        if (answer.isEmpty() || ++commands > 1) return answer;
        if (fault == Short) return answer.left(answer.size() - 1);
        if (fault == Late) late = answer;
        return QByteArray();
      };
      b.Start();
      for (int ms = 0; ms < 5000 && !(b.In(d.EX) == 25.0L && b.In(d.EX + 1) == 50.0L); ms += 21) {
        if (ms >= 2100 && !late.isEmpty()) b.Feed(std::exchange(late, QByteArray()));
        b.Advance(21);
        b.Exchange();
        ASSERT_NE(b.In(d.EX), 50.0L) << "EY's value in EX after " << ms << " ms";
        ASSERT_NE(b.In(d.EX + 1), 25.0L) << "EX's value in EY after " << ms << " ms";
      }
      EXPECT_EQ(b.In(d.EX), 25.0L);
      EXPECT_EQ(b.In(d.EX + 1), 50.0L);
      EXPECT_EQ(commands, fault == Short ? 4 : 3) << "the lost readings and one for each input";
    }
}

// The interface answers within a few milliseconds, so an answer lost or cut short holds the
// motors for about one exchange, not seconds: with the cycles running back to back, the next
// command follows the unanswered one within three 21 ms steps. An answer that comes later than
// the next step, as through a USB adapter that holds what it received, is still read.
TEST(Fischertechnik, ALostOrShortAnswerHoldsTheNextCommandForAboutOneExchange) {
  enum TFault { Silent, Short, Delayed };
  for (const TFTDevice& d : FTDevices)
    for (TFault fault : {Silent, Short, Delayed}) {
      SCOPED_TRACE(std::string(d.Name) + ", fault " + std::to_string(int(fault)));
      TModuleBench<> b(QString::fromLatin1(d.Name));
      std::vector<uint32_t> commands;  // when each left
      QByteArray held;
      uint32_t heldAt = 0;
      b.Module = [&](const QByteArray& bytes) {
        commands.push_back(GetTickCount());
        const QByteArray answer = d.Answers(bytes);
        if (commands.size() > 1) return answer;
        if (fault == Short) return answer.left(answer.size() - 1);
        if (fault == Delayed) {
          held = answer;
          heldAt = GetTickCount();
        }
        return QByteArray();
      };
      b.Start();
      for (int ms = 0; ms < 3000 && commands.size() < 3; ++ms) {
        if (!held.isEmpty() && GetTickCount() - heldAt >= 30)
          b.Feed(std::exchange(held, QByteArray()));
        b.Advance(1);
        b.Exchange();
      }
      ASSERT_GE(commands.size(), 2u);
      if (fault == Delayed) {
        EXPECT_EQ(b.In(d.EX + 1), 50.0L) << "the answer to 0xC9 / 0xCA, 30 ms late, was read";
        EXPECT_LE(commands[1] - commands[0], 2 * 21u + 3);
      } else {
        EXPECT_LE(commands[1] - commands[0], 3 * 21u + 3);
      }
    }
}

TEST(Sios, OutputsBeforeEachRequestAndAnswersByPhase) {
  TModuleBench<> b(QStringLiteral("TSios"));
  b.Start();
  ExpectLine(b.Line(), 19200, TLineParity::None, TLineStopBits::Two);
  b.Outputs(0, 8, 0x05);
  b.Harness.Bench.Set(8, 2.5L);  // AOA
  b.Harness.Bench.Set(9, 5.0L);  // AOB
  b.Exchange();
  EXPECT_EQ(b.Sent(), Hex("1005") + Hex("20"));
  b.Exchange();
  EXPECT_EQ(b.Sent(), QByteArray()) << "nothing while the request is outstanding";
  b.Feed(Hex("81"));
  b.Exchange();
  EXPECT_EQ(b.InBits(0, 8), 0x81u);

  const uint8_t answers[] = {0x80, 0xFF, 0x00, 0x40};
  const Extended values[] = {128 * 5.0L / 255, 5.0L, 0.0L, 64 * 2.5L / 255};
  QByteArray sent;
  for (int k = 0; k < 4; ++k) {
    b.Exchange();  // analog request
    b.Feed(QByteArray(1, char(answers[k])));
    b.Exchange();
    b.Exchange();  // digital request
    b.Feed(Hex("00"));
    b.Exchange();
    sent += b.Sent();
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(b.In(8 + k), values[k]) << k;
  // Outputs take turns with the requests: analog B (5.0 = 255), digital, analog A (2.5 = 128).
  EXPECT_EQ(sent.left(12), Hex("41FF30") + Hex("100520") + Hex("408031") + Hex("100520"));
  // The channel returns to A.
  b.Exchange();
  EXPECT_EQ(b.Sent().right(1), "0");
  b.Feed(Hex("33"));
  b.Exchange();
  EXPECT_EQ(b.In(8), 0x33 * 5.0L / 255);

  // A lost answer: after two seconds the request goes out again.
  b.Exchange();
  EXPECT_EQ(b.Sent().right(1), Hex("20"));
  b.Advance(1999);
  b.Exchange();
  EXPECT_EQ(b.Sent(), QByteArray());
  b.Advance(1);
  b.Exchange();
  b.Advance(TSerialRequest::QuietMs);  // for a late answer to arrive, and be dropped
  b.Exchange();
  EXPECT_EQ(b.Sent(), Hex("4080") + Hex("20")) << "the analog outputs' turn";
}

TEST(Sios, CompuLabAsksColonThenLessThanForItsTwoAnalogInputs) {
  TModuleBench<> b(QStringLiteral("TCompuLab"));
  b.Start();
  ExpectLine(b.Line(), 19200, TLineParity::None, TLineStopBits::Two);
  b.Outputs(0, 8, 0x03);
  QByteArray sent;
  for (uint8_t answer : {0x11, 0x33, 0x22, 0xFF}) {  // digital, AIB, digital, AIA
    b.Exchange();
    b.Feed(QByteArray(1, char(answer)));
    b.Exchange();
    sent += b.Sent();
  }
  EXPECT_EQ(sent, Hex("480340") + Hex("48033A") + Hex("480340") + Hex("48033C"));
  EXPECT_EQ(b.InBits(0, 8), 0x22u);
  EXPECT_EQ(b.In(8), 5.0L);
  EXPECT_EQ(b.In(9), 0x33 * 5.0L / 255);
}

TEST(SerialModules, AWriteErrorStopsTheRunWithItsMessage) {
  TModuleBench<TBrokenLine> b(QStringLiteral("TRavar_USB_IO24"));
  try {
    b.Start();
    ADD_FAILURE() << "the direction commands went through";
  } catch (const ERunFailure& e) {
    EXPECT_TRUE(e.Text().startsWith(b.Harness.Hardware().GetUserText() + QStringLiteral(" (")))
        << e.what();
    EXPECT_TRUE(e.Text().contains(QStringLiteral("COM 5: Schreibfehler: die Verbindung ist getrennt")))
        << e.what();
  }
}

TEST(SerialModules, RecordsPutTheSettingsAndTheComNumberWhereStoredProjectsHaveThem) {
  RegisterDriverTestClasses();
  struct Case {
    const char* Device;
    const char* Head;  // before the device record
    const char* Tail;  // after it
  };
  const Case cases[] = {
      {"TSerRelais", "0203", "0207"},  // Integer card count; Integer COM
      {"TK8056", "0264", "0207"},      // Integer address 100
      {"TTezmelRelais", "", "0207"},
      {"TRavar_USB_IO24", "", "07"},  // one raw byte
      {"TIO88", "", "07"},
      {"TCSI7002", "", "07"},
      {"TELVInterface", "", "07"},
      {"TFT_Intelligent", "", "07"},
      {"TFT_IntelligentExtension", "", "07"},
      {"TSios", "", "07"},
      {"TCompuLab", "", "07"},
      {"TM232", "", "07" "0909080909090909"},  // then the eight direction flags
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Device);
    auto device = NewDevice(QString::fromLatin1(c.Device));
    ASSERT_TRUE(device);
    if (auto* conrad = dynamic_cast<TSerRelais*>(device.get())) conrad->SetKartenAnz(3);
    if (auto* k8056 = dynamic_cast<TK8056*>(device.get())) k8056->SetKartenAdresse(100);
    if (auto* m232 = dynamic_cast<TM232*>(device.get())) {
      m232->DirectionChoice.fill(0);
      m232->DirectionChoice[2] = 1;
      m232->SetKonfigData();
    }
    auto& serial = dynamic_cast<TSerialInterface&>(*device);
    serial.SetComNumber(7);
    const QByteArray bytes = DeviceRecord(*device);
    const QByteArray inherited =
        RecordBytes([&](TStream& s, TWriter& w) { serial.TSerialInterface::writeToStream(s, w); });
    EXPECT_EQ(bytes.toHex(), (Hex(c.Head) + inherited + Hex(c.Tail)).toHex());

    auto copy = ReadNewDevice(QString::fromLatin1(c.Device), bytes);
    EXPECT_EQ(dynamic_cast<TSerialInterface&>(*copy).ComNumber, 7);
    EXPECT_EQ(copy->Pins.size(), device->Pins.size());
    EXPECT_EQ(copy->OutputPinCount, device->OutputPinCount);
    EXPECT_EQ(copy->Ports.size(), device->Ports.size()) << "the card ports before their records";
  }
}
