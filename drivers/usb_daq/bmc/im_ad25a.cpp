/*
 * Reads and writes the iM-AD25a's pins through the LibadX control its device holds. The analog
 * input port reads each of its pins at the range chosen in the dialog, and the digital port writes
 * a line only when its pin is due to be written. A pause follows each pin that cost a call. The
 * device stores, after the inherited record, its IP address and then the range index.
 */
#include "drivers/usb_daq/bmc/im_ad25a.h"

#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "io/pin_editor.h"

void TBMC_AD25APort::MachEsJetzt() {
  if (!Due()) return;
  // A failing call ends this exchange; the pins not reached keep their values. So does a stop
  // requested during a pause.
  AutomationCall([&] {
    // The loop stops as soon as the run ends or a stop is requested, so only the pins already
    // reached are exchanged.
    for (size_t k = 0; k < Pins.size() && Running && !(StopRequest && *StopRequest); ++k)
      if (Exchange(k, *Pins[k])) WaitMs(kAd25aPauseMs);
  });
}

void TBMC_AD25A_AInPort::Create() {
  TBMC_AD25APort::Create();
  MakeNumberedPort(*this, QStringLiteral("AIN"), true, QStringLiteral("Anal. In"),
                   QStringLiteral("An"), 1, 16, 0, 10);
  RangeIndex = 1;
}

bool TBMC_AD25A_AInPort::Exchange(size_t k, TPin& pin) {
  // Channels count from one: pin k = 0 reads channel 1.
  pin.SetValue(Control->AnalogIn(int32_t(k) + 1, RangeIndex));
  return true;
}

void TBMC_AD25A_Digital1bis4::Create() {
  TBMC_AD25APort::Create();
  MakeNumberedPort(*this, QStringLiteral("DOUT"), false, QStringLiteral("DOUT "),
                   QStringLiteral("D"), 1, 4);
}

bool TBMC_AD25A_Digital1bis4::Exchange(size_t k, TPin& pin) {
  const bool high = pin.IsHigh();
  // Nothing due: no call, and false so that no pause follows.
  if (!pin.WriteDue(high)) return false;
  // Line k of digital index 1, lines counted from zero.
  Control->DigitalOutLine(1, int32_t(k), high);
  // Recorded only once the call has returned.
  pin.TakeWritten(high);
  return true;
}

void TBMC_AD25A::Create() {
  IPAddress = QStringLiteral("0.0.0.0");
  TIOInterface::Create();
  Name = QStringLiteral("BMC iM-AD25a");
  // Analog input port first: Analog() takes Ports[0] as that port.
  ReplacePorts<TBMC_AD25A_AInPort, TBMC_AD25A_Digital1bis4>(*this);
}

void TBMC_AD25A::getKonfigData() {
  TIOInterface::getKonfigData();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  if (TDefault_Dlg* d = PropDialog()) {
    d->Props->AddEditProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" (IP)"), IPAddress,
                          120, 15);
    d->Props->AddCaptionProp(Translate(QStringLiteral("Spannung")));
    // The combo index is the range passed to AnalogIn: 0 for ±5.12 V, 1 for ±10.24 V.
    d->Props->AddComboProp(Translate(QStringLiteral("Bereich")), Analog().RangeIndex, 130,
                           {QStringLiteral("+/-  5.12 V"), QStringLiteral("+/- 10.24 V")});
  }
}

void TBMC_AD25A::SetKonfigData() {
  TIOInterface::SetKonfigData();
  PropagateBaseAddress();
  RebuildPinList();
}

void TBMC_AD25A::writeToStream(TStream& stream, TWriter& writer) {
  TIOInterface::writeToStream(stream, writer);
  writer.WriteString(IPAddress);
  // readFromStream reads these back in this same order.
  writer.WriteInteger(Analog().RangeIndex);
}

void TBMC_AD25A::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  IPAddress = reader.ReadString();
  Analog().RangeIndex = reader.ReadInteger();
  PropagateBaseAddress();
  RebuildPinList();
}
