#pragma once
// The entry elements: TNumEingabe (a number) and TFP_Str_Edit (a text) hand their value to the
// component only when the operator confirms it; THexInput is one digit 0..F (or 0..9) with
// minus and plus buttons, polled by its component every cycle.
#include <QString>
#include <functional>

#include "panel/element.h"

class QLineEdit;
class QToolButton;

// The shared layout of the two fields: an edit field and a confirm button with the "RETURN"
// glyph; typing shows the editing colours, accepting restores the element's.
class TEntryField : public TFP_Element {
 public:
  void Create() override;
  void SetHintergrundFarbe(TColor value) override;

  // Takes the edit text as the accepted value and fires OnSetWert.
  virtual void AcceptInput() = 0;
  QString GetText() const;
  void SetZeichenFarbe(TColor value);

  std::function<void(TFP_Element* sender)> OnSetWert;
  TColor ZeichenFarbe = 0xFFFF00;
  QLineEdit* Edit = nullptr;      // child, owned through Qt
  QToolButton* Button = nullptr;  // child, owned through Qt

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The accepted look: the element's background and text colours in the edit field.
  void ShowAccepted();
  // A key pressed in the edit field, before the field handles it.
  virtual void EditKey() {}
  void SetEditText(const QString& text);

 private:
  bool FSettingText = false;  // the text is set by the element, not typed
};

class TNumEingabe : public TEntryField {
 public:
  void Create() override;
  void AcceptInput() override;
  double GetWert() const { return Wert; }

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void ResetToDefault() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;
  void HotkeyPressed(THotkey* hotkey);

  double Wert = 0;
  double Vorgabe = 0;
  bool ErsteTasteLoescht = true;

 protected:
  void EditKey() override;

 private:
  // Shows the value, fires OnSetWert and accepts it (firing once more), as hotkeys and the
  // reset do.
  void SetAndAccept(double value);
};

class TFP_Str_Edit : public TEntryField {
 public:
  void Create() override;
  void AcceptInput() override;
  QString GetWert() const { return Wert; }

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void ResetToDefault() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;
  void HotkeyPressed(THotkey* hotkey);

  QString Wert;
  QString Vorgabe;

 private:
  void SetAndAccept(const QString& text);
};

class THexInput : public TFP_Element {
 public:
  void Create() override;

  int32_t GetStand() const { return Stand; }
  // Any value is taken into the range: one past the top gives 0, one below 0 the top, and so
  // on round the ring.
  void SetStand(int32_t n);
  QChar GetZiffer() const { return DigitChar; }
  void SetZeichenFarbe(TColor value);
  int32_t UpperLimit() const { return Dezimal ? 9 : 15; }
  void Relayout();

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SetBisteTransparent(bool value) override;
  void ResetToDefault() override;
  bool GetBisteHSkalierbar() const override { return true; }
  bool GetBisteVSkalierbar() const override { return true; }
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;
  void HotkeyPressed(THotkey* hotkey);

  int32_t Stand = 0;
  TColor ZeichenFarbe = 0x00FF00;
  bool Dezimal = false;
  int32_t Vorgabe = 0;
  QChar DigitChar = u'0';  // the character of Stand, kept up to date by SetStand
  QToolButton* Minus = nullptr;
  QToolButton* Plus = nullptr;

 protected:
  void Paint(TCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void StyleButtons();
};
