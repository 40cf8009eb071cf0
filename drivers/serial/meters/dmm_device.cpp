/*
 * Builds the multimeter device. The model tables map names to type codes, CreateMultimeter turns a
 * code into a protocol object, and the device keeps that object's port in step with its COM number
 * across run start and stop, configuration and streaming. The family constants reuse the same
 * device with their own model table, default model and code. Name is the lasting choice: loading
 * and configuration both derive MeterType from it.
 */
#include "drivers/serial/meters/dmm_device.h"
#include <QToolButton>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/serial/meters/digit_meters.h"
#include "drivers/serial/meters/field_meters.h"
#include "drivers/serial/meters/segment_meters.h"
#include "drivers/serial/meters/text_meters.h"
#include "io/pin_editor.h"

namespace {

// Each entry is a model name and its type code, in device-list order. Several names share a code
// and therefore one protocol class; for example, 14 serves VC 820, VC 840 and UT60E.
const std::vector<TMeterModel> kDmmModels = {
    {"M 3610 D", 0},     {"M 3640 D", 0},    {"M 3650 D", 0},     {"M 3830", 0},
    {"M 3850", 0},       {"M 4650 CR", 0},   {"MS 9150", 0},      {"MS 9160", 0},
    {"Protek 506", 2},   {"M 3860 M", 1},    {"M 4660", 1},       {"GDM 703", 3},
    {"GDM 705", 3},      {"ME-22", 4},       {"ME-32", 5},        {"VC 350 (alt)", 6},
    {"VC 630", 7},       {"VC 650", 7},      {"VC 670", 7},       {"VC 350 (neu)", 8},
    {"MXD 4660A", 1},    {"M 3850 M", 1},    {"ME-42", 11},       {"VC 635", 13},
    {"VC 655", 13},      {"VC 675", 13},     {"GDM 704", 3},      {"VC 820", 14},
    {"VC 840", 14},      {"VC 608", 15},     {"DMM 750", 19},     {"DT 4000 ZC", 20},
    {"MAS-345", 11},     {"DVM 345 DI", 11}, {"UT60E", 14},       {"VC 920", 21},
    {"VC 960", 21},      {"LX 1108", 22},    {"MS-1280", 23},     {"VC 940", 21},
    {"VA18B", 24},
};

constexpr TMeterModel kSartoriusModels[] = {{"Sartorius-Waage", 12}};

// Both anemometers use code 9, and the manometer, sound-level and pH models all share code 17.
constexpr TMeterModel kHygrosensModels[] = {
    {"Hygrometer 8711", 10},  {"Anemometer 8903", 9},   {"Thermometer 8851", 16},
    {"Manometer 82...", 17},  {"Anemometer 89...", 9},  {"Hygrometer 87...", 10},
    {"Schallpegel 89...", 17}, {"pH/mV-Meter 86...", 17}, {"Thermometer 8856", 18},
};

template <class T>
std::unique_ptr<TSerialMultimeter> Make() {
  return std::make_unique<T>();
}

}  // namespace

// ---- the device ----

TDMMInterface::~TDMMInterface() {
  // The meter's port is closed together with the device, in the same way ReleaseLine does when the
  // meter is replaced.
  if (FMeter) FMeter->SetComPort(0);
}

void TDMMInterface::Create() {
  TSerialInterface::Create();
  // Create runs on an object that is already built, so the virtual FillDeviceList, DefaultCode and
  // DefaultModel already reach a family's overrides here.
  FillDeviceList(DeviceList);
  MeterType = DefaultCode();
  Name = DefaultModel();
  AddMeter();
}

std::vector<TMeterModel> TDMMInterface::Models() const { return kDmmModels; }

void TDMMInterface::FillDeviceList(QStringList& list) const { list = ModelNames(Models()); }

uint8_t TDMMInterface::TypeCodeOf(const QString& name) const {
  return ModelCode(Models(), name, DefaultCode());
}

std::unique_ptr<TSerialMultimeter> TDMMInterface::CreateMultimeter(uint8_t code) const {
  std::unique_ptr<TSerialMultimeter> meter;
  // Every code in the three model tables has a case. Only other codes get the plain base meter.
  switch (code) {
    case 0:
    case 1: meter = Make<TMetex>(); break;
    case 2: meter = Make<TPR506>(); break;
    case 3:
    case 19: meter = Make<TGDM70x>(); break;
    case 4:
    case 5:
    case 11: meter = Make<TME32>(); break;
    case 6:
    case 8: meter = Make<TVC350>(); break;
    case 7: meter = Make<TVC6x0>(); break;
    case 9: meter = Make<TAnemometer8903>(); break;
    case 10: meter = Make<THygrometer8711>(); break;
    case 12: meter = Make<TSartoriusWaage>(); break;
    case 13: meter = Make<TVC6x5>(); break;
    case 14: meter = Make<TVC8x0>(); break;
    case 15: meter = Make<THC608>(); break;
    case 16:
    case 18: meter = Make<TThermometer8851>(); break;
    case 17: meter = Make<TManometer82xxx>(); break;
    case 20: meter = Make<TDT_4000ZC>(); break;
    case 21: meter = Make<TVC9x0>(); break;
    case 22: meter = Make<TLX1108>(); break;
    case 23: meter = Make<TMetexMS1280>(); break;
    case 24: meter = Make<TVA18B>(); break;
    default: meter = Make<TSerialMultimeter>(); break;
  }
  // TypeCode is set before Create, so Create can already read it.
  meter->TypeCode = code;
  meter->Create();
  return meter;
}

void TDMMInterface::PropagateBaseAddress() {
  // ComNumber is cut to 8 bits here.
  if (FMeter) FMeter->SetComPort(uint8_t(ComNumber));
}

// The meter's own port object holds the COM port, so the shared port object of the number is
// never opened: it could only find the port taken. Whether the device is connected is whether
// the meter's port opened.
void TDMMInterface::SimStart() {
  MeterForStart();
  PropagateBaseAddress();
  // A failed open is only recorded; the run still starts.
  if (!FMeter->Comm->IsOpen()) OpenFailed = true;
  // LineLoss points into the current meter's port, so it is taken again after MeterForStart at
  // every start.
  LineLoss = &FMeter->Comm->LossFlag();
  FMeter->WatchdogTimer.SetEnabled(true);
  TIOInterface::SimStart();
}

void TDMMInterface::SimStop() {
  // The base stops first, then both meter timers, and the port is released last.
  TIOInterface::SimStop();
  FMeter->WatchdogTimer.SetEnabled(false);
  FMeter->ReadTimer.SetEnabled(false);
  FMeter->SetComPort(0);
}

void TDMMInterface::SortDeviceList() {
  // The sorted list is built once from DeviceList, ignoring case. DeviceIndex refers to this
  // sorted list, not to the order of the model table.
  if (!SortedDeviceList.isEmpty()) return;
  SortedDeviceList = DeviceList;
  SortedDeviceList.sort(Qt::CaseInsensitive);
}

void TDMMInterface::getKonfigData() {
  SortDeviceList();
  if (TDefault_Dlg* d = PropDialog()) d->PinBtn->setVisible(false);
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  // A name not in the list leaves the previous DeviceIndex.
  if (const qsizetype at = SortedDeviceList.indexOf(Name); at >= 0) DeviceIndex = int32_t(at);
  if (TDefault_Dlg* d = PropDialog(); d && !RunMode && !StandAloneMode)
    d->Props->AddComboProp(Translate(QStringLiteral("Gerät")), DeviceIndex, 120, SortedDeviceList);
  // Snapshot and the COM row.
  TSerialInterface::getKonfigData();
  if (ConfigDialog) ConfigDialog->setWindowTitle(DialogCaption());
}

void TDMMInterface::SetKonfigData() {
  TSerialInterface::SetKonfigData();
  SortDeviceList();
  if (!RunMode && !StandAloneMode) {
    // value falls back to the current Name when DeviceIndex is out of range, so the model stays
    // unchanged.
    const QString name = SortedDeviceList.value(DeviceIndex, Name);
    MeterType = TypeCodeOf(name);
    Name = name;
  }
  // This runs in every mode. In run or stand-alone mode, MeterType stays as it was.
  SetMeterType(MeterType);
  RebuildPinList();
}

void TDMMInterface::writeToStream(TStream& stream, TWriter& writer) {
  TSerialInterface::writeToStream(stream, writer);
  // readFromStream reads these two values in the same order.
  writer.WriteInteger(MeterType);
  writer.WriteInteger(ComNumber);
}

void TDMMInterface::readFromStream(TStream& stream, TReader& reader) {
  TSerialInterface::readFromStream(stream, reader);
  // The stored code may be stale: the model name decides.
  (void)reader.ReadInteger();
  SetMeterType(TypeCodeOf(Name));
  RebuildPinList();
  // The COM number is applied after the meter object for the model exists.
  SetComNumber(reader.ReadInteger());
}

// ---- the same device for other instruments ----

const TDeviceLabels kSartoriusLabels{
    "SAR", {"Sartorius-Waage", "Sartorius-Scales", "Balances Sartorius"}, "SAR"};
// Default code 12 is the code of its only model. The help context is its own.
const TMeterFamily kSartoriusFamily{
    kSartoriusModels,
    {"Sartorius-Waage", "Sartorius scale", "Balance Sartorius"},
    12,
    "Sartorius",
    {"Sartorius-Waage", "Sartorius scales", "Balances Sartorius"},
    18765};

const TDeviceLabels kHygrotecLabels{
    "HYG", {"HYGROSENS\rMessgeräte", "HYGROSENS\rmeter", "HYGROSENS\rvumètre"}, "HYG"};
// It starts as Hygrometer 8711 with code 10, that model's own code, so an unknown name falls back
// to the same protocol.
const TMeterFamily kHygrotecFamily{
    kHygrosensModels,
    "Hygrometer 8711",
    10,
    "Hygrosens",
    {"Kanäle", "channels", "canaux"},
    0};
