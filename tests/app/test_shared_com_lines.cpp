// Devices that share a COM line, through the real main window and front panel: the ELV weather
// sensors, the COM byte, number and text receivers, the COM byte sender, the K8056 relay cards
// and the frequency counter module. Each line's far end is a pseudo-terminal the test holds,
// which also shows whether the program holds the line open. Two devices on COM 1; during the run
// the first one is changed through the front panel's configuration button, the configuration
// tree and its dialog (a setting of its own, then COM 2): the unchanged one still takes a value
// the peer sent while the dialog was open and one it sends afterwards, and what the circuit then
// gives it still reaches the peer; the changed one works with its new setting at its next
// exchange, and on COM 2 once moved there. The run's end releases both lines. A device alone on
// its line releases it when moved to another one or to "Kein".
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/property_dialog.h"
#include "core/transfer_dialogs.h"
#include "drivers/ports_hid/freq_counter_module.h"
#include "drivers/serial/relay_cards.h"
#include "drivers/serial/weather_receiver.h"
#include "io/com_components.h"
#include "panel/inputs/switch.h"
#include "platform/ini_file.h"
#include "tests/app/serial_journey.h"
#include "tests/app/user_journey.h"
#include "tests/fakes/pty_peer.h"

namespace shared_com_lines {

class SharedComLines : public TSerialJourneyFixture {
 protected:
  // A device class on a line: how it is placed, proved to work, and changed.
  class TLineUser {
   public:
    explicit TLineUser(const char* cls) : Class(cls) {}
    virtual ~TLineUser() = default;
    // Sets the device up and places what drives it; switches take numbers from `switches` on.
    virtual void Place(TDraft&, TBTHardware&, int32_t& /*switches*/) {}
    // After the circuit is pasted: the device's component and its switches.
    virtual void Found(TForm1& form, TBTHardware& hw) { Hw = &hw; }
    // A new value the peer gives arrives on the device's pins, and an output the circuit changes
    // reaches the peer.
    virtual void Works(TForm1& form, TPtyPeer& peer) = 0;
    // Before another device's dialog opens: ready to take a value.
    virtual void Ready(TForm1&) {}
    // While another device's dialog is open: the peer sends the device a value, which waits.
    virtual void Prime(TPtyPeer&) {}
    // That value has arrived.
    virtual void Primed() {}
    // Changes a setting of its own (besides the COM port) in its open dialog; false: it has none.
    virtual bool Change(TDefault_Dlg*) { return false; }

    const char* Class;
    TBTHardware* Hw = nullptr;

   protected:
    // The bytes of the device's line waiting in the program once they have all come.
    void WaitQueued(int32_t count) {
      const std::shared_ptr<TCate> comm = dynamic_cast<TSerialInterface&>(*Hw->Device).Comm();
      EXPECT_TRUE(QTest::qWaitFor([&] { return comm->InQueCount() >= count; }, 5000))
          << "the bytes sent did not come";
    }
    int32_t Next() { return ++FCount; }

   private:
    int32_t FCount = 0;
  };

  // The switch of that number on the front panel.
  static TSchalter* SwitchNumbered(TForm1& form, int32_t number) {
    for (TIOBauteil* c : All<TIOBauteil>(*form.TopSheet, "TBTSchalter"))
      if (c->Number == number) return &ElementOf<TSchalter>(c);
    ADD_FAILURE() << "no switch " << number;
    return nullptr;
  }
  static void Click(TForm1& form, TSchalter* sw) {
    QTest::mouseClick(sw, Qt::LeftButton, {}, sw->rect().center());
    Cycles(form, 3);
  }
  // The hardware component's input that drives the device pin of that name.
  static const TBauteilPin& InputNamed(TBTHardware& hw, const QString& name) {
    for (int32_t i = 0; i < hw.Inputs.Count(); ++i)
      if (hw.Inputs[i].Name() == name) return hw.Inputs[i];
    ADD_FAILURE() << "no input " << name.toStdString();
    return hw.Inputs[0];
  }

  // An ELV outdoor sensor I V1.1 at an address whose code is no STX or ETX: its frames, whose
  // temperature it shows.
  class TSensor : public TLineUser {
   public:
    explicit TSensor(uint8_t address) : TLineUser("TWettersensor"), FAddress(address) {}
    void Place(TDraft&, TBTHardware& hw, int32_t&) override {
      dynamic_cast<TWettersensor&>(*hw.Device).InPort().SetSensorCode(FAddress);
      hw.Device->RebuildPinList();
    }
    void Works(TForm1&, TPtyPeer& peer) override {
      const int32_t tenths = Tenths();
      peer.Send(Frame(tenths));
      EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() == Extended(tenths) / 10; }, 5000))
          << "sensor " << int(Code()) << " shows " << double(Shown()) << ", not " << tenths / 10.0;
    }
    void Prime(TPtyPeer& peer) override {
      FPrimed = Tenths();
      peer.Send(Frame(FPrimed));
      WaitQueued(8);
    }
    void Primed() override {
      EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() == Extended(FPrimed) / 10; }, 5000))
          << "the frame sent meanwhile was lost: " << double(Shown());
    }
    bool Change(TDefault_Dlg* dialog) override {
      for (auto& prop : dialog->Props->Props)
        if (auto* row = dynamic_cast<TSpinProp*>(prop.get());
            row && prop->Caption == QStringLiteral("Adresse")) {
          row->Ed()->Spin->setValue(5);
          return true;
        }
      ADD_FAILURE() << "no address row";
      return false;
    }

   private:
    // A temperature in tenths whose data bytes are neither STX nor ETX.
    int32_t Tenths() { return 1000 + 10 * Next(); }
    uint8_t Code() const { return dynamic_cast<TWettersensor&>(*Hw->Device).InPort().SensorCode; }
    Extended Shown() const { return Hw->Device->Ports.at(0)->Pins.at(0)->Value; }
    QByteArray Frame(int32_t tenths) const {
      const char bytes[] = {0x02, char(Code()), char(tenths / 128), char(tenths % 128), 0, 0, 0,
                            0x03};
      return QByteArray(bytes, 8);
    }
    uint8_t FAddress;
    int32_t FPrimed = 0;
  };

  // "Byte senden": switch 1 on DO7 (the others, open, read high), switch 2 on the send pin; the
  // byte is $FF or $7F.
  class TByteSender : public TLineUser {
   public:
    TByteSender() : TLineUser("TComByteSenden") {}
    void Place(TDraft& d, TBTHardware& hw, int32_t& switches) override {
      FBitsSwitch = ++switches;
      FSendSwitch = ++switches;
      const int32_t y = hw.Y;
      d.Wire(d.Add("TBTSchalter", {200, y}, FBitsSwitch)->Outputs[0],
             InputNamed(hw, QStringLiteral("DO7")));
      d.Wire(d.Add("TBTSchalter", {200, y + 1200}, FSendSwitch)->Outputs[0],
             InputNamed(hw, QStringLiteral("|SND")));
    }
    void Found(TForm1& form, TBTHardware& hw) override {
      TLineUser::Found(form, hw);
      FBits = SwitchNumbered(form, FBitsSwitch);
      FSend = SwitchNumbered(form, FSendSwitch);
    }
    void Works(TForm1& form, TPtyPeer& peer) override {
      Click(form, FBits);
      FHigh = !FHigh;
      peer.Take();
      Click(form, FSend);
      Click(form, FSend);
      const QByteArray want = FPrefix + (FHigh ? "\xFF" : "\x7F");
      EXPECT_TRUE(QTest::qWaitFor([&] { return peer.Received().contains(want); }, 5000))
          << "the peer got " << peer.Received().toHex().toStdString() << ", not "
          << want.toHex().toStdString();
    }
    bool Change(TDefault_Dlg* dialog) override {
      TFrameProp* frame = nullptr;
      for (auto& prop : dialog->Props->Props)
        if (auto* row = dynamic_cast<TFrameProp*>(prop.get())) frame = row;
      if (!frame) {
        ADD_FAILURE() << "no frame row";
        return false;
      }
      auto shown = WhenModal<TFrame_Dlg>(
          [](TFrame_Dlg* f) {
            f->PrefixEdit->setText(QStringLiteral("\"<\""));
            f->OKBtn->click();
          },
          dialog);
      frame->Edit();
      EXPECT_TRUE(*shown);
      FPrefix = "<";
      return true;
    }

   private:
    int32_t FBitsSwitch = 0, FSendSwitch = 0;
    TSchalter* FBits = nullptr;
    TSchalter* FSend = nullptr;
    bool FHigh = false;
    QByteArray FPrefix;
  };

  // A Velleman K8056 relay card at its address: a switch on R1 (the other relays, open, read
  // high); each change goes out as the card's frame.
  class TRelayCard : public TLineUser {
   public:
    explicit TRelayCard(int32_t address) : TLineUser("TK8056"), FAddress(address) {}
    void Place(TDraft& d, TBTHardware& hw, int32_t& switches) override {
      dynamic_cast<TK8056&>(*hw.Device).SetKartenAdresse(FAddress);
      FSwitch = ++switches;
      d.Wire(d.Add("TBTSchalter", {200, hw.Y}, FSwitch)->Outputs[0],
             InputNamed(hw, QStringLiteral("R1")));
    }
    void Found(TForm1& form, TBTHardware& hw) override {
      TLineUser::Found(form, hw);
      FR1 = SwitchNumbered(form, FSwitch);
    }
    void Works(TForm1& form, TPtyPeer& peer) override {
      peer.Take();
      Click(form, FR1);
      FHigh = !FHigh;
      const uint8_t address = uint8_t(dynamic_cast<TK8056&>(*Hw->Device).KartenAdresse);
      const uint8_t status = FHigh ? 0xFF : 0x7F;
      const char frame[] = {0x0D, char(address), 0x42, char(status),
                            char(-(0x0D + address + 0x42 + status))};
      EXPECT_TRUE(QTest::qWaitFor([&] { return peer.Received().contains(QByteArray(frame, 5)); },
                                  5000))
          << "the peer got " << peer.Received().toHex().toStdString() << ", not "
          << QByteArray(frame, 5).toHex().toStdString();
    }
    bool Change(TDefault_Dlg* dialog) override {
      for (auto& prop : dialog->Props->Props)
        if (auto* row = dynamic_cast<TSpinProp*>(prop.get());
            row && prop->Caption.startsWith(QStringLiteral("Adresse"))) {
          row->Ed()->Spin->setValue(9);
          return true;
        }
      ADD_FAILURE() << "no address row";
      return false;
    }

   private:
    int32_t FAddress;
    int32_t FSwitch = 0;
    TSchalter* FR1 = nullptr;
    bool FHigh = false;
  };

  // The COM receivers, "Byte empfangen", "Zahl empfangen" and "String empfangen": a switch on
  // the clock arms each receive.
  enum class TReceived { Byte, Number, Text };
  class TReceiver : public TLineUser {
   public:
    explicit TReceiver(TReceived kind)
        : TLineUser(kind == TReceived::Byte     ? "TComByteEmpfangen"
                    : kind == TReceived::Number ? "TComZahlEmpfangen"
                                                : "TComStringEmpfangen"),
          FKind(kind) {}
    void Place(TDraft& d, TBTHardware& hw, int32_t& switches) override {
      FClockSwitch = ++switches;
      d.Wire(d.Add("TBTSchalter", {200, hw.Y}, FClockSwitch)->Outputs[0],
             InputNamed(hw, QStringLiteral("|CK")));
    }
    void Found(TForm1& form, TBTHardware& hw) override {
      TLineUser::Found(form, hw);
      FClock = SwitchNumbered(form, FClockSwitch);
    }
    void Works(TForm1& form, TPtyPeer& peer) override {
      Ready(form);
      const int32_t n = Next();
      peer.Send(Sent(n));
      EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() == Expected(n) && !Busy(); }, 5000))
          << "received " << Shown().toStdString() << ", not " << Expected(n).toStdString();
      if (FBaud) EXPECT_EQ(peer.Baud(), FBaud) << "the line's rate";
    }
    void Ready(TForm1& form) override {
      Click(form, FClock);
      Click(form, FClock);
      EXPECT_TRUE(Busy()) << "no receive pending";
    }
    void Prime(TPtyPeer& peer) override {
      FPrimed = Next();
      peer.Send(Sent(FPrimed));
      WaitQueued(int32_t(Sent(FPrimed).size()));
    }
    void Primed() override {
      EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() == Expected(FPrimed) && !Busy(); }, 5000))
          << "what was sent meanwhile was lost: " << Shown().toStdString();
    }
    // The line's rate (which the other device on the line then has too), and the sync text.
    bool Change(TDefault_Dlg* dialog) override {
      PickIn(dialog, QStringLiteral("Baud"), QStringLiteral("19200"));
      FBaud = 19200;
      if (FKind == TReceived::Byte) return true;
      TSyncProp* sync = nullptr;
      for (auto& prop : dialog->Props->Props)
        if (auto* row = dynamic_cast<TSyncProp*>(prop.get())) sync = row;
      if (!sync) {
        ADD_FAILURE() << "no sync row";
        return false;
      }
      auto shown = WhenModal<TSync_Dlg>(
          [](TSync_Dlg* s) {
            s->SynchronEdit->setText(QStringLiteral("\";\""));
            s->OKBtn->click();
          },
          dialog);
      sync->Edit();
      EXPECT_TRUE(*shown);
      FEnd = ";";
      return true;
    }

   private:
    // What the peer sends as the n-th value, and what the device then shows.
    QByteArray Sent(int32_t n) const {
      switch (FKind) {
        case TReceived::Byte: return QByteArray(1, char(0x40 + n));
        case TReceived::Number: return QByteArray::number(n) + ".5" + FEnd;
        case TReceived::Text: return "T" + QByteArray::number(n) + FEnd;
      }
      return {};
    }
    QString Expected(int32_t n) const {
      switch (FKind) {
        case TReceived::Byte: return QString::number(0x40 + n);
        case TReceived::Number: return QString::number(n + 0.5);
        case TReceived::Text: return QStringLiteral("T%1").arg(n);
      }
      return {};
    }
    QString Shown() const {
      const TIOPort& port = *Hw->Device->Ports.at(0);
      switch (FKind) {
        case TReceived::Byte: return QString::number(port.GetBits16() & 0xFF);
        case TReceived::Number: return QString::number(double(port.Pins.at(0)->Value));
        case TReceived::Text: return port.Pins.at(0)->StringValue;
      }
      return {};
    }
    bool Busy() const { return Hw->Device->Ports.at(0)->Pins.back()->IsHigh(); }
    TReceived FKind;
    int32_t FClockSwitch = 0;
    TSchalter* FClock = nullptr;
    QByteArray FEnd = "\r";
    uint32_t FBaud = 0;  // once changed
    int32_t FPrimed = 0;
  };

  // The frequency counter module: every peer it may be on answers its requests with the count
  // given for that peer; a switch drives DO1, the gate code is 0.
  class TCounter : public TLineUser {
   public:
    explicit TCounter(std::vector<TPtyPeer*> peers) : TLineUser("TTezmelFreq"), FPeers(peers) {}
    void Place(TDraft& d, TBTHardware& hw, int32_t& switches) override {
      FSwitch = ++switches;
      d.Wire(d.Add("TBTSchalter", {200, hw.Y}, FSwitch)->Outputs[0],
             InputNamed(hw, QStringLiteral("DO1")));
      d.Wire(d.AddFixed({200, hw.Y + 1200}, 0)->Outputs[TBTFest::OutValue],
             InputNamed(hw, QStringLiteral("GT")));
    }
    void Found(TForm1& form, TBTHardware& hw) override {
      TLineUser::Found(form, hw);
      FDo1 = SwitchNumbered(form, FSwitch);
      for (TPtyPeer* peer : FPeers) peer->OnBytes = [this, peer](const QByteArray& chunk) {
        Answer(*peer, chunk);
      };
    }
    void Works(TForm1& form, TPtyPeer& peer) override {
      const int32_t count = 1000 + 17 * Next();
      FModules[&peer].Count = count;
      EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() == count; }, 5000))
          << "the counter shows " << double(Shown()) << ", not " << count;
      Click(form, FDo1);
      FHigh = !FHigh;
      FModules[&peer].Control = -1;
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            const int32_t c = FModules[&peer].Control;
            return c >= 0 && bool(c & 8) == FHigh;
          },
          5000))
          << "the requests do not carry DO1 " << FHigh;
    }

   private:
    struct TModule {
      QByteArray Pending;
      int32_t Count = 0;
      int32_t Control = -1;  // of the last request
    };
    // A request is five bytes from a byte with bit 7 set; anything else is another device's.
    void Answer(TPtyPeer& peer, const QByteArray& chunk) {
      TModule& m = FModules[&peer];
      m.Pending += chunk;
      for (;;) {
        qsizetype start = 0;
        while (start < m.Pending.size() && !(uint8_t(m.Pending[start]) & 0x80)) ++start;
        m.Pending.remove(0, start);
        if (m.Pending.size() < 5) return;
        m.Control = uint8_t(m.Pending[0]);
        m.Pending.remove(0, 5);
        QByteArray reply(30, '\0');
        for (int i = 0; i < 4; ++i) reply[10 + i] = char(uint32_t(m.Count) >> (8 * i));
        peer.Send(reply);
      }
    }
    Extended Shown() const { return Hw->Device->Ports.at(0)->Pins.at(0)->Value; }
    std::vector<TPtyPeer*> FPeers;
    std::map<TPtyPeer*, TModule> FModules;
    int32_t FSwitch = 0;
    TSchalter* FDo1 = nullptr;
    bool FHigh = false;
  };

  void MapLines() {
    TIniFile ports(Path(QStringLiteral("Settings/SerialPorts.ini")));
    for (int n = 0; n < 2; ++n)
      ports.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n + 1),
                        FPeers[n]->Path());
    ASSERT_TRUE(ports.UpdateFile());
  }

  // Places the devices, numbered from 1, each on COM 1 and adjustable during a run.
  void PlaceOnComOne(TForm1& form, const std::vector<TLineUser*>& users) {
    TDraft d(1500, 40);
    int32_t switches = 0;
    for (size_t k = 0; k < users.size(); ++k) {
      TBTHardware* raw = d.AddHardware(NewDevice(QString::fromLatin1(users[k]->Class)),
                                       {2500, 400 + 3000 * int32_t(k)}, int32_t(k) + 1);
      users[k]->Place(d, *raw, switches);
    }
    d.PasteInto(*form.CurrentSheet);
    StackPanelElements(*form.TopSheet);
    for (TBTHardware* hw : All<TBTHardware>(*form.TopSheet, "TBTHardware"))
      users.at(size_t(hw->Number - 1))->Found(form, *hw);
    for (TLineUser* user : users)
      ASSERT_NO_FATAL_FAILURE(EditDevice(*user->Hw, [](TDefault_Dlg* dialog) {
        PickCom(dialog, QStringLiteral("COM 1"));
        AllowAtRunTime(dialog);
      }));
    Frontplatte->Options.InternalBtn = true;
  }

  // The user answers the device's dialog during the run with `change`, then OK; meanwhile the
  // peer sends the other device a value.
  static void ChangeBeside(TForm1& form, TLineUser& changed, TLineUser& other, TPtyPeer& peer,
                           const std::function<void(TDefault_Dlg*)>& change) {
    other.Ready(form);
    ConfigureDuringRun(*changed.Hw, [&](TDefault_Dlg* dialog) {
      change(dialog);
      other.Prime(peer);
      dialog->OKBtn->click();
    });
    other.Primed();
  }

  std::unique_ptr<TPtyPeer> FPeers[2];
};

TEST_F(SharedComLines, TheDeviceBesideAChangedOneOnItsLineGoesOnAndTheChangeTakesEffect) {
  using TUser = std::unique_ptr<TLineUser>;
  struct TPairRow {
    const char* Name;
    std::function<TUser()> Changed, Unchanged;
  };
  const auto peers = [this] { return std::vector<TPtyPeer*>{FPeers[0].get(), FPeers[1].get()}; };
  const TPairRow rows[] = {
      {"two weather sensors", [] { return TUser(new TSensor(4)); },
       [] { return TUser(new TSensor(6)); }},
      {"weather sensor changed beside a byte sender", [] { return TUser(new TSensor(4)); },
       [] { return TUser(new TByteSender); }},
      {"byte sender changed beside a weather sensor", [] { return TUser(new TByteSender); },
       [] { return TUser(new TSensor(6)); }},
      {"text receiver changed beside a byte sender",
       [] { return TUser(new TReceiver(TReceived::Text)); },
       [] { return TUser(new TByteSender); }},
      {"byte sender changed beside a text receiver", [] { return TUser(new TByteSender); },
       [] { return TUser(new TReceiver(TReceived::Text)); }},
      {"number receiver changed beside a byte sender",
       [] { return TUser(new TReceiver(TReceived::Number)); },
       [] { return TUser(new TByteSender); }},
      {"byte sender changed beside a number receiver", [] { return TUser(new TByteSender); },
       [] { return TUser(new TReceiver(TReceived::Number)); }},
      {"byte receiver changed beside a byte sender",
       [] { return TUser(new TReceiver(TReceived::Byte)); },
       [] { return TUser(new TByteSender); }},
      {"byte sender changed beside a byte receiver", [] { return TUser(new TByteSender); },
       [] { return TUser(new TReceiver(TReceived::Byte)); }},
      {"two relay cards", [] { return TUser(new TRelayCard(1)); },
       [] { return TUser(new TRelayCard(2)); }},
      {"byte sender changed beside a frequency counter", [] { return TUser(new TByteSender); },
       [&] { return TUser(new TCounter(peers())); }},
      {"frequency counter moved beside a byte sender",
       [&] { return TUser(new TCounter(peers())); }, [] { return TUser(new TByteSender); }},
  };
  for (const TPairRow& row : rows) {
    SCOPED_TRACE(row.Name);
    for (auto& peer : FPeers) peer = std::make_unique<TPtyPeer>();
    ASSERT_NO_FATAL_FAILURE(MapLines());
    TPtyPeer& one = *FPeers[0];
    TPtyPeer& two = *FPeers[1];
    const TUser changed = row.Changed();
    const TUser unchanged = row.Unchanged();
    TForm1& form = Launch();
    ASSERT_NO_FATAL_FAILURE(PlaceOnComOne(form, {changed.get(), unchanged.get()}));

    StartRun(form);
    ASSERT_TRUE(one.Open());
    changed->Works(form, one);
    unchanged->Works(form, one);
    {
      SCOPED_TRACE("a setting of its own changed");
      bool hasSetting = true;
      ChangeBeside(form, *changed, *unchanged, one,
                   [&](TDefault_Dlg* dialog) { hasSetting = changed->Change(dialog); });
      unchanged->Works(form, one);
      if (hasSetting) changed->Works(form, one);
      EXPECT_TRUE(one.Open()) << "the line is closed under the run";
    }
    {
      SCOPED_TRACE("moved to COM 2");
      ChangeBeside(form, *changed, *unchanged, one, [](TDefault_Dlg* dialog) {
        PickCom(dialog, QStringLiteral("COM 2"));
      });
      unchanged->Works(form, one);
      changed->Works(form, two);
      EXPECT_TRUE(one.Open()) << "COM 1 is closed under the device left on it";
    }
    StopRun(form);
    EXPECT_FALSE(one.Open()) << "COM 1 is held after the run";
    EXPECT_FALSE(two.Open()) << "COM 2 is held after the run";
    QuitWithoutSaving();
    FreeSerialPorts();
  }
}

// A device alone on its line moved to another one during the run releases the first and works on
// the second; moved to "Kein" it releases that one too.
TEST_F(SharedComLines, ADeviceMovedToAnotherLineReleasesTheOneItLeft) {
  using TUser = std::unique_ptr<TLineUser>;
  const std::function<TUser()> users[] = {
      [] { return TUser(new TSensor(4)); },
      [] { return TUser(new TByteSender); },
      [] { return TUser(new TReceiver(TReceived::Text)); },
      [] { return TUser(new TRelayCard(1)); },
      [this] { return TUser(new TCounter({FPeers[0].get(), FPeers[1].get()})); },
  };
  for (const auto& make : users) {
    for (auto& peer : FPeers) peer = std::make_unique<TPtyPeer>();
    ASSERT_NO_FATAL_FAILURE(MapLines());
    TPtyPeer& one = *FPeers[0];
    TPtyPeer& two = *FPeers[1];
    const TUser user = make();
    SCOPED_TRACE(user->Class);
    TForm1& form = Launch();
    ASSERT_NO_FATAL_FAILURE(PlaceOnComOne(form, {user.get()}));
    const auto moveTo = [&](const char* com) {
      ConfigureDuringRun(*user->Hw, [com](TDefault_Dlg* dialog) {
        PickCom(dialog, QString::fromLatin1(com));
        dialog->OKBtn->click();
      });
    };

    StartRun(form);
    user->Works(form, one);
    moveTo("COM 2");
    EXPECT_FALSE(one.Open()) << "COM 1 is still held";
    EXPECT_TRUE(two.Open());
    user->Works(form, two);
    moveTo("Kein");
    EXPECT_FALSE(two.Open()) << "COM 2 is still held";
    EXPECT_FALSE(one.Open());
    moveTo("COM 1");
    user->Works(form, one);
    StopRun(form);
    EXPECT_FALSE(one.Open()) << "COM 1 is held after the run";
    QuitWithoutSaving();
    FreeSerialPorts();
  }
}

}  // namespace shared_com_lines
