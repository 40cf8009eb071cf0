#include "core/component.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/object_pool.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/colors.h"

int32_t ReadCoordinate(TReader& reader) {
  return std::clamp(reader.ReadInteger(), -MaxCoordinate, MaxCoordinate);
}

// ---- TBauteil ----

void TBauteil::Create() {
  Selected = false;
  TimeDriven = false;
  Editable = false;
  ShowLineState = false;
  ShowState = false;
  LinesChanged = false;
  StateChanged = false;
  BlackAndWhite = false;
  Platine = nullptr;
}

TBauteil::~TBauteil() = default;

void TBauteil::Paint(TCanvas&) {}

void TBauteil::SetSelected(bool flag) { Selected = flag; }

bool TBauteil::GetSelected() const { return Selected; }

bool TBauteil::HitTest(TPoint, TCanvas&) { return false; }

TPoint* TBauteil::EndPointAt(TPoint, int32_t) { return nullptr; }

TSegment* TBauteil::ConnectionAt(TPoint) { return nullptr; }

void TBauteil::MoveBy(TPoint) {}

TRect TBauteil::GetBounds() { return TRect{}; }

void TBauteil::WriteData(TStream&, TWriter& writer) { writer.WriteInteger(DataVersion); }

// The stored version replaces the current one so that the class's reader can branch on it.
void TBauteil::ReadData(TStream&, TReader& reader, uint8_t) {
  DataVersion = reader.ReadInteger();
}

void TBauteil::TimerTick() {}

int32_t TBauteil::EditProperties() { return 0; }

QString TBauteil::GetHint() { return QString(); }

void TBauteil::SaveState(TIniFile&, const QString&) {}

void TBauteil::LoadState(TIniFile&, const QString&, int32_t) {}

QString TBauteil::ClassName() const { return BauteilClassName(*this); }

// ---- TIOBauteil ----

void* TIOBauteil::operator new(std::size_t size) { return ObjectPool::Allocate(size); }

void TIOBauteil::operator delete(void* block, std::size_t size) { ObjectPool::Free(block, size); }

void TIOBauteil::Create() {
  TBauteil::Create();
  FCold->FrontClassName.clear();
  SetFrontElement(nullptr);
  X = 300;
  Y = 300;
  Inputs.Recreate(0);
  Outputs.Recreate(0);
  Relayout();
  SetNumber(0);
  SetMirrored(false);
  DrawColor = clBlack;
  HelpContext = 1000;
  // The user text starts as the caption of the final class.
  SetUserText(GetTypeCaption());
}

TIOBauteil::~TIOBauteil() = default;

void TIOBauteil::SetSelected(bool flag) {
  TBauteil::SetSelected(flag);
  if (!PinStubSelectedHook) return;
  for (TBauteilPin& pin : Inputs)
    if (pin.Segment()) PinStubSelectedHook(pin.Segment(), flag);
  for (TBauteilPin& pin : Outputs)
    if (pin.Segment()) PinStubSelectedHook(pin.Segment(), flag);
}

bool TIOBauteil::HitTest(TPoint p, TCanvas& canvas) {
  return canvas.LPtoDP(GetBounds()).Contains(p);
}

void TIOBauteil::MoveBy(TPoint delta) {
  X += delta.X;
  Y += delta.Y;
  Relayout();
}

TRect TIOBauteil::GetBounds() {
  TRect r{BodyRect.Left - 8, BodyRect.Top - 8, BodyRect.Right + 8, BodyRect.Bottom + 8};
  int32_t& inputSide = Mirrored ? r.Right : r.Left;
  const int32_t inputGrow = Mirrored ? 60 : -60;
  int32_t& outputSide = Mirrored ? r.Left : r.Right;
  const int32_t outputGrow = Mirrored ? -60 : 60;
  if (InputCount > 0) inputSide += inputGrow;
  if (OutputCount > 0) outputSide += outputGrow;
  if (InputCount == 0 && OutputCount == 0) r.Left -= 60;
  return r;
}

void TIOBauteil::WriteData(TStream& stream, TWriter& writer) {
  TBauteil::WriteData(stream, writer);
  writer.WriteInteger(X);
  writer.WriteInteger(Y);
  writer.WriteInteger(InputCount);
  writer.WriteInteger(OutputCount);
  writer.WriteBoolean(Mirrored);
  for (const TBauteilPin& pin : Inputs) writer.WriteBoolean(pin.Inverted);
  for (const TBauteilPin& pin : Outputs) writer.WriteBoolean(pin.Inverted);
  writer.WriteBoolean(RuntimeAdjustable);
  writer.WriteString(GetUserText());
}

namespace {

// No component has anywhere near this many pins on one side.
constexpr int32_t kMaxPinCount = 4096;

// A pin count no record can hold: negative, absurdly large, or (when the record carries one
// inversion flag per pin) more pins than bytes left in the stream. Refused before any pin is
// made, so a corrupt file cannot ask for a huge allocation.
void CheckPinCount(int32_t count, TReader& reader, bool hasFlags) {
  if (count < 0 || count > kMaxPinCount || (hasFlags && count > reader.Remaining()))
    throw EReadError();
}

}  // namespace

void TIOBauteil::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBauteil::ReadData(stream, reader, fileVersion);
  const bool hasFlags = fileVersion >= 3;
  X = ReadCoordinate(reader);
  Y = ReadCoordinate(reader);
  const int32_t inputs = reader.ReadInteger();
  CheckPinCount(inputs, reader, hasFlags);
  SetInputCount(inputs);
  const int32_t outputs = reader.ReadInteger();
  CheckPinCount(outputs, reader, hasFlags);
  SetOutputCount(outputs);
  SetMirrored(reader.ReadBoolean());
  for (TBauteilPin& pin : Inputs) pin.Inverted = hasFlags && reader.ReadBoolean();
  for (TBauteilPin& pin : Outputs) pin.Inverted = hasFlags && reader.ReadBoolean();
  if (fileVersion >= 40) {
    RuntimeAdjustable = reader.ReadBoolean();
    const QString text = reader.ReadString();
    // Palette symbols show their type caption, not the text stored with them.
    if (!LoadingLibrary) SetUserText(text);
  } else {
    RuntimeAdjustable = false;
    SetUserText(GetTypeCaption());
  }
  Relayout();
}

QString TIOBauteil::GetHint() {
  QStringList lines;
  if (!Prefix.isEmpty()) lines << Prefix + QLatin1Char(' ') + QString::number(Number);
  const QString caption = GetTypeCaption();
  const QString userText = GetUserText();
  if (userText != caption) lines << userText;
  lines << caption;
  return lines.join(QLatin1Char('\r'));
}

void TIOBauteil::Step() {}

void TIOBauteil::SimStart() {}

namespace {

// While a run is active the pins of a component are never freed: the run and other
// components' inputs point to them. Pins for a component that has none free nothing (a
// component being created), and a palette page read during a run builds objects outside it.
bool PinCountChangeRefused(int32_t current, int32_t n) {
  return SimRunning && n != current && current > 0 && !LoadingLibrary;
}

// Inputs or outputs: n pins, named letter + index until namePins names them.
void SetPinCount(TIOBauteil& c, int32_t& count, TPinList& pins, int32_t n, char16_t letter,
                 void (TIOBauteil::*namePins)()) {
  if (PinCountChangeRefused(count, n)) return;
  if (c.OnPinsChanging()) c.OnPinsChanging()(&c);
  if (n == count) return;
  count = n;
  pins.Recreate(n);
  for (int32_t k = 0; k < pins.Count(); ++k) pins[k].SetName(QChar(letter) + QString::number(k));
  (c.*namePins)();
  c.Relayout();
  if (c.OnPinsChanged()) c.OnPinsChanged()(&c);
}

}  // namespace

void TIOBauteil::SetInputCount(int32_t n) {
  SetPinCount(*this, InputCount, Inputs, n, u'E', &TIOBauteil::NameInputPins);
}

void TIOBauteil::SetOutputCount(int32_t n) {
  SetPinCount(*this, OutputCount, Outputs, n, u'A', &TIOBauteil::NameOutputPins);
}

void TIOBauteil::NameInputPins() {}

void TIOBauteil::NameOutputPins() {}

// Back to the initial state, as at the start of a run.
void TIOBauteil::SimStop() { SimStart(); }

void TIOBauteil::PrepareRun() {}

int32_t TIOBauteil::GetBodyWidth() {
  const int32_t m = std::max(InputCount, OutputCount);
  if (m <= 4) return 100;
  if (m <= 8) return 140;
  return 160;
}

void TIOBauteil::SetNumber(int32_t n) { Number = n; }

QString TIOBauteil::GetTypeCaption() { return QString(); }

QString TIOBauteil::GetUserText() { return FCold->UserText; }

void TIOBauteil::SetUserText(const QString& text) {
  FCold->UserText = text;
  FCold->UserText.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

void TIOBauteil::SetFrontElement(TFP_Element* element) { FrontElement = element; }

void TIOBauteil::SetMirrored(bool flag) {
  Mirrored = flag;
  Relayout();
}

namespace {

// Places the pins of one side: slot 0 is the top slot; topFirst puts pin 0 there,
// otherwise the last pin takes the top slot and pin 0 is the lowest.
void PlacePins(TPinList& pins, int32_t m, int32_t top, int32_t x, int32_t grid, bool topFirst) {
  const int32_t n = pins.Count();
  if (n <= 0) return;
  // The quotient is rounded halves to even: 2.5 gives 2, 3.5 gives 4.
  const int32_t step =
      static_cast<int32_t>(std::rint(2.0 * (m + 1) / (n + 1))) * grid;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t slot = topFirst ? k : n - 1 - k;
    TBauteilPin& pin = pins[k];
    pin.X() = x;
    pin.Y() = top + step + 40 * slot;
    pin.Length() = 40;
  }
}

}  // namespace

void TIOBauteil::Relayout() {
  BodyRect.Left = X;
  BodyRect.Top = Y;
  int32_t m = std::max(InputCount, OutputCount);
  if (InputCount == 0 && OutputCount == 0) m = 1;
  BodyRect.Right = X + GetBodyWidth();
  BodyRect.Bottom = Y + 40 * (m + 1);
  const int32_t leftEnd = BodyRect.Left - 40;
  const int32_t rightEnd = BodyRect.Right + 40;
  PlacePins(Inputs, m, Y, Mirrored ? rightEnd : leftEnd, Grid, !Mirrored);
  PlacePins(Outputs, m, Y, Mirrored ? leftEnd : rightEnd, Grid, Mirrored);
}

void StepInOrder(const std::vector<TIOBauteil*>& list) {
  // Values the devices set during the pass carry one counter reading.
  const TStampScope stamps;
  // A circuit this small stays in the cache from one cycle to the next.
  constexpr size_t CachedCircuit = 2048;
  size_t i = 0;
  if (list.size() > CachedCircuit) {
    // A large one does not, and its components lie in memory wherever they were made: the
    // first line of a component is asked for some steps ahead and, once that has arrived,
    // the pins it points to. A step takes a few nanoseconds and a line from memory some
    // hundred.
    constexpr size_t PinsAhead = 16, ComponentAhead = 48;
    for (; i + ComponentAhead < list.size(); ++i) {
      __builtin_prefetch(list[i + ComponentAhead]);
      const TIOBauteil* soon = list[i + PinsAhead];
      __builtin_prefetch(soon->Inputs.begin());
      __builtin_prefetch(soon->Outputs.begin());
      list[i]->Step();
    }
  }
  for (; i < list.size(); ++i) list[i]->Step();
}

void LayOutPinsInStepOrder(const std::vector<TIOBauteil*>& order) {
  std::vector<TPinList*> lists;
  lists.reserve(order.size() * 2);
  for (TIOBauteil* c : order) {
    lists.push_back(&c->Inputs);
    lists.push_back(&c->Outputs);
  }
  LayOutPinsInOrder(lists);
}
