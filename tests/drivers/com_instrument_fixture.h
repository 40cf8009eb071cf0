#pragma once
// A COM-port instrument on a simulated line: COM 5 of the program is "sim:5", where the test
// feeds what the instrument sends and reads what the program sent. The line sends at its rate on
// the bench's manual clock, so that what a purge or a close drops before it left never arrives.
// Waits inside the device's exchange move the clock 1 ms per pass, as nested cycles would take
// time.
#include <gtest/gtest.h>

#include <QDir>
#include <utility>

#include "core/language.h"
#include "core/property_dialog.h"
#include "io/serial_device.h"
#include "platform/ini_file.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/simulated_lines.h"
#include "tests/support/temp_exe_dir.h"

// A simulated line that keeps what had left it when the program closed it.
struct TKeptLine : TSimulatedLine {
  void Close() override {
    Transmit();
    LastSent = Sent;
    TSimulatedLine::Close();
  }
  static inline QByteArray LastSent;
};

class ComInstrument : public SerialDriverTest {
 protected:
  void SetUp() override {
    SerialDriverTest::SetUp();
    Lines.Paced = true;
    QDir(Exe.Path()).mkdir(QStringLiteral("Settings"));
    TIniFile ini(Exe.Path(QStringLiteral("Settings/SerialPorts.ini")));
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM5"), QStringLiteral("sim:5"));
    ASSERT_TRUE(ini.UpdateFile());
  }

  // Starts the harness's device on COM 5 with every input low (an open input reads high); the
  // simulated line it opened.
  TSimulatedLine& Open(TDeviceHarness& h) {
    for (int32_t i = 0; i < h.Hardware().InputCount; ++i) h.Bench.Set(i, 0);
    dynamic_cast<TSerialInterface&>(h.Device()).SetComNumber(5);
    h.Hardware().SetWaitCallback([] { TComponentBench::Advance(1); });
    h.Start();
    EXPECT_NE(Lines.Last, nullptr) << "the device did not open its line";
    return *Lines.Last;
  }
  // What the program sent since the last call, once the line has sent all it holds.
  static QByteArray Sent(TSimulatedLine& line) {
    LetSend(line);
    return std::exchange(line.Sent, QByteArray());
  }
  // The instrument answers the next command ending in CR with text while the device waits for
  // it, over two exchanges: what the program sent meanwhile.
  static QByteArray Answer(TDeviceHarness& h, TSimulatedLine& line, const QByteArray& text) {
    Sent(line);
    line.OnSent = [&line, text](const QByteArray& bytes) {
      if (bytes.endsWith('\r')) line.Feed(text);
    };
    h.Exchange(2);
    line.OnSent = nullptr;
    return Sent(line);
  }
  static QByteArray Bytes(std::initializer_list<uint8_t> bytes) {
    QByteArray b;
    for (uint8_t x : bytes) b.append(char(x));
    return b;
  }
  // The device's record written and read into a new device of its class; the record.
  static QByteArray RoundTrip(TIOInterface& device, std::unique_ptr<TIOInterface>& copy) {
    const QByteArray record = DeviceRecord(device);
    copy = ReadNewDevice(device.ClassName(), record);
    return record;
  }

  // The dialog row of that caption, of that kind; nullptr when there is none.
  template <class T>
  static T* Row(TDefault_Dlg* d, const QString& caption) {
    for (auto& row : d->Props->Props)
      if (row->Caption == caption) return dynamic_cast<T*>(row.get());
    return nullptr;
  }
  static bool RowEnabled(const TProp* row) { return row->Editor->PropPanel->isEnabled(); }

  TTempExeDir Exe;
  TSimulatedLines<TKeptLine> Lines;
};
