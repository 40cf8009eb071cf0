/*
 * Implements the shared behaviour of library components on top of TGrundBT. Every class-specific
 * value comes from the TLibraryInfo reference given at construction, so that record must outlive
 * the object. Create copies counts and flags from it, pin naming and drawing read it when they
 * run, and ReadData checks the loaded pin counts against it. The dialog helpers are meant to be
 * used as OpenDialog, then the caller's rows, then RunDialog.
 */
#include "core/library_component.h"

#include <vector>

#include "core/globals.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

QString PinName(const TPinNames& names, int32_t i) {
  // A negative i wraps to a huge size_t and fails the bound check; it, an index past six and a
  // nullptr entry all give an empty name.
  return size_t(i) < names.size() && names[size_t(i)] ? QString::fromUtf8(names[size_t(i)])
                                                       : QString();
}

}  // namespace

void TBTLibrary::Create() {
  // The base runs first; the counts, prefix and flags below then come from the info.
  TGrundBT::Create();
  SetInputCount(FInfo.InputCount);
  SetOutputCount(FInfo.OutputCount);
  FrontClassName().clear();
  Prefix = FInfo.Prefix.Text();
  Editable = FInfo.Editable;
  TimeDriven = FInfo.TimeDriven;
  HelpContext = FInfo.HelpContext;
}

QString TBTLibrary::GetTypeCaption() { return FInfo.Caption.Text(); }

void TBTLibrary::NameInputPins() {
  for (int32_t i = 0; i < Inputs.Count(); ++i) Inputs[i].SetName(PinName(FInfo.InputNames, i));
}

void TBTLibrary::NameOutputPins() {
  for (int32_t i = 0; i < Outputs.Count(); ++i)
    Outputs[i].SetName(PinName(FInfo.OutputNames, i));
}

void TBTLibrary::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TGrundBT::ReadData(stream, reader, fileVersion);
  // An info with two inputs rejects a record that leaves InputCount at three.
  if (!PinCountsValid()) throw EReadError();
}

bool TBTLibrary::PinCountsValid() const {
  return InputCount == FInfo.InputCount && OutputCount == FInfo.OutputCount;
}

QString TBTLibrary::StateSection(const QString& levelPath) const {
  // Given levelPath "Main", prefix "AND" and Number 3, the result is "Main.AND3".
  return levelPath + QLatin1Char('.') + Prefix + QString::number(Number);
}

TColor TBTLibrary::LineColor() const { return Selected ? clRed : DrawColor; }

TPropScrollbox& TBTLibrary::OpenDialog(const QString& title) {
  Default_Dlg->setWindowTitle(title);
  Default_Dlg->HelpContext = HelpContext;
  return *Default_Dlg->Props;
}

int32_t TBTLibrary::RunDialog(bool designRows) {
  // Added after the rows the caller put into the scrollbox, so the design rows come last.
  if (designRows) Default_Dlg->Props->AddOptionsSection(UserText(), RuntimeAdjustable);
  return Default_Dlg->exec();
}

void TBTLibrary::DrawLines(TCanvas& canvas, std::initializer_list<TPoint> points) {
  // A copy, because the elements of an initializer_list are const; only the copy is shifted to the
  // body centre.
  std::vector<TPoint> moved(points);
  for (TPoint& p : moved) {
    p.X += CentreX();
    p.Y += CentreY();
  }
  canvas.Polyline(moved);
}

void TBTLibrary::DrawText(TCanvas& canvas, int32_t height, int32_t dx, int32_t dy,
                          const QString& text, TColor color) {
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = height;
  // Style 0 clears bold, italic and the other styles that an earlier draw may have left on the
  // shared canvas.
  canvas.Font.Style = 0;
  canvas.Font.Color = color;
  canvas.TextOut(CentreX() + dx, CentreY() + dy, text);
}

void TBTLibrary::DrawInfoBodyText(TCanvas& canvas, TColor color) {
  if (FInfo.BodyText) DrawBodyText(canvas, FInfo.BodyText.Text(), color);
}
