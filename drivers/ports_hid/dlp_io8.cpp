#include "drivers/ports_hid/dlp_io8.h"
#include <QComboBox>
#include <QToolButton>

#include "core/language.h"
#include "core/property_dialog.h"
#include "io/pin_editor.h"

namespace {

// By channel 1..8. Channel 2's output low is "W", the gap in the row Q, E, R, T, Y, U, I: "S"
// is its digital read, whose reply byte would be taken as part of the next reply.
constexpr char kHigh[] = "12345678";
constexpr char kLow[] = "QWERTYUI";
constexpr char kReadDigital[] = "ASDFGHJK";
constexpr char kReadAnalog[] = "ZXCVBNM,";
constexpr char kReadTemperature[] = "90-=OP[]";

void SendChar(TCate& comm, char c) { comm.Write(&c, 1); }

}  // namespace

void TDLP_IO8Port::Create() {
  TSerialPort::Create();
  MakeNumberedPort(*this, Translate(QStringLiteral("Kanäle")), true,
                   Translate(QStringLiteral("Kanal")) + QLatin1Char(' '), QStringLiteral("CH"), 1,
                   8, 0, 5, true);
}

void TDLP_IO8Port::SimStart() {
  TSerialPort::SimStart();
  AwaitingReply = false;
  Request.Clear();
  if (!ComSet(*this)) return;
  PurgeAtStart(*Comm);
  SendChar(*Comm, '\\');
}

char TDLP_IO8Port::QueryOf(const TPin& pin) const {
  if (pin.Direction == 1) return 0;
  const char* row = pin.Option2 == dlpDigital       ? kReadDigital
                    : pin.Option2 == dlpTemperature ? kReadTemperature
                                                    : kReadAnalog;
  return row[Channel];
}

void TDLP_IO8Port::Query(const TPin& pin) {
  AwaitingReply = true;
  Asked = QueryOf(pin);
  SendRequest(*Comm, QByteArray(1, Asked));
}

void TDLP_IO8Port::Reply(TPin& pin) {
  const int32_t expected = pin.Option2 == dlpDigital ? 1 : 2;
  if (Comm->InQueCount() < expected) return;
  // Only the one reply: those after it are owed to the same query (see TSerialRequest).
  char reply[2];
  if (Comm->Read(reply, expected) < expected) return;
  AwaitingReply = false;
  if (!Request.Trusted()) return;
  const auto b0 = uint8_t(reply[0]);
  switch (pin.Option2) {
    case dlpDigital: pin.SetDigital(b0 != 0); break;
    case dlpTemperature: {
      const auto raw = int16_t(uint16_t(b0 | uint8_t(reply[1]) << 8));
      Extended v = pin.Params[kDlpSensor] == 2 ? Extended(raw) / 16 : Extended(raw) / 2;
      if (pin.Params[kDlpUnit] == 1) v = v * 1.8L + 32;
      if (pin.Params[kDlpUnit] == 2) v = v + 273.15L;
      pin.SetValue(v);
      break;
    }
    default: pin.SetValue(Extended(b0 * 256 + uint8_t(reply[1])) * 5 / 1023); break;
  }
}

void TDLP_IO8Port::MachEsJetzt() {
  if (!ComSet(*this)) return;
  if (Channel >= Pins.size()) {
    Advance();
    return;
  }
  TPin& pin = *Pins[Channel];
  // A channel given other settings while its query waits (made an output, or another mode): the
  // reply answers a question no longer asked and is dropped, not taken for the next one's.
  if (AwaitingReply && QueryOf(pin) != Asked) {
    AwaitingReply = false;
    Request.GiveUp();
  }
  if (pin.Params[kDlpDisabled] == 1 && !AwaitingReply) {
    pin.SetValue(0);
    Advance();
    return;
  }
  if (pin.Direction == 1) {
    if (const bool high = pin.IsHigh(); pin.WriteDue(high)) {
      SendChar(*Comm, (high ? kHigh : kLow)[Channel]);
      pin.TakeWritten(high);
    }
    Advance();
    return;
  }
  // A silent channel is asked again, and the next one once no reply is owed.
  if (Request.Turn(*Comm, AwaitingReply, [&] { AwaitingReply ? Reply(pin) : Query(pin); }, [] {}))
    Advance();
}

void TDLP_IO8::Create() {
  TComIntegerDevice::Create();
  Name = QStringLiteral("DLP-IO8");
  ReplacePorts<TDLP_IO8Port>(*this);
  HelpContext = 37000;
}

void TDLP_IO8::InitLineSettings(TCate& comm) {
  TComIntegerDevice::InitLineSettings(comm);
  SetLine(comm, _115200, _8, None, _1, false);
  comm.BisteGDM = false;
}

void TDLP_IO8::InstallPinHook() {
  PinPortDlg().PinEdit->OnConfigure = [this](TPinEdit* sender) {
    if (TPin* pin = sender->CurrentPin()) EditChannel(*pin);
  };
}

void TDLP_IO8::getKonfigData() {
  TComIntegerDevice::getKonfigData();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  InstallPinHook();
}

void TDLP_IO8::SetKonfigData() {
  TComIntegerDevice::SetKonfigData();
  // Directions may have changed.
  RebuildPinList();
  PropagateBaseAddress();
}

bool TDLP_IO8::EditChannel(TPin& pin) {
  int32_t mode = pin.Option2;
  int32_t direction = pin.Direction;
  int32_t sensor = pin.Params[kDlpSensor];
  int32_t unit = pin.Params[kDlpUnit];
  bool disabled = pin.Params[kDlpDisabled] == 1;
  bool confirmed = false;
  {
    TDefault_Dlg dialog;
    dialog.setWindowTitle(pin.Description);
    dialog.HelpContext = 0;
    dialog.PinBtn->setVisible(false);
    TPropScrollbox& rows = *dialog.Props;
    const auto words = [](std::initializer_list<const char*> german) {
      QStringList items;
      for (const char* w : german) items << Translate(QString::fromUtf8(w));
      return items;
    };
    // Only a digital channel is an output: another mode makes an output an input.
    const bool output = pin.Direction == 1;
    TComboProp* modeRow = PinsRow(
        rows.AddComboProp(Translate(QStringLiteral("Modus")), mode, 150,
                          words({"Analog", "Digital", "Temperatur"})),
        [output](int32_t m) { return !output || m == dlpDigital; });
    TComboProp* directionRow = PinsRow(rows.AddComboProp(Translate(QStringLiteral("Richtung")),
                                                         direction, 150,
                                                         words({"Eingang", "Ausgang"})));
    TComboProp* sensorRow = rows.AddComboProp(Translate(QStringLiteral("Sensor")), sensor, 150,
                                              {"DS1820", "DS18S20", "DS18B20"});
    TComboProp* unitRow = rows.AddComboProp(Translate(QStringLiteral("Einheit")), unit, 150,
                                            {QStringLiteral("°C"), QStringLiteral("°F"),
                                             QStringLiteral("°K")});
    TCheckProp* offRow = rows.AddCheckProp(Translate(QStringLiteral("Kanal deaktivieren")), disabled);
    const auto update = [=](TProp*) {
      const bool off = offRow->Checked();
      const int32_t m = modeRow->ItemIndex();
      modeRow->SetEnabled(!off);
      sensorRow->SetEnabled(!off && m == dlpTemperature);
      unitRow->SetEnabled(!off && m == dlpTemperature);
      directionRow->SetEnabled(!off && m == dlpDigital);
      if (m != dlpDigital) directionRow->Ed()->Combo->setCurrentIndex(0);
    };
    for (TProp* row : std::initializer_list<TProp*>{modeRow, directionRow, sensorRow, unitRow, offRow})
      row->OnChange = update;
    update(nullptr);
    confirmed = dialog.exec() == 1;
  }
  if (confirmed) {
    pin.Option2 = uint8_t(std::clamp(mode, 0, 2));
    pin.Direction = pin.Option2 == dlpDigital && direction == 1 ? 1 : 0;
    pin.Params[kDlpSensor] = std::clamp(sensor, 0, 2);
    pin.Params[kDlpUnit] = std::clamp(unit, 0, 2);
    pin.Params[kDlpDisabled] = disabled ? 1 : 0;
  }
  // Freeing the channel dialog cleared the pin editor's hooks.
  InstallPinHook();
  return confirmed;
}
