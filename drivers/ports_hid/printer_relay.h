#pragma once
// An eight-relay card on a printer port that latches the printer data byte. It touches no port
// register: the relay byte goes to the printer device "LPT1" .. "LPT3" as one byte of printer
// data, when it changed and at the first exchange of a run.
#include <QStringList>

#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"
#include "io/device.h"

namespace printer_relay {

class TRelaiskarteOutPort : public TDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void ResetOutputs() override;
  void SimStart() override;

  TLastWritten<uint8_t> LastByte{Starts};

 private:
  QString FDevicePath;  // resolved at start; empty for no printer port
};

inline constexpr char kRelaiskarteIniKey[] = "LPT";
inline constexpr TDeviceLabels kRelaiskarteLabels{
    "PREL", {"Relaiskarte\ran LPT", "Relay card\r(parallel)", "Carte relais\r(parallèle)"},
    {"Relaiskarte an LPT", "Relay card (LPT)", "Carte relais (LPT)"}};
class TRelaiskarte
    : public TLabelled<TIniNumbered<TNumberedDevice<TIOInterface>, kRelaiskarteIniKey>,
                       kRelaiskarteLabels> {
 public:
  void Create() override;
  void BuildInfoLines() override;
  void ResetOutputs() override;

  QStringList LptItems;

 protected:
  void AddRows(TPropScrollbox& props) override;
};

}  // namespace printer_relay
