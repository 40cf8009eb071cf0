/*
 * Drives an 8255 interface card at an I/O base address through four port groups: A, B, and the
 * lower and upper halves of C. T8255Interface::Create builds the groups in that fixed order, and
 * the same order indexes kInputBit, Dirs, the direction rows and the address table in
 * PropagateBaseAddress. The control word is the single record of the directions: SetKonfigData
 * builds it from Dirs, getKonfigData derives Dirs back from it, readFromStream accepts only mode-0
 * words, and ResetOutputs writes it to base + 3. Each group's MachEsJetzt then moves its pin bits
 * to or from the chip.
 */
#include "drivers/ports_hid/ppi_8255.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/pin_access.h"
#include "drivers/port_card.h"
#include "io/pin_editor.h"

namespace ppi8255 {

namespace {

// The control-word bit that makes each group an input, groups in the order A, B, CL, CH.
constexpr std::array<uint8_t, 4> kInputBit = {0x10, 0x02, 0x01, 0x08};
// Every control word here starts from this value, with the input bits of kInputBit OR-ed in. For
// example, 0x80 | 0x02 | 0x08 = 0x8A makes B and CH inputs.
constexpr uint8_t kModeZero = 0x80;

}  // namespace

// Rebuilds the pins from scratch, so calling it again leaves no stale pins. Every group starts as
// an output until SetInput is called.
void T8255Port::MakeGroup(char letter, int32_t firstBit, int32_t count) {
  FLetter = letter;
  FFirstBit = firstBit;
  FHalfOfC = letter == 'C';
  ClearPins();
  for (int32_t i = 0; i < count; ++i)
    AddPin(QStringLiteral("Port %1 - Bit %2").arg(QLatin1Char(letter)).arg(firstBit + i),
           QStringLiteral("%1%2").arg(QLatin1Char(letter)).arg(firstBit + i), 0, 5, false);
  SetDirection(false);
}

void T8255Port::SetInput() { SetDirection(true); }
void T8255Port::SetOutput() { SetDirection(false); }

void T8255Port::SetDirection(bool input) {
  // Only the C halves carry a bit range, so the names read, for example, "8255 Port C as input
  // (Bit 4..7)".
  const QString bits =
      FHalfOfC ? QStringLiteral(" (Bit %1..%2)").arg(FFirstBit).arg(FFirstBit + 3) : QString();
  const QString letter = QString(QLatin1Char(FLetter));
  Name = (input ? Lang3("8255 Port %1 als Eingang", "8255 Port %1 as input",
                        "8255 Port %1 comme entrée")
                : Lang3("8255 Port %1 als Ausgang", "8255 Port %1 as output",
                        "8255 Port %1 comme sortie"))
             .arg(letter) +
         bits;
  // Pin names are rewritten from FFirstBit, so the upper C half numbers its lines C4..C7 rather
  // than C0..C3.
  for (size_t i = 0; i < Pins.size(); ++i)
    Pins[i]->Name = QStringLiteral("%1%2").arg(letter).arg(FFirstBit + int32_t(i));
  SetInputPort(input);
}

void T8255Port::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  // Ports A and B exchange a whole byte at their own address.
  if (!FHalfOfC) {
    if (IsInputPort)
      SetBits16(PortReadByte(BaseAddress));
    else
      PortWriteByte(BaseAddress, uint8_t(GetBits16()));
    return;
  }
  if (IsInputPort) {
    // A C half's BaseAddress is the control register (base + 3), so one below it is port C's data
    // address (base + 2). The byte is shifted so that the half's first line lands on bit 0.
    SetBits16(uint16_t(PortReadByte(uint16_t(BaseAddress - 1)) >> FFirstBit));
    return;
  }
  // One bit set/reset command per line leaves the other half of port C alone.
  for (size_t i = 0; i < Pins.size() && i < 4; ++i)
    PortWriteByte(BaseAddress, uint8_t((FFirstBit + int32_t(i)) * 2 + (PinHigh(*this, i) ? 1 : 0)));
}

void T8255Interface::Create() {
  TIOInterface::Create();
  Name = QStringLiteral("8255-Chip");
  // The booleans give the default directions (B and CH as inputs), which matches the default
  // control word 0x8A.
  const std::array<std::pair<T8255Port*, bool>, 4> groups = {
      {{new T8255PortA, false}, {new T8255PortB, true}, {new T8255PortCL, false},
       {new T8255PortCH, true}}};
  for (auto [group, input] : groups) {
    Ports.emplace_back(group);
    group->Create();
    if (input) group->SetInput();
  }
  BaseAddress = 0;
  PropagateBaseAddress();
  // 0x8A = 0x80 | 0x08 | 0x02, the same directions the groups were just given.
  ControlWord = 0x8A;
  RebuildPinList();
  HelpContext = 18760;
}

void T8255Interface::PropagateBaseAddress() {
  const uint16_t control = uint16_t(BaseAddress + 3);
  // A at base, B at base + 1, and both C halves at base + 3, where MachEsJetzt reaches port C's
  // data one address lower.
  const std::array<uint16_t, 4> bases = {BaseAddress, uint16_t(BaseAddress + 1), control, control};
  for (size_t i = 0; i < Ports.size() && i < bases.size(); ++i) Ports[i]->BaseAddress = bases[i];
}

int32_t T8255Interface::RequestPortAccess() { return GrantCardPorts(BaseAddress, 4); }

void T8255Interface::SimStart() {
  TIOInterface::SimStart();
  ResetOutputs();
}

void T8255Interface::ResetOutputs() {
  // The chip is programmed before the base class resets the outputs, and only when the card's
  // address is selected.
  if (CardAddressed(BaseAddress)) PortWriteByte(uint16_t(BaseAddress + 3), ControlWord);
  TIOInterface::ResetOutputs();
}

void T8255Interface::getKonfigData() {
  TIOInterface::getKonfigData();
  if (DirectionItems.isEmpty())
    DirectionItems << Translate(QStringLiteral("Eingang")) << Translate(QStringLiteral("Ausgang"));
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  // Clearing the rows keeps DirectionChanged from acting on rows of an earlier dialog until new
  // ones are added below.
  FDirectionRows.fill(nullptr);
  TDefault_Dlg* d = PropDialog();
  if (!d) return;
  d->Props->AddHexProp(Translate(QStringLiteral("Basisadresse")) + QStringLiteral(" [hex]"),
                       BaseAddressText, 50);
  // A set input bit gives 0 (input) and a clear one gives 1 (output). For example, 0x8A yields
  // Dirs {1, 0, 1, 0}.
  for (size_t i = 0; i < Dirs.size(); ++i) Dirs[i] = ControlWord & kInputBit[i] ? 0 : 1;
  // In stand-alone or run mode the direction rows are not offered, so the directions stay as the
  // control word has them.
  if (StandAloneMode || RunMode) return;
  d->Props->AddCaptionProp(Translate(QStringLiteral("Richtung")));
  const std::array<const char*, 4> captions = {"Port A", "Port B", "Port CL", "Port CH"};
  for (size_t i = 0; i < Dirs.size(); ++i) {
    FDirectionRows[i] =
        d->Props->AddComboProp(QString::fromLatin1(captions[i]), Dirs[i], 100, DirectionItems);
    FDirectionRows[i]->OnChange = [this](TProp*) { DirectionChanged(); };
  }
  DirectionChanged();
}

void T8255Interface::DirectionChanged() {
  if (StandAloneMode || RunMode) return;
  for (size_t i = 0; i < FDirectionRows.size() && i < Ports.size(); ++i) {
    // Stops at the first row that was not created.
    if (!FDirectionRows[i]) return;
    if (FDirectionRows[i]->ItemIndex() == 0)
      Group(i).SetInput();
    else
      Group(i).SetOutput();
  }
  PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void T8255Interface::SetKonfigData() {
  TIOInterface::SetKonfigData();
  FDirectionRows.fill(nullptr);
  // The word is rebuilt from Dirs alone, so directions applied only through DirectionChanged are
  // not kept unless Dirs holds them too.
  ControlWord = kModeZero;
  BaseAddress = HexToWord(BaseAddressText);
  for (size_t i = 0; i < Dirs.size() && i < Ports.size(); ++i) {
    if (Dirs[i] == 0) {
      ControlWord |= kInputBit[i];
      Group(i).SetInput();
    } else {
      Group(i).SetOutput();
    }
  }
  PropagateBaseAddress();
  RebuildPinList();
}

void T8255Interface::writeToStream(TStream& stream, TWriter& writer) {
  TIOInterface::writeToStream(stream, writer);
  writer.WriteInteger(ControlWord);
}

void T8255Interface::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  const int32_t word = reader.ReadInteger();
  // Only a mode-0 word programs the chip; any other byte would change a line of port C.
  if ((word & ~int32_t(kInputBit[0] | kInputBit[1] | kInputBit[2] | kInputBit[3])) != kModeZero)
    throw EDeviceRecordError(Lang3("Ungültiges 8255-Steuerwort %1", "Invalid 8255 control word %1",
                                   "Mot de commande 8255 invalide %1")
                                 .arg(word));
  ControlWord = uint8_t(word);
}

}  // namespace ppi8255
