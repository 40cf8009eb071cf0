#pragma once
// What the oscilloscope and the logic analyser share: the window frame (a display area at the
// left, a tool panel at the right with its hide, print and manual-trigger buttons, a trigger
// group with the recording lamp, the slope button and the source list, and a time base group)
// and the front-panel element the window is docked into. Each instrument fills the display,
// the time base group and its own tools in.
#include <QMouseEvent>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "panel/element.h"
#include "panel_instruments/print_layout.h"

class QComboBox;
class QGroupBox;
class QToolButton;

// The recording lamp of the instrument windows: red while recording, else silver. Switching
// it repaints it and nothing more, as it happens at every capture.
// A part of an instrument window whose double click the owner may take (OnDblClick); without
// it the part handles the double click as its base does.
template <class TBase>
class TDblClickable : public TBase {
 public:
  using TBase::TBase;
  std::function<void()> OnDblClick;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (OnDblClick) {
      OnDblClick();
      return;
    }
    TBase::mouseDoubleClickEvent(event);
  }
};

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

class TInstrumentWindow : public QWidget, public TInstrumentPrint {
 public:
  QWidget* Panel2;
  QToolButton* ToolBtn;
  QToolButton* PrintBtn;
  QToolButton* SB_Start;
  QGroupBox* TriggerGroup;
  TRecordLamp* P_Color;
  QToolButton* TriggerBtn;
  QComboBox* TriggerCombo;
  QGroupBox* TimebaseGroup;
  QWidget* P_Display;

  bool Aufnahme = false;
  bool TriggerPositiv = true;
  bool ToolsVisible = true;
  bool ManualTrigger = false;

  virtual void SetAufnahme(bool value);
  // The manual-trigger button shows only while the manual trigger source is chosen.
  void SetTriggerIndex(int32_t value);
  int32_t GetTriggerIndex() const;
  void SetTriggerPositiv(bool value);
  virtual void SetToolsVisible(bool value);
  bool ManualTriggerPending() const { return ManualTrigger; }
  void ClearManualTrigger() { ManualTrigger = false; }

  // Event handlers.
  void SB_StartClick() { ManualTrigger = true; }
  void TriggerBtnClick() { SetTriggerPositiv(!TriggerPositiv); }
  void TriggerComboChange();
  // Hotkey actions: the next trigger source, after the last the first again; a list's
  // neighbouring entry, nothing past either end.
  void NextTriggerSource();
  static void StepList(QComboBox* list, int32_t delta);
  void ToolBtnClick() { SetToolsVisible(!ToolsVisible); }
  void PrintBtnClick() { PrintPreview(); }

 protected:
  // toolsWidth: the tool panel's width while shown; manualTrigger: the trigger source that
  // triggers by the button.
  TInstrumentWindow(QWidget* parent, int32_t toolsWidth, int32_t manualTrigger,
                    const QString& timebaseTitle);

  static QToolButton* FlatButton(QWidget* parent, const QString& text, const QString& hint);
  // Places the tool panel, the display area and the shared tools; returns the groups' width.
  int32_t LayoutFrame();
  virtual void LayoutTools() = 0;
  // The page's bold headline centred over the display, then the font of the lines below it.
  // With fitWidth a headline wider than the display is set smaller, and an empty one is left out.
  void PrintHeadline(TCanvas& canvas, int32_t left, int32_t width, bool fitWidth) const;

  QWidget* PrintOwner() override { return this; }
  TPoint ReferenceSize() const override { return {width(), height()}; }

 private:
  const int32_t FToolsWidth;
  const int32_t FManualTrigger;
};

// The element a window is docked into. The window belongs to its component: the element only
// shows it in its client area and lets it go when the element goes first.
class TDockingElement : public TFP_Element {
 public:
  // The lowered bevel and the initial size.
  void Create() override;
  ~TDockingElement() override;

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  // The print action prints the docked window when its hotkey is let go.
  void HotkeyReleased(THotkey* hotkey);

 protected:
  // Records older than sizedSince carry no size; printAction is the hotkey action that prints.
  TDockingElement(uint8_t sizedSince, int32_t printAction)
      : FSizedSince(sizedSince), FPrintAction(printAction) {}
  // Docks the window (nullptr undocks); the subclass keeps its own typed field beside it.
  void DockWindow(TInstrumentWindow* window);
  void resizeEvent(QResizeEvent* event) override;

 private:
  TInstrumentWindow* FWindow = nullptr;
  const uint8_t FSizedSince;
  const int32_t FPrintAction;
};

// A docked window fills the element inside its bevel.
QRect DockRect(const TFP_Element& element);
