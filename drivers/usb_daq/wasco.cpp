/*
 * Drives a Wasco PCI board through Wasco.dll with one port that performs a single register access
 * for each falling clock edge. The port's function picks byte, word or dword width and read or
 * write; its register index picks a code from a fixed table. Both are set in the dialog and saved
 * after the device's data. SimStart opens the board named by BaseAddress and keeps its handle in a
 * table shared by all devices. After each fall of the clock pin, the next exchange reads the
 * register into the data pins or writes the pins to it.
 */
#include "drivers/usb_daq/wasco.h"

#include <cstring>

#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "drivers/table_texts.h"
#include "io/pin_editor.h"
#include "platform/codec.h"
#include "platform/dynlib.h"

namespace wasco {
namespace {

TVendorLibrary& WascoLibrary() {
  // Each export name is bound to the matching wasco pointer on first load.
  static TVendorLibrary library(QStringLiteral("Wasco.dll"),
                                {{"wasco_getBoardInfo", &getBoardInfo},
                                 {"wasco_openBoard", &openBoard},
                                 {"wasco_inportB", &inportB},
                                 {"wasco_inportW", &inportW},
                                 {"wasco_inportD", &inportD},
                                 {"wasco_outportB", &outportB},
                                 {"wasco_outportW", &outportW},
                                 {"wasco_outportD", &outportD}});
  return library;
}

// Written by the library when a board opens; kept for the rest of the program.
std::array<uint16_t, kBoardSlots> Handles{};

struct TRegister {
  const char* Name;
  uint16_t Code;
};
// The saved RegisterIndex indexes this table, so entries must keep their positions. Several names
// share a code.
constexpr TRegister kRegisters[] = {
    {"AD_CON_1", 0}, {"AD_CON_2", 1}, {"AD_CON_3", 2}, {"AD_CON_4", 3}, {"AD_CON_5", 14},
    {"PIO_PORT_A", 4}, {"PIO_PORT_B", 5}, {"PIO_PORT_C", 6}, {"PIO_CTRL", 7},
    {"TIMER_0", 8}, {"TIMER_1", 9}, {"TIMER_2", 10}, {"TIMER_CTRL", 11},
    {"DA_LOW", 12}, {"DA_HIGH", 13},
    {"OPTO_IN_A", 0}, {"OPTO_IN_B", 1}, {"OPTO_OUT_A", 2}, {"OPTO_OUT_B", 3},
    {"OPTO_INPUT", 14}, {"OPTO_INT_CTRL", 33},
    {"OPT0_INT_RESET", 32}, {"OPT1_INT_RESET", 33}, {"OPT2_INT_RESET", 34},
    {"OPT3_INT_RESET", 35}, {"OPT4_INT_RESET", 36}, {"OPT5_INT_RESET", 37},
    {"OPT6_INT_RESET", 38}, {"OPT7_INT_RESET", 39},
    {"TIMER_INT_CTRL", 34}, {"TIMER_INT_RESET", 40},
    {"PIO1_PORT_A", 0}, {"PIO1_PORT_B", 1}, {"PIO1_PORT_C", 2}, {"PIO1_CTRL", 3},
    {"PIO2_PORT_A", 4}, {"PIO2_PORT_B", 5}, {"PIO2_PORT_C", 6}, {"PIO2_CTRL", 7},
    {"PIO3_PORT_A", 12}, {"PIO3_PORT_B", 13}, {"PIO3_PORT_C", 14}, {"PIO3_CTRL", 15},
    {"PIO4_PORT_A", 16}, {"PIO4_PORT_B", 17}, {"PIO4_PORT_C", 18}, {"PIO4_CTRL", 19},
    {"PIO5_PORT_A", 20}, {"PIO5_PORT_B", 21}, {"PIO5_PORT_C", 22}, {"PIO5_CTRL", 23},
    {"PIO6_PORT_A", 24}, {"PIO6_PORT_B", 25}, {"PIO6_PORT_C", 26}, {"PIO6_CTRL", 27},
    {"PIO7_PORT_A", 28}, {"PIO7_PORT_B", 29}, {"PIO7_PORT_C", 30}, {"PIO7_CTRL", 31},
    {"PIO_RESET", 47},
    {"AD_SWTRIG", 0}, {"AD_ADDAT", 0}, {"AD_ADRANGE", 2}, {"AD_ADCONT", 4},
    {"AD_ADSTAT", 6}, {"AD_STARTCH", 6}, {"AD_STOPCH", 8}, {"INTCONT", 10},
    {"RESETINT", 12}, {"RESETFIFO", 14}, {"RESETERRORFLAG", 16},
    {"DAOUT1", 32}, {"DAOUT2", 34}, {"DAOUT3", 36}, {"DAOUT4", 38},
    {"DAOUT1_16", 0}, {"DAOUT2_16", 2}, {"DAOUT3_16", 4}, {"DAOUT4_16", 6},
    {"DAOUT5_16", 8}, {"DAOUT6_16", 10}, {"DAOUT7_16", 12}, {"DAOUT8_16", 14},
    {"DAOUT9_16", 16}, {"DAOUT10_16", 18}, {"DAOUT11_16", 20}, {"DAOUT12_16", 22},
    {"DAOUT13_16", 24}, {"DAOUT14_16", 26}, {"DAOUT15_16", 28}, {"DAOUT16_16", 30},
    {"OPTO_IN_A_16", 0}, {"OPTO_IN_B_16", 2}, {"OPTO_IN_C_16", 4}, {"OPTO_IN_D_16", 6},
    {"OPTO_OUT_A_16", 32}, {"OPTO_OUT_B_16", 34}, {"OPTO_OUT_C_16", 36},
    {"OPTO_OUT_D_16", 38},
    {"TTL_IN_16", 64}, {"TTL_OUT_16", 96}, {"TIMER_0_16", 128}, {"TIMER_1_16", 130},
    {"TIMER_2_16", 132}, {"TIMER_CTRL_16", 134}, {"INT_CTRL_16", 160},
    {"TIMER_INT_RESET_16", 190}, {"OPTOIN_MASK_16", 162}, {"OPTOIN_INPUT_16", 176},
    {"OPTOIN_RESET_16", 192},
    {"TTL_IN_A_32", 64}, {"TTL_IN_B_32", 68}, {"TTL_IN_C_32", 72}, {"TTL_IN_D_32", 76},
    {"TTL_IN_E_32", 80}, {"TTL_OUT_A_32", 96}, {"TTL_OUT_B_32", 100}, {"TTL_OUT_C_32", 104},
    {"TTL_OUT_D_32", 108}, {"TTL_OUT_E_32", 112},
    {"TIMER_0_32", 128}, {"TIMER_1_32", 132}, {"TIMER_2_32", 136}, {"TIMER_CTRL_32", 140},
    {"INT_CTRL_32", 160}, {"TIMER_INT_RESET_32", 188}, {"DIGIN_MASK_32", 164},
    {"DIGIN_INPUT_32", 176}, {"DIGIN_RESET_32", 192},
};
// Fixes the table's length, so adding or removing an entry fails to compile until this count is
// changed.
static_assert(std::size(kRegisters) == 129);

// Function: list text, data pins, read (else write).
struct TFunction {
  const char* Text;
  int Pins;
  bool Reads;
};
// Function is saved as an index into this table and dispatched by MachEsJetzt's cases 0..5, so
// that order must be kept.
constexpr TFunction kFunctions[] = {
    {"Read Port (BYTE)", 8, true},   {"Read Port (WORD)", 16, true},
    {"Read Port (DWORD)", 32, true}, {"Write Port (BYTE)", 8, false},
    {"Write Port (WORD)", 16, false}, {"Write Port (DWORD)", 32, false},
};

// A board list that the library would extend for ever ends here.
constexpr int32_t kMaxBoards = int32_t(kBoardSlots) - 1;

// The description at the start of a filled record; a record without a terminating zero gives
// its whole length.
QString RecordText(const char* record) {
  return FromAnsi(record, qsizetype(strnlen(record, kBoardRecordSize)));
}

}  // namespace

bool Load() { return WascoLibrary().Load(); }
bool Loaded() { return WascoLibrary().Loaded(); }
void Unload() { WascoLibrary().Unload(); }

// Out-of-range boards report handle 0, the same as unopened ones.
uint16_t BoardHandle(uint16_t board) { return board < kBoardSlots ? Handles[board] : 0; }
void ForgetBoards() { Handles.fill(0); }

void OpenBoard(uint16_t board) {
  // Board numbers beyond the handle table are never opened: their port stays idle.
  if (!Loaded() || board >= kBoardSlots) return;
  char record[kBoardRecordSize] = {};
  // The library fills the record for the board. A nonzero result leaves the handle 0; otherwise
  // openBoard writes the handle straight into the table slot.
  if (getBoardInfo(board, record) == 0) openBoard(&Handles[board], record);
}

QStringList BoardList() {
  // Entry 0 is none, so a list index equals the board number.
  QStringList list{Translate(QStringLiteral("Kein"))};
  if (!Loaded()) return list;
  for (int32_t n = 1; n <= kMaxBoards; ++n) {
    char record[kBoardRecordSize] = {};
    // The first board the library does not describe ends the list.
    if (getBoardInfo(n, record) != 0) break;
    list << RecordText(record);
  }
  return list;
}

const QStringList& RegisterNames() {
  static const QStringList names = LatinTexts(kRegisters, &TRegister::Name);
  return names;
}

uint16_t PortCode(int32_t index) {
  // Out-of-range indices yield code 0.
  return index >= 0 && size_t(index) < std::size(kRegisters) ? kRegisters[index].Code : 0;
}

QStringList FunctionNames() { return LatinTexts(kFunctions, &TFunction::Text); }

}  // namespace wasco

void TWascoFunctionPort::Create() {
  TIOPort::Create();
  Name = QStringLiteral("WASCO Port");
  ClearPins();
  // Index 15 is OPTO_IN_A with code 0; with function 0, a new port reads a byte from it.
  RegisterIndex = 15;
  Configure(0);
}

void TWascoFunctionPort::Configure(int32_t function) {
  Function = function;
  RebuildPins(*this, [&] {
    // An unknown function gives a port with only the clock pin.
    if (function >= 0 && size_t(function) < std::size(wasco::kFunctions)) {
      const wasco::TFunction& f = wasco::kFunctions[function];
      AddNumberedPins(*this, f.Reads ? QStringLiteral("Read Bit") : QStringLiteral("Write Bit"),
                      f.Reads ? QStringLiteral("RB") : QStringLiteral("WB"), 0, f.Pins - 1, 0, 5,
                      false);
      SetInputPort(f.Reads);
    }
    // Added last, so the clock is always the final pin, which TakeClock and TWasco::SetOutputValue
    // rely on.
    AddPin(QStringLiteral("Clock"), QStringLiteral("|CLK"), 0, 5, false).Direction = 1;
  });
}

void TWascoFunctionPort::TakeClock() {
  // Reads the last pin, the clock.
  const bool high = PinHigh(*this, Pins.size() - 1);
  if (high == LastClock) return;
  LastClock = high;
  // Only a high-to-low change marks an access. After SimStart the first level always counts as a
  // change, so a low first level also marks one.
  if (!high) FAccessDue = true;
}

void TWascoFunctionPort::SimStart() {
  // The run's first exchange brings the level the circuit holds at the start, whatever the
  // order in which its components start.
  LastClock.reset();
  FAccessDue = false;
  TIOPort::SimStart();
}

void TWascoFunctionPort::MachEsJetzt() {
  // Each falling edge gives at most one access, however many exchanges follow it.
  if (!FAccessDue) return;
  FAccessDue = false;
  const uint16_t handle = wasco::BoardHandle(BaseAddress);
  // Without the library or an opened board, the edge is used up and nothing is accessed.
  if (!wasco::Loaded() || handle == 0) return;
  const uint16_t code = wasco::PortCode(RegisterIndex);
  switch (Function) {
    // Byte reads keep only the low 8 bits.
    case 0: SetBits16(uint16_t(wasco::inportB(handle, code) & 0xFF)); break;
    case 1: SetBits16(uint16_t(wasco::inportW(handle, code))); break;
    case 2: SetBits32(wasco::inportD(handle, code)); break;
    case 3: wasco::outportB(handle, code, GetBits16()); break;
    case 4: wasco::outportW(handle, code, GetBits16()); break;
    case 5: wasco::outportD(handle, code, GetBits32()); break;
    default: break;
  }
}

void TWasco::Create() {
  TIOInterface::Create();
  wasco::Load();
  Name = QStringLiteral("WASCO PCI PORT");
  // Replaces the device's ports with a single TWascoFunctionPort.
  ReplacePorts<TWascoFunctionPort>(*this);
}

bool TWasco::EnsureLibrary() {
  if (wasco::Load()) return true;
  ShowDriverMissing(QStringLiteral("Wasco"));
  return false;
}

// The clock is the last output: the port takes its edge as the value arrives.
void TWasco::SetOutputValue(int32_t index, Extended value) {
  TIOInterface::SetOutputValue(index, value);
  if (index == OutputPinCount - 1) Port().TakeClock();
}

void TWasco::SimStart() {
  TIOInterface::SimStart();
  // The port takes the board number before the board opens, so its handle lookup finds the slot
  // that OpenBoard fills.
  PropagateBaseAddress();
  // A board that fails to open leaves its handle 0 and the port idle.
  if (EnsureLibrary()) wasco::OpenBoard(BaseAddress);
}

int32_t TWasco::ShowConfigDialog() {
  EnsureLibrary();
  // The board list is indexed by board number, with entry 0 meaning none.
  FBoard.Prepare(wasco::BoardList(), BaseAddressValue,
                 QStringLiteral("Board #") + QString::number(BaseAddressValue));
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  // Function and index are edited as copies and applied only when the dialog returns 1; any other
  // result leaves the port as it was.
  int32_t function = Port().Function;
  int32_t index = Port().RegisterIndex;
  if (TDefault_Dlg* dialog = PropDialog()) {
    TPropScrollbox& rows = *dialog->Props;
    rows.AddComboProp(QStringLiteral("Board"), FBoard.Index, 200, FBoard.Items);
    PinsRow(rows.AddComboProp(Translate(QStringLiteral("Funktion")), function, 200,
                              wasco::FunctionNames()));
    rows.AddComboProp(QStringLiteral("Port"), index, 200, wasco::RegisterNames());
  }
  const int32_t result = TIOInterface::ShowConfigDialog();
  if (result == 1) {
    Port().Configure(function);
    Port().RegisterIndex = index;
    RebuildPinList();
  }
  return result;
}

void TWasco::SetKonfigData() {
  TIOInterface::SetKonfigData();
  // A board picked in the dialog replaces BaseAddress; without one, the current address stays.
  CompletePorts(*this, uint16_t(FBoard.Taken().value_or(BaseAddress)));
}

void TWasco::writeToStream(TStream& stream, TWriter& writer) {
  TIOInterface::writeToStream(stream, writer);
  // Written after the base data and read back in the same order by readFromStream.
  writer.WriteInteger(Port().Function);
  writer.WriteInteger(Port().RegisterIndex);
}

void TWasco::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  // Configure rebuilds the pins for the stored function before the device's pin list is rebuilt.
  Port().Configure(reader.ReadInteger());
  Port().RegisterIndex = reader.ReadInteger();
  RebuildPinList();
}
