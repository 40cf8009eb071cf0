#include "core/pins.h"

#include <QHashFunctions>
#include <algorithm>
#include <array>
#include <mutex>
#include <new>
#include <unordered_set>

#include "core/object_pool.h"

const QString TBauteilPin::EmptyName;

void TBauteilPin::SetName(const QString& name) {
  // Never destroyed: pins of static lists may be renamed or read after it would have been.
  static auto* names = new std::unordered_set<QString>;
  static std::mutex lock;
  const QString cut = name.left(MaxNameLength);
  {
    std::lock_guard<std::mutex> guard(lock);
    Cold().Name = &*names->insert(cut).first;
  }
  FIsTextPin = Cold().Name->startsWith(QLatin1Char('$'));
}

TPinColdPart& TPinColdPart::operator=(const TPinColdPart& other) {
  if (this == &other) return *this;
  Segment = other.Segment;
  Name = other.Name;
  Net = other.Net ? std::make_unique<TPinNetPart>(*other.Net) : nullptr;
  X = other.X;
  Y = other.Y;
  Length = other.Length;
  Connected = other.Connected;
  JoinedAlone = other.JoinedAlone;
  return *this;
}

void TBauteilPin::CopyCold(const TBauteilPin& other) {
  if (&other == this) return;
  TPinColdPart& cold = Cold();
  cold = other.Cold();
  if (!cold.JoinedAlone) return;
  cold.JoinedAlone = false;
  cold.NetPart().Joined.assign(1, const_cast<TBauteilPin*>(&other));
}

const std::vector<TBauteilPin*>& TBauteilPin::Joined() const {
  static const std::vector<TBauteilPin*> none;
  TPinColdPart& cold = Cold();
  // The pin alone is written out when asked for: the pin may have moved since it was set.
  if (cold.JoinedAlone) cold.NetPart().Joined.assign(1, const_cast<TBauteilPin*>(this));
  return cold.Net ? cold.Net->Joined : none;
}

void TBauteilPin::SetJoined(TBauteilPin* const* first, TBauteilPin* const* last) {
  TPinColdPart& cold = Cold();
  cold.JoinedAlone = last - first == 1 && *first == this;
  if (cold.JoinedAlone || first == last) {
    if (cold.Net) cold.Net->Joined.clear();
  } else {
    cold.NetPart().Joined.assign(first, last);
  }
  FShared = last - first >= 2;
}

void DriveWiredOr(TBauteilPin& out, bool high) {
  out.DriveValue() = high ? 5.0L : 0.0L;
  bool any = false;
  for (const TBauteilPin* p : out.Joined()) {
    if (p->DriveValue() > 2.5L) {
      any = true;
      break;
    }
  }
  for (TBauteilPin* p : out.Joined()) StoreLevel(p->Value, any);
}

void DriveSum(TBauteilPin& out, Extended v) {
  out.DriveValue() = v;
  Extended net = 0.0L;
  for (const TBauteilPin* p : out.Joined()) net += p->DriveValue();
  for (TBauteilPin* p : out.Joined()) p->Value = net;
}

// ---- cold parts ----

TPinColdPart* TPinColdParts::FChunks[MaxChunks];

namespace {

// Never destroyed: pins of static lists may be freed after it would have been.
struct TColdTable {
  std::mutex Lock;
  std::vector<uint32_t> Free;
  uint32_t Used = 0;  // numbers below this have been handed out
};

TColdTable& ColdTable() {
  static auto* table = new TColdTable;
  return *table;
}

}  // namespace

void TPinColdParts::New(uint32_t* numbers, size_t n) {
  TColdTable& table = ColdTable();
  std::lock_guard<std::mutex> guard(table.Lock);
  for (size_t k = 0; k < n; ++k) {
    if (!table.Free.empty()) {
      numbers[k] = table.Free.back();
      table.Free.pop_back();
      continue;
    }
    const uint32_t number = table.Used;
    const uint32_t chunk = number >> ChunkBits;
    if (chunk >= MaxChunks) throw std::bad_alloc();
    if (!FChunks[chunk]) FChunks[chunk] = new TPinColdPart[size_t(ChunkMask) + 1];
    ++table.Used;
    numbers[k] = number;
  }
}

void TPinColdParts::Free(const uint32_t* numbers, size_t n) {
  // Emptied outside the lock: a text or a joined list frees its own memory.
  for (size_t k = 0; k < n; ++k) At(numbers[k]) = TPinColdPart{};
  TColdTable& table = ColdTable();
  std::lock_guard<std::mutex> guard(table.Lock);
  table.Free.insert(table.Free.end(), numbers, numbers + n);
}

// ---- pin arrays ----

namespace {

// Memory into which a run's preparation moved pin arrays: one block, freed once the last of
// its arrays is gone.
struct TArena {
  const std::byte* Begin;
  const std::byte* End;
  size_t Live;  // arrays still in it
};

struct TArenas {
  std::mutex Lock;
  std::vector<TArena> List;
};

TArenas& Arenas() {
  static auto* arenas = new TArenas;
  return *arenas;
}

constexpr std::align_val_t ArenaAlignment{64};

TBauteilPin* AllocatePinArray(int32_t n) {
  return static_cast<TBauteilPin*>(ObjectPool::AllocatePins(sizeof(TBauteilPin) * size_t(n)));
}

void FreePinArray(TBauteilPin* pins, int32_t n) {
  const auto* at = reinterpret_cast<const std::byte*>(pins);
  {
    TArenas& arenas = Arenas();
    std::lock_guard<std::mutex> guard(arenas.Lock);
    for (auto it = arenas.List.begin(); it != arenas.List.end(); ++it) {
      if (at < it->Begin || at >= it->End) continue;
      if (--it->Live == 0) {
        ::operator delete(const_cast<std::byte*>(it->Begin), ArenaAlignment);
        arenas.List.erase(it);
      }
      return;
    }
  }
  ObjectPool::FreePins(pins, sizeof(TBauteilPin) * size_t(n));
}

}  // namespace

void TPinList::Set(TBauteilPin* pins, int32_t n) {
  const auto address = reinterpret_cast<uint64_t>(pins);
  if (address & ~AddressMask) throw std::bad_alloc();
  FBits = address | uint64_t(n) << AddressBits;
}

namespace {

// The cold part numbers of n pins: on the stack for the few pins of most sides.
class TColdNumbers {
 public:
  explicit TColdNumbers(size_t n) : FSize(n) {
    if (n > FLocal.size()) FHeap.resize(n);
  }
  uint32_t* data() { return FHeap.empty() ? FLocal.data() : FHeap.data(); }
  size_t size() const { return FSize; }

 private:
  size_t FSize;
  std::array<uint32_t, 16> FLocal;
  std::vector<uint32_t> FHeap;
};

}  // namespace

void TPinList::Recreate(int32_t n) {
  if (n > MaxCount) throw std::length_error("too many pins on one side");
  if (const int32_t count = Count()) {
    TBauteilPin* pins = begin();
    // A pin owns nothing but its cold part: those are freed at once, and the array with them.
    TColdNumbers numbers{size_t(count)};
    for (int32_t k = 0; k < count; ++k) numbers.data()[k] = pins[k].FCold;
    TPinColdParts::Free(numbers.data(), numbers.size());
    FreePinArray(pins, count);
    FBits = 0;
  }
  if (n <= 0) return;
  TColdNumbers numbers{size_t(n)};
  TPinColdParts::New(numbers.data(), numbers.size());
  TBauteilPin* pins = AllocatePinArray(n);
  for (int32_t k = 0; k < n; ++k)
    new (pins + k) TBauteilPin(TBauteilPin::TListPin{}, numbers.data()[k]);
  Set(pins, n);
}

namespace {

// The arrays lie in this order, each after the one before, and not spread over much more
// than their own size: moving them would gain nothing.
bool InOrder(const std::vector<TPinList*>& lists, size_t pins) {
  const std::byte* first = nullptr;
  const std::byte* last = nullptr;
  for (const TPinList* list : lists) {
    if (list->Count() == 0) continue;
    const auto* begin = reinterpret_cast<const std::byte*>(list->begin());
    if (last && begin < last) return false;
    if (!first) first = begin;
    last = reinterpret_cast<const std::byte*>(list->end());
  }
  constexpr size_t Slack = 4096;
  return !first || size_t(last - first) <= 2 * pins * sizeof(TBauteilPin) + Slack;
}

// Where a moved array went.
struct TMove {
  const TBauteilPin* OldBegin;
  const TBauteilPin* OldEnd;
  TBauteilPin* NewBegin;
};

}  // namespace

void LayOutPinsInOrder(const std::vector<TPinList*>& lists) {
  size_t pins = 0;
  size_t arrays = 0;
  for (const TPinList* list : lists) {
    pins += size_t(list->Count());
    arrays += list->Count() > 0;
  }
  // Pins that fit in the cache beside their components are left where they are: moving them
  // gains nothing.
  constexpr size_t CachedPins = 8192;
  if (pins <= CachedPins || InOrder(lists, pins)) return;

  auto* arena = static_cast<TBauteilPin*>(
      ::operator new(sizeof(TBauteilPin) * pins, ArenaAlignment));
  std::vector<TMove> moves;
  moves.reserve(arrays);
  TBauteilPin* next = arena;
  for (TPinList* list : lists) {
    const int32_t n = list->Count();
    // A list named twice has moved already.
    if (n == 0 || (list->begin() >= arena && list->begin() < arena + pins)) continue;
    TBauteilPin* old = list->begin();
    // The pins keep their cold parts; the old array is left without destructors.
    for (int32_t k = 0; k < n; ++k) new (next + k) TBauteilPin(TBauteilPin::TMovedPin{}, old[k]);
    moves.push_back(TMove{old, old + n, next});
    list->Set(next, n);
    next += n;
  }
  {
    TArenas& all = Arenas();
    std::lock_guard<std::mutex> guard(all.Lock);
    all.List.push_back(TArena{reinterpret_cast<const std::byte*>(arena),
                              reinterpret_cast<const std::byte*>(arena + pins), moves.size()});
  }

  // Pointers among the moved pins follow them. Addresses are only compared: a stale pointer
  // left from an earlier run is never read.
  std::sort(moves.begin(), moves.end(),
            [](const TMove& a, const TMove& b) { return a.OldBegin < b.OldBegin; });
  auto moved = [&moves](TBauteilPin* p) {
    auto it = std::upper_bound(moves.begin(), moves.end(), p,
                               [](const TBauteilPin* q, const TMove& m) { return q < m.OldBegin; });
    if (it == moves.begin()) return p;
    --it;
    return p < it->OldEnd ? it->NewBegin + (p - it->OldBegin) : p;
  };
  for (TBauteilPin* pin = arena; pin != next; ++pin) {
    if (pin->Source) pin->Source = moved(pin->Source);
    TPinColdPart& cold = pin->Cold();
    if (cold.JoinedAlone || !cold.Net) continue;
    for (TBauteilPin*& q : cold.Net->Joined) q = moved(q);
  }
  for (const TMove& m : moves)
    FreePinArray(const_cast<TBauteilPin*>(m.OldBegin), int32_t(m.OldEnd - m.OldBegin));
}
