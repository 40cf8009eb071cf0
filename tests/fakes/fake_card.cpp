/*
 * Simulates an I/O card. Create builds three ports: digital outputs, digital inputs and two analog
 * inputs, at base 0x300. Each exchange writes the output byte to the base address when it changed,
 * reads base + 1 into the digital inputs and, while the vendor library is open, reads the analog
 * raws. SimStart loads the library before a run and SimStop releases it.
 */
#include "tests/fakes/fake_card.h"

#include "core/language.h"
#include "core/property_dialog.h"
#include "io/pin_editor.h"
#include "platform/port_io.h"

void TFakeCard::Create() {
  TIOInterface::Create();
  Name = QStringLiteral("Fake card");
  for (auto make : {+[] { return std::unique_ptr<TIOPort>(new TDOutPort); },
                    +[] { return std::unique_ptr<TIOPort>(new TDInPort); },
                    +[] { return std::unique_ptr<TIOPort>(new TAInPort); }}) {
    Ports.push_back(make());
    Ports.back()->Create();
  }
  // Port 2 holds the two analog pins, whose raw values reach 1023.
  TIOPort& analog = *Ports[2];
  for (int i = 0; i < 2; ++i) {
    TPin& pin = analog.AddPin(QStringLiteral("Kanal %1").arg(i), QStringLiteral("AI%1").arg(i), 0,
                              10, true);
    pin.RawMax = 1023;
  }
  analog.SetInputPort(true);
  BaseAddress = 0x300;
  PropagateBaseAddress();
  RebuildPinList();
  HelpContext = 40000;
}

void TFakeCard::MachEsJetzt() {
  if (IsWaiting()) return;
  const int32_t byte = Ports[0]->GetBits16() & 0xFF;
  // SimStart sets FLastByte to -1, which no masked byte equals, so the first exchange always
  // writes.
  if (byte != FLastByte) {
    FLastByte = byte;
    PortWriteByte(BaseAddress, uint8_t(byte));
    if (FWriteDigital) FWriteDigital(byte);
    if (SettleMs > 0) Ports[0]->WaitMs(SettleMs);
  }
  Ports[1]->SetBits16(PortReadByte(uint16_t(BaseAddress + 1)));
  if (FReadAnalog)
    for (int ch = 0; ch < 2; ++ch) {
      const int raw = FReadAnalog(ch);
      // A negative raw leaves that pin's value as it was.
      if (raw >= 0) Ports[2]->Pins[size_t(ch)]->SetFromRaw(uint16_t(raw));
    }
}

void TFakeCard::getKonfigData() {
  TIOInterface::getKonfigData();
  if (TDefault_Dlg* d = PropDialog()) {
    d->Props->AddEditProp(Translate(QStringLiteral("Basisadresse")) + QStringLiteral(" [hex]"),
                          BaseAddressText, 60, 4);
    d->Props->AddSpinProp(QStringLiteral("Settle ms"), SettleMs, 60, 1000, 0);
  }
  PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TFakeCard::SetKonfigData() {
  TIOInterface::SetKonfigData();
  BaseAddress = HexToWord(BaseAddressText);
  PropagateBaseAddress();
}

void TFakeCard::writeToStream(TStream& stream, TWriter& writer) {
  TIOInterface::writeToStream(stream, writer);
  writer.WriteInteger(SettleMs);
}

// SettleMs is read where writeToStream wrote it, after the base record, so the two methods must
// change together.
void TFakeCard::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  SettleMs = reader.ReadInteger();
}

int32_t TFakeCard::RequestPortAccess() {
  // Requests access to the two addresses the exchange uses: base and base + 1.
  return PortAccessDriver().SetPortRangeAccess(BaseAddress, uint16_t(BaseAddress + 1), true);
}

void TFakeCard::SimStart() {
  FLastByte = -1;
  if (FLib.Load(QStringLiteral("FakeIO.dll"), LibraryDir)) {
    FOpen = reinterpret_cast<int (*)(int)>(FLib.Symbol("FakeIO_Open"));
    FClose = reinterpret_cast<void (*)()>(FLib.Symbol("FakeIO_Close"));
    FReadAnalog = reinterpret_cast<int (*)(int)>(FLib.Symbol("FakeIO_ReadAnalog"));
    FWriteDigital = reinterpret_cast<void (*)(int)>(FLib.Symbol("FakeIO_WriteDigital"));
    // If the open call is missing or does not answer 0, both callbacks are dropped and exchanges
    // use only the port map.
    if (!FOpen || FOpen(BaseAddress) != 0) FReadAnalog = nullptr, FWriteDigital = nullptr;
  } else {
    ShowDriverMissing(BiboName());
  }
  TIOInterface::SimStart();
}

void TFakeCard::SimStop() {
  if (FClose) FClose();
  FOpen = nullptr;
  FClose = nullptr;
  FReadAnalog = nullptr;
  FWriteDigital = nullptr;
  FLib.Unload();
  TIOInterface::SimStop();
}

void RegisterFakeDevices() { RegisterDeviceClass<TFakeCard>(QStringLiteral("TFakeCard")); }
