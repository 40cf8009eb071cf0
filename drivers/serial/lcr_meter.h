#pragma once
// The Voltcraft LCR 4080 meter: asked with "N" CR LF, it answers a 37-character record (and its
// line end) that gives the main and sub values, Q and D, overloads, modes and status switches.
// A request without an answer for two seconds is repeated, once its late answer can no longer
// come.
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

class TLCR4080DataPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void SendRequest();
  void ReceiveRecord();
  // False, touching no pin, when a digit field holds anything but digits.
  bool DecodeRecord(const QByteArray& record);

  // Where the point goes in the main value (1: before the first digit; 6: none) and the power
  // of ten of its unit, by test frequency, main mode and range code.
  static int32_t MainPointPosition(char frequency, char mode, int32_t range);
  static int32_t MainUnitExponent(char frequency, char mode, int32_t range);
  static int32_t SubPointPosition(int32_t range);

  bool Awaiting = false;
  TSerialRequest Request;
  QByteArray Buffer;
};

inline constexpr TDeviceLabels kLCR4080Labels{
    "LCR4080-", "Voltcraft\rLCR 4080", "Voltcraft LCR 4080"};
class TLCR4080 : public TLabelled<TComByteDevice, kLCR4080Labels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
};
