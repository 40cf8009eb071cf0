// Every device class, its dialog opened and confirmed unchanged: the record the device writes
// afterwards is the one it wrote before, byte for byte, as made and with descriptions and ranges
// that the user gave its pins; a device read from that record writes it unchanged too. The
// makers' libraries are the fakes, each reporting no device or the one the device was made for.
// A module chosen among those connected keeps its place while it is unplugged, and a record
// whose settings have no place in the dialog's rows is refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <vector>

#include "core/property_dialog.h"
#include "drivers/ports_hid/open_layers.h"
#include "io/pin_editor.h"
#include "io/serial_device.h"
#include "platform/dialogs.h"
#include "platform/ftdi_library.h"
#include "platform/hid_library.h"
#include "tests/drivers/vendor_library_fixture.h"

namespace {

class DeviceDialogs : public VendorLibraryTest {
 protected:
  void SetUp() override {
    VendorLibraryTest::SetUp();
    // The system's FTDI and HID libraries are the fakes too, from their own folders.
    TVendorLibrary::ProgramFolder = FakesDir() + QStringLiteral("ftdi/");
    UnloadFtdiLibrary();
    ASSERT_TRUE(LoadFtdiLibrary());
    TVendorLibrary::ProgramFolder = FakesDir() + QStringLiteral("hid_full/");
    UnbindHidLibrary();
    BindHidLibrary();
    TVendorLibrary::ProgramFolder = FakesDir();
    // An interface kit reports the eight pins per port it is made with.
    for (const char* count : {"CPhidgetInterfaceKit_getNumOutputs",
                              "CPhidgetInterfaceKit_getNumInputs",
                              "CPhidgetInterfaceKit_getNumSensors"})
      FPhidgets.Script(count, 8);
    FPrevious = SetDialogHook([this](const TDialogRequest& r) {
      Messages << r.Caption + QStringLiteral(": ") + r.Text;
      return TDialogAnswer{IDOK, {}, 0, {}};
    });
  }
  void TearDown() override {
    SetDialogHook(std::move(FPrevious));
    FPhidgets.Reset();
    UnloadFtdiLibrary();
    UnbindHidLibrary();
    VendorLibraryTest::TearDown();
  }

  // What a device's dialog offered: how many dialogs showed (none when a device without its
  // library refuses its dialog), whether the pins button was there and whether the device edits
  // pin ranges with a dialog of its own.
  struct TOffered {
    int32_t Dialogs = 0;
    bool PinsButton = false;
    bool OwnRanges = false;
  };
  // Runs edit, confirming every modal dialog it shows as the user would with OK.
  static TOffered ConfirmUnchanged(const std::function<void()>& edit) {
    TOffered offered;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      // A dialog that keeps coming back would never let the test end.
      if (++offered.Dialogs > 4) return dialog->reject();
      if (auto* props = dynamic_cast<TDefault_Dlg*>(dialog)) {
        offered.PinsButton = props->PinBtn->isVisible();
        offered.OwnRanges = bool(PinPortDlg().PinEdit->OnConfigure);
        return props->OKBtn->click();
      }
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isDefault()) return button->click();
      dialog->accept();
    });
    poll.start();
    edit();
    return offered;
  }

  QStringList Messages;

 private:
  TFakeControl FPhidgets{FakesDir(), QStringLiteral("phidget20.dll")};
  TDialogHook FPrevious;
};

// What the user may give pins in the pins dialog: a description, and a range where the pin has
// one of its own and the device no range dialog.
void EditPins(TIOInterface& device, bool ranges) {
  for (auto& port : device.Ports)
    for (auto& pin : port->Pins) {
      pin->Description += QStringLiteral(" (Kessel)");
      if (ranges && pin->RangeAdjustable) pin->Max += 1;
    }
  device.RebuildPinList();
}

// Where two records of a device class differ: the first byte, and every pin that reads back
// otherwise (description, name, range, direction, mode).
std::string RecordDifference(const QString& name, const QByteArray& a, const QByteArray& b) {
  qsizetype at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  std::string found = "byte " + std::to_string(at) + " of " + std::to_string(a.size());
  auto before = ReadNewDevice(name, a), after = ReadNewDevice(name, b);
  const auto text = [](const TPin& p) {
    return (p.Description + u'|' + p.Name + u'|' + QString::number(double(p.Min)) + u'|' +
            QString::number(double(p.Max)) + u'|' + QString::number(p.Direction) + u'|' +
            QString::number(p.Mode))
        .toStdString();
  };
  for (size_t k = 0; k < std::min(before->Ports.size(), after->Ports.size()); ++k) {
    const auto& p = before->Ports[k]->Pins;
    const auto& q = after->Ports[k]->Pins;
    if (p.size() != q.size()) found += "; port " + std::to_string(k) + ": pin count";
    for (size_t i = 0; i < std::min(p.size(), q.size()); ++i)
      if (text(*p[i]) != text(*q[i]))
        found += "; port " + std::to_string(k) + " pin " + std::to_string(i) + ": " +
                 text(*p[i]) + " -> " + text(*q[i]);
  }
  return found;
}

}  // namespace

TEST_F(DeviceDialogs, OkUnchangedKeepsTheRecordByteForByte) {
  int32_t dialogs = 0;
  for (const QString& name : DeviceClasses().Names()) {
    TOffered offered;
    for (bool edited : {false, true}) {
      // Pins are the user's to edit where the dialog offers them.
      if (edited && !offered.PinsButton) break;
      SCOPED_TRACE(name.toStdString() + (edited ? " with edited pins" : " as made"));
      Messages.clear();
      {
        TDeviceHarness h(name);
        if (edited) EditPins(h.Device(), !offered.OwnRanges);
        const QByteArray before = DeviceRecord(h.Device());
        // Read again, as a project is opened, the device writes what it read.
        const QByteArray reread = DeviceRecord(*ReadNewDevice(name, before));
        EXPECT_TRUE(reread == before) << "read again: " << RecordDifference(name, before, reread);
        const TOffered now = ConfirmUnchanged([&] { h.Hardware().EditProperties(); });
        EXPECT_LE(now.Dialogs, 1) << "one dialog, confirmed once";
        if (!edited) offered = now;
        dialogs += now.Dialogs;
        const QByteArray after = DeviceRecord(h.Device());
        EXPECT_TRUE(after == before) << RecordDifference(name, before, after) << "\n"
                                     << Messages.join(u'\n').toStdString();
      }
      FreeSerialPorts();
    }
  }
  EXPECT_GT(dialogs, 200);
}

namespace {

using ListedDevices = VendorLibraryTest;

}  // namespace

// A module chosen by its number in the maker's list (a board by its name) that is unplugged when
// the dialog opens: it stays chosen, marked absent, and OK keeps it for the next run; another
// entry picked replaces it.
TEST_F(ListedDevices, AChosenModuleThatIsUnpluggedStaysChosenUntilAnotherIsPicked) {
  struct Case {
    const char* Library;
    const char* Class;
    const char* Count;      // the script that makes the library report one module
    const char* BoardName;  // of the stored choice, where the device keeps one
    const char* Absent;     // the entry of the stored choice 2
  };
  const Case cases[] = {
      {"iowkit.dll", "TWarrior", "IowKitGetNumDevs", nullptr,
       "IO-Warrior #2 (nicht angeschlossen)"},
      {"FTLib.dll", "TRoboInterface", "GetAnzFtUsbDevice", nullptr,
       "Interface #2 (nicht angeschlossen)"},
      {"Oldaapi32.dll", "TOpenLayer_DIN", "olDaEnumBoards", "DT9805(00)",
       "DT9805(00) (nicht angeschlossen)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    auto [fake, h] = Board(c.Library, c.Class);
    fake.Script(c.Count, 1);
    if (c.BoardName)
      h.DeviceAs<TOpenLayerDevice>().BoardName = QString::fromLatin1(c.BoardName);
    ExpectAnAbsentChoiceKeptUntilAnotherIsPicked(h, QString::fromUtf8(c.Absent));
  }
}

namespace {

using DamagedRecords = VendorLibraryTest;

// The 8254's record: card kind ME-1400, then counter, mode and source.
auto Me8254Record(int32_t counter, int32_t mode, int32_t source) {
  return [=](TIOInterface& d, TStream& s, TWriter& w) {
    d.TIOInterface::writeToStream(s, w);
    for (int32_t v : {0, counter, mode, source}) w.WriteInteger(v);
  };
}
// The EASYBUS record: converter, COM number, function code.
auto EasyBusRecord(int32_t converter, int32_t com, int32_t function) {
  return [=](TIOInterface& d, TStream& s, TWriter& w) {
    d.TIOInterface::writeToStream(s, w);
    for (int32_t v : {converter, com, function}) w.WriteInteger(v);
  };
}

}  // namespace

// Settings of a device record that go as they are to a dialog row, a maker's library or a card's
// registers: a value the row has no entry for can only come from a damaged project and is
// refused with the error of a damaged record, which names the setting; the values at the ends of
// the range read back.
TEST_F(DamagedRecords, SettingsOutsideTheirRangeAreRefusedNamingTheSetting) {
  using TWrite = std::function<void(TIOInterface&, TStream&, TWriter&)>;
  struct Case {
    const char* Class;
    const char* Named;  // what the error names
    std::function<TWrite(int32_t)> Record;
    std::vector<int32_t> Valid, Damaged;
  };
  const std::vector<Case> cases = {
      {"TME8254", "Zähler", [](int32_t v) { return Me8254Record(v, 0, 0); }, {0, 29}, {30, -1}},
      // 257 would be cut to mode 1 and source 1 by a byte.
      {"TME8254", "Modus", [](int32_t v) { return Me8254Record(0, v, 0); }, {0, 5}, {6, 257, -1}},
      {"TME8254", "Source", [](int32_t v) { return Me8254Record(0, 0, v); }, {0, 3}, {4, 257, -1}},
      {"TEasyBus", "Converter", [](int32_t v) { return EasyBusRecord(v, 0, 0); }, {0, 19}, {20, -1}},
      {"TEasyBus", "COM", [](int32_t v) { return EasyBusRecord(8, v, 0); }, {0, 30}, {31, -1}},
      {"TEasyBus", "Function", [](int32_t v) { return EasyBusRecord(8, 0, v); }, {0, 512},
       {513, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Class) + " " + c.Named);
    const QString className = QString::fromLatin1(c.Class);
    auto device = NewDevice(className);
    const auto record = [&](int32_t value) {
      return RecordBytes([&](TStream& s, TWriter& w) { c.Record(value)(*device, s, w); });
    };
    for (int32_t value : c.Valid) {
      // Read back as it was stored, the device writes the same record.
      auto read = ReadNewDevice(className, record(value));
      EXPECT_TRUE(DeviceRecord(*read) == record(value)) << value;
    }
    for (int32_t value : c.Damaged) {
      try {
        ReadNewDevice(className, record(value));
        ADD_FAILURE() << value << " was read";
      } catch (const EDeviceRecordError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.Named))) << e.what();
      }
    }
  }
}
