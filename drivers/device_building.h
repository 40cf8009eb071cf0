#pragma once
// How drivers build their ports and pins, and the selection key that most devices keep in the
// hardware INI file.
#include <QString>
#include <initializer_list>
#include <memory>

#include "core/globals.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "io/device.h"
#include "platform/ini_file.h"

// Appends a new port of that class, Create() run.
template <class TPort>
TPort& AddPort(TIOInterface& device) {
  auto port = std::make_unique<TPort>();
  port->Create();
  TPort& added = *port;
  device.Ports.push_back(std::move(port));
  return added;
}

// A pin as a table row: name, description in German, English and French (one text for all
// three where English and French are nullptr), range; the range is not adjustable.
struct TPinRow {
  const char* Name;
  const char* De;
  const char* En;
  const char* Fr;
  Extended Min, Max;
};
inline void AddPinRows(TIOPort& port, std::initializer_list<TPinRow> rows) {
  for (const TPinRow& r : rows)
    port.AddPin(r.En ? Lang3(r.De, r.En, r.Fr) : QString::fromUtf8(r.De),
                QString::fromUtf8(r.Name), r.Min, r.Max, false);
}

// Pins first .. last, named name + n and described description + n.
inline void AddNumberedPins(TIOPort& port, const QString& description, const QString& name,
                            int first, int last, Extended min, Extended max, bool adjustable) {
  for (int n = first; n <= last; ++n)
    port.AddPin(description + QString::number(n), name + QString::number(n), min, max,
                adjustable);
}

// A device that keeps its selection (board, card or device number) as "Device" beside its
// name, in hexadecimal digits, instead of the base address key.
class TDeviceKeyInterface : public TIOInterface {
 public:
  void SaveToIni(TIniFile& ini, const QString& section) override {
    ini.WriteString(section, QStringLiteral("Name"), Name);
    ini.WriteString(section, QStringLiteral("Device"), DeviceKey());
  }
  void LoadFromIni(TIniFile& ini, const QString& section) override {
    BaseAddress =
        HexToWord(ini.ReadString(section, QStringLiteral("Device"), QStringLiteral("0000")));
    PropagateBaseAddress();
  }

 protected:
  virtual QString DeviceKey() const { return Hex4(BaseAddress); }
};
