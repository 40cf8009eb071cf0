/*
 * Embeds a read-only plain text field in the element and fills it character by character through
 * AddChar, which always edits at the end of the document. Font and background reach the field
 * through its palette, set by ColourMemo whenever either changes. The stream record holds size,
 * font and colours in a fixed order that WriteToStream and ReadFromStream must keep in step.
 * Double-clicks on the text are taken from the field and treated as double-clicks on the element.
 */
#include "panel_instruments/ascii_display.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "core/component.h"
#include "core/language.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"
#include "platform/codec.h"
#include "platform/colors.h"

namespace {

constexpr TColor kTeal = 0x808000;        // RGB(0, 128, 128)
constexpr TColor kBackground = 0x09EAB7;  // RGB(183, 234, 9)

}  // namespace

void TASCII_Display::Create() {
  TFP_Element::Create();
  SetBevelInner(bvLowered);
  SetBevelOuter(bvNone);
  SetBorderWidth(0);
  SetBevelWidth(3);
  HintergrundFarbe = kBackground;
  Hint = QStringLiteral("ASCII-Display");
  // Memo is null on the first call, where the delete does nothing; on a repeated Create it frees
  // the earlier field, so only one remains.
  delete Memo;
  Memo = new QPlainTextEdit(this);
  Memo->setFrameShape(QFrame::NoFrame);
  Memo->setReadOnly(true);
  Memo->setTabChangesFocus(false);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->installEventFilter(this);
  // Mouse events reach the viewport rather than the field itself, so the double-click filter must
  // sit there.
  Memo->viewport()->installEventFilter(this);
  FFont = TFont();
  FFont.Color = kTeal;
  SetMemoFont(FFont);
  MakeHotkeys(*this, 5, {" ---", "= CLR"});
  SetBounds(Left(), Top(), 160, 64);
}

void TASCII_Display::AddChar(uint8_t code) {
  Memo->setEnabled(true);
  QTextCursor cursor(Memo->document());
  // Every edit below works on the end of the text, whatever the user has selected.
  cursor.movePosition(QTextCursor::End);
  switch (code) {
    case 7:
      QApplication::beep();
      return;
    case 8:
      // Backspace never goes past the start of the last line, so it cannot join two lines.
      if (cursor.positionInBlock() > 0) cursor.deletePreviousChar();
      return;
    case 10:
      return;
    case 13:
      cursor.insertBlock();
      // At 500 lines, a carriage return makes 501; the selection from the start to the second
      // block then removes the oldest line, leaving 500.
      if (Memo->document()->blockCount() > kMaxLines) {
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
      }
      break;
    case 18:
      // Codes that return early skip the scroll to the end below.
      ClearText();
      return;
    default:
      cursor.insertText(QString(AnsiChar(code)));
      break;
  }
  // The newest text stays in sight.
  Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
}

void TASCII_Display::ClearText() {
  if (Memo->document()->isEmpty()) return;
  Memo->clear();
}

QString TASCII_Display::Text() const { return Memo->toPlainText(); }

int32_t TASCII_Display::LineCount() const { return Memo->document()->blockCount(); }

void TASCII_Display::SetMemoFont(const TFont& font) {
  FFont = font;
  Memo->setFont(ToQFont(font));
  ColourMemo();
}

void TASCII_Display::ColourMemo() {
  QPalette p = Memo->palette();
  // All three groups get the same colours, so the field looks the same when disabled or unfocused.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Base, ToQColor(HintergrundFarbe));
    p.setColor(g, QPalette::Text, ToQColor(FFont.Color));
  }
  Memo->setPalette(p);
}

void TASCII_Display::SetHintergrundFarbe(TColor value) {
  TFP_Element::SetHintergrundFarbe(value);
  // Before Create there is no field to colour yet.
  if (Memo) ColourMemo();
}

void TASCII_Display::HotkeyPressed(THotkey* hotkey) {
  if (hotkey->Aktion == 1) ClearText();
}

void TASCII_Display::resizeEvent(QResizeEvent* event) {
  TFP_Element::resizeEvent(event);
  const int32_t f = FrameWidth();
  // std::max keeps the size from going negative when the element is narrower than two frame
  // widths.
  if (Memo) Memo->setGeometry(f, f, std::max(0, width() - 2 * f), std::max(0, height() - 2 * f));
}

bool TASCII_Display::eventFilter(QObject* watched, QEvent* event) {
  if (Memo && watched == Memo->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    ElementDblClick();
    // Consuming the event keeps the field from also acting on the double-click.
    return true;
  }
  return TFP_Element::eventFilter(watched, event);
}

void TASCII_Display::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  writer.WriteInteger(width());
  writer.WriteInteger(height());
  writer.WriteString(FFont.Name);
  writer.WriteInteger(FFont.Height);
  // Only the low four style bits are written, and reading masks them the same way.
  WriteRawUInt8(writer, FFont.Style & 0x0F);
  WriteRawInt32(writer, int32_t(FFont.Color));
  WriteRawInt32(writer, int32_t(HintergrundFarbe));
}

void TASCII_Display::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Everything is read before anything is applied, so a damaged record changes nothing.
  const int32_t w = reader.ReadInteger();
  const int32_t h = reader.ReadInteger();
  TFont font = FFont;
  font.Name = reader.ReadString();
  font.Height = reader.ReadInteger();
  font.Style = ReadRawUInt8(reader) & 0x0F;
  const int32_t colour = ReadRawInt32(reader);
  const int32_t background = ReadRawInt32(reader);
  // A size outside 0 to MaxCoordinate rejects the record by throwing, before anything has been
  // applied.
  if (w < 0 || h < 0 || w > MaxCoordinate || h > MaxCoordinate) throw EReadError();
  SetBounds(Left(), Top(), w, h);
  // Negative values name system colours, which are not restored.
  if (colour >= 0) font.Color = TColor(colour);
  if (background >= 0) SetHintergrundFarbe(TColor(background));
  SetMemoFont(font);
}

int32_t TASCII_Display::EditProperties() {
  // The dialog works on the font; the callback applies the chosen font through SetMemoFont, which
  // also recolours the field.
  return EditTextAndHotkeys(*this, FFont, [this](const TFont& font) { SetMemoFont(font); });
}

void RegisterAsciiDisplayClasses() {
  RegisterElementClass<TASCII_Display>(QStringLiteral("TASCII_Display"));
}
