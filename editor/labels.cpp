/*
 * Implements a connection-point base, the jump built on it, and the free text object of a circuit
 * sheet, plus the sheet's list of its jumps. A connection point has one unnamed input, no outputs
 * and no front-panel element. On each step a jump copies its input's string, and it draws as an
 * arrow-shaped pentagon with its name inside. TText is a movable label whose box is measured in
 * Paint and then used by GetBounds and HitTest. It stores its font, position and text in a fixed
 * binary layout.
 */
#include "editor/labels.h"

#include <cstdlib>

#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "editor/sheet.h"
#include "platform/colors.h"

// ---- TBTConnectionPoint ----

void TBTConnectionPoint::CreatePoint(const QString& prefix, int32_t helpContext) {
  TGrundBT::Create();
  SetInputCount(1);
  SetOutputCount(0);
  SetFrontElement(nullptr);
  Prefix = prefix;
  // Editable, so the configuration tree lists the point and a double click there opens
  // EditProperties.
  Editable = true;
  HelpContext = helpContext;
}

void TBTConnectionPoint::NameInputPins() {
  // Leaves the single input without a name; the check covers a point that has no inputs.
  if (Inputs.Count() > 0) Inputs[0].SetName(QString());
}

// ---- TBTJump ----

void TBTJump::Create() { CreatePoint(QStringLiteral("JMP"), 18532); }

QString TBTJump::GetTypeCaption() { return Translate(QStringLiteral("Sprung")); }

// On each step the jump copies its input's value as a string into JumpText.
void TBTJump::Step() { JumpText = GetInputString(0); }

TRect TBTJump::GetBounds() {
  TRect r = TIOBauteil::GetBounds();
  // Shrinks the box by 20 at the top and the bottom, the same insets the polygon in Paint uses
  // within BodyRect.
  r.Top += 20;
  r.Bottom -= 20;
  return r;
}

int32_t TBTJump::EditProperties() {
  QString name = GetUserText();
  Default_Dlg->setWindowTitle(Translate(QStringLiteral("Sprung")));
  Default_Dlg->HelpContext = HelpContext;
  Default_Dlg->Props->AddEditProp(Translate(QStringLiteral("Name")), name, 80, MaxNameLength);
  const int32_t result = Default_Dlg->exec();
  // The name is written back only when the dialog returns 1; any other result leaves the text
  // unchanged.
  if (result == 1) SetUserText(name);
  return result;
}

void TBTJump::Paint(TCanvas& canvas) {
  if (Inputs.Count() > 0) DrawPin(canvas, Inputs[0], true);
  canvas.Brush = TBrush{BlackAndWhite ? clWhite : BodyColor, bsSolid};
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = 25;
  canvas.Font.Style = 0;
  canvas.Font.Color = clBlack;
  canvas.Pen = TPen{Selected ? clRed : DrawColor, 3, psSolid};
  const TRect& b = BodyRect;
  const int32_t cy = (b.Top + b.Bottom) / 2;
  // Mirroring reflects x about the body's centre, so x(b.Left) is b.Right and the tip points left.
  auto x = [&](int32_t v) { return Mirrored ? b.Left + b.Right - v : v; };
  canvas.Polygon({TPoint{x(b.Left), b.Top + 20}, TPoint{x(b.Right - 15), b.Top + 20},
                  TPoint{x(b.Right), cy}, TPoint{x(b.Right - 15), b.Bottom - 20},
                  TPoint{x(b.Left), b.Bottom - 20}});
  const QString name = GetUserText();
  // Centres the name in the rectangular part, which is 15 pixels narrower than the body and sits
  // on the left unless mirrored. A body from 0 to 115 gives a centre of 50 unmirrored and 65
  // mirrored.
  const int32_t centre =
      Mirrored ? b.Left + (b.Width() + 15) / 2 : b.Left + (b.Width() - 15) / 2;
  canvas.Brush.Style = bsClear;
  canvas.TextOut(centre - canvas.TextWidth(name) / 2, cy - 12, name);
}

// ---- TText ----

void TText::Create() {
  TBauteil::Create();
  X = 0;
  Y = 0;
  Text = QStringLiteral("Text");
  Font = TFont{};
  Font.Name = QStringLiteral("Arial");
  Font.SetSize(20);
  Font.Style = 0;
  Font.Color = clBlack;
  BoxWidth = 200;
  BoxHeight = 200;
  Editable = true;
  HelpContext = 9000;
}

TText::~TText() = default;

void TText::Paint(TCanvas& canvas) {
  canvas.Font = Font;
  canvas.Font.Orientation = 0;
  canvas.Brush.Style = bsClear;
  // Paint sets the box to the text's width plus 30 and the text's height. GetBounds and HitTest
  // therefore fit the text only after a paint; before the first paint the box is 200 by 200.
  BoxWidth = int16_t(canvas.TextWidth(Text) + 30);
  BoxHeight = int16_t(canvas.TextHeight(Text));
  if (Selected) {
    canvas.Pen = TPen{clRed, 2, psSolid};
    canvas.Rectangle(X + 2, Y + 2, X + BoxWidth - 2, Y + BoxHeight - 2);
    canvas.Font.Color = clRed;
  }
  canvas.TextOut(X + 10, Y, Text);
}

// The bounds are in logical units, so they are converted to device units before the point is
// tested.
bool TText::HitTest(TPoint p, TCanvas& canvas) { return canvas.LPtoDP(GetBounds()).Contains(p); }

// A text has no endpoints to drag, wherever the point is.
TPoint* TText::EndPointAt(TPoint, int32_t) { return nullptr; }

void TText::MoveBy(TPoint d) {
  X += d.X;
  Y += d.Y;
}

TRect TText::GetBounds() { return TRect{X, Y, X + BoxWidth, Y + BoxHeight}; }

void TText::WriteData(TStream& stream, TWriter& writer) {
  TBauteil::WriteData(stream, writer);
  // This field order is the file layout, and ReadData reads the same order: a font name of up to
  // 31 characters, the height, the low four style bits, the colour, X and Y as 16-bit values, then
  // the text.
  WriteRawShortString(writer, Font.Name, 31);
  WriteRawInt16(writer, int16_t(Font.Height));
  WriteRawUInt8(writer, Font.Style & 0x0F);
  WriteRawInt32(writer, int32_t(Font.Color));
  // X and Y are stored in 16 bits, so positions outside -32768 to 32767 do not keep their values.
  WriteRawInt16(writer, int16_t(X));
  WriteRawInt16(writer, int16_t(Y));
  WriteRawShortString(writer, Text, MaxTextLength);
}

void TText::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBauteil::ReadData(stream, reader, fileVersion);
  Font.Name = ReadRawShortString(reader, 31);
  Font.Height = ReadRawInt16(reader);
  Font.Style = ReadRawUInt8(reader) & 0x0F;
  Font.Color = TColor(ReadRawInt32(reader));
  X = ReadRawInt16(reader);
  Y = ReadRawInt16(reader);
  Text = ReadRawShortString(reader, MaxTextLength);
}

int32_t TText::EditProperties() {
  Default_Dlg->setWindowTitle(Translate(QStringLiteral("Text")));
  Default_Dlg->HelpContext = 0;
  TPropScrollbox* props = Default_Dlg->Props;
  props->AddEditProp(Translate(QStringLiteral("Text")), Text, 190, MaxTextLength);
  props->AddCaptionProp(Translate(QStringLiteral("Schriftart")));
  props->AddFontNameProp(Translate(QStringLiteral("Name")), Font);
  props->AddFontStyleProp(Translate(QStringLiteral("Stil")), Font);
  props->AddColorProp(Translate(QStringLiteral("Farbe")), Font.Color);
  // The dialog shows the height in logical units as the size.
  const int32_t height = std::abs(Font.Height);
  // Font.Height may be negative, so its magnitude goes to the dialog as the size; after exec the
  // size comes back as the height.
  Font.SetSize(height);
  const int32_t result = Default_Dlg->exec();
  Font.Height = Font.Size();
  // Cuts the text to MaxTextLength, the length WriteData stores.
  Text = Text.left(MaxTextLength);
  // Asks for a redraw whatever the dialog returned.
  if (OnNeuZeichnen) OnNeuZeichnen(this);
  return result;
}

QString TText::GetHint() {
  QString hint = QStringLiteral("Text");
  // Text "hello" gives Text, a carriage return, then "hello" in quotes.
  if (!Text.isEmpty()) hint += QStringLiteral("\r\"") + Text + QLatin1Char('"');
  return hint;
}

// ---- the sheet's jump list ----

void TPlatine::CollectJumps() {
  // Creates the list on first use and empties it on every call, so repeated calls never duplicate
  // jumps.
  if (!JumpList) JumpList = std::make_unique<std::vector<TBTJump*>>();
  JumpList->clear();
  for (auto& o : Objects)
    if (auto* jump = KindCast<TBTJump>(o.get())) JumpList->push_back(jump);
}
