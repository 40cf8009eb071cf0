/*
 * Turns unsolicited HYGROSENS text lines into pin values. THTLinePort::MachEsJetzt adds received
 * text to Buffer and passes at most one complete line per cycle to the port's own ParseLine. Each
 * ParseLine reads a channel from characters 2–3 and a hexadecimal word from 4–7, then scales it.
 * The bus port rebuilds its pins whenever the sensor count changes, either from the dialog row or
 * from SetKonfigData. The humidity device reuses the bus device with its port replaced and the
 * count fixed.
 */
#include "drivers/serial/hygrosens_sensors.h"

#include <cstring>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "drivers/pin_access.h"
#include "drivers/serial/meters/multimeter.h"
#include "io/pin_editor.h"

namespace {

// A line is at most 50 characters; a few of them may wait while one is taken per cycle.
constexpr qsizetype kBufferCap = 1024;

// Decodes the hexadecimal characters between first and last as one word; every field sits at a
// fixed position in the line.
uint16_t Field(const QByteArray& line, qsizetype first, qsizetype last) {
  return HexToWord(QString::fromLatin1(Chars(line, first, last)));
}
uint8_t Channel(const QByteArray& line) { return uint8_t(Field(line, 2, 3)); }
// Reads the word as two's complement: 0xFF38 (65336) becomes -200, which is -2.00 °C once divided
// by 100.
int32_t Signed(uint16_t v) { return v > 32767 ? int32_t(v) - 65536 : int32_t(v); }

void InitHygrosensLine(TCate& comm) { SetLine(comm, ___4800, _8, None, _1, false); }

}  // namespace

void THTLinePort::MachEsJetzt() {
  if (!ComSet(*this)) return;
  if (Comm->InQueCount() > 0) ReadWaitingText(*Comm, Buffer, 1000, kBufferCap);
  // A line already complete is taken even when nothing new came, so two lines that arrived
  // together are decoded in two successive cycles.
  if (QByteArray line; TakeLine(Buffer, line)) ParseLine(line);
}

// ---- weather transmitter ----

void THT_WetterAInPort::Create() {
  THTLinePort::Create();
  Name = Translate(QStringLiteral("Kanäle"));
  AddPinRows(*this, {
                     {"TA", "Air temperature [°C]", nullptr, nullptr, -300, 300},
                     {"RH", "Rel. humidity [%]", nullptr, nullptr, 0, 100},
                     {"TD", "Dew point [°C]", nullptr, nullptr, -300, 300},
                     {"AH", "Abs. humidity [g/m3]", nullptr, nullptr, 0, 100},
                     {"L1", "Light1/AUX1 [Lx]", nullptr, nullptr, 0, 65535},
                     {"L2", "Light2/AUX2 [Lx]", nullptr, nullptr, 0, 65535},
                     {"L3", "Light3/AUX3 [Lx]", nullptr, nullptr, 0, 65535},
                     {"L4", "Light4/AUX4 [Lx]", nullptr, nullptr, 0, 65535},
                     {"PA", "Air pressure [Pa]", nullptr, nullptr, 0, 1000000},
                 });
  SetInputPort(true);
}

void THT_WetterAInPort::ParseLine(const QByteArray& line) {
  // Lines too short to hold a value field, and lines that are not value lines, are ignored.
  if (line.size() < 7 || line[0] != 'V') return;
  const uint8_t channel = Channel(line);
  // Channel n feeds pin n-1, so channel 0 and channels past the ninth pin are dropped.
  if (channel == 0 || channel > Pins.size()) return;
  const uint16_t v = Field(line, 4, 7);
  Extended value;
  switch (channel) {
    case 1:
    // Temperature and dew point are signed hundredths: 0x0915 (2325) gives 23.25.
    case 3: value = Extended(Signed(v)) / 100; break;
    // Humidity counts in half-hundredths: 0x1388 (5000) gives 25 %.
    case 2: value = Extended(Signed(v)) / 200; break;
    case 4: value = Extended(v) / 100; break;
    // Pressure needs a second word in characters 8–11; the first word becomes the high half of a
    // single-precision float's bits, and the result is rounded to whole pascals.
    case 9: {
      if (line.size() < 11) return;
      const uint32_t bits = uint32_t(v) << 16 | Field(line, 8, 11);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      value = std::nearbyint(Extended(f));
      break;
    }
    // Channels 5 to 8 (the light/AUX inputs) take the unsigned word as it stands.
    default: value = v; break;
  }
  SetPinValue(*this, channel - 1, value);
}

void THT_Wetter::Create() {
  CreateWithPort<THT_WetterAInPort>(
      QStringLiteral("HYGROSENS ") + Translate(QStringLiteral("Wetter")));
}

void THT_Wetter::InitLineSettings(TCate& comm) {
  TComByteDevice::InitLineSettings(comm);
  InitHygrosensLine(comm);
}

QString THT_Wetter::BiboName() {
  return QStringLiteral("HYGROSENS\r") + Translate(QStringLiteral("Wetter"));
}

// ---- temperature-sensor bus ----

void THT_Temp16AInPort::Create() {
  THTLinePort::Create();
  Name = Lang3("Temperatursensoren", "Temperature sensors", "Capteurs température");
  SetSensorCount(20);
}

void THT_Temp16AInPort::SetSensorCount(int32_t n) {
  // The same count keeps the pins and what they read.
  if (n == PinCount()) return;
  RebuildPins(*this, [&] {
    // Sensors are numbered from 1, so pin i-1 matches bus channel i.
    for (int32_t i = 1; i <= n; ++i) {
      TPin& pin = AddPin(QStringLiteral("Sensor %1").arg(i), QStringLiteral("T%1").arg(i), -55,
                         125, false);
      pin.RawMin = 0;
      pin.RawMax = 65535;
    }
    SetInputPort(true);
  });
}

void THT_Temp16AInPort::ParseLine(const QByteArray& line) {
  if (line.size() < 7) return;
  const uint8_t channel = Channel(line);
  // A channel with no pin, including channel 0, is ignored.
  TPin* pin = channel >= 1 ? PinAt(*this, channel - 1) : nullptr;
  if (!pin) return;
  if (line[0] == 'I') {
    // Each sensor is labelled once with the identity the bus reports.
    if (!pin->Description.contains(QLatin1Char('#')))
      pin->Description += QStringLiteral(" #") + QString::fromLatin1(Chars(line, 8, 19));
  } else if (line[0] == 'V') {
    // A value line gives signed hundredths of a degree: 0x0096 (150) is 1.50 °C.
    pin->SetValue(Extended(Signed(Field(line, 4, 7))) / 100);
  }
}

void THT_Temp16::Create() {
  CreateWithPort<THT_Temp16AInPort>(kHT_Temp16Labels.BiboName.Text());
}

void THT_Temp16::InitLineSettings(TCate& comm) {
  TComByteDevice::InitLineSettings(comm);
  InitHygrosensLine(comm);
}

void THT_Temp16::getKonfigData() {
  TComByteDevice::getKonfigData();
  // The row starts at the port's current pin count, so reopening the dialog shows the count in
  // use.
  SensorCountCopy = int32_t(SensorPort().Pins.size());
  TDefault_Dlg* d = PropDialog();
  if (!d) return;
  TSpinProp* row = PinsRow(d->Props->AddSpinProp(Translate(QStringLiteral("Kanäle")),
                                                  SensorCountCopy, 90, 64, 1));
  // With fixed sensors the row only shows the count and has no OnChange, so the pins cannot be
  // rebuilt.
  if (FixedSensors()) {
    row->SetEnabled(false);
    return;
  }
  // The pins follow the row at once, so the pins dialog shows them while it is open.
  row->OnChange = [this, row](TProp*) {
    SensorPort().SetSensorCount(row->Value());
    RebuildPinList();
    PinPortDlg().PinEdit->SetPortliste(&Ports);
  };
}

void THT_Temp16::SetKonfigData() {
  TComByteDevice::SetKonfigData();
  // The stored count is clamped to 1..64 (0 becomes 1, 100 becomes 64); the humidity device skips
  // this and keeps its two pins.
  if (!FixedSensors()) SensorPort().SetSensorCount(std::clamp(SensorCountCopy, 1, 64));
  RebuildPinList();
}

// ---- humidity sensor ----

void THT_FeuchteAInPort::Create() {
  // Calls THTLinePort::Create rather than the bus port's Create, so the twenty sensor pins are
  // never made and only the two pins below exist.
  THTLinePort::Create();
  Name = Lang3("Feuchte/Temperatursensor", "Humidity/temperature sensor",
               "Capteur Humidité/température");
  AddPin(Lang3("Temperatur", "Temperature", "Température"), QStringLiteral("T"), -55, 125, false);
  AddPin(Lang3("Feuchte", "Humidity", "Humidité"),
         Language == 0 ? QStringLiteral("F") : QStringLiteral("H"), 0, 100, false);
  SetInputPort(true);
}

void THT_FeuchteAInPort::ParseLine(const QByteArray& line) {
  if (line.size() < 7 || line[0] != 'V') return;
  const Extended v = Signed(Field(line, 4, 7));
  // Only channel 1 (temperature, hundredths) and channel 2 (humidity, half-hundredths) are used,
  // both signed.
  switch (Channel(line)) {
    case 1: SetPinValue(*this, 0, v / 100); break;
    case 2: SetPinValue(*this, 1, v / 200); break;
    default: break;
  }
}

void THT_Feuchte::Create() {
  THT_Temp16::Create();
  Name = QStringLiteral("HYGROSENS");
  // The bus port created above is freed and the humidity port takes its place at Ports[0].
  // SensorPort's cast still holds because that port derives from the bus port.
  FreePorts();
  AddPortAndRebuild<THT_FeuchteAInPort>(*this);
}
