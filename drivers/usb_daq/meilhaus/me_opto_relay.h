#pragma once
// The Meilhaus cards with fixed ports: the ME-94 (opto inputs), ME-95 (outputs) and ME-96
// (mixed) through "ME9x_32.dll", and the ME-630 (16 relays, TTL and opto inputs) through
// "ME630.dll". Only the card number is chosen; the card type gives the ports.
#include <cstdint>

#include "drivers/usb_daq/meilhaus/meilhaus_card.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"

// The card types of "ME9x_32.dll".
enum class TME9xKind : uint8_t { ME94, ME95, ME96 };

// One port of an ME-9x card: "A", "B" (eight lines) or "C" (lines 2 and 4 only), reading through
// the ME-94's or ME-96's entry, writing through the ME-95's or ME-96's. Every exchange ends with
// a wait of 2 ms.
class TME9xDIOPort : public TMeilhausPort {
 public:
  TME9xDIOPort(TME9xKind kind, QChar letter, bool input);
  void Create() override;
  void MachEsJetzt() override;

  TLastWritten<uint16_t> LastWritten{Starts};

 private:
  TME9xKind FKind;
  QChar FLetter;
  bool FInput;
};

class TME9x : public TMeilhausLibraryCard<meilhaus::ME9xLibrary> {
 public:
  void Create() override;
  void SimStart() override;
  QString Beschriftung() override;

 protected:
  virtual TME9xKind Kind() const = 0;
};

class TME94 : public TME9x {
 protected:
  TME9xKind Kind() const override { return TME9xKind::ME94; }
};
class TME95 : public TME9x {
 protected:
  TME9xKind Kind() const override { return TME9xKind::ME95; }
};
class TME96 : public TME9x {
 protected:
  TME9xKind Kind() const override { return TME9xKind::ME96; }
};

// The 16 relays: written only when the card's own relay word differs, then 50 ms of wait.
class TME630Relais : public TMeilhausPort {
 public:
  TME630Relais();
  void Create() override;
  void MachEsJetzt() override;
};

// Port A (TTL) or B (opto): eight inputs, then 1 ms of wait.
class TME630Input : public TMeilhausPort {
 public:
  explicit TME630Input(bool opto);
  void Create() override;
  void MachEsJetzt() override;

 private:
  bool FOpto;
};

class TME630 : public TMeilhausLibraryCard<meilhaus::ME630Library> {
 public:
  void Create() override;
  QString Beschriftung() override { return QStringLiteral("ME-630"); }

 protected:
  QString MissingCaption() override { return QStringLiteral("ME630"); }
  void AddRows(TPropScrollbox& props) override;
};
