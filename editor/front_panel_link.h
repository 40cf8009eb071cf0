#pragma once
// What the main window needs of the front-panel window and its designs. The panel library
// implements it (panel/main_window_link.h) and the program entry installs it, so that the
// editor never includes panel headers. Designs and elements travel as opaque pointers: the
// editor only hands them back to this interface.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "platform/basic_types.h"

class QPrinter;
class QWidget;
class TCanvas;
class TDesign;
class TFP_Element;
class TIniFile;
class TMakro;
class TReader;
class TStream;
class TWriter;

// The layout grid of the designs, kept in the main window's settings.
struct TPanelGrid {
  bool Visible = false;
  TColor Color = 0xC0C0C0;
  int32_t Step = 16;
};

// What the shared print preview edits for a printout the caller draws.
struct TPrintPreviewSettings {
  QString Headline;
  QStringList Comment;
  bool Centred = true;
  bool Monochrome = true;
  int32_t Zoom = 100;       // size slider, 0..200
  TPoint PreviewOffset{};   // image position in the preview box
  int32_t PrinterIndex = -1;
  int32_t Orientation = 0;  // 1 landscape
};
// Draws the printout into the preview box (box size given); the image position may change.
using TPreviewPaint =
    std::function<void(TCanvas& canvas, QSize box, TPoint& offset, bool centred, bool monochrome)>;

class TFrontPanelLink {
 public:
  virtual ~TFrontPanelLink() = default;

  // ---- the window ----
  virtual QWidget* Window() = 0;
  // The five requests the window makes of the main window.
  virtual void SetCallbacks(std::function<void()> stopRequest,
                            std::function<void()> startRequest,
                            std::function<void()> hardwareDialog,
                            std::function<void()> configuration,
                            std::function<void()> closeProgram) = 0;
  virtual void SetRunMode(bool running) = 0;
  // During a run the designs leave edit mode when another design is shown.
  virtual void SetEditMode(bool editing, TDesign* design) = 0;
  virtual void ShowDesign(TDesign* design) = 0;
  virtual TDesign* ShownDesign() = 0;
  virtual TDesign* RootDesign() = 0;
  // Number of panels (tabs) of the root design.
  virtual int32_t PanelCount() = 0;
  // Tabs for every panel number in use.
  virtual void CheckPanelNumbers() = 0;
  // Everything a new project resets: elements, title (also the root design's caption), one
  // tab, the window options of a new project, the panel colour and the root design's frame.
  virtual void ResetForNewProject(const QString& title) = 0;
  // "Letzte Einstellung merken".
  virtual bool AutoSave() = 0;
  virtual void SaveDefaultSettings(const QString& projectFile) = 0;
  // The same settings into a file the caller writes.
  virtual void WriteDefaultSettings(TIniFile& ini) = 0;
  virtual void LoadDefaultSettings(const QString& projectFile) = 0;
  // The window block; it begins with the window's place and size in WindowPlaceBytes bytes.
  static constexpr qint64 WindowPlaceBytes = 8;
  virtual void WriteToStream(TStream& stream, TWriter& writer) = 0;
  virtual void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) = 0;
  virtual void SetProjectFileName(const QString& name) = 0;
  virtual TPanelGrid Grid() = 0;
  // Sets the step and presses the grid button of 4, 8, 16 or 32 (any other step releases it).
  virtual void SetGrid(const TPanelGrid& grid) = 0;
  // The window's own hint box (hidden by the main window's idle handling).
  virtual bool HintBoxVisible() = 0;
  virtual void HideHintBox() = 0;
  // Front-panel menu commands.
  virtual void PropertiesCommand() = 0;
  virtual void PrintCommand() = 0;
  virtual void CopyCommand() = 0;
  virtual void DeletePanelCommand() = 0;
  // A new tab with the default panel name takes the selected elements and is selected.
  virtual void AddPanelCommand() = 0;

  // ---- designs and elements ----
  virtual void DeselectAll(TDesign* design) = 0;
  virtual void NumberZOrder(TDesign* design) = 0;
  virtual void RestoreZOrder(TDesign* design) = 0;
  // Recaptures the transparent backgrounds and repaints.
  virtual void RefreshLayout(TDesign* design) = 0;
  virtual void WriteDecorations(TDesign* design, TStream& stream, TWriter& writer) = 0;
  virtual void ReadDecorations(TDesign* design, TStream& stream, TReader& reader,
                               uint8_t version) = 0;
  virtual void ResetToDefault(TDesign* design) = 0;
  virtual void SetVisible(TDesign* design, bool visible) = 0;
  virtual int32_t ElementCount(TDesign* design) = 0;
  // A new element of that registered class on top of the design, named after its component
  // (prefix + number), its design set. Throws the registry's error for an unknown class.
  virtual TFP_Element* AddElement(TDesign* design, const QString& className,
                                  const QString& componentName) = 0;
  // Position and record of an element, read and written through the element's own design.
  virtual void ReadElement(TFP_Element* element, TStream& stream, uint8_t version,
                           TReader& reader) = 0;
  virtual void WriteElement(TFP_Element* element, TStream& stream, TWriter& writer) = 0;
  // Removes and frees an element from its own design.
  virtual void RemoveElement(TFP_Element* element) = 0;
  virtual TDesign* DesignOf(TFP_Element* element) = 0;
  // What the configuration tree shows of an element and how it opens it.
  virtual bool ElementAdjustableAtRunTime(TFP_Element* element) = 0;
  // "<panel tab name>-><hint>".
  virtual QString ElementPlace(TFP_Element* element) = 0;
  virtual int32_t EditElement(TFP_Element* element) = 0;

  // ---- the shared print preview ----
  // Shows it modally without its background and text options; zoomChange follows the slider.
  // Returns 1 (OK), 2 (cancel) or 6 (print); unless cancelled the settings take the dialog's.
  virtual int32_t ShowPrintPreview(QPrinter& printer, TPrintPreviewSettings& settings,
                                   const TPreviewPaint& paint,
                                   const std::function<void(int32_t zoom)>& zoomChange) = 0;

  // ---- macro designs ----
  // The nested design of a macro, on top of `parent`, on the root design's active panel;
  // binds the macro's design fields to it.
  virtual TDesign* AddMacroDesign(TDesign* parent, TMakro* macro) = 0;
  // Sizes a macro's design to its elements plus 12 pixels and restores their stacking order.
  virtual void FitMacroDesign(TDesign* design) = 0;
  virtual void SetDesignCaption(TDesign* design, const QString& caption) = 0;
  // Removes the macro's design from its parent design and frees it.
  virtual void RemoveMacroDesign(TMakro* macro) = 0;
  virtual TDesign* MacroDesign(TMakro* macro) = 0;

  // ---- hint box of the main window ----
  virtual QWidget* NewHintBox(QWidget* parent) = 0;
  virtual void SetHintBoxText(QWidget* box, const QString& text) = 0;
  virtual QString HintBoxText(QWidget* box) = 0;
};

// The front-panel window as the editor sees it; installed by the program entry.
inline TFrontPanelLink* FrontPanel = nullptr;
