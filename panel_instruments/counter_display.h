#pragma once
// TCounter: the front-panel face of the event counter, a mechanical-style counter of 1 to 8
// boxed digit cells with a preset, keyboard shortcuts that reset, preset, count up and down,
// and a count kept in the front-panel settings file. Its digit box repaints only the cells
// whose digit changed.
#include <QString>
#include <QWidget>
#include <cstdint>

#include "panel/element.h"

class TCounter;

class TZiffern : public QWidget {
 public:
  explicit TZiffern(TCounter& owner);

  // Invalidates the cells whose digit differs from what was last shown (all of them when the
  // last text was shorter). The counter calls it only while it is on screen: showing paints
  // the whole box.
  void Update();
  // The digit text of the present count, padded to the digit count.
  const QString& Text() const;
  // Left edge of cell i; cell i spans X(i) .. X(i + 1).
  int32_t X(int32_t i) const;

  int32_t Digits = 4;
  bool Transparent = false;
  TColor DigitColour = 0xFFFFFF;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TCounter& FOwner;
  // Text() for the count and digit count it was made for.
  mutable QString FText;
  mutable int32_t FTextCount = -1;
  mutable int32_t FTextDigits = 0;
  QString FShownText;  // what the cells show now
};

class TCounter : public TFP_Element {
 public:
  void Create() override;

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SetBisteTransparent(bool value) override;
  void ResetToDefault() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;

  // Above 10^digits - 1 becomes 0, below 0 the maximum.
  void SetCZaehlerstand(int32_t value);
  int32_t GetCZaehlerstand() const { return FCount; }
  void SetCStellen(int32_t value);  // 1..8
  int32_t CStellen() const { return Ziffern->Digits; }
  void CountUp() { SetCZaehlerstand(GetCZaehlerstand() + 1); }
  void CountDown() { SetCZaehlerstand(GetCZaehlerstand() - 1); }
  int32_t GetVorgabe() const { return FVorgabe; }
  void SetVorgabe(int32_t value) { FVorgabe = value; }
  QString GetZiffernText() const { return Ziffern->Text(); }
  // 0 nothing, 1 count 0, 2 count := preset, 3 up, 4 down.
  void HotkeyAction(int32_t action);
  void FitWidth();

  TZiffern* Ziffern = nullptr;  // owned as a child widget

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Kept here rather than in the digit box, so that counting in a cycle touches only the
  // element while its panel is hidden.
  int32_t FCount = 0;
  int32_t FVorgabe = 0;
  int32_t FMaxCount = 9999;  // 10^digits - 1
};

void RegisterCounterDisplayClasses();
