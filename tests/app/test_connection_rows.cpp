// The number rows of Hardware > Connections in the real main window: a project holding a device
// of every class the program registers, each "PORT" and "ID" row changed through the change
// dialog as the user does; several rows changed at once; a hardware INI that OK cannot write
// back; and the rows listing the joysticks and MIDI ports present, with none present.
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <map>

#include "app/library_hooks.h"
#include "core/routines.h"
#include "editor/compiler.h"
#include "io/connections_dialog.h"
#include "io/midi/midi_devices.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/user_journey.h"
#include "tests/support/hardware_list.h"

namespace {

class ConnectionRows : public TDeviceJourneyFixture {
 protected:
  // The list row of the section, -1 when it has none of that kind.
  static int RowOf(THardware_Dlg* h, const QString& section, const QString& kind) {
    for (int i = 0; i < h->ListBox->topLevelItemCount(); ++i)
      if (h->ListBox->topLevelItem(i)->text(0) == section &&
          h->ListBox->topLevelItem(i)->text(2) == kind)
        return i;
    return -1;
  }

  // Selects the rows, opens the change dialog with its button, types `typed` (null: leaves the
  // value as shown) and presses OK. With a `refusal` OK must give exactly that box and keep the
  // dialog open, which is then cancelled.
  static void Change(THardware_Dlg* h, const std::vector<int>& rows, const char* typed,
                     const QString& refusal = QString()) {
    h->ListBox->clearSelection();
    for (const int row : rows) h->ListBox->topLevelItem(row)->setSelected(true);
    ASSERT_TRUE(h->ChangeBtn->isEnabled());
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
      auto* edit = dynamic_cast<TEditProp*>(d->Props->Props.at(0).get());
      EXPECT_TRUE(edit);
      if (!edit) return d->Button1->click();
      if (typed) edit->Ed()->Edit->setText(QString::fromLatin1(typed));
      TDialogScript script;
      if (!refusal.isEmpty()) script.ExpectMessage(refusal, IDOK);
      d->OKBtn->click();
      if (!refusal.isEmpty()) {
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].Text.toStdString(), refusal.toStdString());
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
        if (d->isVisible()) d->Button1->click();
      }
    });
    h->ChangeBtn->click();
    EXPECT_TRUE(*shown) << "the change dialog did not open";
  }

  static QString Refusal(const QString& kind, const QString& typed, uint16_t highest) {
    return QStringLiteral("\"%1\": \"%2\" ist nicht erlaubt.\nBitte eine Zahl von 0 bis %3 "
                          "eingeben.")
        .arg(kind, typed, QString::number(highest, 16).toUpper());
  }

  static TIOInterface& DeviceOf(TForm1& form, const QString& section) {
    return *dynamic_cast<TBTHardware&>(*HardwareOfSection(form.TopSheet, section)).Device;
  }
};

// Every "PORT" and "ID" row takes the highest number its device takes and refuses the next one,
// and those below it that the device has no use for, with the message that names what the row
// takes; the number taken reaches the device on OK.
TEST_F(ConnectionRows, EveryDeviceRowTakesItsDevicesHighestNumberAndRefusesTheNext) {
  TForm1& form = Launch();
  InstallLibraryHooks(form);
  int32_t number = 0;
  for (const QString& name : DeviceClasses().Names()) {
    ++number;
    PlaceHardware(*form.TopSheet, NewDevice(name), TPoint{300, 300 + 40 * number}, number);
  }
  // What the boards' and cards' own dialogs offer, and the counter card's last base whose
  // registers end at FFFFh.
  const std::map<QString, uint16_t> highest{
      {"TK8055", 3},    {"TK8061", 7},    {"TK8000", 0x32}, {"TUSBDRAV", 32},
      {"TCH341A", 255}, {"TME630", 31},   {"TME94", 31},    {"TME95", 31},
      {"TME96", 31},    {"TCounter1", 0xFF00},
  };
  // Numbers below the highest that name nothing the device has, and what its row says instead:
  // the K8000's card is the high digit and its printer port the low one, LPT 1 to LPT 3.
  const std::map<QString, std::pair<std::vector<const char*>, const char*>> gaps{
      {"TK8000",
       {{"3", "0F", "13", "24", "2f"}, "0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 31, 32"}},
  };
  std::map<QString, uint16_t> taken;  // by section
  auto list = WhenModal<THardware_Dlg>([&](THardware_Dlg* h) {
    for (const QStringList& row : HardwareListItems(*h)) {
      const QString& kind = row[2];
      if (kind != QLatin1String("PORT") && kind != QLatin1String("ID")) continue;
      const TIOInterface& device = DeviceOf(form, row[0]);
      SCOPED_TRACE(device.ClassName().toStdString());
      const uint16_t limit = device.HighestBaseAddress();
      if (const auto named = highest.find(device.ClassName()); named != highest.end())
        EXPECT_EQ(limit, named->second);
      const int i = RowOf(h, row[0], kind);
      if (limit < 0xFFFF) {
        const QString past = QString::number(limit + 1, 16).toUpper();
        ASSERT_NO_FATAL_FAILURE(Change(h, {i}, qPrintable(past), Refusal(kind, past, limit)));
        EXPECT_EQ(h->ListBox->topLevelItem(i)->text(3), row[3]);
      }
      if (const auto gap = gaps.find(device.ClassName()); gap != gaps.end())
        for (const char* typed : gap->second.first) {
          const QString refusal =
              QStringLiteral("\"%1\": \"%2\" ist nicht erlaubt.\nBitte eine dieser Zahlen "
                             "eingeben: %3.")
                  .arg(kind, QLatin1String(typed), QLatin1String(gap->second.second));
          ASSERT_NO_FATAL_FAILURE(Change(h, {i}, typed, refusal));
          EXPECT_EQ(h->ListBox->topLevelItem(i)->text(3), row[3]);
        }
      ASSERT_NO_FATAL_FAILURE(Change(h, {i}, qPrintable(QString::number(limit, 16))));
      EXPECT_EQ(h->ListBox->topLevelItem(i)->text(3), Hex4(limit));
      taken[row[0]] = limit;
    }
    h->OKBtn->click();
  });
  form.Hardware1->trigger();
  ASSERT_TRUE(*list) << "the hardware connections dialog did not open";
  EXPECT_GE(taken.size(), highest.size());
  for (const auto& [section, limit] : taken)
    EXPECT_EQ(DeviceOf(form, section).BaseAddress, limit)
        << DeviceOf(form, section).ClassName().toStdString();
}

// Several rows selected: the value shown, left as it is, goes into every selected row on OK only
// when each of their devices takes it; else OK refuses it as if it had been typed.
TEST_F(ConnectionRows, AValueShownPassesOnlyWhereEverySelectedDeviceTakesIt) {
  TForm1& form = Launch();
  InstallLibraryHooks(form);
  const struct {
    const char *First, *Second;
    uint16_t FirstValue, SecondValue;
    const char* Kind;
    int16_t Highest;  // -1: every device takes the shown value
  } cases[] = {
      {"TLPTInterface", "TME630", 0x378, 5, "PORT", 0x1F},
      {"TK8061", "TK8055", 7, 0, "ID", 3},
      {"TK8061", "TK8055", 2, 0, "ID", -1},
  };
  int32_t number = 0;
  std::vector<std::pair<QString, QString>> sections;
  for (const auto& c : cases) {
    TBTHardware* first = PlaceHardware(*form.TopSheet, NewDevice(QLatin1String(c.First)),
                                       TPoint{300, 300 + 400 * number}, number + 1);
    TBTHardware* second = PlaceHardware(*form.TopSheet, NewDevice(QLatin1String(c.Second)),
                                        TPoint{2000, 300 + 400 * number}, number + 1);
    ++number;
    first->Device->BaseAddress = c.FirstValue;
    second->Device->BaseAddress = c.SecondValue;
    sections.emplace_back("1." + first->Prefix + QString::number(number),
                          "1." + second->Prefix + QString::number(number));
  }
  auto list = WhenModal<THardware_Dlg>([&](THardware_Dlg* h) {
    for (size_t k = 0; k < std::size(cases); ++k) {
      const auto& c = cases[k];
      SCOPED_TRACE(k);
      const int first = RowOf(h, sections[k].first, c.Kind);
      const int second = RowOf(h, sections[k].second, c.Kind);
      ASSERT_GE(first, 0);
      ASSERT_GE(second, 0);
      ASSERT_LT(first, second);
      const QString shown = Hex4(c.FirstValue);
      ASSERT_NO_FATAL_FAILURE(Change(
          h, {first, second}, nullptr,
          c.Highest < 0 ? QString() : Refusal(c.Kind, shown, uint16_t(c.Highest))));
      EXPECT_EQ(h->ListBox->topLevelItem(first)->text(3), shown);
      EXPECT_EQ(h->ListBox->topLevelItem(second)->text(3),
                c.Highest < 0 ? shown : Hex4(c.SecondValue));
    }
    h->OKBtn->click();
  });
  form.Hardware1->trigger();
  ASSERT_TRUE(*list) << "the hardware connections dialog did not open";
  for (size_t k = 0; k < std::size(cases); ++k)
    EXPECT_EQ(DeviceOf(form, sections[k].second).BaseAddress,
              cases[k].Highest < 0 ? cases[k].FirstValue : cases[k].SecondValue)
        << k;
}

// The temporary hardware INI gone while the dialog is open (its folder removed): OK says, as a
// failed save does, that the file could not be written and why, and no device changes.
TEST_F(ConnectionRows, AnIniThatOkCannotWriteBackIsSaidWithTheReasonAndChangesNoDevice) {
  TForm1& form = Launch();
  InstallLibraryHooks(form);
  TBTHardware* lpt = PlaceHardware(*form.TopSheet, NewDevice(QStringLiteral("TLPTInterface")),
                                   TPoint{300, 300});
  lpt->Device->BaseAddress = 0x378;
  const QString temp = Path(QStringLiteral("temp"));
  ASSERT_TRUE(QDir().mkpath(temp));
  const QByteArray savedTemp = qgetenv("TMPDIR");
  qputenv("TMPDIR", temp.toLocal8Bit());

  QString file, reason;
  TDialogScript script;
  script.ExpectMessage(QString(), IDOK);
  auto list = WhenModal<THardware_Dlg>([&](THardware_Dlg* h) {
    const QStringList files = QDir(temp).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 1);
    if (files.size() == 1) file = QDir(temp).filePath(files[0]);
    ASSERT_NO_FATAL_FAILURE(Change(h, {0}, "278"));
    EXPECT_TRUE(QDir(temp).removeRecursively());
    QSaveFile probe(file);
    EXPECT_FALSE(probe.open(QIODevice::WriteOnly));
    reason = probe.errorString();
    h->OKBtn->click();
  });
  form.Hardware1->trigger();
  qputenv("TMPDIR", savedTemp);
  ASSERT_TRUE(*list) << "the hardware connections dialog did not open";
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_EQ(script.Shown()[0].Text.toStdString(),
            (QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(file) + '\r' +
             reason)
                .toStdString());
  EXPECT_EQ(lpt->Device->BaseAddress, 0x378);
}

}  // namespace

// The rows that list the joysticks and MIDI ports present, on a computer with none: each device's
// stored one is shown as not connected, and every row confirmed untouched, then the list, leaves
// the list's values and every device's record as they were.
TEST_F(ConnectionRows, ARowListingWhatIsPresentKeepsAnAbsentDeviceConfirmedUntouched) {
  TForm1& form = Launch();
  InstallLibraryHooks(form);
  const char* const classes[] = {"TJoystick", "TGamePad", "TMIDIInterface",
                                 "TMIDIReceiveInterface", "TMIDIThruInterface"};
  int32_t number = 0;
  for (const char* cls : classes) {
    std::unique_ptr<TIOInterface> device = NewDevice(QString::fromLatin1(cls));
    device->BaseAddress = 2;
    device->PropagateBaseAddress();
    if (auto* midi = dynamic_cast<TMIDIInterface*>(device.get())) midi->SecondDevice = 3;
    ++number;
    PlaceHardware(*form.TopSheet, std::move(device), TPoint{300, 300 + 60 * number}, number);
  }
  const QByteArray before = CircuitBytes(*form.TopSheet);
  std::map<std::string, std::string> shown;  // by section and kind
  auto list = WhenModal<THardware_Dlg>([&](THardware_Dlg* h) {
    const std::vector<QStringList> rows = HardwareListItems(*h);
    for (int i = 0; i < int(rows.size()); ++i) {
      h->ListBox->clearSelection();
      h->ListBox->topLevelItem(i)->setSelected(true);
      const std::string name =
          (rows[size_t(i)][0] + QLatin1Char(' ') + rows[size_t(i)][2]).toStdString();
      auto changed = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
        auto* row = dynamic_cast<TComboProp*>(d->Props->Props.at(0).get());
        shown[name] = row ? row->Ed()->Combo->currentText().toStdString() : "(no drop-down)";
        d->OKBtn->click();
      });
      h->ChangeBtn->click();
      EXPECT_TRUE(*changed) << name;
    }
    EXPECT_EQ(HardwareListItems(*h), rows);
    h->OKBtn->click();
  });
  form.Hardware1->trigger();
  ASSERT_TRUE(*list) << "the hardware connections dialog did not open";
  const std::map<std::string, std::string> expected{
      {"1.JS1 JOYST", "Joystick #2 (nicht angeschlossen)"},
      {"1.JS2 JOYST", "Joystick #2 (nicht angeschlossen)"},
      {"1.MIDI-3 MIDI OUT", "MIDI #2 (nicht angeschlossen)"},
      {"1.MIDI-4 MIDI IN", "MIDI #2 (nicht angeschlossen)"},
      {"1.MIDI-5 MIDI IN", "MIDI #2 (nicht angeschlossen)"},
      {"1.MIDI-5 MIDI OUT", "MIDI #3 (nicht angeschlossen)"},
  };
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(CircuitBytes(*form.TopSheet) == before) << "a device's record changed";
  QuitWithoutSaving();
}
