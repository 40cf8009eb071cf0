/*
 * Implements the macro component, which owns a sub-circuit sheet and draws its pins around a
 * notched body, and the macro pin, which marks one connection inside that sheet, together with the
 * sheet operations that tie the two together. A macro's pins are numbered 1 to PinTotal: the first
 * half are inputs and the rest are outputs. TakePinsOf names every pin at once from a level's
 * macro pins, and PinLabelChanged updates a single name whenever one pin's label is edited.
 * CreateSubSheet builds the hidden child sheet that SetSheet then hands to the macro. The macro
 * writes and reads its base data and label itself, and leaves its contents to the OnWriteContents
 * and OnReadContents handlers, in the same order both ways.
 */
#include "editor/macro.h"

#include <algorithm>
#include <vector>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "editor/sheet.h"
#include "platform/canvas.h"
#include "platform/colors.h"

// ---- TMakro ----

TMakro::TMakro() = default;

// Starts as a two-pin macro, one input and one output, just as SetPinCount(2) would set it up;
// Design and ParentDesign stay null until a front panel is linked.
void TMakro::Create() {
  TIOBauteil::Create();
  SetInputCount(1);
  SetOutputCount(1);
  PinTotal = 2;
  Editable = true;
  Design = nullptr;
  ParentDesign = nullptr;
  HelpContext = 13010;
  Prefix = QStringLiteral("MCR");
}

TMakro::~TMakro() {
  // The sub-circuit goes first: its objects may still report to the enclosing sheet.
  FSheet.reset();
}

// The macro takes ownership of the sheet and points Platine at it; a null sheet releases the old
// one but leaves Platine as it was.
void TMakro::SetSheet(std::unique_ptr<TPlatine> sheet) {
  FSheet = std::move(sheet);
  if (FSheet) Platine = FSheet.get();
}

// An empty label falls back to the translated type name, so the caption is never empty.
QString TMakro::GetTypeCaption() {
  if (!Label.isEmpty()) return Label;
  return Lang3("Makro", "Macro", "Macro");
}

// The hint is caption, space, number, a carriage return, then the label; a macro labelled "ADD"
// with number 3 gives "ADD 3\rADD".
QString TMakro::GetHint() {
  return GetTypeCaption() + QLatin1Char(' ') + QString::number(Number) + QLatin1Char('\r') +
         Label;
}

// Negative counts become 0, and odd counts are rounded up so that inputs and outputs stay equal: n
// = 5 gives PinTotal 6, with 3 inputs and 3 outputs.
void TMakro::SetPinCount(int32_t n) {
  n = std::max(0, n);
  if (n % 2 != 0) ++n;
  PinTotal = n;
  SetInputCount(n / 2);
  SetOutputCount(n / 2);
}

// Numbers up to PinTotal/2 name inputs, and higher numbers name outputs counted after InputCount:
// with PinTotal 4 and two inputs, k = 3 names output 0. Numbers below 1, or past the pin lists,
// change nothing.
void TMakro::SetPinName(int32_t k, const QString& name) {
  if (k < 1) return;
  if (k <= PinTotal / 2) {
    if (k - 1 < Inputs.Count()) Inputs[k - 1].SetName(name);
  } else if (k - InputCount - 1 < Outputs.Count()) {
    Outputs[k - InputCount - 1].SetName(name);
  }
}

void TMakro::TakePinsOf(const TPlatine& level, int32_t count) {
  SetPinCount(count);
  // One pass over the level, however many pins it holds.
  std::vector<const TBTPin*> byNumber(size_t(PinTotal) + 1, nullptr);
  for (auto& o : level.Objects) {
    const auto* pin = KindCast<TBTPin>(o.get());
    if (pin && pin->Number >= 1 && pin->Number <= PinTotal && !byNumber[size_t(pin->Number)])
      byNumber[size_t(pin->Number)] = pin;
  }
  // A number that no macro pin carries leaves its pin with an empty name.
  for (int32_t k = 1; k <= PinTotal; ++k)
    SetPinName(k, byNumber[size_t(k)] ? byNumber[size_t(k)]->Label : QString());
}

namespace {

// The label dialog of macros and macro pins: one "Bezeichnung" row, cut to the label's length.
int32_t EditLabel(TIOBauteil& component, QString& label, int32_t maxLength) {
  // The edit row works on the label in place, and the cut after exec applies whatever the dialog
  // returned.
  Default_Dlg->setWindowTitle(component.GetTypeCaption());
  Default_Dlg->HelpContext = component.HelpContext;
  Default_Dlg->Props->AddEditProp(Translate(QStringLiteral("Bezeichnung")), label, 64, maxLength);
  const int32_t result = Default_Dlg->exec();
  label = label.left(maxLength);
  return result;
}

}  // namespace

int32_t TMakro::EditProperties() {
  const int32_t result = EditLabel(*this, Label, MaxLabelLength);
  // OnRenamed runs after every dialog, whatever its result, so its listeners see the label as it
  // now stands.
  if (OnRenamed) OnRenamed(this);
  return result;
}

// Base data, then the label, then the contents; ReadData takes them back in the same order.
void TMakro::WriteData(TStream& stream, TWriter& writer) {
  TIOBauteil::WriteData(stream, writer);
  writer.WriteString(Label);
  if (OnWriteContents) OnWriteContents(this, stream, writer);
}

void TMakro::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TIOBauteil::ReadData(stream, reader, fileVersion);
  // A label longer than MaxLabelLength in the file is cut to 10 characters.
  Label = reader.ReadString().left(MaxLabelLength);
  if (OnReadContents) OnReadContents(this, stream, reader);
}

void TMakro::Paint(TCanvas& canvas) {
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = 26;
  canvas.Font.Style = fsItalic;
  canvas.Font.Orientation = 0;
  const TRect& b = BodyRect;
  // A pin drawn to the right lies left of the body.
  auto drawPin = [&](TBauteilPin& pin, bool toRight) {
    TColor color = pin.Connected() ? clBlack : clSilver;
    if (Selected) color = clRed;
    if (BlackAndWhite) color = clBlack;
    canvas.Pen = TPen{color, 3, psSolid};
    canvas.MoveTo(pin.X(), pin.Y());
    canvas.LineTo(pin.X() + (toRight ? 40 : -40), pin.Y());
    TColor textColor = pin.Connected() ? clMaroon : clSilver;
    if (Selected) textColor = clRed;
    if (BlackAndWhite) textColor = clBlack;
    canvas.Font.Color = textColor;
    canvas.Brush.Style = bsClear;
    const int32_t w = canvas.TextWidth(pin.Name());
    // A pin whose stroke runs to the right has its name placed 6 units left of the body, ending
    // there; otherwise the name starts 6 units right of it, 26 units above the pin.
    canvas.TextOut(toRight ? b.Left - 6 - w : b.Right + 6, pin.Y() - 26, pin.Name());
  };
  for (TBauteilPin& pin : Inputs) drawPin(pin, !Mirrored);
  // Outputs are drawn from last to first.
  for (int32_t j = Outputs.Count(); j-- > 0;) drawPin(Outputs[j], Mirrored);
  canvas.Font.Style = 0;
  // Drawn after the pin strokes, so the state colours cover them.
  if (ShowLineState) DrawPinLines(canvas);

  canvas.Pen = TPen{clBlack, 8, psSolid};
  canvas.Brush = TBrush{BlackAndWhite ? clWhite : clBlack, bsSolid};
  int32_t left = b.Left, top = b.Top, right = b.Right, bottom = b.Bottom - 1;
  int32_t notch = 20;
  // Mirroring swaps the corners, so the notch is cut into the bottom edge instead of the top: for
  // a body from 0 to 100, the notch runs 0..20 unmirrored and 99..79 mirrored.
  if (Mirrored) {
    std::swap(left, right);
    std::swap(top, bottom);
    notch = -20;
  }
  const int32_t c = (b.Left + b.Right) / 2;
  canvas.Polygon({TPoint{left, top}, TPoint{c - 20, top}, TPoint{c - 20, top + notch},
                  TPoint{c + 20, top + notch}, TPoint{c + 20, top}, TPoint{right, top},
                  TPoint{right, bottom}, TPoint{left, bottom}});
  canvas.Brush.Style = bsClear;
  DrawBodyText(canvas, Label, BlackAndWhite ? clBlack : clWhite);
  if (!Prefix.isEmpty()) {
    // The prefix and number, for example "MCR5", capped at 20 characters and centred 30 units
    // above the body's bottom.
    const QString designation = (Prefix + QString::number(Number)).left(20);
    canvas.Font.Name = QStringLiteral("ARIAL");
    canvas.Font.Height = 26;
    canvas.Font.Style = fsItalic;
    canvas.Font.Orientation = 0;
    canvas.Font.Color = BlackAndWhite ? clBlack : clSilver;
    canvas.TextOut(b.Left + (b.Width() - canvas.TextWidth(designation)) / 2, b.Bottom - 30,
                   designation);
  }
  // The cycle only asks for a repaint; the markers are drawn here.
  if (ShowState) DrawPinStates(canvas);
}

namespace {

// An index past the end of the driver list gives null, so a list shorter than the pins is allowed.
TBauteilPin* DriverAt(const std::vector<TBauteilPin*>& drivers, int32_t i) {
  return i < int32_t(drivers.size()) ? drivers[i] : nullptr;
}

}  // namespace

void TMakro::DrawPinStates(TCanvas& canvas) {
  for (int32_t i = 0; i < Inputs.Count(); ++i) {
    TBauteilPin* d = DriverAt(InputDrivers, i);
    // While a run is on, an input with no driver counts as high; an output with no driver counts
    // as low. The threshold is 2.5.
    const bool high = SimRunning && (!d || d->Value >= 2.5L);
    DrawStateMarker(canvas, Inputs[i], true, high);
  }
  for (int32_t j = 0; j < Outputs.Count(); ++j) {
    TBauteilPin* d = DriverAt(OutputDrivers, j);
    const bool high = SimRunning && d && d->Value >= 2.5L;
    DrawStateMarker(canvas, Outputs[j], false, high);
  }
}

void TMakro::DrawStateMarker(TCanvas& canvas, TBauteilPin& pin, bool isInput, bool high) {
  const bool lit = high && SimRunning;
  canvas.Pen = TPen{lit ? clGray : clBlack, 1, psSolid};
  canvas.Brush = TBrush{lit ? clLime : clSilver, bsSolid};
  // Unmirrored, input markers sit on the left edge and output markers on the right; mirroring
  // swaps the edges and turns the triangle, because d changes sign.
  const int32_t x = isInput == Mirrored ? BodyRect.Right : BodyRect.Left;
  const int32_t d = Mirrored ? -7 : 7;
  canvas.Polygon({TPoint{x - d, pin.Y() - d}, TPoint{x + d, pin.Y()}, TPoint{x - d, pin.Y() + d}});
}

void TMakro::DrawPinLines(TCanvas& canvas) {
  auto line = [&](TBauteilPin& pin, TBauteilPin* driver, bool toRight) {
    // With no driver the line shows high; unlike the markers, this colour does not depend on
    // SimRunning.
    const bool high = !driver || driver->Value >= 2.5L;
    canvas.Pen = TPen{high ? clRed : clBlack, 3, psSolid};
    canvas.MoveTo(pin.X(), pin.Y());
    canvas.LineTo(pin.X() + (toRight ? 40 : -40), pin.Y());
  };
  for (int32_t i = 0; i < Inputs.Count(); ++i)
    line(Inputs[i], DriverAt(InputDrivers, i), !Mirrored);
  for (int32_t j = 0; j < Outputs.Count(); ++j)
    line(Outputs[j], DriverAt(OutputDrivers, j), Mirrored);
}

// ---- TBTPin ----

void TBTPin::Create() { CreatePoint(QStringLiteral("Pin"), 18520); }

TBTPin::~TBTPin() = default;

QString TBTPin::GetTypeCaption() { return Lang3("Pin (Makros)", "Macro pin", "Broche macro"); }

// A macro pin does no work of its own in a simulation step.
void TBTPin::Step() {}

void TBTPin::SetInputCount(int32_t n) { TGrundBT::SetInputCount(n); }

void TBTPin::NameOutputPins() {}

// Macro pins draw no state markers.
void TBTPin::DrawStateMarkers(TCanvas&) {}

QString TBTPin::GetHint() {
  QString hint = TGrundBT::GetHint();
  // The label is added on a line of its own only when it is set.
  if (!Label.isEmpty()) hint += QLatin1Char('\r') + Label;
  return hint;
}

int32_t TBTPin::EditProperties() {
  const int32_t result = EditLabel(*this, Label, MaxLabelLength);
  // OnLabelChanged runs after every dialog; the sheet's PinLabelChanged uses it to pass the label
  // on to the owning macro.
  if (OnLabelChanged) OnLabelChanged(this);
  return result;
}

void TBTPin::WriteData(TStream& stream, TWriter& writer) {
  TGrundBT::WriteData(stream, writer);
  writer.WriteString(Label);
}

void TBTPin::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TGrundBT::ReadData(stream, reader, fileVersion);
  Label = reader.ReadString().left(MaxLabelLength);
}

void TBTPin::Paint(TCanvas& canvas) {
  TGrundBT::Paint(canvas);
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = 26;
  canvas.Font.Style = 0;
  canvas.Font.Orientation = 0;
  canvas.Font.Color = Selected ? clRed : DrawColor;
  canvas.Brush.Style = bsClear;
  const int32_t cx = (BodyRect.Left + BodyRect.Right) / 2;
  const int32_t cy = (BodyRect.Top + BodyRect.Bottom) / 2;
  // The label is centred horizontally, with its top 24 units above the body's centre.
  canvas.TextOut(cx - canvas.TextWidth(Label) / 2, cy - 24, Label);
}

// ---- the sheet's macro operations ----

int32_t TPlatine::CountMacroPins() const {
  // Counts only objects that KindCast accepts as macro pins.
  int32_t n = 0;
  for (auto& o : Objects)
    if (KindCast<TBTPin>(o.get())) ++n;
  return n;
}

// Returns the first macro pin carrying the number; a null sheet, or no such pin, gives null.
TBTPin* TPlatine::FindMacroPin(TPlatine* sheet, int32_t number) {
  if (!sheet) return nullptr;
  for (auto& o : sheet->Objects)
    if (auto* pin = KindCast<TBTPin>(o.get()); pin && pin->Number == number) return pin;
  return nullptr;
}

QString TPlatine::GetMacroPinLabel(int32_t number) const {
  // FindMacroPin takes a non-const sheet but only reads it here.
  TBTPin* pin = FindMacroPin(const_cast<TPlatine*>(this), number);
  return pin ? pin->Label : QString();
}

// Repaints the pin, then renames pin `Number` of the macro that owns this sheet; a top sheet has
// no owner, so only the repaint happens.
void TPlatine::PinLabelChanged(TBTPin* pin) {
  InvalidateComponent(pin);
  if (OwnerMacro) OwnerMacro->SetPinName(pin->Number, pin->Label);
}

// The top sheet has depth 0, and each macro level adds one.
int32_t TPlatine::Depth() const {
  int32_t depth = 0;
  for (const TPlatine* s = ParentSheet; s; s = s->ParentSheet) ++depth;
  return depth;
}

// The new sheet starts hidden, links back to this sheet and its macro, and shares this sheet's top
// sheet, palette, clipboard stream and every event handler, so edits inside a macro report to the
// same listeners.
std::unique_ptr<TPlatine> TPlatine::CreateSubSheet(TMakro* macro) {
  auto sheet = std::make_unique<TPlatine>();
  sheet->hide();
  sheet->ParentSheet = this;
  sheet->OwnerMacro = macro;
  sheet->TopSheet = TopSheet;
  sheet->Palette = Palette;
  sheet->ClipboardStream = ClipboardStream;
  sheet->OnChange = OnChange;
  sheet->OnPopupRequest = OnPopupRequest;
  sheet->OnModeChange = OnModeChange;
  sheet->OnNeuesBauteil = OnNeuesBauteil;
  sheet->OnEntferneBauteil = OnEntferneBauteil;
  sheet->OnWriteFPDaten = OnWriteFPDaten;
  sheet->OnNeuesMakro = OnNeuesMakro;
  sheet->OnElementsRead = OnElementsRead;
  sheet->OnAktTools = OnAktTools;
  sheet->OnHint = OnHint;
  return sheet;
}
