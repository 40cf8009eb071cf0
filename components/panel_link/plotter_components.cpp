/*
 * Three recording components, each driving its own front element from its inputs. The X-Y recorder
 * adds a point on a falling "|Add" edge and clears on a falling "|RST" edge. The pen plotter hands
 * all fourteen inputs to its element every cycle. The value table logs one row of channel values
 * per falling "|Add" edge while "/RST" is high. Each keeps the previous levels of its edge inputs,
 * reset at run start. The display tick and run stop pass the newly recorded data on to the element
 * for showing.
 */
#include "components/panel_link/plotter_components.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/class_registry.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/clock.h"

namespace {

const TLibraryInfo kXyInfo{
    .Caption = {"X/Y-Schreiber", "X/Y plotter", "Plotteur X/Y"},
    .Prefix = {"XY", "XY", "XY"},
    .InputCount = 4,
    .InputNames = {"Xin", "Yin", "|Add", "|RST"},
    .HelpContext = 18070,
    .TimeDriven = true,
    .FrontClass = "TFPXY"};

// The fourteen pen-plotter inputs get their names from NameInputPins, in the pX..pReset order
// below.
const TLibraryInfo kPlotterInfo{
    .Caption = {"Stiftplotter", "Pen plotter", "Plotteur"},
    .Prefix = {"PLOT", "PLOT", "PLOT"},
    .InputCount = 14,
    .HelpContext = 18081,
    .TimeDriven = true,
    .FrontClass = "TStiftplotter"};

// A table starts with three inputs: one channel, "|Add" and "/RST". EditProperties changes the
// channel count and with it the input count.
const TLibraryInfo kTableInfo{
    .Caption = {"Tabelle", "Table", "Table"},
    .Prefix = {"TAB", "TAB", "TAB"},
    .InputCount = 3,
    .InputNames = {"E1", "|Add", "/RST"},
    .HelpContext = 18060,
    .Editable = true,
    .TimeDriven = true,
    .FrontClass = "TTabelle"};  // the display tick shows the logged rows

// Input indices of the X-Y recorder, matching the names in kXyInfo.
enum : int32_t { kXin = 0, kYin = 1, kAdd = 2, kRst = 3 };

// "X/Y" in height 40 over the body centre.
void DrawXyText(TBTLibrary& c, TCanvas& canvas, TColor color) {
  c.DrawText(canvas, 40, -30, -30, QStringLiteral("X/Y"), color);
}

// value / 5 x 255 limited to 0..high and rounded half to even; not a number gives 0.
uint8_t ScaledByte(Extended value, int32_t high) {
  // For example, 2.5 gives 127.5, which rounds to 128, and 6 gives 306, which is limited to high.
  // NaN fails the >= test and gives 0.
  const Extended c = value / 5 * 255;
  if (!(c >= 0)) return 0;
  return uint8_t(std::rint(std::min<Extended>(c, high)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// X-Y recorder

TBTXY::TBTXY() : TBTFrontOf(kXyInfo) {}

bool TBTXY::PinCountsValid() const {
  // Three inputs are accepted so records without the reset pin still load; ReadData then adds the
  // fourth.
  return (InputCount == 3 || InputCount == 4) && OutputCount == 0;
}

void TBTXY::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTFront::ReadData(stream, reader, fileVersion);
  if (InputCount == 3) SetInputCount(4);
  NameInputPins();
}

void TBTXY::NameInputPins() {
  static constexpr const char* kNames[] = {"Xin", "Yin", "|Add", "|RST"};
  for (int32_t i = 0; i < Inputs.Count() && i < 4; ++i) Inputs[i].SetName(kNames[i]);
}

void TBTXY::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  DrawXyText(*this, canvas, LineColor());
}

void TBTXY::SetUpElement(TFPXY& element) {
  BindElementEvent(element.OnAdd, [this](TFPXY&, uint8_t) { AddPoint(); });
}

void TBTXY::SimStart() {
  TBTFront::SimStart();
  FLastAdd = false;
  FLastRst = false;
}

void TBTXY::AddPoint() {
  if (FElement) FElement->SetPoint(double(GetAnalogInput(kXin)), double(GetAnalogInput(kYin)));
}

void TBTXY::Step() {
  const bool add = GetDigitalInput(kAdd), rst = GetDigitalInput(kRst);
  // The reset edge is handled before the add edge, so when both fall in one cycle the plot is
  // cleared first and the new point stays.
  if (FLastRst && !rst && FElement) FElement->ClearPlot();
  if (FLastAdd && !add) AddPoint();
  FLastAdd = add;
  FLastRst = rst;
}

void TBTXY::SimStop() {
  TBTFront::SimStop();
  if (FElement) FElement->DrawNewPoints();
}

void TBTXY::TimerTick() {
  if (!FElement) return;
  FElement->DrawNewPoints();
  FElement->MovePenMarker(double(GetAnalogInput(kXin)), double(GetAnalogInput(kYin)));
}

// ---------------------------------------------------------------------------------------------
// Pen plotter

namespace {
// Input indices of the pen plotter, in the same order as the names in NameInputPins.
enum : int32_t {
  pX, pY, pOX, pOY, pRX, pRY, pDown, pWidth, pRed, pGreen, pBlue, pFade, pMarker, pReset
};
}  // namespace

TBTStiftplotter::TBTStiftplotter() : TBTFrontOf(kPlotterInfo) {}

void TBTStiftplotter::NameInputPins() {
  static constexpr const char* kNames[] = {"X",  "Y", "OX", "OY", "RX",  "RY",  "D/U",
                                           "PW", "R", "G",  "B",  "FAD", "CRS", "|RST"};
  for (int32_t i = 0; i < Inputs.Count() && i < 14; ++i) Inputs[i].SetName(kNames[i]);
}

void TBTStiftplotter::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  const TColor c = LineColor();
  DrawXyText(*this, canvas, c);
  canvas.Pen = TPen{c, 1, psSolid};
  canvas.Brush = TBrush{c, bsClear};
  const int32_t x = CentreX() + 12, y = CentreY() + 20;
  canvas.Ellipse(x - 6, y - 6, x + 6, y + 6);
}

void TBTStiftplotter::SimStart() {
  TBTFront::SimStart();
  // With FLastRst set, a "|RST" input that is low in the first cycle counts as a falling edge and
  // clears the paper once more.
  FLastRst = true;
  if (!FElement) return;
  TStiftplotter& e = *FElement;
  e.PenX = 0;
  e.PenY = 0;
  e.PenDown = false;
  e.MovePen();
  e.ClearPaper();
}

void TBTStiftplotter::Step() {
  const bool rst = GetDigitalInput(pReset);
  if (FElement) {
    const Extended ox = GetAnalogInput(pOX), oy = GetAnalogInput(pOY);
    Extended rx = GetAnalogInput(pRX), ry = GetAnalogInput(pRY);
    // A zero range input is taken as 1, so an axis span never collapses to a single point.
    if (rx == 0) rx = 1;
    if (ry == 0) ry = 1;
    const Extended width = GetAnalogInput(pWidth);
    // The pen width is the input rounded and limited to 0..50; a negative or NaN input gives 0.
    const uint8_t pen = width >= 0 ? uint8_t(std::rint(std::min<Extended>(width, 50))) : 0;
    // Each axis spans plus or minus 10 times its range input, shifted down by its offset: rx 2 and
    // ox 1 give X from -21 to 19. Colour inputs of 0..5 map to 0..255, and the fade input maps to
    // at most 254.
    FElement->SetPenState(GetAnalogInput(pX), GetAnalogInput(pY), -10 * rx - ox, 10 * rx - ox,
                          -10 * ry - oy, 10 * ry - oy, GetDigitalInput(pDown),
                          ScaledByte(GetAnalogInput(pRed), 255),
                          ScaledByte(GetAnalogInput(pGreen), 255),
                          ScaledByte(GetAnalogInput(pBlue), 255), pen,
                          ScaledByte(GetAnalogInput(pFade), 254), GetDigitalInput(pMarker));
    FElement->MovePen();
    if (FLastRst && !rst) FElement->ClearPaper();
  }
  FLastRst = rst;
}

void TBTStiftplotter::TimerTick() {
  if (FElement) FElement->FadeTick();
}

// ---------------------------------------------------------------------------------------------
// Value table

TBTTabelle::TBTTabelle() : TBTFrontOf(kTableInfo) {}

bool TBTTabelle::PinCountsValid() const {
  return InputCount >= 3 && InputCount <= kTableMaxChannels + 2 && OutputCount == 0;
}

void TBTTabelle::NameInputPins() {
  // Here k = InputCount - 2. With five inputs, pins 0..2 become E1..E3, pin 3 becomes "|Add" and
  // pin 4 becomes "/RST".
  const int32_t k = Channels();
  for (int32_t i = 0; i < k && i < Inputs.Count(); ++i)
    Inputs[i].SetName(QStringLiteral("E%1").arg(i + 1));
  if (k >= 0 && k + 1 < Inputs.Count()) {
    Inputs[k].SetName(QStringLiteral("|Add"));
    Inputs[k + 1].SetName(QStringLiteral("/RST"));
  }
}

void TBTTabelle::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  // A table symbol: a frame, its header line and two column lines.
  const int32_t x = CentreX(), y = CentreY();
  canvas.Pen = TPen{LineColor(), 1, psSolid};
  canvas.Brush = TBrush{clWhite, bsClear};
  canvas.Rectangle(x - 20, y - 15, x + 20, y + 15);
  DrawLines(canvas, {{-20, -8}, {20, -8}});
  DrawLines(canvas, {{-7, -15}, {-7, 15}});
  DrawLines(canvas, {{7, -15}, {7, 15}});
}

int32_t TBTTabelle::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  QStringList counts;
  for (int32_t i = 1; i <= kTableMaxChannels; ++i) counts << QString::number(i);
  // The combo works with a 0-based index, so a table of 4 channels starts at index 3.
  int32_t index = (FElement ? FElement->Kanal : Channels()) - 1;
  props.AddComboProp(Translate(QStringLiteral("Kanäle")), index, 64, counts);
  const int32_t result = RunDialog(false);
  // The chosen index is turned back into a count and clamped to 1..kTableMaxChannels. Index 3
  // gives 4 channels and, below, 6 inputs.
  const int16_t k = int16_t(std::clamp(index + 1, 1, kTableMaxChannels));
  if (FElement) FElement->SetKanal(k);
  // With an element, its own channel count (which SetKanal may have set differently) decides the
  // pin count. Inputs are resized and renamed only when the count differs.
  if (FElement ? FElement->Kanal + 2 != InputCount : k + 2 != InputCount) {
    SetInputCount((FElement ? FElement->Kanal : k) + 2);
    NameInputPins();
  }
  return result;
}

void TBTTabelle::SetUpElement(TTabelle& element) {
  BindElementEvent(element.OnAdd, [this](TTabelle&) { AddRow(); });
}

void TBTTabelle::SimStart() {
  TBTFront::SimStart();
  FLastAdd = false;
  if (!FElement) return;
  FElement->ClearTable();
  FElement->Grid.Reserve();
}

void TBTTabelle::SimStop() {
  if (FElement) FElement->Grid.ShowLoggedRows();
}

void TBTTabelle::TimerTick() {
  if (FElement) FElement->Grid.ShowLoggedRows();
}

void TBTTabelle::Step() {
  const int32_t k = Channels();
  // The control pins sit right after the channel pins, at k and k+1.
  const bool add = GetDigitalInput(k), rst = GetDigitalInput(k + 1);
  // While "/RST" is low the table is cleared every cycle and no rows are added. Rows are logged on
  // falling "|Add" edges only while "/RST" is high.
  if (!rst) {
    if (FElement) FElement->ClearTable();
  } else if (FLastAdd && !add) {
    AddRow();
  }
  FLastAdd = add;
}

void TBTTabelle::AddRow() {
  if (!FElement) return;
  TTabelle& e = *FElement;
  // Takes the smaller of the element's and the pins' channel counts, so neither a missing pin nor
  // a missing column is read.
  const int32_t k = std::min<int32_t>(e.Kanal, Channels());
  TLoggedRow* row = e.Grid.LogRow(k, Now());
  // Null when the table can take no more rows.
  if (!row) return;
  for (int32_t c = 0; c < k; ++c) {
    // Columns flagged unformatted take the input's text; all other columns take the analog value
    // as a number.
    if (e.Formats[size_t(c)].Flags & ffUnformatted) e.Grid.LogText(*row, c, GetInputString(c));
    else row->Numbers[size_t(c)] = double(GetAnalogInput(c));
  }
}

void RegisterPlotterComponentClasses() {
  KAL_REGISTER_BAUTEIL(TBTXY);
  KAL_REGISTER_BAUTEIL(TBTStiftplotter);
  KAL_REGISTER_BAUTEIL(TBTTabelle);
}
