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

#include "panel/element.h"
#include "panel_instruments/print_layout.h"
#include "platform/colors.h"

class QComboBox;
class QGroupBox;
class QToolButton;
class TOscillograph;

// The recording lamp of the instrument windows: red while recording, else silver. Switching
// it repaints it and nothing more, as it happens at every capture.
class TRecordLamp : public QWidget {
 public:
  explicit TRecordLamp(QWidget* parent);
  void SetOn(bool on);
  bool On() const { return FOn; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool FOn = false;
};

// The screen: shows the window's picture and passes double clicks on.
class TScopeDisplay : public QWidget {
 public:
  explicit TScopeDisplay(TOscillograph* owner);
  std::function<void()> OnDblClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TOscillograph* FOwner;
};

class TOscillograph : public QWidget, public TInstrumentPrint {
 public:
  explicit TOscillograph(QWidget* parent = nullptr);

  static constexpr int32_t kSampleCount = 101;
  static constexpr int32_t kRangeCount = 34;

  QWidget* Panel2;
  QToolButton* ToolBtn;
  QToolButton* PrintBtn;
  QToolButton* SB_Start;
  QGroupBox* TriggerGroup;
  TRecordLamp* P_Color;
  QToolButton* SchwelleBtn;
  QToolButton* TriggerBtn;
  QComboBox* TriggerCombo;
  QGroupBox* TimebaseGroup;
  QComboBox* CB_TimeBase;
  QGroupBox* RangeGroup;
  QComboBox* RangeACombo;
  QComboBox* RangeBCombo;
  QWidget* P_Display;
  TScopeDisplay* PB_Display;

  bool Aufnahme = false;
  bool TriggerPositiv = true;
  bool ToolsVisible = true;
  double RangeA = 10.0, RangeB = 10.0;
  int32_t FarbStil = 0;
  std::array<std::array<float, kSampleCount>, 2> Samples{};
  int32_t LastIndex = 0;
  bool ManualTrigger = false;
  bool ChannelAVisible = false, ChannelBVisible = false;
  double TriggerVoltage = 0;

  void SetCaption();
  void SetAufnahme(bool value);
  void SetSample(int32_t index, int32_t channel, bool draw, Extended value);
  void DrawTraces(TCanvas& canvas, const TRect& rect, bool withGrid) const;
  int32_t TimebaseMs() const;
  void SetTriggerIndex(int32_t value);
  int32_t GetTriggerIndex() const;
  void SetTriggerPositiv(bool value);
  void SetRangeA(double value);
  void SetRangeB(double value);
  static Extended RangeValue(int32_t index);
  static QString RangeText(int32_t index);
  void SetFarbStil(int32_t value);
  void SetToolsVisible(bool value);
  bool ManualTriggerPending() const { return ManualTrigger; }
  void ClearManualTrigger() { ManualTrigger = false; }
  void SetChannelsVisible(bool a, bool b);
  void RepaintDisplay();
  // Row of a value on a screen of height h, clamped to one pixel outside it.
  static int32_t ClampY(double y, int32_t h);

  // Event handlers.
  void SB_StartClick() { ManualTrigger = true; }
  void TriggerBtnClick() { SetTriggerPositiv(!TriggerPositiv); }
  void TriggerComboChange();
  void CB_TimeBaseChange();
  void RangeAComboChange();
  void RangeBComboChange();
  void SchwelleBtnClick();
  void ToolBtnClick() { SetToolsVisible(!ToolsVisible); }
  void PrintBtnClick() { PrintPreview(); }

  // The screen's picture, drawn whole when it is out of date.
  const QImage& Screen();
  // The page's settings line: time base and both ranges per division.
  QString SettingsLine() const;

 protected:
  QWidget* PrintOwner() override { return this; }
  QString DocumentTitle() const override { return QStringLiteral("OSC"); }
  TPoint ReferenceSize() const override { return {width(), height()}; }
  TPoint DrawingSize() const override;
  void PaintPage(TCanvas& canvas, bool blackWhite, bool background) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double ChannelRange(int32_t channel) const;
  void DrawGridSegment(TCanvas& canvas, int32_t x1, int32_t x2, int32_t w, int32_t h) const;
  void DrawPrintDisplay(TCanvas& canvas, bool blackWhite, bool background) const;
  void LayoutTools();

  QImage FScreen;
  bool FScreenValid = false;
};

class TFP_Scope : public TFP_Element {
 public:
  void Create() override;
  ~TFP_Scope() override;

  // The docked window; created and freed by its component, not owned.
  TOscillograph* Oszillograph = nullptr;
  // Docks the window into the element's client area (nullptr undocks).
  void Dock(TOscillograph* window);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;

  void HotkeyPressed(THotkey* hotkey);
  void HotkeyReleased(THotkey* hotkey);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// A docked window fills the element inside its bevel.
QRect DockRect(const TFP_Element& element);

void RegisterOscilloscopeClasses();
