/*
 * The administrator counts the devices using each MIDI input and output number: the first user
 * opens a backend handle, later users share it, and the last one to leave stops and closes it,
 * while the input callback reaches every receive port of that number through Dispatch. Each device
 * takes a role in Create, which names it and rebuilds its single port. The dialog, record and ini
 * paths set the device numbers, message kind and filters, and SimStart and SimStop open and close
 * through the administrator. BaseAddress and SecondDevice are list indices where 0 is "Kein", so
 * the backend number is one less.
 */
#include "io/midi/midi_devices.h"
#include <QToolButton>

#include <algorithm>
#include <atomic>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "io/pin_editor.h"
#include "platform/ini_file.h"

namespace {

// Atomic because the callback thread loads it while the main thread may exchange it for nullptr.
std::atomic<TMidiAdministrator*> Administrator{nullptr};

// The first entry of `device`, or end.
std::vector<TMidiClient>::iterator EntryOf(std::vector<TMidiClient>& list,
                                           const TMIDIInterface* device) {
  return std::find_if(list.begin(), list.end(),
                      [device](const TMidiClient& c) { return c.Interface == device; });
}

// True when some other entry uses the same device number; `entry` must point into `list`.
bool Shared(const std::vector<TMidiClient>& list, std::vector<TMidiClient>::iterator entry) {
  return std::any_of(list.begin(), list.end(), [&](const TMidiClient& c) {
    return &c != &*entry && c.Device == entry->Device;
  });
}

// "Kein", then each name as a 32-byte name field holds it.
QStringList DeviceList(const QStringList& names) {
  QStringList list{Translate(QStringLiteral("Kein"))};
  // A name of 40 characters keeps its first 31.
  for (const QString& name : names) list << name.left(31);
  return list;
}

// A stored device that is not present now, by its number in the list.
QString AbsentLabel(int32_t number) { return QStringLiteral("MIDI #") + QString::number(number); }

}  // namespace

// --- administrator ---

TMidiAdministrator::~TMidiAdministrator() {
  TMidiBackend& backend = MidiBackend();
  // Each handle is collected once, since every user of a shared input has its own entry holding
  // the same handle.
  std::vector<TMidiHandle> inputs;
  for (const TMidiClient& c : FInputs)
    if (c.Handle && std::find(inputs.begin(), inputs.end(), c.Handle) == inputs.end())
      inputs.push_back(c.Handle);
  // Every input stops before any is disconnected or closed; once StopInput returns its callback
  // has finished, so no message is handed on while the handles go away.
  for (TMidiHandle h : inputs) backend.StopInput(h);
  for (TMidiHandle h : inputs) {
    backend.DisconnectAll(h);
    backend.CloseInput(h);
  }
  // Outputs are deduplicated the same way, so each handle is closed once.
  std::vector<TMidiHandle> outputs;
  for (const TMidiClient& c : FOutputs)
    if (c.Handle && std::find(outputs.begin(), outputs.end(), c.Handle) == outputs.end())
      outputs.push_back(c.Handle);
  for (TMidiHandle h : outputs) {
    backend.DisconnectAll(h);
    backend.CloseOutput(h);
  }
}

TMidiHandle TMidiAdministrator::OpenInput(TMIDIInterface* device, int32_t number) {
  TMidiHandle handle = 0;
  bool shared = false;
  {
    const std::lock_guard lock(FInputLock);
    // An existing user of the number supplies the handle, even 0 from a failed open, and no second
    // open is tried.
    for (const TMidiClient& c : FInputs)
      if (c.Device == number) {
        handle = c.Handle;
        shared = true;
        break;
      }
  }
  // The device number is passed as the instance, so the callback can find the entries of this
  // input.
  if (!shared) handle = MidiBackend().OpenInput(number, MidiInCallback, number);
  {
    const std::lock_guard lock(FInputLock);
    // The port is the device's own; for a thru device it is null, and Dispatch skips such entries.
    FInputs.push_back({device, number, handle, device->Port()});
  }
  // Started only after the entry is listed, so the first message already finds its port.
  if (!shared && handle) MidiBackend().StartInput(handle);
  return handle;
}

// The input is stopped before its last user leaves the list, and entries leave the list only
// under the lock the callback holds while it hands a message on: no message reaches a port
// whose device has closed its input.
void TMidiAdministrator::CloseInput(TMIDIInterface* device) {
  TMidiClient entry;
  bool last = false;
  {
    const std::lock_guard lock(FInputLock);
    const auto at = EntryOf(FInputs, device);
    if (at == FInputs.end()) return;
    entry = *at;
    last = !Shared(FInputs, at);
  }
  TMidiBackend& backend = MidiBackend();
  // Stopped outside the lock: StopInput waits for a running callback, which itself needs
  // FInputLock in Dispatch.
  if (last && entry.Handle) backend.StopInput(entry.Handle);
  {
    const std::lock_guard lock(FInputLock);
    // Looked up again rather than keeping the iterator taken under the earlier lock.
    FInputs.erase(EntryOf(FInputs, device));
  }
  if (last && entry.Handle) {
    // Connections go before the close, since a later open may get the same handle back.
    backend.DisconnectAll(entry.Handle);
    backend.CloseInput(entry.Handle);
  }
}

TMidiHandle TMidiAdministrator::OpenOutput(TMIDIInterface* device, int32_t number) {
  // Number -1 comes from list index 0, "Kein".
  if (number < 0) return 0;
  // No lock here: only the main thread touches the output list.
  const auto user = std::find_if(FOutputs.begin(), FOutputs.end(),
                                 [number](const TMidiClient& c) { return c.Device == number; });
  const TMidiHandle handle =
      user != FOutputs.end() ? user->Handle : MidiBackend().OpenOutput(number);
  FOutputs.push_back({device, number, handle, nullptr});
  return handle;
}

void TMidiAdministrator::CloseOutput(TMIDIInterface* device) {
  const auto at = EntryOf(FOutputs, device);
  if (at == FOutputs.end()) return;
  // Decided before the erase, because Shared needs the entry still in the list.
  const bool last = !Shared(FOutputs, at);
  const TMidiHandle handle = at->Handle;
  FOutputs.erase(at);
  if (last && handle) {
    MidiBackend().DisconnectAll(handle);
    MidiBackend().CloseOutput(handle);
  }
}

void TMidiAdministrator::Dispatch(int32_t number, uint32_t message) {
  // Holding the lock keeps CloseInput from erasing entries while this loop hands a message on.
  const std::lock_guard lock(FInputLock);
  for (const TMidiClient& c : FInputs)
    if (c.Device == number && c.Port) c.Port->ReceiveMessage(message);
}

int32_t TMidiAdministrator::InputUsers() const {
  const std::lock_guard lock(FInputLock);
  return int32_t(FInputs.size());
}

// Unlocked, as the output list is main-thread only.
int32_t TMidiAdministrator::OutputUsers() const { return int32_t(FOutputs.size()); }

TMidiAdministrator* MidiAdministrator() { return Administrator.load(); }

void CreateMidiAdministrator() {
  // A second call keeps the existing administrator.
  if (!Administrator.load()) Administrator.store(new TMidiAdministrator);
}

// The pointer is cleared first; the destructor then stops every input, waiting for a callback
// that may still be handing a message on.
void FreeMidiAdministrator() { delete Administrator.exchange(nullptr); }

void MidiInCallback(intptr_t instance, uint32_t message) {
  // Without an administrator the message is dropped.
  if (TMidiAdministrator* administrator = Administrator.load())
    administrator->Dispatch(int32_t(instance), message);
}

void ListMidiDevices() {
  TMidiBackend& backend = MidiBackend();
  // Both lists are rebuilt each time the dialog is prepared, so they follow devices plugged in
  // meanwhile.
  MidiOutDevices = DeviceList(backend.OutputNames());
  MidiInDevices = DeviceList(backend.InputNames());
}

// --- devices ---

// A device freed during a run gives its devices back; no message reaches its port after this.
TMIDIInterface::~TMIDIInterface() { CloseDevices(); }

void TMIDIInterface::Create() {
  TIOInterface::Create();
  SetRole(TMidiRole::Send);
}

void TMIDIInterface::SetRole(TMidiRole role) {
  // Each role change resets the kind to 0 and builds a fresh port of that kind.
  FRole = role;
  Name = role == TMidiRole::Send      ? QStringLiteral("MIDI OUT message")
         : role == TMidiRole::Receive ? QStringLiteral("MIDI IN message")
                                      : QStringLiteral("MIDI THRU");
  HelpContext = 35991;
  MessageKind = 0;
  ReplacePort(0);
}

QString TMIDIInterface::BiboName() {
  return FRole == TMidiRole::Send      ? QStringLiteral("MIDI OUT")
         : FRole == TMidiRole::Receive ? QStringLiteral("MIDI IN")
                                       : QStringLiteral("MIDI THRU");
}

TMidiPort* TMIDIInterface::Port() const {
  // The front port always comes from NewMidiPort in ReplacePort, which makes the cast hold.
  return Ports.empty() ? nullptr : static_cast<TMidiPort*>(Ports.front().get());
}

// The filter pins take the directions of the port's filters (off), as a dialog or a read gives
// them: confirming a new device's dialog unchanged leaves its pins as they are.
void TMIDIInterface::ReplacePort(int32_t kind) {
  // Old ports go first; a thru device is left without any port.
  FreePorts();
  if (FRole != TMidiRole::Thru) {
    Ports.push_back(NewMidiPort(kind, FRole == TMidiRole::Send));
    Port()->SetChannelFilter(Port()->ChannelFilter);
    Port()->SetDataFilter(Port()->DataFilter);
  }
  // The new port must get the device number before the pin list is rebuilt.
  PropagateBaseAddress();
  RebuildPinList();
}

void TMIDIInterface::SetMessageType(int32_t kind) {
  // The same kind keeps the port, its pins and its filters.
  if (kind == MessageKind) return;
  MessageKind = kind;
  ReplacePort(kind);
}

void TMIDIInterface::getKonfigData() {
  // Cleared so that UpdateFilterRows does nothing until the kind combo exists again.
  FKindProp = nullptr;
  ListMidiDevices();
  const bool receives = FRole != TMidiRole::Send;
  // A stored index with no device present shows as "MIDI #" and the index, e.g. BaseAddress 5
  // gives "MIDI #5".
  FDevice.Prepare(receives ? MidiInDevices : MidiOutDevices, BaseAddress, AbsentLabel(BaseAddress));
  FSecond.Prepare(MidiOutDevices, SecondDevice, AbsentLabel(SecondDevice));
  FKindRow = MessageKind;
  TDefault_Dlg* dialog = PropDialog();
  // Thru devices get no pin button, name, kind or filter rows, and the base dialog data is not
  // gathered.
  if (FRole == TMidiRole::Thru) {
    if (!dialog) return;
    dialog->PinBtn->setVisible(false);
    TPropScrollbox& rows = *dialog->Props;
    rows.AddCaptionProp(QStringLiteral("MIDI"));
    rows.AddComboProp(Translate(QStringLiteral("Eingang")), FDevice.Index, 200, FDevice.Items);
    rows.AddComboProp(QStringLiteral("Thru to"), FSecond.Index, 200, FSecond.Items);
    return;
  }
  TIOInterface::getKonfigData();
  // The filter check rows start from the port's current flags.
  FChannelFilterRow = Port()->ChannelFilter;
  FDataFilterRow = Port()->DataFilter;
  if (dialog) {
    dialog->PinBtn->setVisible(true);
    TPropScrollbox& rows = *dialog->Props;
    const bool receive = FRole == TMidiRole::Receive;
    rows.AddEditProp(Translate(QStringLiteral("Name")), Name, 200, 0);
    rows.AddCaptionProp(QStringLiteral("MIDI"));
    rows.AddComboProp(Translate(receive ? QStringLiteral("Eingang") : QStringLiteral("Ausgang")),
                      FDevice.Index, 200, FDevice.Items);
    if (!RunMode) {
      FKindProp = rows.AddComboProp(QStringLiteral("MSG"), FKindRow, 200, MidiKindNames());
      if (receive) {
        // Changing the kind in the dialog replaces the port at once, before the dialog is
        // confirmed.
        FKindProp->OnChange = [this](TProp*) { UpdateFilterRows(); };
        FFilterHeading = rows.AddCaptionProp(Translate(QStringLiteral("Filter")));
        FChannelFilterProp = rows.AddCheckProp(QString(), FChannelFilterRow);
        FDataFilterProp = rows.AddCheckProp(QString(), FDataFilterRow);
        UpdateFilterRows();
      }
    }
  }
  // Pointed at Ports again in UpdateFilterRows because ReplacePort swaps the port objects.
  PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TMIDIInterface::UpdateFilterRows() {
  if (!FKindProp || !FFilterHeading || RunMode) return;
  const int32_t kind = FKindProp->ItemIndex();
  if (kind < 0) return;
  SetMessageType(kind);
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  // Kinds 0 to 5 show the channel filter and 0 to 3 the data filter: kind 4 shows only the channel
  // row, kind 2 shows both with "Control".
  FFilterHeading->SetVisible(kind <= 5);
  FChannelFilterProp->SetVisible(kind <= 5);
  FChannelFilterProp->SetCaption(QStringLiteral("Channel"));
  FDataFilterProp->SetVisible(kind <= 3);
  FDataFilterProp->SetCaption(kind <= 1 ? QStringLiteral("Note")
                              : kind == 2 ? QStringLiteral("Control")
                                          : QStringLiteral("Program"));
  if (TDefault_Dlg* dialog = PropDialog()) dialog->FitToRows();
}

void TMIDIInterface::SetKonfigData() {
  // With nothing taken, BaseAddress keeps its value.
  if (const std::optional<int32_t> chosen = FDevice.Taken()) BaseAddress = uint16_t(*chosen);
  if (FRole == TMidiRole::Thru) {
    if (const std::optional<int32_t> chosen = FSecond.Taken()) SecondDevice = *chosen;
  } else if (!RunMode) {
    // A negative row leaves the kind as it is.
    if (FKindRow >= 0) SetMessageType(FKindRow);
    Port()->SetChannelFilter(FChannelFilterRow);
    Port()->SetDataFilter(FDataFilterRow);
  }
  // A later UpdateFilterRows now does nothing until getKonfigData builds the rows again.
  FKindProp = nullptr;
  FFilterHeading = nullptr;
  TIOInterface::SetKonfigData();
  PropagateBaseAddress();
  RebuildPinList();
}

// Read whole before anything changes: a damaged record leaves the settings as they were.
void TMIDIInterface::RecordSettings(TRecordFields& fields) {
  // A thru record holds the kind and second device but no filter flags.
  const bool hasPort = FRole != TMidiRole::Thru;
  const TMidiPort* port = Port();
  int32_t kind = MessageKind;
  int32_t second = SecondDevice;
  bool channelFilter = port && port->ChannelFilter;
  bool dataFilter = port && port->DataFilter;
  fields.Integer(kind);
  fields.Integer(second);
  if (hasPort) {
    fields.Boolean(channelFilter);
    fields.Boolean(dataFilter);
  }
  // Writing ends here; reading checks the kind before changing anything.
  if (!fields.Reading()) return;
  if (kind < 0 || kind >= MidiKindCount)
    throw EDeviceRecordError(Lang3("Ungültige MIDI-Nachrichtenart %1", "Invalid MIDI message kind %1",
                                   "Type de message MIDI invalide %1")
                                 .arg(kind));
  SecondDevice = second;
  // SetMessageType keeps the port when the kind is unchanged, so the pin count is compared with a
  // fresh port of that kind.
  SetMessageType(kind);
  // Pins read from a damaged record that do not fit the kind give way to the kind's own.
  if (hasPort && Port()->PinCount() != NewMidiPort(kind, FRole == TMidiRole::Send)->PinCount())
    ReplacePort(kind);
  // A thru device has no port to take the filters.
  if (TMidiPort* kept = Port()) {
    kept->SetChannelFilter(channelFilter);
    kept->SetDataFilter(dataFilter);
  }
  // The port carries the device's number, as a run gives it; older records left it out.
  PropagateBaseAddress();
  RebuildPinList();
}

void TMIDIInterface::SimStart() {
  PropagateBaseAddress();
  OpenDevices();
  // A send device's port gets the output handle, receive ports the input handle, and after SimStop
  // both get 0.
  if (TMidiPort* port = Port()) port->MidiHandle = MidiHandle;
  TIOInterface::SimStart();
}

void TMIDIInterface::SimStop() {
  TIOInterface::SimStop();
  CloseDevices();
  if (TMidiPort* port = Port()) port->MidiHandle = MidiHandle;
}

void TMIDIInterface::OpenDevices() {
  TMidiAdministrator* administrator = MidiAdministrator();
  if (!administrator) return;
  // BaseAddress 2 gives device 1; BaseAddress 0 gives -1.
  const int32_t device = int32_t(BaseAddress) - 1;
  switch (FRole) {
    case TMidiRole::Thru:
      // Without an input neither side is opened.
      if (device < 0) return;
      MidiHandle = administrator->OpenInput(this, device);
      // SecondDevice 0 opens and registers no output, and Connect with handle 0 then stores
      // nothing.
      OutputHandle = administrator->OpenOutput(this, SecondDevice - 1);
      MidiBackend().Connect(MidiHandle, OutputHandle);
      return;
    case TMidiRole::Receive:
      if (device >= 0) MidiHandle = administrator->OpenInput(this, device);
      return;
    case TMidiRole::Send:
      // OpenOutput itself returns 0 for -1.
      MidiHandle = administrator->OpenOutput(this, device);
      return;
  }
}

void TMIDIInterface::CloseDevices() {
  if (FRole == TMidiRole::Thru && (MidiHandle || OutputHandle))
    MidiBackend().Disconnect(MidiHandle, OutputHandle);
  if (TMidiAdministrator* administrator = MidiAdministrator()) {
    // Each close does nothing for a device not in that list.
    if (FRole != TMidiRole::Send) administrator->CloseInput(this);
    if (FRole != TMidiRole::Receive) administrator->CloseOutput(this);
  }
  // Zeroed so a second call, as after SimStop then the destructor, disconnects and closes nothing.
  MidiHandle = 0;
  OutputHandle = 0;
}

void TMIDIInterface::SaveToIni(TIniFile& ini, const QString& section) {
  ini.WriteString(section, QStringLiteral("Name"), Name);
  if (FRole != TMidiRole::Send)
    ini.WriteInteger(section, QStringLiteral("MIDIIN"), BaseAddress);
  if (FRole == TMidiRole::Send)
    ini.WriteInteger(section, QStringLiteral("MIDIOUT"), BaseAddress);
  if (FRole == TMidiRole::Thru)
    ini.WriteInteger(section, QStringLiteral("MIDIOUT"), SecondDevice);
}

void TMIDIInterface::LoadFromIni(TIniFile& ini, const QString& section) {
  const QString key = FRole == TMidiRole::Send ? QStringLiteral("MIDIOUT") : QStringLiteral("MIDIIN");
  // Kept in the range of the 16-bit field: 70000 becomes 65535 and -1 becomes 0; a missing key
  // gives 0.
  BaseAddress = uint16_t(std::clamp(ini.ReadInteger(section, key, 0), 0, 0xFFFF));
  if (FRole == TMidiRole::Thru) SecondDevice = ini.ReadInteger(section, QStringLiteral("MIDIOUT"), 0);
  PropagateBaseAddress();
}

void TMIDIReceiveInterface::Create() {
  // Base Create is called directly, so the role is set once, as Receive.
  TIOInterface::Create();
  SetRole(TMidiRole::Receive);
}

void TMIDIThruInterface::Create() {
  TIOInterface::Create();
  SetRole(TMidiRole::Thru);
}

void RegisterMidiClasses() {
  KAL_REGISTER_DEVICE(TMIDIInterface);
  KAL_REGISTER_DEVICE(TMIDIReceiveInterface);
  KAL_REGISTER_DEVICE(TMIDIThruInterface);
}
