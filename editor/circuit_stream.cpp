// The circuit stream: a level's objects with their records, the front-panel element data of
// components, a print trailer in files, and each macro's sub-circuit inside its record.
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <tuple>
#include <typeindex>
#include <unordered_map>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/object_pool.h"
#include "core/stored_fields.h"
#include "core/stream.h"
#include "editor/labels.h"
#include "editor/macro.h"
#include "editor/segment.h"
#include "editor/sheet.h"
#include "editor/sheet_hooks.h"
#include "platform/large_blocks.h"

namespace {

constexpr int32_t MarkerWithPanel = -2;
constexpr int32_t MarkerWithoutPanel = -1;

// A count of entries that each take at least one byte cannot exceed the bytes left.
int32_t ReadCount(TReader& reader) {
  const int32_t n = reader.ReadInteger();
  if (n < 0 || n > reader.Remaining()) throw EReadError();
  return n;
}

// The sheet's print trailer in stored order.
template <class Sheet>
auto StoredTrailerFields(Sheet& s) {
  return std::tie(s.PrintOffsetX, s.PrintOffsetY, s.PreviewOffsetX, s.PreviewOffsetY, s.PrintZoom,
                  s.PrintScale, s.PrintHeadline, s.PrintMonochrome, s.PrintCentred,
                  s.PrintBackground, s.PrinterIndex, s.PrintOrientation, s.PrintComment);
}

// A macro's decorations block without a design, in stored order.
template <class Fields>
auto StoredDecorationFields(Fields& d) {
  return std::tie(d.BorderWidth, d.BevelWidth, d.InnerBevel, d.OuterBevel, d.Background,
                  d.PanelColor, d.ColorFromPanel, d.BackgroundFromPanel);
}

}  // namespace

// ---- writing ----

void TPlatine::WriteCircuit(TStream& stream, TWriter& writer, bool selectedOnly) {
  std::vector<TBauteil*> list;
  for (auto& o : Objects) {
    auto* s = KindCast<TSegment>(o.get());
    if (s && s->Owner) continue;
    if (selectedOnly && !o->GetSelected()) continue;
    list.push_back(o.get());
  }
  writer.WriteInteger(int32_t(list.size()));
  for (TBauteil* o : list) WriteEntry(o, stream, writer);
  if (stream.IsFileStream()) WritePrintTrailer(writer);
}

void TPlatine::WriteEntry(TBauteil* object, TStream& stream, TWriter& writer) {
  writer.WriteString(object->ClassName());
  object->WriteData(stream, writer);
  auto* io = AsComponent(object);
  if (!io || LibraryMode) return;
  const bool hasElement = io->FrontElement && OnWriteFPDaten;
  writer.WriteBoolean(hasElement);
  if (hasElement) OnWriteFPDaten(this, object, writer, stream);
}

void TPlatine::WritePrintTrailer(TWriter& writer) {
  WriteStoredFields(writer, StoredTrailerFields(*this));
}

void TPlatine::WriteMacroContents(TMakro* macro, TStream& stream, TWriter& writer) {
  const TMacroDesignFields f = macro->Design ? macro->Design->GetDesignFields()
                                             : macro->DesignFields;
  writer.WriteInteger(MarkerWithPanel);
  writer.WriteInteger(f.ZOrder);
  writer.WriteBoolean(f.Transparent);
  writer.WriteInteger(f.Left);
  writer.WriteInteger(f.Top);
  writer.WriteInteger(f.Width);
  writer.WriteInteger(f.Height);
  writer.WriteInteger(f.Panel);
  if (macro->Sheet()) {
    macro->Sheet()->WriteCircuit(stream, writer, false);
  } else {
    TPlatine empty;
    empty.WriteCircuit(stream, writer, false);
  }
  if (macro->Design) {
    macro->Design->WriteDecorations(stream, writer);
    return;
  }
  writer.WriteInteger(0);
  WriteStoredFields(writer, StoredDecorationFields(macro->Decorations));
}

// ---- reading ----

void TPlatine::ReadCircuit(TStream& stream, TReader& reader, uint8_t fileVersion) {
  const TRunProgress& progress = ReadProgress;
  const bool topLevel = OwnerMacro == nullptr;
  const QString text = Lang3("Öffnen... ", "Reading... ", "Lecture... ");
  if (!topLevel) {
    if (progress.SetCaption) progress.SetCaption(text + OwnerMacro->Label);
  } else if (stream.IsFileStream()) {
    if (progress.Open) progress.Open(text);
  } else {
    if (progress.SetBar) progress.SetBar(0);
    if (progress.SetCaption) progress.SetCaption(text);
  }
  // The window closes on the top level however the read ends.
  struct TCloser {
    const TRunProgress& Progress;
    bool Active;
    ~TCloser() {
      if (Active && Progress.Close) Progress.Close();
    }
  } closer{progress, topLevel};
  if (stream.Size() <= 1) return;
  FReadVersion = fileVersion;
  // Each component read gets its number at once: its position among the level's objects of
  // its class. What renumbering, naming the levels and the DDE items would do after every
  // component is done once when the level is read (or its reading fails): the results are
  // the same, and the time stays linear in the size of the file.
  std::unordered_map<std::type_index, int32_t> numbers;
  for (auto& o : Objects)
    if (auto* io = AsComponent(o.get())) ++numbers[std::type_index(typeid(*io))];
  std::unordered_map<std::type_index, const TIOBauteil*> lastRead;
  const size_t firstRead = Objects.size();
  FReading = true;
  auto finish = [&] {
    FReading = false;
    if (lastRead.empty()) return;
    // The later renumberings of a class name the front elements and macro designs of every
    // component of it but the last one read, which its handler has named.
    std::unordered_map<std::type_index, int32_t> n;
    for (auto& o : Objects) {
      auto* io = AsComponent(o.get());
      if (!io) continue;
      const std::type_index cls(typeid(*io));
      const auto last = lastRead.find(cls);
      if (last == lastRead.end()) continue;
      const int32_t number = ++n[cls];
      if (io != last->second) NumberComponent(io, number);
    }
    SetLevelName(LevelName);
    CreateDdeServerItems();
    // Also once for the level: the macro's pins follow its macro pins. The front panel
    // learns of the elements read once for the whole read, however many macros hold them.
    if (OwnerMacro && lastRead.count(std::type_index(typeid(TBTPin))))
      OwnerMacro->TakePinsOf(*this, CountMacroPins());
    const auto withElement = [](const std::unique_ptr<TBauteil>& o) {
      const auto* io = AsComponent(o.get());
      return io && io->FrontElement;
    };
    if (firstRead <= Objects.size() &&
        std::any_of(Objects.begin() + std::ptrdiff_t(firstRead), Objects.end(), withElement))
      FElementsRead = true;
    if (!FElementsRead) return;
    FElementsRead = false;
    if (ParentSheet && ParentSheet->FReading && ParentSheet->OnElementsRead)
      ParentSheet->FElementsRead = true;
    else if (OnElementsRead)
      OnElementsRead(this);
  };
  try {
    const int32_t count = ReadCount(reader);
    ReserveForEntries(count);
    for (int32_t i = 1; i <= count; ++i) {
      if (topLevel && progress.SetBar)
        progress.SetBar(int32_t(std::rint(double(i) / count * 100)));
      ReadObject(stream, reader, fileVersion, numbers, lastRead);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (fileVersion > 39 && stream.IsFileStream()) ReadPrintTrailer(reader);
}

// The objects to come, made in bulk: the level's list grows once (each component brings a
// stub per pin as well), and the pools that hold components and their pin arrays take one piece
// each for them (a simple component and its two one-pin sides). Room taken and not filled costs
// no memory until it is used.
void TPlatine::ReserveForEntries(int32_t count) {
  constexpr std::size_t kObjectsPerEntry = 2;
  constexpr std::size_t kComponentBytesPerEntry = 192;
  constexpr std::size_t kPinBytesPerEntry = 64;
  const std::size_t wanted = Objects.size() + kObjectsPerEntry * std::size_t(count);
  if (Objects.capacity() < wanted) {
    Objects.reserve(std::max(wanted, 2 * Objects.capacity()));
    AdviseHugePages(Objects.data(), Objects.capacity() * sizeof(Objects[0]));
  }
  ObjectPool::Reserve(kComponentBytesPerEntry * std::size_t(count),
                      kPinBytesPerEntry * std::size_t(count));
  if (SaveCheck) SaveCheck->Wires.reserve(SaveCheck->Wires.size() + std::size_t(count));
}

void TPlatine::ReadObject(TStream& stream, TReader& reader, uint8_t fileVersion,
                          std::unordered_map<std::type_index, int32_t>& numbers,
                          std::unordered_map<std::type_index, const TIOBauteil*>& lastRead) {
  const qint64 begin = stream.Position();
  const QString name = reader.ReadString();
  std::unique_ptr<TBauteil> object;
  const TClassRegistry<TBauteil>::TClassEntry* entry = nullptr;
  if (FindHardwareClassHook && CreateHardwareHook && FindHardwareClassHook(name))
    object = CreateHardwareHook(name);
  else if ((entry = BauteilClasses().Find(name)))
    object = BauteilClasses().Create(*entry);
  if (!object) throw EClassNotFound(name);
  object->Platine = this;
  object->Palette = Palette;
  auto* macro = KindCast<TMakro>(object.get());
  if (macro) {
    macro->OnReadContents = [this](TMakro* m, TStream& s, TReader& r) {
      ReadMacroContents(m, s, r);
    };
    macro->OnWriteContents = [this](TMakro* m, TStream& s, TWriter& w) {
      WriteMacroContents(m, s, w);
    };
  }
  object->ReadData(stream, reader, fileVersion);
  TBauteil* raw = AddObject(std::move(object));
  if (auto* io = AsComponent(raw)) {
    AttachPinWires(io);
    const std::type_index cls(typeid(*io));
    NumberComponent(io, ++numbers[cls]);
    lastRead[cls] = io;
    if (OnNeuesBauteil) OnNeuesBauteil(this, raw, fileVersion, reader, stream);
    else ReadComponentDefault(raw, reader);
    if (macro && macro->Design)
      macro->Design->SetBauteilName(QStringLiteral("Makro ") + QString::number(macro->Number) +
                                    QStringLiteral(": ") + macro->Label);
  }
  raw->SetSelected(true);
  if (!SaveCheck) return;
  if (const auto* s = KindCast<TSegment>(raw)) SaveCheck->Wires.push_back({s->P1, s->P2, s->Dot1, s->Dot2});
  if (!(entry && entry->StoredName && KeepsEntryAsRead(raw, *entry, stream, begin)))
    SaveCheck->Unconfirmed.push_back({raw, begin, stream.Position()});
}

bool TPlatine::TSaveCheck::WiresAsRead(const TPlatine& sheet) const {
  size_t k = 0;
  for (const auto& o : sheet.Objects) {
    const auto* s = KindCast<TSegment>(o.get());
    if (!s || s->Owner) continue;
    if (k == Wires.size() || !(Wires[k++] == TWire{s->P1, s->P2, s->Dot1, s->Dot2})) return false;
  }
  return k == Wires.size();
}

// A wire's record holds nothing but its ends and dots. A component of a class whose record
// holds what it read (TClassEntry::RecordAsRead) has only its user text changed by reading (it
// keeps no line breaks), and its entry ends with that text and the element flag: with the two
// as a save writes them, the whole entry is. Positions beyond the range kept were cut.
bool TPlatine::KeepsEntryAsRead(TBauteil* object, const TClassRegistry<TBauteil>::TClassEntry& entry,
                                const TStream& stream, qint64 begin) {
  const auto inRange = [](TPoint p) {
    return std::abs(p.X) < MaxCoordinate && std::abs(p.Y) < MaxCoordinate;
  };
  if (const auto* s = KindCast<TSegment>(object)) return inRange(s->P1) && inRange(s->P2);
  auto* io = AsComponent(object);
  if (!io || !entry.RecordAsRead || io->FrontElement || LibraryMode || LoadingLibrary ||
      !inRange({io->X, io->Y}))
    return false;
  const QString text = io->GetUserText();
  const qint64 n = text.size();
  const qint64 end = stream.Position();
  if (n > 255 || end - begin < n + 3) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(stream.Bytes().constData()) + (end - n - 3);
  if (p[0] != vaString || p[1] != n || p[n + 2] != vaFalse) return false;
  for (qint64 i = 0; i < n; ++i)
    if (text[i].unicode() != p[2 + i]) return false;
  return true;
}

void TPlatine::ReadPrintTrailer(TReader& reader) {
  ReadStoredFields(reader, StoredTrailerFields(*this));
}

void TPlatine::ReadComponentDefault(TBauteil*, TReader& reader) {
  // An element's record can only be read by a front-panel design.
  if (!LoadingLibrary && reader.ReadBoolean()) throw EReadError();
}

void TPlatine::ReadMacroContents(TMakro* macro, TStream& stream, TReader& reader) {
  if (Depth() + 1 > MaxMacroDepth) throw EReadError();
  TMacroDesignFields f;
  const int32_t first = reader.ReadInteger();
  const bool hasMarker = first == MarkerWithPanel || first == MarkerWithoutPanel;
  if (hasMarker) {
    f.ZOrder = reader.ReadInteger();
    f.Transparent = reader.ReadBoolean();
    f.Left = reader.ReadInteger();
  } else {
    f.Left = first;
  }
  f.Top = reader.ReadInteger();
  f.Width = reader.ReadInteger();
  f.Height = reader.ReadInteger();
  const bool withPanel = first == MarkerWithPanel;
  if (withPanel) f.Panel = reader.ReadInteger();
  if (!stream.IsFileStream()) f.Panel = 0;
  if (OnNeuesMakro) OnNeuesMakro(macro, stream, this, reader);
  else LoadMacroDefault(macro, stream, reader);
  macro->DesignFields = f;
  if (macro->Design)
    macro->Design->ApplyDesignFields(f, hasMarker, withPanel && stream.IsFileStream());
}

void TPlatine::LoadMacroDefault(TMakro* macro, TStream& stream, TReader& reader) {
  // The sub-circuit belongs to the same stream and is read with the same version.
  const uint8_t version = FReadVersion;
  macro->SetSheet(CreateSubSheet(macro));
  TPlatine* sheet = macro->Sheet();
  sheet->ReadCircuit(stream, reader, version);
  // Decorations are front-panel elements; without a panel only an empty list can be kept.
  if (reader.ReadInteger() != 0) throw EReadError();
  TDecorationFields& d = macro->Decorations;
  d = TDecorationFields{};
  if (version >= 40) ReadStoredFields(reader, StoredDecorationFields(d));
  sheet->RebuildWireLinks();
  macro->TakePinsOf(*sheet, sheet->CountMacroPins());
}
