/*
 * Drives a character display by turning the selected screen into a queue of bus steps that the
 * control port runs one per exchange. TLCD picks one of 256 screens by the select port's low byte
 * whenever the queue is empty. ShowScreen then queues only the lines that differ from Shadow, its
 * copy of what the display shows. Each step sets the port's own bus pins and, when the base
 * address reaches the parallel port, its data or control register, then waits its delay. Inserts
 * point at the analogue port's pins only while bound: from run start, or after a dialog or record
 * is taken during a run, until stop, which drains the queue first.
 */
#include "drivers/usb_daq/lcd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "core/globals.h"
#include "core/language.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "drivers/port_card.h"
#include "io/lcd/lcd_dialogs.h"
#include "io/pin_editor.h"
#include "platform/clock.h"
#include "platform/codec.h"

namespace char_lcd {

namespace {

// The parallel port is written only from this address on.
constexpr uint16_t kFirstLcdPort = 256;
// Pin indices in the control port: RS, R/W and E follow D0..D7, in the order Create adds them.
constexpr size_t kRS = 8, kRW = 9, kE = 10;
// The analogue port's pin after inputs 0..7, added last in its Create.
constexpr size_t kBacklightPin = 8;
// Control register bits at base + 2: strobe (E) and autofeed (R/W) are inverted by the port.
constexpr uint8_t kEnableBit = 0x01, kReadWriteBit = 0x02, kSelectBit = 0x04,
                  kBacklightBit = 0x08;
// Display types 0..12; a record outside this range fails, and the dialog's index is clamped to it.
constexpr int32_t kTypeCount = 13;
// The pause between steps while SimStop drains the queue.
constexpr int32_t kDrainPauseMs = 5;

}  // namespace

// --- the bus ---

void TLCDControlPort::Create() {
  TDInPort::Create();
  Name = QStringLiteral("LCD control");
  // The inherited pins are removed so that the indices match kRS, kRW and kE.
  ClearPins();
  AddNumberedPins(*this, QStringLiteral("LCD data "), QStringLiteral("D"), 0, 7);
  AddPin(QStringLiteral("LCD register select"), QStringLiteral("RS"), 0, 5, false);
  AddPin(QStringLiteral("LCD read/write"), QStringLiteral("R/W"), 0, 5, false);
  AddPin(QStringLiteral("LCD enable/clk"), QStringLiteral("E"), 0, 5, false);
  DisplayType = 11;
}

void TLCDControlPort::Enqueue(uint8_t kind, uint8_t value, int32_t delay) {
  // The full ring is copied oldest first, so the old order starts at index 0. Example: 256 entries
  // with the head at 100 move old 100..255 to 0..155 and 0..99 to 156..255, and the new entry
  // lands at 256 of 512.
  if (FCount == FQueue.size()) {
    // Unroll the ring into a larger one; rare, a screen fits the first size.
    std::vector<TOutputCommand> larger(FQueue.size() * 2);
    for (size_t i = 0; i < FCount; ++i) larger[i] = FQueue[(FHead + i) % FQueue.size()];
    FQueue.swap(larger);
    FHead = 0;
  }
  // The tail is head plus count, wrapped.
  FQueue[(FHead + FCount) % FQueue.size()] = {kind, value, delay};
  ++FCount;
}

bool TLCDControlPort::Dequeue(TOutputCommand& command) {
  if (FCount == 0) return false;
  command = FQueue[FHead];
  FHead = (FHead + 1) % FQueue.size();
  --FCount;
  return true;
}

void TLCDControlPort::PulseEnable() {
  // E goes high, then low, 1 ms each; the falling edge latches what the data lines carry.
  Enqueue(TOutputCommand::E, 1, 1);
  Enqueue(TOutputCommand::E, 0, 1);
}

// The delay belongs to the data step, so it passes before the E pulse.
void TLCDControlPort::WriteByte(uint8_t value, int32_t delay) {
  Enqueue(TOutputCommand::Data, value, delay);
  PulseEnable();
}

void TLCDControlPort::SetAddress(uint8_t address) {
  Enqueue(TOutputCommand::RS, 0, 0);
  // RS 0 selects the command register; bit 7 set makes the byte the HD44780 set-DDRAM-address
  // command.
  WriteByte(address | 0x80, 1);
}

void TLCDControlPort::WriteText(const QString& text) {
  // RS 1 selects the data register; each character goes as its ANSI code.
  Enqueue(TOutputCommand::RS, 1, 1);
  for (QChar c : text) WriteByte(AnsiCode(c), 0);
}

void TLCDControlPort::InitDisplay() {
  Enqueue(TOutputCommand::RW, 0, 0);
  Enqueue(TOutputCommand::RS, 0, 0);
  // 0x3C, a function set for an 8-bit bus, is sent five times, the first followed by 10 ms. Then
  // come display off, clear, entry mode with increment, and display on without a cursor.
  WriteByte(0x3C, 10);
  for (int i = 0; i < 4; ++i) WriteByte(0x3C, 1);
  for (uint8_t command : {0x08, 0x01, 0x06, 0x0C}) WriteByte(command, 1);
}

uint8_t TLCDControlPort::RowAddress(int32_t row) const {
  // Rows outside 1..4, and types without a listed layout, give address 0.
  if (row < 1 || row > 4) return 0;
  switch (DisplayType) {
    // Types 11 and 12 are four-row layouts, with rows 3 and 4 at 0x10/0x50 and 0x14/0x54.
    case 11: return std::array<uint8_t, 4>{0x00, 0x40, 0x10, 0x50}[size_t(row - 1)];
    case 12: return std::array<uint8_t, 4>{0x00, 0x40, 0x14, 0x54}[size_t(row - 1)];
    default:
      // Odd rows start at 0x00, even rows at 0x40.
      if (DisplayType == 2 || (DisplayType >= 5 && DisplayType <= 10)) return row % 2 ? 0 : 0x40;
      return 0;
  }
}

void TLCDControlPort::ShowScreen(TLCDScreen& screen) {
  CurrentScreen = &screen;
  screen.Render();
  const int32_t columns = LcdColumnCount(DisplayType);
  // At most four lines are written.
  for (int32_t i = 0; i < LcdLineCount(DisplayType) && i < 4; ++i) {
    // Each line is cut or padded with spaces to the column count, so a shorter text also clears
    // the rest of the row.
    const QString text = screen.Lines[size_t(i)].left(columns).leftJustified(columns, u' ');
    QString& shown = Shadow.Lines[size_t(i)];
    // An unchanged line queues nothing, so a static screen costs no bus steps.
    if (text == shown) continue;
    // Type 2 shows a line as two halves of 8: for the first line, columns 0..7 go to address 0x00
    // and columns 8..15 to 0x40.
    if (DisplayType == 2) {
      SetAddress(RowAddress(i + 1));
      WriteText(text.left(8));
      SetAddress(RowAddress(i + 2));
      WriteText(text.mid(8, 8));
    } else {
      SetAddress(RowAddress(i + 1));
      WriteText(text);
    }
    // Shadow now holds what was queued; SimStart clears it so the first screen writes every line.
    shown = text.left(LcdLineLength);
  }
}

// Only a base address of 256 or more reaches the parallel port; lower ones drive the pins alone.
bool TLCDControlPort::Wired() const { return CardAddressed(BaseAddress, kFirstLcdPort); }

void TLCDControlPort::SetControlBits(uint8_t mask, bool set) {
  if (!Wired()) return;
  // The control register is at base + 2; reading it first keeps the bits that other steps set.
  const uint16_t control = uint16_t(BaseAddress + 2);
  const uint8_t value = PortReadByte(control);
  PortWriteByte(control, set ? uint8_t(value | mask) : uint8_t(value & ~mask));
}

void TLCDControlPort::Execute(const TOutputCommand& command) {
  const bool high = command.Value != 0;
  switch (command.Kind) {
    case TOutputCommand::E:
      SetPinDigital(*this, kE, high);
      // E and R/W are written inverted because the port inverts those bits; RS is written as it
      // is.
      SetControlBits(kEnableBit, !high);
      break;
    case TOutputCommand::RS:
      SetPinDigital(*this, kRS, high);
      SetControlBits(kSelectBit, high);
      break;
    case TOutputCommand::RW:
      SetPinDigital(*this, kRW, high);
      SetControlBits(kReadWriteBit, !high);
      break;
    default:
      // A data step sets D0..D7 from the byte's bits, then writes the byte to the data register at
      // the base.
      for (size_t i = 0; i < 8; ++i) SetPinDigital(*this, i, command.Value & (1u << i));
      if (Wired()) PortWriteByte(BaseAddress, command.Value);
      break;
  }
}

void TLCDControlPort::MachEsJetzt() {
  // Nothing happens while a step's delay runs.
  if (Waiting) return;
  TOutputCommand command;
  const bool any = Dequeue(command);
  // The backlight bit is written at every exchange, even with an empty queue, and is cleared when
  // the backlight is on.
  SetControlBits(kBacklightBit, !Backlight);
  if (!any) return;
  Execute(command);
  // One step per exchange, followed by its own delay.
  WaitMs(command.Delay);
}

void TLCDControlPort::SimStart() {
  TDInPort::SimStart();
  // The init sequence is queued first, ahead of any screen.
  InitDisplay();
  for (QString& line : Shadow.Lines) line.clear();
}

void TLCDSelectScreenPort::Create() {
  TDOutPort::Create();
  MakeNumberedPort(*this, QStringLiteral("Screen select"), false, QStringLiteral("Screen select "),
                   QStringLiteral("SC"), 0, 7);
}

void TLCDAnalogPort::Create() {
  TDOutPort::Create();
  MakeNumberedPort(*this, QStringLiteral("Analogue channels"), false, QStringLiteral("Input "),
                   QStringLiteral("$IN"), 0, 7);
  // BindInserts reaches this pin as input 8.
  AddPin(QStringLiteral("Backlight"), QStringLiteral("BL"), 0, 5, false).Direction = 1;
}

// --- the device ---

void TLCD::Create() {
  TIOInterface::Create();
  Name = QStringLiteral("LCD");
  Control = new TLCDControlPort;
  Select = new TLCDSelectScreenPort;
  Analog = new TLCDAnalogPort;
  for (TIOPort* port : {static_cast<TIOPort*>(Control), static_cast<TIOPort*>(Select),
                        static_cast<TIOPort*>(Analog)}) {
    Ports.emplace_back(port);
    port->Create();
  }
  for (size_t n = 0; n < kScreens; ++n) {
    Screens[n] = std::make_unique<TLCDScreen>();
    // Each screen's first insert, when it has one, starts as its own number, e.g. "[#5]" on screen
    // 5.
    if (!Screens[n]->Inserts.empty())
      Screens[n]->Inserts.front()->Text = QStringLiteral("[#%1]").arg(n);
  }
  CompletePorts(*this);
  HelpContext = 18835;
}

QString TLCD::BiboName() { return Lang3("LCD-Display", "LCD display", "LCD"); }

QDialog* TLCD::CreateConfigDialog() {
  auto* dialog = new TLCDDlg();
  for (size_t n = 0; n < kScreens; ++n) dialog->Screens[n]->Assign(*Screens[n]);
  return dialog;
}

void TLCD::getKonfigData() {
  TIOInterface::getKonfigData();
  auto* d = dynamic_cast<TLCDDlg*>(ConfigDialog);
  if (!d) return;
  d->PinEdit->SetPortliste(&Ports);
  // A click also puts the address text the form reads back for that choice.
  if (BaseAddress == 0)
    d->NoneBtn->click();
  else if (BaseAddress == 0x278)
    d->LPT2Btn->click();
  else if (BaseAddress == 0x378)
    d->LPT1Btn->click();
  else {
    d->AndereBtn->click();
    // Other addresses show as three upper-case hex digits, e.g. 0x3BC as "3BC".
    d->PortEdit->setText(QStringLiteral("%1").arg(BaseAddress, 3, 16, QLatin1Char('0')).toUpper());
  }
  d->DisplayType = Control->DisplayType;
  d->TypeCombo->setCurrentIndex(Control->DisplayType);
  d->cbScreen->setCurrentIndex(DialogScreen);
  d->cb_clearOnStop->setChecked(ClearAtStop);
}

int32_t TLCD::ShowConfigDialog() {
  if (ConfigDialog) ConfigDialog->setWindowTitle(Name);
  return TIOInterface::ShowConfigDialog();
}

void TLCD::AddRuntimeAdjustable(bool& runtimeAdjustable) {
  if (auto* d = dynamic_cast<TLCDDlg*>(ConfigDialog)) d->AddRuntimeAdjustable(runtimeAdjustable);
}

void TLCD::SetKonfigData() {
  TIOInterface::SetKonfigData();
  auto* d = dynamic_cast<TLCDDlg*>(ConfigDialog);
  if (!d) return;
  // The address comes from the text field, which the radio buttons also fill.
  BaseAddress = HexToWord(d->PortEdit->text());
  for (size_t n = 0; n < kScreens; ++n) Screens[n]->Assign(*d->Screens[n]);
  // The type is clamped to 0..12.
  Control->DisplayType = uint8_t(std::clamp(d->TypeCombo->currentIndex(), 0, kTypeCount - 1));
  // An empty choice (-1) becomes screen 0.
  DialogScreen = std::max(0, d->cbScreen->currentIndex());
  ClearAtStop = d->cb_clearOnStop->isChecked();
  PropagateBaseAddress();
  // The form's inserts are copies: a running display shows its inputs through them too.
  BindInserts(Running);
}

// Four addresses from the base, covering the data and control registers.
int32_t TLCD::RequestPortAccess() { return GrantCardPorts(BaseAddress, 4); }

void TLCD::writeToStream(TStream& stream, TWriter& writer) {
  TIOInterface::writeToStream(stream, writer);
  // Record order: type, each screen's inserts, the clear-at-stop flag, then the reserved integer;
  // readFromStream reads the same order.
  writer.WriteInteger(Control->DisplayType);
  for (const auto& screen : Screens) screen->WriteInserts(writer);
  writer.WriteBoolean(ClearAtStop);
  writer.WriteInteger(Reserved);
}

void TLCD::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  const int32_t type = reader.ReadInteger();
  // An unknown type stops the read before the screens are read.
  if (type < 0 || type >= kTypeCount)
    throw EDeviceRecordError(Lang3("Ungültiger LCD-Typ %1", "Invalid LCD type %1",
                                   "Type d'afficheur LCD invalide %1")
                                 .arg(type));
  Control->DisplayType = uint8_t(type);
  for (auto& screen : Screens) screen->ReadInserts(reader);
  ClearAtStop = reader.ReadBoolean();
  Reserved = reader.ReadInteger();
  // Read back during a run (a cancelled form), the inserts and the input pins are new.
  BindInserts(Running);
}

void TLCD::BindInserts(bool bind) {
  for (auto& screen : Screens)
    for (auto& insert : screen->Inserts) {
      // Input n is the analogue port's pin n, the backlight pin "BL" as 8. A damaged record may
      // name an input the port does not have: that insert reads nothing.
      TPin* pin = bind && insert->Input >= 0 ? PinAt(*Analog, size_t(insert->Input)) : nullptr;
      insert->ValueRef = pin ? &pin->Value : nullptr;
      insert->TextRef = pin ? &pin->StringValue : nullptr;
    }
}

void TLCD::SimStart() {
  // Inserts are bound before the ports start, so the first screen already sees the inputs.
  BindInserts(true);
  TIOInterface::SimStart();
}

void TLCD::MachEsJetzt() {
  // No port runs while the device waits.
  if (IsWaiting()) return;
  Control->Backlight = PinHigh(*Analog, kBacklightPin);
  for (auto& port : Ports) port->MachEsJetzt();
  // A new screen is rendered only once the last one's steps are out; the select byte 0..255
  // indexes all 256 screens.
  if (Control->QueueEmpty()) Control->ShowScreen(*Screens[Select->GetBits16() & 0xFF]);
}

void TLCD::SimStop() {
  // Clearing queues the init sequence, which clears the display, and turns the backlight off for
  // the drain.
  if (ClearAtStop) {
    Control->InitDisplay();
    Control->Backlight = false;
  }
  while (!Control->QueueEmpty()) {
    // Waiting is cleared before each step so that no delay holds the drain back; the fixed pause
    // paces the steps instead.
    Control->Waiting = false;
    Sleep(kDrainPauseMs);
    Control->MachEsJetzt();
  }
  TIOInterface::SimStop();
  // Unbound after the run, so the inserts no longer point into the pins.
  BindInserts(false);
}

}  // namespace char_lcd
