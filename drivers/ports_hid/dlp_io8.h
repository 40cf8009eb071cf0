#pragma once
// The DLP-IO8 module on a virtual COM port: eight channels, each an analog input, a digital
// input or output, or a DS1820-family temperature input, driven by one-character commands.
// One channel is served per exchange, in turn; an input channel keeps its turn until its reply
// is read and none is owed any more (a query not answered within two seconds is asked again).
#include "drivers/device_labels.h"
#include "drivers/serial_module.h"

class TPin;
class TPinEdit;

class TDLP_IO8Port : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;

  uint8_t Channel = 0;
  bool AwaitingReply = false;
  TSerialRequest Request;

 private:
  void Advance() { Channel = Channel >= 7 ? 0 : Channel + 1; }
  // The read command of the channel's settings; none for an output.
  char QueryOf(const TPin& pin) const;
  void Query(const TPin& pin);
  void Reply(TPin& pin);

  char Asked = 0;  // the read command awaiting its reply
};

inline constexpr TDeviceLabels kDLP_IO8Labels{"DLPIO8-", "DLP-IO8", "DLP-IO8"};
class TDLP_IO8 : public TLabelled<TComIntegerDevice, kDLP_IO8Labels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
  void getKonfigData() override;
  void SetKonfigData() override;
  // The channel dialog of one pin; true when confirmed.
  bool EditChannel(TPin& pin);

 private:
  void InstallPinHook();
};

// The pin fields that hold a channel's settings.
enum TDlpMode : uint8_t { dlpAnalog, dlpDigital, dlpTemperature };
inline constexpr size_t kDlpSensor = 1, kDlpUnit = 2, kDlpDisabled = 3;  // in TPin::Params
