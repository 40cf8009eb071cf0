#include "io/net/tcp_device.h"

#include <QComboBox>
#include <algorithm>

#include "core/language.h"
#include "core/property_dialog.h"

void MakeTextPort(TIOPort& port, const QString& name, bool input,
                  std::initializer_list<std::pair<QString, QString>> pins) {
  port.TIOPort::Create();
  port.Name = name;
  for (const auto& [description, pinName] : pins) port.AddPin(description, pinName, 0, 5, false);
  port.SetInputPort(input);
}

void TTcpDevice::Create() {
  TIOInterface::Create();
  Mode = 0;
  Host = QStringLiteral("127.0.0.1");
}

void TTcpDevice::BeginEndpointRows() {
  FModeChoice = Mode;
  FPortChoice = Port;
  FModeRow = nullptr;
  FHostRow = nullptr;
}

void TTcpDevice::AddModeRow(TPropScrollbox& rows) {
  if (RunMode || StandAloneMode) return;
  FModeRow = rows.AddComboProp(Translate(QStringLiteral("Typ")), FModeChoice, 120,
                               {QStringLiteral("Client"), QStringLiteral("Server")});
  FModeRow->OnChange = [this](TProp*) { UpdateRows(); };
}

void TTcpDevice::AddHostRow(TPropScrollbox& rows) {
  FHostRow = rows.AddEditProp(QStringLiteral("Host"), Host, 120, 0);
}

void TTcpDevice::AddPortRow(TPropScrollbox& rows) {
  rows.AddIntegerProp(QStringLiteral("Port [TCP]"), FPortChoice, 60, 1, 65535);
}

void TTcpDevice::TakeShownMode() {
  if (FModeRow) Mode = uint8_t(std::clamp(FModeRow->Ed()->Combo->currentIndex(), 0, 1));
}

void TTcpDevice::ApplyEndpointRows() {
  if (FModeRow) Mode = uint8_t(std::clamp(FModeChoice, 0, 1));
  Port = uint16_t(FPortChoice);
  FModeRow = nullptr;
  FHostRow = nullptr;
}

void TTcpDevice::WriteEndpoint(TWriter& writer, bool withMode) const {
  if (withMode) writer.WriteInteger(Mode);
  writer.WriteString(Host);
  writer.WriteInteger(Port);
}

void TTcpDevice::ReadEndpoint(TReader& reader, bool withMode) {
  if (withMode) Mode = uint8_t(std::clamp(reader.ReadInteger(), 0, 1));
  Host = reader.ReadString();
  Port = uint16_t(std::clamp(reader.ReadInteger(), 0, 65535));
}
