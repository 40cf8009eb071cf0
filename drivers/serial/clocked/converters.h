#pragma once
// A/D converter modules on a COM port whose lines are the converter's clock, data and select
// lines: the ELV ADS12, the Conrad 8-channel interface and the SERAI 8-12, 6-10 and 1-8. Each
// comes in two forms with one bit protocol: driving the UART's registers by port I/O, or the
// shared serial port object's line functions (the "_API" classes).
#include "drivers/device_labels.h"
#include "drivers/serial/clocked/clocked_device.h"

// --- the bit protocols ---

// Control byte of the ADS12 for channel 0 .. 7: 8E, CE, 9E, DE, AE, EE, BE, FE.
uint8_t Ads12ControlByte(uint8_t channel);
// Reads all eight channels, one after the other, each by a request, a positive 2 ms wait on
// port and the result; ends when the lines close. channel is where it goes on.
void Ads12Scan(TIOPort& port, TClockLines& lines, uint8_t& channel);
// Converts channel, sending the command bits 1, c0, c2, c1, 1110 1111 on RTS, and returns the
// result of the previous command, read on inverted CTS most significant first.
uint16_t Conrad8Convert(TClockLines& lines, uint8_t channel);
// Control byte of the SERAI 8-12 for channel 0 .. 7: FE, BE, EE, AE, DE, 9E, CE, 8E.
uint8_t Serai812ControlByte(uint8_t channel);
// One byte out on RTS and one in on CTS, bit 7 first, clocked on DTR; RTS ends off.
uint8_t Serai812Transfer(TClockLines& lines, uint8_t out);
// Sixteen clocks with RTS left off; the first twelve bits on CTS are the result, most
// significant first.
uint16_t Serai812ReadResult(TClockLines& lines);
// Ten clocks: the channel's four address bits and six zeros out, the ten bits of the previous
// conversion in, both most significant first.
uint16_t Serai610Convert(TClockLines& lines, uint8_t channel);
// A start pulse on RTS, then eight bits on CTS, most significant first, each before its clock.
uint8_t Serai18Convert(TClockLines& lines);

// --- the two forms ---

// The register form: the UART's I/O base address (default 03F8h, COM 1) in the dialog as hex digits; access to
// base .. base + AccessRange() is requested at every start.
class TUartConverter : public TIOInterface {
 public:
  void Create() override;
  int32_t RequestPortAccess() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  void PropagateBaseAddress() override;

 protected:
  virtual uint16_t AccessRange() const { return 6; }
};

// The line form: the shared serial port object's line functions.
using TLineConverter = TClockedSerialInterface;

// --- the texts of the converters ---

inline constexpr TDeviceLabels kAds12Labels{"ADS", "ELV - ADS12", "ELV - ADS12"};
inline constexpr TDeviceLabels kConrad8Labels{
    "C8K", {"CONRAD\r8-Kanal", "CONRAD\r8-Channel", "CONRAD\r8 Canaux"}, "Conrad-8"};
// The line form of the Conrad interface turns its French library name round.
inline constexpr TDeviceLabels kConrad8LineLabels{
    "C8K", {"CONRAD\r8-Kanal", "CONRAD\r8-Channel", "8 Canaux\rCONRAD"}, "Conrad-8"};
inline constexpr TDeviceLabels kSerai812Labels{"S812-", "SERAI 8-12", "SERAI 8-12"};
inline constexpr TDeviceLabels kSerai610Labels{"S610-", "SERAI 6-10", "SERAI 6-10"};
inline constexpr TDeviceLabels kSerai18Labels{"SE-", "SERAI 1-8", ""};

// The five modules.
enum class TConverterModel { Ads12, Conrad8, Serai812, Serai610, Serai18 };

// The one input port of a converter: on TAInPort in the register form, on TSerialPort (the
// port object's lines) in the line form. Each model's pins, start and exchange are its own.
template <class TBasePort, TConverterModel Model>
class TConverterPort : public TBasePort {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;
  uint8_t Channel = 0;
  uint32_t LastExchange = 0;
};
using TADS12AInPort = TConverterPort<TAInPort, TConverterModel::Ads12>;
using T8KanalInterfaceAInPort = TConverterPort<TAInPort, TConverterModel::Conrad8>;
using TSerai812AInPort = TConverterPort<TAInPort, TConverterModel::Serai812>;
using TSerai610AInPort = TConverterPort<TAInPort, TConverterModel::Serai610>;
using TSerai18AInPort = TConverterPort<TAInPort, TConverterModel::Serai18>;
using TADS12_APIAInPort = TConverterPort<TSerialPort, TConverterModel::Ads12>;
using T8KanalInterface_APIAInPort = TConverterPort<TSerialPort, TConverterModel::Conrad8>;
using TSerai812_APIAInPort = TConverterPort<TSerialPort, TConverterModel::Serai812>;
using TSerai610_APIAInPort = TConverterPort<TSerialPort, TConverterModel::Serai610>;
using TSerai18_APIAInPort = TConverterPort<TSerialPort, TConverterModel::Serai18>;

// A converter module in one form (TUartConverter or TLineConverter): its name, its port, the
// pin list and the base address handed on.
template <class TForm, TConverterModel Model, const TDeviceLabels& Labels>
class TConverter : public TLabelled<TForm, Labels> {
 public:
  void Create() override;
};

class TADS12 : public TConverter<TUartConverter, TConverterModel::Ads12, kAds12Labels> {
 protected:
  uint16_t AccessRange() const override { return 8; }
};
using T8KanalInterface = TConverter<TUartConverter, TConverterModel::Conrad8, kConrad8Labels>;
using TSerai812 = TConverter<TUartConverter, TConverterModel::Serai812, kSerai812Labels>;
using TSerai610 = TConverter<TUartConverter, TConverterModel::Serai610, kSerai610Labels>;
using TSerai18 = TConverter<TUartConverter, TConverterModel::Serai18, kSerai18Labels>;

using TADS12_API = TConverter<TLineConverter, TConverterModel::Ads12, kAds12Labels>;
using T8KanalInterface_API =
    TConverter<TLineConverter, TConverterModel::Conrad8, kConrad8LineLabels>;
using TSerai812_API = TConverter<TLineConverter, TConverterModel::Serai812, kSerai812Labels>;
using TSerai610_API = TConverter<TLineConverter, TConverterModel::Serai610, kSerai610Labels>;
using TSerai18_API = TConverter<TLineConverter, TConverterModel::Serai18, kSerai18Labels>;
