#pragma once
// A serial module's device in a circuit on COM 5, a simulated line: the test reads what the
// device sent (across the closing and reopening of its port), feeds what the module answers
// and checks the line settings the device chose (a pty would ignore them). Waits step the
// bench's manual clock; Passes counts the nested cycles they run. The bench made last opens
// the simulated lines while it lives.
#include <gtest/gtest.h>

#include <QDir>
#include <utility>

#include "io/serial_device.h"
#include "platform/ini_file.h"
#include "platform/serial_line.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/device_harness.h"
#include "tests/support/temp_exe_dir.h"

inline QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// The line settings a module's device chose (8 data bits, always).
inline void ExpectLine(TSimulatedLine& line, uint32_t baud, TLineParity parity,
                       TLineStopBits stop) {
  EXPECT_EQ(line.Settings.BaudRate, baud);
  EXPECT_EQ(line.Settings.DataBits, 8);
  EXPECT_EQ(line.Settings.Parity, parity);
  EXPECT_EQ(line.Settings.StopBits, stop);
}

// The fischertechnik interface alone and with its extension: the size of a command, the
// input bytes of an answer and the device input of EX (EY follows it).
struct TFTDevice {
  const char* Name;
  int CommandSize;
  QByteArray Inputs;
  int EX;

  // What the interface answers to the commands: the input bytes, then 256 (25 %) for EX or
  // 512 (50 %) for EY, which 0xC9 and 0xCA ask for.
  QByteArray Answers(const QByteArray& commands) const {
    QByteArray answers;
    for (qsizetype i = 0; i + CommandSize <= commands.size(); i += CommandSize) {
      const uint8_t command = uint8_t(commands[i]);
      answers += Inputs + (command == 0xC9 || command == 0xCA ? Hex("0200") : Hex("0100"));
    }
    return answers;
  }
};
inline const TFTDevice FTDevices[] = {{"TFT_Intelligent", 2, Hex("00"), 8},
                                      {"TFT_IntelligentExtension", 3, Hex("0000"), 16}};

// A simulated line that also appends what it sent to a log that outlives it.
template <class TLine>
class TLoggingLine : public TLine {
 public:
  int32_t Write(const char* data, int32_t count) override {
    const int32_t n = TLine::Write(data, count);
    if (n > 0 && Log) Log->append(data, n);
    return n;
  }
  QByteArray* Log = nullptr;
};

template <class TLine = TSimulatedLine>
class TModuleBench {
 public:
  // A new device of that class, given to the harness after set(device) and the COM number.
  TModuleBench(const QString& deviceClass,
               const std::function<void(TIOInterface&)>& set = nullptr, int com = 5)
      : Harness(deviceClass) {
    SerialLineFactory = [this](const QString& path) -> std::unique_ptr<TSerialLine> {
      if (!path.startsWith(QStringLiteral("sim:"))) return nullptr;
      auto line = std::make_unique<TLoggingLine<TLine>>();
      line->Log = &FSent;
      Last = line.get();
      return line;
    };
    QDir(Exe.Path()).mkdir(QStringLiteral("Settings"));
    TIniFile ini(Exe.Path(QStringLiteral("Settings/SerialPorts.ini")));
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM5"), QStringLiteral("sim:5"));
    EXPECT_TRUE(ini.UpdateFile());
    auto device = NewDevice(deviceClass);
    if (set) set(*device);
    dynamic_cast<TSerialInterface&>(*device).SetComNumber(com);
    Harness.Hardware().AttachDevice(std::move(device));
  }
  ~TModuleBench() {
    if (Harness.Bench.Running()) Harness.Stop();
    FreeSerialPorts();
    SerialLineFactory = nullptr;
  }

  template <class T>
  T& Device() {
    return Harness.DeviceAs<T>();
  }
  void Start() {
    Harness.Start();
    const std::function<void()> step = Harness.Device().OnWait;
    Harness.Hardware().SetWaitCallback([this, step] {
      ++Passes;
      step();
    });
  }
  void Stop() { Harness.Stop(); }
  void Exchange(int n = 1) { Harness.Exchange(n); }
  // Inputs first .. first+count-1 of the component (the device's outputs) take value's bits.
  void Outputs(int first, int count, uint32_t value) { Harness.Bench.SetBits(first, count, value); }
  Extended In(int i) { return Harness.DeviceInput(i); }
  // The device inputs first .. first+count-1 as bits.
  uint32_t InBits(int first, int count) {
    uint32_t bits = 0;
    for (int k = 0; k < count; ++k)
      if (In(first + k) > 2.5L) bits |= 1u << k;
    return bits;
  }

  // The line opened last.
  TLine& Line() {
    if (!Last) throw std::logic_error("no line was opened");
    return *Last;
  }
  // What the device sent since the last call.
  QByteArray Sent() { return std::exchange(FSent, QByteArray()); }
  void Feed(const QByteArray& bytes) { Line().Feed(bytes); }
  static void Advance(int64_t ms) { TComponentBench::Advance(ms); }

  bool Registered = (RegisterDriverTestClasses(), true);
  TTempExeDir Exe;
  TLine* Last = nullptr;
  QByteArray FSent;
  TDeviceHarness Harness;
  int Passes = 0;
};
