// Devices behind a maker's library or kernel driver that the dialog sends to a module, card,
// board or subsystem by number, during a run, through the front panel's configuration button and
// the configuration tree. Each with a second device of its class beside it, a knob on an output
// (the other outputs left open, so high) and a display on an input of each. A device sent to
// other hardware closes the old as often as it opened it, opens the new, its output reaches the
// new hardware and a value the new hardware gives reaches its display, and the old hardware is
// asked nothing more; where the dialog offers none ("Kein"), choosing it closes the link and ends
// the exchange. Boards whose library opens and closes all of them at once keep it open while
// another board runs. The second device, untouched, goes on exchanging throughout.
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/library_hooks.h"
#include "core/language.h"
#include "drivers/ports_hid/ch341a.h"
#include "drivers/ports_hid/k8061.h"
#include "drivers/ports_hid/open_layers.h"
#include "drivers/ports_hid/usb_drav.h"
#include "drivers/usb_daq/hygrosens_usb.h"
#include "drivers/usb_daq/k8000.h"
#include "drivers/usb_daq/k8055.h"
#include "panel/inputs/poti.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/port_io_journey.h"
#include "tests/fakes/fake_control.h"
#include "tests/fakes/kernel_usb_models.h"

namespace {

// The hardware a device is sent to: the first device's old and new number, the second device's,
// and none.
enum THardwareId : int32_t { kOld, kNew, kPeer, kNone };

// A device class and what its hardware is asked, as its library's fake or its module's model
// tells it.
struct TNumberedClass {
  const char* Class;
  int32_t KnobInput;   // the component input the knob drives
  bool Pulse;          // the device acts on a falling edge of that input
  int32_t ShownInput;  // the device input the display shows
  bool OffersNone;     // the dialog offers "Kein"
  bool LeftOpen;       // its stop leaves the card open
  // Sets the dialog's rows to hardware h.
  std::function<void(TDefault_Dlg*, THardwareId)> Choose;
  // How often hardware h was opened and closed since the log was emptied.
  std::function<int32_t(THardwareId)> Opens, Closes;
  // The exchanges hardware h was asked since the log was emptied.
  std::function<QStringList(THardwareId)> Exchanges;
  // The exchange with the knob up: every output high, on hardware h.
  std::function<QString(THardwareId)> Output;
  // Hardware h gives `value` (a small integer) to the shown input; what the display then shows.
  std::function<void(THardwareId, int32_t)> Give;
  std::function<double(int32_t)> Shows;
  // Scripts the hardware's fake after its log was emptied.
  std::function<void()> Prepare;
};

// The calls of a log whose text starts with `prefix`.
int32_t CountStarting(const QStringList& calls, const QString& prefix) {
  int32_t n = 0;
  for (const QString& call : calls) n += call.startsWith(prefix);
  return n;
}

// Sets the dialog's row `caption` as the user would: a list to its entry `value`, a number to
// `value`.
void SetNumberRow(TDefault_Dlg* dialog, const QString& caption, int32_t value) {
  for (auto& prop : dialog->Props->Props) {
    if (prop->Caption != caption) continue;
    if (auto* combo = dynamic_cast<TComboProp*>(prop.get())) {
      ASSERT_LT(value, combo->Ed()->Combo->count()) << caption.toStdString();
      combo->Ed()->Combo->setCurrentIndex(value);
      return;
    }
    if (auto* spin = dynamic_cast<TSpinProp*>(prop.get())) {
      spin->Ed()->Spin->setValue(value);
      return;
    }
  }
  ADD_FAILURE() << "no row " << caption.toStdString();
}

class VendorDeviceNumberJourney : public TPortIoJourney {
 protected:
  struct TFake {
    const char* File;
    void (*Release)();
  };
  static constexpr TFake kFakes[] = {
      {"libUDRAVDLL.so", [] { UsbDravLibrary().Unload(); }},
      {"libCH341DLL.so", [] { CH341Library().Unload(); }},
      {"libUSB8IOADD.so", [] { Usb8IoAddLibrary().Unload(); }},
      {"libUSB32IO.so", UnloadUsb32IoDll},
      {"libUSB8IO.so", UnloadUsb8IoDll},
      {"libOldaapi32.so", open_layers::Unload},
      {"libK8055D.so", [] { K8055Library().Unload(); }},
      {"libK8061.so", [] { K8061Library().Unload(); }},
      {"libK8D.so", [] { K8000Library().Unload(); }},
  };

  void SetUp() override {
    TPortIoJourney::SetUp();
    InstallDriverLibraryHooks();
    for (const TFake& fake : kFakes) {
      fake.Release();
      ASSERT_NO_FATAL_FAILURE(UseFakeLibrary(QString::fromLatin1(fake.File)));
      FFakes.emplace(std::piecewise_construct, std::forward_as_tuple(fake.File),
                     std::forward_as_tuple(Folder(), QString::fromLatin1(fake.File)));
    }
    TEzUsbModel::InstallAt({{0, &FSerai[0]}, {1, &FSerai[1]}, {2, &FSerai[2]}});
    TCompulabModel::InstallAt({{0, &FCompulab[0]}, {1, &FCompulab[1]}, {2, &FCompulab[2]}});
  }
  void TearDown() override {
    FFakes.clear();
    TPortIoJourney::TearDown();
    for (const TFake& fake : kFakes) fake.Release();
  }

  TFakeControl& Fake(const char* file) { return FFakes.at(file); }

  // A class behind a maker's library whose calls name their hardware by their first argument:
  // `key` gives it for hardware h, `open` and `close` the calls that open and close it, and
  // `exchanges` the names of the exchange calls.
  TNumberedClass LibraryClass(const char* cls, const char* file,
                              std::function<QString(THardwareId)> key, const QString& open,
                              const QString& close, QStringList exchanges) {
    TNumberedClass c{};
    c.Class = cls;
    const auto calls = [this, file] { return Fake(file).Calls(); };
    c.Opens = [=](THardwareId h) { return CountStarting(calls(), open + "(" + key(h) + ","); };
    c.Closes = [=](THardwareId h) { return CountStarting(calls(), close + "(" + key(h) + ")"); };
    c.Exchanges = [=](THardwareId h) {
      QStringList found;
      for (const QString& call : calls())
        for (const QString& name : exchanges)
          if (call.startsWith(name + "(" + key(h) + ",") || call == name + "(" + key(h) + ")")
            found << call;
      return found;
    };
    return c;
  }

  // The classes of the table.
  std::vector<TNumberedClass> Classes() {
    std::vector<TNumberedClass> classes;
    const auto number = [](THardwareId h) { return QString::number(int32_t(h)); };
    {
      // The nine-output module: OUT0 .. OUT8 are CH341 data bits 8 .. 11 and 13 .. 17.
      TNumberedClass c =
          LibraryClass("TUSBDRAV", "libUDRAVDLL.so", number, QStringLiteral("CH341OpenDevice"),
                       QStringLiteral("CH341CloseDevice"), {QStringLiteral("CH341SetOutput")});
      c.Opens = [this](THardwareId h) {
        return CountStarting(Fake("libUDRAVDLL.so").Calls(),
                             QStringLiteral("CH341OpenDevice(%1)").arg(h));
      };
      c.KnobInput = 0;
      c.ShownInput = -1;
      c.Choose = [](TDefault_Dlg* d, THardwareId h) {
        SetNumberRow(d, Translate(QStringLiteral("Gerät")), h);
      };
      c.Output = [](THardwareId h) {
        return QStringLiteral("CH341SetOutput(%1,4294967295,4294967295,257792)").arg(h);
      };
      classes.push_back(c);
    }
    {
      // The CH341A reading its input word ("GetInput") on each falling edge of "|CLK"; "ra" is
      // the word's low byte.
      TNumberedClass c =
          LibraryClass("TCH341A", "libCH341DLL.so", number, QStringLiteral("CH341OpenDevice"),
                       QStringLiteral("CH341CloseDevice"), {QStringLiteral("CH341GetInput")});
      c.Opens = [this](THardwareId h) {
        return CountStarting(Fake("libCH341DLL.so").Calls(),
                             QStringLiteral("CH341OpenDevice(%1)").arg(h));
      };
      c.KnobInput = 5;
      c.Pulse = true;
      c.ShownInput = 0;
      c.Choose = [](TDefault_Dlg* d, THardwareId h) {
        SetNumberRow(d, Translate(QStringLiteral("Gerät")), h);
        SetNumberRow(d, Translate(QStringLiteral("Funktion")), 10);
      };
      c.Output = [](THardwareId h) { return QStringLiteral("CH341GetInput(%1)").arg(h); };
      c.Give = [this](THardwareId h, int32_t value) {
        Fake("libCH341DLL.so").Script(("CH341GetInput." + std::to_string(h)).c_str(), value);
      };
      c.Shows = [](int32_t value) { return double(value); };
      classes.push_back(c);
    }
    // The HYGROSENS cards: card h at device index h.
    struct THtCard {
      const char* Class;
      const char* File;
      int32_t Marker;
      QStringList Exchanges;
      QString Output;  // with every output high, "%1" the index
      bool LeftOpen;
    };
    for (const THtCard& card :
         {THtCard{"THT_USB_8841", "libUSB8IOADD.so", 0x400,
                  {QStringLiteral("PB_ReadByte"), QStringLiteral("I2C_ReadBlock"),
                   QStringLiteral("I2C_WriteBlock")},
                  QStringLiteral("PB_ReadByte(%1,255)"), true},
          THtCard{"THT_USB_32In32Out", "libUSB32IO.so", 0x200,
                  {QStringLiteral("PB_WriteBlockInc"), QStringLiteral("PB_ReadBlockInc")},
                  QStringLiteral("PB_WriteBlockInc(%1,0,\"FF FF FF FF 00 00\",6)"), false},
          THtCard{"THT_USB_REL", "libUSB8IO.so", 0x100, {QStringLiteral("PB_ReadByte")},
                  QStringLiteral("PB_ReadByte(%1,255)"), false}}) {
      TNumberedClass c = LibraryClass(card.Class, card.File, number, QStringLiteral("OpenDevice"),
                                      QStringLiteral("CloseDevice"), card.Exchanges);
      c.KnobInput = 0;
      c.ShownInput = 0;
      c.LeftOpen = card.LeftOpen;
      c.Choose = [](TDefault_Dlg* d, THardwareId h) {
        SetNumberRow(d, Translate(QStringLiteral("Karte")) + QStringLiteral(" # [0..31]"), h);
      };
      c.Output = [output = card.Output](THardwareId h) { return output.arg(h); };
      const char* file = card.File;
      const std::string read = card.Exchanges.size() == 2 ? "PB_ReadBlockInc" : "PB_ReadByte";
      c.Give = [this, file, read](THardwareId h, int32_t value) {
        Fake(file).Script((read + "." + std::to_string(h)).c_str(), value);
      };
      c.Shows = [](int32_t value) { return value & 1 ? 5.0 : 0.0; };
      c.Prepare = [this, file, marker = card.Marker] {
        for (int32_t index = 0; index < 3; ++index)
          Fake(file).Script(("OpenDevice." + std::to_string(index)).c_str(), marker + index);
      };
      classes.push_back(c);
    }
    // The Open Layers subsystems: the first device on board "DT9812(00)", then on "DT9805(00)";
    // the second device on element 1 of "DT9805(00)". Subsystem handles are
    // 100 * board + 10 * type + element. An input reads a code, a port or a count from its
    // subsystem's script; an output goes out at 5 V (on a 16-bit -10 .. 10 V converter), as a
    // port all high, or as a frequency of 5 Hz.
    for (const auto& [cls, type] :
         {std::pair{"TOpenLayer_AD", 0}, std::pair{"TOpenLayer_DA", 1},
          std::pair{"TOpenLayer_DIN", 2}, std::pair{"TOpenLayer_DOUT", 3},
          std::pair{"TOpenLayer_CT", 5}}) {
      const int32_t t = type;
      const auto handle = [t](THardwareId h) {
        return QString::number(100 * (h == kOld ? 1 : 2) + 10 * t + (h == kPeer ? 1 : 0));
      };
      TNumberedClass c =
          LibraryClass(cls, "libOldaapi32.so", handle, QStringLiteral("olDaGetDASS"),
                       QStringLiteral("olDaReleaseDASS"),
                       {QStringLiteral("olDaGetSingleValue"), QStringLiteral("olDaPutSingleValue"),
                        QStringLiteral("olDaReadEvents"), QStringLiteral("olDaSetClockFrequency")});
      c.Opens = [this, t](THardwareId h) {
        return CountStarting(Fake("libOldaapi32.so").Calls(),
                             QStringLiteral("olDaGetDASS(%1,%2,%3)")
                                 .arg(h == kOld ? 1 : 2)
                                 .arg(t)
                                 .arg(h == kPeer ? 1 : 0));
      };
      c.OffersNone = true;
      c.KnobInput = t == 1 || t == 3 || t == 5 ? 0 : -1;
      c.ShownInput = t == 0 || t == 2 || t == 5 ? 0 : -1;
      c.Choose = [](TDefault_Dlg* d, THardwareId h) {
        SetNumberRow(d, Translate(QStringLiteral("Gerät")), h == kNone ? 0 : h == kOld ? 1 : 2);
        SetNumberRow(d, QStringLiteral("Subsystem #"), h == kPeer ? 1 : 0);
      };
      if (c.KnobInput >= 0)
        c.Output = [handle, t](THardwareId h) {
          return t == 5 ? QStringLiteral("olDaSetClockFrequency(%1,5)").arg(handle(h))
                        : QStringLiteral("olDaPutSingleValue(%1,%2,0,1)")
                              .arg(handle(h))
                              .arg(t == 1 ? 49151 : 255);
        };
      if (c.ShownInput >= 0)
        c.Give = [this, handle, t](THardwareId h, int32_t value) {
          const std::string read = t == 5 ? "olDaReadEvents." : "olDaGetSingleValue.";
          Fake("libOldaapi32.so")
              .Script((read + handle(h).toStdString()).c_str(),
                      t == 0 ? 0x8000 + 0x4000 * value : t == 5 ? 100 + value : value);
        };
      c.Shows = [t](int32_t value) {
        return t == 0 ? 5.0 * value : t == 5 ? 100.0 + value : value & 1 ? 5.0 : 0.0;
      };
      classes.push_back(c);
    }
    // The kernel driver's modules: module h + 1 in the list, device file index h.
    {
      TNumberedClass c{};
      c.Class = "TSerai812_USB";
      c.OffersNone = true;
      c.KnobInput = -1;
      c.ShownInput = 0;
      c.Choose = [](TDefault_Dlg* d, THardwareId h) {
        SetNumberRow(d, Translate(QStringLiteral("Gerät")), h == kNone ? 0 : h + 1);
      };
      c.Opens = [this](THardwareId h) { return FSerai[h].Links; };
      c.Closes = [this](THardwareId h) { return FSerai[h].Closed; };
      c.Exchanges = [this](THardwareId h) { return FSerai[h].Log.filter(QStringLiteral("read")); };
      // Channel 0's result in millivolts: the upper eight bits, then the low four.
      c.Give = [this](THardwareId h, int32_t value) {
        FSerai[h].Memory[0x200] = uint8_t(value * 1000 >> 4);
        FSerai[h].Memory[0x201] = uint8_t(value * 1000 & 15);
      };
      c.Shows = [](int32_t value) { return double(value); };
      classes.push_back(c);
    }
    {
      TNumberedClass c{};
      c.Class = "TCompulab_USB";
      c.OffersNone = true;
      c.KnobInput = 0;
      c.ShownInput = 0;
      c.Choose = [](TDefault_Dlg* d, THardwareId h) {
        SetNumberRow(d, Translate(QStringLiteral("Gerät")), h == kNone ? 0 : h + 1);
      };
      c.Opens = [this](THardwareId h) { return FCompulab[h].Links; };
      c.Closes = [this](THardwareId h) { return FCompulab[h].Closed; };
      c.Exchanges = [this](THardwareId h) { return FCompulab[h].Log; };
      c.Output = [](THardwareId) { return QStringLiteral("out FF"); };
      c.Give = [this](THardwareId h, int32_t value) {
        FCompulab[h].Blocks = {{0, uint8_t(value), 0, 0, 0, 0, 0, 0}};
      };
      c.Shows = [](int32_t value) { return value & 1 ? 5.0 : 0.0; };
      classes.push_back(c);
    }
    return classes;
  }

  // Empties every log.
  void ForgetCalls() {
    for (auto& [file, fake] : FFakes) fake.Reset();
    for (TEzUsbModel& m : FSerai) {
      m.Log.clear();
      m.Links = m.Closed = 0;
    }
    for (TCompulabModel& m : FCompulab) {
      m.Log.clear();
      m.Links = m.Closed = 0;
    }
  }

  std::map<std::string, TFakeControl> FFakes;
  TEzUsbModel FSerai[3];
  TCompulabModel FCompulab[3];
};

// One device of the table on the sheet: its component, knob and display.
struct TPlaced {
  TBTHardware* Hw = nullptr;
  TPoti* Knob = nullptr;
  TNumDisplay* Display = nullptr;
};

// Pastes a device of class `cls` with a knob on component input `knobInput` and a display on
// device input `shownInput`, below the ones the sheet holds (`row` counts them).
void PasteWithKnobAndDisplay(TPlatine& sheet, const char* cls, int32_t knobInput,
                             int32_t shownInput, int32_t row, TPlaced& placed) {
  TDraft d(1400, 30);
  const int32_t y = 400 + 2400 * row;
  TIOBauteil* knob = knobInput >= 0 ? d.Add("TBTPoti", {200, y}, row + 1) : nullptr;
  TBTHardware* raw = d.AddHardware(NewDevice(QString::fromLatin1(cls)), {2000, y});
  if (knob) d.Wire(knob->Outputs[0], raw->Inputs[knobInput]);
  d.NextColumn = 3400;
  TIOBauteil* display = shownInput >= 0 ? d.Add("TBTNumDisplay", {4000, y}, row + 1) : nullptr;
  if (display) d.Wire(DeviceInput(*raw, shownInput), display->Inputs[0]);
  const auto knobs = All(sheet, "TBTPoti");
  const auto displays = All(sheet, "TBTNumDisplay");
  const auto devices = All<TBTHardware>(sheet, "TBTHardware");
  d.PasteInto(sheet);
  QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(300, 300));
  // The pasted ones are those the sheet did not hold before.
  for (TBTHardware* o : All<TBTHardware>(sheet, "TBTHardware"))
    if (std::find(devices.begin(), devices.end(), o) == devices.end()) placed.Hw = o;
  ASSERT_TRUE(placed.Hw);
  for (TIOBauteil* o : All(sheet, "TBTPoti"))
    if (knob && std::find(knobs.begin(), knobs.end(), o) == knobs.end())
      placed.Knob = &ElementOf<TPoti>(o);
  for (TIOBauteil* o : All(sheet, "TBTNumDisplay"))
    if (display && std::find(displays.begin(), displays.end(), o) == displays.end())
      placed.Display = &ElementOf<TNumDisplay>(o);
}

}  // namespace

TEST_F(VendorDeviceNumberJourney,
       ADeviceSentToOtherHardwareDuringARunLeavesTheOldClosedAndItsPeerRunning) {
  TForm1& form = Launch();
  Frontplatte->Options.InternalBtn = true;
  TPlatine& sheet = *form.CurrentSheet;
  for (const TNumberedClass& c : Classes()) {
    SCOPED_TRACE(c.Class);
    // The device and its peer, each with a knob on its output and a display on its input.
    std::vector<TPlaced> placed(2);
    for (size_t k = 0; k < 2; ++k) {
      ASSERT_NO_FATAL_FAILURE(PasteWithKnobAndDisplay(sheet, c.Class, c.KnobInput, c.ShownInput,
                                                      int32_t(k), placed[k]));
      ASSERT_NO_FATAL_FAILURE(EditDevice(*placed[k].Hw, [&c, k](TDefault_Dlg* dialog) {
        c.Choose(dialog, k == 0 ? kOld : kPeer);
        AllowAtRunTime(dialog);
      }));
    }
    // Device k exchanges, with its knob up (or falling again and again for a device that acts
    // on falling edges), until `done`.
    const auto exchangeUntil = [&](size_t k, const std::function<bool()>& done) {
      TPoti* knob = placed[k].Knob;
      return QTest::qWaitFor(
          [&] {
            if (knob) knob->SetWert(c.Pulse && knob->GetWert() > 2.5 ? 0 : 5);
            Cycles(form, 1);
            return done();
          },
          5000);
    };
    // Hardware h gives value; device k's display comes to show it.
    const auto reads = [&](size_t k, THardwareId h, int32_t value) {
      if (!c.Give) return true;
      c.Give(h, value);
      return exchangeUntil(k, [&] {
        return std::abs(placed[k].Display->GetNDValue() - c.Shows(value)) < 1e-3;
      });
    };
    // Device k's knob goes down and up again: its output reaches hardware h anew.
    const auto writes = [&](size_t k, THardwareId h) {
      if (!c.Output) return true;
      const auto count = [&] { return c.Exchanges(h).count(c.Output(h)); };
      const qsizetype before = count();
      if (placed[k].Knob && !c.Pulse) {
        placed[k].Knob->SetWert(0);
        Cycles(form, 3);
      }
      return exchangeUntil(k, [&] { return count() > before; });
    };
    // How often hardware h was opened beyond its closes.
    const auto open = [&](THardwareId h) { return c.Opens(h) - c.Closes(h); };
    const auto expectThePeerExchanges = [&](int32_t value) {
      EXPECT_TRUE(reads(1, kPeer, value)) << "the untouched device reads no more";
      EXPECT_TRUE(writes(1, kPeer)) << "the untouched device's output is lost";
      EXPECT_EQ(open(kPeer), 1) << "the untouched device's hardware was closed";
    };

    // Both exchange with their hardware.
    ForgetCalls();
    if (c.Prepare) c.Prepare();
    StartRun(form);
    for (size_t k = 0; k < 2; ++k) {
      const THardwareId h = k == 0 ? kOld : kPeer;
      EXPECT_TRUE(reads(k, h, 1)) << "device " << k << " reads nothing";
      EXPECT_TRUE(writes(k, h)) << "device " << k << ": "
                                << c.Exchanges(h).join(" | ").toStdString();
      EXPECT_EQ(open(h), 1);
    }
    EXPECT_EQ(open(kNew), 0);

    // The first device sent to other hardware.
    ConfigureDuringRun(*placed[0].Hw, [&c](TDefault_Dlg* dialog) {
      c.Choose(dialog, kNew);
      dialog->OKBtn->click();
    });
    if (!c.LeftOpen) EXPECT_EQ(open(kOld), 0) << "the old hardware stays open";
    EXPECT_EQ(open(kNew), 1) << "the new hardware is not open";
    const qsizetype oldExchanges = c.Exchanges(kOld).size();
    if (c.Give) c.Give(kOld, 1);
    EXPECT_TRUE(reads(0, kNew, 0)) << "the new hardware's value does not arrive";
    EXPECT_TRUE(writes(0, kNew)) << "the output does not reach the new hardware: "
                                 << c.Exchanges(kNew).join(" | ").toStdString();
    EXPECT_EQ(c.Exchanges(kOld).size(), oldExchanges)
        << "the old hardware is still asked: " << c.Exchanges(kOld).join(" | ").toStdString();
    expectThePeerExchanges(0);

    // Then to none: the link closes and the exchange ends.
    if (c.OffersNone) {
      ConfigureDuringRun(*placed[0].Hw, [&c](TDefault_Dlg* dialog) {
        c.Choose(dialog, kNone);
        dialog->OKBtn->click();
      });
      EXPECT_EQ(open(kNew), 0) << "none chosen leaves the link open";
      const qsizetype newExchanges = c.Exchanges(kNew).size();
      if (c.Give) c.Give(kNew, 1);
      Cycles(form, 10);
      EXPECT_EQ(c.Exchanges(kNew).size(), newExchanges)
          << "none chosen goes on exchanging: " << c.Exchanges(kNew).join(" | ").toStdString();
      expectThePeerExchanges(1);
    }
    StopRun(form);
    EXPECT_EQ(open(kPeer), c.LeftOpen ? 1 : 0) << "the run's end leaves the peer's hardware";
    while (!sheet.Objects.empty()) sheet.DeleteComponent(sheet.Objects.back().get());
  }
  QuitWithoutSaving();
}

// Boards whose maker's library opens and closes all its boards at once (the K8055 by the address
// it opens, the K8061 and the K8000 for every board): two boards of a kind, each with a knob on
// an output and a display on an input. During a run the first one's address is changed through
// the configuration tree: the library is not closed, the first board takes its new address, and
// the second one goes on exchanging (a new value from the library reaches its display, its
// changed output reaches the library). The run's end closes the library once.
TEST_F(VendorDeviceNumberJourney, ABoardMovedDuringARunLeavesTheLibraryOpenForTheOtherBoards) {
  struct TBoardKind {
    const char* Class;
    const char* File;
    int32_t KnobInput, ShownInput;
    std::function<void(TDefault_Dlg*, int32_t)> Choose;  // the board's address or card
    QString Close;                                       // the library's close
    std::function<QString(int32_t)> Taken;  // a call that shows the address in effect
    std::function<QString(int32_t, bool)> Output;  // the outputs, every one high or the first low
    std::function<void(int32_t, int32_t)> Give;    // the board gives a value to its first input
  };
  const auto spin = [](const QString& caption) {
    return [caption](TDefault_Dlg* d, int32_t address) { SetNumberRow(d, caption, address); };
  };
  const std::vector<TBoardKind> kinds = {
      {"TK8055", "libK8055D.so", 2, 2, spin(QStringLiteral("Adresse [0..3]")),
       QStringLiteral("CloseDevice()"),
       [](int32_t a) { return QStringLiteral("OpenDevice(%1)").arg(a); },
       [](int32_t, bool up) { return QStringLiteral("WriteAllDigital(%1)").arg(up ? 255 : 254); },
       [this](int32_t, int32_t value) { Fake("libK8055D.so").Script("ReadAllDigital", value); }},
      {"TK8061", "libK8061.so", 8, 8, spin(QStringLiteral("Adresse [0..7]")),
       QStringLiteral("CloseDevices()"),
       [](int32_t a) { return QStringLiteral("ReadAllDigital(%1)").arg(a); },
       [](int32_t a, bool up) {
         return QStringLiteral("OutputAllDigital(%1,%2)").arg(a).arg(up ? 255 : 254);
       },
       [this](int32_t a, int32_t value) {
         Fake("libK8061.so").Script(("ReadAllDigital." + std::to_string(a)).c_str(), value);
       }},
      // Cards on LPT 1: card c has the I/O chips 2c and 2c + 1.
      {"TK8000", "libK8D.so", 0, 0,
       [](TDefault_Dlg* d, int32_t card) {
         SetNumberRow(d, QStringLiteral("Port [LPT]"), 0);
         SetNumberRow(d, Translate(QStringLiteral("Karte")), card);
       },
       QStringLiteral("Stop_K8000()"),
       [](int32_t c) { return QStringLiteral("ReadIOchip(%1)").arg(2 * c); },
       [](int32_t c, bool up) {
         return QStringLiteral("IOoutput(%1,%2)").arg(2 * c).arg(up ? 255 : 254);
       },
       [this](int32_t c, int32_t value) {
         Fake("libK8D.so").Script(("ReadIOchip." + std::to_string(2 * c)).c_str(), value);
       }},
  };
  constexpr int32_t kFirst = 0, kMoved = 1, kOther = 2;
  TForm1& form = Launch();
  Frontplatte->Options.InternalBtn = true;
  TPlatine& sheet = *form.CurrentSheet;
  for (const TBoardKind& kind : kinds) {
    SCOPED_TRACE(kind.Class);
    std::vector<TPlaced> placed(2);
    for (int32_t k = 0; k < 2; ++k) {
      ASSERT_NO_FATAL_FAILURE(PasteWithKnobAndDisplay(sheet, kind.Class, kind.KnobInput,
                                                      kind.ShownInput, k, placed[size_t(k)]));
      ASSERT_NO_FATAL_FAILURE(EditDevice(*placed[size_t(k)].Hw, [&kind, k](TDefault_Dlg* d) {
        kind.Choose(d, k == 0 ? kFirst : kOther);
        AllowAtRunTime(d);
      }));
    }
    TFakeControl& fake = Fake(kind.File);
    const auto count = [&fake](const QString& call) { return fake.Calls().count(call); };
    // Board k's knob at `up`; the run goes on until `done`.
    const auto until = [&](size_t k, bool up, const std::function<bool()>& done) {
      return QTest::qWaitFor(
          [&] {
            placed[k].Knob->SetWert(up ? 5 : 0);
            Cycles(form, 1);
            return done();
          },
          5000);
    };
    // Board k at `address` reads `value` and writes its first output low and high again.
    const auto exchanges = [&](size_t k, int32_t address, int32_t value) {
      kind.Give(address, value);
      EXPECT_TRUE(until(k, true, [&] { return placed[k].Display->GetNDValue() == 5.0 * value; }))
          << "board " << k << " reads nothing new";
      for (const bool up : {false, true}) {
        const qsizetype before = count(kind.Output(address, up));
        EXPECT_TRUE(until(k, up, [&] { return count(kind.Output(address, up)) > before; }))
            << "board " << k << "'s output does not arrive: "
            << fake.Calls().join(" | ").right(300).toStdString();
      }
    };
    fake.Reset();
    StartRun(form);
    exchanges(0, kFirst, 1);
    exchanges(1, kOther, 1);
    ConfigureDuringRun(*placed[0].Hw, [&kind](TDefault_Dlg* d) {
      kind.Choose(d, kMoved);
      d->OKBtn->click();
    });
    EXPECT_EQ(count(kind.Close), 0) << "the library was closed under the other board";
    EXPECT_TRUE(until(0, true, [&] { return count(kind.Taken(kMoved)) > 0; }))
        << "the new address is not in effect";
    exchanges(1, kOther, 0);
    StopRun(form);
    EXPECT_EQ(count(kind.Close), 1) << "the run's end closes the library once";
    while (!sheet.Objects.empty()) sheet.DeleteComponent(sheet.Objects.back().get());
  }
  QuitWithoutSaving();
}
