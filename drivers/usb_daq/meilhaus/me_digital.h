#pragma once
// The Meilhaus digital port cards ME-1000, ME-1400 and ME-8100: the device shows one port of the
// card, chosen by letter, as an input or an output, and exchanges it as a whole word. The
// ME-8100 also drives its outputs as sink or source and switches them to high impedance while
// "OE" is low.
#include <QChar>
#include <cstdint>
#include <span>

#include "drivers/device_building.h"
#include "drivers/usb_daq/meilhaus/meilhaus_card.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "io/device.h"

class TComboProp;

// What sets one card apart: its label ("ME-8100"), the library's port number of each letter
// from "A" on, the bits per port.
struct TMEDigitalKind {
  const char* Label;
  std::span<const int> PortNumbers;
  int Bits;
};

class TMEDIOPort : public TMeilhausPort {
 public:
  TMEDIOPort(TVendorLibrary& library, const TMEDigitalKind& kind)
      : TMeilhausPort(library), FKind(kind) {}
  void Create() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  // Names the port and makes its pins for that letter, with the port's direction.
  void SetLetter(QChar letter);
  int LetterIndex() const { return Letter.unicode() - u'A'; }
  int PortNumber() const { return FKind.PortNumbers[size_t(LetterIndex())]; }
  const TMEDigitalKind& Kind() const { return FKind; }

  QChar Letter = QLatin1Char('A');
  TLastWritten<uint32_t> LastWritten{Starts};

 protected:
  // The pins beyond the data bits (the ME-8100 output's "OE").
  virtual void AddExtraPins() {}
  const TMEDigitalKind& FKind;

 private:
  void Rename();
  QChar KnownLetter(int index) const;
};

class TME8100DIOPort : public TStoredFields<TMEDIOPort, TME8100DIOPort> {
 public:
  TME8100DIOPort();
  void SimStart() override;
  void MachEsJetzt() override;
  auto StoredFields() { return std::tie(SinkSource); }

  int32_t SinkSource = 0;  // 0 sink, 1 source
  TLastWritten<bool> LastOE{Starts};

 protected:
  void AddExtraPins() override;
};

class TME1000DIOPort : public TMEDIOPort {
 public:
  TME1000DIOPort();
  void SimStart() override;
  void MachEsJetzt() override;
};

class TME1400DIOPort : public TMEDIOPort {
 public:
  TME1400DIOPort();
  void SimStart() override;
  void MachEsJetzt() override;
};

class TMEDigitalCard : public TMeilhausCard {
 public:
  void readFromStream(TStream& stream, TReader& reader) override;
  QString Beschriftung() override;
  QString BiboLabel() override { return Beschriftung() + QStringLiteral(" Port"); }

  TMEDIOPort& Port() const { return static_cast<TMEDIOPort&>(*Ports[0]); }

  // The dialog's copies: the letter index (0 = "A"), the direction (0 input, 1 output) and,
  // on the ME-8100, the drivers (0 sink, 1 source).
  int32_t PortIndex = 0, DirIndex = 1, ModeIndex = 0;

 protected:
  // The end of Create, once the port is added: the port made for "A" as an output.
  void FinishCard();
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;
  virtual void AddModeRow(TPropScrollbox&) {}
  virtual void PortRowsChanged();
  TComboProp* FPortRow = nullptr;
  TComboProp* FDirectionRow = nullptr;
};

// A digital card of one port class, reached through that port's library.
template <class TPortClass, TVendorLibrary& (*LibraryOf)()>
class TMEDigitalCardOf : public TMeilhausLibraryCard<LibraryOf, TMEDigitalCard> {
 public:
  void Create() override {
    TMeilhausLibraryCard<LibraryOf, TMEDigitalCard>::Create();
    AddPort<TPortClass>(*this);
    this->FinishCard();
  }
};

class TME8100 : public TMEDigitalCardOf<TME8100DIOPort, meilhaus::ME8100Library> {
 protected:
  void TakeRows() override;
  void AddModeRow(TPropScrollbox& props) override;
  void PortRowsChanged() override;

 private:
  TComboProp* FModeRow = nullptr;
};

class TME1000 : public TMEDigitalCardOf<TME1000DIOPort, meilhaus::ME1000Library> {
 public:
  void SaveToIni(TIniFile& ini, const QString& section) override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;
};

class TME1400 : public TMEDigitalCardOf<TME1400DIOPort, meilhaus::ME1400Library> {};
