#pragma once
// TBTGraf: the Y-t recorder component. Records up to four analog inputs into its front-panel
// recorder element, plays a recording back onto outputs, and saves each finished recording as
// a GRF file in the program's "Data" folder. Sampling runs on the element's timer, not on the
// cycle: a tick stores one point per wired channel and every few ticks lets the element follow
// the newest data. The cycle only watches the edge inputs. A recording goes on through a change
// of settings during the run.
#include <QString>
#include <array>
#include <cstdint>

#include "components/panel_link/front_link.h"
#include "editor/sheet_hooks.h"
#include "panel_instruments/recorder.h"

class TBTGraf : public TBTFrontOf<TFPGraf>, public IRunRecording {
 public:
  TBTGraf();
  void Paint(TCanvas& canvas) override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  int32_t EditProperties() override;
  void Step() override;
  void SimStart() override;
  void PrepareRun() override;
  // While the run is held its components are stopped: the samples taken meanwhile repeat the
  // inputs as the run left them, so that the time of every sample stays true.
  void HoldRecording() override;
  void ResumeRecording() override;
  void NameInputPins() override;
  void NameOutputPins() override;

  bool AllowPlayback = false;
  void SetAllowPlayback(bool value);

  void TimebaseChanged();
  void StartRecording();
  void StartPlayback();
  void StopRecording();
  void OnRecordTimer();

  // The file name a stop saves under, for the prefix, the overwrite option and the date-time
  // (days since 1899-12-30); without overwrite a name already in use gets " (2)", " (3)" ...
  static QString ExportFileName(const QString& dataDir, const QString& prefix, bool overwrite,
                                double now);

  bool Active() const { return FActive; }
  bool Playing() const { return FPlaying; }
  int32_t SampleCounter() const { return FSampleCounter; }
  uint8_t UpdateDivider() const { return FUpdateDivider; }
  // The last failed save, reported once; empty when the last save succeeded.
  QString SaveError;

 protected:
  bool PinCountsValid() const override;
  void SetUpElement(TFPGraf& element) override;

 private:
  void StartTimer();
  void SaveRecording();

  Extended FSampleTime = 0.1L;
  uint8_t FUpdateDivider = 1;
  int32_t FSampleCounter = 0;
  int32_t FMinuteCounter = 0;
  uint16_t FUpdateCounter = 0;
  bool FActive = false;
  bool FPlaying = false;
  int32_t FPlayPosition = 0;
  std::array<bool, 4> FChannelEnabled{};
  bool FHeld = false;
  std::array<Extended, 4> FHeldInputs{};
  bool FLastRec = false, FLastStp = false, FLastPly = false;
};

void RegisterYtRecorderClasses();
