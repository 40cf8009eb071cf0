#pragma once
// The settings the TCP devices share: the peer's host and port and, for the devices that can
// also listen, whether they connect (client) or serve (server); their dialog rows and their
// place in the records; and the text ports of the links.
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "io/device.h"

class TComboProp;
class TEditProp;
class TPropScrollbox;
class TReader;
class TWriter;

// Fills a text port of the net links: pins given as (description, name), each 0..5 with a fixed
// range.
void MakeTextPort(TIOPort& port, const QString& name, bool input,
                  std::initializer_list<std::pair<QString, QString>> pins);

class TTcpDevice : public TIOInterface {
 public:
  void Create() override;

  // Enables the dialog rows that depend on the current choices.
  virtual void UpdateRows() {}

  uint8_t Mode = 0;  // 0 client, 1 server
  QString Host;
  uint16_t Port = 0;

 protected:
  // Dialog: takes the current settings into the rows' bound values; each device then adds the
  // rows it shows in its own order.
  void BeginEndpointRows();
  // The client/server choice, offered at design time only.
  void AddModeRow(TPropScrollbox& rows);
  void AddHostRow(TPropScrollbox& rows);
  void AddPortRow(TPropScrollbox& rows);
  // The mode the open dialog currently shows.
  void TakeShownMode();
  void ApplyEndpointRows();

  // A device that always connects keeps no mode in its record.
  void WriteEndpoint(TWriter& writer, bool withMode) const;
  void ReadEndpoint(TReader& reader, bool withMode);

  TEditProp* FHostRow = nullptr;

 private:
  int32_t FModeChoice = 0;
  int32_t FPortChoice = 0;
  TComboProp* FModeRow = nullptr;
};
