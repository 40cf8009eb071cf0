#pragma once
// The eight-channel logic analyser: TMyAnalyser, the window with eight stacked timing traces
// (TKanalDisplay, 100 samples each), their name labels (TLabel_D), the clock and trigger tools
// and a measuring cursor; and TFP_Analyser, the front-panel element it is docked into. The
// analyser component decides trigger and clock and pushes the samples here.
#include <QLabel>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "panel/element.h"
#include "panel_instruments/print_layout.h"
#include "platform/colors.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QToolButton;
class TMyAnalyser;
class TRecordLamp;

class TKanalDisplay : public QWidget {
 public:
  explicit TKanalDisplay(QWidget* parent);
  static constexpr int32_t kSampleCount = 100;
  std::array<uint8_t, kSampleCount> Samples{};
  bool Fill = false;
  TColor Farbe = RGB(0, 255, 0);

  // The trace on a canvas of the given size, at (dx, dy).
  void PaintTo(TCanvas& canvas, int32_t w, int32_t h, bool fill, TColor pen, int32_t dx = 0,
               int32_t dy = 0) const;
  // The printed trace with its frame, at (dx, dy).
  void PrintTo(TCanvas& canvas, bool blackWhite, int32_t dx, int32_t dy) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TLabel_D : public QLabel {
 public:
  explicit TLabel_D(QWidget* parent) : QLabel(parent) {}
  std::function<void()> OnDblClick;
  TColor FontColor() const;
  void SetFontColor(TColor color);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The trace area's surface: takes the mouse for the cursor and draws the cursor line over the
// traces.
class TAnalyserDisplay : public QWidget {
 public:
  explicit TAnalyserDisplay(TMyAnalyser* owner, QWidget* parent);
  std::function<void()> OnDblClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TMyAnalyser* FOwner;
};

class TMyAnalyser : public QWidget, public TInstrumentPrint {
 public:
  explicit TMyAnalyser(QWidget* parent = nullptr);
  ~TMyAnalyser() override;

  static constexpr int32_t kChannelCount = 8;

  QWidget* Panel2;
  QToolButton* ToolBtn;
  QToolButton* PrintBtn;
  QToolButton* SB_Start;
  QCheckBox* cb_Fill;
  QGroupBox* TriggerGroup;
  TRecordLamp* P_Color;
  QToolButton* TriggerBtn;
  QWidget* P_Fortschritt;
  QWidget* PaintBox1;
  QComboBox* TriggerCombo;
  QGroupBox* TimebaseGroup;
  QRadioButton* RB_System;
  QComboBox* CB_Systemtakt;
  QRadioButton* RB_Time;
  QComboBox* CB_TimeBase;
  QRadioButton* RB_Ext;
  QWidget* P_Display;
  TAnalyserDisplay* PB_Display;
  QWidget* CursorLayer;

  std::array<TKanalDisplay*, kChannelCount> Channels{};
  std::array<TLabel_D*, kChannelCount> Labels{};
  int32_t RowHeight = 20, TraceWidth = 200;
  int32_t CursorX = 0;
  bool CursorShown = false;
  bool ManualTrigger = false;
  bool Aufnahme = false;
  bool TriggerPositiv = true;
  bool ToolsVisible = true;
  // Width of the progress bar's red part, 0 when cleared.
  int32_t Progress = 0;

  void SetCaption();
  void SetAufnahme(bool value);
  void SetSample(int32_t position, int32_t bits);
  void RefreshChannels();
  int32_t SysClockDivider() const;
  int32_t TimeClockTicks() const;
  int32_t ClockMode() const;
  void LayoutChannels();
  void FillTriggerList();
  void SetTriggerIndex(int32_t value);
  int32_t GetTriggerIndex() const;
  void SetTriggerPositiv(bool value);
  void SetToolsVisible(bool value);
  void SetFill(bool value);
  bool ManualTriggerPending() const { return ManualTrigger; }
  void ClearManualTrigger() { ManualTrigger = false; }
  void DrawCursor(int32_t x);

  // Event handlers.
  void PB_DisplayMouseDown(Qt::MouseButton button, int32_t x);
  void PB_DisplayMouseMove(int32_t x);
  void PB_DisplayMouseUp(Qt::MouseButton button);
  void RB_SystemClick();
  void RB_TimeClick();
  void RB_ExtClick();
  void SB_StartClick() { ManualTrigger = true; }
  void TriggerBtnClick() { SetTriggerPositiv(!TriggerPositiv); }
  void TriggerComboChange();
  void cb_FillClick();
  void ToolBtnClick() { SetToolsVisible(!ToolsVisible); }
  void PrintBtnClick() { PrintPreview(); }

 protected:
  QWidget* PrintOwner() override { return this; }
  QString DocumentTitle() const override { return QStringLiteral("Plot"); }
  TPoint ReferenceSize() const override { return {width(), height()}; }
  TPoint DrawingSize() const override { return {PB_Display->width(), PB_Display->height()}; }
  void PaintPage(TCanvas& canvas, bool blackWhite, bool background) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayoutTools();
};

class TFP_Analyser : public TFP_Element {
 public:
  void Create() override;
  ~TFP_Analyser() override;

  // The docked window; created and freed by its component, not owned.
  TMyAnalyser* Analyser = nullptr;
  void Dock(TMyAnalyser* window);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;
  void SetHintergrundFarbe(TColor value) override;

  void HotkeyPressed(THotkey* hotkey);
  void HotkeyReleased(THotkey* hotkey);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

void RegisterAnalyserClasses();
