#pragma once
// The front panel's side of the main window's link (editor/front_panel_link.h): the window,
// its designs and elements, and the nested designs of macros, over TFrontplatte and TDesign.
// The window is reached through the global Frontplatte at each call, so the link can be
// installed before the window exists.
#include <map>
#include <memory>

#include "editor/front_panel_link.h"

class TMacroDesignLink;

class TMainWindowLink : public TFrontPanelLink {
 public:
  TMainWindowLink();
  ~TMainWindowLink() override;

  QWidget* Window() override;
  void SetCallbacks(std::function<void()> stopRequest, std::function<void()> startRequest,
                    std::function<void()> hardwareDialog, std::function<void()> configuration,
                    std::function<void()> closeProgram) override;
  void SetRunMode(bool running) override;
  void SetEditMode(bool editing, TDesign* design) override;
  void ShowDesign(TDesign* design) override;
  TDesign* ShownDesign() override;
  TDesign* RootDesign() override;
  int32_t PanelCount() override;
  void CheckPanelNumbers() override;
  void ResetForNewProject(const QString& title) override;
  bool AutoSave() override;
  void SaveDefaultSettings(const QString& projectFile) override;
  void WriteDefaultSettings(TIniFile& ini) override;
  void LoadDefaultSettings(const QString& projectFile) override;
  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  void SetProjectFileName(const QString& name) override;
  TPanelGrid Grid() override;
  void SetGrid(const TPanelGrid& grid) override;
  bool HintBoxVisible() override;
  void HideHintBox() override;
  void PropertiesCommand() override;
  void PrintCommand() override;
  void CopyCommand() override;
  void DeletePanelCommand() override;
  void AddPanelCommand() override;

  void DeselectAll(TDesign* design) override;
  void NumberZOrder(TDesign* design) override;
  void RestoreZOrder(TDesign* design) override;
  void RefreshLayout(TDesign* design) override;
  void WriteDecorations(TDesign* design, TStream& stream, TWriter& writer) override;
  void ReadDecorations(TDesign* design, TStream& stream, TReader& reader,
                       uint8_t version) override;
  void ResetToDefault(TDesign* design) override;
  void SetVisible(TDesign* design, bool visible) override;
  int32_t ElementCount(TDesign* design) override;
  TFP_Element* AddElement(TDesign* design, const QString& className,
                          const QString& componentName) override;
  void ReadElement(TFP_Element* element, TStream& stream, uint8_t version,
                   TReader& reader) override;
  void WriteElement(TFP_Element* element, TStream& stream, TWriter& writer) override;
  void RemoveElement(TFP_Element* element) override;
  TDesign* DesignOf(TFP_Element* element) override;
  bool ElementAdjustableAtRunTime(TFP_Element* element) override;
  QString ElementPlace(TFP_Element* element) override;
  int32_t EditElement(TFP_Element* element) override;

  int32_t ShowPrintPreview(QPrinter& printer, TPrintPreviewSettings& settings,
                           const TPreviewPaint& paint,
                           const std::function<void(int32_t zoom)>& zoomChange) override;

  TDesign* AddMacroDesign(TDesign* parent, TMakro* macro) override;
  void FitMacroDesign(TDesign* design) override;
  void SetDesignCaption(TDesign* design, const QString& caption) override;
  void RemoveMacroDesign(TMakro* macro) override;
  TDesign* MacroDesign(TMakro* macro) override;

  QWidget* NewHintBox(QWidget* parent) override;
  void SetHintBoxText(QWidget* box, const QString& text) override;
  QString HintBoxText(QWidget* box) override;

 private:
  class TMacroDesign;
  // The nested design of each macro, by macro.
  std::map<const TMakro*, std::unique_ptr<TMacroDesign>> FMacroDesigns;
};

// Installs the sheet's element services (editor/sheet_hooks.h): naming an element after its
// component and selecting it together with the component.
void InstallSheetElementHooks();
