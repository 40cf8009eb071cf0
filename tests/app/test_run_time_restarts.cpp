// Devices through a configuration during the run, on the operator's route (the front panel's
// configuration button, the configuration tree, the device's dialog). Every COM-port component,
// each on a pty line of its own, goes on working through its dialog cancelled and confirmed
// untouched: a pending receive stays pending and takes what the peer sends afterwards, a send
// reaches the peer as before. A card at an I/O address given a new address finds its device
// again before it starts, while a parallel port beside it goes on reading and writing; a start
// that fails in the change ends the run, stopping every device once, and the next run starts
// them all again.
#include <QTest>
#include <stdexcept>
#include <vector>

#include "core/property_dialog.h"
#include "drivers/port_card.h"
#include "io/com_components.h"
#include "io/hardware_component.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/leds.h"
#include "platform/port_io.h"
#include "platform/serial_line.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/port_io_journey.h"
#include "tests/app/serial_journey.h"
#include "tests/fakes/pty_pair.h"
#include "tests/support/dialog_script.h"

namespace {

class RunTimeRestartComJourney : public TSerialJourneyFixture {
 protected:
  static void Cancel(TDefault_Dlg* dialog) { dialog->Button1->click(); }
  static void Confirm(TDefault_Dlg* dialog) { dialog->OKBtn->click(); }
};

// One COM-port component of the table: its class, and for a receiver what the peer sends in
// turn and what the component then shows; a sender's frame begins with its own mark.
struct TRestartComMember {
  const char* Class;
  QString Mark;               // senders: the prefix, in the byte-list notation
  QList<QByteArray> Payloads;  // receivers: what the peer sends, one per receive
  QStringList Shown;           // receivers: what the component shows after each
};

// What a receiver's port shows: the byte as a number, the value, the text.
QString RestartShownBy(const TIOPort& port, const QString& cls) {
  if (cls == QLatin1String("TComByteEmpfangen")) return QString::number(port.GetBits16() & 0xFF);
  if (cls == QLatin1String("TComZahlEmpfangen")) return QString::number(double(port.Pins[0]->Value));
  return port.Pins[0]->StringValue;
}

}  // namespace

TEST_F(RunTimeRestartComJourney, EveryComComponentWorksOnThroughItsDialogCancelledOrConfirmed) {
  const std::vector<TRestartComMember> members = {
      {"TComByteEmpfangen", {}, {"\x11", "\x22", "\x33", "\x44"}, {"17", "34", "51", "68"}},
      {"TComZahlEmpfangen", {}, {"1,5\r", "2,5\r", "3,5\r", "4,5\r"}, {"1.5", "2.5", "3.5", "4.5"}},
      {"TComStringEmpfangen", {}, {"Eins\r", "Zwei\r", "Drei\r", "Vier\r"},
       {"Eins", "Zwei", "Drei", "Vier"}},
      {"TComByteSenden", QStringLiteral("66"), {}, {}},
      {"TComBytefolgeSenden", QStringLiteral("81"), {}, {}},
      {"TComZahlSenden", QStringLiteral("86"), {}, {}},
      {"TComStringSenden", QStringLiteral("83"), {}, {}},
  };
  const size_t n = members.size();
  std::vector<std::unique_ptr<TPtyPair>> lines;
  TIniFile ports(Path(QStringLiteral("Settings/SerialPorts.ini")));
  for (size_t k = 0; k < n; ++k) {
    lines.push_back(std::make_unique<TPtyPair>());
    ports.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(k + 1),
                      lines[k]->Path(0));
  }
  ASSERT_TRUE(ports.UpdateFile());
  TForm1& form = Launch();
  TDraft d(1500, 40);
  for (size_t k = 0; k < n; ++k) {
    std::unique_ptr<TIOInterface> device = NewDevice(QString::fromLatin1(members[k].Class));
    ASSERT_TRUE(device) << members[k].Class;
    auto& com = dynamic_cast<TComInterface&>(*device);
    if (com.IsSendKind()) {
      com.PrefixText = members[k].Mark;
      com.SuffixText = QStringLiteral("13 10");
      com.ParseFrames();
    }
    const int32_t number = int32_t(k) + 1;
    TBTHardware* raw = d.AddHardware(std::move(device), {1200, 400 + 2500 * number}, number);
    // The clock of a receiver, the send pin (the last input) of a sender.
    TIOBauteil* sw = d.Add("TBTSchalter", {200, 400 + 2500 * number}, number);
    d.Wire(sw->Outputs[0], raw->Inputs[raw->Inputs.Count() - 1]);
  }
  d.PasteInto(*form.CurrentSheet);
  std::vector<TBTHardware*> hws(n);
  for (TBTHardware* hw : All<TBTHardware>(*form.TopSheet, "TBTHardware"))
    hws.at(size_t(hw->Number - 1)) = hw;
  for (size_t k = 0; k < n; ++k)
    ASSERT_NO_FATAL_FAILURE(EditDevice(*hws[k], [k](TDefault_Dlg* dialog) {
      PickCom(dialog, QStringLiteral("COM %1").arg(k + 1));
      AllowAtRunTime(dialog);
    }));
  Frontplatte->Options.InternalBtn = true;
  const std::vector<TSchalter*> switches =
      ElementsByNumber<TSchalter>(*form.TopSheet, "TBTSchalter", n);
  std::vector<std::unique_ptr<TTermiosLine>> peers;
  for (size_t k = 0; k < n; ++k) {
    peers.push_back(std::make_unique<TTermiosLine>());
    ASSERT_EQ(peers[k]->Open(lines[k]->Path(1)), 0);
    peers[k]->Apply({});
  }
  const auto receiver = [&](size_t k) { return !members[k].Payloads.isEmpty(); };
  const auto port = [&](size_t k) -> TIOPort& { return *hws[k]->Device->Ports.at(0); };
  const auto busy = [&](size_t k) { return port(k).Pins.back()->IsHigh(); };
  // The switch on and off: its falling edge arms a receive or sends.
  const auto toggle = [&](size_t k) {
    for (int i = 0; i < 2; ++i) {
      QTest::mouseClick(switches[k], Qt::LeftButton, {}, switches[k]->rect().center());
      Cycles(form, 3);
    }
  };
  // What the peer of a sender reads of one whole frame (up to its CR LF).
  const auto frame = [&](size_t k) {
    QByteArray got;
    QTest::qWaitFor(
        [&] {
          char buffer[256];
          const int32_t count = peers[k]->Read(buffer, sizeof buffer);
          if (count > 0) got.append(buffer, count);
          return got.endsWith("\r\n");
        },
        5000);
    return got;
  };
  // Receive i of every receiver, armed before: the peer sends, the component shows it.
  const auto receive = [&](int i, const char* after) {
    for (size_t k = 0; k < n; ++k) {
      if (!receiver(k)) continue;
      const QByteArray& bytes = members[k].Payloads[i];
      ASSERT_EQ(peers[k]->Write(bytes.constData(), int32_t(bytes.size())), bytes.size());
    }
    for (size_t k = 0; k < n; ++k) {
      if (!receiver(k)) continue;
      const QString cls = QString::fromLatin1(members[k].Class);
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return !busy(k) && RestartShownBy(port(k), cls) == members[k].Shown[i]; }, 5000))
          << members[k].Class << " after " << after << " shows \""
          << RestartShownBy(port(k), cls).toStdString() << "\", busy " << busy(k);
    }
  };
  const auto armReceivers = [&](const char* after) {
    for (size_t k = 0; k < n; ++k)
      if (receiver(k)) toggle(k);
    for (size_t k = 0; k < n; ++k)
      if (receiver(k)) ASSERT_TRUE(busy(k)) << members[k].Class << ": no receive pending " << after;
  };

  StartRun(form);
  std::vector<QByteArray> sent(n);
  ASSERT_NO_FATAL_FAILURE(armReceivers("at the start"));
  ASSERT_NO_FATAL_FAILURE(receive(0, "the start"));
  for (size_t k = 0; k < n; ++k) {
    if (receiver(k)) continue;
    toggle(k);
    sent[k] = frame(k);
    ASSERT_TRUE(sent[k].startsWith(char(members[k].Mark.toInt())) && sent[k].endsWith("\r\n"))
        << members[k].Class << " sent \"" << sent[k].toHex().toStdString() << "\"";
  }

  const struct {
    const char* What;
    void (*Answer)(TDefault_Dlg*);
  } answers[] = {{"Cancel", Cancel}, {"an untouched OK", Confirm}};
  int i = 1;
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.What);
    ASSERT_NO_FATAL_FAILURE(armReceivers("before the dialog"));
    for (size_t k = 0; k < n; ++k) ConfigureDuringRun(*hws[k], answer.Answer);
    Cycles(form, 5);
    for (size_t k = 0; k < n; ++k)
      if (receiver(k))
        EXPECT_TRUE(busy(k)) << members[k].Class << ": the pending receive ended with the dialog";
    receive(i++, answer.What);
    for (size_t k = 0; k < n; ++k) {
      if (receiver(k)) continue;
      toggle(k);
      EXPECT_EQ(frame(k).toHex(), sent[k].toHex()) << members[k].Class;
    }
  }
  // And a receive armed later.
  ASSERT_NO_FATAL_FAILURE(armReceivers("after the dialogs"));
  receive(i, "the dialogs");
  StopRun(form);
  QuitWithoutSaving();
}

namespace {

// A card at an I/O address that writes its eight outputs there in every exchange. It says when
// it looks for its device, starts and stops; its start fails at the address 0BAD.
class TRestartLogCard : public TIOInterface {
 public:
  void Create() override {
    TIOInterface::Create();
    Name = QStringLiteral("Log card");
    Ports.push_back(std::make_unique<TDOutPort>());
    Ports.back()->Create();
    BaseAddress = 0x300;
    PropagateBaseAddress();
    RebuildPinList();
  }
  void getKonfigData() override {
    TIOInterface::getKonfigData();
    if (TDefault_Dlg* d = PropDialog()) d->Props->AddEditProp(QStringLiteral("Adresse"), BaseAddressText, 60, 4);
  }
  void SetKonfigData() override {
    TIOInterface::SetKonfigData();
    BaseAddress = HexToWord(BaseAddressText);
    PropagateBaseAddress();
  }
  int32_t RequestPortAccess() override { return GrantCardPorts(BaseAddress, 1); }
  void LocateDevice() override { Log << QStringLiteral("locate ") + Hex4(BaseAddress); }
  void SimStart() override {
    Log << QStringLiteral("start ") + Hex4(BaseAddress);
    if (BaseAddress == 0xBAD) throw std::runtime_error("the card refuses the address");
    TIOInterface::SimStart();
  }
  void SimStop() override {
    Log << QStringLiteral("stop");
    TIOInterface::SimStop();
  }
  void MachEsJetzt() override { PortWriteByte(BaseAddress, uint8_t(Ports[0]->GetBits16())); }
  static inline QStringList Log;
};

class RunTimeRestartCardJourney : public TPortIoJourney {
 protected:
  void SetUp() override {
    TPortIoJourney::SetUp();
    RegisterDeviceClass<TRestartLogCard>(QStringLiteral("TRestartLogCard"));
    TRestartLogCard::Log.clear();
  }
  static uint8_t& Register(uint16_t port) { return SimulatedPorts()->Registers[port]; }
  // The user types `hex` into the first edit row of the device's dialog, then confirms it.
  static void TypeInto(TDefault_Dlg* dialog, const QString& hex) {
    for (auto& prop : dialog->Props->Props)
      if (auto* edit = dynamic_cast<TEditProp*>(prop.get())) {
        edit->Ed()->Edit->setText(hex);
        break;
      }
    dialog->OKBtn->click();
  }
};

}  // namespace

TEST_F(RunTimeRestartCardJourney, ACardRestartedForANewAddressFindsItsDeviceAndAFailedStartStopsEveryDeviceOnce) {
  TForm1& form = Launch();
  TDraft d(1400, 30);
  TBTHardware* lptRaw = d.AddHardware(NewDevice(QStringLiteral("TLPTInterface")), {2000, 400}, 1);
  TBTHardware* cardRaw = d.AddHardware(NewDevice(QStringLiteral("TRestartLogCard")), {2000, 4000}, 2);
  ASSERT_EQ(cardRaw->Inputs.Count(), 8);
  TIOBauteil* lptSwitch = d.Add("TBTSchalter", {200, 400}, 1);
  TIOBauteil* cardSwitch = d.Add("TBTSchalter", {200, 4000}, 2);
  d.Wire(lptSwitch->Outputs[0], lptRaw->Inputs[0]);
  d.Wire(cardSwitch->Outputs[0], cardRaw->Inputs[0]);
  d.NextColumn = 3000;
  d.Wire(DeviceInput(*lptRaw, 0), d.Add("TBTLed", {3600, 400}, 1)->Inputs[0]);
  d.PasteInto(*form.CurrentSheet);
  TBTHardware* lpt = Device(*form.TopSheet, "TLPTInterface");
  TBTHardware* card = Device(*form.TopSheet, "TRestartLogCard");
  ASSERT_TRUE(lpt && card);
  TypeAddress(*lpt, QStringLiteral("0378"));
  ASSERT_NO_FATAL_FAILURE(EditDevice(*card, [](TDefault_Dlg* dialog) { AllowAtRunTime(dialog); }));
  Frontplatte->Options.InternalBtn = true;
  const std::vector<TSchalter*> switches = ElementsByNumber<TSchalter>(*form.TopSheet, "TBTSchalter", 2);
  TPLED& error = ElementOf<TPLED>(All(*form.TopSheet, "TBTLed").at(0));
  const auto flip = [&](int s) {
    QTest::mouseClick(switches[s], Qt::LeftButton, {}, switches[s]->rect().center());
  };
  // The parallel port writes its first data line and shows its error line; the card writes
  // its first output at `address`: each after the other's restart.
  const auto bothWork = [&](uint16_t address, const char* when) {
    SCOPED_TRACE(when);
    const bool data = !(Register(0x378) & 1);
    flip(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(Register(0x378) & 1) == data; }, 5000))
        << "the parallel port writes no more";
    const bool line = !error.Eingeschaltet;
    Register(0x379) = line ? 0x08 : 0x00;
    EXPECT_TRUE(QTest::qWaitFor([&] { return error.Eingeschaltet == line; }, 5000))
        << "the parallel port reads no more";
    const bool bit = !(Register(address) & 1);
    flip(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(Register(address) & 1) == bit; }, 5000))
        << "the card writes no more at " << Hex4(address).toStdString();
  };

  StartRun(form);
  EXPECT_EQ(TRestartLogCard::Log, (QStringList{"locate 0300", "start 0300"}));
  bothWork(0x300, "the start");
  TRestartLogCard::Log.clear();
  ConfigureDuringRun(*card, [](TDefault_Dlg* dialog) { TypeInto(dialog, QStringLiteral("0310")); });
  EXPECT_EQ(TRestartLogCard::Log, (QStringList{"stop", "locate 0310", "start 0310"}));
  bothWork(0x310, "the card's restart");

  // A start that fails ends the run with the error; the card gets a stop right after its failed
  // start (to give back what the start took), and none from the run's end.
  TRestartLogCard::Log.clear();
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("the card refuses the address"), IDOK);
    ConfigureDuringRun(*card, [](TDefault_Dlg* dialog) { TypeInto(dialog, QStringLiteral("0BAD")); });
    EXPECT_TRUE(QTest::qWaitFor([] { return !SimRunning; }, 5000)) << "the run goes on";
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(TRestartLogCard::Log, (QStringList{"stop", "locate 0BAD", "start 0BAD", "stop"}));

  // The next run starts both devices again and stops the card once.
  TypeAddress(*card, QStringLiteral("0320"));
  TRestartLogCard::Log.clear();
  StartRun(form);
  EXPECT_EQ(TRestartLogCard::Log, (QStringList{"locate 0320", "start 0320"}));
  bothWork(0x320, "the next run's start");
  StopRun(form);
  EXPECT_EQ(TRestartLogCard::Log, (QStringList{"locate 0320", "start 0320", "stop"}));
  QuitWithoutSaving();
}
