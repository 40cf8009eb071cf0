/*
 * Drives relay cards on a COM port that are only written to. Each card is one output port: its
 * eight relay pins are packed into one byte and sent as a checked frame only when that byte
 * differs from the last frame sent. The Conrad device builds one port per card in its chain from
 * the card count. The K8056 device has a single port whose frames carry the card address. Both
 * devices clamp the count or address in one setter, and that setter is used for defaults, loading
 * and the dialog alike.
 */
#include "drivers/serial/relay_cards.h"

#include <algorithm>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "io/pin_editor.h"
#include "platform/clock.h"

namespace {

QString RelayText() { return Lang3("Relais ", "Relay ", "Relais "); }

}  // namespace

// Writes the count or address ahead of the base record. readFromStream must read it in the same
// place, or the base record would be taken as the setting.
void TCardSettingDevice::writeToStream(TStream& stream, TWriter& writer) {
  writer.WriteInteger(CardSetting());
  TComIntegerDevice::writeToStream(stream, writer);
}

void TCardSettingDevice::readFromStream(TStream& stream, TReader& reader) {
  SetCardSetting(reader.ReadInteger());
  TComIntegerDevice::readFromStream(stream, reader);
}

void TCardSettingDevice::FinishCards() {
  CompletePorts(*this);
  HelpContext = 37000;
}

// ---- Conrad ----

void TSerRelaisOutPort::Create() {
  TSerialPort::Create();
  SetCardNumber(1);
}

// Replaces all eight pins, so their names carry the card number: card 3 gets 3K1 .. 3K8.
void TSerRelaisOutPort::SetCardNumber(uint8_t number) {
  ClearPins();
  CardNumber = number;
  for (int k = 1; k <= 8; ++k)
    AddPin(RelayText() + QString::number(k), QStringLiteral("%1K%2").arg(number).arg(k), 0, 5,
           false);
  SetInputPort(false);
}

void TSerRelaisOutPort::MachEsJetzt() {
  if (!CommOpen(*this)) return;
  // Only the low eight pin bits are sent.
  const uint8_t data = uint8_t(GetBits16());
  if (!LastData.Due(data)) return;
  Comm->SetBaudRate(__19200);
  // The check byte is the XOR of the other three: card 2 with data 0x05 sends 03 02 05 04. The
  // baud rate is set again before each frame.
  CommSend(*Comm, {0x03, CardNumber, data, uint8_t(0x03 ^ CardNumber ^ data)});
  // The pattern is recorded only after it was sent, so a closed port leaves it due at the next
  // exchange.
  LastData.Take(data);
  // The chain passes a frame on before it takes the next; nothing runs meanwhile.
  Sleep(10);
}

void TSerRelais::Create() {
  TCardSettingDevice::Create();
  Name = Lang3("serielle Relaiskarten", "Relay cards (COM)", "Carte relais (COM)");
  // Builds the single card's port before FinishCards runs on the finished port list.
  SetKartenAnz(1);
  FinishCards();
}

void TSerRelais::SetKartenAnz(int32_t count) {
  // Out-of-range counts are pulled in: 0 gives one card, 75 gives sixty. FreePorts drops every old
  // port, and the new ones are numbered 1 .. n in chain order.
  KartenAnz = std::clamp(count, 1, 60);
  FreePorts();
  for (int32_t n = 1; n <= KartenAnz; ++n) {
    TSerRelaisOutPort& port = AddPort<TSerRelaisOutPort>(*this);
    port.Name = Lang3("Relaiskarte ", "Relay card ", "Carte relais ") + QString::number(n);
    port.SetCardNumber(uint8_t(n));
  }
  // The device pin list is rebuilt from the new ports before the base address is passed on to
  // them.
  RebuildPinList();
  PropagateBaseAddress();
}

void TSerRelais::InitLineSettings(TCate& comm) {
  TCardSettingDevice::InitLineSettings(comm);
  SetModuleLine(comm, __19200, None, _1);
  comm.BisteGDM = false;
}

void TSerRelais::SimStart() {
  TCardSettingDevice::SimStart();
  CommSend(*Comm(), {0x01, 0x01, 0x00, 0x00});
}

void TSerRelais::getKonfigData() {
  TCardSettingDevice::getKonfigData();
  TDefault_Dlg* d = PropDialog();
  // Without a dialog, or in stand-alone or run mode, no count row is added, so the number of ports
  // changes only while editing.
  if (!d || StandAloneMode || RunMode) return;
  TSpinProp* cards = d->Props->AddSpinProp(Translate(QStringLiteral("Karten")), KartenAnz, 90, 60, 1);
  // The ports follow the row at once; Cancel restores them from the snapshot.
  cards->OnChange = [this, cards](TProp*) {
    SetKartenAnz(cards->Value());
    PinPortDlg().PinEdit->SetPortliste(&Ports);
  };
}

void TSerRelais::SetKonfigData() {
  TCardSettingDevice::SetKonfigData();
  PropagateBaseAddress();
}

// ---- Velleman K8056 ----

void TK8056OutPort::Create() {
  TSerialPort::Create();
  CardAddress = 1;
  ClearPins();
  for (int k = 1; k <= 8; ++k)
    AddPin(RelayText() + QString::number(k),
           QStringLiteral("R%1").arg(k), 0, 5, false);
  SetInputPort(false);
}

void TK8056OutPort::MachEsJetzt() {
  if (!CommOpen(*this)) return;
  const uint8_t mask = uint8_t(GetBits16());
  // R1 is the frame's top bit.
  uint8_t status = 0;
  // Mirrors the bit order: mask 0x01 gives 0x80, and mask 0x03 gives 0xC0.
  for (int i = 0; i < 8; ++i)
    if (mask & (1u << i)) status |= uint8_t(0x80u >> i);
  if (!LastStatus.Due(status)) return;
  Comm->SetBaudRate(___2400);
  // The check byte makes all five bytes sum to zero modulo 256. Address 1 with status 0x80 sums to
  // 0xD0, so 0x30 is sent.
  const uint8_t sum = uint8_t(0x0D + CardAddress + 0x42 + status);
  CommSend(*Comm, {0x0D, CardAddress, 0x42, status, uint8_t(-sum)});
  LastStatus.Take(status);
  // The card needs this long per frame; the circuit runs on meanwhile.
  WaitMs(400);
}

void TK8056::Create() {
  TCardSettingDevice::Create();
  Name = QStringLiteral("Velleman K8056");
  AddPort<TK8056OutPort>(*this).Name = Lang3("Relais", "Relays", "Relais");
  SetKartenAdresse(1);
  FinishCards();
}

// Clamped to 1..255 and copied into the only port. Ports[0] must already exist, which is why
// Create adds the port before calling this.
void TK8056::SetKartenAdresse(int32_t address) {
  KartenAdresse = std::clamp(address, 1, 255);
  static_cast<TK8056OutPort&>(*Ports[0]).SetCardAddress(uint8_t(KartenAdresse));
}

void TK8056::InitLineSettings(TCate& comm) {
  TCardSettingDevice::InitLineSettings(comm);
  SetModuleLine(comm, ___2400, None, _1);
  comm.BisteGDM = false;
}

void TK8056::SimStart() {
  // Copies the stored address into the port again before the run starts, however it was last set.
  SetKartenAdresse(KartenAdresse);
  TCardSettingDevice::SimStart();
}

void TK8056::getKonfigData() {
  TCardSettingDevice::getKonfigData();
  // The spin row edits this copy; only SetKonfigData passes it on to the card.
  AddressChoice = KartenAdresse;
  if (TDefault_Dlg* d = PropDialog())
    d->Props->AddSpinProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" (") +
                              Translate(QStringLiteral("Karte")) + QStringLiteral(")"),
                          AddressChoice, 90, 255, 1);
}

void TK8056::SetKonfigData() {
  TCardSettingDevice::SetKonfigData();
  SetKartenAdresse(AddressChoice);
  PropagateBaseAddress();
}
