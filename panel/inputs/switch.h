#pragma once
// TSchalter: the two-state element behind every switch and push-button component. It shows
// one of four faces (a stock picture model, a gradient face, user pictures, a plastic lamp),
// takes the operator's mouse, keys, wheel and hotkeys, and offers its state through
// GetEingeschaltet, which the components poll every cycle.
#include <QImage>
#include <cstdint>

#include "panel/element.h"

class TGradBtn;
class TIAgaloLED;

enum TFarbe : uint8_t { schwarz, gruen, gelb, rot, blau };
constexpr int32_t kFarbeCount = 5;

enum TSchalterTyp : uint8_t {
  Kippschalter,
  Druckschalter,
  Wippschalter,
  Drehschalter,
  Kippschalter2,
  Wippe1,
  Wippe2,
  Wippe3,
  Wippe4,
  Drehschalter2,
  Drucktaster,
};
constexpr int32_t kSchalterTypCount = 11;

// Number of the stock picture of a colour and type, off (on = false) or on.
int32_t StockSwitchPicture(TFarbe farbe, TSchalterTyp typ, bool on);
// The stock models drawn with a transparent surround.
bool SchalterTypTransparent(TSchalterTyp typ);
// The stock models that stretch to any size.
bool SchalterTypScalable(TSchalterTyp typ);
// Dialog captions of the models and colours in the current language.
QStringList SchalterTypNames();
QStringList FarbeNames();

class TSchalter : public TFP_Element {
 public:
  TSchalter();
  ~TSchalter() override;

  void Create() override;

  bool GetEingeschaltet() const { return Eingeschaltet; }
  void SetEingeschaltet(bool value);
  void SetTaster(bool value);
  void SetFarbe(TFarbe value);
  void SetTyp(TSchalterTyp value);
  void SetClicksound(bool value);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void EditFrame() override;
  void SetBisteTransparent(bool value) override;
  void ResetToDefault() override;
  bool GetBisteHSkalierbar() const override;
  bool GetBisteVSkalierbar() const override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;

  void HotkeyPressed(THotkey* hotkey);
  void HotkeyReleased(THotkey* hotkey);

  // Shows display kind `kind` (0..3): the gradient face only in kind 1, the lamp only in 3.
  void SetDarstellung(int16_t kind);
  // The user pictures of display kind 2.
  void SetUserPictures(const QImage& on, const QImage& off);

  bool Eingeschaltet = false;
  bool Taster = false;
  TFarbe Farbe = schwarz;
  TSchalterTyp Typ = Kippschalter2;
  bool Clicksound = true;
  int16_t Darstellung = 0;
  bool DefaultEin = false;
  uint8_t Drehung = 0;
  QImage BitmapEin;
  QImage BitmapAus;
  TGradBtn* Schaltflaeche = nullptr;  // child widget, owned through Qt
  TIAgaloLED* Lampe = nullptr;        // child widget, owned through Qt

  // The picture painted for the current state (transparency applied).
  const QImage& ShownPicture() const { return Eingeschaltet ? FShownEin : FShownAus; }

 protected:
  void Paint(TCanvas& canvas) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Press and release of the left button or an operating key, as switch or push button.
  void OperatorPress(bool toggle);
  void OperatorRelease();
  // Transparency of the pictures as painted: kind 0 by the model, kind 2 by `transparent`.
  void ApplyTransparency(bool transparent);
  void FitChildren();
  // The window that captures the mouse for a push button: the gradient face when it shows.
  QWidget* CaptureWidget();
  // Ends a push button's hold by a key: off, and the mouse let go.
  void EndKeyHold();

  bool FKeyHeld = false;
  QImage FShownEin;
  QImage FShownAus;
};
