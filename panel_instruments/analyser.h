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

#include "panel_instruments/instrument_window.h"
#include "platform/colors.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class TMyAnalyser;

class TKanalDisplay : public QWidget {
 public:
  explicit TKanalDisplay(QWidget* parent);
  static constexpr int32_t kSampleCount = 100;
  std::array<uint8_t, kSampleCount> Samples{};
  // How many samples the current recording has taken so far; the trace shows only those, so
  // that an empty trace never passes for data and an old recording never for a new one.
  int32_t Count = 0;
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

class TLabel_D : public TDblClickable<QLabel> {
 public:
  explicit TLabel_D(QWidget* parent) : TDblClickable<QLabel>(parent) {}
  TColor FontColor() const;
  void SetFontColor(TColor color);
};

// The trace area's surface: takes the mouse for the cursor and draws the cursor line over the
// traces.
class TAnalyserDisplay : public TDblClickable<QWidget> {
 public:
  explicit TAnalyserDisplay(TMyAnalyser* owner, QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TMyAnalyser* FOwner;
};

class TMyAnalyser : public TInstrumentWindow {
 public:
  explicit TMyAnalyser(QWidget* parent = nullptr);
  ~TMyAnalyser() override;

  static constexpr int32_t kChannelCount = 8;

  QCheckBox* cb_Fill;
  QWidget* P_Fortschritt;
  QWidget* PaintBox1;
  QRadioButton* RB_System;
  QComboBox* CB_Systemtakt;
  QRadioButton* RB_Time;
  QComboBox* CB_TimeBase;
  QRadioButton* RB_Ext;
  TAnalyserDisplay* PB_Display;
  QWidget* CursorLayer;

  std::array<TKanalDisplay*, kChannelCount> Channels{};
  std::array<TLabel_D*, kChannelCount> Labels{};
  int32_t RowHeight = 20, TraceWidth = 200;
  int32_t CursorX = 0;
  bool CursorShown = false;
  // Width of the progress bar's red part, 0 when cleared.
  int32_t Progress = 0;

  void SetCaption();
  void SetAufnahme(bool value) override;
  void SetSample(int32_t position, int32_t bits);
  void RefreshChannels();
  // Empties the traces for a new recording; they are repainted at the next refresh.
  void ClearChannels();
  // Samples were taken since the traces were last repainted.
  bool SamplesWaiting = false;
  int32_t SysClockDivider() const;
  int32_t TimeClockTicks() const;
  int32_t ClockMode() const;
  void LayoutChannels();
  void FillTriggerList();
  void SetToolsVisible(bool value) override;
  void SetFill(bool value);
  void DrawCursor(int32_t x);

  // Event handlers.
  void PB_DisplayMouseDown(Qt::MouseButton button, int32_t x);
  void PB_DisplayMouseMove(int32_t x);
  void PB_DisplayMouseUp(Qt::MouseButton button);
  void RB_SystemClick();
  void RB_TimeClick();
  void RB_ExtClick();
  void cb_FillClick();

 protected:
  QString DocumentTitle() const override { return QStringLiteral("Plot"); }
  TPoint DrawingSize() const override { return {PB_Display->width(), PB_Display->height()}; }
  void PaintPage(TCanvas& canvas, bool blackWhite, bool background) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void LayoutTools() override;
};

class TFP_Analyser : public TDockingElement {
 public:
  // Records before version 3 carry no size; action 9 prints.
  TFP_Analyser() : TDockingElement(3, 9) {}
  void Create() override;

  // The docked window; created and freed by its component, not owned.
  TMyAnalyser* Analyser = nullptr;
  void Dock(TMyAnalyser* window) {
    Analyser = window;
    DockWindow(window);
  }

  int32_t EditProperties() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;
  void SetHintergrundFarbe(TColor value) override;

  void HotkeyPressed(THotkey* hotkey);
};

void RegisterAnalyserClasses();
