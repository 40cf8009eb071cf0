/*
 * Gives the line and column count of each LCD type and turns inserts into display text. A TInsert
 * formats one value according to its kind. The value or text comes through ValueRef or TextRef
 * when those are bound; otherwise it comes from a sample as wide as the format, so the
 * configuration preview shows how much room the insert takes. TLCDScreen owns an ordered list of
 * inserts, renders them into its Lines, and writes and reads them as a count followed by records
 * whose field order WriteRecord and ReadRecord share.
 */
#include "io/lcd/lcd_screen.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"
#include "core/stream.h"
#include "panel_instruments/wall_clock.h"

namespace {

// Indexed by display type in the order of LcdTypeNames: type 7 ("2x16") has 2 lines of 16 columns.
constexpr std::array<int32_t, 13> kLines{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 4, 4};
constexpr std::array<int32_t, 13> kColumns{8, 16, 16, 20, 40, 8, 12, 16, 20, 24, 40, 16, 20};

// No insert shows more than a line holds; the bound also keeps a damaged record's digit count
// from building huge texts.
int32_t Width(int32_t n) { return std::clamp(n, 0, LcdLineLength); }

// A field too small for its value shows one '>' per digit instead.
QString Overflow(int32_t digits) { return QString(Width(digits), QLatin1Char('>')); }

QString PadLeft(const QString& text, int32_t width) {
  return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString Nines(int32_t n) { return QString(Width(n), QLatin1Char('9')); }

// The value rounded half to even, or false when it is no integer of 63 bits.
bool RoundedInteger(Extended v, int64_t& n) {
  const Extended r = std::rint(v);
  // The bound stays below 2^63, and because the test is negated, NaN is also turned away.
  if (!(std::fabs(r) < 9.2e18L)) return false;
  n = int64_t(r);
  return true;
}

// The smallest insert record: seven tagged integers, three tagged strings and three Booleans.
constexpr qint64 kMinInsertRecord = 7 * 2 + 3 * 2 + 3;

}  // namespace

int32_t LcdLineCount(int32_t type) {
  // The top bit of the type is ignored: 0x87 reads as type 7, with 2 lines. Types past the table
  // get 1 line and 1 column.
  const int32_t t = type & 0x7F;
  return t < int32_t(kLines.size()) ? kLines[size_t(t)] : 1;
}

int32_t LcdColumnCount(int32_t type) {
  const int32_t t = type & 0x7F;
  return t < int32_t(kColumns.size()) ? kColumns[size_t(t)] : 1;
}

const std::array<const char*, 13>& LcdTypeNames() {
  static const std::array<const char*, 13> names{"1x8",  "1x16", "8+8",  "1x20", "1x40",
                                                 "2x8",  "2x12", "2x16", "2x20", "2x24",
                                                 "2x40", "4x16", "4x20"};
  return names;
}

const std::array<const char*, ikKindCount>& InsertKindNames() {
  static const std::array<const char*, ikKindCount> names{
      "TEXT", "INT", "FIXED", "FLOAT", "EXP", "HEX", "BOOL", "BIN", "%BAR", "TIME", "DATE",
      "STRING"};
  return names;
}

// --- inserts ---

void TInsert::Assign(const TInsert& other) {
  // This insert copies the other's format but keeps its own value and text bindings.
  const Extended* value = ValueRef;
  const QString* text = TextRef;
  *this = other;
  ValueRef = value;
  TextRef = text;
}

Extended TInsert::SourceValue() {
  if (ValueRef) return *ValueRef;
  // Without a bound value, the sample fills the format: INT with 3 digits and a shown sign gives
  // -999, FIXED with 3 and 2 gives 999.99, and FLOAT with 4 digits gives 999.9.
  const QString sign = ShowSign ? QStringLiteral("-") : QString();
  switch (Kind) {
    case ikInt: LcdSampleValue = (sign + Nines(Digits)).toDouble(); break;
    case ikFixed:
      LcdSampleValue = (sign + Nines(Digits) + QLatin1Char('.') + Nines(Decimals)).toDouble();
      break;
    case ikFloat:
      LcdSampleValue = (sign + Nines(Digits - 1) + QStringLiteral(".9")).toDouble();
      break;
    case ikExp: LcdSampleValue = -1234567800000.0L; break;
    case ikHex: LcdSampleValue = Nines(Digits).toDouble(); break;
    case ikBool:
    case ikBin: LcdSampleValue = 0; break;
    case ikBar: LcdSampleValue = 100; break;
    default: break;
  }
  return LcdSampleValue;
}

QString TInsert::SourceText() {
  if (TextRef) return *TextRef;
  LcdSampleText = QStringLiteral("$");
  // One letter per digit follows the '$': 4 digits give "$ABBC", which FormatValue then cuts to
  // its first 4 characters, "$ABB".
  for (int32_t k = 0; k < Width(Digits); ++k) LcdSampleText += QChar(u'A' + (k + 1) / 2);
  return LcdSampleText;
}

QString TInsert::FormatValue() {
  const int32_t d = Width(Digits);
  const int32_t p = Width(Decimals);
  // The sign column of the kinds that have one; a hidden sign drops the minus of the text.
  const auto signed_ = [&](QString t, Extended v, int32_t width) {
    // Drops the leading minus when the sign is hidden; right alignment pads to the field width
    // plus the sign column.
    if (!ShowSign && v < 0 && !t.isEmpty()) t.remove(0, 1);
    return RightAligned ? PadLeft(t, ShowSign ? width + 1 : width) : t;
  };
  switch (Kind) {
    case ikText: return Text;
    case ikInt: {
      int64_t n = 0;
      const bool ok = RoundedInteger(SourceValue(), n);
      // A hidden sign shows negatives as 0. With 3 digits and -12.5, rint gives -12, so leading
      // zeros and a shown sign give "-012".
      if (!ShowSign && n < 0) n = 0;
      QString t = QString::number(n < 0 ? -n : n);
      if (!ok || t.size() > d) t = Overflow(d);
      else if (LeadingZeros) t = t.rightJustified(d, QLatin1Char('0'));
      if (ShowSign) t = (n < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + t;
      return RightAligned ? PadLeft(t, ShowSign ? d + 1 : d) : t;
    }
    case ikFixed: {
      const Extended v = SourceValue();
      const uint8_t flags = LeadingZeros ? ffFixed : ffFixed | ffNoLeadingZeros;
      return signed_(FormatNumber(flags, d, p, double(v)).trimmed(), v, d + p + 1);
    }
    case ikFloat: {
      const Extended v = SourceValue();
      const uint8_t flags = LeadingZeros ? ffFloat : ffFloat | ffNoLeadingZeros;
      return signed_(FormatNumber(flags, d, p, double(v)).trimmed(), v, d + 1);
    }
    case ikExp: {
      const Extended v = SourceValue();
      return signed_(FormatNumber(ffExponential, d, 0, double(v)).trimmed(), v, d + 5);
    }
    case ikHex: {
      int64_t n = 0;
      if (!RoundedInteger(SourceValue(), n)) return Overflow(d);
      // A negative value turns into 16 hex digits here and so overflows any narrower field.
      const QString t = QString::number(uint64_t(n), 16).toUpper().rightJustified(d, QLatin1Char('0'));
      return t.size() > d ? Overflow(d) : t;
    }
    // Values above 2.5 show HighText; all others show LowText.
    case ikBool: return SourceValue() > 2.5L ? HighText : LowText;
    case ikBin: {
      // Empty high and low texts get defaults written into the insert itself, so the defaults are
      // also saved with it.
      if (HighText.isEmpty()) HighText = QStringLiteral("1");
      if (LowText.isEmpty()) LowText = QStringLiteral("0");
      int64_t n = 0;
      // The d < 63 test keeps the shift defined. With 4 digits, 5 gives "0101" and 16 overflows.
      if (!RoundedInteger(SourceValue(), n) || n < 0 || (d < 63 && n >= int64_t(1) << d))
        return Overflow(d);
      QString t;
      for (int32_t bit = d - 1; bit >= 0; --bit) t += (n >> bit & 1) ? HighText[0] : LowText[0];
      return t;
    }
    case ikBar: {
      if (HighText.isEmpty()) HighText = QStringLiteral("=");
      const Extended v = SourceValue();
      // The value is a percentage from 0 to 100, and NaN fails the first test. With 16 digits, 33
      // percent gives rint(5.28) = 5 blocks.
      if (!(v >= 0) || v > 100) return Overflow(d);
      const QString t(int32_t(std::rint(d / 100.0L * v)), QChar(LcdFullBlock));
      return RightAligned ? PadLeft(t, d) : t;
    }
    case ikTime: return LongTimeText(ReadWallTime().Time);
    case ikDate: return ShortDateText(ReadWallTime().Date);
    case ikString: {
      const QString t = SourceText().left(d);
      return RightAligned ? PadLeft(t, d) : t;
    }
    default: return QString();
  }
}

QString TInsert::Description() const {
  if (Kind == ikText) return QStringLiteral("TEXT(\"") + Text + QStringLiteral("\")");
  if (Kind == ikTime || Kind == ikDate) return QString::fromLatin1(InsertKindNames()[Kind]);
  if (Kind == ikString) return QStringLiteral("$STRING");
  if (Kind >= ikKindCount) return QStringLiteral("???");
  return QString::fromLatin1(InsertKindNames()[Kind]) + QStringLiteral("(IN") +
         QString::number(Input) + QLatin1Char(')');
}

bool TInsert::Placeable() const {
  // There is no upper bound on the column; Render and the preview each cut the text at their own
  // width.
  return Line >= 1 && Line <= 4 && Column >= 1 && Input >= 0 && Input <= kLastLcdInput;
}

void TInsert::WriteRecord(TWriter& w) const {
  w.WriteInteger(Line);
  w.WriteInteger(Column);
  w.WriteInteger(Kind);
  w.WriteString(Text);
  w.WriteInteger(Input);
  w.WriteInteger(Digits);
  w.WriteInteger(Decimals);
  w.WriteBoolean(ShowSign);
  w.WriteBoolean(LeadingZeros);
  w.WriteBoolean(RightAligned);
  w.WriteString(HighText);
  w.WriteString(LowText);
}

// Fields are read in the order WriteRecord writes them, so a change to one must be made to both.
void TInsert::ReadRecord(TReader& r) {
  Line = r.ReadInteger();
  Column = r.ReadInteger();
  Kind = uint8_t(r.ReadInteger());
  Text = r.ReadString();
  Input = r.ReadInteger();
  Digits = r.ReadInteger();
  Decimals = r.ReadInteger();
  ShowSign = r.ReadBoolean();
  LeadingZeros = r.ReadBoolean();
  RightAligned = r.ReadBoolean();
  HighText = r.ReadString();
  LowText = r.ReadString();
}

// --- screens ---

TLCDScreen::TLCDScreen() { Inserts.push_back(std::make_unique<TInsert>()); }

// A deep copy: each copy is a fresh TInsert given the other's format, so it keeps a fresh insert's
// bindings rather than the other insert's.
void TLCDScreen::Assign(const TLCDScreen& other) {
  Inserts.clear();
  Lines = other.Lines;
  for (const auto& insert : other.Inserts) {
    Inserts.push_back(std::make_unique<TInsert>());
    Inserts.back()->Assign(*insert);
  }
}

void TLCDScreen::Render() {
  // Every line is cleared to LcdLineLength spaces. Inserts later in the list overwrite earlier
  // ones where they overlap, and text past LcdLineLength is cut.
  for (QString& line : Lines) line = QString(LcdLineLength, QLatin1Char(' '));
  for (const auto& insert : Inserts) {
    if (!insert->Placeable()) continue;
    const QString text = insert->FormatValue();
    QString& line = Lines[size_t(insert->Line - 1)];
    for (qsizetype k = 0; k < text.size() && insert->Column - 1 + k < LcdLineLength; ++k)
      line[insert->Column - 1 + k] = text[k];
  }
}

void TLCDScreen::WriteInserts(TWriter& w) const {
  w.WriteInteger(int32_t(Inserts.size()));
  for (const auto& insert : Inserts) insert->WriteRecord(w);
}

void TLCDScreen::ReadInserts(TReader& r) {
  const int32_t n = r.ReadInteger();
  // Each record takes at least kMinInsertRecord (23) bytes, so with 100 bytes left a count above 4
  // is treated as damage before any insert is made.
  if (n < 0 || n > r.Remaining() / kMinInsertRecord) throw EReadError();
  // Records are read into a separate list, so a read that throws leaves Inserts as they were.
  std::vector<std::unique_ptr<TInsert>> read;
  for (int32_t i = 0; i < n; ++i) {
    read.push_back(std::make_unique<TInsert>());
    read.back()->ReadRecord(r);
  }
  Inserts = std::move(read);
}
