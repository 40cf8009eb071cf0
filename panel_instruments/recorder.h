#pragma once
// TFPGraf: the Y-t recorder element. Up to four channels recorded against time on an embedded
// chart, with a control strip (time base, status and cursor read-out). The owning component
// samples on the element's timer: AddPoint stores a point (nothing is drawn), UpdateView makes
// the view follow the newest data by soft scrolling, so a sample costs a store and the chart
// paints only when asked.
//
// The channel buffers are reserved once for their full size and never grow beyond it: the
// traces point into them, so a point's address stays valid for as long as it is recorded.
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "panel/element.h"
#include "panel_instruments/chart.h"
#include "panel_instruments/recorder_controls.h"

class QAction;
class QMenu;
class QToolButton;

// Points a channel holds at most.
inline constexpr int32_t kChannelCapacity = 72000;
inline constexpr int32_t kChannelCount = 4;

// The sample time of time-base index i (0..19) in seconds; the caption of it.
double TimebaseSeconds(int32_t index);
QString TimebaseCaption(int32_t index);

class TFPGraf : public TFP_Element {
 public:
  TFPGraf();
  ~TFPGraf() override;
  void Create() override;
  void SetHintergrundFarbe(TColor value) override;

  TGraf* Graf = nullptr;                 // owned as a child widget
  TYT_Control* ControlFrame = nullptr;   // owned as a child widget
  QToolButton* ToggleButton = nullptr;  // shows or hides the control strip
  QMenu* PopupMenu = nullptr;            // owned as a child widget

  using TChannel = std::vector<TGrafPoint>;
  std::array<TChannel, kChannelCount> Channels;
  double SampleTime = 0;  // seconds, a six-byte real's value
  int16_t TimebaseIndex = 0;
  double TimeWindow = 0;
  double YRangeLow = -10, YRangeHigh = 10;
  QString YUnit = QStringLiteral("mV");
  QString FilePrefix;
  bool OverwriteFile = false;
  QString ImportFile;
  bool LoadedAtStart = false;
  QTimer SampleTimer;
  bool Running = false;
  bool PlaybackMode = false;
  int64_t LastRepaint = 0;

  std::function<void(TFPGraf&)> OnZeitbasis, OnAufnahme, OnWiedergabe, OnStop;
  // The sample timer's handler; none until the component starts a run.
  std::function<void()> OnSampleTimer;
  // Writes the recording as a GRF file (whole or not at all); throws EGrfError.
  void SaveGrf(const QString& fileName);
  // Reads a GRF file; on any error the recording held before stays and EGrfError is thrown.
  void LoadGrf(const QString& fileName);

  void AddPoint(int32_t channel, double time, double value);
  void UpdateView(int32_t n);
  void ClearRecording();
  int32_t VisibleStartSample() const;
  int32_t VisibleEndSample() const;
  void SetRunning(bool running);
  void ApplyTimebase();
  void SetSampleTime(double seconds);
  void RebuildTraces();
  void ZoomAll();
  void ZoomReset();
  void PageForward();
  void PageBack();
  void CursorMoved();
  void SetYUnit(const QString& unit);
  // Shows or hides the control strip.
  void SetBedienteilSichtbar(bool visible);
  bool BedienteilSichtbar() const { return FBedienteilSichtbar; }
  void ToggleControls();

  // --- controls: the strip's buttons, the pop-up menu and the hotkeys share the actions ---
  void ControlClick(int32_t tag);
  void HotkeyPressed(THotkey* hotkey);
  void HotkeyReleased(THotkey* hotkey);
  // The time-base list's change: takes effect at the next start.
  void TimebaseChanged();
  // Shows or hides the playback button and menu item.
  void SetPlaybackAllowed(bool allowed);
  void BuildPopupMenu();
  // Before the menu shows: zoom reset and load are off while running.
  void PopupOpened();
  // The save and open dialogs for GRF files; errors are shown, never thrown.
  void SaveWithDialog();
  void LoadWithDialog();

  // --- persistence ---
  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void RepaintAll();
  // The range a fresh view shows: the time window from 0, or the raster's whole time without
  // one, between the stored y limits.
  void ShowStartRange();
  void Fire(const std::function<void(TFPGraf&)>& callback);
  void LayoutParts();
  bool FBedienteilSichtbar = true;
  std::vector<QAction*> FMenuItems;  // the pop-up menu's items, separators included
};

void RegisterRecorderClasses();
