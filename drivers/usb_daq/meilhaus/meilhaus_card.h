#pragma once
// What the Meilhaus cards share: the card number (BaseAddress, 0..31) passed first to every
// library call, its "Karte" row, the library check with its warning, and the catalogue name
// "Meilhaus" over the card's label.
#include <QString>
#include <QStringList>

#include "drivers/device_building.h"
#include "drivers/numbered_device.h"
#include "io/device.h"
#include "platform/dynlib.h"

inline constexpr uint16_t kHighestMeilhausCard = 31;
// The card list of the "Karte" rows: "Karte #1" .. "Karte #32", item k selecting card k.
QStringList CardItems();

class TMeilhausCard : public TNumberedDevice<TIOInterface> {
 public:
  // The ports start, then the card number goes to them and the library is checked.
  void SimStart() override;
  QString BiboName() override { return QStringLiteral("Meilhaus\r") + BiboLabel(); }
  // The label without its hyphen, then one: "ME4600-", "8254-".
  QString Praefix() override;
  // Loads the card's library; when it is missing, warns and answers false.
  bool EnsureLibrary();
  // A card whose library is missing opens no dialog (the warning instead).
  int32_t ShowConfigDialog() override;
  uint16_t HighestBaseAddress() const override { return kHighestMeilhausCard; }

 protected:
  // The binding the card's calls go through; nullptr when none applies.
  virtual TVendorLibrary* Library() = 0;
  // The warning's caption.
  virtual QString MissingCaption() { return Name; }
  virtual QString BiboLabel() { return Beschriftung(); }
  // The drop-down "Karte": "Karte #1" .. "Karte #32", item k selecting card k; a card whose
  // number has another row overrides it.
  void AddRows(TPropScrollbox& props) override;
};

// A card bound to one library for its whole life, loaded as the card is made.
template <TVendorLibrary& (*LibraryOf)(), class TBase = TMeilhausCard>
class TMeilhausLibraryCard : public TBase {
 public:
  void Create() override {
    TBase::Create();
    LibraryOf().Load();
  }

 protected:
  TVendorLibrary* Library() override { return &LibraryOf(); }
};

// A Meilhaus port: the card number is its BaseAddress, and it calls nothing while its
// library is missing.
class TMeilhausPort : public TIOPort {
 public:
  explicit TMeilhausPort(TVendorLibrary& library) : FLibrary(library) {}

 protected:
  int Card() const { return BaseAddress; }
  bool LibraryLoaded() const;

 private:
  TVendorLibrary& FLibrary;
};
