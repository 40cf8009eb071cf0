#pragma once
// Two laboratory power supplies set over a COM port with ASCII commands. A setting goes out
// only when its pin changed; every start marks all settings unsent, so the whole set goes out
// once. Each command is followed by a wait in which the circuit keeps running.
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

class TMotech_LPS305ControlPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void WriteChanges();
  // The shortest decimal form with a point; empty where only an exponent form would do.
  static QByteArray FormatValue(Extended value);

  Extended LastV1 = 0, LastV2 = 0, LastI1 = 0, LastI2 = 0;
  int32_t LastOutput = 0, LastTracking = 0, LastDigital = 0, LastBeeper = 0, LastLow = 0;
};

class TMotech_LPS305StatusPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void SendQuery();
  void ReceiveAnswers();
  void ParseAnswer(const QByteArray& line);

  int32_t QueryState = 0;  // the query asked next: 0 VOUT1, 1 VOUT2, 2 STATUS
  int32_t Asked = 0;       // the query whose answers are owed
  bool Awaiting = false;
  // The queries sent whose answers have not come: a query unanswered goes out again, and the
  // next one only once none is owed, so that a late answer still answers its own question. Every
  // line that answers counts, a value, "ERROR" or "OK" alike.
  TOwedAnswers Owed{TReplyDeadline::TimeoutMs};
  QByteArray Buffer;
};

inline constexpr TDeviceLabels kMotech_LPS305Labels{
    "LPS", {"MOTECH LPS\r300 Serie", "MOTECH LPS\r300 Series", "Série 300\rMOTECH LPS"}, nullptr};
class TMotech_LPS305 : public TLabelled<TComByteDevice, kMotech_LPS305Labels> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void InitLineSettings(TCate& comm) override;
  QString Beschriftung() override { return Name; }

  TMotech_LPS305ControlPort& ControlPort() {
    return static_cast<TMotech_LPS305ControlPort&>(*Ports[0]);
  }
  TMotech_LPS305StatusPort& StatusPort() {
    return static_cast<TMotech_LPS305StatusPort&>(*Ports[1]);
  }
  int32_t NextPort = 0;  // control and status in turn
};

class TVoltcraft_Digi35CPUStatusPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void SimStop() override;
  void WriteChanges();
  // Tenths as an integer of at least three digits: 12.5 gives "125".
  static QByteArray FormatTenths(Extended x);

  Extended LastVoltage = 0, LastCurrent = 0;
  int32_t LastKeyboard = 0;
};

inline constexpr TDeviceLabels kVoltcraft_Digi35CPULabels{
    "PS", "Voltcraft\rDIGI 35 CPU", "DIGI 35"};
class TVoltcraft_Digi35CPU : public TLabelled<TComByteDevice, kVoltcraft_Digi35CPULabels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
};
