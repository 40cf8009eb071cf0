#pragma once
// Elements moved by relative gestures: TFPJoystick, a knob dragged in a square field giving X
// and Y in -100..+100 and a moving flag; TFPRaendel, a thumbwheel that queues one step per
// movement for its component to turn into clock pulses.
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <deque>

#include "panel/element.h"

class QFrame;

// The knob painter of both elements: the joystick's round knob or the wheel's knurl.
class TKnopf : public QWidget {
 public:
  TKnopf(QWidget* parent, bool knurl);
  void TurnBack();
  void TurnOn();

  TColor Farbe = 0x0000FF;         // the joystick knob
  TColor RaendelFarbe = 0x808080;  // the knurl lines
  bool Horizontal = false;         // knurl lines run vertically
  int32_t Versatz = 0;             // knurl offset 0..3

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool FKnurl;
};

class TFPJoystick : public TFP_Element {
 public:
  void Create() override;

  QPoint GetPosition() const { return FPosition; }
  bool IsMoving() const { return Bewegt; }
  void SetPosition(QPoint value);
  QPoint ValueToPixel(QPoint value) const;
  QPoint PixelToValue(QPoint pixel) const;
  void PlaceKnob(int32_t x, int32_t y);
  QPoint KnobCentre() const;
  // The travel of the knob centre, Y measured from the bottom edge.
  int32_t Xa() const { return FrameWidth() + 10; }
  int32_t Xb() const { return width() - FrameWidth() - 10; }
  int32_t Ya() const { return FrameWidth() + 10; }
  int32_t Yb() const { return height() - FrameWidth() - 10; }

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void ResetToDefault() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;
  void HotkeyPressed(THotkey* hotkey);
  void HotkeyReleased(THotkey* hotkey);

  // Knob mouse, from the knob's events; point in element coordinates.
  void KnobPress(bool left);
  void KnobMove(QPoint point);
  void KnobRelease(bool left);

  QPoint Vorgabe;
  bool Einrasten = true;
  bool Rueckstellung = false;
  bool Bewegt = false;
  TKnopf* Knopf = nullptr;
  QFrame* LineH = nullptr;
  QFrame* LineV = nullptr;

 protected:
  void Paint(TCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPoint FPosition;  // the value of the knob's place, kept when the knob moves
  bool FDragging = false;
};

// One step of the thumbwheel: Aufwaerts 1 for a step up, 0 for a step down.
struct TWheelEvent {
  int32_t Aufwaerts = 0;
};

class TFPRaendel : public TFP_Element {
 public:
  // Steps the component has not taken yet beyond this many are dropped, the oldest first, so
  // that a wheel turned while nothing consumes the steps cannot grow without end.
  static constexpr size_t kMaxEvents = 1000;

  void Create() override;

  int32_t EventCount() const { return int32_t(Ereignisse.size()); }
  bool FirstEventUp() const { return !Ereignisse.empty() && Ereignisse.front().Aufwaerts != 0; }
  void RemoveFirstEvent();
  void ClearEvents() { Ereignisse.clear(); }
  void StepUp();
  void StepDown();
  void SetWaagerecht(bool value);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void HotkeyPressed(THotkey* hotkey);

  bool Waagerecht = false;
  std::deque<TWheelEvent> Ereignisse;
  TKnopf* Rad = nullptr;

 protected:
  void Paint(TCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Append(int32_t up);
  // Shows the pointer again if a press hid it; safe to call at any time.
  void ShowPointer();

  bool FDragging = false;
  bool FPointerHidden = false;
  bool FSkipPress = false;
  QPoint FLast;
  QPoint FPressScreen;
};
