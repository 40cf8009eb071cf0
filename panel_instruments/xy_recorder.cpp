/*
 * Plots y against x into a grid of slots, one per pixel column of the plot panel, spread evenly
 * over the x range. SetPoint stores a point in the slot nearest its x and keeps the graph's single
 * trace as pointers into the slot array, in slot order. DrawNewPoints then repaints only the span
 * changed since the last draw. ClearPlot rebuilds the slots whenever the width or the ranges
 * change. The ranges come from the property dialog, the record or a settings file, always through
 * SetRanges, which puts them in order; ApplyRanges shows them.
 */
#include "panel_instruments/xy_recorder.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/real48.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"
#include "panel/element_menu.h"
#include "platform/clock.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"

namespace {

constexpr int32_t kXYMarkerSize = 8;
constexpr TColor kMarkerColor = 0x00FFFF;
// The index of each entry is the hotkey's Aktion: 1 resets, 2 adds, 3 copies on press, and 4
// prints on release.
constexpr const char* kXYHotkeyActions[] = {" ---", "= RST", "= ADD", "= CPY", "= PRT"};
enum : int32_t { tagReset = 1, tagPrint = 2, tagClipboard = 3, tagProperties = 4 };

// Keys of the settings file section, shared by SaveSettings and LoadSettings.
const QString kYLow = QStringLiteral("yRangeLow"), kYHigh = QStringLiteral("yRangeHigh"),
              kYUnit = QStringLiteral("yRangeUnit"), kXLow = QStringLiteral("xRangeLow"),
              kXHigh = QStringLiteral("xRangeHigh"), kXUnit = QStringLiteral("xRangeUnit");

}  // namespace

// Leaves low below high. Equal bounds are widened by a ten-thousandth of their size (5..5 becomes
// 5..5.0005). Where that gives no width, as for 0..0, the range becomes low..low + 1.
void OrderRange(double& low, double& high) {
  if (low > high) std::swap(low, high);
  if (low != high) return;
  high = AsReal48(low + std::fabs(low) / 10000);
  if (!(high - low >= 1e-15)) high = AsReal48(low + 1);
}

TFPXY::TFPXY() {
  Graf = new TGraf(this);
  // The pen marker is an 8-pixel round child of the raster that lets mouse events pass through, so
  // it never takes a click from the plot.
  PenMarker = new QWidget(Graf->Raster);
  PenMarker->setAttribute(Qt::WA_TransparentForMouseEvents);
  PenMarker->resize(kXYMarkerSize, kXYMarkerSize);
  PenMarker->setMask(QRegion(0, 0, kXYMarkerSize, kXYMarkerSize, QRegion::Ellipse));
  PenMarker->setAutoFillBackground(true);
  QPalette palette = PenMarker->palette();
  palette.setColor(QPalette::Window, ToQColor(kMarkerColor));
  PenMarker->setPalette(palette);
  const QString separator = QStringLiteral("-");
  PopupMenu = new QMenu(this);
  AddMenuEntries(PopupMenu,
                 {{QStringLiteral("Reset"), tagReset},
                  {separator},
                  {Translate(QStringLiteral("Eigenschaften")) + "...", tagProperties},
                  {separator},
                  {Lang3("Drucken...", "Print...", "Imprimer..."), tagPrint},
                  {Lang3("Zwischenablage", "Clipboard", "Presse-papiers"), tagClipboard}},
                 [this](int32_t tag) { MenuClick(tag); });
}

TFPXY::~TFPXY() = default;

// The one trace added here is trace 0, which ClearPlot and SetPoint fill. The layout comes before
// ApplyRanges so that the graph has its size when it is drawn.
void TFPXY::Create() {
  TFP_Element::Create();
  SetBevelOuter(bvLowered);
  SetBevelWidth(1);
  SetBounds(Left(), Top(), 320, 192);
  setMinimumSize(115, 92);
  HintergrundFarbe = clWhite;
  SetDefaultHint({"XY-Schreiber", "XY-Plotter", "Plotteur-XY"});
  MakeTenHotkeys(*this, kXYHotkeyActions);

  TGraf& g = *Graf;
  g.OnZoomChanged = [] {};
  g.SetTimeMode(tmNone);
  g.Raster->ZoomRectDisabled = true;
  g.AddTrace()->Color = clRed;
  g.Inset = 0;
  g.Color = clSilver;
  g.SetBackColor(HintergrundFarbe);
  g.SetStartZeit(Now());
  g.PrintScale = 0.5;
  g.PrintZoom = 120;
  g.PrintCentered = true;
  g.PrinterIndex = -1;
  LayoutParts();
  ApplyRanges();
}

void TFPXY::SetHintergrundFarbe(TColor value) {
  TFP_Element::SetHintergrundFarbe(value);
  Graf->SetBackColor(HintergrundFarbe);
}

void TFPXY::LayoutParts() {
  const int32_t f = FrameWidth();
  // The graph fills the element inside its frame; the max keeps the size from going negative when
  // the element is smaller than two frame widths.
  Graf->setGeometry(f, f, std::max(0, width() - 2 * f), std::max(0, height() - 2 * f));
}

void TFPXY::resizeEvent(QResizeEvent* event) {
  LayoutParts();
  TFP_Element::resizeEvent(event);
}

void TFPXY::contextMenuEvent(QContextMenuEvent* event) { PopupMenu->popup(event->globalPos()); }

// Only stores the ordered ranges; nothing is shown until ApplyRanges, and the slots keep their old
// x values until ClearPlot.
void TFPXY::SetRanges(double xLow, double xHigh, double yLow, double yHigh) {
  OrderRange(xLow, xHigh);
  OrderRange(yLow, yHigh);
  XRangeLow = xLow;
  XRangeHigh = xHigh;
  YRangeLow = yLow;
  YRangeHigh = yHigh;
}

void TFPXY::ApplyRanges() {
  Graf->UnitLabel->setText(YUnit);
  Graf->UnitLabel->adjustSize();
  Graf->XLabel->setText(XUnit);
  Graf->XLabel->adjustSize();
  Graf->SetRange(XRangeLow, XRangeHigh, YRangeLow, YRangeHigh);
  Graf->RepaintPlot();
  Graf->RepaintXAxis();
  Graf->RepaintYAxis();
}

int32_t TFPXY::SlotCount() const { return Graf->PlotPanel->width(); }

// With x from 0 to 100 and a panel 200 pixels wide, slot i lies at x = i × 0.5.
double TFPXY::SlotX(int32_t i) const {
  return XRangeLow + (XRangeHigh - XRangeLow) / SlotCount() * i;
}

int32_t TFPXY::SlotIndex(double x) const {
  const int32_t n = SlotCount();
  // NaN compares false everywhere and is refused with the values outside the range.
  if (n <= 0 || !(x >= XRangeLow && x <= XRangeHigh) || !(XRangeHigh > XRangeLow)) return -1;
  // Within the range the quotient lies in 0 .. n; rint rounds half to even.
  return int32_t(std::rint((x - XRangeLow) / ((XRangeHigh - XRangeLow) / n)));
}

// Discards every point and builds empty slots for the current width, each with its x position. The
// plot is then drawn whole.
void TFPXY::ClearPlot() {
  const int32_t n = SlotCount();
  std::vector<const TGrafPoint*>& points = Graf->Traces[0]->Points;
  points.clear();  // it pointed into the old slots
  points.reserve(size_t(std::max(0, n)));  // a point added in the cycle allocates nothing
  Slots.assign(size_t(std::max(0, n)), TGrafPoint{});
  SlotSet.assign(Slots.size(), false);
  for (int32_t i = 0; i < n; ++i) Slots[size_t(i)].X = SlotX(i);
  Graf->Raster->ClearComments();
  FNewPoints = false;  // the whole plot is drawn again
  ApplyRanges();
}

void TFPXY::SetPoint(double x, double y) {
  // A changed panel width makes the slots stale, so all plotted points are dropped and the slots
  // rebuilt for the new width.
  if (Slots.size() != size_t(std::max(0, SlotCount()))) ClearPlot();
  const int32_t i = SlotIndex(x);
  if (i < 0 || size_t(i) >= Slots.size()) return;
  const size_t s = size_t(i);
  // The same y in a slot already set changes nothing and schedules no repaint.
  if (SlotSet[s] && Slots[s].Y == y) return;
  Slots[s] = {x, y};
  // The trace holds the set slots in slot order: a newly set slot joins it in its place, the
  // slots lying in one array.
  if (!SlotSet[s]) {
    SlotSet[s] = true;
    std::vector<const TGrafPoint*>& points = Graf->Traces[0]->Points;
    points.insert(std::lower_bound(points.begin(), points.end(), &Slots[s]), &Slots[s]);
  }
  // FNewFirst and FNewLast widen to cover every slot changed since the last DrawNewPoints; a first
  // change starts them afresh.
  FNewFirst = FNewPoints ? std::min(FNewFirst, s) : s;
  FNewLast = FNewPoints ? std::max(FNewLast, s) : s;
  FNewPoints = true;
}

void TFPXY::DrawNewPoints() {
  if (!FNewPoints) return;
  FNewPoints = false;
  // Only the segments out to the set neighbours of the first and the last new point change:
  // those neighbours were set before every new point, and each new point lies between them.
  size_t before = FNewFirst, after = FNewLast;
  while (before > 0 && !SlotSet[before - 1]) --before;
  while (after + 1 < Slots.size() && !SlotSet[after + 1]) ++after;
  // Without a set neighbour on one side, the repainted span reaches that end of the x range.
  const double left = before > 0 ? Slots[before - 1].X : XRangeLow;
  const double right = after + 1 < Slots.size() ? Slots[after + 1].X : XRangeHigh;
  Graf->Raster->RepaintSpan(left, right);
}

// The marker is hidden when the point lies outside the plot. Otherwise it is centred on the
// point's pixel, shifted 2 pixels right and down, and raised above the plot.
void TFPXY::MovePenMarker(double x, double y) {
  const int32_t px = Graf->Raster->XToPixel(x), py = Graf->Raster->YToPixel(y);
  if (px == kXPixelOutside || py == kYPixelOutside) {
    PenMarker->hide();
    return;
  }
  const int32_t w = PenMarker->width(), h = PenMarker->height();
  PenMarker->move(px - w / 2 + 2, py - h / 2 + 2);
  PenMarker->show();
  PenMarker->raise();
}

void TFPXY::ResetRunState() { ClearPlot(); }

void TFPXY::MenuClick(int32_t tag) {
  switch (tag) {
    case tagReset: ClearPlot(); break;
    case tagPrint: Graf->PrintPreview(); break;
    case tagClipboard: Graf->CopyToClipboard(); break;
    case tagProperties: EditProperties(); break;
    default: break;
  }
}

void TFPXY::HotkeyPressed(THotkey* hotkey) {
  switch (hotkey->Aktion) {
    case 1: ClearPlot(); break;
    case 2:
      // OnAdd gets the hotkey's Umschalt flag along with the element.
      if (OnAdd) OnAdd(*this, hotkey->Umschalt);
      break;
    case 3: Graf->CopyToClipboard(); break;
    default: break;
  }
}

void TFPXY::HotkeyReleased(THotkey* hotkey) {
  if (hotkey->Aktion == 4) Graf->PrintNow();
}

// ---------------------------------------------------------------------------------------------
// Property dialog, record and settings

int32_t TFPXY::EditProperties() {
  // The dialog edits texts, copies of the units and a copy of the chart colours; the element
  // changes only when the dialog is accepted.
  TElementDialog dialog(*this, 0);
  TPropScrollbox& props = dialog.Props();
  // Stored as six-byte reals; the plot shows a range as typed only when it rises.
  const TNumberLimits real48 = TNumberLimits::Of(TNumberLimits::TStored::Real48);
  std::array<QString, 4> texts = {real48.Shown(XRangeLow, u'.'), real48.Shown(XRangeHigh, u'.'),
                                  real48.Shown(YRangeLow, u'.'), real48.Shown(YRangeHigh, u'.')};
  QString xUnit = XUnit, yUnit = YUnit;
  TGrafColors chartColors = Graf->Colors();
  // The two range rows share their caption: messages name each by its heading.
  const QString range = Translate(QStringLiteral("Bereich"));
  const std::array<QString, 2> axes = {range + QStringLiteral(" X"), range + QStringLiteral(" Y")};
  QString* units[] = {&xUnit, &yUnit};
  for (size_t axis = 0; axis < axes.size(); ++axis) {
    props.AddCaptionProp(axes[axis]);
    TRangeProp* row = props.AddNumberRangeProp(range, texts[2 * axis], texts[2 * axis + 1], real48);
    row->Field = axes[axis];
    row->Usable = ChartShowsRange;
    props.AddEditProp(Translate(QStringLiteral("Einheit")), *units[axis], 64, 10);
  }
  AddGrafColorRows(dialog, chartColors);

  const int32_t result = dialog.RunWithHotkeys();
  // A cancelled dialog leaves ranges, units and colours untouched.
  if (!dialog.Accepted()) return result;
  std::array<double, 4> values{};
  // The typed texts are read with a dot as decimal sign and rounded to what a six-byte real holds,
  // as the record stores them.
  for (size_t i = 0; i < texts.size(); ++i) values[i] = AsReal48(double(DotStrToFloat(texts[i])));
  // Units are cut to the 10 characters the record can store.
  XUnit = xUnit.left(10);
  YUnit = yUnit.left(10);
  SetRanges(values[0], values[1], values[2], values[3]);
  Graf->SetColors(chartColors);
  // The slot x positions depend on the ranges, so the plot starts over.
  ClearPlot();
  return result;
}

// Field order: size, Y range and unit, X range and unit, chart colours, print settings.
// ReadFromStream reads them in this order.
void TFPXY::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  WriteRawSize(writer);
  WriteRawReal48(writer, YRangeLow);
  WriteRawReal48(writer, YRangeHigh);
  WriteRawShortString(writer, YUnit, 10);
  WriteRawReal48(writer, XRangeLow);
  WriteRawReal48(writer, XRangeHigh);
  WriteRawShortString(writer, XUnit, 10);
  const TGraf& g = *Graf;
  WriteGrafColors(writer, g.Colors());
  WriteGrafPrintSettings(writer, g);
}

void TFPXY::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // Everything is read before anything is applied, so a damaged record changes nothing.
  const QSize size = ReadRawSize(reader);
  const double yLow = ReadRawReal48(reader), yHigh = ReadRawReal48(reader);
  const QString yUnit = ReadRawShortString(reader, 10);
  const double xLow = ReadRawReal48(reader), xHigh = ReadRawReal48(reader);
  const QString xUnit = ReadRawShortString(reader, 10);
  struct TLater {
    TGrafColors Chart;
    TGrafPrintSettings Print;
  };
  std::optional<TLater> later;
  // Only records newer than version 39 carry chart colours and print settings; older ones keep the
  // graph's current ones.
  if (version > 39) {
    TLater& l = later.emplace();
    l.Chart = ReadGrafColors(reader);
    l.Print = ReadGrafPrintSettings(reader);
  }

  SetRanges(xLow, xHigh, yLow, yHigh);
  XUnit = xUnit;
  YUnit = yUnit;
  SetBounds(Left(), Top(), size.width(), size.height());
  if (later) {
    const TLater& l = *later;
    TGraf& g = *Graf;
    g.SetColors(l.Chart);
    // Assigns only the graph's print-settings part.
    static_cast<TGrafPrintSettings&>(g) = l.Print;
  }
  ApplyRanges();
}

void TFPXY::SaveSettings(TIniFile& ini, const QString& prefix) {
  // Each key is written as it stands; no check is made here that the values fit a six-byte real.
  const QString section = SettingsSection(prefix);
  ini.WriteFloat(section, kYLow, YRangeLow);
  ini.WriteFloat(section, kYHigh, YRangeHigh);
  ini.WriteString(section, kYUnit, YUnit);
  ini.WriteFloat(section, kXLow, XRangeLow);
  ini.WriteFloat(section, kXHigh, XRangeHigh);
  ini.WriteString(section, kXUnit, XUnit);
}

bool TFPXY::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  const QString section = SettingsSection(prefix);
  // A check only reports whether all six keys exist and changes nothing.
  if (checkOnly) return ini.ValuesExist(section, {kYLow, kYHigh, kYUnit, kXLow, kXHigh, kXUnit});
  // A settings file is read like a record: values a six-byte real cannot hold keep the old
  // value, and the ranges are put in order.
  auto read = [&](const QString& key, double current) {
    const double v = double(ini.ReadFloat(section, key, current));
    return FitsReal48(v) ? AsReal48(v) : current;
  };
  const double yLow = read(kYLow, YRangeLow), yHigh = read(kYHigh, YRangeHigh);
  const double xLow = read(kXLow, XRangeLow), xHigh = read(kXHigh, XRangeHigh);
  SetRanges(xLow, xHigh, yLow, yHigh);
  // Units are cut to 10 characters, as in the record.
  YUnit = ini.ReadString(section, kYUnit, YUnit).left(10);
  XUnit = ini.ReadString(section, kXUnit, XUnit).left(10);
  ApplyRanges();
  return true;
}

void RegisterXyRecorderClasses() { RegisterElementClass<TFPXY>(QStringLiteral("TFPXY")); }
