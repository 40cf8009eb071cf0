#pragma once
// Three read-only instruments on a COM port: the Voltcraft MXG-9810A frequency counter (asked
// with "D", answering 23-character lines), the Dostmann thermometer (asked with "A" once a
// second, answering a text line) and the Voltcraft AN-80 anemometer (16-character records ending
// in CR, sent unasked).
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"
#include "platform/clock_timer.h"

class TVoltcraft_MXG9810AStatusPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void SendRequest();
  void ParseLine(const QByteArray& line);

  bool Awaiting = false;
  uint32_t LastRead = 0;
  QByteArray Buffer;
  TSerialRequest Request;
};

inline constexpr TDeviceLabels kVoltcraft_MXG9810ALabels{
    "MXG", "Voltcraft\rMXG-9810A", "MXG-9810A"};
class TVoltcraft_MXG9810A : public TLabelled<TComByteDevice, kVoltcraft_MXG9810ALabels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
};

class TP500InPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void TimerTick();
  void ReceiveByte();

  TClockTimer Timer;
  QByteArray Buffer;
};

inline constexpr TDeviceLabels kP500Labels{
    "TMP-", {"Dostmann\rThermometer", "Dostmann\rthermometer", "Thermomètre\rDostmann"}, "TMP"};
class TP500 : public TLabelled<TComByteDevice, kP500Labels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
  void SimStart() override;
  void SimStop() override;

  TP500InPort& InPort() { return static_cast<TP500InPort&>(*Ports[0]); }
};

class TAN80Port : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void ParseRecord(const QByteArray& record);

  QByteArray Buffer;
};

inline constexpr TDeviceLabels kAN80Labels{
    "AN80-", "Voltcraft AN-80\rAnemometer", "Voltcraft AN-80"};
class TAN80 : public TLabelled<TComByteDevice, kAN80Labels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
};
