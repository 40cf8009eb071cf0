/*
 * Shows one library page as a column of components, and supplies the page tables and object
 * creation that the page menu relies on. LoadPage resets the entries and reads the file with
 * ReadLibrary, then LayoutEntries places each entry with LayoutEntry. LayoutEntry also records
 * each entry's bottom in EntryBottoms, and every hit test uses those bottoms. Every coordinate
 * goes through one mapping: LogicalExtent logical units are ViewportExtent pixels. Painting
 * rebuilds the layout for the current width. A click writes the chosen entry as a one-component
 * stream, which EntryStream exposes only while the chosen-callbacks run.
 */
#include "editor/palette.h"

#include <QFile>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <cmath>

#include "core/body_drawing.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/routines.h"
#include "core/stream.h"
#include "editor/macro.h"
#include "editor/main_window.h"
#include "editor/sheet.h"
#include "editor/sheet_hooks.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

// Side of the square help box, in logical units; the hardware information box sits directly above
// it.
constexpr int32_t kHelpBox = 45;
// Logical height each entry takes when only captions are shown.
constexpr int32_t kTextOnlyPitch = 99;

}  // namespace

namespace {

// The page lines of resources/library_pages.tsv, by page number (written at build time).
constexpr TLibraryPageText kPageList[] = {
#include "library_page_texts.inc"
};
// Checks at compile time that the generated page list matches LibraryPageTotal.
static_assert(std::size(kPageList) == LibraryPageTotal,
              "resources/library_pages.tsv lists another number of pages");

}  // namespace

const std::array<TLibraryPageText, LibraryPageTotal>& LibraryPageTexts() {
  // The C array is copied into a std::array once, as a function-local static.
  static constexpr std::array<TLibraryPageText, LibraryPageTotal> pages = std::to_array(kPageList);
  return pages;
}

QString LibraryPageCaption(int32_t page) {
  // at() throws std::out_of_range for a page outside 0..LibraryPageTotal-1.
  const TLibraryPageText& p = LibraryPageTexts().at(size_t(page));
  if (!p.De) return Translate(QStringLiteral("Hotkeys"));
  return Lang3(p.De, p.En, p.Fr);
}

const std::vector<int32_t>& LibraryPageOrder() {
  // Pages 17 and 27 (the old logic page) are not offered.
  static const std::vector<int32_t> order{
      16, 1,  0,  36, 22, 14, 8,  23, 3,  2,  7,  9,  5,  6,  10, 4,  48, 37,
      38, 39, 35, -3, 11, 13, 46, 47, 34, 44, 45, -2, 15, 12, 43, 51, 24, 42,
      26, 25, 21, -4, 28, 40, 50, 19, 33, 32, 18, 31, 29, 20, 30, 41, -4, 49};
  return order;
}

std::unique_ptr<TBauteil> CreateStoredObject(const QString& className) {
  // The hardware hooks are asked first and only when both are set, so a hardware name wins over a
  // registered class of the same name.
  if (FindHardwareClassHook && CreateHardwareHook && FindHardwareClassHook(className))
    return CreateHardwareHook(className);
  return CreateBauteil(className);
}

TBibo::TBibo(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Bibo"));
  resize(40, height());
}

TBibo::~TBibo() { FreeEntries(); }

void TBibo::FreeEntries() {
  while (!Entries.empty()) Entries.pop_back();
  EntryFiles.clear();
  EntryBottoms.clear();
  ChosenMacro = nullptr;
}

// ---- mapping ----

int32_t TBibo::ViewportExtent() const { return int32_t(std::rint(Zoom * 16)); }

void TBibo::SetupCanvasMapping(TCanvas& canvas) const {
  // With Zoom 5, the 254 logical units map to rint(5*16) = 80 pixels.
  canvas.SetWindowOrg(0, 0);
  canvas.SetWindowExt(LogicalExtent, LogicalExtent);
  canvas.SetViewportOrg(0, 0);
  canvas.SetViewportExt(ViewportExtent(), ViewportExtent());
}

TPoint TBibo::ToDevice(TPoint logical) const {
  const double v = ViewportExtent();
  // Logical 254 gives rint(254*80/254) = 80 pixels at Zoom 5.
  return TPoint{int32_t(std::rint(logical.X * v / LogicalExtent)),
                int32_t(std::rint(logical.Y * v / LogicalExtent))};
}

TPoint TBibo::ToLogical(TPoint device) const {
  const double v = ViewportExtent();
  // Device 40 gives rint(40*254/80) = 127 logical units at Zoom 5.
  return TPoint{int32_t(std::rint(device.X * LogicalExtent / v)),
                int32_t(std::rint(device.Y * LogicalExtent / v))};
}

// ---- loading ----

void TBibo::LoadPage(const QString& fileName) {
  FileName = fileName;
  FreeEntries();
  // The width is taken from the widget before reading, because LayoutEntry centres entries on it.
  LogicalWidth = ToLogical(TPoint{width(), 0}).X;
  CurrentY = TextOnly ? 0 : 20;
  // A page file that does not exist shows an empty palette.
  if (QFile::exists(fileName)) {
    TFileStream stream(fileName, fmOpenRead);
    // The flag is set while the file is read and restored even if ReadLibrary throws. A read error
    // reaches the caller once the entries have been freed.
    const QScopedValueRollback ports(IoPortsLibraryLoading, true);
    ReadLibrary(stream);
  }
  ApplyHeight();
  // No repaint while Busy, for example while the search list loads page after page.
  if (!Busy) update();
}

void TBibo::ReadLibrary(TStream& stream) {
  // Rewinds first. A stream of 0 or 1 byte gives an empty page, which is still laid out.
  stream.SetPosition(0);
  if (stream.Size() > 1) {
    TReader reader(stream);
    // The header hook may set FileVersion, and ReadData below then uses it.
    if (OnReadHeader) OnReadHeader(stream, reader);
    const int32_t count = reader.ReadInteger();
    // Each entry takes at least its class name's bytes.
    if (count < 0 || count > reader.Remaining()) throw EReadError();
    const QScopedValueRollback library(LoadingLibrary, true);
    for (int32_t i = 0; i < count; ++i) {
      const QString name = reader.ReadString();
      std::unique_ptr<TBauteil> object = CreateStoredObject(name);
      // An unknown class ends the whole read, and the entries read so far stay loaded.
      if (!object) throw EClassNotFound(name);
      // The palette is set before ReadData, so reading already sees it.
      object->Palette = Palette;
      object->ReadData(stream, reader, FileVersion);
      // Only components are entries; anything else on a page is read past.
      if (auto* io = dynamic_cast<TIOBauteil*>(object.get())) {
        // Ownership moves into Entries. EntryFiles gets an empty string so that its indices stay
        // parallel to Entries.
        object.release();
        Entries.emplace_back(io);
        EntryFiles << QString();
      }
    }
  }
  LayoutEntries();
}

void TBibo::LayoutEntries() {
  // EntryBottoms is rebuilt from scratch, so hit tests follow any change of width or of TextOnly.
  EntryBottoms.clear();
  CurrentY = TextOnly ? 0 : 20;
  for (auto& entry : Entries) LayoutEntry(entry.get());
  ApplyHeight();
}

void TBibo::ApplyHeight() {
  // While Busy the height is left alone, which lets paintEvent lay out again without resizing
  // inside a paint.
  if (Busy) return;
  resize(width(), ToDevice(TPoint{0, CurrentY}).Y);
}

void TBibo::LayoutEntry(TIOBauteil* entry) {
  const TRect b = entry->GetBounds();
  const int32_t w = b.Right - b.Left;
  // Centred on the page width and shifted right by 20: with LogicalWidth 400 and width 100 this
  // gives 200-50+20 = 170. An entry with both inputs and outputs moves 30 further, to 200.
  int32_t x = LogicalWidth / 2 - w / 2 + 20;
  if (entry->InputCount > 0 && entry->OutputCount > 0) x += 30;
  entry->X = x;
  entry->Y = CurrentY;
  // Relayout runs after the new position is set, so the second GetBounds reflects the placed
  // entry.
  entry->Relayout();
  if (TextOnly) {
    CurrentY += kTextOnlyPitch;
    EntryBottoms.push_back(CurrentY);
  } else {
    const TRect r = entry->GetBounds();
    // The bottom is the entry's height plus 75 below its top, and the next entry starts 45 further
    // down. Top 20 and height 100 give bottom 195 and a next top of 240.
    CurrentY += (r.Bottom - r.Top) + 75;
    EntryBottoms.push_back(CurrentY);
    CurrentY += 45;
  }
  for (TBauteilPin& pin : entry->Inputs) pin.Connected() = true;
  for (TBauteilPin& pin : entry->Outputs) pin.Connected() = true;
}

// ---- hit tests ----

int32_t TBibo::EntryIndexAt(TPoint p) const {
  // Bottoms grow down the page, so the first bottom below p is the band that holds p. Points above
  // the first entry fall to entry 0, and points below the last give -1.
  for (size_t i = 0; i < EntryBottoms.size() && i < Entries.size(); ++i)
    if (EntryBottoms[i] > p.Y) return int32_t(i);
  return -1;
}

TIOBauteil* TBibo::EntryAt(int32_t x, int32_t y) {
  const int32_t i = EntryIndexAt(ToLogical(TPoint{x, y}));
  return i < 0 ? nullptr : Entries[size_t(i)].get();
}

bool TBibo::HelpIconAt(int32_t x, int32_t y) {
  const TPoint p = ToLogical(TPoint{x, y});
  for (int32_t bottom : EntryBottoms)
    if (p.X >= 0 && p.X < kHelpBox && p.Y >= bottom - kHelpBox && p.Y < bottom) return true;
  return false;
}

bool TBibo::HardwareIconAt(int32_t x, int32_t y) {
  const TPoint p = ToLogical(TPoint{x, y});
  // Information box: the same columns as the help box, in the 45 units above it.
  for (int32_t bottom : EntryBottoms)
    if (p.X >= 0 && p.X < kHelpBox && p.Y >= bottom - 2 * kHelpBox && p.Y < bottom - kHelpBox)
      return true;
  return false;
}

QString TBibo::EntryHint(TIOBauteil* entry) {
  QString caption = entry->GetTypeCaption();
  // Only the first CR is replaced; a following LF stays in the text.
  const int cr = caption.indexOf(u'\r');
  if (cr >= 0) caption[cr] = u' ';
  return caption;
}

// ---- clicks ----

void TBibo::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  MouseDown(event->button(), p.x(), p.y());
}

void TBibo::MouseDown(Qt::MouseButton button, int32_t x, int32_t y) {
  // A click outside every entry returns without touching ChosenMacro or ChosenFile.
  const int32_t index = EntryIndexAt(ToLogical(TPoint{x, y}));
  if (index < 0) return;
  TIOBauteil* entry = Entries[size_t(index)].get();
  // The help box is tested first. The information box acts only for hardware entries; on any other
  // entry the click falls through and chooses it.
  if (HelpIconAt(x, y)) {
    ShowHelpContext(entry->HelpContext);
    return;
  }
  if (HardwareIconAt(x, y) && dynamic_cast<IHardwareComponent*>(entry)) {
    if (MainWindowHooks.ShowManufacturerInfo) MainWindowHooks.ShowManufacturerInfo(entry);
    return;
  }
  ChosenMacro = nullptr;
  ChosenFile.clear();
  TMemoryStream stream;
  {
    TWriter writer(stream);
    // The record has the layout ReadLibrary reads: a count of 1, the class name, then the
    // component's own data.
    writer.WriteInteger(1);
    writer.WriteString(entry->ClassName());
    // The block is placed where the user drops it; the record carries no position of its own.
    const int32_t savedX = entry->X, savedY = entry->Y;
    // Position is zeroed only while writing and restored afterwards.
    entry->X = 0;
    entry->Y = 0;
    entry->WriteData(stream, writer);
    entry->X = savedX;
    entry->Y = savedY;
    writer.WriteBoolean(false);
  }
  stream.SetPosition(0);
  // EntryStream points at this local stream. TReset sets it back to nullptr on every way out,
  // exceptions included, so callbacks must use it before they return.
  EntryStream = &stream;
  struct TReset {
    TMemoryStream*& Stream;
    ~TReset() { Stream = nullptr; }
  } reset{EntryStream};
  // A right click still records the macro and its file, but only a left click fires a callback.
  if (auto* macro = dynamic_cast<TMakro*>(entry)) {
    ChosenMacro = macro;
    // value() yields an empty string when EntryFiles is shorter than Entries.
    ChosenFile = EntryFiles.value(index);
    if (button == Qt::LeftButton && OnMacroChosen) OnMacroChosen(this);
  } else if (button == Qt::LeftButton && OnComponentChosen) {
    OnComponentChosen(this);
  }
}

// ---- painting ----

void TBibo::paintEvent(QPaintEvent*) {
  if (Busy) return;
  // A palette shorter than its parent grows to the parent's height plus 10. The painting happens
  // in the repaint that the resize causes.
  if (QWidget* host = parentWidget(); host && height() < host->height()) {
    resize(width(), host->height() + 10);
    return;  // the resize repaints
  }
  TCanvas canvas(this);
  const TRect client{0, 0, width(), height()};
  if (isEnabled()) {
    // Filled in pixels, before the logical mapping is set up: a gradient from Background to 91% of
    // it when enabled, flat silver when disabled.
    GradientRect(canvas, client, Background, UseGradients, false, ScaleColor(Background, 0.91));
  } else {
    canvas.Brush = TBrush{clSilver, bsSolid};
    canvas.FillRect(client);
  }
  SetupCanvasMapping(canvas);

  LogicalWidth = ToLogical(TPoint{width(), 0}).X;
  const bool busy = Busy;
  // Busy is forced on so the layout can follow the current width without resizing during the
  // paint; the previous value is restored afterwards.
  Busy = true;  // the layout is rebuilt without changing the height
  LayoutEntries();
  Busy = busy;

  int32_t y = TextOnly ? 0 : 20;
  for (auto& e : Entries) {
    TIOBauteil* entry = e.get();
    TColor captionColor = clBlack;
    if (TextOnly) {
      // 95 here plus the 4 added below makes the text-only pitch of 99, so the line lies on each
      // entry's bottom: 99, 198, and so on.
      y += 95;
    } else {
      entry->Paint(canvas);
      const TRect b = entry->GetBounds();
      // Entry Y plus its height plus 75, the same value LayoutEntry stores as the entry's bottom.
      y = b.Bottom + entry->Y - b.Top + 75;
      captionColor = CaptionGrey;
    }
    canvas.Pen = TPen{CaptionGrey, 3, psSolid};
    y += 4;
    canvas.MoveTo(0, y);
    canvas.LineTo(LogicalWidth, y);

    canvas.Font.Name = QStringLiteral("ARIAL");
    // Caption height 44 logical units.
    canvas.Font.Height = 44;
    canvas.Font.Style = 0;
    canvas.Font.Orientation = 0;
    canvas.Font.Color = captionColor;
    canvas.Brush.Style = bsClear;
    const QString caption = entry->GetTypeCaption();
    auto centred = [&](const QString& text, int32_t top) {
      // Centres the text 20 units left of the page's middle, because of the 40 subtracted from the
      // width.
      canvas.TextOut((LogicalWidth - canvas.TextWidth(text) - 40) / 2, top, text);
    };
    const int cr = caption.indexOf(u'\r');
    // A CR splits the caption into two lines at y-85 and y-50, with LF removed from the second
    // line; a caption with no CR goes on one line at y-70.
    if (cr >= 0) {
      centred(caption.left(cr), y - 85);
      centred(caption.mid(cr + 1).remove(u'\n'), y - 50);
    } else {
      centred(caption, y - 70);
    }

    canvas.Pen = TPen{CaptionGrey, 3, psSolid};
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = CaptionGrey;
    canvas.Font.Style = fsBold | fsItalic;
    // The boxes are drawn in the same bands above the line that HelpIconAt and HardwareIconAt
    // test.
    canvas.Rectangle(0, y - kHelpBox, kHelpBox, y);
    canvas.TextOut(14, y - kHelpBox, QStringLiteral("?"));
    if (dynamic_cast<IHardwareComponent*>(entry)) {
      canvas.Rectangle(0, y - 2 * kHelpBox, kHelpBox, y - kHelpBox);
      canvas.TextOut(20, y - 2 * kHelpBox, QStringLiteral("i"));
    }
  }
}
