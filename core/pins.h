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

class TBauteilPin;
class TPinList;
class TSegment;

void LayOutPinsInOrder(const std::vector<TPinList*>& lists);

// What an output holds for its net and a text pin for its text: made for the pins that need it.
struct TPinNetPart {
  Extended DriveValue = 0;              // output only: own contribution to a shared net
  std::vector<TBauteilPin*> Joined;     // output only: every output on the net, this one included
  QString Text;                         // text carried by a text output
};

// What a pin holds besides its signal: layout, wiring, name, and its net and text part. A step
// reads none of it (except on a shared net or a text pin), so it lives in a table of its own
// and a large circuit's pins carry only what a step touches.
struct TPinColdPart {
  TPinColdPart() = default;
  TPinColdPart(const TPinColdPart& other) { *this = other; }
  TPinColdPart& operator=(const TPinColdPart& other);

  TSegment* Segment = nullptr;          // the pin's stub wire segment, set by the sheet
  const QString* Name = nullptr;
  std::unique_ptr<TPinNetPart> Net;
  int32_t X = 0;                        // outer pin end, logical units
  int32_t Y = 0;
  int32_t Length = 40;
  bool Connected = false;               // more than one wire segment meets at the pin end
  // The pin's net has no other output: Joined is the pin alone, which is every connected
  // output's case and so is not stored.
  bool JoinedAlone = false;

  TPinNetPart& NetPart() {
    if (!Net) Net = std::make_unique<TPinNetPart>();
    return *Net;
  }
};

// The cold parts of all pins, by number: a pin keeps four bytes for its own instead of a
// pointer. Numbers of freed parts are handed out again.
class TPinColdParts {
 public:
  static TPinColdPart& At(uint32_t index) { return FChunks[index >> ChunkBits][index & ChunkMask]; }
  // n fresh cold parts; their numbers go to numbers[0 .. n - 1].
  static void New(uint32_t* numbers, size_t n);
  static uint32_t New() {
    uint32_t number;
    New(&number, 1);
    return number;
  }
  static void Free(const uint32_t* numbers, size_t n);

 private:
  static constexpr uint32_t ChunkBits = 12;
  static constexpr uint32_t ChunkMask = (1u << ChunkBits) - 1;
  static constexpr uint32_t MaxChunks = 1u << 16;  // 268 million pins
  static TPinColdPart* FChunks[MaxChunks];
};

class TBauteilPin {
 public:
  static constexpr int MaxNameLength = 10;

  TBauteilPin() : FCold(TPinColdParts::New()) {}
  TBauteilPin(const TBauteilPin& other)
      : Value(other.Value), Source(other.Source), FCold(TPinColdParts::New()),
        Inverted(other.Inverted), FIsTextPin(other.FIsTextPin), FShared(other.FShared) {
    CopyCold(other);
  }
  TBauteilPin& operator=(const TBauteilPin& other) {
    Value = other.Value;
    Source = other.Source;
    Inverted = other.Inverted;
    FIsTextPin = other.FIsTextPin;
    FShared = other.FShared;
    CopyCold(other);
    return *this;
  }
  ~TBauteilPin() { TPinColdParts::Free(&FCold, 1); }

  // Everything a cycle's read or write touches is in the pin's 32 bytes; the pins of one
  // component lie side by side, so a small component's pins share one cache line.
  Extended Value = 0;                 // current value; for an output, the value of its net
  TBauteilPin* Source = nullptr;      // input only: output that drives the net, none = open

 private:
  uint32_t FCold;

 public:
  bool Inverted = false;

  int32_t& X() { return Cold().X; }
  int32_t X() const { return Cold().X; }
  int32_t& Y() { return Cold().Y; }
  int32_t Y() const { return Cold().Y; }
  int32_t& Length() { return Cold().Length; }
  int32_t Length() const { return Cold().Length; }
  bool& Connected() { return Cold().Connected; }
  bool Connected() const { return Cold().Connected; }
  Extended& DriveValue() { return Cold().NetPart().DriveValue; }
  Extended DriveValue() const { return Cold().Net ? Cold().Net->DriveValue : 0; }
  TSegment*& Segment() { return Cold().Segment; }
  TSegment* Segment() const { return Cold().Segment; }
  QString& Text() { return Cold().NetPart().Text; }
  const QString& Text() const { return Cold().Net ? Cold().Net->Text : EmptyName; }

  // Output only: every output on the pin's net, this one included, in component order.
  const std::vector<TBauteilPin*>& Joined() const;
  void SetJoined(TBauteilPin* const* first, TBauteilPin* const* last);
  void SetJoined(const std::vector<TBauteilPin*>& outputs) {
    SetJoined(outputs.data(), outputs.data() + outputs.size());
  }
  void ClearJoined() { SetJoined(nullptr, nullptr); }
  // Other outputs share the net: writes combine every output's drive value.
  bool SharesNet() const { return FShared; }

  const QString& Name() const { return Cold().Name ? *Cold().Name : EmptyName; }
  // Cuts the name to 10 characters and notes whether it makes a text pin.
  void SetName(const QString& name);
  // The pin's name begins with "$": readers of its net read its text.
  bool IsTextPin() const { return FIsTextPin; }

  void SetText(const QString& text) {
    Text() = text;
    Value = TextToValue(text);
  }
  const QString& GetText() const { return Text(); }

  // The value a reader sees through this pin as a source: text pins are parsed.
  Extended SourceValue() const { return FIsTextPin ? TextToValue(Text()) : Value; }

 private:
  friend class TPinList;
  friend void LayOutPinsInOrder(const std::vector<TPinList*>& lists);
  TPinColdPart& Cold() const { return TPinColdParts::At(FCold); }
  // The other pin's cold part; a joined list of the other pin alone stays that pin.
  void CopyCold(const TBauteilPin& other);
  // A pin of a list: its cold part is numbered by the list.
  struct TListPin {};
  TBauteilPin(TListPin, uint32_t cold) : FCold(cold) {}
  // The same pin at another address, with the same cold part; the old one is left without
  // its destructor.
  struct TMovedPin {};
  TBauteilPin(TMovedPin, const TBauteilPin& from)
      : Source(from.Source), FCold(from.FCold), Inverted(from.Inverted),
        FIsTextPin(from.FIsTextPin), FShared(from.FShared) {
    CopyExtended(Value, from.Value);
  }

  // Pin names are few and shared by most pins ("E1", "A"): each distinct name is kept once,
  // for the life of the program, and a pin refers to it. The empty one is also the text of a
  // pin that never had one.
  static const QString EmptyName;
  bool FIsTextPin = false;
  bool FShared = false;
};

static_assert(sizeof(TBauteilPin) == 32, "two pins to a cache line: what a step reads");

// The owned pins of one side of a component. The pins of a side are only ever replaced all
// together, so one array keeps them contiguous and their addresses stable while Source and
// Joined refer to them; only a run's preparation moves them (LayOutPinsInOrder). Address and
// count share one word, so that a component's two lists fit in its first cache line beside
// its class pointer.
class TPinList {
 public:
  static constexpr int32_t MaxCount = 0xFFFF;

  TPinList() = default;
  TPinList(const TPinList&) = delete;
  TPinList& operator=(const TPinList&) = delete;
  ~TPinList() { Recreate(0); }

  int32_t Count() const { return int32_t(FBits >> AddressBits); }
  TBauteilPin& operator[](int32_t i) {
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(Count())) ThrowIndexError(i);
    return begin()[i];
  }
  const TBauteilPin& operator[](int32_t i) const {
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(Count())) ThrowIndexError(i);
    return begin()[i];
  }
  TBauteilPin* begin() { return reinterpret_cast<TBauteilPin*>(FBits & AddressMask); }
  TBauteilPin* end() { return begin() + Count(); }
  const TBauteilPin* begin() const {
    return reinterpret_cast<const TBauteilPin*>(FBits & AddressMask);
  }
  const TBauteilPin* end() const { return begin() + Count(); }

  // Frees every pin and creates n fresh ones (n at most MaxCount).
  void Recreate(int32_t n);

 private:
  friend void LayOutPinsInOrder(const std::vector<TPinList*>& lists);
  // User-space addresses have 47 bits on x86-64; the count takes the top 16.
  static constexpr int AddressBits = 48;
  static constexpr uint64_t AddressMask = (uint64_t(1) << AddressBits) - 1;
  void Set(TBauteilPin* pins, int32_t n);
  [[noreturn]] static void ThrowIndexError(int32_t i) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
  }
  uint64_t FBits = 0;
};

static_assert(sizeof(TPinList) == 8);

// Moves the pins of the lists, in this order, next to each other into memory of their own,
// unless they already lie in that order or are too few to leave the cache: a run steps the
// components in list order, so their pins stream through the cache instead of missing on
// every component. Source and joined
// pointers among the moved pins follow them; pointers held elsewhere (a wire's driver, a
// macro's driver lists, the pin under the mouse) are stale afterwards, which the run
// preparation that calls this refills.
void LayOutPinsInOrder(const std::vector<TPinList*>& lists);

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

// v := 5.0 or 0.0, written as the value's bytes: the bits an x87 store writes, through integer
// stores that the next reader's IsHighLevel loads straight back.
inline void StoreLevel(Extended& v, bool high) {
  const uint64_t mantissa = high ? 0xA000'0000'0000'0000 : 0;  // 1.25
  const uint16_t signExponent = high ? 0x4001 : 0;              // times 4
  std::memcpy(&v, &mantissa, sizeof mantissa);
  std::memcpy(reinterpret_cast<char*>(&v) + sizeof mantissa, &signExponent, sizeof signExponent);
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

// A write through which the value reaches the pin unchanged: one driver, no inversion, no
// text. Then a caller may store the value itself.
inline bool WritesValueAsIs(const TBauteilPin& out) {
  return !out.Inverted && !out.SharesNet() && !out.IsTextPin();
}

// The writes to a shared net, out of line: a step's own code stays small.
void DriveWiredOr(TBauteilPin& out, bool high);
void DriveSum(TBauteilPin& out, Extended v);

inline void WriteDigitalPin(TBauteilPin& out, bool level) {
  const bool high = level != out.Inverted;
  if (out.SharesNet()) [[unlikely]]
    DriveWiredOr(out, high);
  else
    StoreLevel(out.Value, high);
}

inline void DriveSummedPin(TBauteilPin& out, Extended v) {
  if (out.SharesNet()) [[unlikely]]
    DriveSum(out, v);
  else
    out.Value = v;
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
