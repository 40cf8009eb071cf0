/*
 * Builds a table of device connections from a hardware INI file and lets the user change the value
 * of one or more selected rows of one kind. The dialog writes each row back only into the key it
 * came from. LoadHardwareList fills Grid, FillListBox mirrors Grid into the tree,
 * UpdateChangeButton keeps FirstSelected and the Change button in step with the selection, and
 * ChangeClick edits Grid and refreshes the list. ChoicesFor decides per kind whether the change
 * dialog shows a drop-down, a free address field or a hexadecimal number checked against each
 * selected device. The maker window reads its three links from the hardware-links file, writes
 * them back after closing, and both dialogs are installed into the main window's hooks.
 */
#include "io/connections_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>

#include "core/context_help.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "editor/compiler.h"
#include "editor/main_window.h"
#include "io/device.h"
#include "io/device_choice.h"
#include "io/hardware_component.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini_file.h"

namespace {

// The help context that event() passes to AnswerWhatsThis for this dialog.
constexpr int32_t kHelpContext = 5600;

// The keys of a device selection and their kinds, in the order they are looked for.
struct TKeyKind {
  const char* Key;
  const char* Kind;
};
// Each key found in a section gives one row of its own, so a section holding both Basisadresse and
// COM appears twice; within a section the rows follow this order.
constexpr TKeyKind kKeys[] = {
    {"Basisadresse", "PORT"}, {"COM", "COM"},         {"LPT", "LPT"},
    {"Device", "ID"},         {"DeviceIndex", "ID"},  {"Joystick#", "JOYST"},
    {"MIDIIN", "MIDI IN"},    {"MIDIOUT", "MIDI OUT"}, {"ADDRESS", "ADDRESS"},
};

// What a drop-down kind offers: the texts and the number each stores. No items and no Absent:
// an edit row.
struct TChoices {
  // Items and Numbers run in parallel: the item at index i stores Numbers[i].
  QStringList Items;
  std::vector<int32_t> Numbers;
  // The width handed to the drop-down row; joysticks and MIDI devices set 200.
  int Width = 120;
  // For a list of the devices present: how a stored one absent now is named, before its number.
  QString Absent;

  void Add(const QString& item, int32_t number) {
    Items << item;
    Numbers.push_back(number);
  }
  // The item of a stored value; -1 for a value that is no number or not offered.
  int32_t IndexOf(const QString& value) const {
    bool ok = false;
    // Looks the number up in Numbers, not in Items: for COM, " 3 " trims to 3 and gives item 3
    // (after Kein at 0), while "COM3" or "abc" fails toInt and gives -1.
    const int32_t number = value.trimmed().toInt(&ok);
    if (!ok) return -1;
    for (size_t i = 0; i < Numbers.size(); ++i)
      if (Numbers[i] == number) return int32_t(i);
    return -1;
  }
};

QStringList MidiNames(const QString& kind) {
  const auto& list = kind == QLatin1String("MIDI IN") ? HardwareListHooks.MidiInputs
                                                      : HardwareListHooks.MidiOutputs;
  // With the hook unset the list is empty, so every stored MIDI index then counts as absent.
  return list ? list() : QStringList();
}

bool IsMidi(const QString& kind) {
  return kind == QLatin1String("MIDI IN") || kind == QLatin1String("MIDI OUT");
}

// COM gives Kein plus COM1 .. COM19 storing 0 .. 19, and LPT gives Kein plus LPT1 .. LPT3.
// Joysticks and MIDI devices list what is present now. Any other kind (PORT, ID, ADDRESS) returns
// no items and no Absent, which ChangeClick takes as a typed value.
TChoices ChoicesFor(const QString& kind) {
  TChoices choices;
  auto numbered = [&](const char* prefix, int32_t last) {
    choices.Add(Translate(QStringLiteral("Kein")), 0);
    for (int32_t n = 1; n <= last; ++n) choices.Add(QLatin1String(prefix) + QString::number(n), n);
  };
  if (kind == QLatin1String("COM")) {
    numbered("COM", 19);
  } else if (kind == QLatin1String("LPT")) {
    numbered("LPT", 3);
  } else if (kind == QLatin1String("JOYST")) {
    // The number shown is the joystick's own, which the device reads back.
    choices.Add(Translate(QStringLiteral("Kein")), 0);
    if (HardwareListHooks.Joysticks)
      for (const int32_t n : HardwareListHooks.Joysticks())
        choices.Add(QStringLiteral("Joystick #") + QString::number(n), n);
    // Absent set means a stored number missing from the list stays selectable under this prefix
    // followed by the number.
    choices.Absent = QStringLiteral("Joystick #");
    choices.Width = 200;
  } else if (IsMidi(kind)) {
    const QStringList names = MidiNames(kind);
    // MIDI devices store their position in the hook's list, counted from 0, and have no Kein
    // entry.
    for (int32_t i = 0; i < names.size(); ++i) choices.Add(names[i], i);
    choices.Absent = QStringLiteral("MIDI #");
    choices.Width = 200;
  }
  return choices;
}

// The change dialog: OK takes the rows only when `Refusal` has nothing against what they were
// given; else it says why and stays open.
class TChangeDlg : public TDefault_Dlg {
 public:
  using TDefault_Dlg::TDefault_Dlg;
  // Asked only on OK (result 1); an empty text lets the dialog close.
  std::function<QString()> Refusal;
  TPropEditor* Refused = nullptr;  // the row the refusal concerns

  void done(int result) override {
    if (result == 1 && Refusal)
      if (const QString refusal = Refusal(); !refusal.isEmpty()) {
        MessageBox(refusal, windowTitle(), TMsgType::Error, TMsgButtons::OK);
        if (Refused) FocusEditorIn(Refused);
        // Leaving without calling the base done keeps the dialog open, with focus on the refused
        // row so the value can be corrected.
        return;
      }
    TDefault_Dlg::done(result);
  }
};

}  // namespace

// ================= the hardware connections dialog =================

THardware_Dlg::THardware_Dlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(::Translate(QStringLiteral("Hardware")));
  // The What's This button is offered only when not StandAlone; event() answers its requests.
  setWindowFlag(Qt::WindowContextHelpButtonHint, !StandAlone);
  ListBox = new QTreeWidget(this);
  ListBox->setColumnCount(4);
  ListBox->setRootIsDecorated(false);
  ListBox->setAlternatingRowColors(true);
  // Several rows may be selected so that one change goes into all of them.
  ListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ChangeBtn = new QPushButton(this);
  OKBtn = new QPushButton(QStringLiteral("&OK"), this);
  CancelBtn = new QPushButton(this);
  OKBtn->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ChangeBtn);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListBox);
  layout->addLayout(buttons);
  resize(640, 360);

  connect(ListBox, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateChangeButton(); });
  connect(ListBox, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeClick(); });
  connect(ChangeBtn, &QPushButton::clicked, this, [this] { ChangeClick(); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Translate comes before FillListBox, which takes the header labels from Headings;
  // UpdateChangeButton then disables Change while nothing is selected.
  Translate();
  FillListBox();
  UpdateChangeButton();
}

void THardware_Dlg::Translate() {
  Headings = QStringList{Lang3("Bezeichnung", "Designation", "Désignation"),
                         Lang3("Name", "Name", "Nom"),
                         Lang3("Verbindung", "Connection", "Connexion"),
                         Lang3("Wert", "Value", "Valeur")};
  ChangeBtn->setText(Lang3("&Ändern...", "&Modify...", "&Modifier..."));
  CancelBtn->setText(Lang3("&Abbrechen", "&Cancel", "&Annuler"));
}

void THardware_Dlg::LoadHardwareList(const QString& fileName) {
  const TIniFile ini(fileName);
  const QStringList sections = ini.ReadSections();
  // Replaces any earlier table, so loading twice does not add rows twice.
  Grid.clear();
  // A file with no sections disables the list and shows one placeholder row, whose empty Key keeps
  // SaveHardwareList from writing it.
  ListBox->setEnabled(!sections.isEmpty());
  if (sections.isEmpty())
    Grid.push_back({QStringLiteral("-"),
                    Lang3("Projekt verwendet keine Hardware", "No hardware devices in project",
                          "Aucun module matériel dans le projet"),
                    QStringLiteral("-"), QStringLiteral("-"), QString()});
  // Rows come in section order, and within each section in kKeys order.
  for (const QString& section : sections) {
    const QString name = ini.ReadString(section, QStringLiteral("Name"), QString());
    for (const TKeyKind& k : kKeys) {
      const QString key = QLatin1String(k.Key);
      if (ini.ValueExists(section, key))
        Grid.push_back({section, name, QLatin1String(k.Kind),
                        ini.ReadString(section, key, QString()), key});
    }
  }
  FillListBox();
}

void THardware_Dlg::SaveHardwareList(const QString& fileName) {
  TIniFile ini(fileName);
  // Each row writes only its own key: a section holding several (a base address and a COM
  // number) keeps each value where it was.
  for (const TRow& row : Grid)
    if (!row.Key.isEmpty() && ini.ValueExists(row.Section, row.Key))
      ini.WriteString(row.Section, row.Key, row.Value);
  // UpdateFile writes all changes in one go; failure surfaces as EFCreateError with the INI's own
  // error text.
  if (!ini.UpdateFile()) throw EFCreateError(fileName, ini.ErrorString());
}

void THardware_Dlg::FillListBox() {
  ListBox->clear();
  ListBox->setHeaderLabels(Headings);
  for (const TRow& row : Grid) {
    QString value = row.Value;
    // A MIDI row shows the device name at its stored index; an index outside the current list, or
    // no number, shows the stored text itself.
    if (IsMidi(row.Kind)) {
      const QStringList names = MidiNames(row.Kind);
      bool ok = false;
      const int32_t index = value.toInt(&ok);
      if (ok && index >= 0 && index < names.size()) value = names[index];
    }
    new QTreeWidgetItem(ListBox, QStringList{row.Section, row.Name, row.Kind, value});
  }
  // Each column is as wide as its heading and its texts need in the user's language and font,
  // and no narrower than the list's own widths.
  const int widths[] = {90, 230, 70, 200};
  for (int c = 0; c < 4; ++c) {
    ListBox->resizeColumnToContents(c);
    ListBox->setColumnWidth(c, std::max(widths[c], ListBox->columnWidth(c)));
  }
}

std::vector<int32_t> THardware_Dlg::SelectedRows() const {
  std::vector<int32_t> rows;
  for (int32_t i = 0; i < ListBox->topLevelItemCount(); ++i)
    if (ListBox->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

void THardware_Dlg::UpdateChangeButton() {
  const std::vector<int32_t> rows = SelectedRows();
  bool oneKind = ListBox->isEnabled() && !rows.empty();
  for (const int32_t row : rows)
    oneKind = oneKind && Grid[size_t(row)].Kind == Grid[size_t(rows[0])].Kind;
  ChangeBtn->setEnabled(oneKind);
  // The topmost selected row in list order; ChangeClick takes its kind, name and value as the
  // model for the dialog.
  FirstSelected = rows.empty() ? -1 : rows[0];
}

void THardware_Dlg::ChangeClick() {
  // Also guards the double-click path, which does not go through the button.
  if (!ChangeBtn->isEnabled() || FirstSelected < 0) return;
  const std::vector<int32_t> rows = SelectedRows();
  const TRow& first = Grid[size_t(FirstSelected)];
  const TChoices choices = ChoicesFor(first.Kind);
  TChangeDlg dialog(this);
  // One row is titled by its device name, several by their shared kind.
  dialog.setWindowTitle(rows.size() == 1 ? first.Name : first.Kind);
  dialog.HelpContext = 0;
  const int32_t offered = choices.IndexOf(first.Value);
  QString text = first.Value;
  const bool address = first.Kind == QLatin1String("ADDRESS");
  // COM, LPT, JOYST and MIDI kinds are listed; ADDRESS gets a free text row; every other kind gets
  // a checked hexadecimal number.
  const bool listed = !choices.Items.isEmpty() || !choices.Absent.isEmpty();
  // A stored device absent now (none may be present) stays chosen, shown as not connected;
  // another value not offered leaves the row unselected.
  TDeviceChoice choice;
  if (listed) {
    const bool absent = offered < 0 && !choices.Absent.isEmpty();
    // A value not offered, for a kind with Absent, passes the index one past the items together
    // with a name built from Absent and the trimmed stored value, as the entry that stays chosen.
    choice.Prepare(choices.Items, absent ? int32_t(choices.Items.size()) : offered,
                   choices.Absent + first.Value.trimmed());
    // The row edits choice.Index; choice.Taken after the dialog maps it back to an offered item.
    dialog.Props->AddComboProp(first.Kind, choice.Index, choices.Width, choice.Items);
  } else if (address) {
    dialog.Props->AddEditProp(first.Kind, text, 120, 15);
  } else {
    // A number every selected device takes. The value shown goes into every selected row on OK:
    // untouched, it passes only when each of them takes it, else OK judges it as typed.
    std::vector<const TIOInterface*> devices;
    if (DeviceOf)
      for (const int32_t row : rows)
        if (const TIOInterface* device = DeviceOf(Grid[size_t(row)].Section))
          devices.push_back(device);
    // The limit is the smallest highest base address over the selected devices; with no device
    // found it stays FFFF.
    uint16_t highest = 0xFFFF;
    for (const TIOInterface* device : devices)
      highest = std::min(highest, device->HighestBaseAddress());
    const TNumberLimits limits = TNumberLimits::HexWord(highest);
    const std::optional<Extended> shown = limits.Number(first.Value);
    // A stored value that is no number or lies above the limit empties the bound text, while the
    // next lines still put the stored text into the edit box.
    if (!shown || *shown > highest) text.clear();
    TNumberProp* row = dialog.Props->AddHexProp(first.Kind, text, 120, highest);
    row->Ed()->Edit->setText(first.Value);
    // Within the limit, a device whose numbers have gaps still refuses those.
    const auto takes = [devices](uint16_t number) {
      return std::all_of(devices.begin(), devices.end(), [number](const TIOInterface* device) {
        return device->TakesBaseAddress(number);
      });
    };
    dialog.Refused = row->Editor;
    // text is captured by reference, so the refusal judges whatever the row holds when OK is
    // pressed. When refused, every number from 0 to the limit that all devices take is listed in
    // uppercase hex; with limit FFFF that walks 65536 numbers.
    dialog.Refusal = [&text, &first, takes, highest]() -> QString {
      if (takes(HexToWord(text))) return {};
      QStringList taken;
      for (uint32_t n = 0; n <= highest; ++n)
        if (takes(uint16_t(n))) taken << QString::number(n, 16).toUpper();
      return Lang3("\"%1\": \"%2\" ist nicht erlaubt.\nBitte eine dieser Zahlen eingeben: %3.",
                   "\"%1\": \"%2\" is not allowed.\nPlease enter one of these numbers: %3.",
                   "\"%1\" : \"%2\" n'est pas permis.\n"
                   "Veuillez saisir l'un de ces nombres : %3.")
          .arg(first.Kind, text, taken.join(QStringLiteral(", ")));
    };
  }
  // exec gives 1 for OK; anything else leaves Grid untouched.
  if (dialog.exec() != 1) return;

  QString value;
  if (listed) {
    // A drop-down left on a value not offered changes nothing.
    const std::optional<int32_t> taken = choice.Taken();
    if (!taken) return;
    // Stores the number behind the chosen item: item 3 of the COM list stores 3, item 0 (Kein)
    // stores 0.
    value = QString::number(choices.Numbers[size_t(*taken)]);
  } else {
    // An address is kept as typed; a hex number goes through HexToWord and Hex4 to four uppercase
    // digits, so 0x3F8 is stored as 03F8.
    value = address ? text : Hex4(HexToWord(text));
  }
  // The one value goes into every selected row, all of the same kind.
  for (const int32_t row : rows) Grid[size_t(row)].Value = value;
  FillListBox();
  UpdateChangeButton();
}

bool THardware_Dlg::event(QEvent* event) {
  // What's This requests are answered with this dialog's help context; everything else goes to
  // QDialog.
  return AnswerWhatsThis(event, kHelpContext) || QDialog::event(event);
}

// ================= maker information =================

THerstellerDlg::THerstellerDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("HerstellerInfo"));
  GroupBox = new QGroupBox(Lang3("Internet aufrufen...", "Retrieve information from...",
                                 "Recherchez l´information de..."),
                           this);
  auto* grid = new QGridLayout(GroupBox);
  QPalette tip = palette();
  // The link edits take tooltip colours and no frame, so they read like notes beside their
  // buttons.
  tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
  tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
  for (int i = 0; i < 3; ++i) {
    LinkEdits[size_t(i)] = new QLineEdit(GroupBox);
    LinkEdits[size_t(i)]->setFrame(false);
    LinkEdits[size_t(i)]->setPalette(tip);
    LinkButtons[size_t(i)] = new QPushButton(QStringLiteral("Link %1").arg(i + 1), GroupBox);
    grid->addWidget(LinkEdits[size_t(i)], i, 0);
    grid->addWidget(LinkButtons[size_t(i)], i, 1);
    // Each button opens the text of its own edit as it stands at the click, so links typed into
    // the window are used.
    connect(LinkButtons[size_t(i)], &QPushButton::clicked, this,
            [this, i] { Navigate(LinkEdits[size_t(i)]->text()); });
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox);
  resize(560, 160);
}

bool THerstellerDlg::Navigate(const QString& link) {
  const QUrl url = QUrl::fromUserInput(link.trimmed());
  const QString scheme = url.scheme().toLower();
  // A local path yields a URL without a host and is refused here along with other schemes.
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return false;
  return QDesktopServices::openUrl(url);
}

void THerstellerDlg::reject() { accept(); }

void THerstellerDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a show caused by the program runs the rest, so restoring a minimised window does not open
  // a link again.
  if (event->spontaneous()) return;
  QString caption = windowTitle();
  // Only the first carriage return of the title becomes a space.
  if (const qsizetype cr = caption.indexOf(QLatin1Char('\r')); cr >= 0)
    caption[cr] = QLatin1Char(' ');
  setWindowTitle(caption);
  // On opening, the first non-empty link is sent to the browser at once.
  for (QLineEdit* edit : LinkEdits)
    if (!edit->text().isEmpty()) {
      Navigate(edit->text());
      break;
    }
}

QString HardwareLinksFile() { return SettingsFile(ExeDir, QStringLiteral("HardwareLinks.ini")); }

void ShowHerstellerInfo(TIOInterface& device) {
  THerstellerDlg dialog(QApplication::activeWindow());
  dialog.setWindowTitle(device.Name);
  const QString section = device.ClassName();
  // links stays null when the file does not exist: the edits stay empty and nothing is saved.
  std::unique_ptr<TIniFile> links;
  if (QFileInfo::exists(HardwareLinksFile()))
    links = std::make_unique<TIniFile>(HardwareLinksFile());
  auto key = [](int i) { return QStringLiteral("Link%1").arg(i + 1); };
  if (links)
    for (int i = 0; i < 3; ++i)
      dialog.LinkEdits[size_t(i)]->setText(links->ReadString(section, key(i), QString()));
  // Because reject accepts, closing the window counts as OK; only a missing links file skips the
  // save.
  if (dialog.exec() != QDialog::Accepted || !links) return;
  for (int i = 0; i < 3; ++i)
    links->WriteString(section, key(i), dialog.LinkEdits[size_t(i)]->text());
  links->UpdateFile();  // a links file that cannot be written keeps its old links
}

void InstallConnectionsDialog() {
  // The hook gives true only after OK and a saved file; SaveHardwareList may throw to the hook's
  // caller.
  MainWindowHooks.ShowHardwareDialog = [](const QString& iniFile, TPlatine* sheet) {
    THardware_Dlg dialog(QApplication::activeWindow());
    // Maps a section to the device of the hardware component on the sheet; a section with no such
    // component gives null, and ChangeClick leaves it out of the limits.
    dialog.DeviceOf = [sheet](const QString& section) -> const TIOInterface* {
      const auto* hardware = dynamic_cast<TBTHardware*>(HardwareOfSection(sheet, section));
      return hardware ? hardware->Device.get() : nullptr;
    };
    dialog.LoadHardwareList(iniFile);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.SaveHardwareList(iniFile);
    return true;
  };
  MainWindowHooks.ShowManufacturerInfo = [](TBauteil* component) {
    auto* hardware = dynamic_cast<TBTHardware*>(component);
    // A component that is no hardware, or has no device, shows nothing.
    if (hardware && hardware->Device) ShowHerstellerInfo(*hardware->Device);
  };
}
