// The pins' own dialogs and the devices' own forms during a run. Every registered device class is
// placed, made adjustable at run time through its dialog, and run with a value and a text on each
// of its pins; through the front panel's configuration button and the configuration tree the
// operator opens the device, its pins dialog and every pin's "Konfigurieren" dialog (or the
// device's own form) and tries every control there, confirmed and cancelled. After one cycle the
// device's pins, their values and texts, and the hardware component's pins and outputs are as
// the run had them, as far as the configuration opened and confirmed untouched leaves them. Then
// the rows that change neither counts nor directions act during a run: the Quancom card's type
// within its relay or opto kind, the Meilhaus digital card's port letter and the Open Layers
// digital port.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <algorithm>
#include <functional>
#include <typeinfo>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/library_hooks.h"
#include "drivers/ports_hid/open_layers.h"
#include "drivers/usb_daq/labjack/labjack_ud.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "drivers/usb_daq/phidgets.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "drivers/usb_daq/quancom.h"
#include "drivers/usb_daq/robo_interface.h"
#include "io/lcd/lcd_dialogs.h"
#include "io/opc/opc_client.h"
#include "io/pin_editor.h"
#include "platform/hid_library.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/serial_journey.h"
#include "tests/app/user_journey.h"
#include "tests/fakes/fake_control.h"
#include "tests/fakes/fake_opc.h"

// A namespace of its own: the test sources are compiled together.
namespace run_time_pin_dialogs {

const QString kFakeOpcServer = QStringLiteral("Fake.Server.1");
const QString kRunTimeRow = QStringLiteral("Zur Laufzeit einstellbar");

// What the user sees of a device: its ports' pins (name, direction, value, text) and the hardware
// component's pins (names; the outputs with their values and texts).
struct TSeen {
  struct TPinSeen {
    QString Name;
    uint8_t Direction;
    Extended Value;
    QString Text;
    bool operator==(const TPinSeen&) const = default;
  };
  std::vector<std::vector<TPinSeen>> Ports;
  std::vector<TPinSeen> Outputs;
  QStringList Inputs;
  bool operator==(const TSeen&) const = default;

  static TSeen Of(TBTHardware& hw) {
    TSeen s;
    for (const auto& port : hw.Device->Ports) {
      auto& pins = s.Ports.emplace_back();
      for (const auto& pin : port->Pins)
        pins.push_back({pin->Name, pin->Direction, pin->Value, pin->StringValue});
    }
    for (const TBauteilPin& out : hw.Outputs)
      s.Outputs.push_back({out.Name(), 0, out.Value, out.IsTextPin() ? out.Text() : QString()});
    for (const TBauteilPin& in : hw.Inputs) s.Inputs << in.Name();
    return s;
  }
  // The same pins of the device and the component, whatever their values.
  bool SameShape(const TSeen& other) const {
    const auto shape = [](const TSeen& s) {
      std::vector<std::vector<std::pair<QString, uint8_t>>> ports;
      for (const auto& pins : s.Ports) {
        auto& p = ports.emplace_back();
        for (const TPinSeen& pin : pins) p.emplace_back(pin.Name, pin.Direction);
      }
      QStringList outputs;
      for (const TPinSeen& out : s.Outputs) outputs << out.Name;
      return std::make_tuple(ports, outputs, s.Inputs);
    };
    return shape(*this) == shape(other);
  }
  std::string Describe() const {
    QStringList ports;
    for (const auto& pins : Ports) {
      QStringList shown;
      for (const TPinSeen& pin : pins)
        shown << QStringLiteral("%1/%2=%3'%4'")
                     .arg(pin.Name)
                     .arg(pin.Direction)
                     .arg(double(pin.Value))
                     .arg(pin.Text);
      ports << QLatin1Char('[') + shown.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    QStringList outputs;
    for (const TPinSeen& out : Outputs)
      outputs << QStringLiteral("%1=%2'%3'").arg(out.Name).arg(double(out.Value)).arg(out.Text);
    return QStringLiteral("inputs (%1) outputs (%2) %3")
        .arg(Inputs.join(QLatin1Char(' ')), outputs.join(QLatin1Char(' ')),
             ports.join(QLatin1Char(' ')))
        .toStdString();
  }
};

// The component's pins name the device's: its inputs the device's outputs, its outputs the
// device's inputs (last first).
std::string Mismatch(TBTHardware& hw) {
  TIOInterface& device = *hw.Device;
  const int32_t m = device.InputPinCount();
  if (hw.Inputs.Count() != device.OutputPinCount + device.ClockInputs() ||
      hw.Outputs.Count() != m)
    return "the component has other pin counts than the device";
  for (int32_t i = 0; i < device.OutputPinCount; ++i)
    if (hw.Inputs[i].Name() != device.GetOutputPinName(i))
      return "component input " + std::to_string(i) + " names another pin";
  for (int32_t i = 0; i < m; ++i)
    if (hw.Outputs[i].Name() != device.GetInputPinName(m - 1 - i))
      return "component output " + std::to_string(i) + " names another pin";
  return {};
}

// A button by its text without the accelerator mark; nullptr when there is none.
QPushButton* ButtonOf(QWidget& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->isVisible() && button->text().remove(QLatin1Char('&')) == text) return button;
  return nullptr;
}

// Clicks `button`; `answer` closes the modal dialog of class T that it opens (other than
// `notThis`). False when none opened.
template <class T>
bool Answer(QAbstractButton* button, const std::function<void(T*)>& answer,
            QWidget* notThis = nullptr) {
  auto armed = std::make_shared<bool>(true);
  auto shown = WhenModal<T>(
      [armed, answer](T* dialog) {
        if (*armed) answer(dialog);
      },
      notThis);
  button->click();
  *armed = false;
  return *shown;
}

// A control of the shared property dialog the user can change, and the settings it offers: a
// list's entries that can be chosen, a number's ends, a check box's other state.
struct TControl {
  QWidget* Widget;
  QString Caption;
  int Shown;
  std::vector<int> Others;
};

std::vector<TControl> Controls(TDefault_Dlg& dialog) {
  std::vector<TControl> controls;
  for (auto& prop : dialog.Props->Props) {
    if (!prop->Visible() || !prop->Editor->PropPanel->isEnabled()) continue;
    TControl c{nullptr, prop->Caption, 0, {}};
    if (auto* row = dynamic_cast<TComboProp*>(prop.get())) {
      QComboBox* combo = row->Ed()->Combo;
      const auto* model = qobject_cast<QStandardItemModel*>(combo->model());
      c = {combo, prop->Caption, combo->currentIndex(), {}};
      for (int i = 0; i < combo->count(); ++i)
        if (i != c.Shown && (!model || model->item(i)->isEnabled())) c.Others.push_back(i);
    } else if (auto* row = dynamic_cast<TSpinProp*>(prop.get())) {
      QSpinBox* spin = row->Ed()->Spin;
      c = {spin, prop->Caption, spin->value(), {}};
      for (const int end : {spin->minimum(), spin->maximum()})
        if (end != c.Shown) c.Others.push_back(end);
    } else if (auto* row = dynamic_cast<TCheckProp*>(prop.get())) {
      QCheckBox* check = row->Ed()->Check;
      c = {check, prop->Caption, check->isChecked(), {!check->isChecked()}};
    }
    if (c.Widget && c.Widget->isEnabled() && !c.Others.empty()) controls.push_back(c);
  }
  return controls;
}

// Sets the control of `caption` as the user would, while it can be changed.
void Set(TDefault_Dlg& dialog, const QString& caption, int value) {
  for (const TControl& c : Controls(dialog)) {
    if (c.Caption != caption) continue;
    if (auto* combo = qobject_cast<QComboBox*>(c.Widget)) combo->setCurrentIndex(value);
    else if (auto* spin = qobject_cast<QSpinBox*>(c.Widget)) spin->setValue(value);
    else if (auto* check = qobject_cast<QCheckBox*>(c.Widget);
             check && check->isChecked() != bool(value))
      check->click();
    return;
  }
}

// Counts of what the table did.
struct TTally {
  int32_t Classes = 0, PinDialogs = 0, Forms = 0, Controls = 0;
  QStringList BoxOnly, NoRunTimeRow, Unsteady, ChangedByConfiguration;
};

class RunTimePinDialogTable : public TDeviceTableFixture {
 protected:
  void SetUp() override {
    TDeviceTableFixture::SetUp();
    FOpcHost.AddServer(kFakeOpcServer, {QStringLiteral("Tank.Level"), QStringLiteral("Pump.On")});
    FOpcHost.AddServer(QStringLiteral("Fake.Other.1"), {QStringLiteral("Valve")});
  }

  // Pastes a new device of class `cls` into the sheet and puts it down.
  static TBTHardware* Place(TPlatine& sheet, std::unique_ptr<TIOInterface> device) {
    TDraft draft;
    draft.AddHardware(std::move(device), {600, 600});
    TBTHardware* hw = Device(draft.PasteInto(sheet));
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(300, 300));
    return hw;
  }

  // Between runs the user opens the device's dialog and `act` answers whatever shows; false
  // when only a box (or nothing) showed.
  static bool EditAny(TBTHardware& hw, const std::function<void(QDialog*)>& act) {
    auto armed = std::make_shared<bool>(true);
    auto shown = WhenModal<QDialog>([armed, act](QDialog* dialog) {
      if (*armed) act(dialog);
    });
    hw.EditProperties();
    *armed = false;
    return *shown;
  }

  // The front panel's configuration button, the device's node double-clicked in the tree,
  // `answer` closing whatever dialog it opens, the tree closed. False when no dialog opened.
  static bool ConfigureAny(TBTHardware& hw, const std::function<void(QDialog*)>& answer) {
    bool opened = false;
    auto tree = WhenModal<TObjektliste>([&](TObjektliste* t) {
      const QString entry = hw.GetUserText() + QStringLiteral(" (") + hw.Prefix +
                            QString::number(hw.Number) + QLatin1Char(')');
      const QList<QTreeWidgetItem*> found =
          t->VTree->findItems(entry, Qt::MatchExactly | Qt::MatchRecursive);
      EXPECT_EQ(found.size(), 1) << "the tree does not list " << entry.toStdString();
      if (found.size() == 1) {
        auto armed = std::make_shared<bool>(true);
        auto shown = WhenModal<QDialog>(
            [armed, answer](QDialog* dialog) {
              if (*armed) answer(dialog);
            },
            t);
        t->VTree->scrollToItem(found[0]);
        const QPoint at = t->VTree->visualItemRect(found[0]).center();
        QTest::mouseClick(t->VTree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(t->VTree->viewport(), Qt::LeftButton, {}, at);
        *armed = false;
        opened = *shown;
      }
      t->Button1->click();
    });
    Frontplatte->InternalBtn->click();
    EXPECT_TRUE(*tree) << "no configuration tree";
    return opened;
  }

  // In a pin editor (the pins dialog's, or a form's own), `each` runs with every pin whose
  // "Konfigurieren" button can be pressed.
  static void ForEachConfigurablePin(TPinEdit& editor, const std::function<void(TPin&)>& each) {
    for (int p = 0; p < editor.PortList->count(); ++p) {
      editor.PortList->setCurrentRow(p);
      for (int row = 0; row < editor.Grid->rowCount(); ++row) {
        editor.Grid->setCurrentCell(row, 1);
        if (TPin* pin = editor.CurrentPin(); pin && editor.ConfigButton->isEnabled()) each(*pin);
      }
    }
  }

  // Every control of the pin's "Konfigurieren" dialog tried. With `confirm`, each setting it
  // offers is confirmed alone and then set back, and then every control moved at once, to its
  // first and to its last other setting, a control that an earlier one enables included, and
  // set back (what changes the device's pins shows at once: the pin dialogs write the pin);
  // otherwise every control is moved and the dialog cancelled.
  void TryPinDialog(TPinEdit& editor, TPin& pin, bool confirm, const TSeen& held, TBTHardware& hw,
                    QWidget* deviceDialog) {
    ++FTally.PinDialogs;
    const QString where = pin.Name;
    const auto open = [&](const std::function<void(TDefault_Dlg&)>& act) {
      const bool shown = Answer<TDefault_Dlg>(
          editor.ConfigButton, [&](TDefault_Dlg* d) { act(*d); }, deviceDialog);
      if (!shown) Fault(where + QStringLiteral(": no dialog behind \"Konfigurieren\""));
    };
    if (!confirm) {
      open([&](TDefault_Dlg& d) {
        for (const TControl& c : Controls(d)) Set(d, c.Caption, c.Others.front());
        d.Button1->click();
      });
      return;
    }
    std::vector<TControl> controls;
    open([&](TDefault_Dlg& d) {
      controls = Controls(d);
      d.OKBtn->click();
    });
    for (const TControl& c : controls)
      for (const int other : c.Others) {
        ++FTally.Controls;
        open([&](TDefault_Dlg& d) {
          Set(d, c.Caption, other);
          d.OKBtn->click();
        });
        if (!TSeen::Of(hw).SameShape(held))
          Fault(QStringLiteral("%1: \"%2\" set to %3 changed the pins")
                    .arg(where, c.Caption)
                    .arg(other));
        open([&](TDefault_Dlg& d) {
          Set(d, c.Caption, c.Shown);
          d.OKBtn->click();
        });
      }
    for (const bool last : {false, true}) {
      std::vector<std::pair<QString, int>> moved;  // caption, setting before
      open([&](TDefault_Dlg& d) {
        for (bool more = true; more;) {
          more = false;
          for (const TControl& c : Controls(d)) {
            const auto seen = [&c](const auto& m) { return m.first == c.Caption; };
            if (std::find_if(moved.begin(), moved.end(), seen) != moved.end()) continue;
            ++FTally.Controls;
            moved.emplace_back(c.Caption, c.Shown);
            Set(d, c.Caption, last ? c.Others.back() : c.Others.front());
            more = true;
            break;
          }
        }
        d.OKBtn->click();
      });
      if (!TSeen::Of(hw).SameShape(held))
        Fault(where + QStringLiteral(": every control moved changed the pins"));
      open([&](TDefault_Dlg& d) {
        for (auto m = moved.rbegin(); m != moved.rend(); ++m) Set(d, m->first, m->second);
        d.OKBtn->click();
      });
    }
  }

  // The device's dialog as it opens during the run: its pins dialog with every pin's dialog,
  // or its own form with every control that changes its pins; then OK or Cancel.
  void TryDialog(QDialog* dialog, bool confirm, const TSeen& held, TBTHardware& hw) {
    if (auto* d = dynamic_cast<TDefault_Dlg*>(dialog)) {
      if (d->PinBtn->isVisible()) {
        const bool pins = Answer<TPinPortDlg>(
            d->PinBtn,
            [&](TPinPortDlg* p) {
              ForEachConfigurablePin(*p->PinEdit, [&](TPin& pin) {
                TryPinDialog(*p->PinEdit, pin, confirm, held, hw, d);
              });
              p->OKBtn->click();
            },
            d);
        if (!pins) Fault(QStringLiteral("no pins dialog"));
      }
      if (confirm) d->OKBtn->click();
      else d->Button1->click();
    } else if (auto* lcd = dynamic_cast<TLCDDlg*>(dialog)) {
      ++FTally.Forms;
      if (!lcd->Wide()) lcd->OptionsBtn->click();
      ForEachConfigurablePin(*lcd->PinEdit, [&](TPin& pin) {
        TryPinDialog(*lcd->PinEdit, pin, confirm, held, hw, lcd);
      });
      (confirm ? lcd->OKBtn : lcd->Button2)->click();
    } else if (auto* opc = dynamic_cast<TOPCclientDlg*>(dialog)) {
      ++FTally.Forms;
      // Every control that changes the items, each as the user reaches it.
      const auto press = [&](QPushButton* button, int selected) {
        ++FTally.Controls;
        opc->SelectedList->setCurrentRow(selected);
        opc->AvailableList->setCurrentRow(0);
        button->click();
        if (!TSeen::Of(hw).SameShape(held))
          Fault(button->text() + QStringLiteral(" changed the pins"));
      };
      press(opc->AddBtn, 0);
      press(opc->UpBtn, 1);
      press(opc->DownBtn, 0);
      press(opc->DeleteBtn, 0);
      ++FTally.Controls;
      if (QListWidgetItem* item = opc->AvailableList->item(0))
        QTest::mouseDClick(opc->AvailableList->viewport(), Qt::LeftButton, {},
                           opc->AvailableList->visualItemRect(item).center());
      ++FTally.Controls;
      opc->ServerCombo->setFocus();
      QTest::keyClick(opc->ServerCombo, Qt::Key_Down);
      press(opc->ClearBtn, 0);
      (confirm ? opc->OKBtn : opc->CancelBtn)->click();
    } else {
      Fault(QStringLiteral("a form the table does not know: ") +
            QString::fromLatin1(typeid(*dialog).name()));
      dialog->reject();
    }
  }

  void Fault(const QString& text) { FFaults << text; }

  // Runs the device through its dialogs during a run; `hw` adjustable at run time.
  void RunThroughDialogs(TForm1& form, TBTHardware& hw) {
    form.StartSimulation();
    if (!SimRunning) {
      ADD_FAILURE() << "the run did not start: " << FBoxes.join(QLatin1Char('\n')).toStdString();
      return;
    }
    // What the hardware gave: a value and a text of its own on every pin.
    const auto give = [&hw] {
      Extended value = 1.25;
      for (auto& port : hw.Device->Ports)
        for (auto& pin : port->Pins) {
          pin->SetValue(value += 0.5);
          pin->StringValue = QStringLiteral("t%1").arg(double(value));
        }
    };
    give();
    Cycles(form, 1);
    const TSeen first = TSeen::Of(hw);
    Cycles(form, 1);
    const TSeen run = TSeen::Of(hw);
    QElapsedTimer dialogs;
    dialogs.start();
    // A device whose values move by themselves from cycle to cycle is held to its pins alone.
    const bool steady = first == run;
    if (!steady) FTally.Unsteady << hw.Device->ClassName();
    // What the configuration itself leaves, opened and confirmed untouched: the values a start
    // of the device during the run gives it are not the pin dialogs' doing.
    ConfigureAny(hw, [](QDialog* dialog) {
      if (QPushButton* ok = ButtonOf(*dialog, QStringLiteral("OK"))) ok->click();
      else dialog->reject();
    });
    Cycles(form, 1);
    const TSeen untouched = TSeen::Of(hw);
    EXPECT_TRUE(untouched.SameShape(run)) << "the untouched configuration changed the pins";
    if (steady && !(untouched == run)) FTally.ChangedByConfiguration << hw.Device->ClassName();
    QStringList moved;  // values a cycle after a dialog that differ from the untouched ones
    for (const bool confirm : {true, false}) {
      const char* answer = confirm ? "confirmed" : "cancelled";
      FFaults.clear();
      const bool opened = ConfigureAny(hw, [&](QDialog* dialog) {
        TryDialog(dialog, confirm, run, hw);
      });
      EXPECT_TRUE(opened || !FBoxes.isEmpty()) << "neither a dialog nor a box";
      for (const QString& fault : FFaults) ADD_FAILURE() << answer << ": " << fault.toStdString();
      Cycles(form, 1);
      ASSERT_TRUE(SimRunning) << "the run did not go on";
      const TSeen now = TSeen::Of(hw);
      const QString seen = QString::fromLatin1(answer) + QStringLiteral(", a cycle later: ") +
                           QString::fromStdString(now.Describe()) + QStringLiteral("\n  was ") +
                           QString::fromStdString(untouched.Describe());
      if (!now.SameShape(run)) ADD_FAILURE() << seen.toStdString();
      else if (steady && !(now == untouched)) moved << seen;
      const std::string mismatch = Mismatch(hw);
      EXPECT_TRUE(mismatch.empty()) << answer << ": " << mismatch;
    }
    // A device that reads on its own clock (a thermometer once a second) looks steady over one
    // cycle and brings new values while slow dialogs are open: it is steady only if, given its
    // values again, it keeps them as long as the dialogs took without any dialog.
    if (!moved.isEmpty()) {
      const qint64 took = dialogs.elapsed();
      give();
      Cycles(form, 1);
      const TSeen before = TSeen::Of(hw);
      QTest::qWait(int(took));
      Cycles(form, 1);
      if (!(TSeen::Of(hw) == before)) {
        FTally.Unsteady << hw.Device->ClassName();
        moved.clear();
      }
    }
    for (const QString& seen : moved) ADD_FAILURE() << seen.toStdString();
    StopRun(form);
  }

  QStringList FFaults;
  TTally FTally;
};

// The classes whose pins move by themselves from cycle to cycle here, with nothing behind them
// but the fakes, and why: the table holds them to their pins alone. A class that starts to move,
// or one of these that stands still, is a change to look at.
const char* const kOneChannelACycle =
    "a converter reading one channel a cycle: the next channel read replaces the value given";
const char* const kCountingFake = "the fake's counter counts one up at every read";
const std::map<QString, const char*> kUnsteadyClasses = {
    {QStringLiteral("T8KanalInterface"), kOneChannelACycle},
    {QStringLiteral("TADA162"), kOneChannelACycle},
    {QStringLiteral("TLCD"), "its RS line is set by each byte the display is sent"},
    {QStringLiteral("TME4600"),
     "the fake card leads its analogue outputs back to its inputs, read a cycle later"},
    {QStringLiteral("TME8254"), kCountingFake},
    {QStringLiteral("TPMD1008"), kCountingFake},
    {QStringLiteral("TPMD1024"), kCountingFake},
    {QStringLiteral("TPMD1208FS"), kCountingFake},
    {QStringLiteral("TPMD1208LS"), kCountingFake},
    {QStringLiteral("TPMD1408FS"), kCountingFake},
    {QStringLiteral("TPMD1608"), kCountingFake},
    {QStringLiteral("TPMD_31xx"), kCountingFake},
    {QStringLiteral("TSerai812"), kOneChannelACycle},
};

// Every registered class; a class that shows only a box (its maker's control is absent here)
// has no dialog to try and is named below; one whose dialog has no run-time row (the OPC
// clients: their own form has none) is made adjustable as a project that has the flag stored,
// and is named below too; the classes found unsteady are those named above.
TEST_F(RunTimePinDialogTable, NoPinDialogOrOwnFormChangesTheRunningDevicesPins) {
  TForm1& form = Launch();
  Frontplatte->Options.InternalBtn = true;
  form.cbSpeed->setCurrentIndex(1);  // a cycle per timer tick, events in between
  TPlatine& sheet = *form.CurrentSheet;
  const QStringList classes = DeviceClasses().Names();
  ASSERT_GT(classes.size(), 100);
  for (const QString& cls : classes) {
    SCOPED_TRACE(cls.toStdString());
    FBoxes.clear();
    std::unique_ptr<TIOInterface> device = NewDevice(cls);
    // An OPC client has its server, and two items to move.
    if (auto* opc = dynamic_cast<TOPC_DA2_Client*>(device.get())) {
      opc->ProgID = kFakeOpcServer;
      opc->SetItemIDs({QStringLiteral("Tank.Level"), QStringLiteral("Pump.On")});
      opc->ItemPort().SetItems(2, opc->IsReadClient());
      opc->RebuildPinList();
    }
    TBTHardware* hw = Place(sheet, std::move(device));
    ASSERT_TRUE(hw);
    ++FTally.Classes;
    bool runTimeRow = false;
    const bool dialog = EditAny(*hw, [&](QDialog* d) {
      if (auto* props = dynamic_cast<TDefault_Dlg*>(d)) {
        for (auto& prop : props->Props->Props)
          if (auto* row = dynamic_cast<TCheckProp*>(prop.get());
              row && prop->Caption == kRunTimeRow) {
            row->Ed()->Check->setChecked(true);
            runTimeRow = true;
          }
        return props->OKBtn->click();
      }
      if (auto* lcd = dynamic_cast<TLCDDlg*>(d)) {
        runTimeRow = lcd->cb_RuntimeEdit->isVisible();
        lcd->cb_RuntimeEdit->setChecked(true);
        return lcd->OKBtn->click();
      }
      if (QPushButton* ok = ButtonOf(*d, QStringLiteral("OK"))) ok->click();
      else d->reject();
    });
    if (!dialog) {
      FTally.BoxOnly << cls;
      sheet.DeleteComponent(hw);
      continue;
    }
    if (!runTimeRow) {
      FTally.NoRunTimeRow << cls;
      hw->RuntimeAdjustable = true;
    }
    ASSERT_TRUE(hw->RuntimeAdjustable) << "the run-time row did not set the flag";
    RunThroughDialogs(form, *hw);
    sheet.DeleteComponent(hw);
  }
  // The classes reached only through a box, and those without a run-time row, by name: a class
  // that drops out of the tries is seen here.
  EXPECT_EQ(FTally.BoxOnly.join(QLatin1Char(' ')).toStdString(),
            "TBMCMEMADDA TBMCMEMADFO TBMCMEMPIO TBMCUSBPIO TBMC_USB_AD12 TDAC4 "
            "TVoltcraft_AD_USB3 TVoltcraft_AD_USB4");
  EXPECT_EQ(FTally.NoRunTimeRow.join(QLatin1Char(' ')).toStdString(),
            "TOPC_DA2_ReadClient TOPC_DA2_WriteClient");
  QStringList unsteady;
  for (const auto& [cls, reason] : kUnsteadyClasses) unsteady << cls;
  EXPECT_EQ(FTally.Unsteady.join(QLatin1Char(' ')).toStdString(),
            unsteady.join(QLatin1Char(' ')).toStdString())
      << "the classes found unsteady, and those named so";
  std::cout << FTally.Classes << " classes, " << FTally.PinDialogs << " pin dialogs, "
            << FTally.Forms << " own forms, " << FTally.Controls << " controls tried; unsteady: "
            << FTally.Unsteady.join(QLatin1Char(' ')).toStdString()
            << "; values changed by an untouched configuration: "
            << FTally.ChangedByConfiguration.join(QLatin1Char(' ')).toStdString() << "\n";
  QuitWithoutSaving();
}

// A row the run holds still only where it would change the pins' count or directions. During a
// run, through the configuration tree: the Quancom card's type offers the other card of its kind
// (relays or opto inputs) and not the others; the Meilhaus digital card's port letter and the
// Open Layers digital port can be changed. Confirmed, the change acts: the card is opened as the
// new type, and the other port is read, its values on the renamed pins and the component's
// outputs after one cycle.
TEST_F(RunTimePinDialogTable, RowsThatKeepCountsAndDirectionsActDuringARun) {
  struct TCase {
    const char* Class;
    const char* Library;
    std::vector<std::pair<QString, QString>> Placed;  // rows set between runs (caption, entry)
    QString Row;
    QStringList Offered;  // what the row offers during the run
    QString Chosen;
    const char* Read;      // the call that reads the inputs, scripted to answer 5 (bits 0, 2)
    QString Call;          // made once the change acts
    QStringList Pins;      // the pins showing bits 0, 1, 2 after the change
  };
  const std::vector<TCase> cases = {
      {"TQuancom_USBREL8", "libQLIB32.so", {{"Typ", "USBREL8"}}, "Typ",
       {"USBREL8", "USBREL8LC"}, "USBREL8LC", nullptr, "QAPIExtOpenCard(67,0)", {}},
      {"TQuancom_USBREL8", "libQLIB32.so", {{"Typ", "USBOPTO8"}}, "Typ",
       {"USBOPTO8", "USBOPTO8LC"}, "USBOPTO8LC", "QAPIExtReadDI8", "QAPIExtOpenCard(68,0)",
       {"IN1", "IN2", "IN3"}},
      {"TME1000", "libME1000.so", {{"Richtung", "Eingang"}}, "Port",
       {"Port A", "Port B", "Port C", "Port D"}, "Port C", "me1000DIGetLong",
       "me1000DIGetLong(0,2)", {"C0", "C1", "C2"}},
      {"TOpenLayer_DIN", "libOldaapi32.so", {{"Gerät", "DT9812(00)"}}, "Port",
       {"Port A", "Port B", "Port C", "Port D", "Port E", "Port F"}, "Port C",
       "olDaGetSingleValue", "olDaGetSingleValue(120,2,1)", {"DI0", "DI1", "DI2"}},
  };
  TForm1& form = Launch();
  Frontplatte->Options.InternalBtn = true;
  TPlatine& sheet = *form.CurrentSheet;
  const auto pick = [](TDefault_Dlg& d, const QString& caption, const QString& entry) {
    for (auto& prop : d.Props->Props)
      if (auto* row = dynamic_cast<TComboProp*>(prop.get()); row && prop->Caption == caption) {
        const int index = row->Ed()->Combo->findText(entry);
        EXPECT_GE(index, 0) << entry.toStdString();
        Set(d, caption, index);
        return;
      }
    ADD_FAILURE() << "no row " << caption.toStdString();
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Class + (" " + c.Chosen.toStdString()));
    TFakeControl library(Folder(), QString::fromLatin1(c.Library));
    TBTHardware* hw = Place(sheet, NewDevice(QString::fromLatin1(c.Class)));
    ASSERT_TRUE(hw);
    EXPECT_TRUE(EditAny(*hw, [&](QDialog* dialog) {
      auto* d = dynamic_cast<TDefault_Dlg*>(dialog);
      if (!d) return dialog->reject();
      for (const auto& [row, entry] : c.Placed) pick(*d, row, entry);
      Set(*d, kRunTimeRow, 1);
      d->OKBtn->click();
    }));
    if (c.Read) library.Script(c.Read, 5);
    StartRun(form);
    library.Reset();
    if (c.Read) library.Script(c.Read, 5);
    EXPECT_TRUE(ConfigureAny(*hw, [&](QDialog* dialog) {
      auto* d = dynamic_cast<TDefault_Dlg*>(dialog);
      if (!d) return dialog->reject();
      QStringList offered;
      for (const TControl& control : Controls(*d))
        if (control.Caption == c.Row) {
          auto* combo = static_cast<QComboBox*>(control.Widget);
          offered << combo->itemText(control.Shown);
          for (const int other : control.Others) offered << combo->itemText(other);
          offered.sort();
        }
      EXPECT_EQ(offered.join(QLatin1Char(',')).toStdString(),
                c.Offered.join(QLatin1Char(',')).toStdString());
      pick(*d, c.Row, c.Chosen);
      d->OKBtn->click();
    }));
    Cycles(form, 1);
    EXPECT_TRUE(library.Calls().contains(c.Call)) << library.Calls().join(' ').toStdString();
    // Bits 0 and 2 are high, bit 1 low, on the device's pins and the component's outputs.
    for (int k = 0; k < c.Pins.size(); ++k) {
      const Extended expected = k == 1 ? 0 : 5;
      const TPin* pin = nullptr;
      for (const auto& port : hw->Device->Ports)
        for (const auto& p : port->Pins)
          if (p->Name == c.Pins[k]) pin = p.get();
      ASSERT_TRUE(pin) << c.Pins[k].toStdString();
      EXPECT_EQ(double(pin->Value), double(expected)) << c.Pins[k].toStdString();
      const TBauteilPin* shown = nullptr;
      for (const TBauteilPin& out : hw->Outputs)
        if (out.Name() == c.Pins[k]) shown = &out;
      ASSERT_TRUE(shown) << "no component output " << c.Pins[k].toStdString();
      EXPECT_EQ(double(shown->Value), double(expected)) << c.Pins[k].toStdString();
    }
    EXPECT_EQ(Mismatch(*hw), "");
    StopRun(form);
    sheet.DeleteComponent(hw);
  }
  QuitWithoutSaving();
}

}  // namespace run_time_pin_dialogs
