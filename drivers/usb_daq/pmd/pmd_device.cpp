/*
 * Holds what every PMD device does: the range and direction pin dialogs, the library check, and
 * ApplyConfiguration, which hands the board number to the ports, sets the board up and sends each
 * port's direction. It also runs the exchange in the subclass's port order and handles the dialog
 * rows and their takeover. TPMDModeDevice adds the single-ended/differential mode: TakeMode
 * changes only the input pins, while SetDifferential and ApplyConfiguration also reach the board.
 * The mode is saved before the inherited record and is read back in the same order.
 */
#include "drivers/usb_daq/pmd/pmd_device.h"

#include <QToolButton>

#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/pin_configure_hook.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "io/pin_editor.h"

bool EditInputRange(TPin& pin, const TPMDRangeTable& table) {
  int32_t index = pin.Params[kPMDRangeIndex];
  // On cancel the pin is left unchanged.
  if (!RunPinDialog(pin, [&](TPropScrollbox& rows) {
        rows.AddComboProp(Translate(QStringLiteral("Bereich")), index, 100, table.Texts());
      }))
    return false;
  const TPMDRange& range = table.At(index);
  // At() maps an index outside the table to NewIndex, and the index of the entry actually used is
  // stored. For example, index 9 in kPMDInputRanges becomes 1, giving limits -10..10.
  pin.Params[kPMDRangeIndex] = int32_t(&range - table.Ranges.data());
  pin.Min = -range.Max;
  pin.Max = range.Max;
  return true;
}

bool EditLineDirection(const TIOInterface& device, TPin& pin, int width) {
  int32_t direction = pin.Direction;
  if (!RunPinDialog(pin, [&](TPropScrollbox& rows) {
        device.PinsRow(rows.AddComboProp(Translate(QStringLiteral("Richtung")), direction,
                                         width, DirectionItems()));
      }))
    return false;
  // 1 stays 1 and any other choice becomes 0, the input direction.
  pin.Direction = direction == 1 ? 1 : 0;
  return true;
}

void TPMDDevice::Create() {
  TIOInterface::Create();
  // The result is not checked here; the dialog and the run start check it again.
  ul::Load();
  Name = Beschriftung();
}

bool TPMDDevice::EnsureLibrary() {
  if (ul::Load()) return true;
  ShowDriverMissing(Name);
  return false;
}

void TPMDDevice::ApplyConfiguration() {
  // The ports must carry the current board number before any library call uses it. Without the
  // library, only the pin list is rebuilt.
  PropagateBaseAddress();
  if (ul::Loaded()) {
    ConfigureBoard();
    for (auto& port : Ports)
      if (auto* pmd = dynamic_cast<TPMDPort*>(port.get())) pmd->Configure();
  }
  RebuildPinList();
}

void TPMDDevice::MachEsJetzt() {
  // Indices past the port list are skipped.
  if (!ul::Loaded() || IsWaiting()) return;
  for (uint8_t p : ExchangeOrder())
    if (p < Ports.size()) Ports[p]->MachEsJetzt();
}

void TPMDDevice::SimStart() {
  PropagateBaseAddress();
  // The board and port directions are sent before the base start. The library warning comes after
  // it.
  ApplyConfiguration();
  TIOInterface::SimStart();
  EnsureLibrary();
}

int32_t TPMDDevice::ShowConfigDialog() {
  // 2 is returned without showing the dialog.
  if (!EnsureLibrary()) return 2;
  return TIOInterface::ShowConfigDialog();
}

void TPMDDevice::getKonfigData() {
  TNumberedDevice::getKonfigData();
  // The hook is installed only for kinds with a pin dialog, and ConfigurePin's answer is dropped.
  if (HasPinDialog()) InstallPinConfigureHook([this](TPin& pin) { ConfigurePin(pin); });
}

void TPMDDevice::AddRows(TPropScrollbox& props) {
  props.AddComboProp(Translate(QStringLiteral("Gerät")) + QStringLiteral(" (InstaCal Bd#)"),
                     BaseAddressValue, 100, BoardList);
  const auto ports = DirectionPorts();
  if (ports.empty()) return;
  props.AddCaptionProp(Translate(QStringLiteral("Digital")));
  for (size_t k = 0; k < ports.size(); ++k) {
    // The row shows the port's current direction: 0 for input, 1 for output. Its letter comes from
    // the position k, not from the port.
    PortIndex[k] = Ports[ports[k]]->IsInputPort ? 0 : 1;
    PinsRow(props.AddComboProp(QStringLiteral("Port ") + QChar(char16_t(u'A' + k)),
                               PortIndex[k], 120, DirectionItems()));
  }
}

void TPMDDevice::TakeRows() {
  const auto ports = DirectionPorts();
  // Row value 0 makes the port an input. ApplyConfiguration then sends the new directions to the
  // board.
  for (size_t k = 0; k < ports.size(); ++k) Ports[ports[k]]->SetInputPort(PortIndex[k] == 0);
  ApplyConfiguration();
}

void TPMDDevice::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  PropagateBaseAddress();
  // The board itself is set up at the next start.
  RebuildPinList();
}

void TPMDModeDevice::SetDifferential(bool flag) {
  Differential = flag;
  ApplyConfiguration();
}

void TPMDModeDevice::TakeMode(bool differential) {
  Differential = differential;
  // SetDiffInputs keeps the pins, and their ranges, when the count is unchanged.
  Inputs().SetDiffInputs(differential);
  RebuildPinList();
}

void TPMDModeDevice::ApplyConfiguration() {
  // The pins follow the mode before ConfigureBoard, so that inputs and board agree.
  Inputs().SetDiffInputs(Differential);
  TPMDDevice::ApplyConfiguration();
}

void TPMDModeDevice::ConfigureBoard() {
  // The last argument is 4 differential or 8 single-ended.
  ul::cbSetConfig(2, BaseAddress, 0, 7, Differential ? 4 : 8);
}

void TPMDModeDevice::AddRows(TPropScrollbox& props) {
  TPMDDevice::AddRows(props);
  props.AddCaptionProp(Translate(QStringLiteral("Analog")));
  ModeIndex = Differential ? 1 : 0;
  TComboProp* mode = PinsRow(props.AddComboProp(Translate(QStringLiteral("Modus")), ModeIndex,
                                                120, {QStringLiteral("Single-ended"),
                                                      QStringLiteral("Differential")}));
  // The pins dialog shows four or eight inputs at once; the board is set up on OK, which may
  // choose another one.
  mode->OnChange = [this, mode](TProp*) {
    // Item 0 is single-ended. The pin editor gets the port list again so that it shows the rebuilt
    // pins.
    TakeMode(mode->ItemIndex() != 0);
    PinPortDlg().PinEdit->SetPortliste(&Ports);
  };
}

void TPMDModeDevice::TakeRows() {
  // Set before the base TakeRows, whose ApplyConfiguration sets the board up for this mode.
  Differential = ModeIndex != 0;
  TPMDDevice::TakeRows();
}

void TPMDModeDevice::writeToStream(TStream& stream, TWriter& writer) {
  // Must come first, since readFromStream reads the mode before the inherited record.
  writer.WriteBoolean(Differential);
  TPMDDevice::writeToStream(stream, writer);
}

// The board number follows in the record: the board is configured at the next start.
void TPMDModeDevice::readFromStream(TStream& stream, TReader& reader) {
  TakeMode(reader.ReadBoolean());
  TPMDDevice::readFromStream(stream, reader);
}

// The mode devices share the range table of the PMD-1208 family.
bool TPMDModeDevice::ConfigurePin(TPin& pin) { return EditInputRange(pin, kPMDInputRanges); }
