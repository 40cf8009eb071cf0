/*
 * Implements the stateless text components. Every component except $Const computes its outputs
 * from its inputs in Compute. Most of them work on the input's bytes rather than its characters,
 * so positions, lengths and codes count bytes, and position inputs are one-based. TextInfo gives
 * each descriptor one caption for all languages. The helpers here do byte-wise upper-casing,
 * ordering and blank tests, and RegisterStringOperationClasses makes each class known by name.
 */
#include "components/text/string_operations.h"

#include <QStringList>
#include <algorithm>

#include "core/class_registry.h"
#include "core/language.h"
#include "core/property_dialog.h"

namespace {

// The string family shows one caption in every language.
constexpr TLibraryInfo TextInfo(const char* caption, const char* prefix, int32_t inputs,
                                TPinNames inputNames, TPinNames outputNames, bool editable = false,
                                int32_t outputs = 1) {
  // Unless told otherwise, a component is not editable and has one output.
  return TLibraryInfo{.Caption = {caption, caption, caption},
                      .Prefix = {prefix, prefix, prefix},
                      .InputCount = inputs,
                      .InputNames = inputNames,
                      .OutputCount = outputs,
                      .OutputNames = outputNames,
                      .HelpContext = TBTText::TextHelpContext,
                      .Editable = editable};
}

constexpr TLibraryInfo kFestInfo = TextInfo("$Const", "$CNST", 0, {}, {"$"}, true);
constexpr TLibraryInfo kValueInfo = TextInfo("$Value", "$VAL", 1, {"$"}, {"V"});
// The inputs are left unnamed here because NameInputPins names the fan.
constexpr TLibraryInfo kPlusInfo = TextInfo("$Add", "$ADD", 2, {}, {"$"}, true);
constexpr TLibraryInfo kCopyInfo = TextInfo("$Copy", "$C", 3, {"$", "P", "N"}, {"$"});
constexpr TLibraryInfo kReplaceInfo =
    TextInfo("$Replace", "$RPL", 5, {"$", "$Old", "$New", "All", "CS"}, {"$"});
constexpr TLibraryInfo kCompareInfo =
    TextInfo("$Compare", "$CMP", 2, {"$A", "$B"}, {"A>B", "A=B", "A<B"}, false, 3);
constexpr TLibraryInfo kChrInfo = TextInfo("$Character", "$CHR", 1, {"ASC"}, {"$CHR"});
constexpr TLibraryInfo kASCIIInfo = TextInfo("$ASCII", "$ASC", 1, {"$CHR"}, {"ASC"});
constexpr TLibraryInfo kInsertInfo = TextInfo("$Insert", "$INS", 3, {"$", "$Ins", "Pos"}, {"$"});
constexpr TLibraryInfo kLengthInfo = TextInfo("$Length", "$LEN", 1, {"$"}, {"L"});
constexpr TLibraryInfo kPosInfo = TextInfo("$Position", "$POS", 2, {"$M", "$S"}, {"Pos"});
constexpr TLibraryInfo kTrimInfo = TextInfo("$Trim", "$TRM", 3, {"$", "L", "R"}, {"$"});
constexpr TLibraryInfo kUpperInfo = TextInfo("$Upper", "$UPP", 2, {"$", "U/L"}, {"$"});
constexpr TLibraryInfo kIndexInfo = TextInfo("$Index", "$Idx", 2, {"$", "[i]"}, {"$Chr"});
constexpr TLibraryInfo kDeleteInfo = TextInfo("$Delete", "$DEL", 3, {"$", "P", "N"}, {"$"});

// A position input: 0 counts as 1.
qsizetype FirstIndex(int32_t position) { return position > 0 ? position - 1 : 0; }

// bytes is taken by value, so the caller's array is untouched; each byte is mapped through
// AnsiUpper in place.
QByteArray UpperBytes(QByteArray bytes) {
  for (char& c : bytes) c = char(AnsiUpper(uint8_t(c)));
  return bytes;
}

// Byte-wise by code, a proper beginning being the smaller: -1, 0 or 1.
int CompareBytes(const QByteArray& a, const QByteArray& b) {
  // Comparing unsigned bytes orders codes 128..255 above ASCII, e.g. 0xE9 sorts after 'z'.
  const auto* pa = reinterpret_cast<const uint8_t*>(a.constData());
  const auto* pb = reinterpret_cast<const uint8_t*>(b.constData());
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i)
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  // With an equal common part the shorter text is the smaller, e.g. "AB" < "ABC".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The space and every code below it count as blank, e.g. tab (9) and NUL (0).
bool IsBlankOrControl(char c) { return uint8_t(c) <= 32; }

}  // namespace

QByteArray ReplaceBytes(const QByteArray& text, const QByteArray& old,
                        const QByteArray& replacement, bool all, bool caseSensitive) {
  // Besides changing nothing, this keeps the loop finite: an empty needle would match at from
  // every time, and from would never advance.
  if (old.isEmpty()) return text;
  // Upper case keeps the length, so positions found in the copies hold in text.
  const QByteArray hay = caseSensitive ? text : UpperBytes(text);
  const QByteArray needle = caseSensitive ? old : UpperBytes(old);
  QByteArray out;
  qsizetype from = 0;
  for (;;) {
    // Searching resumes after the previous match in hay, so inserted replacement bytes are never
    // rescanned. Example: "aXbxc", old "x", replacement "-", all, case-insensitive gives hay
    // "AXBXC", matches at 1 and 3, and the result is "a-b-c".
    const qsizetype at = hay.indexOf(needle, from);
    if (at < 0) break;
    // Unmatched bytes are copied from text, not hay, so they keep their original case.
    out += text.mid(from, at - from);
    out += replacement;
    from = at + old.size();
    if (!all) break;
  }
  // Appends the tail after the last match, or the whole text when nothing matched.
  out += text.mid(from);
  return out;
}

TBT_Str_Fest::TBT_Str_Fest() : TBTStoredFields(kFestInfo, "CNST") {}

void TBT_Str_Fest::SimStart() {
  TBTText::SimStart();
  // The constant is written once at the start of the run, since Step and Compute do nothing.
  SetOutputString(OutResult, Text);
}

int32_t TBT_Str_Fest::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  props.AddEditProp(Translate(QStringLiteral("String")), Text, 200, 0);
  return RunDialog(true);
}

QString TBT_Str_Fest::GetHint() {
  return TBTText::GetHint() + QStringLiteral("\r= \"") + Text + QLatin1Char('"');
}

TBT_Str_Value::TBT_Str_Value() : TBTText(kValueInfo, "VAL") {}

void TBT_Str_Value::Compute() { SetAnalogOutput(OutResult, TextToValue(GetInputString(InText))); }

TBTStrPlus::TBTStrPlus() : TBTTextFan(kPlusInfo, "ADD", false) {}

int32_t TBTStrPlus::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  // The dialog works with the number of pins beyond MinPins, and MinPins is added back when the
  // choice is stored.
  int32_t index = FanCount() - MinPins;
  AddFanRow(props, index);
  const int32_t result = RunDialog(false);
  SetFanCount(index + MinPins);
  return result;
}

void TBTStrPlus::NameInputPins() {
  TBTText::NameInputPins();
  NameFan();
}

void TBTStrPlus::Compute() {
  QString joined;
  // Inputs are joined in pin order, e.g. "ab" and "cd" give "abcd".
  for (int32_t i = 0; i < Inputs.Count(); ++i) joined += GetInputString(i);
  SetOutputString(OutResult, joined);
}

TBTStrCopy::TBTStrCopy() : TBTText(kCopyInfo, "COPY") {}

void TBTStrCopy::Compute() {
  enum : int32_t { InPos = 1, InCount };
  const QByteArray text = InputBytes(InText);
  const int32_t p = GetIntInput(InPos);
  const int32_t n = GetIntInput(InCount);
  // A start past the end or a zero count gives an empty text, e.g. "Hi" with P = 3. A start of 0
  // or below counts as 1.
  if (p > text.size() || n == 0) {
    SetOutputString(OutResult, QString());
  } else {
    // mid stops at the end, so "Hello" with P = 2 and N = 3 gives "ell", and N = 99 gives "ello".
    SetOutputBytes(OutResult, text.mid(FirstIndex(p), n));
  }
}

TBTStrReplace::TBTStrReplace() : TBTText(kReplaceInfo, "RPLCE") {}

void TBTStrReplace::Compute() {
  enum : int32_t { InOld = 1, InNew, InAll, InCaseSensitive };
  SetOutputBytes(OutResult, ReplaceBytes(InputBytes(InText), InputBytes(InOld), InputBytes(InNew),
                                         GetDigitalInput(InAll), GetDigitalInput(InCaseSensitive)));
}

TBTStrCompare::TBTStrCompare() : TBTText(kCompareInfo, "CMP") {}

void TBTStrCompare::Compute() {
  enum : int32_t { InA, InB };
  enum : int32_t { OutGreater, OutEqual, OutLess };
  const int order = CompareBytes(InputBytes(InA), InputBytes(InB));
  SetDigitalOutput(OutGreater, order > 0);
  SetDigitalOutput(OutEqual, order == 0);
  SetDigitalOutput(OutLess, order < 0);
}

TBTStrChr::TBTStrChr() : TBTText(kChrInfo, "CHR") {}

void TBTStrChr::Compute() {
  enum : int32_t { InCode };
  // % 256 keeps the low byte of a non-negative code, e.g. 321 gives 65, "A".
  SetOutputBytes(OutResult, QByteArray(1, char(GetIntInput(InCode) % 256)));
}

TBTStrASCII::TBTStrASCII() : TBTText(kASCIIInfo, "ASC") {}

void TBTStrASCII::Compute() {
  const QByteArray text = InputBytes(InText);
  // The first byte is read unsigned, giving 0..255; an empty text gives 0.
  SetAnalogOutput(OutResult, text.isEmpty() ? 0 : uint8_t(text[0]));
}

TBTStrInsert::TBTStrInsert() : TBTText(kInsertInfo, "INS") {}

void TBTStrInsert::Compute() {
  enum : int32_t { InInserted = 1, InPos };
  QByteArray text = InputBytes(InText);
  // The insertion point is clamped to the end, e.g. "abc" with Pos 10 appends; Pos 0 or 1 inserts
  // at the front.
  text.insert(std::min(FirstIndex(GetIntInput(InPos)), text.size()), InputBytes(InInserted));
  SetOutputBytes(OutResult, text);
}

TBTStrLength::TBTStrLength() : TBTText(kLengthInfo, "LEN") {}

// The length counts bytes.
void TBTStrLength::Compute() { SetAnalogOutput(OutResult, Extended(InputBytes(InText).size())); }

TBTStrPos::TBTStrPos() : TBTText(kPosInfo, "POS") {}

void TBTStrPos::Compute() {
  enum : int32_t { InSought = 1 };
  const QByteArray sought = InputBytes(InSought);
  // indexOf returns -1 when there is no match, so the +1 yields 0 for "not found" and a one-based
  // position otherwise, e.g. "Hello" and "l" give 3. An empty search text also gives 0.
  const Extended at = sought.isEmpty() ? 0 : Extended(InputBytes(InText).indexOf(sought) + 1);
  SetAnalogOutput(OutResult, at);
}

TBTStrTrim::TBTStrTrim() : TBTText(kTrimInfo, "TRIM") {}

void TBTStrTrim::Compute() {
  enum : int32_t { InLeft = 1, InRight };
  const QByteArray text = InputBytes(InText);
  qsizetype first = 0;
  qsizetype end = text.size();
  // The two trims are independent; the first < end bound lets an all-blank text shrink to empty,
  // e.g. "  ab\t" with both set gives "ab".
  if (GetDigitalInput(InLeft))
    while (first < end && IsBlankOrControl(text[first])) ++first;
  if (GetDigitalInput(InRight))
    while (end > first && IsBlankOrControl(text[end - 1])) --end;
  SetOutputBytes(OutResult, text.mid(first, end - first));
}

TBTStrUpper::TBTStrUpper() : TBTText(kUpperInfo, "UPP") {}

void TBTStrUpper::Compute() {
  enum : int32_t { InUpper = 1 };
  QByteArray text = InputBytes(InText);
  const bool upper = GetDigitalInput(InUpper);
  // Only ASCII letters change; bytes above 127 stay as they are, unlike in the AnsiUpper-based
  // comparison of ReplaceBytes.
  for (char& c : text) {
    if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  SetOutputBytes(OutResult, text);
}

TBTStrIndex::TBTStrIndex() : TBTText(kIndexInfo, "INDX") {}

void TBTStrIndex::Compute() {
  enum : int32_t { InIndex = 1 };
  const QByteArray text = InputBytes(InText);
  const int32_t i = GetIntInput(InIndex);
  // The index is one-based; anything outside 1 .. length gives an empty text.
  if (i >= 1 && i <= text.size()) {
    SetOutputBytes(OutResult, text.mid(i - 1, 1));
  } else {
    SetOutputString(OutResult, QString());
  }
}

TBTStrDelete::TBTStrDelete() : TBTText(kDeleteInfo, "DEL") {}

void TBTStrDelete::Compute() {
  enum : int32_t { InPos = 1, InCount };
  QByteArray text = InputBytes(InText);
  const int32_t p = GetIntInput(InPos);
  // A start outside the text leaves it unchanged; a count reaching past the end removes up to the
  // end, e.g. "Hello" with P = 4 and N = 9 gives "Hel".
  if (p >= 1 && p <= text.size()) text.remove(p - 1, GetIntInput(InCount));
  SetOutputBytes(OutResult, text);
}

void RegisterStringOperationClasses() {
  KAL_REGISTER_BAUTEIL(TBT_Str_Fest);
  KAL_REGISTER_BAUTEIL(TBT_Str_Value);
  KAL_REGISTER_BAUTEIL(TBTStrPlus);
  KAL_REGISTER_BAUTEIL(TBTStrCopy);
  KAL_REGISTER_BAUTEIL(TBTStrReplace);
  KAL_REGISTER_BAUTEIL(TBTStrCompare);
  KAL_REGISTER_BAUTEIL(TBTStrChr);
  KAL_REGISTER_BAUTEIL(TBTStrASCII);
  KAL_REGISTER_BAUTEIL(TBTStrInsert);
  KAL_REGISTER_BAUTEIL(TBTStrLength);
  KAL_REGISTER_BAUTEIL(TBTStrPos);
  KAL_REGISTER_BAUTEIL(TBTStrTrim);
  KAL_REGISTER_BAUTEIL(TBTStrUpper);
  KAL_REGISTER_BAUTEIL(TBTStrIndex);
  KAL_REGISTER_BAUTEIL(TBTStrDelete);
}
