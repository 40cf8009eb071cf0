#pragma once
// The oscilloscope and logic-analyser components. Each captures bursts of 100 samples into an
// instrument window docked inside its front-panel element: the component decides when a
// capture starts and when each sample is taken, the window stores and draws it. The
// component keeps the window's settings in its own record, so that a project restores them
// when the window is made.
//
// Each record is read whole before anything is applied, so a truncated record changes nothing.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "components/panel_link/front_link.h"
#include "editor/sheet_hooks.h"
#include "panel_instruments/analyser.h"
#include "panel_instruments/oscilloscope.h"
#include "panel_instruments/print_layout.h"

// The print settings both components store when no window exists.
TPrintSettings StoredPrintDefaults();

class TBT_Scope : public TBTFrontOf<TFP_Scope>, public IInstrumentComponent {
 public:
  TBT_Scope();
  ~TBT_Scope() override;
  void Paint(TCanvas& canvas) override;
  void DrawStateMarkers(TCanvas& canvas) override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  void Step() override;
  void SimStart() override;
  void SimStop() override;

  void CreateInstrumentWindow(bool libraryPage) override;
  void FreeInstrumentWindow() override;
  void SetWindowCaption();
  void ApplyWindowSettings();

  // The window settings kept while no window exists, and applied when one is made.
  struct TSettings {
    int32_t Left = 10, Top = 10, Width = 100, Height = 100;
    int32_t TimebaseIndex = 5, TriggerIndex = 5;
    bool TriggerPositiv = true;
    Extended TriggerLevel = 0.0001L;
    int32_t RangeAIndex = 21, RangeBIndex = 21, FarbStil = 0;
    TPrintSettings Print = StoredPrintDefaults();
  };
  TSettings Settings;
  TOscillograph* Window() const { return FWindow.get(); }
  int32_t SampleIndex() const { return FSampleIndex; }

 protected:
  void SetUpElement(TFP_Scope& element) override;

 private:
  TSettings CurrentSettings() const;
  void ClearSamples();

  std::unique_ptr<TOscillograph> FWindow;
  int32_t FSampleIndex = 0;
  int32_t FTimePerDiv = 1;
  Extended FLastTrigger = 0;
  int64_t FStamp = 0;
  int64_t FFrequency = 1;
};

class TBT_Analyser : public TBTFrontOf<TFP_Analyser>,
                     public IInstrumentComponent,
                     public IAnalyserComponent {
 public:
  TBT_Analyser();
  ~TBT_Analyser() override;
  void Paint(TCanvas& canvas) override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  void Step() override;
  void SimStart() override;
  void SimStop() override;
  void TimerTick() override;
  void NameInputPins() override;

  void CreateInstrumentWindow(bool libraryPage) override;
  void FreeInstrumentWindow() override;
  void SetWindowCaption() override;
  void ApplyWindowSettings();

  static constexpr int32_t kRawBlockSize = 260;
  struct TSettings {
    std::array<QString, 8> Names;
    bool SysClock = true, TimeClock = false, ExtClock = false;
    int16_t SysClockIndex = 0, TimeClockIndex = 0;
    int16_t Left = 40, Top = 40;
    int32_t TriggerIndex = 0, Width = 400, Height = 310;
    bool Fill = false;
    std::array<TColor, 8> Colours;
    TPrintSettings Print = StoredPrintDefaults();
    TSettings();
  };
  TSettings Settings;
  bool TriggerPositiv = true;  // not stored
  TMyAnalyser* Window() const { return FWindow.get(); }
  int32_t SampleIndex() const { return FSampleIndex; }
  int32_t SysClockCounter() const { return FSysCounter; }
  int32_t TimeClockCounter() const { return FTimeCounter; }
  bool TriggerMemory() const { return FLastTrigger; }

 protected:
  void SetUpElement(TFP_Analyser& element) override;

 private:
  TSettings CurrentSettings() const;

  std::unique_ptr<TMyAnalyser> FWindow;
  bool FLastExt = false, FLastTrigger = false;
  int32_t FSampleIndex = 0, FSysCounter = 0, FTimeCounter = 0;
  int32_t FClockSource = 0, FDivider = 0, FTicks = 1;
};

void RegisterInstrumentComponentClasses();
