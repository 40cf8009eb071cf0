#pragma once
// What the plug-in cards at a hexadecimal base address share: the configuration dialog lists
// the card's ports in the pins dialog and offers the "Basisadresse [hex]" row (cards with more
// settings add their rows around it), and confirming takes the typed address into the card and
// its ports; pins numbered in a row; and the converter that serves one channel at a time, one
// step per cycle, so that a cycle never waits for a conversion.
#include <QString>
#include <cstdint>

#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "drivers/port_card.h"
#include "io/device.h"

class TPropScrollbox;

class TPortCard : public TIOInterface {
 public:
  void getKonfigData() override;
  void SetKonfigData() override;

 protected:
  // The card's rows; the base address alone unless a card has more settings.
  virtual void AddRows(TPropScrollbox& props);
  void AddHexAddressRow(TPropScrollbox& props);
  // The pins dialog shows this card's ports (again, after a rebuild).
  void ListPorts();
};

// A card that decodes `Registers` consecutive ports from its base address: the range it asks
// for at every start.
template <uint16_t Registers>
class TPortCardOf : public TPortCard {
 public:
  int32_t RequestPortAccess() override { return GrantCardPorts(BaseAddress, Registers); }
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
