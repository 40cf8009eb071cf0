/*
 * Drives a PC16/PC20 card through a control that a file-wide owner holds, while each device keeps
 * only a weak reference and locks it at each use. Create builds a 16-channel analog input port, a
 * 2-channel analog output port and four digital groups of eight lines. SimStart sends the card
 * number, the input range and the group directions before the run, and MachEsJetzt then exchanges
 * every port each cycle. The dialog edits the card number, the range and FDirectionIndex, which
 * SetKonfigData applies to the groups. The stream stores the range and one direction flag per
 * group after the base record.
 */
#include "drivers/usb_daq/bmc/pc20.h"

#include <vector>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "io/pin_editor.h"

namespace {

// Holds every control made here; the devices' weak pointers expire once FreePC20Owner resets it
// and no locked copy remains.
std::unique_ptr<std::vector<std::shared_ptr<IPC20>>> Owner;

std::weak_ptr<IPC20> NewControl() {
  // Without an owner the device gets an empty pointer: it stays idle, and its dialog reports the
  // driver as missing.
  if (!Owner) return {};
  std::shared_ptr<IPC20> control = CreateAutomationObject<IPC20>(kPC20Class);
  // Only a control that was made is kept; a failed creation returns an empty pointer.
  if (control) Owner->push_back(control);
  return control;
}

constexpr double kPortPauseMs = 0.1;

}  // namespace

void CreatePC20Owner() {
  // A second call keeps the existing owner and its controls.
  if (!Owner) Owner = std::make_unique<std::vector<std::shared_ptr<IPC20>>>();
}

void FreePC20Owner() { Owner.reset(); }

void TBMC_PC20Port::Make(TKind kind, int32_t firstLine) {
  Create();
  Kind = kind;
  FirstLine = firstLine;
  switch (kind) {
    case AIn:
      MakeNumberedPort(*this, TPortKind::AnalogueInputs,
                       Lang3("Analog In", "Analogue In", "Analogique In"), QStringLiteral("An"), 1,
                       16, 0, 10);
      break;
    case AOut:
      MakeNumberedPort(*this, TPortKind::AnalogueOutputs,
                       Lang3("Analog Out", "Analogue Out", "Analogique Out"), QStringLiteral("AO"),
                       1, 2, 0, 10);
      break;
    case Digital:
      // A group whose first line is 9 is named "Digital 9..16" and gets pins D9..D16.
      Name = Lang3("Digital %1..%2", "Digital %1..%2", "Digitale %1..%2")
                 .arg(firstLine)
                 .arg(firstLine + 7);
      for (int n = firstLine; n < firstLine + 8; ++n)
        AddPin(Lang3("Digital ", "Digital ", "Digitale ") + QString::number(n),
               QStringLiteral("D%1").arg(n), 0, 5, false);
      // Groups start as inputs; the dialog or the stream may make them outputs later.
      SetInputPort(true);
      break;
  }
}

void TBMC_PC20Port::Exchange(IPC20& card) {
  // Each port waits this pause before touching the card.
  WaitMs(kPortPauseMs);
  switch (Kind) {
    case AIn:
      // Pin c uses channel c + 1, since the card numbers channels from 1.
      for (size_t c = 0; c < Pins.size(); ++c) Pins[c]->SetValue(card.AnalogIn(int16_t(c + 1)));
      break;
    case AOut:
      for (size_t c = 0; c < Pins.size(); ++c)
        card.AnalogOut(int16_t(c + 1), double(Pins[c]->Value));
      break;
    case Digital:
      for (size_t i = 0; i < Pins.size(); ++i) {
        const auto line = int16_t(FirstLine + int32_t(i));
        if (IsInputPort)
          Pins[i]->SetDigital(card.DigitalIn(line) > 0);
        else
          card.DigitalOut(line, Pins[i]->IsHigh() ? 1 : 0);
      }
      break;
  }
}

void TBMC_PC20::Create() {
  TIOInterface::Create();
  // Stays empty when no owner exists or the control could not be made.
  FControl = NewControl();
  Name = QStringLiteral("BMC-PC20");
  const auto add = [this](TBMC_PC20Port::TKind kind, int32_t firstLine) {
    auto port = std::make_unique<TBMC_PC20Port>();
    port->Make(kind, firstLine);
    Ports.push_back(std::move(port));
  };
  add(TBMC_PC20Port::AIn, 1);
  add(TBMC_PC20Port::AOut, 1);
  // These four groups become Ports[2..5], which is why kFirstGroup is 2.
  for (int32_t first : {1, 9, 17, 25}) add(TBMC_PC20Port::Digital, first);
  // Index 0 is the first range entry, "10 V".
  RangeIndex = 0;
  CompletePorts(*this);
}

void TBMC_PC20::SimStart() {
  const std::shared_ptr<IPC20> control = FControl.lock();
  // Without a card number nothing is configured, and the ports stay idle for the run.
  if (!control || BaseAddress == 0) return;
  AutomationCall([&] {
    // The card number is set first, so the range and directions that follow go to that card.
    control->SetCardId(BaseAddress);
    control->SetAnalogInRange(RangeIndex);
    for (int32_t g = 0; g < 4; ++g)
      control->SetDirPins(g, Ports[kFirstGroup + size_t(g)]->IsInputPort ? 0 : 1);
  });
  PropagateBaseAddress();
  TIOInterface::SimStart();
}

void TBMC_PC20::MachEsJetzt() {
  if (!Running) return;
  const std::shared_ptr<IPC20> control = FControl.lock();
  // The lock keeps the control alive for the whole cycle even if the owner is freed meanwhile.
  if (!control) return;
  // A failing call ends only its port's exchange; inputs keep their values.
  for (auto& port : Ports) {
    if (IsWaiting()) return;
    AutomationCall([&] { static_cast<TBMC_PC20Port&>(*port).Exchange(*control); });
  }
}

int32_t TBMC_PC20::ShowConfigDialog() {
  // Only warns; the dialog still opens.
  if (FControl.expired()) ShowDriverMissing(Name);
  return TIOInterface::ShowConfigDialog();
}

void TBMC_PC20::getKonfigData() {
  TIOInterface::getKonfigData();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  // Fills the direction indexes from the ports before any dialog rows are built, with 0 meaning
  // input.
  for (size_t g = 0; g < 4; ++g) FDirectionIndex[g] = Ports[kFirstGroup + g]->IsInputPort ? 0 : 1;
  TDefault_Dlg* d = PropDialog();
  if (!d) return;
  TPropScrollbox& rows = *d->Props;
  // The card number ranges from 0 to HighestBaseAddress, that is 9999.
  rows.AddIntegerProp(Translate(QStringLiteral("Gerät")), BaseAddressValue, 50, 0,
                      HighestBaseAddress());
  rows.AddCaptionProp(Translate(QStringLiteral("Spannung")));
  // Range indexes 0..3 stand for 10, 5, 2 and 1 V.
  rows.AddComboProp(Translate(QStringLiteral("Bereich")) + QStringLiteral(" [Jumper]"), RangeIndex,
                    130,
                    {QStringLiteral("10 V"), QStringLiteral(" 5 V"), QStringLiteral(" 2 V"),
                     QStringLiteral(" 1 V")});
  // Direction rows are added only outside stand-alone and run mode.
  if (StandAloneMode || RunMode) return;
  rows.AddCaptionProp(Translate(QStringLiteral("Richtung")));
  const QStringList directions = {Translate(QStringLiteral("Eingang")),
                                  Translate(QStringLiteral("Ausgang"))};
  for (size_t g = 0; g < 4; ++g)
    rows.AddComboProp(
        Translate(QStringLiteral("Digital")) + QStringLiteral(" [%1..%2]")
                                                   .arg(8 * g + 1, 2, 10, QLatin1Char('0'))
                                                   .arg(8 * g + 8, 2, 10, QLatin1Char('0')),
        FDirectionIndex[g], 130, directions);
}

void TBMC_PC20::SetKonfigData() {
  TIOInterface::SetKonfigData();
  // A value up to 9999 fits the 16-bit address.
  BaseAddress = uint16_t(BaseAddressValue);
  for (size_t g = 0; g < 4; ++g) Ports[kFirstGroup + g]->SetInputPort(FDirectionIndex[g] == 0);
  PropagateBaseAddress();
  // The pin list is rebuilt because the groups' directions may have changed.
  RebuildPinList();
}

void TBMC_PC20::writeToStream(TStream& stream, TWriter& writer) {
  TIOInterface::writeToStream(stream, writer);
  writer.WriteInteger(RangeIndex);
  // Four direction flags follow the range, in group order; readFromStream reads them back in the
  // same order.
  for (size_t g = 0; g < 4; ++g) writer.WriteBoolean(Ports[kFirstGroup + g]->IsInputPort);
}

void TBMC_PC20::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  RangeIndex = reader.ReadInteger();
  for (size_t g = 0; g < 4; ++g) Ports[kFirstGroup + g]->SetInputPort(reader.ReadBoolean());
  PropagateBaseAddress();
  // Rebuilds the pin list for the loaded directions.
  RebuildPinList();
}
