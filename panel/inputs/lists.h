#pragma once
// The text- and list-based inputs: TTastatur, a text field reporting the code of the last key
// typed and whether a key is held; TSetliste, the front-panel settings files of the project
// folder, loading the one chosen; TAuswahlliste, a drop-down list of the user's entries.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "panel/element.h"
#include "panel/element_settings.h"
#include "platform/canvas.h"

class QComboBox;
class QListWidget;
class QPlainTextEdit;

// An element wrapping one platform control that fills its inner area: the control shows the
// element's background and a text colour, passes double-clicks on to the element, and sets the
// element's height where it has a height of its own (ControlHeight).
class TControlElement : public TFP_Element {
 public:
  void SetHintergrundFarbe(TColor value) override;

 protected:
  // Takes `control` as the hosted control; double-clicks on `clickSource` open the element's
  // properties.
  void Host(QWidget* control, QWidget* clickSource);
  // The colour of the control's text.
  virtual TColor TextColour() const = 0;
  // Gives the control the element's background and TextColour().
  void ColourControl();
  // The height the control takes in an inner area `inner` high; the element keeps its height
  // at that plus twice the frame width. The whole inner area in the base.
  virtual int32_t ControlHeight(int32_t inner) const { return inner; }

  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* FControl = nullptr;
  QWidget* FClickSource = nullptr;
};

class TTastatur : public TControlElement {
 public:
  void Create() override;

  uint8_t GetZeichen() const { return Zeichen; }
  bool IsTasteGedrueckt() const { return TasteGedrueckt; }
  void Clear();
  void SetZeichenFarbe(TColor value);
  // The text field's font (name, height, style, colour).
  TFont Font() const;
  void SetFont(const TFont& font);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;

  uint8_t Zeichen = 0;
  bool TasteGedrueckt = false;
  TColor ZeichenFarbe = 0x00FF00;
  QPlainTextEdit* Memo = nullptr;

 protected:
  TColor TextColour() const override { return FFont.Color; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TFont FFont;
};

class TSetliste : public TControlElement {
 public:
  void Create() override;

  void RefreshFileList();
  int32_t GetItemIndex() const { return FIndex; }
  const QString& GetItemText() const { return FText; }
  void SetItemIndex(int32_t index);
  int32_t Count() const;
  // Loads the settings file of the selected entry into the front panel.
  void LoadSelected();
  void SetTextFarbe(TColor value);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void ResetToDefault() override;
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;
  void HotkeyPressed(THotkey* hotkey);

  int32_t Vorgabe = 0;
  TColor TextFarbe = 0x00FF00;
  QListWidget* FileList = nullptr;

 protected:
  TColor TextColour() const override { return TextFarbe; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Follow();  // copies the list's selection into the cached index and text

  int32_t FIndex = -1;
  QString FText;
  bool FLoading = false;  // selection changes made by the element itself load nothing
};

class TAuswahlliste : public TRetainedValue<TControlElement, int32_t> {
 public:
  void Create() override;

  int32_t GetIndex() const { return Index; }
  const QString& GetText() const { return FText; }
  int32_t GetItemCount() const;
  QStringList Items() const;
  // Replaces the entries; the index is kept within them.
  void SetItems(const QStringList& items);
  void SetDropDownCount(int32_t n);
  void SetZeichenFarbe(TColor value);
  // Selects an entry; an index beyond the entries is taken to the last one, below 0 to the
  // first (none while the list is empty).
  void SetItemIndex(int32_t index);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  bool GetBisteVSkalierbar() const override { return false; }
  void HotkeyPressed(THotkey* hotkey);

  TColor ZeichenFarbe = 0x00FF00;
  int32_t Vorgabe = 0;
  int32_t Index = -1;
  // Fired when the user changed the entries in the properties dialog.
  std::function<void(TAuswahlliste* sender)> OnItemsChanged;
  QComboBox* ComboBox = nullptr;

 protected:
  int32_t RetainedValue() const override { return Index; }
  int32_t PresetValue() const override { return Vorgabe; }
  void TakeValue(int32_t index) override { SetItemIndex(index); }
  TColor TextColour() const override { return ZeichenFarbe; }
  // The drop-down list's own height.
  int32_t ControlHeight(int32_t inner) const override;

 private:
  void Follow();

  QString FText;
};
