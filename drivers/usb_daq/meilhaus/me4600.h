#pragma once
// The Meilhaus ME-4600 card through "ME4000.dll": up to 32 analog inputs with range, polarity
// and input mode per channel, four analog outputs of +/-10 V and four 8-bit digital ports A..D,
// each an input or an output. One exchange per cycle, no waits.
#include <array>
#include <cstdint>

#include "drivers/usb_daq/meilhaus/meilhaus_card.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"

class TPin;

// The analog input pins' settings: TPin::Params[0] range index (0 2.5 V, 1 10 V), TPin::Option1
// polarity (0 unipolar, 1 bipolar), TPin::Mode (0 single-ended, 1 differential); Params[1] and
// Params[2] take the library's range and mode constants at run start.
inline constexpr size_t kME4600RangeIndex = 0, kME4600RangeCode = 1, kME4600ModeCode = 2;

class TME4600AInPort : public TMeilhausPort {
 public:
  TME4600AInPort();
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;
  // Appends channels or drops the last ones until the port has n.
  void SetChannelCount(int32_t n);
};

class TME4600AOutPort : public TMeilhausPort {
 public:
  TME4600AOutPort();
  void Create() override;
  void MachEsJetzt() override;
};

class TME4600DPort : public TMeilhausPort {
 public:
  explicit TME4600DPort(int32_t portNumber);
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  // 0 input, 1 output; any other number (a damaged file) is taken as a new port's input.
  void SetDirection(int32_t direction);

  QChar Letter() const;

  int32_t Direction = 0;
  int32_t PortNumber;  // 0..3 for A..D
  TLastWritten<uint16_t> LastWritten{Starts};
};

class TME4600 : public TMeilhausLibraryCard<meilhaus::ME4000Library> {
 public:
  void Create() override;
  void readFromStream(TStream& stream, TReader& reader) override;
  int32_t ShowConfigDialog() override;
  QString Beschriftung() override { return QStringLiteral("ME-4600"); }

  // Limited to 1..32.
  void SetChannelCount(int32_t n);
  // The pin dialog of an analog input; true on OK.
  bool ConfigurePin(TPin& pin);
  // The pins dialog's range label of an analog input.
  static QString PinSummary(const TPin& pin);

  // The dialog's copies: the channel count and the directions of ports A..D.
  int32_t ChannelCountIndex = 4;
  std::array<int32_t, 4> PortIndex{};

 protected:
  QString MissingCaption() override { return QStringLiteral("ME4600"); }
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;

 private:
  void DialogChanged();
  void InstallPinHooks();
  TME4600AInPort& Inputs() const { return static_cast<TME4600AInPort&>(*Ports[0]); }
  TME4600DPort& Digital(size_t k) const { return static_cast<TME4600DPort&>(*Ports[2 + k]); }
};
