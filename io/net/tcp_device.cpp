/*
 * Carries the endpoint settings that every TCP device shares between the device, its property
 * dialog and its record. getKonfigData copies Mode and Port into values the dialog binds, lets the
 * device add its rows through BindSettings, and UpdateRows then enables the dependent rows.
 * SetKonfigData copies the values back and hands the device's own settings to ApplySettings. Both
 * paths clear the row pointers, so nothing later reads the rows of a dialog that has closed.
 */
#include "io/net/tcp_device.h"

#include <QComboBox>
#include <algorithm>

#include "core/language.h"
#include "core/property_dialog.h"
#include "io/pin_editor.h"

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
  HelpContext = 35990;
}

void TTcpDevice::getKonfigData() {
  TIOInterface::getKonfigData();
  FModeChoice = Mode;
  FPortChoice = Port;
  FModeRow = nullptr;
  FHostRow = nullptr;
  TDefault_Dlg* dialog = PropDialog();
  BindSettings(dialog ? dialog->Props : nullptr);
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  UpdateRows();
}

void TTcpDevice::SetKonfigData() {
  TIOInterface::SetKonfigData();
  // The mode is taken back only when its row was shown; at run time or in stand-alone mode
  // AddModeRow adds none and Mode keeps its value. The clamp holds it to 0 (client) or 1 (server).
  if (FModeRow) Mode = uint8_t(std::clamp(FModeChoice, 0, 1));
  Port = uint16_t(FPortChoice);
  FModeRow = nullptr;
  FHostRow = nullptr;
  ApplySettings();
  PropagateBaseAddress();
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

void TTcpDevice::RecordSettings(TRecordFields& fields) {
  if (ModeInRecord) fields.Integer(Mode, 0, 1);
  fields.String(Host);
  fields.Integer(Port, 0, 65535);
}
