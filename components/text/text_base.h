#pragma once
// What the text-signal components share: the body text, byte-wise access to text pins, the
// step that recomputes only when an input changed, and retained texts that survive any byte.
//
// Text signals are 8-bit strings in Windows-1252: the components that look at characters
// (length, position, code, compare, case) work on the bytes of the codec.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/library_component.h"

class TIniFile;
class TPropScrollbox;

class TBTText : public TBTLibrary {
 public:
  static constexpr int32_t TextHelpContext = 35010;

  void Paint(TCanvas& canvas) override;
  // Recomputes only when an input changed since the last step: a steady circuit neither
  // allocates nor copies text.
  void Step() override;
  // Subclasses with state of their own call it first.
  void SimStart() override;
  void NameInputPins() override;
  void NameOutputPins() override;

 protected:
  // Most text components take their text at the first input and give one result.
  enum : int32_t { InText = 0 };
  enum : int32_t { OutResult = 0 };

  TBTText(const TLibraryInfo& info, const char* bodyText) : TBTLibrary(info), FBodyText(bodyText) {}
  // Reads the inputs and writes the outputs; runs in the first step of a run, after the pins
  // or the state changed, and whenever an input changed.
  virtual void Compute() = 0;
  // The next step recomputes.
  void Invalidate() { FSeenValid = false; }

  QByteArray InputBytes(int32_t i) const;
  void SetOutputBytes(int32_t i, const QByteArray& bytes);

 private:
  // What an input's reads depend on: its source, and the source's text or value.
  struct TSeen {
    const TBauteilPin* Source = nullptr;
    bool Inverted = false;
    bool FromText = false;
    Extended Value = 0;
    QString Text;
  };
  bool InputsUnchanged();

  const char* FBodyText;
  std::vector<TSeen> FSeen;
  bool FSeenValid = false;
};

// A text component with MinPins to MaxPins text pins on one side, named "$1" (the top one) ...,
// and one pin on the other.
class TBTTextFan : public TBTText {
 public:
  static constexpr int32_t MinPins = 2;
  static constexpr int32_t MaxPins = 16;

 protected:
  TBTTextFan(const TLibraryInfo& info, const char* bodyText, bool outputs)
      : TBTText(info, bodyText), FOutputs(outputs) {}
  bool PinCountsValid() const override;
  int32_t FanCount() const { return FOutputs ? OutputCount : InputCount; }
  void SetFanCount(int32_t n);
  // The dialog row that picks the count of the fanned pins; index counts from MinPins.
  void AddFanRow(TPropScrollbox& props, int32_t& index);
  // Names the fanned pins.
  void NameFan();

 private:
  bool FOutputs;
};

// The byte in upper case by the codec's character rules; unchanged when the upper-case letter
// has no Windows-1252 code.
uint8_t AnsiUpper(uint8_t code);

// Retained texts: a value holding CR, LF or NUL (they break the file's lines) is written
// escaped, with the key key + "Escaped" set beside it; any other value is written as it is.
void WriteStateText(TIniFile& ini, const QString& section, const QString& key,
                    const QString& value);
QString ReadStateText(const TIniFile& ini, const QString& section, const QString& key);
