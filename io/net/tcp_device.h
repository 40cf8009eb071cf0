#pragma once
// The settings the TCP devices share: the peer's host and port and, for the devices that can
// also listen, whether they connect (client) or serve (server); their dialog rows and their
// place in the records; and the text ports of the links.
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "io/device.h"

class TComboProp;
class TEditProp;
class TPropScrollbox;

// Fills a text port of the net links: pins given as (description, name), each 0..5 with a fixed
// range.
void MakeTextPort(TIOPort& port, const QString& name, bool input,
                  std::initializer_list<std::pair<QString, QString>> pins);

class TTcpDevice : public TSettingsRecord<TIOInterface> {
 public:
  void Create() override;
  // The dialog: the device's rows, the endpoint's among them, and their values taken over.
  void getKonfigData() override;
  void SetKonfigData() override;
  // The endpoint: the mode (unless the device always connects), the host and the port.
  void RecordSettings(TRecordFields& fields) override;
  // A link is listed and labelled by its kind, and shown by the name the user gave it.
  QString Praefix() override { return KindName; }
  QString BiboName() override { return Name; }
  QString Beschriftung() override { return KindName; }

  // Enables the dialog rows that depend on the current choices.
  virtual void UpdateRows() {}

  uint8_t Mode = 0;  // 0 client, 1 server
  QString Host;
  uint16_t Port = 0;
  // "TCP", "$TCP", "tlTCP": set by the device's Create.
  QString KindName;

 protected:
  // Takes the device's own settings into the values the dialog binds and, when the dialog shows
  // rows, adds the device's rows in its own order, the endpoint's included.
  virtual void BindSettings(TPropScrollbox* rows) = 0;
  // Takes the bound values over.
  virtual void ApplySettings() = 0;

  // The link's ports: new ones of these classes in this order, each with Create run, at the
  // link's base address; the pin list follows them.
  template <class... TPorts>
  void BuildPorts() {
    ((Ports.push_back(std::make_unique<TPorts>()), Ports.back()->Create()), ...);
    PropagateBaseAddress();
    RebuildPinList();
  }

  // The client/server choice, offered at design time only.
  void AddModeRow(TPropScrollbox& rows);
  void AddHostRow(TPropScrollbox& rows);
  void AddPortRow(TPropScrollbox& rows);
  // The mode the open dialog currently shows.
  void TakeShownMode();

  // A device that always connects keeps no mode in its record.
  bool ModeInRecord = true;
  TEditProp* FHostRow = nullptr;

 private:
  int32_t FModeChoice = 0;
  int32_t FPortChoice = 0;
  TComboProp* FModeRow = nullptr;
};
