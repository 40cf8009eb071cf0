#pragma once
// TASCII_Display: a character terminal. Its component hands it one Windows-1252 code at a
// time; printable codes are appended to the last line of a read-only text field, a few control
// codes edit the text (bell, backspace, new line, clear). The text is run-time content only:
// the record keeps the look (size, font, colours), never the text.
#include <QString>
#include <cstdint>

#include "panel/element.h"
#include "platform/canvas.h"

class QPlainTextEdit;

class TASCII_Display : public TFP_Element {
 public:
  // Lines kept; a new line beyond them drops the oldest.
  static constexpr int kMaxLines = 500;

  void Create() override;

  // 7 beeps, 8 removes the last character of the last line, 10 is ignored, 13 starts a new
  // line, 18 clears everything; any other code is appended as its character.
  void AddChar(uint8_t code);
  // Empties the text; nothing happens (no repaint) when it is empty already.
  void ClearText();
  // The whole text, lines separated by "\n".
  QString Text() const;
  int32_t LineCount() const;

  // The text field's font (name, height, style, colour).
  const TFont& MemoFont() const { return FFont; }
  void SetMemoFont(const TFont& font);

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SetHintergrundFarbe(TColor value) override;
  void HotkeyPressed(THotkey* hotkey);

  QPlainTextEdit* Memo = nullptr;  // child filling the element, owned through Qt

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ColourMemo();

  TFont FFont;
};

void RegisterAsciiDisplayClasses();
