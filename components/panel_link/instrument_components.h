#pragma once
// The oscilloscope and logic-analyser components. Each captures bursts of 100 samples into an
// instrument window docked inside its front-panel element: the component decides when a
// capture starts and when each sample is taken, the window stores and draws it. The
// component keeps the window's settings in its own record, so that a project restores them
// when the window is made. A capture goes on through a change of settings during the run.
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

// What both components share: the instrument window W, docked in the element E, made and
// freed on demand, and the window's settings S, kept while no window exists.
template <class E, class W, class S>
class TBTInstrument : public TBTFrontOf<E>, public IInstrumentComponent, public IRunRecording {
 public:
  using TSettings = S;

  ~TBTInstrument() override;
  // Makes the window, names it and applies the kept settings; unless on a library page or
  // without an element, docks it in the element, raises it and finishes it (WindowDocked).
  void CreateInstrumentWindow(bool libraryPage) override;
  // Keeps the window's settings, undocks the window and frees it.
  void FreeInstrumentWindow() override;
  // The window title: the class's title, then the component number in brackets.
  void SetWindowCaption();
  // The record: the library's, then the window's settings as they stand.
  void WriteData(TStream& stream, TWriter& writer) override;
  // Keeps and applies the settings read.
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  // The kept settings onto the window, when one exists.
  virtual void ApplyWindowSettings() = 0;
  W* Window() const { return FWindow.get(); }

  // The window settings kept while no window exists, and applied when one is made.
  S Settings;

 protected:
  TBTInstrument(const TLibraryInfo& info, const TText3& windowTitle)
      : TBTFrontOf<E>(info), FWindowTitle(windowTitle) {}
  void SetUpElement(E& element) override;
  // The window's settings as they stand.
  virtual S CurrentSettings() const = 0;
  // What the class does once its new window is docked in the element.
  virtual void WindowDocked() = 0;

  std::unique_ptr<W> FWindow;

 private:
  const TText3& FWindowTitle;
};

// The scope's window settings.
struct TScopeSettings {
  int32_t Left = 10, Top = 10, Width = 100, Height = 100;
  int32_t TimebaseIndex = 5, TriggerIndex = 5;
  bool TriggerPositiv = true;
  Extended TriggerLevel = 0.0001L;
  int32_t RangeAIndex = 21, RangeBIndex = 21, FarbStil = 0;
  TPrintSettings Print = StoredPrintDefaults();

  void Write(TWriter& writer) const;
  void Read(TReader& reader, uint8_t fileVersion);
};

class TBT_Scope : public TBTInstrument<TFP_Scope, TOscillograph, TScopeSettings> {
 public:
  TBT_Scope();
  void Paint(TCanvas& canvas) override;
  void DrawStateMarkers(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;
  void SimStop() override;
  void ApplyWindowSettings() override;

  int32_t SampleIndex() const { return FSampleIndex; }

 protected:
  TSettings CurrentSettings() const override;
  void WindowDocked() override;

 private:
  void ClearSamples();

  int32_t FSampleIndex = 0;
  int32_t FTimePerDiv = 1;
  Extended FLastTrigger = 0;
  int64_t FStamp = 0;
  int64_t FFrequency = 1;
};

// The analyser's window settings.
struct TAnalyserSettings {
  std::array<QString, 8> Names;
  bool SysClock = true, TimeClock = false, ExtClock = false;
  int16_t SysClockIndex = 0, TimeClockIndex = 0;
  int16_t Left = 40, Top = 40;
  int32_t TriggerIndex = 0, Width = 400, Height = 310;
  bool Fill = false;
  std::array<TColor, 8> Colours;
  TPrintSettings Print = StoredPrintDefaults();
  TAnalyserSettings();

  // The 260-byte block, then the later fields.
  void Write(TWriter& writer) const;
  void Read(TReader& reader, uint8_t fileVersion);
};

class TBT_Analyser : public TBTInstrument<TFP_Analyser, TMyAnalyser, TAnalyserSettings>,
                     public IAnalyserComponent {
 public:
  TBT_Analyser();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void PrepareRun() override;
  void SimStart() override;
  void SimStop() override;
  void TimerTick() override;
  void NameInputPins() override;
  void SetWindowCaption() override { TBTInstrument::SetWindowCaption(); }
  void ApplyWindowSettings() override;

  static constexpr int32_t kRawBlockSize = 260;
  bool TriggerPositiv = true;  // not stored
  int32_t SampleIndex() const { return FSampleIndex; }
  int32_t SysClockCounter() const { return FSysCounter; }
  int32_t TimeClockCounter() const { return FTimeCounter; }
  bool TriggerMemory() const { return FLastTrigger; }

 protected:
  TSettings CurrentSettings() const override;
  void WindowDocked() override;

 private:
  bool FLastExt = false, FLastTrigger = false;
  int32_t FSampleIndex = 0, FSysCounter = 0, FTimeCounter = 0;
  int32_t FClockSource = 0, FDivider = 0, FTicks = 1;
};

void RegisterInstrumentComponentClasses();
