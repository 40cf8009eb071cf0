#pragma once
// The USB frequency counter module on a virtual COM port: a 5-byte request carries the gate
// code, four digital outputs and four output bytes; the 30-byte reply carries the count, two
// edge times, the gate code in use, three digital inputs and six A/D values. Low frequencies
// are measured by their period; the value is rounded to the digits the gate time supports.
#include "drivers/serial_module.h"

class TCounterPort : public TSerialPort {
 public:
  void Create() override;
};
class TADPort : public TSerialPort {
 public:
  void Create() override;
};
class TDIPort : public TSerialPort {
 public:
  void Create() override;
};
class TDOPort : public TSerialPort {
 public:
  void Create() override;
};
class TPWMPort : public TSerialPort {
 public:
  void Create() override;
};

inline constexpr TDeviceLabels kTezmelFreqLabels{
    "TFREQ-",
    {"Tezmel\rFrequenzzähler", "Tezmel\rfrequency counter", "Tezmel\rCompteur de fréquence"},
    {"Frequenzzähler", "frequency counter", "Compteur de fréquence"}};
class TTezmelFreq : public TLabelled<TComIntegerDevice, kTezmelFreqLabels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
  void SimStart() override;
  void MachEsJetzt() override;

  // The 30 bytes of a reply.
  void DecodeReply(const uint8_t* reply);
  // Significant digits shown for a frequency at a gate code; 0: not rounded.
  static int32_t Digits(Extended frequency, uint8_t gate);

  bool AwaitingReply = false;
  uint8_t GateCode = 0;
  uint8_t CounterSkip = 0;
  int64_t LastPoll = 0;
  TSerialRequest Request;

 private:
  void SendRequest();
  void CheckReply();
};
