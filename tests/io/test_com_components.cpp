// The COM-port components over socat pty pairs: sending on the falling edge of the send pin,
// receiving armed by the clock, records, and the control lines on the simulated line.
#include <gtest/gtest.h>

#include <QDir>
#include <QThread>

#include "core/property_dialog.h"
#include "io/com_components.h"
#include "platform/codec.h"
#include "platform/ini_file.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/pty_pair.h"
#include "tests/io/io_fixtures.h"
#include "tests/support/temp_exe_dir.h"

namespace {

class ComComponents : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestDevices(); }
  void SetUp() override {
    QDir(Exe.Path()).mkdir(QStringLiteral("Settings"));
    TIniFile ini(Exe.Path(QStringLiteral("Settings/SerialPorts.ini")));
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM3"), Pair.Path(0));
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM5"), QStringLiteral("sim:5"));
    ASSERT_TRUE(ini.UpdateFile());
    ASSERT_EQ(Peer.Open(Pair.Path(1)), 0);
    Peer.Apply({});
  }
  void TearDown() override { FreeSerialPorts(); }

  // Everything the peer receives within a short while.
  QByteArray PeerReceived(int settleMs = 150) {
    QByteArray got;
    for (int i = 0; i < settleMs / 5; ++i) {
      char buf[256];
      const int32_t n = Peer.Read(buf, sizeof buf);
      if (n > 0) got.append(buf, n);
      else QThread::msleep(5);
    }
    return got;
  }

  static void OnCom3(TDeviceHarness& h) {
    h.DeviceAs<TComInterface>().SetComNumber(3);
    h.Start();
    ASSERT_TRUE(h.DeviceAs<TComInterface>().Comm()->IsOpen());
  }

  TTempExeDir Exe;
  TPtyPair Pair;
  TTermiosLine Peer;
  TLanguageGuard FLanguage{1};
};

}  // namespace

TEST_F(ComComponents, SendByteOnTheFallingEdgeOnly) {
  TDeviceHarness h(QStringLiteral("TComByteSenden"));
  EXPECT_EQ(h.Hardware().InputCount, 9);
  EXPECT_EQ(h.Hardware().OutputCount, 0);
  EXPECT_EQ(h.Hardware().Inputs[8].Name(), "|SND");
  EXPECT_EQ(h.Hardware().Prefix, "CBS");
  h.Bench.SetBits(0, 8, 0x81).SetDigital(8, true);
  OnCom3(h);
  h.Exchange(2);
  h.Bench.SetDigital(8, false);
  h.Exchange(3);  // held low: one byte only
  EXPECT_EQ(PeerReceived(), QByteArray("\x81"));
  h.Stop();
}

TEST_F(ComComponents, SendValueAndSequenceWithTheirFrames) {
  {
    TDeviceHarness h(QStringLiteral("TComZahlSenden"));
    EXPECT_EQ(h.Hardware().Inputs[0].Name(), "Z");
    h.Bench.Set(0, 3.5L).SetDigital(1, true);
    OnCom3(h);
    h.Exchange();
    h.Bench.SetDigital(1, false);
    h.Exchange();
    EXPECT_EQ(PeerReceived(), ToAnsi(TFormat().FormatValue(3.5)) + "\r\n");
    h.Stop();
  }
  {
    TDeviceHarness h(QStringLiteral("TComBytefolgeSenden"));
    auto& device = h.DeviceAs<TComInterface>();
    static_cast<TComBytefolgeOutPort&>(*device.Ports[0]).Sequences[4] =
        QStringLiteral("\"AB\" $1B 200");
    device.PrefixText = QStringLiteral("$02");
    device.ParseFrames();
    h.Bench.SetBits(0, 8, 3).SetDigital(8, true);
    OnCom3(h);
    h.Exchange();
    h.Bench.SetDigital(8, false);
    h.Exchange();
    h.Bench.SetBits(0, 8, 7).SetDigital(8, true);  // an empty sequence: only the frame
    h.Exchange();
    h.Bench.SetDigital(8, false);
    h.Exchange();
    EXPECT_EQ(PeerReceived(), QByteArray("\x02" "AB\x1b\xc8\r\n" "\x02\r\n"));
    h.Stop();
  }
}

TEST_F(ComComponents, ReceiveValueArmedByTheClockLeavesLaterBytesQueued) {
  TDeviceHarness h(QStringLiteral("TComZahlEmpfangen"));
  TBTHardware& hw = h.Hardware();
  ASSERT_EQ(hw.InputCount, 1);
  EXPECT_EQ(hw.Inputs[0].Name(), "|CK");
  EXPECT_EQ(hw.Outputs[0].Name(), "BSY");
  EXPECT_EQ(hw.Outputs[1].Name(), "Z");
  h.Bench.SetDigital(0, true);
  OnCom3(h);
  h.Exchange();
  Peer.Write("12,5\r99\r", 8);
  QThread::msleep(50);
  h.Exchange(3);  // not triggered yet: nothing taken
  EXPECT_EQ(h.DeviceInput(1), 0.0L);
  h.Bench.SetDigital(0, false);
  h.Exchange();  // the edge arms; this cycle skips the port
  EXPECT_EQ(h.DeviceInput(1), 5.0L);
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(0), 12.5L);
  EXPECT_EQ(h.DeviceInput(1), 0.0L);
  EXPECT_EQ(h.DeviceAs<TComInterface>().Comm()->InQueCount(), 3);
  h.Bench.SetDigital(0, true);
  h.Exchange();
  h.Bench.SetDigital(0, false);
  h.Exchange(2);
  EXPECT_EQ(h.DeviceInput(0), 99.0L);
  h.Stop();
}

TEST_F(ComComponents, ReceiveByteShowsBitsTopDownAndBusyAtTheBottom) {
  TDeviceHarness h(QStringLiteral("TComByteEmpfangen"));
  TBTHardware& hw = h.Hardware();
  ASSERT_EQ(hw.OutputCount, 9);
  EXPECT_EQ(hw.Outputs[8].Name(), "DI0");
  EXPECT_EQ(hw.Outputs[0].Name(), "BSY");
  h.Bench.SetDigital(0, true);
  OnCom3(h);
  Peer.Write("\xA5", 1);  // before the edge: waits in the queue
  QThread::msleep(50);
  h.Exchange();
  h.Bench.SetDigital(0, false);
  h.Exchange(2);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(h.DeviceInput(i), (0xA5 >> i) & 1 ? 5.0L : 0.0L) << i;
  EXPECT_EQ(h.DeviceInput(8), 0.0L);
  h.Stop();
}

TEST_F(ComComponents, RecordsKeepKindLineSettingsFramesAndOldFormats) {
  TDeviceHarness h(QStringLiteral("TComZahlSenden"));
  auto& device = h.DeviceAs<TComInterface>();
  device.SetComNumber(5);
  device.Comm()->SetBaudRate(__19200);
  device.PrefixText = QStringLiteral("\"V=\"");
  auto& port = static_cast<TComZahlOutPort&>(*device.Ports[0]);
  port.Format.Flags = ffFixed;
  port.Format.Decimals = 1;
  auto copy = h.RoundTrip();
  auto& back = dynamic_cast<TComInterface&>(*copy->Device);
  EXPECT_EQ(back.Kind, 2);
  EXPECT_EQ(back.ComNumber, 5);
  EXPECT_EQ(back.Comm()->BaudRate(), __19200);
  EXPECT_EQ(back.PrefixBytes, QByteArray("V="));
  EXPECT_EQ(back.SuffixBytes, QByteArray("\r\n"));
  EXPECT_EQ(static_cast<TComZahlOutPort&>(*back.Ports[0]).Format, port.Format);

  // An older record: the legacy format bytes and no format record (C is not 255).
  TMemoryStream stream;
  TWriter writer(stream);
  port.TIOPort::writeToStream(stream, writer);
  writer.WriteInteger(0);
  WriteRawUInt8(writer, 4);  // significant-digit form
  writer.WriteInteger(7);
  writer.WriteInteger(9);
  writer.WriteInteger(2);
  TComZahlOutPort old;
  old.Create();
  stream.SetPosition(0);
  TReader reader(stream);
  old.readFromStream(stream, reader);
  EXPECT_EQ(reader.Remaining(), 0);
  EXPECT_EQ(old.Format.Flags, 4);
  EXPECT_EQ(old.Format.Digits, 7);
  EXPECT_EQ(old.Format.Decimals, 2);
}

TEST_F(ComComponents, ControlLinesFollowTheInputsAndAMissingLineIsReportedOnce) {
  TSimulatedLine* line = nullptr;
  bool modem = true;
  SerialLineFactory = [&](const QString&) -> std::unique_ptr<TSerialLine> {
    auto l = std::make_unique<TSimulatedLine>();
    l->HasModemControl = modem;
    line = l.get();
    return l;
  };
  {
    TDeviceHarness h(QStringLiteral("TComControl"));
    EXPECT_EQ(h.Hardware().Inputs[0].Name(), "RTS");
    h.DeviceAs<TComInterface>().SetComNumber(5);
    h.Bench.SetDigital(0, true).SetDigital(1, false);
    h.Start();
    ASSERT_NE(line, nullptr);
    h.Exchange();
    EXPECT_TRUE(line->Rts);
    EXPECT_FALSE(line->Dtr);
    h.Stop();
  }
  modem = false;
  {
    FreeSerialPorts();
    TDeviceHarness h(QStringLiteral("TComControl"));
    h.DeviceAs<TComInterface>().SetComNumber(5);
    h.Start();
    EXPECT_NO_THROW(h.Exchange(5));  // reported once on the log, the run goes on
    h.Stop();
  }
  SerialLineFactory = nullptr;
}
