/*
 * Drives Quancom USB relay and opto cards through one port whose pins depend on the card type. The
 * type selects the pin set in Configure, is chosen in the dialog, and is saved in the high byte of
 * the base address. SimStart opens the card by type id and card number and hands the handle to the
 * port. While that handle is nonzero, the port's MachEsJetzt writes the relays or reads the
 * inputs. SimStop switches the relays off, then closes the card and clears both handles.
 */
#include "drivers/usb_daq/quancom.h"

#include "core/language.h"
#include "drivers/pin_access.h"
#include "drivers/table_texts.h"
#include "platform/dynlib.h"

namespace {

constexpr const char* kTypeNames[] = {"USBREL8", "USBREL8LC", "USBOPTO8", "USBOPTO8LC"};
// Indexed by card type 0..3, in the order of kTypeNames.
constexpr int32_t kTypeIds[] = {0x40, 0x43, 0x41, 0x44};

struct {
  TVendorHandle (*OpenCard)(int32_t cardId, int32_t cardNumber) = nullptr;
  int32_t (*CloseCard)(TVendorHandle handle) = nullptr;
  void (*WriteDO8)(TVendorHandle handle, int32_t channel, int32_t mask, int32_t mode) = nullptr;
  int32_t (*ReadDI8)(TVendorHandle handle, int32_t channel, int32_t mode) = nullptr;
} Q;

}  // namespace

TVendorLibrary& QuancomLibrary() {
  static TVendorLibrary library(QStringLiteral("QLIB32.dll"),
                                {{"QAPIExtOpenCard", &Q.OpenCard},
                                 {"QAPIExtCloseCard", &Q.CloseCard},
                                 {"QAPIExtWriteDO8", &Q.WriteDO8},
                                 {"QAPIExtReadDI8", &Q.ReadDI8}});
  return library;
}

namespace {

// Types 0 and 1 are relay cards; types 2 and 3 are opto cards.
bool IsRelayCard(uint8_t type) { return type < 2; }

}  // namespace

void TQuancom_USBREL8_DOutPort::Configure(uint8_t cardType) {
  // Types above 3 leave CardType and the pin set unchanged.
  if (cardType > 3) return;
  CardType = cardType;
  RebuildPins(*this, [&] {
    if (IsRelayCard(cardType)) {
      const QString relays = Translate(QStringLiteral("Relais"));
      MakeNumberedPort(*this, relays, false, relays, QStringLiteral("R"), 1, 8);
    } else {
      MakeNumberedPort(*this, QStringLiteral("Opto IN"), true, QStringLiteral("Opto IN"),
                       QStringLiteral("IN"), 1, 8);
    }
  });
}

void TQuancom_USBREL8_DOutPort::MachEsJetzt() {
  if (CardHandle == 0 || !QuancomLibrary().Loaded()) return;
  if (IsRelayCard(CardType)) {
    const uint16_t mask = GetBits16();
    // Only a changed mask is written, and the pause below is skipped when nothing was written.
    if (!LastMask.Due(mask)) return;
    Q.WriteDO8(CardHandle, 0, mask, 0);
    // Recorded only after the write call has been made.
    LastMask.Take(mask);
  } else {
    SetBits16(uint16_t(Q.ReadDI8(CardHandle, 0, 0)));
  }
  WaitMs(10);
}

void TQuancom_USBREL8_DOutPort::ResetOutputs() {
  if (CardHandle == 0) return;
  // The base clears the output values, and MachEsJetzt then pushes them at once rather than at the
  // next exchange.
  TDOutPort::ResetOutputs();
  MachEsJetzt();
}

void TQuancom_USBREL8::Create() {
  TDeviceKeyInterface::Create();
  QuancomLibrary().Load();
  Name = QStringLiteral("Quancom");
  AddPort<TQuancom_USBREL8_DOutPort>(*this);
  SetCardType(0);
  CompletePorts(*this);
  HelpContext = 37000;
}

TQuancom_USBREL8_DOutPort& TQuancom_USBREL8::Port() const {
  return static_cast<TQuancom_USBREL8_DOutPort&>(*Ports.front());
}

void TQuancom_USBREL8::SetCardType(uint8_t type) {
  CardType = type;
  Port().Configure(type);
  RebuildPinList();
}

// An unknown type gives id 0.
int32_t TQuancom_USBREL8::CardTypeId(uint8_t type) { return type < 4 ? kTypeIds[type] : 0; }

bool TQuancom_USBREL8::EnsureLibrary() {
  if (QuancomLibrary().Load()) return true;
  ShowDriverMissing(QStringLiteral("Quancom"));
  return false;
}

void TQuancom_USBREL8::PrepareRows() {
  // Built once per device; card numbers run 0..3, up to HighestBaseAddress.
  if (FCardList.isEmpty()) {
    FCardList = NumberedItems(Translate(QStringLiteral("Karte")), QStringLiteral(" #"), 0,
                              HighestBaseAddress());
    FTypeList = LatinTexts(kTypeNames);
  }
  // The dialog edits this copy, and TakeRows applies it.
  CardTypeSetting = CardType;
}

void TQuancom_USBREL8::AddRows(TPropScrollbox& props) {
  props.AddComboProp(Translate(QStringLiteral("Karte")), BaseAddressValue, 120, FCardList);
  // The relay cards (types 0 and 1) have outputs, the opto cards (2 and 3) inputs.
  PinsRow(props.AddComboProp(Translate(QStringLiteral("Typ")), CardTypeSetting, 120, FTypeList),
          [this](int32_t type) { return type / 2 == CardType / 2; });
}

int32_t TQuancom_USBREL8::ShowConfigDialog() {
  EnsureLibrary();
  return TDeviceKeyInterface::ShowConfigDialog();
}

void TQuancom_USBREL8::TakeRows() { SetCardType(uint8_t(CardTypeSetting)); }

// The card type rides in the high byte of the stored base address, read before the pins.
void TQuancom_USBREL8::writeToStream(TStream& stream, TWriter& writer) {
  const uint16_t card = BaseAddress & 0xFF;
  // For example, type 2 on card 1 is stored as 2*256+1 = 513. The member is restored after
  // writing.
  BaseAddress = uint16_t(CardType * 256 + card);
  TDeviceKeyInterface::writeToStream(stream, writer);
  BaseAddress = card;
}

void TQuancom_USBREL8::readFromStream(TStream& stream, TReader& reader) {
  TDeviceKeyInterface::readFromStream(stream, reader);
  // A stored 513 gives type 2, rebuilds the pins, and leaves base address 1.
  SetCardType(uint8_t(BaseAddress >> 8));
  BaseAddress &= 0xFF;
}

void TQuancom_USBREL8::SimStart() {
  CardHandle = 0;
  // Stays 0 when the library cannot load, which keeps the port idle.
  if (EnsureLibrary()) CardHandle = Q.OpenCard(CardTypeId(CardType), BaseAddress);
  Port().CardHandle = CardHandle;
  TDeviceKeyInterface::SimStart();
}

void TQuancom_USBREL8::SimStop() {
  ResetOutputs();  // relays of an open card go off while the device still runs
  TDeviceKeyInterface::SimStop();
  // The card is closed only while the library is still loaded. Both handles are then cleared so
  // the port stops accessing the card.
  if (QuancomLibrary().Loaded() && CardHandle != 0) Q.CloseCard(CardHandle);
  CardHandle = 0;
  Port().CardHandle = 0;
}
