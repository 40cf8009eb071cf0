// Devices whose dialog is a form of their own, or whose confirmation does more than take its
// rows, answered during a run through the front panel's configuration button and the
// configuration tree, confirmed untouched and cancelled. Afterwards each still exchanges with its
// hardware, which is proved only by what comes after the answer: the character LCD shows what the
// operator types into the circuit after its form closed; the modules clocked on a COM port's
// lines see no extra transfer, keep the run's cycles going while they wait, and deliver a value
// their module gives after the answer (and take an output the circuit changes); the Kolter
// plug-in cards read a value their registers give after the answer, take an output the circuit
// changes, and are not programmed again.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/property_dialog.h"
#include "drivers/usb_daq/lcd.h"
#include "editor/configuration_tree.h"
#include "io/lcd/lcd_dialogs.h"
#include "panel/inputs/entries.h"
#include "panel/inputs/switch.h"
#include "platform/ini_file.h"
#include "platform/port_io.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/serial_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/clocked_modules.h"
#include "tests/fakes/kolter_models.h"
#include "tests/fakes/port_card_models.h"

namespace {

class OwnSettingsDuringRun : public TSerialJourneyFixture {
 protected:
  void SetUp() override {
    TSerialJourneyFixture::SetUp();
    RealPortsEnabled = false;
    InstallPortBackend(nullptr);
  }
  void TearDown() override {
    TSerialJourneyFixture::TearDown();
    SerialLineFactory = nullptr;
    InstallPortBackend(nullptr);
  }

  // Pastes the drafted circuit into the current sheet and puts it down.
  TBTHardware* PasteDown(TDraft& draft) {
    TPlatine& sheet = *Form().CurrentSheet;
    TBTHardware* hw = Device(draft.PasteInto(sheet));
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(300, 300));
    return hw;
  }

  // Between runs the user opens the device's dialog; `act` answers whatever shows.
  static void EditOwn(TBTHardware& hw, const std::function<void(QDialog*)>& act) {
    auto armed = std::make_shared<bool>(true);
    auto shown = WhenModal<QDialog>([armed, act](QDialog* dialog) {
      if (*armed) act(dialog);
    });
    hw.EditProperties();
    *armed = false;
    EXPECT_TRUE(*shown) << "no dialog";
  }

  // The user's OK, or Cancel, of the device's dialog or form, nothing changed in it.
  static void Answer(QDialog* dialog, bool confirm) {
    if (auto* lcd = dynamic_cast<TLCDDlg*>(dialog))
      return (confirm ? lcd->OKBtn : lcd->Button2)->click();
    if (auto* d = dynamic_cast<TDefault_Dlg*>(dialog))
      return (confirm ? d->OKBtn : d->Button1)->click();
    ADD_FAILURE() << "a dialog the test does not know";
    dialog->reject();
  }

  // During the run: the front panel's configuration button, the device's node double-clicked in
  // the configuration tree, its dialog answered untouched, the tree closed.
  static void AnswerDuringRun(TBTHardware& hw, bool confirm) {
    ASSERT_TRUE(SimRunning);
    auto opened = std::make_shared<bool>(false);
    auto tree = WhenModal<TObjektliste>([&hw, confirm, opened](TObjektliste* t) {
      const QString entry = hw.GetUserText() + QStringLiteral(" (") + hw.Prefix +
                            QString::number(hw.Number) + QLatin1Char(')');
      const QList<QTreeWidgetItem*> found =
          t->VTree->findItems(entry, Qt::MatchExactly | Qt::MatchRecursive);
      if (found.size() == 1) {
        auto armed = std::make_shared<bool>(true);
        auto shown = WhenModal<QDialog>(
            [armed, confirm](QDialog* dialog) {
              if (*armed) Answer(dialog, confirm);
            },
            t);
        t->VTree->scrollToItem(found[0]);
        const QPoint at = t->VTree->visualItemRect(found[0]).center();
        QTest::mouseClick(t->VTree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(t->VTree->viewport(), Qt::LeftButton, {}, at);
        *armed = false;
        *opened = *shown;
      }
      t->Button1->click();
    });
    Frontplatte->InternalBtn->click();
    ASSERT_TRUE(*tree) << "no configuration tree";
    ASSERT_TRUE(*opened) << "the device's dialog did not open from the tree";
  }

  // The switch drafted at the height y; nullptr when there is none.
  static TIOBauteil* SwitchAt(TPlatine& sheet, int32_t y) {
    for (TIOBauteil* s : All(sheet, "TBTSchalter"))
      if (s->Y >= y - 100 && s->Y < y + 1000) return s;
    return nullptr;
  }

  static void Click(TSchalter& element) {
    QTest::mouseClick(&element, Qt::LeftButton, {}, element.rect().center());
  }

  static const char* AnswerName(bool confirm) { return confirm ? "untouched OK" : "Cancel"; }
};

// --- the character LCD ---

// An insert of the LCD's screen 255 and where it stands on the 4x20 display.
struct TLcdInsert {
  int Kind;
  const char* Name;
  int Line, Column, Width;
};
const TLcdInsert kLcdInserts[] = {
    {1, "INT", 1, 1, 6},   {2, "FIXED", 1, 8, 9}, {3, "FLOAT", 2, 1, 7},
    {4, "EXP", 2, 9, 11},  {5, "HEX", 3, 1, 5},   {6, "BOOL", 3, 7, 4},
    {7, "BIN", 3, 12, 5},  {8, "%BAR", 4, 1, 5},  {11, "STRING", 4, 7, 5},
};
constexpr uint8_t kLcdRows[] = {0x00, 0x40, 0x14, 0x54};  // the rows of a 4x20 display

}  // namespace

// A 4x20 LCD on LPT1 whose screen shows input 0 in every kind an insert has, input 0 fed by a
// numeric input on the front panel (the screen-select inputs are open: screen 255). During the
// run the operator enters 42, then 0, and the display shows each; the form is then confirmed
// untouched, or cancelled, from the configuration tree, and the operator enters 42 again: every
// insert shows what it showed for 42 before, not its sample value.
TEST_F(OwnSettingsDuringRun, TheLcdShowsItsInputAfterItsFormDuringARun) {
  TForm1& form = Launch();
  Frontplatte->Options.InternalBtn = true;
  THD44780Model display(0x378);
  TDraft draft(1500, 40);
  TBTHardware* placed = draft.AddHardware(NewDevice(QStringLiteral("TLCD")), {2000, 200});
  TIOBauteil* entry = draft.Add("TBTNumEingabe", {200, 600});
  draft.Wire(entry->Outputs[0], placed->Inputs[8]);  // "$IN0"
  TBTHardware* hw = PasteDown(draft);
  ASSERT_TRUE(hw);
  EditOwn(*hw, [](QDialog* dialog) {
    auto* d = dynamic_cast<TLCDDlg*>(dialog);
    ASSERT_TRUE(d);
    d->LPT1Btn->click();
    d->TypeCombo->setCurrentIndex(12);  // 4x20
    d->cbScreen->setCurrentIndex(255);  // the screen the open select inputs choose
    for (const TLcdInsert& insert : kLcdInserts) {
      d->lbKinds->setCurrentRow(insert.Kind);
      d->AddBtn->click();
      d->seZeile->setValue(insert.Line);
      d->seSpalte->setValue(insert.Column);
      d->cbKanal->setCurrentIndex(0);
    }
    d->cb_RuntimeEdit->setChecked(true);
    d->OKBtn->click();
  });
  ASSERT_TRUE(hw->RuntimeAdjustable);
  auto& number = ElementOf<TNumEingabe>(All(*form.TopSheet, "TBTNumEingabe").at(0));
  const auto enter = [&](const char* typed) {
    number.Edit->selectAll();
    QTest::keyClicks(number.Edit, QString::fromLatin1(typed));
    QTest::keyClick(number.Edit, Qt::Key_Return);
    // Until the display has taken every step the screen showing the new value asked for.
    auto& lcd = dynamic_cast<char_lcd::TLCD&>(*hw->Device);
    for (int i = 0; i < 2; ++i) {
      Cycles(form, 3);
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return lcd.Control->QueueEmpty() && !lcd.Control->Waiting; }, 10000))
          << "the display never settled";
    }
  };
  const auto shown = [&](const TLcdInsert& insert) {
    return display.Text(uint8_t(kLcdRows[insert.Line - 1] + insert.Column - 1), insert.Width);
  };

  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(AnswerName(confirm));
    StartRun(form);
    enter("42");
    std::vector<QString> for42;
    for (const TLcdInsert& insert : kLcdInserts) for42.push_back(shown(insert));
    enter("0");
    for (size_t k = 0; k < std::size(kLcdInserts); ++k)
      ASSERT_NE(shown(kLcdInserts[k]), for42[k]) << kLcdInserts[k].Name << " shows 0 as 42";
    ASSERT_NO_FATAL_FAILURE(AnswerDuringRun(*hw, confirm));
    enter("42");
    for (size_t k = 0; k < std::size(kLcdInserts); ++k)
      EXPECT_EQ(shown(kLcdInserts[k]).toStdString(), for42[k].toStdString())
          << kLcdInserts[k].Name;
    StopRun(form);
  }
  QuitWithoutSaving();
}

// --- the modules clocked on a COM port's lines ---

namespace {

// What the module behind COM 1 saw, beyond its own log: how often the port was opened, and the
// cycle the run was in at each of its line edges.
struct TModuleWatch {
  TPlatine* Sheet = nullptr;
  int32_t Opens = 0;
  std::vector<int32_t> EdgeCycles;
};

// COM 1 as the program opens it, again and again, with the one module behind it: a port that
// closes lets DTR, RTS and the break fall, as a real one does.
class TModulePort : public TSimulatedLine {
 public:
  TModulePort(std::shared_ptr<TLineModule> module, std::shared_ptr<TModuleWatch> watch)
      : FModule(std::move(module)), FWatch(std::move(watch)) {
    HasModemControl = true;
  }
  int32_t Open(const QString& path) override {
    ++FWatch->Opens;
    return TSimulatedLine::Open(path);
  }
  void Close() override {
    TSimulatedLine::Close();
    Noted([&] { FModule->Drive(false, false, false); });
  }
  int32_t SetDTR(bool on) override { return Driven(TSimulatedLine::SetDTR(on)); }
  int32_t SetRTS(bool on) override { return Driven(TSimulatedLine::SetRTS(on)); }
  int32_t SetBreak(bool on) override { return Driven(TSimulatedLine::SetBreak(on)); }
  int32_t Write(const char* data, int32_t count) override {
    const int32_t n = TSimulatedLine::Write(data, count);
    for (int32_t i = 0; i < n; ++i) Noted([&] { FModule->ByteWritten(); });
    return n;
  }
  uint32_t ModemStatus() const override {
    if (!IsOpen()) return 0;
    return (FModule->Cts ? msCTS : 0u) | (FModule->Dsr ? msDSR : 0u);
  }

 private:
  int32_t Driven(int32_t code) {
    if (code == 0) Noted([&] { FModule->Drive(Dtr, Rts, Break); });
    return code;
  }
  template <class F>
  void Noted(F act) {
    const size_t before = FModule->Events.size();
    act();
    for (size_t i = before; i < FModule->Events.size(); ++i)
      FWatch->EdgeCycles.push_back(FWatch->Sheet ? FWatch->Sheet->CycleCounter : 0);
  }
  std::shared_ptr<TLineModule> FModule;
  std::shared_ptr<TModuleWatch> FWatch;
};

enum class TModuleKind { Kolter, KolterAD, KolterCounter, Lines };

struct TClockedCase {
  const char* Class;
  TModuleKind Kind;
  bool Usb;          // clocked by written characters; the A/D's USB forms answer inverted
  int32_t OutBits;   // the width of a transfer of the output switch 1 drives; 0: none
  bool Waits;        // the exchange waits, running the run's cycles meanwhile
  // What the module gives after the answer, and what device input 0 then shows.
  std::function<void(TLineModule&)> Give;
  double Shown;
};

std::shared_ptr<TLineModule> MakeClockedModule(const TClockedCase& c) {
  std::shared_ptr<TLineModule> module;
  switch (c.Kind) {
    case TModuleKind::Kolter: module = std::make_shared<TKolterModule>(); break;
    case TModuleKind::KolterAD: module = std::make_shared<TVModulADModule>(); break;
    case TModuleKind::KolterCounter: module = std::make_shared<TKolterCounter>(); break;
    case TModuleKind::Lines: return std::make_shared<TStuckModule>();
  }
  auto& kolter = static_cast<TKolterModule&>(*module);
  kolter.ByteClock = c.Usb;
  kolter.InvertedCts = c.Usb && c.Kind == TModuleKind::KolterAD;
  return module;
}

TKolterModule& KolterOf(TLineModule& m) { return static_cast<TKolterModule&>(m); }

// The longest run of consecutive edges within one cycle of the run.
size_t EdgesInOneCycle(const std::vector<int32_t>& cycles, size_t from) {
  size_t longest = 0, run = 0;
  for (size_t i = from; i < cycles.size(); ++i) {
    run = i > from && cycles[i] == cycles[i - 1] ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

// Every module clocked on a COM port's lines (the VModul I/O and A/D forms, the Kolter mini USB
// modules and the COM port's lines themselves), on COM 1 with its module behind it, switch 1 on
// its first output where it has outputs. During the run its dialog is confirmed untouched, and
// cancelled, from the configuration tree. Afterwards the port is not opened again and the module
// sees no reset and no output transfer (no relay pulses); a module that waits in its exchange
// keeps running the run's cycles while it waits (no wait takes a whole transfer into one cycle);
// a value the module gives after the answer arrives on device input 0; and switch 1 turned off
// reaches the module.
TEST_F(OwnSettingsDuringRun, ClockedModulesGoOnExchangingAfterTheirDialogDuringARun) {
  const auto bits = [](uint32_t inputs) {
    return [inputs](TLineModule& m) { KolterOf(m).Inputs = inputs; };
  };
  const auto fullScale = [](TLineModule& m) {
    static_cast<TVModulADModule&>(m).Channels.fill(0xFFFF);
  };
  const std::vector<TClockedCase> cases = {
      {"TVModul", TModuleKind::Kolter, false, 16, true, bits(1), 5.0},
      {"TVModulUSB", TModuleKind::Kolter, true, 16, true, bits(1), 5.0},
      {"TxcomUSB", TModuleKind::Kolter, true, 16, true, bits(1), 5.0},
      {"TVModulAD", TModuleKind::KolterAD, false, 0, true, fullScale, 10.0},
      {"TVModulADUSB", TModuleKind::KolterAD, true, 0, true, fullScale, 10.0},
      {"TMini_AD", TModuleKind::KolterAD, true, 0, true, fullScale, 10.0},
      {"TOpto4In", TModuleKind::Kolter, false, 0, true, bits(1), 5.0},
      {"TOpto4Out", TModuleKind::Kolter, false, 4, true, nullptr, 0},
      {"TMini_Proto", TModuleKind::Kolter, false, 16, true, bits(1), 5.0},
      {"TMini_IO", TModuleKind::Kolter, false, 2, true, bits(1), 5.0},
      {"TMini_DAC", TModuleKind::Kolter, false, 16, true, nullptr, 0},
      {"TMini_Counter", TModuleKind::KolterCounter, false, 0, true,
       [](TLineModule& m) { static_cast<TKolterCounter&>(m).Count = 70000; }, 70000.0},
      {"TCOM_D", TModuleKind::Lines, false, 0, false, [](TLineModule& m) { m.Cts = true; }, 5.0},
  };
  QDir(Path(QString())).mkdir(QStringLiteral("Settings"));
  TIniFile ini(Path(QStringLiteral("Settings/SerialPorts.ini")));
  ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM1"), QStringLiteral("sim:1"));
  ASSERT_TRUE(ini.UpdateFile());
  TForm1& form = Launch();
  Frontplatte->Options.InternalBtn = true;
  TPlatine& sheet = *form.CurrentSheet;
  int32_t place = 0;
  for (const TClockedCase& c : cases) {
    for (const bool confirm : {true, false}) {
      SCOPED_TRACE(std::string(c.Class) + ", " + AnswerName(confirm));
      std::shared_ptr<TLineModule> module = MakeClockedModule(c);
      auto watch = std::make_shared<TModuleWatch>();
      watch->Sheet = form.TopSheet;
      SerialLineFactory = [module, watch](const QString& path) -> std::unique_ptr<TSerialLine> {
        if (!path.startsWith(QStringLiteral("sim:"))) return nullptr;
        return std::make_unique<TModulePort>(module, watch);
      };
      // Each circuit where no wire of the ones before lies.
      const int32_t y = 200 + 2000 * place++;
      TDraft draft(1500, 40);
      TBTHardware* placed = draft.AddHardware(NewDevice(QString::fromLatin1(c.Class)), {2000, y});
      const bool drives = c.OutBits > 0 || c.Kind == TModuleKind::Lines;
      if (drives) draft.AddSwitches(*placed, 1, {200, y}, 500);
      TBTHardware* hw = PasteDown(draft);
      ASSERT_TRUE(hw);
      TIOBauteil* switchComponent = SwitchAt(sheet, y);
      ASSERT_EQ(switchComponent != nullptr, drives);
      ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
        PickCom(dialog, QStringLiteral("COM 1"));
        AllowAtRunTime(dialog);
      }));

      StartRun(form);
      TLineModule& m = *module;
      // The last output transfer, once one has come that `differs` accepts.
      const auto sentOnce = [&](const std::function<bool(uint32_t)>& differs) {
        std::optional<uint32_t> last;
        QTest::qWaitFor(
            [&] {
              const auto t = KolterOf(m).Transfers();
              if (!t.empty() && t.back().Bits == c.OutBits && differs(t.back().Value))
                last = t.back().Value;
              return last.has_value();
            },
            5000);
        return last;
      };
      // The circuit turns its output on, and the module takes it.
      uint32_t sent = 0;
      if (drives) {
        std::optional<uint32_t> first;
        if (c.Kind != TModuleKind::Lines) {
          first = sentOnce([](uint32_t) { return true; });
          ASSERT_TRUE(first) << "the outputs never went out";
        }
        Click(ElementOf<TSchalter>(switchComponent));
        if (c.Kind == TModuleKind::Lines) {
          ASSERT_TRUE(QTest::qWaitFor([&] { return m.Dtr; }, 5000));
        } else {
          const std::optional<uint32_t> on = sentOnce([&](uint32_t v) { return v != *first; });
          ASSERT_TRUE(on) << "switch 1 turned on does not reach the module";
          sent = *on;
        }
      }
      Cycles(form, 20);
      const int32_t opens = watch->Opens;
      const size_t frames = c.Kind == TModuleKind::Lines ? 0 : KolterOf(m).Frames.size();
      const size_t events = m.Events.size();
      const size_t edges = watch->EdgeCycles.size();
      ASSERT_NO_FATAL_FAILURE(AnswerDuringRun(*hw, confirm));
      Cycles(form, 50);

      EXPECT_EQ(watch->Opens, opens) << "the port was opened again";
      if (c.Kind == TModuleKind::Lines) {
        int32_t fell = 0;
        for (size_t i = events; i < m.Events.size(); ++i)
          fell += m.Events[i].Edge == TEdge::DtrDown;
        EXPECT_EQ(fell, 0) << "DTR fell";
      } else {
        int32_t resets = 0, outputs = 0;
        for (size_t i = frames; i < KolterOf(m).Frames.size(); ++i) {
          resets += KolterOf(m).Frames[i].Bits == 0;
          outputs += c.OutBits > 0 && KolterOf(m).Frames[i].Bits == c.OutBits;
        }
        EXPECT_EQ(resets, 0) << "reset strobes";
        EXPECT_EQ(outputs, 0) << "output transfers";
      }
      if (c.Give) {
        c.Give(m);
        EXPECT_TRUE(QTest::qWaitFor([&] { return double(DeviceInput(*hw, 0).Value) == c.Shown; },
                                    10000))
            << "device input 0 shows " << double(DeviceInput(*hw, 0).Value);
      }
      if (drives) {
        Click(ElementOf<TSchalter>(switchComponent));
        if (c.Kind == TModuleKind::Lines) {
          EXPECT_TRUE(QTest::qWaitFor([&] { return !m.Dtr; }, 5000)) << "DTR stays on";
        } else {
          EXPECT_TRUE(sentOnce([&](uint32_t v) { return v != sent; }))
              << "switch 1 turned off does not reach the module";
        }
      }
      if (c.Waits) {
        EXPECT_GE(watch->EdgeCycles.size() - edges, 8u) << "the module saw no transfer";
        EXPECT_LE(EdgesInOneCycle(watch->EdgeCycles, edges), 4u)
            << "a transfer ran inside one cycle: its waits ran no cycles";
      }
      StopRun(form);
      sheet.DeleteComponent(hw);
      if (switchComponent) sheet.DeleteComponent(switchComponent);
      FreeSerialPorts();
    }
  }
  SerialLineFactory = nullptr;
  QuitWithoutSaving();
}

// --- the Kolter plug-in cards ---

namespace {

// The AD12LC model counting the mode words the card is programmed with.
class TWatchedAd12lcModel : public TAd12lcModel {
 public:
  using TAd12lcModel::TAd12lcModel;
  void WriteAt(uint16_t offset, uint8_t value) override {
    Programmed += offset == 3;
    TAd12lcModel::WriteAt(offset, value);
  }
  int32_t Programmed = 0;
};

struct TCardCase {
  const char* Class;
  const char* Base;
  std::function<std::unique_ptr<TCardModel>(uint16_t)> Model;
  int32_t Output;  // the device output switch 1 drives; -1 none
  int32_t Input;   // the device input that shows the value the registers give; -1 none
  // What the registers give after the answer, and what the input then shows.
  std::function<void(TCardModel&)> Give;
  double Shown;
  // What the card's output register holds of the output.
  std::function<uint32_t(TCardModel&)> Output0;
};

template <class M, class... A>
std::function<std::unique_ptr<TCardModel>(uint16_t)> CardModelOf(A... args) {
  return [=](uint16_t base) { return std::make_unique<M>(base, args...); };
}
template <class M>
M& CardModelAs(TCardModel& m) {
  return static_cast<M&>(m);
}

}  // namespace

// Every Kolter plug-in card that has a dialog (the DAC-4 shows a box instead), at its base on the
// simulated register map with its register model, switch 1 on an output where it has one. During
// the run its dialog is confirmed untouched, and cancelled, from the configuration tree.
// Afterwards a value its registers give arrives on the device's input, switch 1 turned on reaches
// the card's output register, and the AD12LC's 8255 is not programmed again.
TEST_F(OwnSettingsDuringRun, KolterCardsGoOnExchangingAfterTheirDialogDuringARun) {
  const std::vector<TCardCase> cases = {
      {"TPCIDigitalkarte", "E000", CardModelOf<TKolterDigitalModel>(), 0, 0,
       [](TCardModel& m) { CardModelAs<TKolterDigitalModel>(m).Inputs = {0xFE, 0xFF}; }, 5.0,
       [](TCardModel& m) { return uint32_t(CardModelAs<TKolterDigitalModel>(m).Outputs); }},
      // Its digital output after the four D/A outputs, its digital input after 16 channels.
      {"TPCIAnalogkarte", "E100", CardModelOf<TKolterAnalogModel>(), 4, 16,
       [](TCardModel& m) { CardModelAs<TKolterAnalogModel>(m).DigitalIn = 0x02; }, 5.0,
       [](TCardModel& m) { return uint32_t(CardModelAs<TKolterAnalogModel>(m).DigitalOut); }},
      {"TCounter1", "C000", CardModelOf<TKolterCounterModel>(), 0, 0,
       [](TCardModel& m) { CardModelAs<TKolterCounterModel>(m).Counts[0] = 1234; }, 1234.0,
       [](TCardModel& m) { return uint32_t(CardModelAs<TKolterCounterModel>(m).Outputs); }},
      {"TDAC416", "D000", CardModelOf<TKolterDacModel>(true), 4, -1, nullptr, 0,
       [](TCardModel& m) { return uint32_t(CardModelAs<TKolterDacModel>(m).Digital); }},
      {"TADGVT", "0300", CardModelOf<TAdgvtModel>(), -1, 0,
       [](TCardModel& m) { CardModelAs<TAdgvtModel>(m).Results.fill(0xFFFF); }, NAN, nullptr},
      {"TAD12LC", "0300", CardModelOf<TWatchedAd12lcModel>(), -1, 16,
       [](TCardModel& m) { CardModelAs<TAd12lcModel>(m).Lines = 0x01; }, 5.0, nullptr},
      {"TOpto3", "0300", CardModelOf<TOpto3Model>(), 0, 0,
       [](TCardModel& m) { CardModelAs<TOpto3Model>(m).Inputs = {0xFE, 0xFF}; }, 5.0,
       [](TCardModel& m) { return uint32_t(CardModelAs<TOpto3Model>(m).Outputs); }},
  };
  TForm1& form = Launch();
  Frontplatte->Options.InternalBtn = true;
  TPlatine& sheet = *form.CurrentSheet;
  int32_t place = 0;
  for (const TCardCase& c : cases) {
    for (const bool confirm : {true, false}) {
      SCOPED_TRACE(std::string(c.Class) + ", " + AnswerName(confirm));
      InstallPortBackend(nullptr);
      const uint16_t base = uint16_t(QString::fromLatin1(c.Base).toUInt(nullptr, 16));
      std::unique_ptr<TCardModel> model = c.Model(base);
      const int32_t y = 200 + 2000 * place++;
      TDraft draft(1500, 40);
      TBTHardware* placed = draft.AddHardware(NewDevice(QString::fromLatin1(c.Class)), {2000, y});
      if (c.Output >= 0) draft.AddSwitches(*placed, 1, {200, y}, 500, c.Output);
      TBTHardware* hw = PasteDown(draft);
      ASSERT_TRUE(hw);
      TIOBauteil* switchComponent = SwitchAt(sheet, y);
      ASSERT_EQ(switchComponent != nullptr, c.Output >= 0);
      ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [&c](TDefault_Dlg* dialog) {
        for (auto& prop : dialog->Props->Props)
          if (auto* address = dynamic_cast<TEditProp*>(prop.get())) {
            address->Ed()->Edit->setText(QString::fromLatin1(c.Base));
            break;
          }
        AllowAtRunTime(dialog);
      }));
      ASSERT_EQ(hw->Device->BaseAddress, base);

      StartRun(form);
      Cycles(form, 20);
      const auto programmed = [&] {
        auto* watched = dynamic_cast<TWatchedAd12lcModel*>(model.get());
        return watched ? watched->Programmed : 0;
      };
      const int32_t programmedBefore = programmed();
      ASSERT_NO_FATAL_FAILURE(AnswerDuringRun(*hw, confirm));
      Cycles(form, 5);
      EXPECT_EQ(programmed(), programmedBefore) << "the card was programmed again";
      if (c.Give) {
        c.Give(*model);
        const double shown = std::isnan(c.Shown) ? double(hw->Device->Ports[0]->Pins[0]->Max)
                                                 : c.Shown;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return double(DeviceInput(*hw, c.Input).Value) == shown; }, 10000))
            << "device input " << c.Input << " shows " << double(DeviceInput(*hw, c.Input).Value)
            << ", not " << shown;
      }
      if (switchComponent) {
        const uint32_t before = c.Output0(*model);
        Click(ElementOf<TSchalter>(switchComponent));
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.Output0(*model) != before; }, 5000))
            << "switch 1 does not reach the card";
      }
      StopRun(form);
      sheet.DeleteComponent(hw);
      if (switchComponent) sheet.DeleteComponent(switchComponent);
    }
  }
  QuitWithoutSaving();
}
