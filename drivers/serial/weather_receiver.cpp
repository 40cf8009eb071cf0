/*
 * Decodes the frames of one ELV weather sensor into pins. A table of thirteen sensor kinds gives
 * each kind a base code, a dialog entry, a port name and its pins. A sensor's code is its kind's
 * base plus its address 0..7; the remote control is the exception and has one fixed code. Each
 * call reads at most one byte into the shared frame; once the frame is complete and its code byte
 * matches the port's code, the pins are set from the data bytes according to the code's range. The
 * dialog's kind and address rows rebuild the pins as they change.
 */
#include "drivers/serial/weather_receiver.h"

#include <array>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/pin_access.h"
#include "io/pin_editor.h"

namespace {

constexpr uint8_t kRemote = 127;

// One pin of a kind: its short name and description in three languages, and the pin's range.
struct TWeatherPin {
  TText3 Name, Description;
  Extended Min, Max;
};

// BaseCode is the code at address 0, and the kind covers it and the next seven codes. Entry is the
// dialog text, Port the port name.
struct TWeatherKind {
  uint8_t BaseCode;
  TText3 Entry, Port;
  std::vector<TWeatherPin> Pins;
};

const TWeatherPin kTemperature{{"T", "T", "T"}, {"Temperatur", "Temperature", "Température"}, -30, 70};
const TWeatherPin kHumidity{{"F", "H", "H"}, {"Feuchte", "Humidity", "Humidité"}, 0, 100};
const TWeatherPin kRain{{"Z", "Z", "Z"}, {"Zählerstand", "Counter", "Compteur"}, 0, 4095};
// This order fixes the indices MachEsJetzt writes: 0 velocity, 1 direction, 2 variation.
const std::vector<TWeatherPin> kWind{
    {{"V", "V", "V"}, {"Geschwindigkeit", "Velocity", "Vélocité"}, 0, 500},
    {{"W", "D", "D"}, {"Richtung", "Direction", "Direction"}, 0, 360},
    {{"D", "R", "R"}, {"Schwankungsbreite", "Variation", "Variation"}, 0, 3}};
const TWeatherPin kPressure{{"P", "P", "P"}, {"Luftdruck", "Pressure", "Pression"}, 0, 0};
const TText3 kRainV11{"Regensensor V1.1", "Rain sensor V1.1", "Capteur de pluie V1.1"};
const TText3 kRainV12{"Regensensor V1.2", "Rain sensor V1.2", "Capteur de pluie V1.2"};
const TText3 kWindV11{"Windsensor V1.1", "Wind sensor V1.1", "Anémomètre V1.1"};
const TText3 kWindV12{"Windsensor V1.2", "Wind sensor V1.2", "Anémomètre V1.2"};
const TText3 kIndoorV11{"Innensensor V1.1", "Indoor sensor V1.1", "Capteur intérieur V1.1"};
const TText3 kIndoorV12{"Innensensor V1.2", "Indoor sensor V1.2", "Capteur intérieur V1.2"};
const TText3 kPyrano{"Pyranometer V1.2", "Pyranometer V1.2", "Pyranomètre V1.2"};

// In the order of the dialog's kind row.
const std::array<TWeatherKind, 13>& Kinds() {
  // Entry i is also the index WeatherKindOfCode returns. Codes that fall between kinds, such as
  // 80..87, belong to no kind.
  static const std::array<TWeatherKind, 13> kinds{{
      {kRemote,
       {"Fernbedienung", "Remote control", "Commande"},
       {"Fernbedienung", "Remote control", "Commandes"},
       {{{"C", "I", "I"}, {"Hauscode", "ID", "ID"}, 0, 7},
        {{"T", "T", "T"}, {"Typ", "Type", "Type"}, 0, 7},
        {{"G", "G", "G"}, {"Gruppe", "Group", "Groupe"}, 0, 7},
        {{"A", "A", "A"}, {"Adresse", "Address", "Addresse"}, 0, 7},
        {{"B", "C", "C"}, {"Befehl", "Command", "Commande"}, 0, 7}}},
      {0,
       {"Aussensensor I   V1.1", "Outdoor sensor I  V1.1", "Capteur extérieur I  V1.1"},
       {"Aussensensor V1.1", "Outdoor sensor V1.1", "Capteur extérieur V1.1"},
       {kTemperature}},
      {8,
       {"Aussensensor I   V1.2", "Outdoor sensor I  V1.2", "Capteur extérieur I  V1.2"},
       {"Aussensensor V1.2", "Outdoor sensor V1.2", "Capteur extérieur V1.2"},
       {kTemperature}},
      {16,
       {"Aussensensor II  V1.1", "Outdoor sensor II V1.1", "Capteur extérieur II V1.1"},
       {"Aussensensor V1.1 mit Feuchte", "Outdoor sensor V1.1 with humidity",
        "Capteur extérieur V1.1 avec humidité"},
       {kTemperature, kHumidity}},
      {24,
       {"Aussensensor II  V1.2", "Outdoor sensor II V1.2", "Capteur extérieur II V1.2"},
       {"Aussensensor V1.2 mit Feuchte", "Outdoor sensor V1.2 with humidity",
        "Capteur extérieur V1.2 avec humidité"},
       {kTemperature, kHumidity}},
      {32, kRainV11, kRainV11, {kRain}},
      {40, kRainV12, kRainV12, {kRain}},
      {48, kWindV11, kWindV11, kWind},
      {56, kWindV12, kWindV12, kWind},
      {64, kIndoorV11, kIndoorV11, {kTemperature, kHumidity, kPressure}},
      {72, kIndoorV12, kIndoorV12, {kTemperature, kHumidity, kPressure}},
      {88,
       {"Helligkeitssensor V1.2", "Luminocity sensor V1.2", "Capteur de luminosité V1.2"},
       {"Helligkeitssensor V1.2", "Luminocity sensor V1.2", "Luxmètre V1.2"},
       {{{"H", "L", "L"}, {"Helligkeit", "Luminocity", "Luminosité"}, 0, 0}}},
      {104, kPyrano, kPyrano,
       {{{"P", "P", "P"}, {"Strahlungsleistung", "Radiation", "Radiation"}, 0, 0}}},
  }};
  return kinds;
}

// The frames of all sensors on the program's receivers: STX, sensor code, five data bytes of
// which seven bits count, ETX; bytes 1..8, index 0 unused.
struct TWeatherFrame {
  // Slot 2 holds the sensor code and slots 3..7 the data; each slot keeps the low seven bits of
  // its byte.
  std::array<uint8_t, 9> Bytes{};
  // The slot the next byte goes to, 1..8.
  int32_t Index = 1;
  // Set when ETX lands in slot 8, and cleared only by the next STX.
  bool Complete = false;
};
TWeatherFrame Frame;

int32_t Signed13(uint8_t hi, uint8_t lo) {
  // Bit 6 of hi is the sign and its low six bits are the top of the value. hi 0x01 with lo 100
  // gives 228, which callers divide by 10 to get 22.8; hi 0x7F with lo 0x7F gives -1.
  const int32_t v = (hi & 0x3F) * 128 + lo;
  return hi & 0x40 ? v - 8192 : v;
}

// The code of the sensor of that kind at that address, set in one step: a sensor chosen again
// keeps its pins and what they read.
uint8_t SensorCodeOf(uint8_t base, int32_t address) {
  // Base 24 with address 3 gives 27, and address 9 is taken as 7. The remote control ignores the
  // address.
  return base == kRemote ? kRemote : uint8_t(base + std::clamp(address, 0, 7));
}

}  // namespace

int32_t WeatherKindOfCode(uint8_t code) {
  const auto& kinds = Kinds();
  for (size_t i = 0; i < kinds.size(); ++i) {
    const uint8_t base = kinds[i].BaseCode;
    // Code 27 lies in 24..31 and gives kind 4; code 80 matches no kind and gives -1.
    if (base == kRemote ? code == kRemote : code >= base && code < base + 8) return int32_t(i);
  }
  return -1;
}

void TWettersensorInPort::Create() {
  TSerialPort::Create();
  SetInputPort(true);
  // A different code is set first so that SetSensorCode(0) passes its same-code check and builds
  // the pins for code 0.
  SensorCode = 1;
  SetSensorCode(0);
  // Each new device empties the shared frame.
  Frame = TWeatherFrame{};
}

void TWettersensorInPort::SetSensorCode(uint8_t code) {
  // Setting the same code again keeps the pins and the values they hold.
  if (code == SensorCode) return;
  SensorCode = code;
  ClearPins();
  const int32_t kind = WeatherKindOfCode(code);
  // A code of no kind leaves the port without pins and with its old name.
  if (kind < 0) return;
  const TWeatherKind& k = Kinds()[size_t(kind)];
  Name = k.Port.Text();
  for (const TWeatherPin& p : k.Pins) AddPin(p.Description.Text(), p.Name.Text(), p.Min, p.Max, false);
  SetInputPort(true);
}

void TWettersensorInPort::ReceiveByte() {
  char c;
  // Nothing is done unless exactly one byte was read.
  if (Comm->Read(&c, 1) != 1) return;
  const uint8_t b = uint8_t(c);
  // STX restarts the frame at slot 1, whatever was collected before.
  if (b == 0x02) {
    Frame.Index = 1;
    Frame.Complete = false;
  }
  Frame.Bytes[size_t(Frame.Index)] = b & 0x7F;
  if (b == 0x03 && Frame.Index == 8) Frame.Complete = true;
  Frame.Index = Frame.Index == 8 ? 1 : Frame.Index + 1;
}

void TWettersensorInPort::MachEsJetzt() {
  if (!Comm) return;
  // At most one byte per call, so a frame takes at least eight calls; until then the pins keep
  // their values.
  if (Comm->InQueCount() > 0) ReceiveByte();
  // Frames of other sensors are ignored. A complete frame is decoded again on every call until the
  // next STX.
  if (!Frame.Complete || Frame.Bytes[2] != SensorCode) return;
  const auto& d = Frame.Bytes;
  const uint8_t code = SensorCode;
  // The code ranges follow the kinds' bases: below 16 outdoor, 16..31 outdoor with humidity,
  // 32..47 rain, 48..63 wind, 64..79 indoor.
  if (code < 16) {
    SetPinValue(*this, 0, Extended(Signed13(d[3], d[4])) / 10);
  } else if (code < 32) {
    SetPinValue(*this, 0, Extended(Signed13(d[3], d[4])) / 10);
    SetPinValue(*this, 1, d[5]);
  } else if (code < 48) {
    // A 12-bit counter, 0..4095, matching the rain pin's range.
    SetPinValue(*this, 0, (d[3] & 0x0F) * 128 + d[4]);
  } else if (code < 64) {
    SetPinValue(*this, 0, Extended(Signed13(d[3], d[4])) / 10);
    SetPinValue(*this, 2, d[5] & 3);
    SetPinValue(*this, 1, (d[6] & 0x7F) * 128 + d[7]);
  } else if (code < 80) {
    SetPinValue(*this, 0, Extended(Signed13(d[3], d[4])) / 10);
    SetPinValue(*this, 1, d[5]);
    SetPinValue(*this, 2, Signed13(d[6], d[7]));
  } else if ((code >= 88 && code < 96) || (code >= 104 && code < 112)) {
    static constexpr int32_t factors[] = {1, 10, 100, 1000};
    // A mantissa times a power of ten: d3 = 1 and d4 = 16 give 144, and if the low bits of d5 are
    // 2 the pin reads 14400.
    SetPinValue(*this, 0, Extended(((d[3] & 0x7F) * 128 + d[4]) * factors[d[5] & 3]));
  } else if (code == kRemote) {
    // Each of the five pins takes the low three bits of one data byte.
    for (size_t i = 0; i < 5; ++i) SetPinValue(*this, i, d[3 + i] & 7);
  }
}

void TWettersensor::Create() {
  CreateWithPort<TWettersensorInPort>(
      Lang3("ELV-Wettersensor", "ELV weather sensor", "Capteur météo ELV"));
}

void TWettersensor::InitLineSettings(TCate& comm) {
  TComByteDevice::InitLineSettings(comm);
  // 19200 baud, eight data bits, odd parity, two stop bits.
  SetLine(comm, __19200, _8, Odd, _2, false);
}

void TWettersensor::getKonfigData() {
  TComByteDevice::getKonfigData();
  if (KindList.isEmpty())
    for (const TWeatherKind& k : Kinds()) KindList << k.Entry.Text();
  // A code of no kind is shown as the first kind.
  KindIndex = std::max(WeatherKindOfCode(InPort().SensorCode), 0);
  // Cleared before any rows exist, so ApplyDialogSelection never reads a stale row.
  FKindRow = nullptr;
  FAddressRow = nullptr;
  TDefault_Dlg* d = PropDialog();
  if (!d) return;
  // The kind row appears only while editing; the address row is always shown.
  if (!StandAloneMode && !RunMode) {
    FKindRow = d->Props->AddComboProp(Translate(QStringLiteral("Sensor")), KindIndex, 180, KindList);
    FKindRow->OnChange = [this](TProp*) { ApplyDialogSelection(); };
  }
  // The address is the code's low three bits: code 27 gives 3.
  AddressCopy = InPort().SensorCode & 7;
  FAddressRow = d->Props->AddSpinProp(Translate(QStringLiteral("Adresse")), AddressCopy, 50, 7, 0);
  FAddressRow->OnChange = [this](TProp*) { ApplyDialogSelection(); };
  // Applied at once so that the pins and the address row's enabled state match the rows as they
  // are shown.
  ApplyDialogSelection();
}

void TWettersensor::ApplyDialogSelection() {
  // Without a kind row, the stored KindIndex is used. An index out of range, such as -1, changes
  // nothing.
  const int32_t kind = FKindRow ? FKindRow->ItemIndex() : KindIndex;
  if (kind < 0 || kind >= int32_t(Kinds().size())) return;
  const uint8_t base = Kinds()[size_t(kind)].BaseCode;
  InPort().SetSensorCode(SensorCodeOf(base, FAddressRow ? FAddressRow->Value() : 0));
  RebuildPinList();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  // The remote control takes no address, so its row is disabled.
  if (FAddressRow) FAddressRow->SetEnabled(base != kRemote);
}

void TWettersensor::SetKonfigData() {
  TComByteDevice::SetKonfigData();
  // The clamp keeps the index inside the thirteen kinds.
  InPort().SetSensorCode(
      SensorCodeOf(Kinds()[size_t(std::clamp(KindIndex, 0, 12))].BaseCode, AddressCopy));
  // After this, a call to ApplyDialogSelection falls back to KindIndex and address 0.
  FKindRow = nullptr;
  FAddressRow = nullptr;
  RebuildPinList();
}

void TWettersensor::writeToStream(TStream& stream, TWriter& writer) {
  // The code decides the pins, so it comes before the port records.
  writer.WriteInteger(InPort().SensorCode);
  TComByteDevice::writeToStream(stream, writer);
}

void TWettersensor::readFromStream(TStream& stream, TReader& reader) {
  const uint8_t code = uint8_t(reader.ReadInteger());
  // A stored 255 is taken as the remote control's code. The code is set before the base record is
  // read so that the port records find their pins.
  InPort().SetSensorCode(code == 255 ? kRemote : code);
  TComByteDevice::readFromStream(stream, reader);
}
