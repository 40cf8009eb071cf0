#pragma once
// A serial module's device in a circuit on COM 5, a simulated line that sends at its rate on the
// bench's manual clock: the test reads what left the line (across the closing and reopening of
// its port; what a purge or a close dropped first never arrives), feeds what the module answers
// or lets a module model answer each request as it arrives, and checks the line settings the
// device chose (a pty would ignore them). Each exchange first lets the line send what it holds,
// as time passes between cycles. Waits step the clock; Passes counts the nested cycles they run.
// The bench made last opens the simulated lines while it lives.
#include <gtest/gtest.h>

#include <QDir>
#include <utility>

#include "io/serial_device.h"
#include "platform/ini_file.h"
#include "platform/serial_line.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/simulated_lines.h"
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

// A line of the bench, which forgets it when the program closes and frees it.
template <class TLine>
class TBenchLine : public TLine {
 public:
  ~TBenchLine() override {
    if (*Last == this) *Last = nullptr;
  }
  TLine** Last = nullptr;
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
      auto line = std::make_unique<TBenchLine<TLine>>();
      line->Last = &Last;
      line->Paced = true;
      line->OnSent = [this, l = line.get()](const QByteArray& bytes) {
        FSent += bytes;
        if (Module) l->Feed(Module(bytes));
      };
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
  // Waits (also those of the start) count their passes and move the clock 1 ms each.
  void Start() {
    Harness.Hardware().SetWaitCallback([this] {
      ++Passes;
      TComponentBench::Advance(1);
    });
    Harness.Start();
  }
  void Stop() { Harness.Stop(); }
  void Exchange(int n = 1) {
    for (int k = 0; k < n; ++k) {
      if (Last) LetSend(*Last);
      Harness.Exchange();
    }
  }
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

  // The line opened last, while it is open.
  TLine& Line() {
    if (!Last) throw std::logic_error("no line is open");
    return *Last;
  }
  // What the device sent since the last call, once the line has sent all it holds.
  QByteArray Sent() {
    if (Last) LetSend(*Last);
    return std::exchange(FSent, QByteArray());
  }
  void Feed(const QByteArray& bytes) { Line().Feed(bytes); }
  static void Advance(int64_t ms) { TComponentBench::Advance(ms); }

  bool Registered = (RegisterDriverTestClasses(), true);
  TTempExeDir Exe;
  // A model of the module: what it answers to the bytes that just reached it.
  std::function<QByteArray(const QByteArray&)> Module;
  TLine* Last = nullptr;
  QByteArray FSent;
  TDeviceHarness Harness;
  int Passes = 0;
};
