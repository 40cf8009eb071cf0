#pragma once
// Bar displays that show a value within a range as a lit length with four colour zones and
// separate attack and decay times: the light bar (a continuous bar in 4-pixel cells) and the
// LED bar graph (3 to 50 separate LEDs, with peak hold). Both show the whole length up to the
// value or a single mark at it, and grow in one of four directions.
//
// The attack and decay steps are timed from the program clock (GetTickCount), so that a test
// with the manual clock drives them exactly; the front panel's display tick only asks them to
// catch up.
#include <array>
#include <cstdint>

#include "panel/element.h"

enum TModus : uint8_t { Balken, Punkt };
enum TOrientation : uint8_t { LBoben, LBunten, LBrechts, LBlinks };

class TBarElement : public TFP_Element {
  // What a run sets in every cycle comes first, next to the base's shown flag, so that a bar
  // on a hidden panel costs the cycle few cache lines.
 public:
  int32_t LEDProzent = 0;

 private:
  // The percentages set while a bar that places them by its size was hidden: the lowest, the
  // highest and (LEDProzent) the last, placed when it is shown or asked (PlaceHeld).
  bool FHeld = false;
  uint8_t FHeldLow = 0;
  uint8_t FHeldHigh = 0;

 protected:
  // Whether the bar holds its percentages while hidden; its size lives in another object.
  const bool FHoldsWhileHidden;

 public:
  Extended Wert = 0.0L;
  double Von = 0.0;
  double Bis = 100.0;

 protected:
  int32_t Target = 0;  // the level the bar moves to
  int32_t Drawn = 1;   // the level it shows

 public:
  int32_t LEDAttack = 0;
  int32_t LEDDecay = 50;

  void Create() override;

  // Percentage of the range, nearest with halves to even, limited to 0..100; a range of no
  // width (possible only in a hand-made record) or a value that is not a number shows 0 %.
  void SetWert(const Extended& value);
  void SetLEDProzent(int32_t value);
  void SetLEDAttack(int32_t ms);
  void SetLEDDecay(int32_t ms);
  int32_t GetLEDAttack() const { return LEDAttack; }
  int32_t GetLEDDecay() const { return LEDDecay; }
  void SetLEDModus(TModus value);
  // Steps the drawn level for every attack or decay interval that has ended by now.
  void ServiceTimers();
  // The level the bar moves to and the one it shows: a position (light bar) or an LED index
  // (LED bar).
  int32_t GetTarget() {
    PlaceHeld();
    return Target;
  }
  int32_t GetDrawn() {
    PlaceHeld();
    return Drawn;
  }

  TModus LEDModus = Balken;
  TOrientation LEDOrientation = LBoben;
  std::array<TColor, 4> Colours{0x00FF80, 0x00FFFF, 0x0080FF, 0x0000FF};
  std::array<int32_t, 3> Limits{40, 60, 80};

 protected:
  explicit TBarElement(bool holdsWhileHidden) : FHoldsWhileHidden(holdsWhileHidden) {}

  // Target for the percentage, and whether the level rises from `from` to `to`.
  virtual int32_t TargetFor(int32_t percent) = 0;
  virtual bool Rises(int32_t from, int32_t to) const = 0;
  // Shows the drawn level.
  virtual void DrawLevel(bool force) = 0;
  void DisplayTick() override { ServiceTimers(); }
  void showEvent(QShowEvent* event) override;
  // Places the percentages held while hidden, as if each had been set on its own.
  void PlaceHeld();
  // The zone colour of a percentage.
  TColor ZoneColour(int32_t percent) const;
  bool Vertical() const { return LEDOrientation == LBoben || LEDOrientation == LBunten; }
  // Takes the dialog's range when the bar can use it (UsableRange).
  void ApplyRange(double from, double to);

 public:
  // A range the bar scales to: Bis above Von by more than 0.0001.
  static bool UsableRange(Extended from, Extended to) { return to > from + 0.0001L; }

 private:
  // Moves the target to the percentage's place; the level follows at once where no attack or
  // decay time applies.
  void Place(int32_t percent);
  // Steps towards the target for every interval of ms that ended by now while the level moves
  // that way; due is when the next one ends.
  void CatchUp(int32_t ms, uint32_t& due, bool rising);
  uint32_t FAttackDue = 0;
  uint32_t FDecayDue = 0;
};

class TLeuchtbalken : public TBarElement {
 public:
  TLeuchtbalken() : TBarElement(true) {}
  void Create() override;
  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SetLEDOrientation(TOrientation value);
  // Pixel position of a percentage along the bar.
  int32_t Position(int32_t percent) const;

 protected:
  int32_t TargetFor(int32_t percent) override { return Position(percent); }
  bool Rises(int32_t from, int32_t to) const override;
  void DrawLevel(bool force) override;
  void Paint(TCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Snaps the bar's length to a multiple of 4 plus 1.
  void SnapLength();
  int32_t FLastPainted = -1;
};

class TLEDBAR : public TBarElement {
 public:
  static constexpr int32_t kMaxLeds = 50;
  // Its LEDs need no size, and its peak depends on every value in turn: it places each at once.
  TLEDBAR() : TBarElement(false) {}
  void Create() override;
  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SetLEDAnzahl(int32_t value);  // 3..50; recolours the LEDs
  void SetLEDPeakHold(bool value);
  bool GetLEDPeakHold() const { return LEDPeakHold; }
  // The rectangle of LED index i (1-based).
  TRect LedRect(int32_t i) const;
  bool Lit(int32_t i) const;
  TColor LedColour(int32_t i) const { return FColour[size_t(i - 1)]; }

  // The first three and FLitStale are what a run touches in every cycle: kept together.
  int32_t LEDAnzahl = 10;
  bool LEDPeakHold = true;
  int32_t Peak = 0;
  uint8_t Shape = 0;
  int32_t Gap = 2;

 protected:
  int32_t TargetFor(int32_t percent) override;
  bool Rises(int32_t from, int32_t to) const override { return to < from; }
  void DrawLevel(bool force) override;
  void Paint(TCanvas& canvas) override;

 private:
  // Whether LED i is lit at the drawn level and peak.
  bool LitNow(int32_t i) const;
  // What the LEDs showed when last drawn; stale while the element is hidden.
  bool FLitStale = false;
  std::array<bool, kMaxLeds> FLit{};
  std::array<TColor, kMaxLeds> FColour{};
};

void RegisterBarClasses();
