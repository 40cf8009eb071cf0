#pragma once
// How drivers build their ports and pins, and the selection key that most devices keep in the
// hardware INI file.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <utility>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "io/device.h"
#include "io/device_choice.h"
#include "platform/ini_file.h"

// Appends a new port of that class, made from args, Create() run.
template <class TPort, class... TArgs>
TPort& AddPort(TIOInterface& device, TArgs&&... args) {
  auto port = std::make_unique<TPort>(std::forward<TArgs>(args)...);
  port->Create();
  TPort& added = *port;
  device.Ports.push_back(std::move(port));
  return added;
}

// Once the device's ports are built: its pin list (and with it the count of output pins) follows
// them, and the device and every port are at `base`.
inline void CompletePorts(TIOInterface& device, uint16_t base = 0) {
  device.RebuildPinList();
  device.BaseAddress = base;
  device.PropagateBaseAddress();
}

// The device's ports are new ones of these classes, in this order, completed at `base`.
template <class... TPorts>
void ReplacePorts(TIOInterface& device, uint16_t base = 0) {
  device.FreePorts();
  (AddPort<TPorts>(device), ...);
  CompletePorts(device, base);
}

// Makes the port's pins anew with `build`. Pins that come out as they were (as many, with the
// same names and directions) keep what the user gave them in the pins dialog: the description,
// and the range where the pin's range is the user's to set. A dialog confirmed unchanged or a
// record read again so loses nothing; another kind or count of pins is built as new.
template <class TBuild>
void RebuildPins(TIOPort& port, TBuild build) {
  std::vector<std::unique_ptr<TPin>> before = std::move(port.Pins);
  port.Pins.clear();
  build();
  const auto& after = port.Pins;
  if (after.size() != before.size()) return;
  for (size_t i = 0; i < after.size(); ++i)
    if (!after[i]->SameShape(*before[i])) return;
  for (size_t i = 0; i < after.size(); ++i) {
    after[i]->Description = before[i]->Description;
    if (after[i]->RangeAdjustable && before[i]->RangeAdjustable) {
      after[i]->Min = before[i]->Min;
      after[i]->Max = before[i]->Max;
    }
  }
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
                            int first, int last, Extended min = 0, Extended max = 5,
                            bool adjustable = false) {
  for (int n = first; n <= last; ++n)
    port.AddPin(description + QString::number(n), name + QString::number(n), min, max,
                adjustable);
}

// The port named portName, an input port or not, with only the pins of AddNumberedPins: a port
// built on a stock port takes these in place of the stock pins.
inline void MakeNumberedPort(TIOPort& port, const QString& portName, bool input,
                             const QString& description, const QString& name, int first,
                             int last, Extended min = 0, Extended max = 5,
                             bool adjustable = false) {
  port.Name = portName;
  port.ClearPins();
  AddNumberedPins(port, description, name, first, last, min, max, adjustable);
  port.SetInputPort(input);
}

// The four stock kinds of port: each gives its port a name in the current language and a
// direction.
enum class TPortKind { DigitalOutputs, DigitalInputs, AnalogueOutputs, AnalogueInputs };
// Per kind, in German, English and French: the port's name, then what its pins are described by
// before their numbers.
struct TPortKindTexts {
  TText3 Port;
  TText3 Pin;
};
inline constexpr TPortKindTexts kPortKindTexts[] = {
    {{"Digitalausgänge", "Digital outputs", "Sorties digitales"},
     {"Digitalausgang ", "Digital output ", "Sortie digitale "}},
    {{"Digitaleingänge", "Digital inputs", "Entrées digitales"},
     {"Digitaleingang ", "Digital input ", "Entrée digitale "}},
    {{"Analogausgänge", "Analogue outputs", "Sorties analogiques"},
     {"Analogausgang ", "Analogue output ", "Sortie analogique "}},
    {{"Analogeingänge", "Analogue inputs", "Entrées analogiques"},
     {"Analogeingang ", "Analogue input ", "Entrée analogique "}},
};
inline QString PortKindName(TPortKind kind) {
  return kPortKindTexts[size_t(kind)].Port.Text();
}
inline QString PinKindName(TPortKind kind) {
  return kPortKindTexts[size_t(kind)].Pin.Text();
}
inline bool IsInputKind(TPortKind kind) {
  return kind == TPortKind::DigitalInputs || kind == TPortKind::AnalogueInputs;
}
// The port's name and direction (its pins' too) are those of its kind.
inline void SetPortKind(TIOPort& port, TPortKind kind) {
  port.Name = PortKindName(kind);
  port.SetInputPort(IsInputKind(kind));
}
// MakeNumberedPort for a port of a stock kind.
inline void MakeNumberedPort(TIOPort& port, TPortKind kind, const QString& description,
                             const QString& name, int first, int last, Extended min = 0,
                             Extended max = 5, bool adjustable = false) {
  MakeNumberedPort(port, PortKindName(kind), IsInputKind(kind), description, name, first, last,
                   min, max, adjustable);
}
// MakeNumberedPort for a port of a stock kind whose pins are described by the kind.
inline void MakeKindPort(TIOPort& port, TPortKind kind, const QString& name, int first, int last,
                         Extended min = 0, Extended max = 5, bool adjustable = false) {
  MakeNumberedPort(port, kind, PinKindName(kind), name, first, last, min, max, adjustable);
}

// Devices chosen by their number among the connected ones (0 = none) keep "Name" and the choice
// under `key` in the hardware INI file, the number as four hexadecimal digits.
inline void SaveDeviceChoice(TIniFile& ini, const QString& section, const QString& name,
                             const QString& choice, const QString& key = QStringLiteral("Device")) {
  ini.WriteString(section, QStringLiteral("Name"), name);
  ini.WriteString(section, key, choice);
}
// The number under `key`; `fallback` (four hexadecimal digits) when the key is missing.
inline uint16_t LoadDeviceNumber(TIniFile& ini, const QString& section,
                                 const QString& key = QStringLiteral("Device"),
                                 const QString& fallback = QStringLiteral("0000")) {
  return HexToWord(ini.ReadString(section, key, fallback));
}
// The items label + separator + n for n = first .. last ("Karte #1", "Zähler 0").
inline QStringList NumberedItems(const QString& label, const QString& separator, int first,
                                 int last) {
  QStringList items;
  for (int n = first; n <= last; ++n) items << label + separator + QString::number(n);
  return items;
}
// The dialog's list: "Kein" (translated), then label + " #1" .. label + " #count".
inline QStringList NumberedDevices(const QString& label, int32_t count) {
  return QStringList{Translate(QStringLiteral("Kein"))} +
         NumberedItems(label, QStringLiteral(" #"), 1, count);
}
// The card type (or kind) a record stores, 0 .. count - 1; any other is a damaged record, which
// is refused rather than taken for another card whose ports and library do not fit the rest.
inline int32_t ReadCardType(TReader& reader, int32_t count) {
  const int32_t type = reader.ReadInteger();
  if (type < 0 || type >= count)
    throw EDeviceRecordError(Lang3("Ungültiger Kartentyp %1", "Invalid card type %1",
                                   "Type de carte invalide %1")
                                 .arg(type));
  return type;
}

// An Integer setting of a device record that goes as it is to a dialog row, a library or a
// card, first .. last; any other is a damaged record, refused with the setting's name.
inline int32_t ReadDeviceSetting(TReader& reader, int32_t first, int32_t last,
                                 const QString& name) {
  const int32_t value = reader.ReadInteger();
  if (value < first || value > last)
    throw EDeviceRecordError(Lang3("Ungültiger Wert %1 für \"%2\"", "Invalid value %1 for \"%2\"",
                                   "Valeur invalide %1 pour « %2 »")
                                 .arg(value)
                                 .arg(name));
  return value;
}

// The items of a direction row: "Eingang", "Ausgang" (translated).
inline QStringList DirectionItems() {
  return {Translate(QStringLiteral("Eingang")), Translate(QStringLiteral("Ausgang"))};
}

// A device whose number (BaseAddress: a COM, LPT or joystick number, 0 none) the hardware INI
// file keeps as an Integer under Key, beside "Name".
template <class TBase, const char* Key>
class TIniNumbered : public TBase {
 public:
  void SaveToIni(TIniFile& ini, const QString& section) override {
    ini.WriteString(section, QStringLiteral("Name"), this->Name);
    ini.WriteInteger(section, QString::fromLatin1(Key), this->BaseAddress);
  }
  void LoadFromIni(TIniFile& ini, const QString& section) override {
    this->BaseAddress = uint16_t(ini.ReadInteger(section, QString::fromLatin1(Key), 0));
    this->PropagateBaseAddress();
  }
};

class TDeviceKeyInterface : public TIOInterface {
 public:
  void SaveToIni(TIniFile& ini, const QString& section) override {
    SaveDeviceChoice(ini, section, Name, DeviceKey());
  }
  void LoadFromIni(TIniFile& ini, const QString& section) override {
    BaseAddress = LoadDeviceNumber(ini, section);
    PropagateBaseAddress();
  }

 protected:
  virtual QString DeviceKey() const { return Hex4(BaseAddress); }
};
