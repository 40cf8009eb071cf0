/*
 * Provides what the text components share: the body word, byte access to text pins through the
 * Windows-1252 codec, naming of fanned pins, and retained texts that escape line breaks. Step asks
 * InputsUnchanged, which keeps one TSeen record per input and compares it with the current
 * sources. Invalidate clears FSeenValid, so the next step always computes; SimStart, pin renaming
 * and subclasses call it.
 */
#include "components/text/text_base.h"

#include <QStringList>
#include <array>

#include "components/panel_link/front_link.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "platform/canvas.h"
#include "platform/codec.h"
#include "platform/ini_file.h"

void TBTText::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawBodyWord(canvas, CentreX(), CentreY() - 5, QString::fromLatin1(FBodyText), 38, LineColor());
}

void TBTText::Step() {
  if (InputsUnchanged()) return;
  Compute();
}

void TBTText::SimStart() { Invalidate(); }

void TBTText::NameInputPins() {
  TBTLibrary::NameInputPins();
  Invalidate();
}

void TBTText::NameOutputPins() {
  TBTLibrary::NameOutputPins();
  Invalidate();
}

// FOutputs picks the fanned side. That side must hold 2 to 16 pins and the other side exactly one.
bool TBTTextFan::PinCountsValid() const {
  const int32_t single = FOutputs ? InputCount : OutputCount;
  return FanCount() >= MinPins && FanCount() <= MaxPins && single == 1;
}

void TBTTextFan::AddFanRow(TPropScrollbox& props, int32_t& index) {
  QStringList counts;
  for (int32_t n = MinPins; n <= MaxPins; ++n) counts << QString::number(n);
  props.AddComboProp(Translate(FOutputs ? QStringLiteral("Ausgänge") : QStringLiteral("Eingänge")),
                     index, 64, counts);
}

void TBTTextFan::SetFanCount(int32_t n) {
  if (FOutputs)
    SetOutputCount(n);
  else
    SetInputCount(n);
}

// With four outputs, indices 0 to 3 are named "$4", "$3", "$2" and "$1"; four inputs would be "$1"
// to "$4".
void TBTTextFan::NameFan() {
  TPinList& pins = FOutputs ? Outputs : Inputs;
  const int32_t n = pins.Count();
  // Inputs count from the top, outputs from the bottom.
  for (int32_t i = 0; i < n; ++i)
    pins[i].SetName(QLatin1Char('$') + QString::number(FOutputs ? n - i : i + 1));
}

QByteArray TBTText::InputBytes(int32_t i) const { return ToAnsi(GetInputString(i)); }

void TBTText::SetOutputBytes(int32_t i, const QByteArray& bytes) {
  SetOutputString(i, FromAnsi(bytes));
}

bool TBTText::InputsUnchanged() {
  const size_t n = size_t(Inputs.Count());
  // A changed pin count or a cleared FSeenValid makes the result false from the start, and then
  // every record is rewritten.
  bool same = FSeenValid && FSeen.size() == n;
  if (FSeen.size() != n) FSeen.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const TBauteilPin& in = Inputs[int32_t(i)];
    TSeen& seen = FSeen[i];
    const TBauteilPin* src = in.Source;
    const bool text = src && src->IsTextPin();
    // An unconnected input compares only its source and inversion. A connected input also compares
    // the source's text or its numeric value. After the first difference, all later records are
    // refreshed too.
    if (same && src == seen.Source && in.Inverted == seen.Inverted && text == seen.FromText &&
        (!src || (text ? src->Text() == seen.Text : src->Value == seen.Value)))
      continue;
    same = false;
    seen.Source = src;
    seen.Inverted = in.Inverted;
    seen.FromText = text;
    seen.Value = src && !text ? src->Value : 0;
    // Shares the source's text: no copy is made.
    seen.Text = text ? src->Text() : QString();
  }
  FSeenValid = true;
  return same;
}

// The table is built once, on the first call. When the codec has no byte for the upper-case
// letter, the byte is left unchanged.
uint8_t AnsiUpper(uint8_t code) {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
      const QChar upper = AnsiChar(uint8_t(c)).toUpper();
      const uint8_t u = AnsiCode(upper);
      t[size_t(c)] = AnsiChar(u) == upper ? u : uint8_t(c);
    }
    return t;
  }();
  return table[code];
}

namespace {

QString EscapedKey(const QString& key) { return key + QStringLiteral("Escaped"); }

bool NeedsEscape(const QString& value) {
  for (const QChar c : value)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0)) return true;
  return false;
}

// Backslash and every code up to the blank become escapes, so that neither line breaks nor
// the blanks the file drops around a value touch the text.
QString Escape(const QString& value) {
  QString out;
  for (const QChar c : value) {
    if (c == QLatin1Char('\\')) {
      out += QStringLiteral("\\\\");
    } else if (c.unicode() <= 0x20) {
      // Each such character becomes a hex escape: a tab becomes "\x09" and a space "\x20"; a
      // backslash was doubled above.
      out += QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  return out;
}

QString Unescape(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A lone backslash at the very end is copied as it is.
    if (text[i] != QLatin1Char('\\') || i + 1 >= text.size()) {
      out += text[i];
    } else if (text[i + 1] == QLatin1Char('x') && i + 3 < text.size()) {
      bool ok = false;
      const ushort code = text.mid(i + 2, 2).toUShort(&ok, 16);
      out += ok ? QChar(code) : text[i];
      if (ok) i += 3;
    } else {
      out += text[++i];
    }
  }
  return out;
}

}  // namespace

void WriteStateText(TIniFile& ini, const QString& section, const QString& key,
                    const QString& value) {
  if (NeedsEscape(value)) {
    ini.WriteString(section, key, Escape(value));
    ini.WriteBool(section, EscapedKey(key), true);
  } else {
    ini.WriteString(section, key, value);
    // Deleting a leftover flag stops ReadStateText from unescaping a value that was written plain.
    if (ini.ValueExists(section, EscapedKey(key))) ini.DeleteKey(section, EscapedKey(key));
  }
}

QString ReadStateText(const TIniFile& ini, const QString& section, const QString& key) {
  const QString value = ini.ReadString(section, key, QString());
  // A missing key reads as empty text.
  return ini.ReadBool(section, EscapedKey(key), false) ? Unescape(value) : value;
}
