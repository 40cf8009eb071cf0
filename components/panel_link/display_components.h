#pragma once
// Components that show circuit signals on front-panel display elements: LEDs, the lamp, the
// seven-segment digit, the numeric, LED, hexadecimal and text displays and the counter. Each
// reads its inputs every cycle and calls the element's setter only when the shown value
// changes, so an unchanged display never repaints; scaling and drawing belong to the elements.
// A symbol that mirrors the element's state is repainted only when that state changed.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "components/panel_link/front_link.h"
#include "panel_instruments/bars.h"
#include "panel_instruments/counter_display.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/numeric_displays.h"
#include "panel_instruments/seven_segment.h"

class TBTLed : public TBTFrontOf<TPLED> {
 public:
  enum : int32_t { InOn };
  enum : int32_t { OutInside, OutRight, OutLeft };  // the sensor outputs
  TBTLed();
  void Paint(TCanvas& canvas) override;
  void DrawStateMarkers(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;
  int32_t EditProperties() override;

 protected:
  bool PinCountsValid() const override;

 private:
  bool FPushed = false;
  bool FDrawn = false;
};

class TBTDuoLED : public TBTFrontOf<TPLED> {
 public:
  enum : int32_t { InL1, InL2 };
  TBTDuoLED();
  void Paint(TCanvas& canvas) override;
  void DrawStateMarkers(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;

 private:
  int32_t FPushed = 0;
  int32_t FDrawn = -1;
};

class TBTRGB_LED : public TBTFrontOf<TPLED> {
 public:
  enum : int32_t { InRed, InGreen, InBlue };
  TBTRGB_LED();
  void Paint(TCanvas& canvas) override;
  void Step() override;
};

// The LED bar and the light bar: the input value goes to the element when it changed.
class TBTBarDisplay : public TBTFrontOf<TBarElement> {
 public:
  void Paint(TCanvas& canvas) override;
  // Drops the bar to its lowest state at once: attack, decay (and peak hold) are set to 0
  // while the lowest value is pushed, then restored.
  void SimStart() override;
  void Step() override;

 protected:
  explicit TBTBarDisplay(const TLibraryInfo& info) : TBTFrontOf(info) {}

 private:
  Extended FPushed = -1e8L;
};

class TBTLedBar : public TBTBarDisplay {
 public:
  TBTLedBar();
};

class TBTLeuchtbalken : public TBTBarDisplay {
 public:
  TBTLeuchtbalken();
};

class TBTLampe : public TBTFrontOf<TPLampe> {
 public:
  enum : int32_t { InVoltage };
  TBTLampe();
  void Paint(TCanvas& canvas) override;
  void DrawStateMarkers(TCanvas& canvas) override;
  void Step() override;

 private:
  TColor FSeen = 0xFFFFFFFF;
};

class TBT7Segment : public TBTFrontOf<T7Segment> {
 public:
  TBT7Segment();
  void NameInputPins() override;
  void Paint(TCanvas& canvas) override;
  void DrawStateMarkers(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;

 private:
  uint8_t FInputPattern = 0;
  int32_t FElementPattern = -1;
};

class TBTNumDisplay : public TBTFrontOf<TNumDisplay> {
 public:
  TBTNumDisplay();
  void Paint(TCanvas& canvas) override;
  void DrawStateMarkers(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;

 protected:
  explicit TBTNumDisplay(const TLibraryInfo& info) : TBTFrontOf(info) {}
  // Pushes the value input into the element: as text for the unformatted kind, else as a
  // number, which the element compares with the value it shows.
  void PushValue();

 private:
  std::optional<QString> FDrawn;  // none before the first painting
};

class TBTLEDDisplay : public TBTNumDisplay {
 public:
  enum : int32_t { InRed = InValue + 1, InGreen, InBlue, InEnable };
  TBTLEDDisplay();
  void Step() override;

 protected:
  void SetUpElement(TNumDisplay& element) override;

 private:
  TLEDDisplay* FLed = nullptr;
};

// Stored and placed under the class name "TBTCounter"; the C++ name differs because the logic
// counters already have a base class of that name.
class TBTEventCounter : public TBTFrontOf<TCounter> {
 public:
  enum : int32_t { InUp, InDown, InRun };
  enum : int32_t { OutCount };
  TBTEventCounter();
  // Always exactly one output, the count.
  void SetOutputCount(int32_t n) override;
  void Paint(TCanvas& canvas) override;
  void DrawStateMarkers(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;

 private:
  bool FUp = false;
  bool FDown = false;
  bool FFirst = true;
  std::optional<QString> FDrawn;  // none before the first painting
};

class TBTHexDisplay : public TBTFrontOf<THexDisplay> {
 public:
  TBTHexDisplay();
  void Paint(TCanvas& canvas) override;
  void DrawStateMarkers(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;

 private:
  QChar FDrawn;
};

class TBTTextDisplay : public TBTFrontOf<TNumDisplay> {
 public:
  static constexpr int kTexts = 16;
  static constexpr int kTextLength = 50;

  TBTTextDisplay();
  void Create() override;
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;
  int32_t EditProperties() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  std::array<QString, kTexts> Texts;

 protected:
  void SetUpElement(TNumDisplay& element) override;
};

void RegisterDisplayComponentClasses();
