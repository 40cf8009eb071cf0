// The COM-port components over socat pty pairs: sending on the falling edge of the send pin,
// receiving armed by the clock, records, and the control lines on the simulated line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>

#include "core/format_dialog.h"
#include "core/property_dialog.h"
#include "core/transfer_dialogs.h"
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

  // The peer receives `expected` and nothing more: waits (at most two seconds) for that many
  // bytes, then a little longer for any byte too many.
  void ExpectPeerReceives(const QByteArray& expected) {
    QByteArray got;
    QElapsedTimer t;
    t.start();
    int quiet = 0;
    while (t.elapsed() < 2000 && quiet < 10) {
      char buf[4096];
      const int32_t n = Peer.Read(buf, sizeof buf);
      if (n > 0) got.append(buf, n);
      else QThread::msleep(5);
      if (got.size() >= expected.size()) ++quiet;
    }
    EXPECT_EQ(got, expected);
  }

  // The peer sends `bytes`; waits (at most two seconds) until the device's line holds that many
  // received bytes.
  void PeerSends(TDeviceHarness& h, const QByteArray& bytes) {
    const int32_t n = int32_t(bytes.size());
    Peer.Write(bytes.constData(), n);
    QElapsedTimer t;
    t.start();
    while (h.DeviceAs<TComInterface>().Comm()->InQueCount() < n && t.elapsed() < 2000)
      QThread::msleep(2);
    EXPECT_GE(h.DeviceAs<TComInterface>().Comm()->InQueCount(), n) << "bytes did not arrive";
  }

  // The pin, set high before, stays high for one cycle and then low for `lowCycles`: one
  // falling edge, which sends or arms the receiver.
  static void FallingEdge(TDeviceHarness& h, int32_t pin, int32_t lowCycles = 1) {
    h.Exchange();
    h.Bench.SetDigital(pin, false);
    h.Exchange(lowCycles);
  }

  static void OnCom3(TDeviceHarness& h) {
    h.DeviceAs<TComInterface>().SetComNumber(3);
    h.Start();
    ASSERT_TRUE(h.DeviceAs<TComInterface>().Comm()->IsOpen());
  }

  // A receiver on COM3 with its clock high from the start: its first falling edge arms it.
  static void ReceiverOnCom3(TDeviceHarness& h) {
    h.Bench.SetDigital(0, true);
    OnCom3(h);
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
  ExpectPeerReceives("\x81");
  h.Stop();
}

TEST_F(ComComponents, SendValueAndSequenceWithTheirFrames) {
  {
    TDeviceHarness h(QStringLiteral("TComZahlSenden"));
    EXPECT_EQ(h.Hardware().Inputs[0].Name(), "Z");
    h.Bench.Set(0, 3.5L).SetDigital(1, true);
    OnCom3(h);
    FallingEdge(h, 1);
    ExpectPeerReceives(ToAnsi(TFormat().FormatValue(3.5)) + "\r\n");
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
    FallingEdge(h, 8);
    h.Bench.SetBits(0, 8, 7).SetDigital(8, true);  // an empty sequence: only the frame
    FallingEdge(h, 8);
    ExpectPeerReceives("\x02" "AB\x1b\xc8\r\n" "\x02\r\n");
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
  ReceiverOnCom3(h);
  h.Exchange();
  PeerSends(h, "12,5\r99\r");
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
  FallingEdge(h, 0, 2);
  EXPECT_EQ(h.DeviceInput(0), 99.0L);
  h.Stop();
}

// Two devices on COM3: what waits on the line and the line itself are both devices'. A reset of
// one leaves them as they are while the other runs, and its stop leaves the line open; alone, a
// reset drops what waits and the stop closes the line.
TEST_F(ComComponents, OneDeviceOnASharedLineLeavesTheOthersLineAndWhatWaitsOnIt) {
  TDeviceHarness reader(QStringLiteral("TComZahlEmpfangen"));
  TDeviceHarness other(QStringLiteral("TComByteSenden"));
  ReceiverOnCom3(reader);
  OnCom3(other);
  const std::shared_ptr<TCate> line = reader.DeviceAs<TComInterface>().Comm();
  PeerSends(reader, "12\r");
  other.Device().ResetOutputs();
  EXPECT_EQ(line->InQueCount(), 3) << "the reset of the other device dropped what waits";
  other.Stop();
  EXPECT_TRUE(line->IsOpen()) << "the other device's stop closed the line";
  EXPECT_EQ(line->InQueCount(), 3);
  reader.Device().ResetOutputs();
  EXPECT_EQ(line->InQueCount(), 0);
  reader.Stop();
  EXPECT_FALSE(line->IsOpen());
}

TEST_F(ComComponents, ReceiveByteShowsBitsTopDownAndBusyAtTheBottom) {
  TDeviceHarness h(QStringLiteral("TComByteEmpfangen"));
  TBTHardware& hw = h.Hardware();
  ASSERT_EQ(hw.OutputCount, 9);
  EXPECT_EQ(hw.Outputs[8].Name(), "DI0");
  EXPECT_EQ(hw.Outputs[0].Name(), "BSY");
  ReceiverOnCom3(h);
  PeerSends(h, "\xA5");  // before the edge: waits in the queue
  FallingEdge(h, 0, 2);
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

TEST_F(ComComponents, SendStringFramesTheWholeTextAndAnEmptyOne) {
  TDeviceHarness h(QStringLiteral("TComStringSenden"));
  ASSERT_EQ(h.Hardware().InputCount, 2);
  EXPECT_EQ(h.Hardware().Inputs[0].Name(), "$");
  EXPECT_EQ(h.Hardware().Inputs[1].Name(), "|SND");
  // Longer than any fixed buffer the sender might have kept.
  const QString longText = QString(1500, QLatin1Char('x')) + QStringLiteral("Ende");
  h.Bench.SetText(0, QStringLiteral("Grüße")).SetDigital(1, true);
  OnCom3(h);
  FallingEdge(h, 1, 2);
  h.Bench.SetText(0, QString()).SetDigital(1, true);
  FallingEdge(h, 1);
  h.Bench.SetText(0, longText).SetDigital(1, true);
  FallingEdge(h, 1);
  ExpectPeerReceives(QByteArray("Gr\xfc\xdf" "e\r\n" "\r\n") + ToAnsi(longText) + "\r\n");
  h.Stop();
}

TEST_F(ComComponents, ReceiveStringTakesTheTextBeforeTheSyncAndStaysBusyWithoutIt) {
  TDeviceHarness h(QStringLiteral("TComStringEmpfangen"));
  TBTHardware& hw = h.Hardware();
  ASSERT_EQ(hw.OutputCount, 2);
  EXPECT_EQ(hw.Outputs[0].Name(), "BSY");
  EXPECT_EQ(hw.Outputs[1].Name(), "$");
  auto& port = static_cast<TComMessageInPort&>(*h.DeviceAs<TComInterface>().Ports[0]);
  port.SetSyncString(QStringLiteral("13 10"));
  ReceiverOnCom3(h);
  FallingEdge(h, 0);
  EXPECT_TRUE(h.Bench.High(0));  // busy until the message is complete
  PeerSends(h, "Temp 21\r");  // CR alone does not end it
  h.Exchange();
  EXPECT_TRUE(h.Bench.High(0));
  PeerSends(h, "\n");
  h.Exchange();
  EXPECT_FALSE(h.Bench.High(0));
  EXPECT_EQ(h.Bench.Text(1), "Temp 21");

  // A sync text that parses to nothing never matches: busy, only the last 250 bytes kept.
  port.SetSyncString(QString());
  h.Bench.SetDigital(0, true);
  FallingEdge(h, 0);
  const QByteArray flood = QByteArray(300, 'a') + QByteArray(250, 'b');
  PeerSends(h, flood);
  h.Exchange(3);
  EXPECT_TRUE(h.Bench.High(0));
  EXPECT_LE(port.ReceiveBuffer.size(), 251);
  EXPECT_TRUE(port.ReceiveBuffer.endsWith(QByteArray(250, 'b')));
  EXPECT_EQ(h.Bench.Text(1), "Temp 21");
  h.Stop();
}

namespace {

// The nth row of the given kind in an open device dialog.
template <class T>
T* RowOf(TDefault_Dlg* d, int nth = 0) {
  for (auto& row : d->Props->Props)
    if (auto* r = dynamic_cast<T*>(row.get()); r && nth-- == 0) return r;
  ADD_FAILURE() << "no such row";
  return nullptr;
}

// The rate and the stop-bit flag a tty keeps after the line was closed (a pty keeps its settings
// while socat holds the other end; it forces 8 data bits without parity, so only these show).
struct TTtyRate {
  uint32_t Rate = 0;
  bool TwoStopBits = false;
};
TTtyRate TtyRate(const QString& path) {
  struct {  // the kernel's termios2, whose header clashes with <termios.h>
    uint32_t Iflag, Oflag, Cflag, Lflag;
    uint8_t Line, Cc[19];
    uint32_t Ispeed, Ospeed;
  } t{};
  const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 || ::ioctl(fd, _IOR('T', 0x2A, decltype(t)), &t) != 0) ADD_FAILURE() << "no termios2";
  if (fd >= 0) ::close(fd);
  return {t.Ospeed, (t.Cflag & 0100) != 0};  // CSTOPB
}

}  // namespace

TEST_F(ComComponents, DialogLineAndSyncRowsReachTheLineAndTheReceiver) {
  TDeviceHarness h(QStringLiteral("TComZahlEmpfangen"));
  const int32_t result = h.Configure([&](TDefault_Dlg* d) {
    // COM, then baud, data, parity and stop bits, then the sync row; no frame row here.
    RowOf<TComboProp>(d, 0)->Ed()->Combo->setCurrentIndex(3);
    auto* baud = RowOf<TComboProp>(d, 1)->Ed()->Combo;
    EXPECT_EQ(baud->itemText(baud->currentIndex()), "9600");
    baud->setCurrentIndex(baud->findText(QStringLiteral("4800")));
    RowOf<TComboProp>(d, 2)->Ed()->Combo->setCurrentIndex(3);  // 7 data bits
    RowOf<TComboProp>(d, 3)->Ed()->Combo->setCurrentIndex(2);  // even
    RowOf<TComboProp>(d, 4)->Ed()->Combo->setCurrentIndex(2);  // 2 stop bits
    for (auto& row : d->Props->Props) EXPECT_EQ(dynamic_cast<TFrameProp*>(row.get()), nullptr);
    TSyncProp* sync = RowOf<TSyncProp>(d);
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->Ed()->ValueLabel->text(), "13");
    auto shown = WhenModal<TSync_Dlg>([](TSync_Dlg* s) {
      EXPECT_EQ(s->SynchronEdit->text(), "13");
      s->SynchronEdit->setText(QStringLiteral("\";\""));
      s->OKBtn->click();
    }, d);
    sync->Edit();
    EXPECT_TRUE(*shown);
    d->OKBtn->click();
  });
  ASSERT_EQ(result, 1);
  auto& device = h.DeviceAs<TComInterface>();
  EXPECT_EQ(device.ComNumber, 3);
  EXPECT_EQ(device.Comm()->BaudRate(), ___4800);
  EXPECT_EQ(device.Comm()->Databits(), _7);
  EXPECT_EQ(device.Comm()->Parity(), Even);
  EXPECT_EQ(device.Comm()->Stopbits(), _2);
  EXPECT_EQ(static_cast<TComMessageInPort&>(*device.Ports[0]).SyncBytes, QByteArray(";"));

  h.Bench.SetDigital(0, true);
  h.Start();
  FallingEdge(h, 0);
  PeerSends(h, "-4.25;7;");
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(0), -4.25L);
  h.Stop();
  // The settings went to the real line.
  const TTtyRate line = TtyRate(Pair.Path(0));
  EXPECT_EQ(line.Rate, 4800u);
  EXPECT_TRUE(line.TwoStopBits);
}

TEST_F(ComComponents, AnOpenLineThatRefusesOneSettingKeepsEveryChoiceStored) {
  TDeviceHarness h(QStringLiteral("TComZahlEmpfangen"));
  OnCom3(h);
  const int32_t result = h.Configure([&](TDefault_Dlg* d) {
    RowOf<TComboProp>(d, 2)->Ed()->Combo->setCurrentIndex(0);  // 4 data bits: refused
    RowOf<TComboProp>(d, 3)->Ed()->Combo->setCurrentIndex(2);  // even
    RowOf<TComboProp>(d, 4)->Ed()->Combo->setCurrentIndex(2);  // 2 stop bits
    d->OKBtn->click();
  });
  ASSERT_EQ(result, 1);
  const std::shared_ptr<TCate> comm = h.DeviceAs<TComInterface>().Comm();
  EXPECT_EQ(comm->Databits(), _4) << "kept for the next opening";
  EXPECT_EQ(comm->Parity(), Even);
  EXPECT_EQ(comm->Stopbits(), _2) << "a choice after the refused one";
  h.Stop();
}

TEST_F(ComComponents, DialogFormatAndFrameRowsShapeWhatIsSentAndCancelRestoresThem) {
  TDeviceHarness h(QStringLiteral("TComZahlSenden"));
  auto& device = h.DeviceAs<TComInterface>();
  auto& port = static_cast<TComZahlOutPort&>(*device.Ports[0]);
  const TFormat before = port.Format;
  // Cancel after editing both rows through their sub-dialogs keeps the old frame and format.
  auto editRows = [&](TDefault_Dlg* d, bool ok) {
    RowOf<TComboProp>(d, 0)->Ed()->Combo->setCurrentIndex(3);
    TFormatProp* format = RowOf<TFormatProp>(d);
    TFrameProp* frame = RowOf<TFrameProp>(d);
    ASSERT_TRUE(format && frame);
    auto formatShown = WhenModal<TFormatDlg>([](TFormatDlg* f) {
      f->FixedBtn->click();
      f->VK->setValue(1);
      f->NK->setValue(2);
      f->OKBtn->click();
    }, d);
    format->Edit();
    EXPECT_TRUE(*formatShown);
    auto frameShown = WhenModal<TFrame_Dlg>([](TFrame_Dlg* f) {
      EXPECT_EQ(f->SuffixEdit->text(), "13 10");
      f->PrefixEdit->setText(QStringLiteral("\"T=\""));
      f->SuffixEdit->setText(QStringLiteral("$0A"));
      f->OKBtn->click();
    }, d);
    frame->Edit();
    EXPECT_TRUE(*frameShown);
    if (ok) d->OKBtn->click();
    else d->reject();
  };
  EXPECT_EQ(h.Configure([&](TDefault_Dlg* d) { editRows(d, false); }), 2);
  EXPECT_EQ(device.ComNumber, 0);
  EXPECT_EQ(device.PrefixText, "");
  EXPECT_EQ(device.SuffixBytes, QByteArray("\r\n"));
  EXPECT_EQ(static_cast<TComZahlOutPort&>(*device.Ports[0]).Format, before);

  EXPECT_EQ(h.Configure([&](TDefault_Dlg* d) { editRows(d, true); }), 1);
  EXPECT_EQ(device.PrefixBytes, QByteArray("T="));
  EXPECT_EQ(device.SuffixBytes, QByteArray("\n"));
  h.Bench.Set(0, 3.14159L).SetDigital(1, true);
  OnCom3(h);
  FallingEdge(h, 1);
  const TFormat& chosen = static_cast<TComZahlOutPort&>(*device.Ports[0]).Format;
  ExpectPeerReceives("T=" + ToAnsi(chosen.FormatValue(3.14159)) + "\n");
  EXPECT_TRUE(chosen.FormatValue(3.14159).contains(QStringLiteral("3.14")) ||
              chosen.FormatValue(3.14159).contains(QStringLiteral("3,14")));
  h.Stop();
}
