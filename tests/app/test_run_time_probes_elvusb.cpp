// The probes of ELV's USB converters (the FTDI library's fake, each converter scripted under its
// serial number) and of the SERAI 8/12 USB (its controller's memory behind the kernel driver's
// link), for the tables over every device class during a run.
#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>
#include <optional>

#include "drivers/elv_frame.h"
#include "drivers/ports_hid/elv_usb.h"
#include "drivers/ports_hid/serai_usb.h"
#include "io/hardware_component.h"
#include "platform/ftdi_library.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"

namespace {

// --- ELV's converters behind the FTDI library ---

// Three converters of each model are connected ("UA1" .. "UA3" and so on): device k of a pair is
// placed on its model's converter k + 1, and the first one moved to the third during the run.
constexpr int kElvusbMoved = 3;

struct TElvusbModel {
  const char* Product;
  const char* Description;
  const char* Prefix;  // of the serial numbers
};
constexpr TElvusbModel kElvusbModels[] = {
    {"f068", "ELV USB-AD-Wandler", "UA"},
    {"f069", "ELV USB-DA-Wandler", "UD"},
    {"fb5f", "ELV USB-I/O-Interface", "IO"},
};

// A converter answers only on the converter the device has now, as the user set it; the other
// one it may be on answers a decoy, and what the device wrote counts only on its converter now.

// The FTDI library's fake in the program folder, afresh for each class: every model's three
// converters connected, none answering yet.
TFakeControl& ElvusbFtdi(TDeviceTableFixture& table) {
  const QString file = QStringLiteral("libftdi1.so.2");
  if (!QFileInfo::exists(table.ProgramPath(file)))
    EXPECT_TRUE(QFile::copy(QStringLiteral(KAL_FAKES_DIR "ftdi/") + file, table.ProgramPath(file)));
  TFakeControl& fake = table.FakeLibrary(file, UnloadFtdiLibrary);
  fake.Reset();
  for (const TElvusbModel& model : kElvusbModels)
    for (int i = 1; i <= kElvusbMoved; ++i)
      fake.ScriptText("ftdi_device", QStringLiteral("%1|%2|%3%4")
                                         .arg(QLatin1String(model.Product),
                                              QLatin1String(model.Description),
                                              QLatin1String(model.Prefix))
                                         .arg(i)
                                         .toLatin1()
                                         .constData());
  return fake;
}

// The serial numbers device k may be on: its own converter's, and for the first one the
// converter it is moved to.
QStringList ElvusbSerials(const char* prefix, int k) {
  QStringList serials{QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(k + 1)};
  if (k == 0) serials << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(kElvusbMoved);
  return serials;
}

// The serial number of the converter device k of `cls` has now: its position among those of
// its model.
QString ElvusbSerialOf(const QString& cls, const char* prefix, int k) {
  const TIOInterface* device = ProbedDevice(cls, k);
  return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(device ? device->BaseAddress : 0);
}

// Reading n from the converter device k has now, a decoy from the other it may be on:
// `answer` scripts a reading on a converter.
std::function<void(int, int)> ElvusbGive(const QString& cls, const char* prefix,
                                         const std::function<void(const QString&, int)>& answer) {
  return [cls, prefix, answer](int k, int n) {
    const QString now = ElvusbSerialOf(cls, prefix, k);
    for (const QString& serial : ElvusbSerials(prefix, k))
      answer(serial, serial == now ? n : ProbeDecoy(n));
  };
}

// Bytes as the fake takes and logs them: "02 31 03".
QString ElvusbHex(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

// The converter `serial` answers `request` with `answer`, in place of what it answered before.
void ElvusbAnswer(TFakeControl& fake, const QString& serial, const QByteArray& request,
                  const QByteArray& answer) {
  fake.ScriptText(("ftdi_answer:" + serial).toLatin1().constData(),
                  (ElvusbHex(request) + QLatin1Char('=') + ElvusbHex(answer)).toLatin1().constData());
}

// The data byte of the last frame written to one of `serials` that begins with `head` (STX and a
// command or channel byte), its escape undone; nullopt when none was written.
std::optional<uint8_t> ElvusbLastWritten(TFakeControl& fake, const QStringList& serials,
                                         const QByteArray& head) {
  const auto args = LastFakeCall(fake, QStringLiteral("ftdi_write_data"), {},
                                 [&](const QStringList& a) {
                                   return serials.contains(a.value(0).remove(QLatin1Char('"'))) &&
                                          a.value(1).remove(QLatin1Char('"')).startsWith(
                                              ElvusbHex(head));
                                 });
  if (!args) return std::nullopt;
  const QByteArray frame =
      QByteArray::fromHex(args->value(1).remove(QLatin1Char('"')).toLatin1());
  if (frame.size() < head.size() + 2) return std::nullopt;
  return elv_frame::AnswerData(uint8_t(frame[head.size()]), uint8_t(frame[head.size() + 1]));
}

// The first device works on the converter it was moved to, and the one it left is closed as
// often as it was opened.
bool ElvusbMovedOver(TFakeControl& fake, const char* prefix) {
  const QString left = QStringLiteral("\"%1%2\"").arg(QLatin1String(prefix)).arg(1);
  const QString taken = QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(kElvusbMoved);
  const QStringList calls = fake.Calls();
  return calls.count(QStringLiteral("ftdi_usb_open_dev(%1)").arg(left)) ==
             calls.count(QStringLiteral("ftdi_usb_close(%1)").arg(left)) &&
         LastFakeCall(fake, QStringLiteral("ftdi_write_data"), {}, [&](const QStringList& a) {
           return a.value(0) == QLatin1Char('"') + taken + QLatin1Char('"');
         });
}

// Every device opens a converter of its own through the one library, which lists them all by
// position: two devices, the first moved to another converter during the run.
TRunTimeProbe ElvusbPlaced() {
  TRunTimeProbe p;
  p.Shares = true;
  p.Row = QStringLiteral("Gerät");
  p.RowValue = kElvusbMoved;
  return p;
}

// UAD 8s on converters "UA1" and "UA2", polled channel by channel: channel 1 answers the reading
// in millivolts, the other channels 0.
TRunTimeProbe ElvusbUad8Probe(TDeviceTableFixture& table) {
  TFakeControl& fake = ElvusbFtdi(table);
  const auto request = [](int channel) { return QByteArray{"\x02"} + char('0' + channel) + '\x03'; };
  const auto millivolts = [](int mv) {
    return QByteArray{"\x02"} + QByteArray::number(mv).rightJustified(4, '0') + '\x03';
  };
  for (int i = 1; i <= kElvusbMoved; ++i)
    for (int channel = 1; channel <= 8; ++channel)
      ElvusbAnswer(fake, QStringLiteral("UA%1").arg(i), request(channel), millivolts(0));
  TRunTimeProbe p = ElvusbPlaced();
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k + 1);
    device.PropagateBaseAddress();
  };
  p.Reading = ProbedPinIndex(QStringLiteral("TUAD8"), QStringLiteral("AD0"), false);
  p.Give = ElvusbGive(QStringLiteral("TUAD8"), "UA",
                      [&fake, request, millivolts](const QString& serial, int n) {
                        ElvusbAnswer(fake, serial, request(1), millivolts(100 + n % 900));
                      });
  p.Expected = [](int n) { return Extended(100 + n % 900) / 1000.0L; };
  p.InEffect = [&fake](int) { return ElvusbMovedOver(fake, "UA"); };
  return p;
}

// UDA 7s on converters "UD1" and "UD2": channel 1's frame carries the volts in hundredths.
TRunTimeProbe ElvusbUda7Probe(TDeviceTableFixture& table) {
  TFakeControl& fake = ElvusbFtdi(table);
  TRunTimeProbe p = ElvusbPlaced();
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k + 1);
    device.PropagateBaseAddress();
  };
  p.Written = ProbedPinIndex(QStringLiteral("TUDA7"), QStringLiteral("DA0"), true);
  p.Drive = [](int n) { return Extended(20 + n) / 100.0L; };
  p.Received = [&fake](int k) -> std::optional<Extended> {
    const auto hundredths =
        ElvusbLastWritten(fake, {ElvusbSerialOf(QStringLiteral("TUDA7"), "UD", k)}, "\x02\x31");
    if (!hundredths) return std::nullopt;
    return Extended(*hundredths) / 100.0L;
  };
  p.InEffect = [&fake](int) { return ElvusbMovedOver(fake, "UD"); };
  return p;
}

// UIO88s on interfaces "IO1" and "IO2", chosen by serial number: inputs 0 .. 2 of the byte each
// answers to "I", and output 0 of the byte it is sent with "o".
TRunTimeProbe ElvusbUio88Probe(TDeviceTableFixture& table) {
  TFakeControl& fake = ElvusbFtdi(table);
  const QByteArray request("\x02I\x03");
  const auto inputs = [](int bits) {
    QByteArray frame("\x02I");
    elv_frame::AppendByte(frame, uint8_t(bits));
    return frame + '\x03';
  };
  for (int i = 1; i <= kElvusbMoved; ++i)
    ElvusbAnswer(fake, QStringLiteral("IO%1").arg(i), request, inputs(0));
  const QString cls = QStringLiteral("TUIO88");
  TRunTimeProbe p = ElvusbPlaced();
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k + 1);
    device.PropagateBaseAddress();
    dynamic_cast<TUIO88&>(device).PreferredSerial = QStringLiteral("IO%1").arg(k + 1);
  };
  p.ReadingBits = ProbedPinIndices(cls, {"DI0", "DI1", "DI2"}, false);
  p.Give = ElvusbGive(cls, "IO", [&fake, request, inputs](const QString& serial, int n) {
    ElvusbAnswer(fake, serial, request, inputs(ProbeBits(n)));
  });
  p.Expected = [](int n) { return Extended(ProbeBits(n)); };
  p.Written = ProbedPinIndex(cls, QStringLiteral("DO0"), true);
  p.Drive = ProbeLevel;
  p.Received = [&fake, cls](int k) -> std::optional<Extended> {
    const auto outputs = ElvusbLastWritten(fake, {ElvusbSerialOf(cls, "IO", k)}, "\x02o");
    if (!outputs) return std::nullopt;
    return ProbeLevel(*outputs & 1);
  };
  p.InEffect = [&fake](int) { return ElvusbMovedOver(fake, "IO"); };
  return p;
}

// --- the SERAI 8/12 USB behind its kernel driver ---

// The modules at every index: their controllers' memory, and which links are open.
struct TElvusbSeraiModules {
  std::map<int32_t, std::map<uint16_t, uint8_t>> Memory;
  std::map<int32_t, int> Open;
};

// The firmware's addresses: the first A/D result, and the byte it puts out on Port C.
constexpr uint16_t kElvusbSeraiResult = 0x0200, kElvusbSeraiPortC = 0x0210;

// What the first analogue input shows for the raw conversion.
Extended ElvusbSeraiShown(uint16_t raw) {
  std::unique_ptr<TIOInterface> device = NewDevice(QStringLiteral("TSerai812_USB"));
  TPin& pin = *device->Ports[0]->Pins[0];
  pin.SetFromRaw(raw);
  return pin.Value;
}

// The index of the pin named `pin` among the hardware component's inputs (`input`) or outputs,
// Port C an output.
int32_t ElvusbSeraiPin(const QString& pin, bool input) {
  return ProbedPinIndex(QStringLiteral("TSerai812_USB"), pin, input, [](TIOInterface& device) {
    dynamic_cast<TSerai812_USB&>(device).SetPortCDirection(true);
  });
}

// The index of the module the SERAI device has now (module 1 is index 0).
int32_t ElvusbSeraiModuleOf() {
  const TIOInterface* device = ProbedDevice(QStringLiteral("TSerai812_USB"), 0);
  return device && device->BaseAddress == 2 ? 1 : 0;
}

// A SERAI 8/12 USB on module 1, Port C an output, moved to module 2 during the run: its first
// A/D result and Port C's first line; the link to module 1 is closed.
TRunTimeProbe ElvusbSeraiProbe(TDeviceTableFixture& table) {
  auto modules = std::make_shared<TElvusbSeraiModules>();
  struct TLink : TEzUsbLink {
    TLink(std::shared_ptr<TElvusbSeraiModules> modules, int32_t index)
        : M(std::move(modules)), Index(index) {
      ++M->Open[Index];
    }
    ~TLink() override { --M->Open[Index]; }
    void WriteMemory(uint16_t address, uint8_t byte) override { M->Memory[Index][address] = byte; }
    void ReadMemory(uint16_t address, uint8_t* buffer, int32_t count) override {
      std::map<uint16_t, uint8_t>& memory = M->Memory[Index];
      for (int32_t i = 0; i < count; ++i) {
        const auto at = memory.find(uint16_t(address + i));
        buffer[i] = at == memory.end() ? 0 : at->second;
      }
    }
    void Download(const uint8_t*, int32_t) override {}
    std::shared_ptr<TElvusbSeraiModules> M;
    int32_t Index;
  };
  EzUsbBackend = [modules](int32_t index) -> std::unique_ptr<TEzUsbLink> {
    return std::make_unique<TLink>(modules, index);
  };
  table.AtTearDown([] { EzUsbBackend = nullptr; });
  TRunTimeProbe p;
  p.Place = [](TIOInterface& device, int) {
    device.BaseAddress = 1;
    device.PropagateBaseAddress();
    dynamic_cast<TSerai812_USB&>(device).SetPortCDirection(true);
  };
  p.Reading = ElvusbSeraiPin(QStringLiteral("An0"), false);
  // The conversion's high eight bits, then its low four: the reading on the module the device
  // has now, a decoy on the other.
  const auto raw = [](int n) { return uint16_t(100 + n % 3000); };
  p.Give = [modules, raw](int, int n) {
    const int32_t now = ElvusbSeraiModuleOf();
    for (const int32_t index : {0, 1}) {
      const uint16_t value = raw(index == now ? n : ProbeDecoy(n));
      modules->Memory[index][kElvusbSeraiResult] = uint8_t(value >> 4);
      modules->Memory[index][kElvusbSeraiResult + 1] = uint8_t(value & 0x0F);
    }
  };
  p.Expected = [raw](int n) { return ElvusbSeraiShown(raw(n)); };
  p.Written = ElvusbSeraiPin(QStringLiteral("PC0"), true);
  p.Drive = ProbeLevel;
  p.Received = [modules](int) -> std::optional<Extended> {
    const std::map<uint16_t, uint8_t>& memory = modules->Memory[ElvusbSeraiModuleOf()];
    const auto at = memory.find(kElvusbSeraiPortC);
    if (at == memory.end()) return std::nullopt;
    return ProbeLevel(at->second & 1);
  };
  p.Row = QStringLiteral("Gerät");
  p.RowValue = 2;
  p.InEffect = [modules](int) { return modules->Open[0] == 0 && modules->Open[1] == 1; };
  return p;
}

}  // namespace

void AddElvusbProbes(TProbeMakers& makers) {
  makers[QStringLiteral("TUAD8")] = ElvusbUad8Probe;
  makers[QStringLiteral("TUDA7")] = ElvusbUda7Probe;
  makers[QStringLiteral("TUIO88")] = ElvusbUio88Probe;
  makers[QStringLiteral("TSerai812_USB")] = ElvusbSeraiProbe;
}
