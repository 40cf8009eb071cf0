#pragma once
// What the plug-in cards at a hexadecimal base address share: the configuration dialog lists
// the card's ports in the pins dialog and offers the "Basisadresse [hex]" row (cards with more
// settings add their rows around it), and confirming takes the other rows, rebuilds the pin list
// and takes the typed address into the card and its ports; pins numbered in a row; and the converter that serves one channel at a time, one
// step per cycle, so that a cycle never waits for a conversion.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "drivers/port_card.h"
#include "io/device.h"

class TComboProp;
class TPropScrollbox;

class TPortCard : public TIOInterface {
 public:
  void getKonfigData() override;
  void SetKonfigData() override;

 protected:
  // The card's rows; the base address alone unless a card has more settings. Taking the other
  // rows on OK.
  virtual void AddRows(TPropScrollbox& props);
  virtual void TakeRows() {}
  void AddHexAddressRow(TPropScrollbox& props);
  // The pins dialog shows this card's ports (again, after a rebuild).
  void ListPorts();
};

// The row of a card's one further setting, below its address row: its caption (German, shown
// translated), its width and its items in the order of the setting's values.
struct TChoiceRow {
  const char* Caption;
  int32_t Width;
  std::span<const char* const> Items;
};

// A card with such a setting: the row shows Choice() and OK hands the chosen value to
// TakeChoice.
template <class TBase, const TChoiceRow& Row>
class TChoiceCard : public TBase {
 public:
  int32_t ChoiceIndex = 0;  // bound to the row

 protected:
  virtual uint8_t Choice() const = 0;
  virtual void TakeChoice(uint8_t choice) = 0;

  void AddRows(TPropScrollbox& props) override {
    if (FItems.isEmpty())
      for (const char* item : Row.Items) FItems << QString::fromUtf8(item);
    this->AddHexAddressRow(props);
    ChoiceIndex = Choice();
    props.AddComboProp(Translate(QString::fromUtf8(Row.Caption)), ChoiceIndex, Row.Width, FItems);
  }
  void TakeRows() override { TakeChoice(uint8_t(ChoiceIndex)); }

 private:
  QStringList FItems;
};

// A card whose type, chosen in the dialog while nothing runs, decides its ports. The type and
// the settings that go with it are stored before the ports, so that reading builds the ports
// that then read their own data.
class TTypedPortCard : public TPortCard {
 public:
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  // Frees the ports and builds those of the type, pin list included; a type beyond the list
  // leaves the card without. Only another type builds them: a run holds the type still.
  virtual void BuildPorts(uint8_t type) = 0;
  // The types are 0 .. TypeCount() - 1; a record with another one is damaged and not read.
  virtual int32_t TypeCount() const = 0;

  uint8_t CardType = 0;
  int32_t TypeIndex = 0;
  QStringList TypeItems;

 protected:
  // The "Typ" row, unless the card runs or stands alone.
  void AddTypeRow(TPropScrollbox& props, int32_t width);
  // The type row's choice, when there is a row, becomes the card's type and builds its ports.
  void TakeTypeRow();
  // A new choice in the type row: takes it and shows the new ports.
  virtual void TypeChanged();
  // The settings stored after the type.
  virtual void WriteTypeSettings(TWriter&) {}
  virtual void ReadTypeSettings(TReader&) {}
  // The type of the dialog's row, with its ports rebuilt.
  void TakeRows() override;

  TComboProp* FTypeRow = nullptr;  // valid while the dialog is open
};

// A card that decodes `Registers` consecutive ports from its base address: the range it asks
// for at every start.
template <uint16_t Registers, class TBase = TPortCard>
class TPortCardOf : public TBase {
 public:
  int32_t RequestPortAccess() override { return GrantCardPorts(this->BaseAddress, Registers); }
};

// Select the next channel, start it, take the result once the converter is ready: one step per
// cycle. A converter that never gets ready holds its channel.
struct TConverterSteps {
  uint8_t Channel = 0;
  bool Selected = false;
  bool Started = false;

  void Restart() { Selected = Started = false; }
  template <class TRead, class TSelect, class TStart>
  void Step(bool ready, TRead&& read, TSelect&& select, TStart&& start) {
    if (ready && Selected && Started) {
      Restart();
      read(Channel);
    } else if (!Selected) {
      Channel = Channel >= 15 ? 0 : uint8_t(Channel + 1);
      Selected = true;
      select(Channel);
    } else if (!Started) {
      Started = true;
      start();
    }
  }
};
