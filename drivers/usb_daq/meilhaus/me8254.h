#pragma once
// One counter of the 8254 chips on a Meilhaus ME-1400, ME-4600 or ME-8100 card: a fall of "|LD"
// loads the start value "I", and the count "Z" is read every cycle. The card kind chooses the
// library; counter number, counter mode and (ME-1400) clock source are the device's settings.
#include <cstdint>

#include "drivers/usb_daq/meilhaus/meilhaus_card.h"

struct TME8254Settings {
  uint8_t CardKind = 0;  // 0 ME-1400, 1 ME-4600, 2 ME-8100
  int32_t Counter = 0;   // 0..29
  uint8_t Mode = 0;      // 0..5
  uint8_t Source = 0;    // 0..3: "SUB D", "1 MHZ", "10 MHZ", "PREVIOUS"
};

// The ports read the device's settings.
class TME8254Port : public TIOPort {
 public:
  explicit TME8254Port(const TME8254Settings& settings) : FSettings(settings) {}

 protected:
  int Card() const { return BaseAddress; }
  // The kind's library is loaded.
  bool Loaded() const;
  const TME8254Settings& FSettings;
};

class TME8254LadeRegister : public TME8254Port {
 public:
  using TME8254Port::TME8254Port;
  void Create() override;
  void MachEsJetzt() override;

  bool LastLoad = false;
};

class TME8254CounterRegister : public TME8254Port {
 public:
  using TME8254Port::TME8254Port;
  void Create() override;
  void MachEsJetzt() override;
};

class TME8254 : public TMeilhausCard {
 public:
  void Create() override;
  void SimStart() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  // The dialog opens without a library test.
  int32_t ShowConfigDialog() override { return TIOInterface::ShowConfigDialog(); }
  QString Beschriftung() override { return QStringLiteral("8254"); }

  TME8254Settings Settings;
  // The dialog's copies.
  int32_t TypeIndex = 0, CounterIndex = 0, ModeIndex = 0, SourceIndex = 0;

 protected:
  void PrepareRows() override;
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;
  TVendorLibrary* Library() override;
  QString BiboLabel() override;
};
