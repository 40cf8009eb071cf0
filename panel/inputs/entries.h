#pragma once
// The entry elements: TNumEingabe (a number) and TFP_Str_Edit (a text) hand their value to the
// component only when the operator confirms it; THexInput is one digit 0..F (or 0..9) with
// minus and plus buttons, polled by its component every cycle.
#include <QString>
#include <functional>

#include "panel/element.h"
#include "panel/element_settings.h"

class QLineEdit;
class QToolButton;
class TPropScrollbox;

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

  // Record after the base record: width, height, the preset, background and text colour.
  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  // "Farbe", "Hintergrund", "Vorgabe", the hotkeys and the options.
  int32_t EditProperties() override;
  // Every load, also a check-only one, ends with AcceptInput.
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;
  void HotkeyPressed(THotkey* hotkey);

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
  // Shows `text`, fires OnSetWert and accepts it (firing once more), as hotkeys, the reset
  // and a settings load do; the value itself is set by the caller first.
  void ShowAndAccept(const QString& text);

  // What differs between the number and the text field.
  virtual int32_t FieldHelpContext() const = 0;
  // Hotkey action 1: the value "= NUL" or "= CLR" set.
  virtual void ClearValue() = 0;
  // The preset's place in the record; ReadPreset only reads, ApplyReadPreset takes it over
  // once the whole record has been read.
  virtual void WritePreset(TWriter& writer) const = 0;
  virtual void ReadPreset(TReader& reader) = 0;
  virtual void ApplyReadPreset() = 0;
  // The "Vorgabe" row, bound to the preset.
  virtual void AddPresetRow(TPropScrollbox& props) = 0;
  // Reads the value of the settings section and shows it (ShowAndAccept).
  virtual void LoadValue(TIniFile& ini, const QString& section) = 0;

 private:
  bool FSettingText = false;  // the text is set by the element, not typed
};

class TNumEingabe : public TEntryField {
 public:
  void Create() override;
  void AcceptInput() override;
  double GetWert() const { return Wert; }
  void ResetToDefault() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;

  double Wert = 0;
  double Vorgabe = 0;
  bool ErsteTasteLoescht = true;

 protected:
  void EditKey() override;
  int32_t FieldHelpContext() const override { return 18160; }
  void ClearValue() override { SetAndAccept(0); }
  void WritePreset(TWriter& writer) const override;
  void ReadPreset(TReader& reader) override;
  void ApplyReadPreset() override;
  void AddPresetRow(TPropScrollbox& props) override;
  void LoadValue(TIniFile& ini, const QString& section) override;

 private:
  void SetAndAccept(double value);

  double FReadPreset = 0;
};

class TFP_Str_Edit : public TEntryField {
 public:
  void Create() override;
  void AcceptInput() override;
  QString GetWert() const { return Wert; }
  void ResetToDefault() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;

  QString Wert;
  QString Vorgabe;

 protected:
  int32_t FieldHelpContext() const override { return 18180; }
  void ClearValue() override { SetAndAccept(QString()); }
  void WritePreset(TWriter& writer) const override;
  void ReadPreset(TReader& reader) override;
  void ApplyReadPreset() override;
  void AddPresetRow(TPropScrollbox& props) override;
  void LoadValue(TIniFile& ini, const QString& section) override;

 private:
  void SetAndAccept(const QString& text);

  QString FReadPreset;
};

class THexInput : public TRetainedValue<TFP_Element, int32_t> {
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
  void HotkeyPressed(THotkey* hotkey);

  int32_t Stand = 0;
  TColor ZeichenFarbe = 0x00FF00;
  bool Dezimal = false;
  int32_t Vorgabe = 0;
  QChar DigitChar = u'0';  // the character of Stand, kept up to date by SetStand
  QToolButton* Minus = nullptr;
  QToolButton* Plus = nullptr;

 protected:
  int32_t RetainedValue() const override { return Stand; }
  int32_t PresetValue() const override { return Vorgabe; }
  void TakeValue(int32_t value) override { SetStand(value); }
  void Paint(TCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void StyleButtons();
};
