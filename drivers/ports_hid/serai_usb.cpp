/*
 * Drives a USB data-acquisition module with an onboard 8051 that runs firmware sent at each
 * opening. Create builds four ports in a fixed order (eight analogue inputs, two Port A lines,
 * three Port B lines and eight Port C lines) and indexes them as 0..3 everywhere else. Port C's
 * direction is one flag: SetPortCDirection stores it, flips port 3 and swaps firmware records 0
 * and 10 for the matching variant. Opened assembles the records into a memory image and downloads
 * it with the CPU held in reset. MachEsJetzt then reads results and pin states from fixed
 * addresses.
 */
#include "drivers/ports_hid/serai_usb.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "platform/clock.h"

namespace {

// The 8051's reset register, where the A/D results lie, where the port pins read, and where
// the firmware takes Port C's output byte from.
constexpr uint16_t kCpuReset = 0x7F92, kResults = 0x0200, kPins = 0x7F99, kPortCByte = 0x0210;

// Record 0 (entry and start-up code, which sets Port C's output enable) and record 10 (the end
// of the main loop's pass, which copies the byte at 0210h to Port C when it is an output) come
// in two variants; records 1 .. 9, the conversion loop, are placeholders of the right layout.
const char* const kRecord0[2] = {
    ":1800000012001212000B12008480FB907F9E7400F022907F9D7407F053",
    ":1800000012001212000B12008480FB907F9E74FFF022907F9D7407F053"};
// Index 0 of each pair is for Port C as input and index 1 for output, the same indexes
// SetPortCDirection uses with its bool.
const char* const kRecord10[2] = {":0A00F00022000000000000000000E4",
                                  ":0A00F000900210E0907F98F02200CB"};
// Records 0 and 10 sit at indexes 0 and 10, the positions that SetPortCDirection overwrites in
// Firmware.
const char* const kFirmware[] = {
    kRecord0[0],
    ":18001800000000000000000000000000000000000000000000000000D0",
    ":18003000000000000000000000000000000000000000000000000000B8",
    ":18004800000000000000000000000000000000000000000000000000A0",
    ":1800600000000000000000000000000000000000000000000000000088",
    ":1800780000000000000000000000000000000000000000000000000070",
    ":1800900000000000000000000000000000000000000000000000000058",
    ":1800A80000000000000000000000000000000000000000000000000040",
    ":1800C00000000000000000000000000000000000000000000000000028",
    ":1800D80000000000000000000000000000000000000000000000000010",
    kRecord10[0],
    ":00000001FF",
};
// Bytes at or above this address are left out of the image.
constexpr int32_t kImageSize = 401;

// from is 1-based, as in the record text. For example, HexAt(r, 4, 4) reads the four characters
// after the length field.
int32_t HexAt(const QString& record, int32_t from, int32_t digits) {
  return record.mid(from - 1, digits).toInt(nullptr, 16);
}

}  // namespace

void TSerai812_USB::Create() {
  TDeviceKeyInterface::Create();
  for (const char* record : kFirmware) Firmware << QString::fromLatin1(record);
  auto add = [this](const QString& name) -> TIOPort& {
    TIOPort& port = AddPort<TIOPort>(*this);
    port.Name = name;
    return port;
  };
  TIOPort& analog = add(Lang3("Analogeingänge", "Analogue inputs", "Entrées analogiques"));
  const QString analogText = Lang3("Analog ", "Analogue ", "Analogique ");
  for (int n = 0; n < 8; ++n) {
    TPin& pin = analog.AddPin(analogText + QStringLiteral("%1 (S1-%2)").arg(n).arg(n + 1),
                              QStringLiteral("An%1").arg(n), 0, 4.095L, false);
    // The raw range 0..4095 maps onto 0..4.095 V, so each count is one millivolt of the pin's
    // range.
    pin.RawMax = 4095;
  }
  TIOPort& a = add(QStringLiteral("Port A"));
  for (int bit : {4, 5})
    a.AddPin(QStringLiteral("Port A-Bit %1 (S2-%2)").arg(bit).arg(bit + 7),
             QStringLiteral("PA%1").arg(bit), 0, 5, false);
  TIOPort& b = add(QStringLiteral("Port B"));
  for (int bit : {5, 6, 7})
    b.AddPin(QStringLiteral("Port B-Bit %1 (S2-%2)").arg(bit).arg(bit + 1),
             QStringLiteral("PB%1").arg(bit), 0, 5, false);
  TIOPort& c = add(QStringLiteral("Port C"));
  for (int n = 0; n < 8; ++n)
    c.AddPin(QStringLiteral("Port C-Bit %1 (S3-%2)").arg(n).arg(n + 1), QStringLiteral("PC%1").arg(n),
             0, 5, false);
  // Only the analogue, A and B ports are fixed as inputs; Port C is set just below.
  for (size_t i = 0; i < 3; ++i) Port(i).SetInputPort(true);
  Name = QStringLiteral("SERAI 8/12 USB");
  // This must come after Port C is created, since it works on Port(3) and on Firmware indexes 0
  // and 10.
  SetPortCDirection(false);
}

void TSerai812_USB::SetPortCDirection(bool output) {
  PortCOutput = output;
  Port(3).SetInputPort(!output);
  RebuildPinList();
  Firmware[0] = QString::fromLatin1(kRecord0[output]);
  Firmware[10] = QString::fromLatin1(kRecord10[output]);
}

QByteArray TSerai812_USB::FirmwareImage() const {
  QByteArray image(kImageSize, '\0');
  // This stays -1 when no record places a byte, and then left(0) gives an empty image.
  int32_t highest = -1;
  for (const QString& record : Firmware) {
    const int32_t length = HexAt(record, 2, 2);
    const int32_t address = HexAt(record, 4, 4);
    // Data starts at character 10, two characters per byte. For example, a record of length 3 at
    // address 16 fills image[16..18].
    for (int32_t i = 0; i < length && address + i < kImageSize; ++i) {
      image[address + i] = char(HexAt(record, 10 + 2 * i, 2));
      highest = std::max(highest, address + i);
    }
    // A zero-length record ends the image, and any records after it are ignored.
    if (length == 0) break;
  }
  return image.left(highest + 1);
}

// Combo index 1 means output, and TakeRows reads it back the same way.
void TSerai812_USB::PrepareRows() { PortCDirection = PortCOutput ? 1 : 0; }

void TSerai812_USB::AddRows(TPropScrollbox& props) {
  AddModuleRow(props);
  PinsRow(props.AddComboProp(QStringLiteral("Port C"), PortCDirection, 130, DirectionItems()));
}

void TSerai812_USB::TakeRows() { SetPortCDirection(PortCDirection == 1); }

void TSerai812_USB::writeToStream(TStream& stream, TWriter& writer) {
  TDeviceKeyInterface::writeToStream(stream, writer);
  writer.WriteBoolean(PortCOutput);
}

void TSerai812_USB::readFromStream(TStream& stream, TReader& reader) {
  TDeviceKeyInterface::readFromStream(stream, reader);
  SetPortCDirection(reader.ReadBoolean());
  RebuildPinList();
}

void TSerai812_USB::Opened() {
  // -1 so that the first pass after opening writes Port C's byte even if it equals the previous
  // one.
  LastPortC = -1;
  if (!Link) return;
  // The CPU is held in reset while the image loads and released only afterwards, so it never runs
  // a half-written program.
  Link->WriteMemory(kCpuReset, 1);
  const QByteArray image = FirmwareImage();
  Link->Download(reinterpret_cast<const uint8_t*>(image.constData()), int32_t(image.size()));
  Link->WriteMemory(kCpuReset, 0);
}

void TSerai812_USB::Closing() {
  if (Link) Link->WriteMemory(kCpuReset, 1);
}

void TSerai812_USB::MachEsJetzt() {
  const uint32_t now = GetTickCount();
  // Polls at most once per tick value; a second call within the same tick returns at once.
  if (BaseAddress == 0 || now == LastTick || !Link) return;
  LastTick = now;
  uint8_t* r = FReadBuffer;
  Link->ReadMemory(kResults, r, 16);
  for (size_t i = 0; i < 8; ++i)
    if (TPin* pin = PinAt(Port(0), i)) pin->SetFromRaw(uint16_t(r[2 * i] * 16 + (r[2 * i + 1] & 0x0F)));
  Link->ReadMemory(kPins, r, 3);
  const uint8_t portA = r[0], portB = r[1], portC = r[2];
  if (PortCOutput) {
    const uint16_t mask = Port(3).GetBits16();
    // The byte is written only when it changes, saving a USB write on most passes.
    if (mask != LastPortC) {
      Link->WriteMemory(kPortCByte, uint8_t(mask));
      LastPortC = mask;
    }
  } else {
    Port(3).SetBits16(portC);
  }
  SetPinDigital(Port(1), 0, portA & 0x10);
  SetPinDigital(Port(1), 1, portA & 0x20);
  // Bits 5..7 of Port B map to pins 0..2, via masks 0x20, 0x40 and 0x80.
  for (size_t i = 0; i < 3; ++i) SetPinDigital(Port(2), i, portB & (0x20 << i));
}
