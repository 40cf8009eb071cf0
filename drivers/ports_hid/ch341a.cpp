/*
 * Binds the exports of the CH341 vendor library into the pointer table Ch and runs one of its
 * operations per clock edge. TCH341A owns a single parameter port of twelve pins. SimStart loads
 * the library and opens the chip numbered by BaseAddress, sharing one open among the devices on
 * the same chip. MachEsJetzt watches the clock pin, and on each falling edge Run dispatches
 * FunctionIndex to the library call. Run takes its arguments from the w pins and the "$w" text,
 * fills the r pins and "$r", and the outcome sets "ERR".
 */
#include "drivers/ports_hid/ch341a.h"

#include <algorithm>
#include <cstring>

#include "core/language.h"
#include "drivers/pin_access.h"
#include "platform/dynlib.h"

namespace {

// These are the positions of the parameter pins, in the row order of TCH341APort::Create. The pins
// up to clk are written by the circuit; those from ra on are results.
enum TCh341aPin : size_t { wa, wb, wc, wd, sw, clk, ra, rb, rc, rd, sr, err };

using TWriteCall = int32_t (*)(int32_t, const char*, int32_t*);
using TReadCall = int32_t (*)(int32_t, uint8_t*, int32_t*);
using TWordCall = int32_t (*)(int32_t, uint32_t*);
using TStreamCall = int32_t (*)(int32_t, int32_t, int32_t, uint8_t*);

// These pointers are filled in by export name when CH341Library loads, and they stay null until
// then.
struct {
  int32_t (*OpenDevice)(int32_t device) = nullptr;
  void (*CloseDevice)(int32_t device) = nullptr;
  TWriteCall MemWriteAddr0 = nullptr, MemWriteAddr1 = nullptr;
  TReadCall MemReadAddr0 = nullptr, MemReadAddr1 = nullptr;
  TReadCall EppReadData = nullptr;
  TWriteCall EppWriteData = nullptr;
  TReadCall EppReadAddr = nullptr;
  TWriteCall EppWriteAddr = nullptr;
  int32_t (*EppSetAddr)(int32_t device, int32_t address) = nullptr;
  TWordCall GetStatus = nullptr, GetInput = nullptr;
  int32_t (*SetOutput)(int32_t device, int32_t enable, int32_t direction, int32_t data) = nullptr;
  int32_t (*Set_D5_D0)(int32_t device, int32_t direction, int32_t data) = nullptr;
  int32_t (*StreamI2C)(int32_t device, int32_t writeCount, const char* write, int32_t readCount,
                       uint8_t* read) = nullptr;
  int32_t (*ReadI2C)(int32_t device, int32_t chip, int32_t address, uint8_t* byte) = nullptr;
  int32_t (*WriteI2C)(int32_t device, int32_t chip, int32_t address, int32_t byte) = nullptr;
  int32_t (*ReadEEPROM)(int32_t device, int32_t type, int32_t address, int32_t length,
                        uint8_t* buffer) = nullptr;
  int32_t (*WriteEEPROM)(int32_t device, int32_t type, int32_t address, int32_t length,
                         const char* buffer) = nullptr;
  int32_t (*SetStream)(int32_t device, int32_t mode) = nullptr;
  int32_t (*BitStreamSPI)(int32_t device, int32_t length, uint8_t* buffer) = nullptr;
  TStreamCall StreamSPI4 = nullptr, StreamSPI3 = nullptr;
} Ch;

// Only asks whether the library is loaded, unlike CheckLibrary, which also tries the load and
// reports a failure.
bool Loaded() { return CH341Library().Loaded(); }

// A count from 0 to 1001 fits; -1 or 1002 does not.
bool InBuffer(int64_t count) { return count >= 0 && count <= int64_t(TCH341A::kBufferSize); }

}  // namespace

// The library object is built on the first call, with its table of export names and the Ch fields
// they fill; Load does the binding.
TVendorLibrary& CH341Library() {
  static TVendorLibrary library(QStringLiteral("CH341DLL.dll"),
                                {{"CH341OpenDevice", &Ch.OpenDevice},
                                 {"CH341CloseDevice", &Ch.CloseDevice},
                                 {"CH341MemWriteAddr0", &Ch.MemWriteAddr0},
                                 {"CH341MemWriteAddr1", &Ch.MemWriteAddr1},
                                 {"CH341MemReadAddr0", &Ch.MemReadAddr0},
                                 {"CH341MemReadAddr1", &Ch.MemReadAddr1},
                                 {"CH341EppReadData", &Ch.EppReadData},
                                 {"CH341EppWriteData", &Ch.EppWriteData},
                                 {"CH341EppReadAddr", &Ch.EppReadAddr},
                                 {"CH341EppWriteAddr", &Ch.EppWriteAddr},
                                 {"CH341EppSetAddr", &Ch.EppSetAddr},
                                 {"CH341GetStatus", &Ch.GetStatus},
                                 {"CH341GetInput", &Ch.GetInput},
                                 {"CH341SetOutput", &Ch.SetOutput},
                                 {"CH341Set_D5_D0", &Ch.Set_D5_D0},
                                 {"CH341StreamI2C", &Ch.StreamI2C},
                                 {"CH341ReadI2C", &Ch.ReadI2C},
                                 {"CH341WriteI2C", &Ch.WriteI2C},
                                 {"CH341ReadEEPROM", &Ch.ReadEEPROM},
                                 {"CH341WriteEEPROM", &Ch.WriteEEPROM},
                                 {"CH341SetStream", &Ch.SetStream},
                                 {"CH341BitStreamSPI", &Ch.BitStreamSPI},
                                 {"CH341StreamSPI4", &Ch.StreamSPI4},
                                 {"CH341StreamSPI3", &Ch.StreamSPI3}});
  return library;
}

// A function's index in this list is FunctionIndex, and Run's cases follow the same order, from 0
// for MemWriteAddr0 to 21 for StreamSPI3.
const QStringList& CH341FunctionList() {
  static const QStringList list{
      "MemWriteAddr0", "MemWriteAddr1", "MemReadAddr0", "MemReadAddr1", "EPPWriteData",
      "EPPWriteAddr",  "EPPReadData",   "EPPReadAddr",  "EPPSetAddr",   "GetStatus",
      "GetInput",      "SetOutput",     "Set_D5_D0",    "StreamI2C",    "ReadI2C",
      "WriteI2C",      "ReadEEPROM",    "WriteEEPROM",  "SetStream",    "BitStreamSPI",
      "StreamSPI4",    "StreamSPI3"};
  return list;
}

// Each row is {pin name, description}; AddPin takes the description first.
void TCH341APort::Create() {
  TIOPort::Create();
  Name = Translate(QStringLiteral("Parameter"));
  static const char* const rows[][2] = {{"wa", "wa"},   {"wb", "wb"},    {"wc", "wc"},
                                        {"wd", "wd"},   {"$w", "$w1"},   {"|CLK", "Clock"},
                                        {"ra", "ra"},   {"rb", "rb"},    {"rc", "rc"},
                                        {"rd", "rd"},   {"$r", "$r1"},   {"ERR", "Error"}};
  // The six argument pins, wa through |CLK, get Direction 1, and the six result pins get 0.
  for (size_t i = 0; i < std::size(rows); ++i)
    AddPin(QString::fromLatin1(rows[i][1]), QString::fromLatin1(rows[i][0]), 0, 5, false)
        .Direction = i <= clk ? 1 : 0;
}

// The result of this load is not used; the dialog and the start call CheckLibrary again.
void TCH341A::Create() {
  TIOInterface::Create();
  CH341Library().Load();
  Name = QStringLiteral("CH341A");
  ParamPort = &AddPort<TCH341APort>(*this);
  RebuildPinList();
}

namespace {

// The chips the running devices opened: two devices on one chip share its open.
TRunShare<int32_t>& OpenedChips() {
  // One table for all devices, so that two devices on the same chip number share its open.
  static TRunShare<int32_t> chips;
  return chips;
}

}  // namespace

bool TCH341A::CheckLibrary() {
  if (CH341Library().Load()) return true;
  ShowDriverMissing(QStringLiteral("CH341A"));
  return false;
}

// The chip number row, from 0 to HighestBaseAddress, and the operation list bound to
// FunctionIndex.
void TCH341A::AddRows(TPropScrollbox& props) {
  props.AddSpinProp(Translate(QStringLiteral("Gerät")), BaseAddressValue, 60,
                    HighestBaseAddress(), 0);
  props.AddComboProp(Translate(QStringLiteral("Funktion")), FunctionIndex, 250,
                     CH341FunctionList());
}

int32_t TCH341A::ShowConfigDialog() {
  // The notice is only informative: the dialog opens even without the library.
  CheckLibrary();
  return TIOInterface::ShowConfigDialog();
}

void TCH341A::SimStart() {
  if (!CheckLibrary()) return;
  // Join is true only for the device that takes the chip's open, so OpenDevice runs once per chip
  // number.
  if (FOpened.Join(OpenedChips(), BaseAddress)) Ch.OpenDevice(BaseAddress);
  TIOInterface::SimStart();
}

void TCH341A::SimStop() {
  if (!Loaded()) return;
  TIOInterface::SimStop();
  // Leave gives back this device's share, and the callback closes the chip along the sharing kept
  // in OpenedChips.
  FOpened.Leave([](int32_t device) { Ch.CloseDevice(device); });
}

void TCH341A::MachEsJetzt() {
  if (!Loaded() || !Running) return;
  TPin* clock = PinAt(*ParamPort, clk);
  if (!clock) return;
  const bool high = clock->IsHigh();
  // LastLevel stores the clock's last level, so only a change passes: levels 0, 5, 5, 0 lead to
  // one run, at the final 0.
  if (high == clock->LastLevel) return;
  clock->LastLevel = high;
  if (high) return;
  // ERR goes high when the operation failed or was refused before any call.
  SetPinDigital(*ParamPort, err, !Run());
}

const char* TCH341A::Text() {
  // The buffer is zeroed first, and at most 1000 bytes are copied in, so a 1500-character "$w" is
  // cut to 1000 bytes with a zero after them.
  FSend.fill(0);
  const TPin* pin = PinAt(*ParamPort, sw);
  if (pin) {
    const QByteArray bytes = pin->StringValue.toLatin1();
    std::memcpy(FSend.data(), bytes.constData(),
                std::min(size_t(bytes.size()), kBufferSize - 1));
  }
  return FSend.data();
}

void TCH341A::SetReadText(int64_t count) {
  // The count is clamped to the buffer: -5 gives an empty "$r", and 2000 gives all 1001 bytes,
  // zero bytes included.
  const size_t n = size_t(std::clamp<int64_t>(count, 0, kBufferSize));
  if (TPin* pin = PinAt(*ParamPort, sr))
    pin->StringValue = QString::fromLatin1(reinterpret_cast<const char*>(FBuffer.data()),
                                           qsizetype(n));
}

void TCH341A::SetStatusWord(uint32_t word) {
  // Byte k goes to pin ra + k, with the low byte first. For 0x00AB00FF, ra = 255, rb = 0, rc =
  // 171, rd = 0, and "$r" = "00AB00FF".
  for (size_t k = 0; k < 4; ++k) SetPinValue(*ParamPort, ra + k, (word >> (8 * k)) & 0xFF);
  if (TPin* pin = PinAt(*ParamPort, sr))
    pin->StringValue = QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0')).toUpper();
}

bool TCH341A::Run() {
  const auto arg = [this](size_t i) {
    const TPin* pin = PinAt(*ParamPort, i);
    // Missing pins count as 0, and present ones as their rounded value.
    return pin ? pin->RoundValue() : int64_t(0);
  };
  const int64_t a = arg(wa), b = arg(wb), c = arg(wc);
  // a8 is the low byte of wa, used as the chip or EEPROM type argument.
  const auto a32 = int32_t(a), b32 = int32_t(b), c32 = int32_t(c), a8 = int32_t(a & 0xFF);
  const int32_t device = ParamPort->BaseAddress;
  // The buffer is zeroed so that bytes the library leaves untouched read as zero in "$r".
  FBuffer.fill(0);
  // For the memory and EPP calls, n goes in as the length wa and comes back as the length the
  // library reports, which SetReadText uses.
  int32_t n = a32;
  uint32_t word = 0;
  int32_t result = 0;
  // Every count a transfer takes from the pins must fit the buffer.
  const auto fits = [](std::initializer_list<int64_t> counts) {
    return std::all_of(counts.begin(), counts.end(), InBuffer);
  };
  switch (FunctionIndex) {
    case 0: case 1: case 4: case 5: {
      if (!fits({a})) return false;
      const TWriteCall call = FunctionIndex == 0   ? Ch.MemWriteAddr0
                              : FunctionIndex == 1 ? Ch.MemWriteAddr1
                              : FunctionIndex == 4 ? Ch.EppWriteData
                                                   : Ch.EppWriteAddr;
      result = call(device, Text(), &n);
      break;
    }
    case 2: case 3: case 6: case 7: {
      if (!fits({a})) return false;
      const TReadCall call = FunctionIndex == 2   ? Ch.MemReadAddr0
                             : FunctionIndex == 3 ? Ch.MemReadAddr1
                             : FunctionIndex == 6 ? Ch.EppReadData
                                                  : Ch.EppReadAddr;
      result = call(device, FBuffer.data(), &n);
      SetReadText(n);
      break;
    }
    case 8: result = Ch.EppSetAddr(device, a32); break;
    case 9: case 10:
      result = (FunctionIndex == 9 ? Ch.GetStatus : Ch.GetInput)(device, &word);
      SetStatusWord(word);
      break;
    case 11: result = Ch.SetOutput(device, a32, b32, c32); break;
    case 12: result = Ch.Set_D5_D0(device, a32, b32); break;
    case 13:
      if (!fits({a, b})) return false;
      result = Ch.StreamI2C(device, a32, Text(), b32, FBuffer.data());
      SetReadText(b);
      break;
    case 14:
      // One byte is read into FBuffer[0], which appears both as the one-character "$r" and as the
      // value of ra.
      result = Ch.ReadI2C(device, a8, b32, FBuffer.data());
      SetReadText(1);
      SetPinValue(*ParamPort, ra, FBuffer[0]);
      break;
    case 15: result = Ch.WriteI2C(device, a8, b32, c32); break;
    case 16:
      if (!fits({c})) return false;
      result = Ch.ReadEEPROM(device, a8, b32, c32, FBuffer.data());
      SetReadText(c);
      break;
    case 17:
      if (!fits({c})) return false;
      result = Ch.WriteEEPROM(device, a8, b32, c32, Text());
      break;
    case 18: result = Ch.SetStream(device, a32); break;
    case 19:
      if (!fits({a})) return false;
      // "$w" is copied into FBuffer because the SPI bit stream is exchanged in place, so the same
      // wa bytes come back as "$r". Since wa is at most 1001, the copy stays within FSend.
      std::memcpy(FBuffer.data(), Text(), size_t(a));
      result = Ch.BitStreamSPI(device, a32, FBuffer.data());
      SetReadText(a);
      break;
    case 20: case 21:
      if (!fits({b})) return false;
      result = (FunctionIndex == 20 ? Ch.StreamSPI4 : Ch.StreamSPI3)(device, a32, b32,
                                                                    FBuffer.data());
      SetReadText(b);
      break;
    // An index outside the list runs nothing and so raises ERR.
    default: return false;
  }
  // Only the low byte of the result counts: 0x101 is success, and 0 or 0x100 is failure.
  return (result & 0xFF) == 1;
}
