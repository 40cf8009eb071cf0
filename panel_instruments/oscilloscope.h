#pragma once
// The two-channel oscilloscope: TOscillograph, the window with the ten-by-ten division screen,
// the tool panel (trigger, time base, volts per division) and 101 samples per channel, and
// TFP_Scope, the front-panel element the window is docked into. The scope component samples
// its inputs and pushes the samples here.
//
// The screen keeps its picture in an image: a sample drawn at once updates the image around
// it, a repaint redraws the image whole, and the paint box only shows it.
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "panel_instruments/instrument_window.h"
#include "platform/colors.h"

class QComboBox;
class QGroupBox;
class QToolButton;
class TOscillograph;

// The screen: shows the window's picture and passes double clicks on.
class TScopeDisplay : public TDblClickable<QWidget> {
 public:
  explicit TScopeDisplay(TOscillograph* owner);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TOscillograph* FOwner;
};

class TOscillograph : public TInstrumentWindow {
 public:
  explicit TOscillograph(QWidget* parent = nullptr);

  static constexpr int32_t kSampleCount = 101;
  static constexpr int32_t kRangeCount = 34;

  QToolButton* SchwelleBtn;
  QComboBox* CB_TimeBase;
  QGroupBox* RangeGroup;
  QComboBox* RangeACombo;
  QComboBox* RangeBCombo;
  TScopeDisplay* PB_Display;

  double RangeA = 10.0, RangeB = 10.0;
  int32_t FarbStil = 0;
  std::array<std::array<float, kSampleCount>, 2> Samples{};
  int32_t LastIndex = 0;
  bool ChannelAVisible = false, ChannelBVisible = false;
  double TriggerVoltage = 0;

  void SetCaption();
  void SetSample(int32_t index, int32_t channel, bool draw, Extended value);
  void DrawTraces(TCanvas& canvas, const TRect& rect, bool withGrid) const;
  int32_t TimebaseMs() const;
  void SetRangeA(double value);
  void SetRangeB(double value);
  static Extended RangeValue(int32_t index);
  static QString RangeText(int32_t index);
  void SetFarbStil(int32_t value);
  void SetToolsVisible(bool value) override;
  void SetChannelsVisible(bool a, bool b);
  void RepaintDisplay();
  // Row of a value on a screen of height h, clamped to one pixel outside it.
  static int32_t ClampY(double y, int32_t h);

  // Event handlers.
  void CB_TimeBaseChange();
  void RangeAComboChange();
  void RangeBComboChange();
  void SchwelleBtnClick();

  // The screen's picture, drawn whole when it is out of date.
  const QImage& Screen();
  // The page's settings line: time base and both ranges per division.
  QString SettingsLine() const;

 protected:
  QString DocumentTitle() const override { return QStringLiteral("OSC"); }
  TPoint DrawingSize() const override;
  void PaintPage(TCanvas& canvas, bool blackWhite, bool background) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double ChannelRange(int32_t channel) const;
  void DrawGridSegment(TCanvas& canvas, int32_t x1, int32_t x2, int32_t w, int32_t h) const;
  void DrawPrintDisplay(TCanvas& canvas, bool blackWhite, bool background) const;
  void LayoutTools() override;

  QImage FScreen;
  bool FScreenValid = false;
};

class TFP_Scope : public TDockingElement {
 public:
  // Action 10 prints.
  TFP_Scope() : TDockingElement(0, 10) {}
  void Create() override;

  // The docked window; created and freed by its component, not owned.
  TOscillograph* Oszillograph = nullptr;
  // Docks the window into the element's client area (nullptr undocks).
  void Dock(TOscillograph* window) {
    Oszillograph = window;
    DockWindow(window);
  }

  int32_t EditProperties() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;

  void HotkeyPressed(THotkey* hotkey);
};

void RegisterOscilloscopeClasses();
