/*
 * The read and write OPC client devices and their settings dialog. A device keeps its items twice,
 * as TItemData in Items and as pins on its one port, and SetKonfigData and RecordSettings rebuild
 * the pins only when the item IDs or the pin count no longer fit, so held pins survive a confirm.
 * SimStart reuses the kept server unless SetKonfigData dropped it for a new host or ProgID,
 * replaces the group and adds each item to it, which is where items get the handles used later;
 * MachEsJetzt then reads or writes all items at most once per UpdateRate milliseconds.
 * getKonfigData fills the dialog, showing it lists the host's servers and the chosen server's
 * items, and SetKonfigData reads it back.
 */
#include "io/opc/opc_client.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/context_help.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/number_format.h"
#include "core/routines.h"
#include "core/wheel_guard.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

QString DialogCaption() { return QStringLiteral("OPC Data Access 2.0 Client"); }

}  // namespace

// --- port ---

void TOPC_DA2_Client_Port::SetItems(int32_t count, bool read) {
  // Pins are numbered 0..count-1 and a write port gets "EN" after them, so a read port has count
  // pins and a write port count+1; WriteItems takes pins.back() as the enable pin and
  // RecordSettings checks exactly this count.
  ClearPins();
  for (int32_t i = 0; i < count; ++i) {
    const QString n = QString::number(i);
    if (read)
      AddPin(QStringLiteral("Read Item ") + n, QStringLiteral("$R") + n, 0, 5, false);
    else
      AddPin(QStringLiteral("Write Item ") + n, QStringLiteral("W") + n, 0, 5, false);
  }
  if (!read) AddPin(QStringLiteral("Write Enable"), QStringLiteral("EN"), 0, 5, false);
  SetInputPort(read);
}

// --- device ---

void TOPC_DA2_Client::Create() {
  TIOInterface::Create();
  auto port = std::make_unique<TOPC_DA2_Client_Port>();
  port->Create();
  const bool read = IsReadClient();
  Name = read ? QStringLiteral("OPC Data Access V2 Client (Read)")
              : QStringLiteral("OPC Data Access V2 Client (Write)");
  port->Name = read ? QStringLiteral("Read items") : QStringLiteral("Write items");
  // A new device starts without items: a read port has no pins, a write port only "EN".
  port->SetItems(0, read);
  Ports.push_back(std::move(port));
  Host.clear();
  ProgID.clear();
  Items.Clear();
  UpdateRate = 500;
  RebuildPinList();
  PropagateBaseAddress();
  HelpContext = 36006;
}

QStringList TOPC_DA2_Client::ItemIDs() const {
  QStringList ids;
  for (const TItemData& item : Items) ids << item.ItemID;
  return ids;
}

void TOPC_DA2_Client::SetItemIDs(const QStringList& ids) {
  Items.Clear();
  // Handle, type, value and quality start at zero or empty; SimStart's AddItem is where the items
  // get their server handles.
  for (const QString& id : ids) Items.push_back(TItemData{id, 0, 0, QString(), 0});
}

QDialog* TOPC_DA2_Client::CreateConfigDialog() { return new TOPCclientDlg(); }

void TOPC_DA2_Client::getKonfigData() {
  TIOInterface::getKonfigData();
  auto* dialog = dynamic_cast<TOPCclientDlg*>(ConfigDialog);
  if (!dialog) return;
  // Set before SetSelectedItems, because that calls UpdateButtons, which reads PinsHeld to lock
  // the server combo and the item buttons.
  dialog->PinsHeld = PinsHeld();
  dialog->SetSelectedItems(ItemIDs());
  dialog->HostEdit->setText(Host);
  // The combo is editable, so the text is set even when the ProgID is not among its entries;
  // FillServers on show keeps it.
  dialog->ServerCombo->setCurrentText(ProgID);
  dialog->RateSpin->setValue(UpdateRate);
}

void TOPC_DA2_Client::SetKonfigData() {
  TIOInterface::SetKonfigData();
  auto* dialog = dynamic_cast<TOPCclientDlg*>(ConfigDialog);
  if (!dialog) return;
  dialog->setWindowTitle(Name);
  const QString host = dialog->HostText();
  const QString progID = dialog->ServerCombo->currentText().trimmed();
  // Another server, or the same name on another computer, is connected anew at the next start.
  if (progID != ProgID || host != Host) {
    // With both dropped SimStart connects anew, and with no Group it skips RemoveGroup on the
    // released server.
    Group.reset();
    Server.reset();
  }
  Host = host;
  ProgID = progID;
  UpdateRate = dialog->RateSpin->value();
  // The same items keep their server handles and pins: confirmed during a run, where the items
  // cannot change, the client goes on reading or writing them.
  const QStringList ids = dialog->SelectedItems();
  // QStringList compares element by element, so a reordering counts as a change and rebuilds the
  // pins, while an identical list keeps pins and handles.
  if (ids == ItemIDs()) return;
  SetItemIDs(ids);
  ItemPort().SetItems(int32_t(Items.size()), IsReadClient());
  RebuildPinList();
}

// Read whole before anything changes: a damaged record leaves the settings as they were.
void TOPC_DA2_Client::RecordSettings(TRecordFields& fields) {
  // The fields work on copies, so a record that throws part way leaves the device unchanged.
  QString host = Host;
  QString progID = ProgID;
  int32_t rate = UpdateRate;
  QStringList ids = ItemIDs();
  int32_t n = int32_t(ids.size());
  fields.String(host);
  fields.String(progID);
  fields.Integer(rate);
  fields.Integer(n);
  // Every item takes two bytes at the least.
  if (fields.Reading() && (n < 0 || n > fields.Remaining() / 2))
    throw EDeviceRecordError(Lang3("Ungültige Anzahl OPC-Werte %1", "Invalid OPC item count %1",
                                   "Nombre d'éléments OPC invalide %1")
                                 .arg(n));
  // When writing, n equals ids.size() and this resize changes nothing.
  ids.resize(n);
  for (QString& id : ids) fields.String(id);
  // Writing stops here and touches no setting.
  if (!fields.Reading()) return;
  Host = host;
  ProgID = progID;
  UpdateRate = rate;
  SetItemIDs(ids);
  // The port's pins are stored with it; a record whose pins do not fit its items gets them new.
  if (ItemPort().PinCount() != n + (IsReadClient() ? 0 : 1)) {
    ItemPort().SetItems(n, IsReadClient());
    RebuildPinList();
  }
}

void TOPC_DA2_Client::SimStart() {
  // Starting the interval here puts the first exchange one UpdateRate after the start.
  LastTick = GetTickCount();
  TOPCHost& com = OPCHost();
  com.CoInitializeSecurity();
  // The group of the previous run is removed from the server before it is replaced, since the
  // server is kept across runs.
  if (Group && Server) Server->RemoveGroup(GroupHandle, false);
  Group.reset();
  // ConnectOPCServer throws EOPCError when the server cannot be reached; the exception leaves
  // SimStart before the base SimStart, with Group empty.
  if (!Server) Server = ConnectOPCServer(ProgID, Host);
  TOPCGroupRequest request;
  request.Name = QStringLiteral("MyGroup");
  request.Active = true;
  // A negative rate is clamped to 0 before the unsigned cast, so -1 does not turn into a huge
  // interval.
  request.RequestedUpdateRate = uint32_t(std::max(UpdateRate, 0));
  Group = Server->AddGroup(request, GroupHandle);
  // When AddGroup gives no group, no item is added and MachEsJetzt does nothing until a later
  // start.
  if (Group)
    for (TItemData& item : Items)
      Group->AddItem(QString(), item.ItemID, true, 0, VT_EMPTY, item.ServerHandle,
                     item.CanonicalType);
  TIOInterface::SimStart();
}

void TOPC_DA2_Client::SimStop() {
  // The base stop is called only for a device that is running; server and group stay for the next
  // start.
  if (Running) TIOInterface::SimStop();
}

void TOPC_DA2_Client::MachEsJetzt() {
  if (!Running) return;
  const uint32_t now = GetTickCount();
  // GetTickCount wraps; with LastTick = 4294967000 and now = 200 the interval restarts from 200,
  // and the next exchange comes at 700 for a 500 ms rate instead of not before the counter reaches
  // 4294967500 again.
  if (now < LastTick) LastTick = now;
  // The 64-bit sum cannot overflow: 4294967000 + 500 exceeds the 32-bit range.
  if (uint64_t(now) < uint64_t(LastTick) + uint64_t(std::max(UpdateRate, 0))) return;
  LastTick = now;
  // The tick advances even without a group, so a missing group does not make every cycle retry.
  if (!Group) return;
  if (IsReadClient()) ReadItems();
  else WriteItems();
}

void TOPC_DA2_Client::ReadItems() {
  auto& pins = ItemPort().Pins;
  // Bounded by both lengths, so items and pins that disagree in count never index past either.
  for (size_t i = 0; i < Items.size() && i < pins.size(); ++i) {
    TItemData& item = Items[i];
    // Reads from the server's cache and fills the item's text and quality; the pin gets the number
    // parsed from that text and the text itself.
    Group->Read(OPC_DS_CACHE, item.ServerHandle, item.ValueText, item.Quality);
    pins[i]->SetValue(ParseNumber(item.ValueText));
    pins[i]->StringValue = item.ValueText;
  }
}

void TOPC_DA2_Client::WriteItems() {
  auto& pins = ItemPort().Pins;
  if (pins.empty()) return;
  // "EN" is the last pin, as SetItems builds a write port.
  TPin& enable = *pins.back();
  const bool level = enable.IsHigh();
  const bool changed = level != enable.LastLevel;
  if (changed) enable.LastLevel = level;
  // While "EN" is low nothing is written; on a rising edge changed is true, so every item is
  // written once, and afterwards only pins whose value differs from LastValue.
  if (!level) return;
  // i + 1 keeps the "EN" pin out of the item range.
  for (size_t i = 0; i < Items.size() && i + 1 < pins.size(); ++i) {
    TPin& pin = *pins[i];
    if (!changed && pin.Value == pin.LastValue) continue;
    Items[i].ValueText = FormatNumber(ffUnformatted, 0, 0, double(pin.Value));
    Group->Write(Items[i].ServerHandle, Items[i].ValueText);
    // LastValue moves only when a value is sent, so a change made while "EN" is low is not lost.
    pin.LastValue = pin.Value;
  }
}

// --- dialog ---

TOPCclientDlg::TOPCclientDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(DialogCaption());
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  resize(640, 480);

  HostGroup = new QGroupBox(this);
  HostEdit = new QLineEdit(HostGroup);
  HostEdit->setPlaceholderText(QStringLiteral("<Computer name or IP address>"));
  BrowseBtn = new QPushButton(HostGroup);
  auto* hostRow = new QHBoxLayout(HostGroup);
  hostRow->addWidget(HostEdit, 1);
  hostRow->addWidget(BrowseBtn);

  ServerGroup = new QGroupBox(this);
  ServerCombo = new QComboBox(ServerGroup);
  ServerCombo->setEditable(true);
  (new QHBoxLayout(ServerGroup))->addWidget(ServerCombo);

  RateGroup = new QGroupBox(this);
  RateSpin = new QSpinBox(RateGroup);
  // QSpinBox clamps, so a stored rate below 10 shows as 10 and is saved as 10 on OK.
  RateSpin->setRange(10, 100000);
  RateSpin->setSingleStep(50);
  RateSpin->setValue(500);
  MsLabel = new QLabel(QStringLiteral("ms"), RateGroup);
  auto* rateRow = new QHBoxLayout(RateGroup);
  rateRow->addWidget(RateSpin);
  rateRow->addWidget(MsLabel);

  AvailableGroup = new QGroupBox(this);
  AvailableList = new QListWidget(AvailableGroup);
  (new QVBoxLayout(AvailableGroup))->addWidget(AvailableList);
  SelectedGroup = new QGroupBox(this);
  SelectedList = new QListWidget(SelectedGroup);
  (new QVBoxLayout(SelectedGroup))->addWidget(SelectedList);

  AddBtn = new QPushButton(this);
  DeleteBtn = new QPushButton(this);
  ClearBtn = new QPushButton(this);
  UpBtn = new QPushButton(this);
  DownBtn = new QPushButton(this);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(this);
  // Enter in the dialog accepts it.
  OKBtn->setDefault(true);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {AddBtn, DeleteBtn, ClearBtn, UpBtn, DownBtn}) buttons->addWidget(b);
  buttons->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(OKBtn);
  bottom->addWidget(CancelBtn);
  auto* grid = new QGridLayout(this);
  // Host row spans all three columns; the item lists sit in columns 0 and 2 with the buttons
  // between them, and only the list row grows.
  grid->addWidget(HostGroup, 0, 0, 1, 3);
  grid->addWidget(ServerGroup, 1, 0, 1, 2);
  grid->addWidget(RateGroup, 1, 2);
  grid->addWidget(AvailableGroup, 2, 0);
  grid->addLayout(buttons, 2, 1);
  grid->addWidget(SelectedGroup, 2, 2);
  grid->addLayout(bottom, 3, 0, 1, 3);
  grid->setRowStretch(2, 1);

  // The form's own captions are the English ones.
  HostGroup->setTitle(Lang3("Verbinden mit Host (Name oder IP, leer für lokalen PC)",
                            "Connect to host (Name or IP, empty for local host)",
                            "Connexion hôte (Nom ou IP, vide pour hôte local)"));
  ServerGroup->setTitle(Lang3("Verbinden OPC DA2 Server-Anwendung",
                              "Connect to OPC DA2 server (installed on host)",
                              "Connexion serveur OPC DA2 (installé sur hôte)"));
  RateGroup->setTitle(Lang3("Update rate", "Update rate", "Freq. MAJ"));
  AvailableGroup->setTitle(Lang3("Verfügbare Werte vom Server", "Items available at OPC server",
                                 "Dispositifs disponibles sur serveur OPC"));
  SelectedGroup->setTitle(Lang3("Ausgewählte Werte für Kalvoran", "Items selected for Kalvoran",
                                "Dispositifs sélectionnés pour Kalvoran"));
  const QString add = Translate(QStringLiteral("Hinzufügen"));
  const QString remove = Translate(QStringLiteral("Löschen"));
  // Button captions are picked by Language directly; for Language 2 the mnemonic "&" is put before
  // the translated word.
  AddBtn->setText(Language == 1 ? QStringLiteral("&Add")
                  : Language == 2 ? QStringLiteral("&") + add
                                  : QStringLiteral("&Hinzufügen"));
  DeleteBtn->setText(Language == 1 ? QStringLiteral("&Delete")
                     : Language == 2 ? QStringLiteral("&") + remove
                                     : QStringLiteral("&Entfernen"));
  ClearBtn->setText(Language == 1 ? QStringLiteral("&Clear")
                    : Language == 2 ? QStringLiteral("&") + remove + QStringLiteral(" liste")
                                    : QStringLiteral("Liste &löschen"));
  BrowseBtn->setText(Lang3("&Computer suchen...", "&Browse", "&Chercher ordinateur..."));
  UpBtn->setText(Lang3("A&uf", "&Up", "&Haut"));
  DownBtn->setText(Lang3("&Ab", "D&own", "&Bas"));
  CancelBtn->setText(Lang3("Abb&rechen", "&Cancel", "&Annuler"));

  connect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseHost(); });
  // activated is emitted only when the user picks an entry, so setCurrentText in getKonfigData and
  // FillServers does not clear the selected items.
  connect(ServerCombo, &QComboBox::activated, this, [this] { ServerChosen(); });
  // click does nothing on a disabled button, so held pins block double-click adds as well.
  connect(AvailableList, &QListWidget::itemDoubleClicked, AddBtn, &QPushButton::click);
  connect(AvailableList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(SelectedList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddItem(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteItem(); });
  connect(ClearBtn, &QPushButton::clicked, this, [this] { ClearItems(); });
  connect(UpBtn, &QPushButton::clicked, this, [this] { MoveItem(-1); });
  connect(DownBtn, &QPushButton::clicked, this, [this] { MoveItem(1); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Sets the enabled state of the buttons for the empty lists.
  UpdateButtons();
  (new TWheelGuard(this))->Guard(this);
}

QString TOPCclientDlg::HostText() const { return HostEdit->text().trimmed(); }

void TOPCclientDlg::FillServers() {
  TOPCServerList list;
  list.Host = HostText();
  list.Refresh();
  // clear also empties the editable text, so it is saved and put back.
  const QString text = ServerCombo->currentText();
  ServerCombo->clear();
  ServerCombo->addItems(list.ProgIDs());
  ServerCombo->setCurrentText(text);
}

void TOPCclientDlg::BrowseItems() {
  AvailableList->clear();
  const QString progID = ServerCombo->currentText().trimmed();
  if (!progID.isEmpty()) {
    try {
      // Any EOPCError, including the one for an unreachable server, is shown in a message box and
      // the list stays empty.
      const auto server = ConnectOPCServer(progID, HostText());
      AvailableList->addItems(server->BrowseOPCItemIDs(OPC_FLAT, QStringLiteral("*"), VT_EMPTY,
                                                       OPC_ANY_ACCESS));
    } catch (const EOPCError& e) {
      MessageBox(QString::fromStdString(e.what()), DialogCaption(), TMsgType::Error,
                 TMsgButtons::OK);
    }
  }
  UpdateButtons();
}

void TOPCclientDlg::ServerChosen() {
  SelectedList->clear();
  BrowseItems();
}

void TOPCclientDlg::BrowseHost() {
  QString host = HostText();
  // The button text without "&" becomes the prompt's caption; cancelling changes nothing.
  if (!InputQuery(BrowseBtn->text().remove(QLatin1Char('&')), HostGroup->title(), host)) return;
  HostEdit->setText(host.trimmed());
  // The old host's server name is cleared before the new host's servers are listed, so FillServers
  // does not carry it over.
  ServerCombo->clear();
  ServerCombo->setCurrentText(QString());
  FillServers();
}

void TOPCclientDlg::AddItem() {
  // Without a current row in the available list nothing is added.
  if (const QListWidgetItem* item = AvailableList->currentItem()) {
    SelectedList->addItem(item->text());
  }
  UpdateButtons();
}

void TOPCclientDlg::DeleteItem() {
  // With no current row takeItem gives null, and deleting null does nothing.
  delete SelectedList->takeItem(SelectedList->currentRow());
  UpdateButtons();
}

void TOPCclientDlg::ClearItems() {
  SelectedList->clear();
  UpdateButtons();
}

void TOPCclientDlg::MoveItem(int delta) {
  const int row = SelectedList->currentRow();
  const int to = row + delta;
  // Row 0 moved by -1 gives -1, the last row moved by +1 gives count; both leave the list as it
  // is.
  if (row < 0 || to < 0 || to >= SelectedList->count()) return;
  QListWidgetItem* item = SelectedList->takeItem(row);
  SelectedList->insertItem(to, item);
  // The moved item stays current, so pressing Up again moves it further.
  SelectedList->setCurrentRow(to);
  UpdateButtons();
}

void TOPCclientDlg::UpdateButtons() {
  const int row = SelectedList->currentRow();
  const int n = SelectedList->count();
  // Held pins lock the server combo and the item list; host and rate stay editable.
  const bool free = !PinsHeld;
  ServerCombo->setEnabled(free);
  AddBtn->setEnabled(free && AvailableList->currentRow() >= 0);
  DeleteBtn->setEnabled(free && row >= 0);
  ClearBtn->setEnabled(free && n > 0);
  UpBtn->setEnabled(free && row > 0);
  // Down needs a row below the current one: with 3 items, rows 0 and 1 enable it, row 2 does not.
  DownBtn->setEnabled(free && row >= 0 && row < n - 1);
}

QStringList TOPCclientDlg::SelectedItems() const {
  QStringList ids;
  for (int i = 0; i < SelectedList->count(); ++i) ids << SelectedList->item(i)->text();
  return ids;
}

void TOPCclientDlg::SetSelectedItems(const QStringList& ids) {
  SelectedList->clear();
  SelectedList->addItems(ids);
  UpdateButtons();
}

void TOPCclientDlg::showEvent(QShowEvent* event) {
  // The combo's text, set by getKonfigData, survives FillServers, so BrowseItems browses the
  // configured server.
  QDialog::showEvent(event);
  FillServers();
  BrowseItems();
}

bool TOPCclientDlg::event(QEvent* event) {
  // What's This requests are answered with HelpContext; other events go on to QDialog.
  return AnswerWhatsThis(event, HelpContext) || QDialog::event(event);
}

// Only the two concrete clients are registered; TOPC_DA2_Client itself is abstract.
void RegisterOpcClasses() {
  KAL_REGISTER_DEVICE(TOPC_DA2_ReadClient);
  KAL_REGISTER_DEVICE(TOPC_DA2_WriteClient);
}
