#pragma once
// The Kolter mini USB modules: a virtual COM port whose modem lines carry a synchronous link
// of their own. RTS frames a transfer, DTR carries the bits to the module, the break state of
// TXD is the clock, CTS carries the bits from the module; no character is ever sent. Each cycle
// serves one sub-port in turn.
#include "drivers/device_labels.h"
#include "drivers/serial/clocked/clocked_device.h"

class TKolterUSBInterface : public TClockedSerialInterface {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
  void SimStart() override;
  void MachEsJetzt() override;
  virtual void ResetModule();

  int32_t Turn = 0;  // the sub-port served last

 protected:
  // The module's name and one port of each class, in this order; the pin list follows them and
  // the port object is handed down.
  template <class... TPorts>
  void CreateWith(const QString& name) {
    TKolterUSBInterface::Create();
    Name = name;
    AddPortsAndRebuild<TPorts...>(*this);
  }
};

class TKolterUSBPort : public TSerialPort {
 public:
  void Create() override;
  // Bits 0 .. n of word, least significant first, framed by RTS.
  virtual void ShiftOut(uint16_t word, uint8_t n);
  // n + 1 bits, least significant first; each is sampled before its clock.
  virtual uint16_t ShiftIn(uint8_t n);
  virtual void DataHigh();
  virtual void DataLow();
  virtual void ClockPulse();

 protected:
  bool LinkOpen() const { return Comm && Comm->IsOpen(); }
};

// An output of bits sent whenever their pattern changes, and at the first exchange of a run.
class TKolterPatternOutPort : public TKolterUSBPort {
 public:
  void SimStart() override;
  void MachEsJetzt() override;

  int32_t LastPattern = -1;
};

// Inputs read in every turn.
class TKolterBitsInPort : public TKolterUSBPort {
 public:
  void MachEsJetzt() override;
};

class TOpto4InInPort : public TKolterBitsInPort {
 public:
  void Create() override;
};
class TOpto4OutOutPort : public TKolterPatternOutPort {
 public:
  void Create() override;
};
class TMini_ProtoOutPort : public TKolterPatternOutPort {
 public:
  void Create() override;
};
class TMini_ProtoInPort : public TKolterBitsInPort {
 public:
  void Create() override;
};
class TMini_IOOutPort : public TKolterPatternOutPort {
 public:
  void Create() override;
};
class TMini_IOInPort : public TKolterBitsInPort {
 public:
  void Create() override;
};

// -10 V .. +10 V as the complement of the 16-bit code; sent on change only, also across runs.
class TMini_DACOutPort : public TKolterUSBPort {
 public:
  void Create() override;
  void MachEsJetzt() override;

  uint16_t LastWord = 0;
};

class TMini_CounterInPort : public TKolterUSBPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  uint32_t ReadCount();
};

// A falling "RST" resets the counter.
class TMini_CounterOutPort : public TKolterUSBPort {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;

  bool LastReset = false;
};

inline constexpr TDeviceLabels kOpto4InLabels{"INP", "Kolter mini\rUSB OPTO-4 INP", "OPTO-4"};
class TOpto4In : public TLabelled<TKolterUSBInterface, kOpto4InLabels> {
 public:
  void Create() override;
};
inline constexpr TDeviceLabels kOpto4OutLabels{"OUT", "Kolter mini\rUSB OPTO-4 OUT", "OPTO-4"};
class TOpto4Out : public TLabelled<TKolterUSBInterface, kOpto4OutLabels> {
 public:
  void Create() override;
};
inline constexpr TDeviceLabels kMini_ProtoLabels{
    "I/O", "Kolter mini\rVModul-Proto-USB", "USB-PROTO"};
class TMini_Proto : public TLabelled<TKolterUSBInterface, kMini_ProtoLabels> {
 public:
  void Create() override;
};
inline constexpr TDeviceLabels kMini_IOLabels{"I/O", "Kolter mini\rVModul-I/O-USB", "I/O"};
class TMini_IO : public TLabelled<TKolterUSBInterface, kMini_IOLabels> {
 public:
  void Create() override;
};
inline constexpr TDeviceLabels kMini_DACLabels{"DAC", "Kolter mini\rVModul-D/A-USB", "DAC"};
class TMini_DAC : public TLabelled<TKolterUSBInterface, kMini_DACLabels> {
 public:
  void Create() override;
};
inline constexpr TDeviceLabels kMini_CounterLabels{"CNT", "Kolter mini\rUSB-Counter ", "CNT"};
class TMini_Counter : public TLabelled<TKolterUSBInterface, kMini_CounterLabels> {
 public:
  void Create() override;
};
