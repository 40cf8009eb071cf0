// Order matters while reading: an element's data follow its component's record in the
// stream, and a macro's sub-circuit is read while the macro's design is the current design,
// so that the elements of every level land on the design of that level.
#include "editor/sheet_events.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>
#include <typeindex>
#include <vector>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/scroll_box.h"
#include "core/stream.h"
#include "editor/front_panel_link.h"
#include "editor/macro.h"
#include "editor/open_project.h"
#include "editor/project_files.h"
#include "editor/run_control.h"
#include "editor/sheet.h"
#include "editor/sheet_hooks.h"
#include "platform/files.h"

namespace {

QString TabCaption(const TMakro* macro) { return u' ' + macro->Label + u' '; }

bool OwnsPin(TIOBauteil* component, const TBauteilPin* pin) {
  for (const TBauteilPin& p : component->Inputs)
    if (&p == pin) return true;
  for (const TBauteilPin& p : component->Outputs)
    if (&p == pin) return true;
  return false;
}

}  // namespace

// ================= sheets =================

void TOpenProject::EndWires() const {
  for (TPlatine* sheet : OpenSheets) sheet->EndWire();
}

TSheetEvents::TSheetEvents(TOpenProject& project, TRunControl& run, const TProjectFiles& files,
                           const TPaletteEntries& colors)
    : FProject(project), FRun(run), FFiles(files), FColors(colors) {}

// Each sheet event is routed to this object through a lambda that captures this, so this object
// must outlive every sheet it creates.
std::unique_ptr<TPlatine> TSheetEvents::CreateSheet() {
  auto sheet = std::make_unique<TPlatine>(ScrollBox->viewport());
  sheet->hide();
  sheet->Palette = &FColors;
  // The sheet gets a plain pointer, so ClipboardStream must stay in place as long as any sheet
  // exists.
  sheet->ClipboardStream = ClipboardStream.get();
  sheet->OnChange = [this](TPlatine* s) { PlatineChange(s); };
  sheet->OnPopupRequest = [this](TPlatine* s) { PlatinePopupRequest(s); };
  sheet->OnModeChange = [this](TPlatine* s) { PlatineModeChange(s); };
  sheet->OnAktTools = [this](TPlatine* s) { PlatineAktTools(s); };
  sheet->OnNeuesBauteil = [this](TPlatine* s, TBauteil* c, uint8_t version, TReader& r,
                                 TStream& stream) {
    PlatineNeuesBauteil(s, c, version, r, stream);
  };
  sheet->OnEntferneBauteil = [this](TPlatine* s, TBauteil* c) { PlatineEntferneBauteil(s, c); };
  sheet->OnWriteFPDaten = [this](TPlatine* s, TBauteil* c, TWriter& w, TStream& stream) {
    PlatineWriteFPDaten(s, c, w, stream);
  };
  sheet->OnNeuesMakro = [this](TMakro* m, TStream& stream, TPlatine* s, TReader& r) {
    PlatineNeuesMakro(m, stream, s, r);
  };
  // Tabs for every panel number in use, once a level's elements are read.
  sheet->OnElementsRead = [](TPlatine*) { FrontPanel->CheckPanelNumbers(); };
  sheet->EditMode = 1;
  sheet->PreviousMode = 1;
  sheet->ZoomToComponents(false);
  sheet->move(-ScrollBox->horizontalScrollBar()->value(),
              -ScrollBox->verticalScrollBar()->value());
  // The first sheet made while the project has no top sheet becomes its own top sheet; later
  // sheets point to that one.
  sheet->TopSheet = FProject.TopSheet ? FProject.TopSheet : sheet.get();
  return sheet;
}

void TSheetEvents::PlatineChange(TPlatine* sender) {
  // Only the sheet that is current and actually in the view drives the scroll bars; changes from
  // hidden sheets are ignored.
  if (sender != FProject.CurrentSheet || ScrollBox->widget() != sender) return;
  const int32_t x = sender->ScrollX, y = sender->ScrollY;
  ScrollBox->horizontalScrollBar()->setValue(x);
  ScrollBox->verticalScrollBar()->setValue(y);
  // The bars stop at their ends; keep where they ended up.
  sender->ScrollX = ScrollBox->horizontalScrollBar()->value();
  sender->ScrollY = ScrollBox->verticalScrollBar()->value();
}

void TSheetEvents::ShowInCircuitView(TPlatine* sheet) {
  if (ScrollBox->widget() != sheet) {
    // takeWidget releases the old sheet without deleting it, and reparenting it to the viewport
    // keeps it alive and hidden.
    if (QWidget* previous = ScrollBox->takeWidget()) {
      previous->setParent(ScrollBox->viewport());
      previous->hide();
    }
    ScrollBox->setWidget(sheet);
  }
  sheet->OnHint = [this](const QString* text) { WMComponentHint(text); };
  sheet->setMouseTracking(true);
  sheet->show();
  // Pushes the sheet's stored scroll position onto the bars.
  PlatineChange(sheet);
}

// ================= component events =================

void TSheetEvents::PlatineNeuesBauteil(TPlatine*, TBauteil* component, uint8_t fileVersion,
                                 TReader& reader, TStream& stream) {
  auto* io = AsComponent(component);
  // While LoadingLibrary is set, nothing is read from the reader here and no element is made.
  if (!LoadingLibrary && io) {
    if (!io->FrontClassName().isEmpty()) {
      TFP_Element* element = FrontPanel->AddElement(FProject.CurrentDesign, io->FrontClassName(),
                                                    io->Prefix + QString::number(io->Number));
      // The component's own override does its class's set-up of the element.
      io->SetFrontElement(element);
      // A flag in the stream tells whether element data follow; without a front class the flag is
      // still read so the reader stays in step.
      if (reader.ReadBoolean()) FrontPanel->ReadElement(element, stream, fileVersion, reader);
      // Once an element exists, the designs of every macro enclosing the current sheet are made
      // visible.
      ShowMacroDesigns(FProject.CurrentSheet);
    } else {
      reader.ReadBoolean();
    }
  }
  // Instruments get their window whether or not a library is loading; the flag is passed on.
  if (auto* instrument = ComponentAs<IInstrumentComponent>(component))
    instrument->CreateInstrumentWindow(LoadingLibrary);
}

void TSheetEvents::PlatineWriteFPDaten(TPlatine*, TBauteil* component, TWriter& writer,
                                 TStream& stream) {
  auto* io = AsComponent(component);
  if (io && io->FrontElement) FrontPanel->WriteElement(io->FrontElement, stream, writer);
}

void TSheetEvents::PlatineEntferneBauteil(TPlatine* sheet, TBauteil* component) {
  auto* io = AsComponent(component);
  if (!io) return;
  // The run's pin pointer is cleared before this component's pins go away, so it cannot point into
  // freed pins.
  if (FRun.PinUnderMouse && OwnsPin(io, FRun.PinUnderMouse)) FRun.PinUnderMouse = nullptr;
  if (auto* macro = KindCast<TMakro>(component)) {
    if (TPlatine* sub = macro->Sheet()) {
      // If the sub-circuit is on screen, the view first switches to tab 0.
      if (FProject.CurrentSheet == sub) ShowSheet(0);
      // The index is looked up again after each erase, so every tab showing the sub-sheet goes; i
      // > 0 means tab 0 is never removed.
      for (int32_t i = OpenSheetIndex(sub); i > 0; i = OpenSheetIndex(sub)) {
        // Blocking the tab row keeps its change signal from calling ShowSheet while tabs are
        // removed.
        const QSignalBlocker block(TabSet);
        FProject.OpenSheets.erase(FProject.OpenSheets.begin() + i);
        TabSet->removeTab(i);
      }
      // Removing tabs shifts the indices, so the current sheet's tab is selected again.
      SetTabIndex(OpenSheetIndex(FProject.CurrentSheet));
      // Freeing the sub-circuit deletes its objects through this same handler.
      macro->SetSheet(nullptr);
      macro->Platine = sheet;
    }
    FrontPanel->RemoveMacroDesign(macro);
  }
  // When a pin is deleted from a macro's sub-sheet during macro-pin deletion, the owner macro
  // takes its pins again with one fewer than the sheet's current count.
  if (KindCast<TBTPin>(component) && FProject.CurrentSheet->DeletingMacroPin && sheet->OwnerMacro)
    sheet->OwnerMacro->TakePinsOf(*sheet, sheet->CountMacroPins() - 1);
  if (auto* instrument = ComponentAs<IInstrumentComponent>(component))
    instrument->FreeInstrumentWindow();
  // The front element is removed last, after the instrument window.
  if (io->FrontElement) {
    FrontPanel->RemoveElement(io->FrontElement);
    io->SetFrontElement(nullptr);
  }
}

// ================= macro levels =================

void TSheetEvents::PlatineNeuesMakro(TMakro* macro, TStream& stream, TPlatine* sheet,
                               TReader& reader) {
  // Streams without a file header (clipboard, palette drops) hold the current format.
  LoadMacro(macro, stream, QString(), stream.IsFileStream() ? FFiles.FileVersion : CurrentFormatVersion,
            sheet, reader);
}

void TSheetEvents::LoadMacro(TMakro* macro, TStream& stream, const QString& fileName,
                       uint8_t fileVersion, TPlatine* sheet, TReader& reader) {
  // The parent sheet's scroll position is saved here and put back onto the bars after the read.
  QScrollBar* hBar = ScrollBox->horizontalScrollBar();
  QScrollBar* vBar = ScrollBox->verticalScrollBar();
  sheet->ScrollX = hBar->value();
  sheet->ScrollY = vBar->value();

  std::unique_ptr<TBauteil> created;
  // created owns a new macro until it is handed to the sheet further down.
  if (!macro) {
    created = CreateBauteil(QStringLiteral("TMakro"));
    macro = static_cast<TMakro*>(created.get());
    if (!fileName.isEmpty()) {
      const QString name = ExtractFileName(fileName);
      const qsizetype dot = name.lastIndexOf(u'.');
      // For a name "Filter.mak", dot is 6 and the label becomes "Filter", cut to MaxLabelLength; a
      // name without a dot is used whole.
      macro->Label = (dot < 0 ? name : name.left(dot)).left(TMakro::MaxLabelLength);
    }
  }

  // The macro's design is made under the current design before reading, so the level's elements
  // have a place to go.
  TDesign* design = FrontPanel->AddMacroDesign(FProject.CurrentDesign, macro);
  // Both handlers capture the parent sheet, so that sheet reads and writes the macro's contents.
  macro->OnReadContents = [sheet](TMakro* m, TStream& s, TReader& r) {
    sheet->ReadMacroContents(m, s, r);
  };
  macro->OnWriteContents = [sheet](TMakro* m, TStream& s, TWriter& w) {
    sheet->WriteMacroContents(m, s, w);
  };
  macro->OnOpen = [this](TMakro* m) { OpenMacroSheet(m); };
  macro->OnRenamed = [this](TMakro* m) { MacroRenamed(m); };

  std::unique_ptr<TPlatine> owned = CreateSheet();
  TPlatine* sub = owned.get();
  sub->ParentSheet = sheet;
  sub->OwnerMacro = macro;
  // The macro owns the sub-sheet from here on; sub is only a borrowed pointer.
  macro->SetSheet(std::move(owned));

  // While the sub-circuit is read, the macro's design is the current design, so new components put
  // their elements on it; nested macros swap and restore in the same way.
  TDesign* const kept = FProject.CurrentDesign;
  FProject.CurrentDesign = design;
  try {
    sub->ReadCircuit(stream, reader, fileVersion);
    FrontPanel->ReadDecorations(design, stream, reader, fileVersion);
  } catch (...) {
    // The macro goes with the failed read: its level's elements and its design first.
    FProject.CurrentDesign = kept;
    macro->SetSheet(nullptr);
    macro->Platine = sheet;
    FrontPanel->RemoveMacroDesign(macro);
    // The caller sees the failure; a macro created here is freed when created goes out of scope.
    throw;
  }
  FrontPanel->FitMacroDesign(design);
  FProject.CurrentDesign = kept;
  sub->Design = design;
  // Runs only after the sub-sheet has its design.
  sub->RebuildWireLinks();

  hBar->setValue(sheet->ScrollX);
  vBar->setValue(sheet->ScrollY);
  // The macro's pins follow the pin components found on the sub-sheet.
  macro->TakePinsOf(*sub, sub->CountMacroPins());

  if (created) {
    // Pin wires first, the macro last: callers take the sheet's last object as the new macro.
    sheet->AttachPinWires(macro);
    sheet->AddObject(std::move(created));
    // Its designation, and with it the level names below it.
    sheet->RenumberClass(std::type_index(typeid(TMakro)));
    sheet->SetLevelName(sheet->LevelName);
  }
  // A design without elements is hidden until ShowMacroDesigns shows it again.
  if (FrontPanel->ElementCount(design) == 0) FrontPanel->SetVisible(design, false);
}

void TSheetEvents::MacroRenamed(TMakro* macro) {
  FProject.CurrentSheet->InvalidateComponent(macro);
  for (size_t i = 0; i < FProject.OpenSheets.size(); ++i)
    if (FProject.OpenSheets[i] == macro->Sheet()) TabSet->setTabText(int(i), TabCaption(macro));
  if (TDesign* design = FrontPanel->MacroDesign(macro))
    FrontPanel->SetDesignCaption(design, QStringLiteral("Makro: ") + macro->Label);
}

void TSheetEvents::ShowMacroDesigns(TPlatine* sheet) {
  // Walks up through ParentSheet while each sheet has an OwnerMacro, so the walk stops at the top
  // sheet.
  for (; sheet && sheet->OwnerMacro; sheet = sheet->ParentSheet)
    if (TDesign* design = FrontPanel->MacroDesign(sheet->OwnerMacro))
      FrontPanel->SetVisible(design, true);
}

// ================= tabs =================

int32_t TSheetEvents::OpenSheetIndex(const TPlatine* sheet) const {
  const std::vector<TPlatine*>& open = FProject.OpenSheets;
  const auto it = std::find(open.begin(), open.end(), sheet);
  return it == open.end() ? -1 : int32_t(it - open.begin());
}

void TSheetEvents::SetTabIndex(int32_t index) {
  const QSignalBlocker block(TabSet);
  TabSet->setCurrentIndex(index);
}

void TSheetEvents::OpenMacroSheet(TMakro* macro) {
  TPlatine* sub = macro->Sheet();
  if (!sub) return;
  // A sheet that already has a tab is only shown; otherwise it is deselected, zoomed and appended
  // as the last tab.
  int32_t index = OpenSheetIndex(sub);
  if (index < 0) {
    sub->SelectAll(false);
    sub->ZoomToComponents(false);
    FProject.OpenSheets.push_back(sub);
    {
      const QSignalBlocker block(TabSet);
      TabSet->addTab(TabCaption(macro));
    }
    index = int32_t(FProject.OpenSheets.size()) - 1;
  }
  ShowSheet(index);
}

void TSheetEvents::ShowSheet(int32_t index) {
  std::vector<TPlatine*>& open = FProject.OpenSheets;
  // Out-of-range indices, such as -1 from OpenSheetIndex, do nothing.
  if (index < 0 || index >= int32_t(open.size())) return;
  FProject.EndWires();
  TPlatine*& current = FProject.CurrentSheet;
  // The scroll position is stored only when the current sheet is the one in the view.
  if (current && ScrollBox->widget() == current) {
    current->ScrollX = ScrollBox->horizontalScrollBar()->value();
    current->ScrollY = ScrollBox->verticalScrollBar()->value();
  }
  if (current) current->hide();
  current = open[size_t(index)];
  ShowInCircuitView(current);
  SetTabIndex(index);
  TDesign* macroDesign =
      current->OwnerMacro ? FrontPanel->MacroDesign(current->OwnerMacro) : nullptr;
  // The top sheet, and any sheet whose macro has no design, shows the root design.
  FProject.CurrentDesign = macroDesign ? macroDesign : FrontPanel->RootDesign();
  FrontPanel->ShowDesign(FProject.CurrentDesign);
  // While the simulation runs, the design that is now shown leaves edit mode.
  if (SimRunning) FrontPanel->SetEditMode(false, FProject.CurrentDesign);
  PlatineModeChange(current);
  PlatineAktTools(current);
  EnableSaveCommands();
}

void TSheetEvents::CloseMacroTab() {
  std::vector<TPlatine*>& open = FProject.OpenSheets;
  const int32_t index = OpenSheetIndex(FProject.CurrentSheet);
  // Tab 0 and a current sheet without a tab are never closed.
  if (index <= 0) return;
  // With tabs 0 to 3, closing tab 2 shows 3 and closing tab 3 shows 2; the neighbour is shown
  // before the erase, and its index then shifts, so its tab is selected again afterwards.
  ShowSheet(index + 1 < int32_t(open.size()) ? index + 1 : index - 1);
  open.erase(open.begin() + index);
  {
    const QSignalBlocker block(TabSet);
    TabSet->removeTab(index);
  }
  SetTabIndex(OpenSheetIndex(FProject.CurrentSheet));
}

void TSheetEvents::TabSetChange(int32_t index) { ShowSheet(index); }

void TSheetEvents::NextTabClick() {
  if (FProject.OpenSheets.empty()) return;
  // With three tabs, current 2 wraps to 0; a current sheet without a tab (-1) also gives 0.
  ShowSheet((OpenSheetIndex(FProject.CurrentSheet) + 1) % int32_t(FProject.OpenSheets.size()));
}

void TSheetEvents::EditMacroClick() {
  // Only the first selected macro in object order opens.
  for (const auto& object : FProject.CurrentSheet->Objects) {
    auto* macro = KindCast<TMakro>(object.get());
    if (macro && macro->GetSelected()) {
      OpenMacroSheet(macro);
      return;
    }
  }
}
