#pragma once
// Runs one device the way a circuit does: a hardware component hosting a device of the given
// class on a component bench. Inputs are driven through the bench; Start() locates the device
// and starts the run, Exchange(n) runs n cycles, DeviceInput(i) reads device input i where the
// circuit sees it (the component's outputs are in reverse order).
//
//   TDeviceHarness h("TFakeCard");
//   h.Bench.SetDigital(0, true);
//   h.Start(); h.Exchange(); h.Stop();
//   EXPECT_EQ(h.DeviceInput(0), 5.0L);
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/property_dialog.h"
#include "io/hardware_component.h"
#include "platform/ini_file.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/component_bench.h"

// The bytes write puts into a fresh stream.
inline QByteArray RecordBytes(const std::function<void(TStream&, TWriter&)>& write) {
  TMemoryStream stream;
  TWriter writer(stream);
  write(stream, writer);
  return stream.Data();
}
// Reads record through read, which must take it to its end.
inline void ReadRecordToEnd(const QByteArray& record,
                            const std::function<void(TStream&, TReader&)>& read) {
  TMemoryStream stream(record);
  TReader reader(stream);
  read(stream, reader);
  EXPECT_EQ(reader.Remaining(), 0) << "record not read to its end";
}

// The device record as the hardware component writes it, after its own fields and class name.
inline QByteArray DeviceRecord(TIOInterface& device) {
  return RecordBytes([&](TStream& s, TWriter& w) { device.writeToStream(s, w); });
}
// Reads a device record into device, to its end.
inline void ReadDeviceRecord(TIOInterface& device, const QByteArray& record) {
  ReadRecordToEnd(record, [&](TStream& s, TReader& r) { device.readFromStream(s, r); });
}
// A new device of the class, read from a record to its end.
inline std::unique_ptr<TIOInterface> ReadNewDevice(const QString& deviceClass,
                                                   const QByteArray& record) {
  auto device = NewDevice(deviceClass);
  ReadDeviceRecord(*device, record);
  return device;
}

// One section of a hardware INI file in a temporary folder: devices save into it and load from
// it, and its keys read back as the file holds them (a missing key: empty text, integer -1).
class TIniSection {
 public:
  explicit TIniSection(const QString& section) : FSection(section) {}
  void Save(TIOInterface& device) { device.SaveToIni(FIni, FSection); }
  // From this section, or from another one of the same file.
  void Load(TIOInterface& device) { Load(device, FSection); }
  void Load(TIOInterface& device, const QString& section) { device.LoadFromIni(FIni, section); }
  QString Text(const char* key) const {
    return FIni.ReadString(FSection, QString::fromLatin1(key), {});
  }
  int32_t Integer(const char* key) const {
    return FIni.ReadInteger(FSection, QString::fromLatin1(key), -1);
  }
  void Write(const char* key, const QString& value) {
    FIni.WriteString(FSection, QString::fromLatin1(key), value);
  }

 private:
  QTemporaryDir FDir;
  QString FSection;
  TIniFile FIni{FDir.filePath(QStringLiteral("hw.ini"))};
};

class TDeviceHarness {
 public:
  explicit TDeviceHarness(const QString& deviceClass) : Bench(NewHardware(deviceClass)) {}

  TComponentBench Bench;
  TBTHardware& Hardware() { return Bench.As<TBTHardware>(); }
  TIOInterface& Device() { return *Hardware().Device; }
  // Whether the component has that many inputs (the device's outputs) and outputs (its inputs).
  ::testing::AssertionResult HasPins(int32_t inputs, int32_t outputs) {
    const int32_t in = Hardware().InputCount, out = Hardware().OutputCount;
    if (in == inputs && out == outputs) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << in << " inputs and " << out << " outputs, not " << inputs << " and " << outputs;
  }
  // The component takes the device's pins again after a test changed its ports.
  void Relook() {
    Device().RebuildPinList();
    Hardware().AttachDevice(std::move(Hardware().Device));
  }
  // Puts the device at a base address, its ports with it.
  void SetBase(uint16_t base) {
    Device().BaseAddress = base;
    Device().PropagateBaseAddress();
  }
  template <class T>
  T& DeviceAs() {
    auto* d = dynamic_cast<T*>(Hardware().Device.get());
    EXPECT_NE(d, nullptr) << "device of another class";
    return *d;
  }

  // The run's wait callback, unless the test set one, moves the bench's clock 1 ms per pass, as
  // a nested cycle would take time: a positive WaitMs ends. A test may replace it.
  void Start() {
    Hardware().LocateDevice();
    Bench.Start();
    if (!Device().OnWait) Hardware().SetWaitCallback([] { TComponentBench::Advance(1); });
  }
  void Exchange(int32_t n = 1) { Bench.Step(n); }
  void Stop() { Bench.Stop(); }
  Extended DeviceInput(int32_t i) { return Bench.Out(Hardware().OutputCount - 1 - i); }
  // Drives the component input that feeds output pin `pin` of port `port`.
  TComponentBench& SetPin(size_t port, size_t pin, Extended value) {
    const auto& proxies = Device().Pins;
    for (int32_t i = 0; i < Device().OutputPinCount; ++i)
      if (proxies[size_t(i)]->PortIndex == int32_t(port) &&
          proxies[size_t(i)]->PinIndex == int32_t(pin))
        return Bench.Set(i, value);
    ADD_FAILURE() << "no output pin " << pin << " in port " << port;
    return Bench;
  }
  // The value of a port's pin as the device holds it.
  Extended PortPin(size_t port, size_t pin) { return Device().Ports[port]->Pins[pin]->Value; }

  // A new hardware component read back from this one's record (the sheet's class name first).
  std::unique_ptr<TBTHardware> RoundTrip() {
    const QByteArray record = Bench.Record();
    auto copy = TBTHardware::CreateFor(QStringLiteral("TBTHardware"));
    TMemoryStream stream(record);
    TReader reader(stream);
    copy->ReadData(stream, reader, CurrentFormatVersion);
    EXPECT_EQ(reader.Remaining(), 0) << "record not read to its end";
    return copy;
  }

  // The device's selection keys written to an INI file and read into other.
  void CopyIni(TIOInterface& other) {
    TIniSection ini(QStringLiteral("1.HW1"));
    ini.Save(Device());
    ini.Load(other);
  }

  // Opens the component's dialog; act works on the open dialog and must close it.
  int32_t Configure(const std::function<void(TDefault_Dlg*)>& act) {
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) { act(d); });
    const int32_t result = Hardware().EditProperties();
    EXPECT_TRUE(*shown) << "the dialog never showed";
    return result;
  }

 private:
  static std::unique_ptr<TBauteil> NewHardware(const QString& deviceClass) {
    auto hw = TBTHardware::CreateFor(QStringLiteral("TBTHardware"));
    auto device = NewDevice(deviceClass);
    if (!device) {
      ADD_FAILURE() << "device class " << deviceClass.toStdString() << " not registered";
      return nullptr;
    }
    hw->AttachDevice(std::move(device));
    return hw;
  }
};
