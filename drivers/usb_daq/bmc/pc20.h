#pragma once
// The BMC PC16/PC20 plug-in card through BMC's PC20 control: sixteen analog inputs, two analog
// outputs and thirty-two digital lines in four groups of eight, each an input or an output.
// The card number, input range and directions are set at start; every port is exchanged every
// cycle after a pause of a tenth of a millisecond.
//
// The controls belong to the main window, which makes their owner when it opens and frees
// them all when it closes; a device keeps only a weak reference to its control.
#include <QStringList>
#include <memory>

#include "drivers/device_labels.h"
#include "io/device.h"
#include "platform/automation_controls.h"

class TBMC_PC20Port : public TIOPort {
 public:
  enum TKind : uint8_t { AIn, AOut, Digital };
  void Make(TKind kind, int32_t firstLine);
  void Exchange(IPC20& card);

  TKind Kind = AIn;
  int32_t FirstLine = 1;  // the card's line number of the first pin
};

inline constexpr TDeviceLabels kBMC_PC20Labels{"PC20-", "BMC\rPC16/PC20", "BMC-PC16/PC20"};
class TBMC_PC20 : public TLabelled<TIOInterface, kBMC_PC20Labels> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  int32_t ShowConfigDialog() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;

  // The first of the four digital groups in the port list.
  static constexpr size_t kFirstGroup = 2;
  std::shared_ptr<IPC20> Control() const { return FControl.lock(); }
  int32_t RangeIndex = 0;
  uint16_t HighestBaseAddress() const override { return 9999; }

 private:
  std::weak_ptr<IPC20> FControl;
  int32_t FDirectionIndex[4] = {};
};

// The main window's owner of the PC20 controls: made when the window opens, freed with every
// control when it closes. Without an owner no control is made.
void CreatePC20Owner();
void FreePC20Owner();
