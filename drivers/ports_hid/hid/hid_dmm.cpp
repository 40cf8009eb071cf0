/*
 * Configures a multimeter on a HID device. A model table maps names to protocol codes,
 * CreateMultimeter builds the protocol object for a code, and the input port passes the HID handle
 * on to that object. The property dialog offers the models and the listed HID devices.
 * SetKonfigData takes the choices back, storing the device by its IDs and its rank among equal
 * devices, and rebuilds the meter and pins. The stream keeps the rank in BaseAddress and writes
 * the two IDs after the base data. At a run's start the meter sends its feature report and first
 * request, drops the reports already queued, and then starts polling.
 */
#include "drivers/ports_hid/hid/hid_dmm.h"

#include <QToolButton>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/serial/meters/dmm_device.h"
#include "io/pin_editor.h"
#include "platform/clock.h"

namespace {

// Codes 1, 2 and 3 each select a protocol class in CreateMultimeter; code 0 falls to the default
// class. Create takes its name from the first entry.
const std::vector<TMeterModel> kHidModels = {
    {"Multimeter M-3890D USB", 0},
    {"VC920 (@USB via Voltcraft 121598)", 1},
    {"VC960 (@USB via Voltcraft 121598)", 1},
    {"VC820 (@USB via Voltcraft 121598)", 2},
    {"VC840 (@USB via Voltcraft 121598)", 2},
    {"VC940 (@USB via Voltcraft 121598)", 1},
    {"VC1008", 3},
};

}  // namespace

// ---- the input port ----

void THIDDMMInPort::SetHandle(THidHandle handle) {
  THIDPort::SetHandle(handle);
  // Keeps the protocol object's handle equal to the port's, so opening or closing the device
  // reaches the meter.
  if (Meter) Meter->Handle = handle;
}

// ---- the device ----

THID_DMM::~THID_DMM() {
  CloseDevice();
  // Clears the port's pointer to the meter; skipped when no ports exist.
  if (!Ports.empty()) InPort().Meter = nullptr;
}

void THID_DMM::Create() {
  THIDInterface::Create();
  FillDeviceList(ModelList);
  Name = QString::fromUtf8(kHidModels[0].Name);
  AddMeter();
}

void THID_DMM::FillDeviceList(QStringList& list) { list = ModelNames(kHidModels); }

uint8_t THID_DMM::TypeCodeOf(const QString& name) { return ModelCode(kHidModels, name, 0); }

std::unique_ptr<THIDMultimeter> THID_DMM::CreateMultimeter(uint8_t code) {
  std::unique_ptr<THIDMultimeter> meter;
  switch (code) {
    case 1: meter = std::make_unique<TVC9x0USB>(); break;
    case 2: meter = std::make_unique<TVC8x0USB>(); break;
    case 3: meter = std::make_unique<TVC1008>(); break;
    default: meter = std::make_unique<TMetexHID>(); break;
  }
  meter->TypeCode = code;
  meter->Create();
  return meter;
}

void THID_DMM::PropagateBaseAddress() {
  if (FMeter) FMeter->Handle = Handle;
}

void THID_DMM::SimStart() {
  TMeterDevice::SimStart();
  THIDMultimeter& meter = *FMeter;
  // Opened again during the run (its dialog answered), the meter goes on with its reading.
  if (!SimRunning) {
    meter.ZeroValues();
    meter.DataValid = false;
  }
  meter.SendFeatureReport();
  meter.SendRequest();
  // The adapter needs the new baud rate before what it queued means anything.
  Sleep(200);
  // Reports that arrived during the wait are dropped before the timer starts polling.
  meter.FlushReports();
  meter.PollTimer.SetEnabled(true);
}

void THID_DMM::SimStop() {
  FMeter->PollTimer.SetEnabled(false);
  THIDInterface::SimStop();
}

void THID_DMM::getKonfigData() {
  THIDInterface::getKonfigData();
  EnumerateDevices();
  // The dialog list is filled from ModelList only while it is empty.
  if (DialogModelList.isEmpty()) DialogModelList = ModelList;
  TDefault_Dlg* d = PropDialog();
  if (ConfigDialog) ConfigDialog->setWindowTitle(QStringLiteral("DMM (USB)"));
  if (d) d->PinBtn->setVisible(false);
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  // A name not in the list leaves ModelIndex at its previous value.
  if (const qsizetype at = DialogModelList.indexOf(Name); at >= 0) ModelIndex = int32_t(at);
  if (d && !RunMode && !StandAloneMode)
    d->Props->AddComboProp(Translate(QStringLiteral("Gerät")), ModelIndex, 250, DialogModelList);
  QStringList drivers;
  for (const TDeviceInfo& device : Devices) drivers << device.DisplayText;
  // A device was chosen when the selection holds its IDs; "Kein" holds none.
  const int32_t found = FindSelected(Selected);
  // A selection with IDs that is no longer listed is passed as one past the last device, together
  // with a text built from its IDs and rank, so it stays chosen.
  const bool absent = found == 0 && (Selected.VendorID != 0 || Selected.ProductID != 0);
  Driver.Prepare(drivers, absent ? int32_t(drivers.size()) : found,
                 QStringLiteral("HID %1:%2 #%3")
                     .arg(Hex4(Selected.VendorID), Hex4(Selected.ProductID))
                     .arg(Selected.Ordinal));
  if (d)
    d->Props->AddComboProp(Translate(QStringLiteral("Treiber")) + QStringLiteral(" [HID]"),
                           Driver.Index, 250, Driver.Items);
}

void THID_DMM::SetKonfigData() {
  // The selection changes only when the user took a device; CopyFrom leaves the ordinal, so it is
  // recomputed from the list position.
  if (const std::optional<int32_t> chosen = Driver.Taken()) {
    Selected.CopyFrom(Devices[size_t(*chosen)]);
    Selected.Ordinal = OrdinalOf(*chosen);
  }
  const QString model = DialogModelList.value(ModelIndex, Name);
  // The model combo is shown only outside run and stand-alone modes, so only then does MeterType
  // follow the chosen name.
  if (!RunMode && !StandAloneMode) MeterType = TypeCodeOf(model);
  Name = model;
  // A new protocol object (between runs, or for another model or device) holds no device until
  // the next start.
  SetMeterType(MeterType);
  RebuildPinList();
  THIDInterface::SetKonfigData();
}

void THID_DMM::writeToStream(TStream& stream, TWriter& writer) {
  // The rank is written as BaseAddress, and readFromStream takes it back from there.
  BaseAddress = Selected.Ordinal;
  THIDInterface::writeToStream(stream, writer);
  // The IDs follow the base data as raw 16-bit values, in the order readFromStream reads them.
  WriteRawInt16(writer, int16_t(Selected.VendorID));
  WriteRawInt16(writer, int16_t(Selected.ProductID));
}

void THID_DMM::readFromStream(TStream& stream, TReader& reader) {
  THIDInterface::readFromStream(stream, reader);
  Selected.VendorID = uint16_t(ReadRawInt16(reader));
  Selected.ProductID = uint16_t(ReadRawInt16(reader));
  Selected.Ordinal = BaseAddress;
  // A saved name not in the model table gives code 0.
  SetMeterType(TypeCodeOf(Name));
  RebuildPinList();
}
