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
};

class TKolterUSBPort : public TSerialPort {
 public:
  // A transfer carries at most 16 bits: a record with more pins is damaged (EDeviceRecordError).
  static constexpr size_t MaxPins = 16;

  void Create() override;
  void readFromStream(TStream& stream, TReader& reader) override;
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
  static constexpr bool kInput = false;
  void SimStart() override;
  void MachEsJetzt() override;

  int32_t LastPattern = -1;
};

// Inputs read in every turn.
class TKolterBitsInPort : public TKolterUSBPort {
 public:
  static constexpr bool kInput = true;
  void MachEsJetzt() override;
};

// The numbered pins of a port of bits: the port's name, what its pins are described by before
// their numbers, their name stem and their numbers.
struct TKolterPins {
  TText3 PortName;
  TText3 Description;
  const char* Name;
  int First, Last;
};

template <class TBase, const TKolterPins& Row>
class TKolterBitsPortOf : public TBase {
 public:
  void Create() override {
    TBase::Create();
    MakeNumberedPort(*this, Row.PortName.Text(), TBase::kInput, Row.Description.Text(),
                     QString::fromLatin1(Row.Name), Row.First, Row.Last);
  }
};

inline constexpr TKolterPins kOpto4InPins{{"Eingänge", "Inputs", "Entrées"}, "Opto ", "O", 1, 4};
inline constexpr TKolterPins kOpto4OutPins{{"Ausgänge", "Outputs", "Sorties"}, "Opto ", "O", 1, 4};
inline constexpr TKolterPins kMini_ProtoOutPins{
    {"TTL-Ausgänge", "TTL outputs", "Sorties TTL"}, {"TTL-Ausgang ", "TTL output ", "Sortie TTL "},
    "O", 0, 15};
inline constexpr TKolterPins kMini_ProtoInPins{
    {"TTL-Eingänge", "TTL inputs", "Entrées TTL"}, {"TTL-Eingang ", "TTL input ", "Entrée TTL "},
    "I", 0, 15};
inline constexpr TKolterPins kMini_IOOutPins{
    {"Relaisausgänge", "Relay outputs", "Sorties relais"}, "Relais ", "R", 1, 2};
inline constexpr TKolterPins kMini_IOInPins{
    {"Optoeingänge", "Opto inputs", "Entrées Opto"}, "Opto ", "O", 1, 2};

using TOpto4InInPort = TKolterBitsPortOf<TKolterBitsInPort, kOpto4InPins>;
using TOpto4OutOutPort = TKolterBitsPortOf<TKolterPatternOutPort, kOpto4OutPins>;
using TMini_ProtoOutPort = TKolterBitsPortOf<TKolterPatternOutPort, kMini_ProtoOutPins>;
using TMini_ProtoInPort = TKolterBitsPortOf<TKolterBitsInPort, kMini_ProtoInPins>;
using TMini_IOOutPort = TKolterBitsPortOf<TKolterPatternOutPort, kMini_IOOutPins>;
using TMini_IOInPort = TKolterBitsPortOf<TKolterBitsInPort, kMini_IOInPins>;

// -10 V .. +10 V as the complement of the 16-bit code; sent at the first exchange of a run and
// then on change.
class TMini_DACOutPort : public TKolterUSBPort {
 public:
  void Create() override;
  void MachEsJetzt() override;

  TLastWritten<uint16_t> LastWord{Starts};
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

template <const TDeviceLabels& Labels, const char* ModuleName, class... TPorts>
using TKolterUSBModule = TSerialModule<TKolterUSBInterface, Labels, ModuleName, TPorts...>;

inline constexpr TDeviceLabels kOpto4InLabels{"INP", "Kolter mini\rUSB OPTO-4 INP", "OPTO-4"};
inline constexpr char kOpto4InName[] = "Kolter USB Opto-4 In";
using TOpto4In = TKolterUSBModule<kOpto4InLabels, kOpto4InName, TOpto4InInPort>;

inline constexpr TDeviceLabels kOpto4OutLabels{"OUT", "Kolter mini\rUSB OPTO-4 OUT", "OPTO-4"};
inline constexpr char kOpto4OutName[] = "Kolter USB Opto-4 Out";
using TOpto4Out = TKolterUSBModule<kOpto4OutLabels, kOpto4OutName, TOpto4OutOutPort>;

inline constexpr TDeviceLabels kMini_ProtoLabels{
    "I/O", "Kolter mini\rVModul-Proto-USB", "USB-PROTO"};
inline constexpr char kMini_ProtoName[] = "Kolter USB-Proto";
using TMini_Proto =
    TKolterUSBModule<kMini_ProtoLabels, kMini_ProtoName, TMini_ProtoOutPort, TMini_ProtoInPort>;

inline constexpr TDeviceLabels kMini_IOLabels{"I/O", "Kolter mini\rVModul-I/O-USB", "I/O"};
inline constexpr char kMini_IOName[] = "Kolter USB-IO";
using TMini_IO = TKolterUSBModule<kMini_IOLabels, kMini_IOName, TMini_IOOutPort, TMini_IOInPort>;

inline constexpr TDeviceLabels kMini_DACLabels{"DAC", "Kolter mini\rVModul-D/A-USB", "DAC"};
inline constexpr char kMini_DACName[] = "Kolter USB-DAC1";
using TMini_DAC = TKolterUSBModule<kMini_DACLabels, kMini_DACName, TMini_DACOutPort>;

inline constexpr TDeviceLabels kMini_CounterLabels{"CNT", "Kolter mini\rUSB-Counter ", "CNT"};
inline constexpr char kMini_CounterName[] = "Kolter USB-Counter";
using TMini_Counter = TKolterUSBModule<kMini_CounterLabels, kMini_CounterName,
                                       TMini_CounterInPort, TMini_CounterOutPort>;
