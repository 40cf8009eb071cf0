#pragma once
// The Kolter VModul A/D and I/O modules on a COM port they open themselves, clocked bit by bit
// on its modem lines: RTS frames a request or an output transfer, DTR carries the bits to the
// module and the load pulse of a reading, CTS the bits from it. The clock is the break state of
// TXD on the RS232 forms and one written character on the USB forms, whose CTS is inverted on
// the A/D module.
#include "drivers/device_labels.h"
#include "drivers/serial/clocked/clocked_device.h"

// --- A/D ---

inline constexpr TDeviceLabels kVModulADLabels{
    "VM-AD", "Kolter\rVModul-A/D", "Kolter VModul A/D (RS232)"};
class TVModulAD : public TLabelled<TOwnLineInterface, kVModulADLabels> {
 public:
  void Create() override;
  void SetKonfigData() override;
  void getKonfigData() override;
  void SimStart() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;

  uint8_t RangeCode = 0;  // the module's jumper, 0 .. 5

 protected:
  void ApplyRange();
  // One input port of that class in place of any the device had, on the device's line; the pin
  // list and base address as after construction.
  template <class TPort>
  void MakePort() {
    FreePorts();
    AddPort<TPort>(*this);
    FinishPorts();
  }

 private:
  void FinishPorts();

  QStringList FRangeList;
  int32_t FRangeChoice = 0;
};

// One conversion takes two half steps at least 9 ms apart: a channel request, then its result.
class TVModulADAInPort : public TAInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  virtual void SetRange(uint8_t code);
  virtual void KanalAnfordern();
  virtual void Receive();

  bool Pending = false;
  uint8_t Channel = 0;
  TOwnComLine* Line = nullptr;
  uint32_t LastHalfStep = 0;

 protected:
  // strobeMs: the wait after the strobe rises.
  void Request(double strobeMs);
  // invertedCts: the module's data line is on for a 0.
  void Read(bool invertedCts);
  void DataBit(bool one);
  virtual void Clock();
};

inline constexpr TDeviceLabels kVModulADUSBLabels{
    nullptr, "Kolter\rVModul-A/D-USB", "Kolter VModul A/D-USB"};
class TVModulADUSB : public TLabelled<TVModulAD, kVModulADUSBLabels> {
 public:
  void Create() override;
  void SimStart() override;
};

class TVModulADUSBAInPort : public TVModulADAInPort {
 public:
  void KanalAnfordern() override;
  void Receive() override;

 protected:
  void Clock() override;
};

inline constexpr TDeviceLabels kMini_ADLabels{"VAD", "Kolter mini\rVModul-A/D-USB", "A/D"};
class TMini_AD : public TLabelled<TVModulADUSB, kMini_ADLabels> {
 public:
  void Create() override;
};

class TMini_ADAInPort : public TVModulADUSBAInPort {
 public:
  void Create() override;
};

// --- I/O ---

inline constexpr TDeviceLabels kVModulLabels{
    "VModul", "Kolter\rVModul-I/O", "Kolter VModul-I/O (RS232)"};
class TVModul : public TLabelled<TOwnLineInterface, kVModulLabels> {
 public:
  void Create() override;
  void ResetOutputs() override;
  void SetKonfigData() override;

 protected:
  // An output and an input port of those classes and names in place of any the device had, on
  // the device's line; its 16 output pins first, at base address 0.
  template <class TOut, class TIn>
  void MakePorts(const QString& outputs, const QString& inputs) {
    FreePorts();
    AddPort<TOut>(*this).Name = outputs;
    AddPort<TIn>(*this).Name = inputs;
    FinishPorts();
  }

 private:
  void FinishPorts();
};

// Relays sent when their pattern changes, and at the first exchange of a run.
class TVModulOutPort : public TDOutPort {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;
  virtual void set_relais(uint16_t pattern);

  TOwnComLine* Line = nullptr;
  int32_t LastPattern = -1;

 protected:
  // The pattern's 16 bits on DTR, least significant first, framed by RTS held leadMs before the
  // first; each bit is taken by clock() after TXD leaves the break state.
  template <class TClock>
  void ShiftPattern(uint16_t pattern, int32_t leadMs, TClock clock) {
    Line->Rts(true);
    WaitMs(leadMs);
    for (int i = 0; i < 16; ++i) {
      Line->Dtr(pattern & (1u << i));
      WaitMs(1);
      Line->Break(false);
      clock();
    }
    Line->Rts(false);
    WaitMs(1);
  }
};

// Opto inputs read at most every 11 ms.
class TVModulInPort : public TDInPort {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;

  TOwnComLine* Line = nullptr;
  uint32_t LastReading = 0;

 protected:
  // Reads the 16 inputs unless fewer than gapMs have passed since the last reading ended.
  void ReadInputs(uint32_t gapMs);
  virtual void Load();
  virtual void Clock();
};

inline constexpr TDeviceLabels kVModulUSBLabels{
    "VM", "Kolter\rVModul-I/O-USB", "Kolter VModul-I/O-USB"};
class TVModulUSB : public TLabelled<TVModul, kVModulUSBLabels> {
 public:
  void Create() override;
  void SimStart() override;
};

class TVModulUSBOutPort : public TVModulOutPort {
 public:
  void set_relais(uint16_t pattern) override;
};

// Read at most every 16 ms.
class TVModulUSBInPort : public TVModulInPort {
 public:
  void MachEsJetzt() override;

 protected:
  void Load() override;
  void Clock() override;
};

inline constexpr TDeviceLabels kxcomUSBLabels{"Proto", "Kolter\rUSB-PROTO", "Kolter USB-Proto"};
class TxcomUSB : public TLabelled<TVModulUSB, kxcomUSBLabels> {
 public:
  void Create() override;
};

class TxcomUSBOutPort : public TVModulUSBOutPort {
 public:
  void Create() override;
};
