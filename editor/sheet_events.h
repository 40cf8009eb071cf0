#pragma once
// The main window's answers to the events of every circuit sheet, and the circuit view that
// shows one sheet at a time: components get their front-panel elements on the design of their
// level, macros get their nested designs and sub-circuit sheets, and macro levels open in tabs.
// The main window builds the view's widgets below and gives the sheets what they need of the
// window through the operations at the end.
#include <QString>
#include <cstdint>
#include <memory>

#include "core/component.h"

class QTabBar;
class TMakro;
class TMemoryStream;
class TPlatine;
class TProjectFiles;
class TReader;
class TRunControl;
class TScrollBoxEx;
class TStream;
class TWriter;
struct TOpenProject;

class TSheetEvents {
 public:
  // The project whose sheets and designs the events change, the run whose pin under the mouse
  // a removed component takes along, the files whose header version a macro read from a file
  // takes, and the colours every sheet draws with.
  TSheetEvents(TOpenProject& project, TRunControl& run, const TProjectFiles& files,
               const TPaletteEntries& colors);
  virtual ~TSheetEvents() = default;

  // The circuit view and its row of tabs, one per open sheet.
  TScrollBoxEx* ScrollBox = nullptr;
  QTabBar* TabSet = nullptr;
  // The clipboard every sheet copies to and pastes from.
  std::unique_ptr<TMemoryStream> ClipboardStream;

  // A new sheet in the circuit view (a hidden child of ScrollBox->viewport()); the main window
  // owns the top sheet, a macro owns its sub-sheet.
  std::unique_ptr<TPlatine> CreateSheet();
  // Makes the sheet the content the circuit view shows and scrolls; the sheet shown before
  // stays a hidden child of the view.
  void ShowInCircuitView(TPlatine* sheet);
  void PlatineChange(TPlatine* sender);
  void PlatineNeuesBauteil(TPlatine* sheet, TBauteil* component, uint8_t fileVersion,
                           TReader& reader, TStream& stream);
  void PlatineWriteFPDaten(TPlatine* sheet, TBauteil* component, TWriter& writer,
                           TStream& stream);
  void PlatineEntferneBauteil(TPlatine* sheet, TBauteil* component);
  void PlatineNeuesMakro(TMakro* macro, TStream& stream, TPlatine* sheet, TReader& reader);
  // macro nullptr creates a new one (labelled after fileName) and appends it to the sheet.
  void LoadMacro(TMakro* macro, TStream& stream, const QString& fileName, uint8_t fileVersion,
                 TPlatine* sheet, TReader& reader);
  void MacroRenamed(TMakro* macro);
  void OpenMacroSheet(TMakro* macro);
  void ShowSheet(int32_t index);
  void CloseMacroTab();
  void ShowMacroDesigns(TPlatine* sheet);
  void TabSetChange(int32_t index);
  void NextTabClick();
  void EditMacroClick();

  // What the sheets need of the window.
  virtual void PlatinePopupRequest(TPlatine* sender) = 0;
  // The sheet's edit mode and its tools, as the window shows them.
  virtual void PlatineModeChange(TPlatine* sender) = 0;
  virtual void PlatineAktTools(TPlatine* sender) = 0;
  // nullptr or an empty text hides the hint box.
  virtual void WMComponentHint(const QString* text) = 0;
  // Save and Save As follow the tab shown and the editing lock.
  virtual void EnableSaveCommands() = 0;

 private:
  TOpenProject& FProject;
  TRunControl& FRun;
  const TProjectFiles& FFiles;
  const TPaletteEntries& FColors;
  // Tab index of an open sheet, -1 when it has no tab.
  int32_t OpenSheetIndex(const TPlatine* sheet) const;
  // Selects the tab without the tab row's change signal.
  void SetTabIndex(int32_t index);
};
