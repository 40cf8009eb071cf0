/*
 * Lays out the four 8255-style groups of a meM-PIO, keeps their directions in step with
 * ControlWord and the dialog, and exchanges each group every cycle. Make builds a group's pins
 * from kGroups. SetDirection marks the group as input or output, renames it, and tells the control
 * once a base address is set. Exchange reads an input or writes a changed output. CL only stores
 * its half of port C in FLowNibble, and CH, which comes after CL in the port list, joins both
 * halves and writes port C. ControlWord is the stored state: PropagateBaseAddress and the dialog
 * rows turn it into directions, and TakeRows rebuilds it from the combos.
 */
#include "drivers/usb_daq/bmc/mem_pio.h"

#include <QComboBox>
#include <memory>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "io/pin_editor.h"

namespace {

// For each group: the pin prefix, the number of its first bit, how many bits it has, and the text
// appended to its port name.
struct TGroupTexts {
  const char* PinPrefix;
  int32_t FirstBit;
  int32_t Bits;
  const char* Suffix;  // after the port name's direction words
};
// Both halves of port C use prefix "C": CL's pins are C0..C3 and CH's pins are C4..C7.
constexpr TGroupTexts kGroups[4] = {
    {"A", 0, 8, ""}, {"B", 0, 8, ""}, {"C", 0, 4, " (Bit 0..3)"}, {"C", 4, 4, " (Bit 4..7)"}};

}  // namespace

void TMEMPIOPort::Make(TGroup group, IMemPio* control) {
  Create();
  Group = group;
  Control = control;
  const TGroupTexts& t = kGroups[group];
  for (int32_t b = t.FirstBit; b < t.FirstBit + t.Bits; ++b)
    AddPin(QStringLiteral("Port %1 - Bit %2").arg(QLatin1String(t.PinPrefix)).arg(b),
           QStringLiteral("%1%2").arg(QLatin1String(t.PinPrefix)).arg(b), 0, 5, false);
}

void TMEMPIOPort::SetDirection(bool input) {
  SetInputPort(input);
  // The control gets the group and 0 for input or 1 for output, but only when there is a control
  // and a nonzero base address.
  if (Control && BaseAddress != 0)
    AutomationCall([&] { Control->SetDirPort(Group, input ? 0 : 1); });
  const TGroupTexts& t = kGroups[Group];
  const QString letter = QLatin1String(t.PinPrefix);
  Name = (input ? Lang3("Port %1 als Eingang", "Port %1 as input", "Port %1 en entrée")
                : Lang3("Port %1 als Ausgang", "Port %1 as output", "Port %1 en sortie"))
             .arg(letter) +
         QLatin1String(t.Suffix);
  // Pins are renamed from the group's first bit, so CH's pins become C4..C7 in either direction.
  for (size_t i = 0; i < Pins.size(); ++i)
    Pins[i]->Name = letter + QString::number(t.FirstBit + int32_t(i));
}

void TMEMPIOPort::WriteIfChanged(int16_t port, uint16_t mask) {
  // An unchanged mask is not sent again.
  if (!LastWritten.Due(mask)) return;
  Control->DigitalOut(port, mask);
  LastWritten.Take(mask);
}

void TMEMPIOPort::Exchange(uint16_t& lowNibble) {
  switch (Group) {
    case A:
    case B: {
      // Group A is the control's port 1 and group B is port 2; both halves of C use port 3.
      const auto port = int16_t(Group + 1);
      if (IsInputPort)
        SetBits16(uint16_t(Control->DigitalIn(port)));
      else
        WriteIfChanged(port, GetBits16());
      break;
    }
    case CL:
      if (IsInputPort)
        SetBits16(uint16_t(Control->DigitalIn(3)));
      else
        lowNibble = GetBits16();
      break;
    case CH: {
      uint16_t bits = 0;
      if (IsInputPort)
        SetBits16(uint16_t(uint32_t(Control->DigitalIn(3)) >> 4));
      else
        bits = uint16_t(GetBits16() << 4);
      // CH writes port 3 even as an input, with its own bits left 0, so CL's stored half still
      // goes out. For example, CL 0x3 and CH output 0x5 give 0x53. When CL is an input, FLowNibble
      // keeps whatever CL last stored.
      WriteIfChanged(3, bits | lowNibble);
      break;
    }
  }
}

void TBMCMEMPIO::Create() {
  TIOInterface::Create();
  MakeControl(kMemPioClass);
  Name = DeviceName();
  // This order matters: index g must match kPioInputBits, and CH must follow CL so it can use CL's
  // nibble from the same cycle.
  for (auto group : {TMEMPIOPort::A, TMEMPIOPort::B, TMEMPIOPort::CL, TMEMPIOPort::CH}) {
    auto port = std::make_unique<TMEMPIOPort>();
    port->Make(group, FControl.get());
    // A and CL are outputs, B and CH are inputs, which is what 0x8A encodes: 0x80 | 0x02 (B) |
    // 0x08 (CH).
    if (group == TMEMPIOPort::A || group == TMEMPIOPort::CL)
      port->SetOutput();
    else
      port->SetInput();
    Ports.push_back(std::move(port));
  }
  ControlWord = 0x8A;
  CompleteControl();
}

void TBMCMEMPIO::PropagateBaseAddress() {
  for (size_t g = 0; g < Ports.size(); ++g) {
    TMEMPIOPort& port = Group(g);
    // The base address is set before SetInput or SetOutput, so SetDirection also sends the
    // direction to the control. With the input bit set a group is an input: 0x8A makes B and CH
    // inputs.
    port.BaseAddress = BaseAddress;
    if (ControlWord & kPioInputBits[g])
      port.SetInput();
    else
      port.SetOutput();
  }
}

void TBMCMEMPIO::MachEsJetzt() {
  if (!ServiceControl()) return;
  // A failing call ends only its group's exchange: inputs keep their values, an output not
  // written is tried again next cycle.
  for (size_t g = 0; g < Ports.size(); ++g) {
    if (IsWaiting()) return;
    // FLowNibble outlives the loop, so CH gets the half that CL stored earlier in the same pass.
    AutomationCall([&] { Group(g).Exchange(FLowNibble); });
  }
}

int32_t TBMCMEMPIO::ShowConfigDialog() {
  const int32_t result = TMemControlDevice::ShowConfigDialog();
  // The rows go with the dialog.
  FDirectionRows.fill(nullptr);
  return result;
}

void TBMCMEMPIO::getKonfigData() {
  TMemControlDevice::getKonfigData();
  // Cleared before the early return, so a dialog without direction rows leaves no stale pointers
  // behind.
  FDirectionRows.fill(nullptr);
  TDefault_Dlg* d = PropDialog();
  if (!d || StandAloneMode || RunMode) return;
  TPropScrollbox& rows = *d->Props;
  rows.AddCaptionProp(Translate(QStringLiteral("Richtung")));
  const QStringList directions = {Translate(QStringLiteral("Eingang")),
                                  Translate(QStringLiteral("Ausgang"))};
  static const char* const captions[4] = {"Port A", "Port B", "Port CL", "Port CH"};
  for (size_t g = 0; g < 4; ++g) {
    // Index 0 means input and index 1 means output, read from the group's bit in ControlWord.
    FDirectionIndex[g] = ControlWord & kPioInputBits[g] ? 0 : 1;
    FDirectionRows[g] =
        rows.AddComboProp(QString::fromLatin1(captions[g]), FDirectionIndex[g], 100, directions);
    // Any change reapplies all four combos to the groups.
    FDirectionRows[g]->OnChange = [this](TProp*) { DirectionChanged(); };
  }
  // Applies the directions once right after the rows are built.
  DirectionChanged();
}

void TBMCMEMPIO::DirectionChanged() {
  if (StandAloneMode || RunMode) return;
  for (size_t g = 0; g < 4; ++g) {
    // Stops at the first missing row, so nothing is applied unless all rows exist.
    if (!FDirectionRows[g]) return;
    if (FDirectionRows[g]->ItemIndex() != 0)
      Group(g).SetOutput();
    else
      Group(g).SetInput();
  }
  // Refreshes the pin editor so it shows the groups' new directions and names.
  PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TBMCMEMPIO::TakeRows() {
  if (StandAloneMode || RunMode) return;
  // Rebuilds the word from 0x80 and the combo indexes: A and CL as inputs give 0x80 | 0x10 | 0x01
  // = 0x91.
  ControlWord = 0x80;
  for (size_t g = 0; g < 4; ++g)
    if (FDirectionIndex[g] == 0) ControlWord |= kPioInputBits[g];
}

void TBMCMEMPIO::writeToStream(TStream& stream, TWriter& writer) {
  TIOInterface::writeToStream(stream, writer);
  // ControlWord follows the base record; readFromStream reads it back in the same order.
  writer.WriteInteger(ControlWord);
}

void TBMCMEMPIO::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  ControlWord = reader.ReadInteger();
  // Applies the loaded word to the groups' directions.
  PropagateBaseAddress();
}
