/*
 * Implements the front panel's link by forwarding almost every call to the global Frontplatte
 * window, or to the TDesign or TFP_Element passed in, so callers work through TFrontPanelLink
 * alone. Frontplatte is read at each call, so it must exist by the time any method here runs. A
 * macro's nested design is added to its parent design as a "TDesign" element. A TMacroDesign
 * adapter, owned in FMacroDesigns and pointed to by the macro, then carries that design's bounds,
 * z-order, decorations and selection to the macro's record. AddMacroDesign must come first for a
 * macro; MacroDesign and RemoveMacroDesign look the adapter up by macro afterwards.
 * InstallSheetElementHooks fills the global hooks that rename and select elements.
 */
#include "panel/main_window_link.h"

#include <QSignalBlocker>
#include <QApplication>
#include <QCheckBox>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>

#include "core/globals.h"
#include "editor/macro.h"
#include "editor/sheet_hooks.h"
#include "panel/design.h"
#include "panel/front_panel.h"
#include "panel/hint_box.h"
#include "panel/print_preview.h"
#include "platform/colors.h"

// A macro's nested design as the macro's record sees it.
class TMainWindowLink::TMacroDesign : public TMacroDesignLink {
 public:
  // The design is not owned here: it lives as an element of its parent design, and
  // RemoveMacroDesign takes it out of there.
  explicit TMacroDesign(TDesign* design) : Design(design) {}

  // NumberZOrder runs before ZOrder is read, so the value returned reflects the design's current
  // place in the stacking rather than an earlier number.
  TMacroDesignFields GetDesignFields() override {
    // Only a selected design is deselected; with nothing selected the search is spared.
    if (TDesign* parent = Design->Design; parent && !parent->Selection.empty())
      if (const ElementZelle* cell = CellOf()) parent->DeselectElement(cell);
    Design->NumberZOrder();
    // The brace list fills TMacroDesignFields in declaration order, so it has to follow that
    // struct's member order.
    return {Design->ZOrder, Design->GetBisteTransparent(), Design->x(), Design->y(),
            Design->width(), Design->height(), Design->FrontplattenNR};
  }

  // The bounds are always applied. Z-order and transparency are applied only when hasMarker is
  // set, and the panel number only when withPanel is set; with hasMarker false, for example, the
  // design keeps its current ZOrder.
  void ApplyDesignFields(const TMacroDesignFields& f, bool hasMarker, bool withPanel) override {
    Design->SetBounds(f.Left, f.Top, f.Width, f.Height);
    if (hasMarker) {
      Design->ZOrder = f.ZOrder;
      Design->SetBisteTransparent(f.Transparent);
    }
    if (withPanel) Design->SetFrontplattenNR(f.Panel);
  }

  void WriteDecorations(TStream& stream, TWriter& writer) override {
    Design->WriteDecorations(stream, writer);
  }

  void SetBauteilName(const QString& name) override { Design->BauteilName = name; }

  void SetSelected(bool flag) override {
    TDesign* parent = Design->Design;
    // Nothing to deselect spares the search: a read deselects every macro of a level.
    if (!parent || (!flag && parent->Selection.empty())) return;
    // A negative index means the design is not among the parent's elements, and the call does
    // nothing.
    const int32_t index = parent->IndexOfElement(Design);
    if (index < 0) return;
    if (flag) parent->SelectElement(index);
    else parent->Deselect(index);
  }

  // Public because RemoveMacroDesign and MacroDesign read the design through the adapter.
  TDesign* Design;

 private:
  // Requires a non-null parent design; the only caller checks it first.
  const ElementZelle* CellOf() const {
    TDesign* parent = Design->Design;
    const int32_t index = parent->IndexOfElement(Design);
    // The cast to size_t happens only after the negative "not found" index has been ruled out.
    return index < 0 ? nullptr : parent->Elements[size_t(index)].get();
  }
};

TMainWindowLink::TMainWindowLink() = default;
// Both are defined here rather than in the header because TMacroDesign is incomplete there, and
// the unique_ptr map needs the complete type to destroy its adapters.
TMainWindowLink::~TMainWindowLink() = default;

QWidget* TMainWindowLink::Window() { return Frontplatte; }

// Each handler replaces whatever the window held before; the functions are moved, so the arguments
// are empty afterwards.
void TMainWindowLink::SetCallbacks(std::function<void()> stopRequest,
                                   std::function<void()> startRequest,
                                   std::function<void()> hardwareDialog,
                                   std::function<void()> configuration,
                                   std::function<void()> closeProgram) {
  Frontplatte->OnStopRequest = std::move(stopRequest);
  Frontplatte->OnStartRequest = std::move(startRequest);
  Frontplatte->OnHardwareDialog = std::move(hardwareDialog);
  Frontplatte->OnConfiguration = std::move(configuration);
  Frontplatte->OnCloseProgram = std::move(closeProgram);
}

void TMainWindowLink::SetRunMode(bool running) { Frontplatte->SetRunMode(running); }

void TMainWindowLink::SetEditMode(bool editing, TDesign* design) {
  Frontplatte->SetEditMode(editing, design);
}

void TMainWindowLink::ShowDesign(TDesign* design) { Frontplatte->ShowDesign(design); }

TDesign* TMainWindowLink::ShownDesign() { return Frontplatte->ShownDesign; }

TDesign* TMainWindowLink::RootDesign() { return Frontplatte->Root; }

// Panels are counted as the window's tabs, one tab per panel.
int32_t TMainWindowLink::PanelCount() { return Frontplatte->TabControl1->count(); }

void TMainWindowLink::CheckPanelNumbers() { Frontplatte->CheckeFrontplattenNummern(); }

void TMainWindowLink::ResetForNewProject(const QString& title) {
  TFrontplatte& fp = *Frontplatte;
  fp.ClearPanel();
  fp.Titel = title;
  fp.setWindowTitle(title);
  fp.Root->setWindowTitle(title);
  {
    // Signals stay blocked while the tabs are rebuilt, so the change handler does not run against
    // a half-reset window; it is called once at the end instead.
    const QSignalBlocker block(fp.TabControl1);
    while (fp.TabControl1->count() > 0) fp.TabControl1->removeTab(0);
    // Exactly one tab remains, named by the root design and made current at index 0.
    fp.TabControl1->addTab(fp.Root->NewPanelName());
    fp.TabControl1->setCurrentIndex(0);
  }
  // Nothing of the previous project's window stays: every option is a new project's.
  fp.Options = TFrontplattenOptionen{};
  // Set after the options are default-constructed, so auto-save is on for every new project
  // whatever the default was.
  fp.Options.AutoSave = true;
  fp.ToolbarMode = 0;
  fp.HelpFile.clear();
  fp.LoadIcon(QString());
  // The panel's hints only: the circuit's component hints follow the main window's button,
  // which the user set for the program, not for a project.
  fp.HintsOn = true;
  fp.HintBtn->setChecked(true);
  fp.Druck = TFrontplattenDruck{};
  fp.SettingsFileName.clear();
  fp.SetRunMode(false);
  // The global panel colour is set first because the root's background and colour below are copied
  // from it.
  FrontplattenFarbe = clBtnFace;
  TDesign& root = *fp.Root;
  root.SetBorderWidth(0);
  root.SetBevelWidth(1);
  root.SetBevelInner(bvNone);
  root.SetBevelOuter(bvNone);
  root.SetHintergrundFarbe(FrontplattenFarbe);
  root.SetColor(FrontplattenFarbe);
  root.FarbeVonFrontplatte = true;
  root.HintergrundVonFrontplatte = true;
  root.setEnabled(true);
  // Run once, after every field is reset, in place of the tab-change signals that were blocked
  // above.
  fp.TabControl1Change();
}

bool TMainWindowLink::AutoSave() { return Frontplatte->Options.AutoSave; }

void TMainWindowLink::SaveDefaultSettings(const QString& projectFile) {
  Frontplatte->SaveDefaultSettings(projectFile);
}

void TMainWindowLink::WriteDefaultSettings(TIniFile& ini) {
  Frontplatte->WriteDefaultSettings(ini);
}

void TMainWindowLink::LoadDefaultSettings(const QString& projectFile) {
  Frontplatte->LoadDefaultSettings(projectFile);
}

void TMainWindowLink::WriteToStream(TStream& stream, TWriter& writer) {
  Frontplatte->WriteToStream(stream, writer);
}

void TMainWindowLink::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  Frontplatte->ReadFromStream(stream, reader, version);
}

void TMainWindowLink::SetProjectFileName(const QString& name) { ProjektDateiName = name; }

TPanelGrid TMainWindowLink::Grid() { return {RasterSichtbar, RasterFarbe, RasterSchritt}; }

// For example, a step of 8 with a button tagged 8 checks that button and enables all step buttons,
// the draw-grid button and SB_Raster. A step with no matching tag unchecks and disables them all,
// but RasterSchritt still takes the new step.
void TMainWindowLink::SetGrid(const TPanelGrid& grid) {
  TFrontplatte& fp = *Frontplatte;
  RasterSichtbar = grid.Visible;
  RasterFarbe = grid.Color;
  bool pressed = false;
  for (QToolButton* b : {fp.SB_R4, fp.SB_R8, fp.SB_R16, fp.SB_R32}) {
    // Blocked so that setting the buttons from code does not run their click handlers, which could
    // write the grid values back.
    const QSignalBlocker block(b);
    const bool match = b->property("tag").toInt() == grid.Step;
    // An exclusive button refuses to be released while it is the one pressed.
    b->setAutoExclusive(false);
    b->setChecked(match);
    b->setAutoExclusive(true);
    pressed = pressed || match;
  }
  // The step buttons and the draw-grid button are usable only when some step button matched.
  for (QToolButton* b : {fp.SB_R4, fp.SB_R8, fp.SB_R16, fp.SB_R32, fp.SB_ZeichneRaster})
    b->setEnabled(pressed);
  {
    const QSignalBlocker block(fp.SB_Raster);
    fp.SB_Raster->setChecked(pressed);
  }
  {
    const QSignalBlocker block(fp.SB_ZeichneRaster);
    fp.SB_ZeichneRaster->setChecked(grid.Visible);
  }
  // A step without a button still applies.
  RasterSchritt = grid.Step;
  // Repaints the shown design so the grid is drawn with the new step, colour and visibility.
  if (fp.ShownDesign) fp.ShownDesign->update();
}

bool TMainWindowLink::HintBoxVisible() { return Frontplatte->HintBox->isVisible(); }

void TMainWindowLink::HideHintBox() { Frontplatte->HintBox->hide(); }

void TMainWindowLink::PropertiesCommand() { Frontplatte->SetupBtnClick(); }

void TMainWindowLink::PrintCommand() { Frontplatte->PrintBtnClick(); }

void TMainWindowLink::CopyCommand() { Frontplatte->CopyBtnClick(); }

void TMainWindowLink::DeletePanelCommand() { Frontplatte->Lschen1Click(); }

void TMainWindowLink::AddPanelCommand() { Frontplatte->Root->AddPanelForSelection(); }

void TMainWindowLink::DeselectAll(TDesign* design) { design->DeselectAll(); }

void TMainWindowLink::NumberZOrder(TDesign* design) { design->NumberZOrder(); }

void TMainWindowLink::RestoreZOrder(TDesign* design) { design->RestoreZOrder(); }

void TMainWindowLink::RefreshLayout(TDesign* design) {
  design->RefreshLayout();
  design->update();
}

void TMainWindowLink::WriteDecorations(TDesign* design, TStream& stream, TWriter& writer) {
  design->WriteDecorations(stream, writer);
}

void TMainWindowLink::ReadDecorations(TDesign* design, TStream& stream, TReader& reader,
                                      uint8_t version) {
  design->ReadDecorations(stream, reader, version);
}

void TMainWindowLink::ResetToDefault(TDesign* design) { design->ResetToDefault(); }

void TMainWindowLink::SetVisible(TDesign* design, bool visible) {
  design->SetisVisible(visible);
}

int32_t TMainWindowLink::ElementCount(TDesign* design) { return design->ElementCount(); }

// The back-pointer is set here because ReadElement, WriteElement, RemoveElement and DesignOf all
// go through element->Design.
TFP_Element* TMainWindowLink::AddElement(TDesign* design, const QString& className,
                                         const QString& componentName) {
  TFP_Element* element = design->AddElement(className);
  element->BauteilName = componentName;
  element->Design = design;
  return element;
}

// Dispatches to the element's own design, so the element must come from AddElement or otherwise
// have Design set.
void TMainWindowLink::ReadElement(TFP_Element* element, TStream& stream, uint8_t version,
                                  TReader& reader) {
  element->Design->ReadElement(element, stream, version, reader);
}

void TMainWindowLink::WriteElement(TFP_Element* element, TStream& stream, TWriter& writer) {
  element->Design->WriteElement(element, stream, writer);
}

void TMainWindowLink::RemoveElement(TFP_Element* element) {
  element->Design->RemoveElement(element);
}

TDesign* TMainWindowLink::DesignOf(TFP_Element* element) { return element->Design; }

bool TMainWindowLink::ElementAdjustableAtRunTime(TFP_Element* element) {
  return element->ZurLaufzeitEinstellbar;
}

// Gives "tab text->hint", for example "Panel B->Lamp" for panel number 1 when tab 1 reads "Panel
// B". Without a window, or with a panel number that has no tab, the tab part is empty.
QString TMainWindowLink::ElementPlace(TFP_Element* element) {
  const QTabBar* tabs = Frontplatte ? Frontplatte->TabControl1 : nullptr;
  const QString panel = tabs ? tabs->tabText(element->FrontplattenNR) : QString();
  return panel + QStringLiteral("->") + element->ShownHint();
}

int32_t TMainWindowLink::EditElement(TFP_Element* element) { return element->EditProperties(); }

// Copies the settings into the dialog, hides the background option and the inscription button, and
// routes painting and zoom to the caller's functions. The lambdas capture paint and zoomChange by
// reference, which holds only because Run clears the handlers before this function returns.
int32_t TMainWindowLink::ShowPrintPreview(QPrinter& printer, TPrintPreviewSettings& settings,
                                          const TPreviewPaint& paint,
                                          const std::function<void(int32_t zoom)>& zoomChange) {
  TPreviewDlg dlg(QApplication::activeWindow(), &printer);
  dlg.TextDlg->SetText(settings.Headline, settings.Comment);
  dlg.CB_Mitte->setChecked(settings.Centred);
  dlg.CB_SW->setChecked(settings.Monochrome);
  // SetZoomPosition blocks the scroll bar's signal, so the starting zoom is not reported through
  // zoomChange.
  dlg.SetZoomPosition(settings.Zoom);
  dlg.ImagePos = settings.PreviewOffset;
  dlg.cb_Hintergrund->hide();
  dlg.TextBtn->hide();
  dlg.OnPaint = [&](TPreviewDlg* sender, TCanvas& canvas) {
    paint(canvas, sender->pvPaintBox->size(), sender->ImagePos, sender->CB_Mitte->isChecked(),
          sender->CB_SW->isChecked());
  };
  dlg.OnZoomChange = [&](TPreviewDlg* sender) { zoomChange(sender->ZoomScroller->value()); };
  const int result = dlg.Run();
  // Only Cancel (2) discards the user's choices. OK (1), Print (PreviewResultPrint), and 0 from
  // closing the window through the dialog's reject all write them back.
  if (result != 2) {
    settings.Orientation = dlg.Orientation();
    settings.PrinterIndex = dlg.PrinterIndex();
    settings.Centred = dlg.CB_Mitte->isChecked();
    settings.Monochrome = dlg.CB_SW->isChecked();
    settings.Zoom = dlg.ZoomScroller->value();
    settings.Headline = dlg.TextDlg->Headline();
    settings.Comment = dlg.TextDlg->Lines();
    settings.PreviewOffset = dlg.ImagePos;
  }
  return result;
}

// The static_cast relies on AddElement returning a TDesign for the class name "TDesign". The new
// design goes on the root's active panel, and the macro keeps a raw pointer to the adapter, which
// the map owns.
TDesign* TMainWindowLink::AddMacroDesign(TDesign* parent, TMakro* macro) {
  auto* design = static_cast<TDesign*>(parent->AddElement(QStringLiteral("TDesign")));
  design->Design = parent;
  design->SetFrontplattenNR(Frontplatte->Root->AktiveFrontplatte);
  auto link = std::make_unique<TMacroDesign>(design);
  macro->Design = link.get();
  macro->ParentDesign = parent;
  FMacroDesigns[macro] = std::move(link);
  return design;
}

// Sizes the design to its elements plus a 12-pixel margin: element bounds reaching right 200 and
// bottom 150 give 212 by 162.
void TMainWindowLink::FitMacroDesign(TDesign* design) {
  const TRect r = design->ElementsBounds();
  design->resize(r.Right + 12, r.Bottom + 12);
  design->RestoreZOrder();
}

void TMainWindowLink::SetDesignCaption(TDesign* design, const QString& caption) {
  design->setWindowTitle(caption);
}

void TMainWindowLink::RemoveMacroDesign(TMakro* macro) {
  const auto it = FMacroDesigns.find(macro);
  if (it == FMacroDesigns.end()) return;
  // The design pointer is taken before erase, because erase destroys the adapter that holds it.
  TDesign* design = it->second->Design;
  FMacroDesigns.erase(it);
  macro->Design = nullptr;
  // A design without a parent is dropped from the map only.
  if (design->Design) design->Design->RemoveElement(design);
}

TDesign* TMainWindowLink::MacroDesign(TMakro* macro) {
  const auto it = FMacroDesigns.find(macro);
  return it == FMacroDesigns.end() ? nullptr : it->second->Design;
}

// SetHintBoxText and HintBoxText static_cast their widget to THintBox, so they need a box made
// here.
QWidget* TMainWindowLink::NewHintBox(QWidget* parent) { return new THintBox(parent); }

void TMainWindowLink::SetHintBoxText(QWidget* box, const QString& text) {
  static_cast<THintBox*>(box)->SetHintText(text);
}

QString TMainWindowLink::HintBoxText(QWidget* box) {
  return static_cast<THintBox*>(box)->HintText();
}

// Each call replaces both global hooks. The selection hook does nothing for an element without a
// design or one missing from its design's elements.
void InstallSheetElementHooks() {
  ElementNameHook = [](TFP_Element* element, const QString& name) {
    element->BauteilName = name;
    element->update();
  };
  ElementSelectionHook = [](TFP_Element* element, bool selected) {
    TDesign* design = element->Design;
    if (!design) return;
    const int32_t index = design->IndexOfElement(element);
    if (index < 0) return;
    if (selected) design->SelectElement(index);
    else design->Deselect(index);
  };
}
