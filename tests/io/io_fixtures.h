#pragma once
// Shared pieces of the I/O tests: hexadecimal byte fixtures, the language guard, small test
// devices registered under the names the tests need, reading what a serial line delivers.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QThread>

#include "core/globals.h"
#include "core/language.h"
#include "io/device.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "platform/serial_line.h"
#include "tests/fakes/fake_card.h"
#include "tests/support/language_guard.h"
#include "tests/support/qt_app.h"

// "06 03 41 4F 30" -> bytes; blanks and line breaks are ignored, "'text'" gives its bytes.
inline QByteArray Hex(const char* text) {
  QByteArray out;
  const QByteArray s(text);
  for (qsizetype i = 0; i < s.size();) {
    if (s[i] == '\'') {
      const qsizetype end = s.indexOf('\'', i + 1);
      out += s.mid(i + 1, end - i - 1);
      i = end + 1;
    } else if (QByteArray(" \n\r\t").contains(s[i])) {
      ++i;
    } else {
      out.append(char(s.mid(i, 2).toInt(nullptr, 16)));
      i += 2;
    }
  }
  return out;
}

// A device with 8 digital outputs, 8 digital inputs and a port of one more input, "EXTRA".
class TTestDevice89 : public TIOInterface {
 public:
  void Create() override {
    TIOInterface::Create();
    Name = QStringLiteral("Test 8/9");
    AddTestPorts();
    BaseAddress = 0x378;
    PropagateBaseAddress();
    RebuildPinList();
  }
  QString Praefix() override { return QStringLiteral("TST"); }
  QString Beschriftung() override { return QStringLiteral("TEST 8/9"); }
  // Inputs follow the outputs: DI i := DO i, text of input 0 := text of output 0.
  void MachEsJetzt() override {
    ++Exchanges;
    for (int i = 0; i < 8; ++i) Ports[1]->Pins[size_t(i)]->SetValue(Ports[0]->Pins[size_t(i)]->Value);
    Ports[1]->Pins[0]->StringValue = Ports[0]->Pins[0]->StringValue;
    Ports[2]->Pins[0]->SetValue(7.5);
  }
  int Exchanges = 0;

  void AddTestPorts() {
    AddPort<TDOutPort>();
    AddPort<TDInPort>();
    TIOPort& extra = AddPort<TAInPort>();
    extra.AddPin(QStringLiteral("Extra"), QStringLiteral("EXTRA"), 0, 10, true);
    extra.SetInputPort(true);
  }

  template <class P>
  P& AddPort() {
    Ports.push_back(std::make_unique<P>());
    Ports.back()->Create();
    return static_cast<P&>(*Ports.back());
  }
};

// A device that only reads (no output pins).
class TInputOnlyDevice : public TIOInterface {
 public:
  void Create() override {
    TIOInterface::Create();
    Ports.push_back(std::make_unique<TDInPort>());
    Ports.back()->Create();
    RebuildPinList();
  }
};

// Stand-ins under driver names that the legacy table and the stored-name rule know.
class TLptStandIn : public TTestDevice89 {};
class TDmmStandIn : public TTestDevice89 {};

// The device class names the tests use, once per test program.
inline void RegisterTestDevices() {
  TestApp();
  LoadTranslations();
  InstallIo();
  RegisterIoClasses();
  RegisterFakeDevices();
  TFakeCard::LibraryDir = QStringLiteral(KAL_FAKES_DIR);
  RegisterDeviceClass<TTestDevice89>(QStringLiteral("TTestDevice89"));
  RegisterDeviceClass<TInputOnlyDevice>(QStringLiteral("TInputOnlyDevice"));
  RegisterDeviceClass<TLptStandIn>(QStringLiteral("TLPTInterface"));
  RegisterDeviceClass<TDmmStandIn>(QStringLiteral("TDMMInterface"));
}

// What the line delivers until `want` bytes have come or two seconds have passed.
inline QByteArray ReadFor(TSerialLine& line, int want) {
  QByteArray got;
  for (int i = 0; i < 400 && got.size() < want; ++i) {
    char buf[64];
    const int32_t n = line.Read(buf, sizeof buf);
    if (n > 0) got.append(buf, n);
    else QThread::msleep(5);
  }
  return got;
}
