#pragma once
// The protocol object of a measuring instrument: its channels (values and names), the reading as
// the meter shows it and whether the meter delivers data; TSerialMultimeter adds the meter's own
// serial port, frame collection in a window after the first bytes of a reading, the request and
// a watchdog for silence. Everything runs on the main thread: the port's receive events are
// handed to it, and both timers are main-thread timers.
//
// Construction has two phases: the registry or the device makes the object, then Create() runs,
// in which the final class's overrides are in force.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/globals.h"
#include "io/serial_port.h"
#include "platform/basic_types.h"
#include "platform/clock.h"
#include "platform/clock_timer.h"

class TIOPort;

class TMultimeter {
 public:
  virtual ~TMultimeter() = default;
  virtual void Create() {}
  virtual void SetKanalAnz(int32_t n);
  // Channel n counted from 1; 0 outside 1 .. KanalAnz.
  virtual Extended GetKanalWert(int32_t n) const;

  void ClearChannels();
  void ZeroValues();
  int32_t KanalAnz() const { return FKanalAnz; }
  void SetValue(int32_t n, double value);  // channel n counted from 1; others ignored
  // Gives channel n (from 1) other names; a channel without names keeps none.
  void NameChannel(int32_t n, const QString& longName, const QString& shortName);
  // Channel n becomes "Overrange" / "OL" in every language.
  void NameOverrange(int32_t n) { NameChannel(n, QStringLiteral("Overrange"), QStringLiteral("OL")); }

  // Factor of a unit text by its first character ("m" milli, "M" mega; "psi" is no prefix).
  static Extended PrefixFactor(const QString& unit);
  static QString TrimBlanks(const QString& text);
  // The first run of "+-.0123456789E".
  static QString ExtractNumber(const QString& text);

  // Read only: decoders set it with SetDisplayText, which also notes whether it shows an
  // overload ("O.L"), so that the circuit's per-cycle read does no text work.
  QString DisplayText;
  bool DisplayOverload = false;
  void SetDisplayText(const QString& text);
  bool DataValid = false;
  // The meter type code the object was made for, set before Create().
  uint8_t TypeCode = 0;
  QStringList LongNames, ShortNames;

 protected:
  // n channels (none below 0), all 0, without names.
  void ResizeChannels(int32_t n);

  std::vector<double> FValues;
  int32_t FKanalAnz = 0;
};

void InitMeterPort(TIOPort& port);
void AddMeterPins(TIOPort& port, const TMultimeter* meter);
Extended MeterPinValue(const TMultimeter* meter, int32_t index);

// The input port of a meter device, the same whatever the meter is attached to (PortBase): its
// name and placeholder pin, one pin per channel, then "Error", which reads 5 while the meter has
// no valid reading or shows an overload.
template <class PortBase, class TMeter>
class TMeterInPort : public PortBase {
 public:
  void Create() override {
    PortBase::Create();
    InitMeterPort(*this);
  }
  Extended GetInputValue(int32_t index) override { return MeterPinValue(Meter, index); }
  int64_t GetInputTimestamp(int32_t) override { return QueryPerformanceCounter(); }
  // Channels of the meter, then "Error".
  void RebuildPins() { AddMeterPins(*this, Meter); }

  TMeter* Meter = nullptr;  // owned by the device
};

// The end of a meter device's Create(): its one input port, of class TPort, showing meter, and
// no output pins.
template <class TPort, class TDevice, class TMeter>
void AddMeterPort(TDevice& device, TMeter* meter) {
  auto port = std::make_unique<TPort>();
  port->Create();
  port->Meter = meter;
  port->RebuildPins();
  device.Ports.push_back(std::move(port));
  device.RebuildPinList();
  device.PropagateBaseAddress();
  device.HelpContext = 36000;
}

// One model name and its meter type code.
struct TMeterModel {
  const char* Name;
  uint8_t Code;
};

// The model names of the table, in its order.
QStringList ModelNames(std::span<const TMeterModel> models);
// The code of the model of that exact name; `unknown` for a name not in the table.
uint8_t ModelCode(std::span<const TMeterModel> models, const QString& name, uint8_t unknown);

// A meter device, whatever the meter is attached to (TBase): it owns the protocol object
// (TMeter) that its meter type chooses, made by Self's CreateMultimeter(code), and shows it on
// its one input port (TPort). Self's MeterLine() names the line the meter is on (its COM port,
// its HID device).
template <class TBase, class Self, class TPort, class TMeter>
class TMeterDevice : public TBase {
 public:
  void ResetOutputs() override {}
  // The protocol object for the code, and the pins made anew from the meter's channels.
  void SetMeterType(uint8_t code) {
    MeterType = code;
    if (!KeepsMeter(code)) RenewMeter(code);
    InPort().RebuildPins();
  }
  void SimStart() override {
    MeterForStart();
    TBase::SimStart();
  }

  TPort& InPort() { return static_cast<TPort&>(*this->Ports[0]); }
  TMeter& Meter() { return *FMeter; }

  uint8_t MeterType = 0;

 protected:
  // The end of Create(): the protocol object of MeterType and the port showing it.
  void AddMeter() {
    FMeter = static_cast<const Self&>(*this).CreateMultimeter(MeterType);
    AddMeterPort<TPort>(*this, FMeter.get());
  }
  virtual void ReleaseLine(TMeter&) {}
  // The protocol object a start goes on with. Started again during the run (a dialog answered)
  // on another line, the device gets a new one: the reading it holds is the old line's.
  void MeterForStart() {
    if (SimRunning && !KeepsMeter(MeterType)) RenewMeter(MeterType);
    FMeterLine = Line();
  }

  std::unique_ptr<TMeter> FMeter;

 private:
  uint64_t Line() const { return static_cast<const Self&>(*this).MeterLine(); }
  // During a run the protocol object goes on with its reading while its type and its line stay:
  // a dialog answered then must not drop the pins to 0 and raise "Error" until the next reading.
  // Between runs a new object starts without the last run's reading, which the line now chosen
  // never gave.
  bool KeepsMeter(uint8_t code) const {
    return FMeter && SimRunning && FMeter->TypeCode == code && FMeterLine == Line();
  }
  // A new protocol object in place of the old one, which lets its line go first.
  void RenewMeter(uint8_t code) {
    if (FMeter) ReleaseLine(*FMeter);
    FMeter = static_cast<const Self&>(*this).CreateMultimeter(code);
    InPort().Meter = FMeter.get();
    FMeterLine = Line();
  }

  // The line the protocol object's reading comes from.
  uint64_t FMeterLine = 0;
};

// A number as the meters send it: "." as decimal point whatever the locale, leading blanks,
// optional sign and exponent; the longest leading part that is a number counts, a text that
// does not begin like a number gives 0.
double MeterNumber(const QByteArray& text);
inline double MeterNumber(const QString& text) { return MeterNumber(text.toLatin1()); }

class TSerialMultimeter : public TMultimeter {
 public:
  ~TSerialMultimeter() override;
  void Create() override;

  virtual void SetComPort(uint8_t n);
  virtual void ParseFrame();
  virtual void SendRequest();
  virtual void WatchdogTick();
  virtual void DataReceived();
  void ReadTimerTick();

  // Line settings of the meter's own port.
  void SetLine(TBaudRate rate, TDataBits bits, TParity parity, TStopBits stop);
  // Reads up to limit waiting bytes and appends them to buffer; the number read.
  int32_t ReadWaiting(QByteArray& buffer, int32_t limit = 99);

  std::unique_ptr<TCate> Comm;
  uint8_t ComPort = 0;
  int32_t Misses = 0;
  TClockTimer WatchdogTimer;
  TClockTimer ReadTimer;
  QByteArray Frame;
  bool FrameSeen = false;
};

// Characters first .. last (counted from 1) of a frame, as far as it reaches.
inline QByteArray Chars(const QByteArray& frame, qsizetype first, qsizetype last) {
  if (first < 1) first = 1;
  if (last < first || first > frame.size()) return {};
  return frame.mid(first - 1, last - first + 1);
}

// A buffer waiting for a terminator keeps at most cap bytes, the newest: noise or a wrong baud
// rate must not make it grow without end.
inline void CapBuffer(QByteArray& buffer, qsizetype cap) {
  if (buffer.size() > cap) buffer.remove(0, buffer.size() - cap);
}
