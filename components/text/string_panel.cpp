/*
 * Implements the text components tied to a front panel. $Format turns its analog input into text
 * through its stored TFormat. $Edit passes the text set in its panel element to its output.
 * $Display shows its input text in its panel element. Edit and Display reach the element through
 * FElement and do nothing when it is null.
 */
#include "components/text/string_panel.h"

#include "core/class_registry.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "panel/inputs/entries.h"
#include "panel_instruments/numeric_displays.h"
#include "platform/canvas.h"

namespace {

constexpr TLibraryInfo kFormatInfo{.Caption = {"$Format", "$Format", "$Format"},
                                   .Prefix = {"$FMT", "$FMT", "$FMT"},
                                   .InputCount = 1,
                                   .InputNames = {"V"},
                                   .OutputCount = 1,
                                   .OutputNames = {"$"},
                                   .HelpContext = TBTText::TextHelpContext,
                                   .Editable = true};
constexpr TLibraryInfo kEditInfo{.Caption = {"$Eingabe", "$Edit", "$Entrée"},
                                 .Prefix = {"$EDT", "$EDT", "$EDT"},
                                 .InputCount = 0,
                                 .InputNames = {},
                                 .OutputCount = 1,
                                 .OutputNames = {"$"},
                                 .HelpContext = 18180,
                                 .FrontClass = "TFP_Str_Edit"};
constexpr TLibraryInfo kDisplayInfo{.Caption = {"$Display", "$Display", "$Afficheur"},
                                    .Prefix = {"$DSP", "$DSP", "$DSP"},
                                    .InputCount = 1,
                                    .InputNames = {"$"},
                                    .OutputCount = 0,
                                    .OutputNames = {},
                                    .HelpContext = 18042,
                                    .FrontClass = "TTDisplay"};

}  // namespace

// ---- number format ----

TBTStrFormat::TBTStrFormat() : TBTStoredFields(kFormatInfo, "FMT") {}

void TBTStrFormat::Compute() {
  enum : int32_t { InValue };
  // The analog input is narrowed to double because FormatValue takes a double.
  SetOutputString(OutResult, Format.FormatValue(double(GetAnalogInput(InValue))));
}

int32_t TBTStrFormat::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  // The dialog edits a copy, and the copy is assigned back after the dialog closes.
  TFormat format = Format;
  props.AddFormatProp(Translate(QStringLiteral("Format")), format);
  const int32_t result = RunDialog(true);
  Format = format;
  Invalidate();
  return result;
}

// ---- text field ----

TBTStrEdit::TBTStrEdit() : TBTFrontOf(kEditInfo) {}

void TBTStrEdit::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  // Draws the "$EDT" label on top of the base symbol, offset from the symbol's origin.
  DrawText(canvas, 38, -35, -24, QStringLiteral("$EDT"), LineColor());
}

void TBTStrEdit::SimStart() {
  TBTFront::SimStart();
  // Without a panel element nothing is bound, and the output is never written during the run.
  if (!FElement) return;
  enum : int32_t { OutText };
  // Every value set in the element is copied to the output when it is set, so Step has nothing to
  // do.
  BindElementEvent(FElement->OnSetWert,
                   [this](TFP_Element*) { SetOutputString(OutText, FElement->GetWert()); });
  FElement->AcceptInput();
}

// ---- text display ----

TBTStrDisplay::TBTStrDisplay() : TBTFrontOf(kDisplayInfo) {}

void TBTStrDisplay::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  // A selected symbol draws both its frame and its fill in red.
  const TColor frame = Selected ? clRed : DrawColor;
  canvas.Pen.Width = 2;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Color = frame;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = Selected ? clRed : TColor(0x808080);
  // The box is 70 wide and 38 high, running from 32 above the centre to 6 below it.
  canvas.Rectangle(CentreX() - 35, CentreY() - 32, CentreX() + 35, CentreY() + 6);
  canvas.Pen.Width = 1;
  // Clearing the brush lets the label be drawn without a background over the box.
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = 25;
  canvas.Font.Style = fsBold;
  canvas.Font.Color = 0xC0C0C0;
  canvas.TextOut(CentreX() - 23, CentreY() - 26, QStringLiteral("$STR"));
}

void TBTStrDisplay::SimStart() {
  TBTFront::SimStart();
  // "$String" stays in the element until the first step writes the input text.
  if (FElement) FElement->SetNDUserText(QStringLiteral("$String"));
}

void TBTStrDisplay::Step() {
  enum : int32_t { InText };
  if (!FElement) return;
  const QString text = GetInputString(InText);
  // The element is updated only when the text differs from the shown one, so an unchanged input
  // causes no redraw request.
  if (text != FElement->NDUserText) FElement->SetNDUserText(text);
}

void RegisterStringPanelClasses() {
  KAL_REGISTER_BAUTEIL(TBTStrFormat);
  KAL_REGISTER_BAUTEIL(TBTStrEdit);
  KAL_REGISTER_BAUTEIL(TBTStrDisplay);
}
