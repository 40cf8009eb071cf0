#pragma once
// Component pins and the signal rules every component step relies on. The read and write
// helpers run for every pin of every component in every cycle: they are inline, allocate
// nothing and touch no text unless the pin is a text pin.
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/routines.h"
#include "platform/basic_types.h"

class TSegment;

// What a pin holds besides its signal: layout, wiring, drive value on a shared net, text and
// name. A cycle's step reads none of it (except on a shared net or a text pin), so it lives
// apart from the pins, in the ordinary heap, and a large circuit's stream of components and
// pins carries only what a step touches.
struct TPinColdPart {
  int32_t X = 0;               // outer pin end, logical units
  int32_t Y = 0;
  int32_t Length = 40;
  bool Connected = false;      // more than one wire segment meets at the pin end
  Extended DriveValue = 0;     // output only: own contribution to a shared net
  TSegment* Segment = nullptr; // the pin's stub wire segment, set by the sheet
  QString Text;                // text carried by a text output
  const QString* Name = nullptr;
};

class TBauteilPin {
 public:
  static constexpr int MaxNameLength = 10;

  // A pin on its own carries its own cold part; the pins of a TPinList share one array.
  TBauteilPin() : FOwnsCold(true), FCold(new TPinColdPart) {}
  TBauteilPin(const TBauteilPin& other)
      : Value(other.Value), Source(other.Source), Joined(other.Joined),
        Inverted(other.Inverted), FIsTextPin(other.FIsTextPin),
        FOwnsCold(true), FCold(new TPinColdPart(*other.FCold)) {}
  TBauteilPin& operator=(const TBauteilPin& other) {
    Value = other.Value;
    Source = other.Source;
    Joined = other.Joined;
    Inverted = other.Inverted;
    FIsTextPin = other.FIsTextPin;
    *FCold = *other.FCold;
    return *this;
  }
  ~TBauteilPin() {
    if (FOwnsCold) delete FCold;
  }

  // The pin is one cache line, and pin arrays start on a line: everything a cycle's read or
  // write touches is in it.
  Extended Value = 0;                 // current value; for an output, the value of its net
  TBauteilPin* Source = nullptr;      // input only: output that drives the net, none = open
  std::vector<TBauteilPin*> Joined;   // output only: every output on the net, this one included
  bool Inverted = false;

  int32_t& X() { return FCold->X; }
  int32_t X() const { return FCold->X; }
  int32_t& Y() { return FCold->Y; }
  int32_t Y() const { return FCold->Y; }
  int32_t& Length() { return FCold->Length; }
  int32_t Length() const { return FCold->Length; }
  bool& Connected() { return FCold->Connected; }
  bool Connected() const { return FCold->Connected; }
  Extended& DriveValue() { return FCold->DriveValue; }
  Extended DriveValue() const { return FCold->DriveValue; }
  TSegment*& Segment() { return FCold->Segment; }
  TSegment* Segment() const { return FCold->Segment; }
  QString& Text() { return FCold->Text; }
  const QString& Text() const { return FCold->Text; }

  const QString& Name() const { return FCold->Name ? *FCold->Name : EmptyName; }
  // Cuts the name to 10 characters and notes whether it makes a text pin.
  void SetName(const QString& name);
  // The pin's name begins with "$": readers of its net read its text.
  bool IsTextPin() const { return FIsTextPin; }

  void SetText(const QString& text) {
    FCold->Text = text;
    Value = TextToValue(text);
  }
  const QString& GetText() const { return FCold->Text; }

  // The value a reader sees through this pin as a source: text pins are parsed.
  Extended SourceValue() const { return FIsTextPin ? TextToValue(FCold->Text) : Value; }

 private:
  friend class TPinList;
  explicit TBauteilPin(TPinColdPart* cold) : FCold(cold) {}

  // Pin names are few and shared by most pins ("E1", "A"): each distinct name is kept once,
  // for the life of the program, and a pin refers to it.
  static const QString EmptyName;
  bool FIsTextPin = false;
  bool FOwnsCold = false;
  TPinColdPart* FCold;
};

static_assert(sizeof(TBauteilPin) == 64, "a pin is one cache line: what a step reads");

// The owned pins of one side of a component. The pins of a side are only ever replaced
// all together, so one array keeps them contiguous and their addresses stable while
// Source and Joined refer to them. The array comes from the object pool, next to its
// component; the pins' cold parts are one array from the ordinary heap.
class TPinList {
 public:
  TPinList() = default;
  TPinList(const TPinList&) = delete;
  TPinList& operator=(const TPinList&) = delete;
  ~TPinList() { Recreate(0); }

  int32_t Count() const { return FCount; }
  TBauteilPin& operator[](int32_t i) {
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(FCount)) ThrowIndexError(i);
    return FPins[i];
  }
  const TBauteilPin& operator[](int32_t i) const {
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(FCount)) ThrowIndexError(i);
    return FPins[i];
  }
  TBauteilPin* begin() { return FPins; }
  TBauteilPin* end() { return FPins + FCount; }
  const TBauteilPin* begin() const { return FPins; }
  const TBauteilPin* end() const { return FPins + FCount; }

  // Frees every pin and creates n fresh ones.
  void Recreate(int32_t n);

 private:
  [[noreturn]] static void ThrowIndexError(int32_t i) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
  }
  TBauteilPin* FPins = nullptr;
  int32_t FCount = 0;
};

// Reading an input through the output that drives its net.

// v >= 2.5 from the value's bytes. Through the x87 unit an 80-bit load costs several times the
// rest of a logic read; for numbers whose sign is clear, exponent and mantissa order as one
// integer. The integer bit is set in every number arithmetic makes; a value without it, like
// a NaN, is not a level.
inline bool IsHighLevel(const Extended& v) {
  uint64_t mantissa;
  uint16_t signExponent;
  std::memcpy(&mantissa, &v, sizeof mantissa);
  std::memcpy(&signExponent, reinterpret_cast<const char*>(&v) + sizeof mantissa,
              sizeof signExponent);
  if (signExponent >= 0x7FFF) return signExponent == 0x7FFF && mantissa == 1ull << 63;  // +inf
  constexpr uint64_t kTwoAndAHalf = 0x4000'A000'0000'0000;  // exponent 0x4000, 1.25
  return (mantissa >> 63) & ((uint64_t(signExponent) << 48 | mantissa >> 16) >= kTwoAndAHalf);
}

inline bool ReadDigitalPin(const TBauteilPin& in) {
  if (!in.Source) return !in.Inverted;
  if (in.Source->IsTextPin()) return (in.Source->SourceValue() >= 2.5L) != in.Inverted;
  return IsHighLevel(in.Source->Value) != in.Inverted;
}

inline Extended ReadAnalogPin(const TBauteilPin& in) {
  if (!in.Source) return 0;
  const Extended v = in.Source->SourceValue();
  return in.Inverted ? -v : v;
}

// Limited to 0 .. 65535 before rounding (halves to even); NaN reads as 0.
inline int32_t ReadIntPin(const TBauteilPin& in) {
  const Extended v = ReadAnalogPin(in);
  if (!(v > 0)) return 0;
  if (v > 65535) return 65535;
  return static_cast<int32_t>(std::rint(v));
}

inline Extended ReadLevelPin(const TBauteilPin& in) {
  if (!in.Source) return in.Inverted ? 0.0L : 5.0L;
  const Extended v = in.Source->SourceValue();
  if (!in.Inverted) return v;
  return v > 2.5L ? 0.0L : 5.0L;
}

// What read (ReadAnalogPin or ReadLevelPin) gives for the input, by reference: where that is
// its net's value unchanged (a source that is no text pin, no inversion), that value itself,
// else read's result in scratch. A value handed on this way needs no x87 load and store.
inline const Extended& PinValueRef(const TBauteilPin& in, Extended& scratch,
                                   Extended (*read)(const TBauteilPin&)) {
  if (in.Source && !in.Inverted && !in.Source->IsTextPin()) return in.Source->Value;
  scratch = read(in);
  return scratch;
}

// Inversion does not apply to text.
inline QString ReadStringPin(const TBauteilPin& in) {
  if (!in.Source) return QString();
  if (in.Source->IsTextPin()) return in.Source->Text();
  return ValueToText(in.Source->Value);
}

// Writing an output. With one driver the value goes straight to the pin; with several
// outputs on the net each keeps its own drive value and every one of them carries the
// combination: wired OR for logic writers, the sum for numeric writers.

inline void WriteDigitalPin(TBauteilPin& out, bool level) {
  const Extended v = level != out.Inverted ? 5.0L : 0.0L;
  if (out.Joined.size() < 2) {
    out.Value = v;
    return;
  }
  out.DriveValue() = v;
  Extended net = 0.0L;
  for (const TBauteilPin* p : out.Joined) {
    if (p->DriveValue() > 2.5L) {
      net = 5.0L;
      break;
    }
  }
  for (TBauteilPin* p : out.Joined) p->Value = net;
}

inline void DriveSummedPin(TBauteilPin& out, Extended v) {
  if (out.Joined.size() < 2) {
    out.Value = v;
    return;
  }
  out.DriveValue() = v;
  Extended net = 0.0L;
  for (const TBauteilPin* p : out.Joined) net += p->DriveValue();
  for (TBauteilPin* p : out.Joined) p->Value = net;
}

inline void WriteAnalogPin(TBauteilPin& out, Extended x) {
  DriveSummedPin(out, out.Inverted ? -x : x);
}

// An inverted level swaps the two logic levels and negates anything else.
inline void WriteLevelPin(TBauteilPin& out, Extended x) {
  Extended v = x;
  if (out.Inverted) v = x == 5.0L ? 0.0L : x == 0.0L ? 5.0L : -x;
  DriveSummedPin(out, v);
}

// Text outputs are not combined on a shared net: only this pin changes.
inline void WriteStringPin(TBauteilPin& out, const QString& text) { out.SetText(text); }
