// A device's dialog confirmed as it shows keeps the device's record byte for byte, between runs,
// on a computer where neither the device nor its maker's library is present: a stored choice of
// an adapter, board, module or port that is not there now stays chosen, shown as not connected.
// Every registered device class, placed on the sheet with settings naming a device that is
// absent, has its dialog opened through Properties; then every example with devices has each
// device's dialog confirmed and is saved.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "app/library_hooks.h"
#include "core/property_dialog.h"
#include "drivers/ports_hid/hid/hid_dmm.h"
#include "drivers/ports_hid/open_layers.h"
#include "io/midi/midi_devices.h"
#include "io/opc/opc_client.h"
#include "platform/ftdi_library.h"
#include "platform/hid_library.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/user_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/source_path.h"

namespace {

QByteArray BytesOfFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where two records part: the offset and the bytes around it, as each has them.
std::string FirstDifference(const QByteArray& now, const QByteArray& was) {
  qsizetype at = 0;
  while (at < now.size() && at < was.size() && now[at] == was[at]) ++at;
  const auto around = [at](const QByteArray& bytes) {
    const qsizetype from = std::max<qsizetype>(0, at - 24);
    return bytes.mid(from, at - from + 8).toHex(' ').toStdString();
  };
  return "at byte " + std::to_string(at) + " of " + std::to_string(now.size()) + " (was " +
         std::to_string(was.size()) + "):\n  now " + around(now) + "\n  was " + around(was);
}

// A dialog button by its text without the accelerator mark; nullptr when there is none.
QPushButton* DialogButton(QDialog& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->isVisible() && button->text().remove(QLatin1Char('&')) == text) return button;
  return nullptr;
}

// The entry each drop-down row of the shared property dialog shows, by the row's caption.
std::map<QString, QString> ShownEntries(QDialog& dialog) {
  std::map<QString, QString> shown;
  if (auto* d = dynamic_cast<TDefault_Dlg*>(&dialog))
    for (auto& prop : d->Props->Props)
      if (auto* row = dynamic_cast<TComboProp*>(prop.get()); row && prop->Visible())
        shown[prop->Caption] = row->Ed()->Combo->currentText();
  return shown;
}

// Settings of a device, stored as a project keeps them, that name a device absent here, and the
// entry its device row then shows.
struct TAbsentSetting {
  const char* Class;
  const char* What;
  std::function<void(TIOInterface&)> Set;
  const char* Row = nullptr;
  const char* Shown = nullptr;
};

// The device's number among the connected ones (a board, module, adapter, card or port).
void Numbered(TIOInterface& device, uint16_t number) {
  device.BaseAddress = number;
  device.PropagateBaseAddress();
}

// An Open Layers board by its name, which the library does not list.
void OpenLayersBoard(TIOInterface& device) {
  Numbered(device, 1);
  dynamic_cast<TOpenLayerDevice&>(device).BoardName = QStringLiteral("DT9999(07)");
}
// An OPC server on another computer, with two of its items, none of them reachable here.
void OpcServerAbsent(TIOInterface& device) {
  auto& client = dynamic_cast<TOPC_DA2_Client&>(device);
  client.Host = QStringLiteral("plant-pc");
  client.ProgID = QStringLiteral("Absent.Server.1");
  client.UpdateRate = 250;
  client.SetItemIDs({QStringLiteral("Line1.Temp"), QStringLiteral("Line1.Flow")});
  client.ItemPort().SetItems(2, client.IsReadClient());
  client.RebuildPinList();
}
constexpr const char* kAbsentBoard = "DT9999(07) (nicht angeschlossen)";

// Rows listing what is present, with the absent entry they show for the number 2, and the
// classes that name their device by more than a number.
const TAbsentSetting kDeviceRows[] = {
    {"THID_DMM", "the second WCH adapter of a VC820",
     [](TIOInterface& device) {
       auto& dmm = dynamic_cast<THID_DMM&>(device);
       dmm.Name = QStringLiteral("VC820 (@USB via Voltcraft 121598)");
       dmm.SetMeterType(THID_DMM::TypeCodeOf(dmm.Name));
       dmm.Selected.VendorID = 0x1a86;
       dmm.Selected.ProductID = 0xe008;
       dmm.Selected.Ordinal = 2;
       dmm.BaseAddress = 2;
       dmm.RebuildPinList();
     },
     "Treiber [HID]", "HID 1A86:E008 #2 (nicht angeschlossen)"},
    {"TWasco", "number 2", [](TIOInterface& d) { Numbered(d, 2); }, "Board",
     "Board #2 (nicht angeschlossen)"},
    {"TMIDIInterface", "number 2", [](TIOInterface& d) { Numbered(d, 2); }, "Ausgang",
     "MIDI #2 (nicht angeschlossen)"},
    {"TMIDIReceiveInterface", "number 2", [](TIOInterface& d) { Numbered(d, 2); }, "Eingang",
     "MIDI #2 (nicht angeschlossen)"},
    {"TMIDIThruInterface", "number 2", [](TIOInterface& d) { Numbered(d, 2); }, "Eingang",
     "MIDI #2 (nicht angeschlossen)"},
    {"TMIDIThruInterface", "thru to output 3",
     [](TIOInterface& d) { dynamic_cast<TMIDIInterface&>(d).SecondDevice = 3; }, "Thru to",
     "MIDI #3 (nicht angeschlossen)"},
    {"TUAD8", "number 2", [](TIOInterface& d) { Numbered(d, 2); }, "Gerät",
     "ELV-UAD 8 #2 (nicht angeschlossen)"},
    {"TUDA7", "number 2", [](TIOInterface& d) { Numbered(d, 2); }, "Gerät",
     "ELV-UDA 7 #2 (nicht angeschlossen)"},
    {"TUIO88", "number 2", [](TIOInterface& d) { Numbered(d, 2); }, "Gerät",
     "ELV - UIO88 #2 (nicht angeschlossen)"},
    {"TJoystick", "number 2", [](TIOInterface& d) { Numbered(d, 2); }, "Joystick",
     "Joystick #2 (nicht angeschlossen)"},
    {"TGamePad", "number 2", [](TIOInterface& d) { Numbered(d, 2); }, "Joystick",
     "Joystick #2 (nicht angeschlossen)"},
    {"TWarrior", "number 2", [](TIOInterface& d) { Numbered(d, 2); }, "Gerät",
     "IO-Warrior #2 (nicht angeschlossen)"},
    {"TOpenLayer_AD", "number 2", [](TIOInterface& d) { Numbered(d, 2); }, "Gerät",
     "Board #2 (nicht angeschlossen)"},
    {"TOpenLayer_AD", "a board by name", OpenLayersBoard, "Gerät", kAbsentBoard},
    {"TOpenLayer_DA", "a board by name", OpenLayersBoard, "Gerät", kAbsentBoard},
    {"TOpenLayer_DIN", "a board by name", OpenLayersBoard, "Gerät", kAbsentBoard},
    {"TOpenLayer_DOUT", "a board by name", OpenLayersBoard, "Gerät", kAbsentBoard},
    {"TOpenLayer_CT", "a board by name", OpenLayersBoard, "Gerät", kAbsentBoard},
    {"TOPC_DA2_ReadClient", "a server and items not there", OpcServerAbsent},
    {"TOPC_DA2_WriteClient", "a server and items not there", OpcServerAbsent},
};

class DeviceDialogUntouched : public TDeviceJourneyFixture {
 protected:
  void SetUp() override {
    TDeviceJourneyFixture::SetUp();
    InstallDriverLibraryHooks();
    // The system's HID and FTDI libraries, with nothing plugged in.
    ASSERT_NO_FATAL_FAILURE(UseFakeLibrary(QStringLiteral("hid_full/libhidapi-hidraw.so.0")));
    ASSERT_NO_FATAL_FAILURE(UseFakeLibrary(QStringLiteral("ftdi/libftdi1.so.2")));
    // A box a device shows for the hardware or library it lacks is answered with its first
    // button.
    FPreviousHook = SetDialogHook(FirstButtonAnswers(FBoxes));
  }
  void TearDown() override {
    SetDialogHook(std::move(FPreviousHook));
    TDeviceJourneyFixture::TearDown();
    UnbindHidLibrary();
    UnloadFtdiLibrary();
  }

  // The user selects the component, chooses Properties and confirms whatever dialog shows as it
  // shows; `shown` then holds the entries its drop-down rows showed. False when no dialog
  // showed (only a box, or nothing).
  static bool ConfirmUntouched(TForm1& form, TBTHardware& hw,
                               std::map<QString, QString>* shown = nullptr) {
    form.CurrentSheet->SelectAll(false);
    form.CurrentSheet->SelectComponent(&hw, true);
    EXPECT_TRUE(form.PopProperties->isEnabled());
    auto armed = std::make_shared<bool>(true);
    auto opened = WhenModal<QDialog>([armed, shown](QDialog* dialog) {
      if (!*armed) return;
      if (shown) *shown = ShownEntries(*dialog);
      if (QPushButton* ok = DialogButton(*dialog, QStringLiteral("OK"))) ok->click();
      else ADD_FAILURE() << "no OK button";
    });
    form.PopProperties->trigger();
    *armed = false;
    form.CurrentSheet->SelectAll(false);
    return *opened;
  }

  TDialogHook FPreviousHook;
  QStringList FBoxes;
};

}  // namespace

// Every registered device class with its number naming a device absent here (2, or 1 where it
// takes no 2), and the classes above with what names theirs: the dialog confirmed untouched
// leaves the component's record as it was, and a row listing what is present shows the stored
// entry as not connected.
TEST_F(DeviceDialogUntouched, EveryDeviceKeepsItsRecordThroughItsDialogConfirmedUntouched) {
  TForm1& form = Launch();
  TPlatine& sheet = *form.CurrentSheet;
  const QStringList classes = DeviceClasses().Names();
  ASSERT_GT(classes.size(), 150);
  int32_t settings = 0;
  for (const QString& cls : classes) {
    std::vector<TAbsentSetting> tried;
    const std::unique_ptr<TIOInterface> probe = NewDevice(cls);
    for (const uint16_t number : {uint16_t(2), uint16_t(1)})
      if (probe->TakesBaseAddress(number)) {
        tried.push_back({"", number == 2 ? "number 2" : "number 1",
                         [number](TIOInterface& device) { Numbered(device, number); }});
        break;
      }
    for (const TAbsentSetting& s : kDeviceRows)
      if (cls == QLatin1String(s.Class)) {
        if (!tried.empty() && std::string(s.What) == tried.front().What) tried.erase(tried.begin());
        tried.push_back(s);
      }
    for (const TAbsentSetting& setting : tried) {
      SCOPED_TRACE(cls.toStdString() + ", " + setting.What);
      FBoxes.clear();
      TDraft draft;
      std::unique_ptr<TIOInterface> device = NewDevice(cls);
      setting.Set(*device);
      draft.AddHardware(std::move(device), {600, 600});
      TBTHardware* hw = Device(draft.PasteInto(sheet));
      ASSERT_TRUE(hw);
      // The pasted device follows the pointer until a click puts it down.
      QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(300, 300));
      ++settings;
      const QByteArray before = CircuitBytes(sheet);
      std::map<QString, QString> shown;
      const bool opened = ConfirmUntouched(form, *hw, &shown);
      EXPECT_TRUE(opened || !FBoxes.isEmpty()) << "neither a dialog nor a box";
      const QByteArray after = CircuitBytes(sheet);
      EXPECT_TRUE(after == before) << FirstDifference(after, before);
      if (setting.Row)
        EXPECT_EQ(shown[QString::fromUtf8(setting.Row)].toStdString(), setting.Shown);
      sheet.DeleteComponent(hw);
    }
  }
  std::printf("%d device classes, %d settings\n", int(classes.size()), settings);
  QuitWithoutSaving();
}

// Every example with devices, opened on this computer without them: each device's dialog
// confirmed untouched, the project saved writes the example's bytes again.
TEST_F(DeviceDialogUntouched, EveryExampleKeepsItsBytesThroughItsDevicesDialogs) {
  const QStringList names = QDir(SourcePath(QStringLiteral("examples")))
                                .entryList({QStringLiteral("*.prj")}, QDir::Files);
  int32_t withDevices = 0, dialogs = 0;
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_NO_FATAL_FAILURE(OpenExample(name));
    TForm1& form = Form();
    const std::vector<TBTHardware*> devices = All<TBTHardware>(*form.TopSheet, "TBTHardware");
    if (!devices.empty()) {
      ++withDevices;
      const QString project = Path(name);
      const QByteArray example = BytesOfFile(project);
      for (TBTHardware* hw : devices) {
        SCOPED_TRACE(hw->Device->ClassName().toStdString());
        FBoxes.clear();
        const bool opened = ConfirmUntouched(form, *hw);
        dialogs += opened;
        EXPECT_TRUE(opened || !FBoxes.isEmpty()) << "neither a dialog nor a box";
      }
      form.Speichern1Click();
      const QByteArray saved = BytesOfFile(project);
      EXPECT_TRUE(SameButForTheWindowPlace(saved, example)) << FirstDifference(saved, example);
    }
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  }
  EXPECT_EQ(withDevices, 15);
  std::printf("%d examples with devices, %d device dialogs confirmed\n", withDevices, dialogs);
}
