// The probes of the game controllers (SDL's virtual controllers), the multimeter on USB-HID (the
// fake HID system library in the program folder) and the character LCD (an HD44780 model on the
// simulated parallel port), for the tables over every device class during a run. A reading comes
// only from the controller or meter the device has now, as the user set it, the other one giving
// a decoy; what the display shows counts only on the port the device has now.
#include <SDL.h>

#include <QDialog>
#include <QFile>
#include <QRadioButton>
#include <memory>
#include <optional>
#include <vector>

#include "drivers/ports_hid/hid/hid_dmm.h"
#include "drivers/ports_hid/joystick.h"
#include "drivers/usb_daq/lcd.h"
#include "editor/main_window.h"
#include "io/hardware_component.h"
#include "io/lcd/lcd_dialogs.h"
#include "platform/hid_library.h"
#include "platform/port_io.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"
#include "tests/fakes/port_card_models.h"

namespace {

// --- the joystick and the game pad: a virtual controller, moved to another during the run ---

// The controller the device is placed on (0) and the one the user moves it to (1), attached for
// one class of the table and detached after it.
struct THidSticks {
  std::vector<int> Indices;
  std::vector<SDL_Joystick*> Pads;
  ~THidSticks() {
    // The later one first: detaching shifts the indices after it.
    for (size_t i = Pads.size(); i-- > 0;) {
      SDL_JoystickClose(Pads[i]);
      SDL_JoystickDetachVirtual(Indices[i]);
    }
  }
  // Puts the X axis of controller `which` at `raw`.
  void SetX(size_t which, int16_t raw) const { SDL_JoystickSetVirtualAxis(Pads[which], 0, raw); }
};

// The X axis of reading n, as SDL gives it, and as the device's "X" pin shows it.
int16_t HidStickRaw(int n) { return int16_t((n % 50) * 1200 - 30000); }
Extended HidStickShown(const QString& cls, int16_t raw) {
  std::unique_ptr<TIOInterface> device = NewDevice(cls);
  TPin& x = *device->Ports.at(0)->Pins.at(0);
  x.SetFromRaw(uint16_t(raw + 32768));
  return x.Value;
}

TRunTimeProbe HidStickProbe(const QString& cls) {
  auto sticks = std::make_shared<THidSticks>();
  JoystickCount();  // starts SDL's joystick part
  for (int i = 0; i < 2; ++i) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 8, 1);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    EXPECT_NE(pad, nullptr) << SDL_GetError();
    if (!pad) break;
    sticks->Indices.push_back(index);
    sticks->Pads.push_back(pad);
  }
  TRunTimeProbe p;
  p.InEffect = [](int) { return false; };
  if (sticks->Pads.size() < 2) return p;  // the failure is reported
  p.Place = [sticks](TIOInterface& device, int) {
    device.BaseAddress = uint16_t(sticks->Indices[0] + 1);
    device.PropagateBaseAddress();
  };
  p.Reading = ProbedPinIndex(cls, QStringLiteral("X"), false);
  // The controller the device has now gives the reading, the other one a decoy.
  p.Give = [sticks, cls](int, int n) {
    const TIOInterface* device = ProbedDevice(cls, 0);
    for (size_t i = 0; i < 2; ++i)
      sticks->SetX(i, HidStickRaw(device && device->BaseAddress == sticks->Indices[i] + 1
                                      ? n
                                      : ProbeDecoy(n)));
  };
  p.Expected = [cls](int n) { return HidStickShown(cls, HidStickRaw(n)); };
  p.Tolerance = 0.01;
  // The dialog lists "Kein", then every controller connected that answers.
  TJoystickState state;
  int32_t entry = 1;
  for (int32_t id = 0; id < sticks->Indices[1]; ++id) entry += ReadJoystick(id, state) ? 1 : 0;
  p.Row = QStringLiteral("Joystick");
  p.RowValue = entry;
  // The controllers now differ: the device shows the one it was moved to.
  p.InEffect = [sticks, cls](int k) {
    const TBTHardware* hw = ProbedComponent(k);
    if (!hw) return false;
    sticks->SetX(0, -25000);
    sticks->SetX(1, 25000);
    const TPin& x = *hw->Device->Ports.at(0)->Pins.at(0);
    return std::abs(double(x.Value - HidStickShown(cls, 25000))) < 0.01;
  };
  return p;
}

// --- the multimeter on USB-HID: an M-3890D, moved to a second one during the run ---

constexpr const char* kHidMeterPaths[] = {"/dev/hidraw0", "/dev/hidraw1"};

// The M-3890D's answer for reading n: two input reports, the first display -10.nn V.
void HidMeterAnswer(TFakeControl& fake, const char* path, int n) {
  const std::string queue = std::string("hid_read:") + path;
  const QString first = QStringLiteral("05 00 10 %1 00 01 05 67").arg(n % 100, 2, 10, QLatin1Char('0'));
  fake.ScriptText(queue.c_str(), first.toLatin1().constData());
  fake.ScriptText(queue.c_str(), "06 00 10 00 00 00 00 FA");
}

TRunTimeProbe HidMeterProbe(TDeviceTableFixture& table) {
  // The HID system library is the main window's: the fake takes its place for this class.
  UnbindHidLibrary();
  const QString file = QStringLiteral("libhidapi-hidraw.so.0");
  QFile::remove(table.ProgramPath(file));
  EXPECT_TRUE(QFile::copy(QStringLiteral(KAL_FAKES_DIR "hid_full/") + file, table.ProgramPath(file)));
  TFakeControl& fake = table.FakeLibrary(file, UnbindHidLibrary);
  for (const char* path : kHidMeterPaths)
    fake.ScriptText("hid_device", (std::string(path) + "|0925|1234|Metex|USB Meter").c_str());
  BindHidLibrary();
  EXPECT_TRUE(HidAvailable());
  const QString cls = QStringLiteral("THID_DMM");
  TRunTimeProbe p;
  p.Place = [](TIOInterface& device, int) {
    auto& dmm = dynamic_cast<THID_DMM&>(device);
    dmm.EnumerateDevices();
    dmm.Selected.CopyFrom(dmm.Devices.at(1));
    dmm.Selected.Ordinal = dmm.OrdinalOf(1);
  };
  p.Reading = ProbedPinIndex(cls, QStringLiteral("K1"), false);
  // The meter the device has now gives the reading, the other one a decoy.
  p.Give = [&fake, cls](int, int n) {
    const auto* dmm = dynamic_cast<const THID_DMM*>(ProbedDevice(cls, 0));
    for (const char* path : kHidMeterPaths)
      HidMeterAnswer(fake, path,
                     dmm && dmm->Selected.DevicePath == QLatin1String(path) ? n : ProbeDecoy(n));
  };
  p.Expected = [](int n) { return Extended(-(10 + (n % 100) / 100.0)); };
  p.Tolerance = 1e-6;
  p.Row = QStringLiteral("Treiber [HID]");
  p.RowValue = 2;  // "Kein", then the two meters
  p.InEffect = [&fake](int k) {
    const auto moved = [](const QStringList& args) {
      return args.value(0).contains(QString::fromLatin1(kHidMeterPaths[1]));
    };
    return k == 0 && LastFakeCall(fake, QStringLiteral("hid_open_path"), {}, moved) &&
           LastFakeCall(fake, QStringLiteral("hid_read_timeout"), {}, moved);
  };
  return p;
}

// --- the character LCD: input 0 on every screen, LPT1 moved to LPT2 during the run ---

constexpr uint16_t kHidLcdPlaced = 0x378, kHidLcdMoved = 0x278;

// The displays behind LPT1 and LPT2 on a fresh register map, for one class of the table; the
// map is renewed after it, so that no model is left on it.
struct THidLcdDisplays {
  struct TFreshMap {
    TFreshMap() { InstallPortBackend(nullptr); }
    ~TFreshMap() { InstallPortBackend(nullptr); }
  } Map;
  THD44780Model Placed{kHidLcdPlaced};
  THD44780Model Moved{kHidLcdMoved};
};

// The number the display shows at the start of its first row; nullopt for anything else.
std::optional<Extended> HidLcdShown(const THD44780Model& display) {
  bool ok = false;
  const double value = display.Text(0x00, 16).trimmed().toDouble(&ok);
  return ok ? std::optional<Extended>(value) : std::nullopt;
}

TRunTimeProbe HidLcdProbe() {
  // Made before the map the displays are on.
  const int32_t input = ProbedPinIndex(QStringLiteral("TLCD"), QStringLiteral("$IN0"), true);
  auto displays = std::make_shared<THidLcdDisplays>();
  TRunTimeProbe p;
  p.Place = [](TIOInterface& device, int) {
    auto& lcd = dynamic_cast<char_lcd::TLCD&>(device);
    lcd.BaseAddress = kHidLcdPlaced;
    lcd.PropagateBaseAddress();
    // Whichever screen the select inputs choose shows input 0 as a whole number.
    for (auto& screen : lcd.Screens) {
      TInsert& insert = *screen->Inserts.front();
      insert.Kind = ikInt;
      insert.Input = 0;
      insert.Line = 1;
      insert.Column = 1;
    }
  };
  p.Written = input;
  p.Drive = [](int n) { return Extended(100 + n); };
  // What the display on the port the device has now shows.
  p.Received = [displays](int) {
    const TIOInterface* device = ProbedDevice(QStringLiteral("TLCD"), 0);
    return HidLcdShown(device && device->BaseAddress == kHidLcdMoved ? displays->Moved
                                                                     : displays->Placed);
  };
  // The form's "LPT2" button, checked.
  p.Row = QStringLiteral("LPT2");
  p.RowValue = 1;
  p.ChangeInForm = [](QDialog& dialog) {
    auto* form = dynamic_cast<TLCDDlg*>(&dialog);
    if (!form) return false;
    form->LPT2Btn->click();
    return true;
  };
  p.InEffect = [displays](int k) {
    return k == 0 && HidLcdShown(displays->Moved).has_value();
  };
  return p;
}

}  // namespace

void AddHidProbes(TProbeMakers& makers) {
  for (const QString& cls : {QStringLiteral("TJoystick"), QStringLiteral("TGamePad")})
    makers[cls] = [cls](TDeviceTableFixture&) { return HidStickProbe(cls); };
  makers[QStringLiteral("THID_DMM")] = HidMeterProbe;
  makers[QStringLiteral("TLCD")] = [](TDeviceTableFixture&) { return HidLcdProbe(); };
}
