#pragma once
// TDesign: the surface on which front-panel elements live and are laid out. The window owns
// one root design; every macro owns a nested design that is itself an element of the design
// above. The element list is also the stacking order (last = topmost); a selected element sits
// inside a selection frame (TSizer) 6 px from each edge.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "panel/element.h"

class QAction;
class QMenu;
class QTabBar;
class TDottedOverlay;
class TSizer;

// Layout grid of every design, set from the main window's settings.
inline int32_t RasterSchritt = 16;   // grid step in pixels; 1 = no snapping
inline bool RasterSichtbar = false;  // grid drawn
inline TColor RasterFarbe = clGray;
// Full name of the current project file (empty while unsaved).
inline QString ProjektDateiName;

// Shows a hint text near the mouse in the front-panel window; an empty text hides the box.
// Installed by the window.
inline std::function<void(const QString& text)> ElementHintHook;

// A stable entry of TDesign::Elements: frames identify their element by its cell.
struct ElementZelle {
  TFP_Element* Element = nullptr;
};

// Alignment kinds of TDesign::AlignSelection.
enum TAlignKind : int32_t {
  alLeftEdge = 0,
  alRightEdge = 1,
  alTopEdge = 2,
  alBottomEdge = 3,
  alHorzCentre = 4,
  alVertCentre = 5,
};

// Popup menu positions (see TDesign::PopupItems).
enum TDesignMenuItem : int32_t {
  miProperties = 0,
  miFrame = 1,
  miToFront = 3,
  miToBack = 4,
  miAddLabel = 6,
  miAddShape = 7,
  miAddFrame = 8,
  miAddBitmap = 9,
  miAddScale = 10,
  miDelete = 12,
  miDuplicate = 14,
  miNewPanel = 16,   // root design only
  miMoveToPanel = 17,
};

class TDesign : public TFP_Element {
 public:
  TDesign();
  ~TDesign() override;

  void Create() override;

  // --- modes and visibility ---
  bool isEditing = true;
  bool isVisible = true;
  int32_t AktiveFrontplatte = 0;
  // True: every element disabled and userEdit; false: deselects all, elements enabled.
  void SetisEditing(bool value);
  void SetisVisible(bool value);
  void SetAktiveFrontplatte(int32_t index);
  // Only the elements of tab `index` are visible; a nested design without elements or on
  // another tab hides when its parent is a design.
  void ShowPanelElements(int32_t index);

  // --- state ---
  bool Moved = false;                                 // positions changed during this move
  std::vector<std::unique_ptr<ElementZelle>> Elements;  // stacking order
  std::vector<TSizer*> Selection;                     // in the order of selection
  QMenu* PopupMenu = nullptr;  // built by the first PopupMenuPopup, in that moment's language
  std::vector<QAction*> PopupItems;                   // items 0..15 of the menu
  bool IsRoot = false;
  QTabBar* TabControl = nullptr;  // root design: the window's tab row
  bool LayoutPending = false;     // the next mouse move refreshes the layout
  // "Eigenschaften..." without a selection.
  std::function<void(TDesign* sender)> OnProperties;

  // --- element list ---
  // Creates an element of the registered class (throws EClassNotFound), appended on top,
  // on the active tab, enabled only outside edit mode. The caller sets BauteilName and Design.
  TFP_Element* AddElement(const QString& className);
  void RemoveElement(TFP_Element* element);
  int32_t IndexOfElement(const TFP_Element* element) const;
  int32_t ElementCount() const { return int32_t(Elements.size()); }
  TFP_Element* Element(int32_t index) const { return Elements[size_t(index)]->Element; }
  // Topmost element at p (design coordinates, edges inclusive; a selected one by its frame);
  // -1 when none.
  int32_t ElementAt(TPoint p) const;
  // Deselects all; the union of all element bounds, (0, 0, 0, 0) without elements.
  TRect ElementsBounds();
  void ClearDecorations();
  static bool IsDecoration(const TFP_Element* element);

  // --- selection ---
  void SelectElement(int32_t index);
  void Deselect(int32_t index);  // -1: all
  void DeselectAll() { Deselect(-1); }
  bool IsSelected(const ElementZelle* cell) const;
  TSizer* FrameOf(const ElementZelle* cell) const;
  void DeselectElement(const ElementZelle* cell);
  bool SelectionIsOneClass() const;
  // A frame asks to select the element under the cursor instead of its own; true when an
  // unselected element was found there and selected.
  bool SelectAt(TSizer* sender, TPoint designPoint);

  // --- layout commands ---
  void FrameChanged(TSizer* frame);
  void FramesStartMoving(TSizer* frame);
  void FramesEndMoving(TSizer* frame);
  void AlignSelection(int32_t kind);
  void AlignElementTo(TFP_Element* element, int32_t c, int32_t kind);
  void BringSelectionToFront();
  void SendSelectionToBack();
  void NumberZOrder();
  void RestoreZOrder();
  void MoveSelectionToPanel(int32_t index);
  QString NewPanelName() const;
  void AddPanel();
  void AddPanelForSelection();
  // tag -2: a new tab for the selection; otherwise the tab of that index.
  void MoveToPanelClick(int32_t tag);
  void EditSelectionProperties();
  void EditSelectionFrame();
  void DeleteSelection();
  void DuplicateSelection();
  void DuplicateElement(TFP_Element* element);
  // Enables the items for the current selection and rebuilds the tab items.
  void PopupMenuPopup();

  // --- streams ---
  // Integer Left, Integer Top, the element record; a selected element keeps its frame.
  void WriteElement(TFP_Element* element, TStream& stream, TWriter& writer);
  void ReadElement(TFP_Element* element, TStream& stream, uint8_t version, TReader& reader);
  void WriteDecorations(TStream& stream, TWriter& writer);
  void ReadDecorations(TStream& stream, TReader& reader, uint8_t version);

  // --- forwarding to the elements ---
  void SaveSettings(TIniFile& ini, const QString& prefix) override;
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override;
  bool OwnsSection(const QString& prefix, const QString& section) const override;
  void ResetToDefault() override;
  void ResetRunState() override;
  void HotkeyDown(uint16_t key, uint8_t shift) override;
  void HotkeyUp(uint16_t key, uint8_t shift) override;

  // --- display ---
  // Recaptures the backgrounds of the transparent elements, nested designs included.
  void RefreshLayout();
  void ShowHintAt(TPoint p);
  // The mouse handlers; the frames pass their mouse moves here (design coordinates).
  void DesignMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, TPoint p);
  void DesignMouseMove(Qt::MouseButtons buttons, TPoint p);
  void DesignMouseUp(Qt::MouseButton button, TPoint p);

 protected:
  void Paint(TCanvas& canvas) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void BuildPopupMenu();
  void DrawRubberBand();
  // The band corner confined as the cursor would be: 2 px inside left and top, 4 px inside
  // right and bottom.
  TPoint ClipToDesign(TPoint p) const;
  void UpdateSizeable();
  void RefreshTransparent(bool updateEach);

  TPoint FBandStart;
  TPoint FBandEnd;
  bool FBandDrawn = false;
  bool FBandActive = false;
  TDottedOverlay* FBandOverlay = nullptr;
  QAction* FNewPanelItem = nullptr;
  QMenu* FMoveToPanelMenu = nullptr;
  uint8_t FMenuLanguage = 0;  // the language PopupMenu speaks
};

// The grid phase of a control so that its grid continues the design's grid:
// (-(Left mod step), -(Top mod step)), plus that of an enclosing design or frame.
TPoint DesignGridOffset(const QWidget* control);

// The layout grid over a w x h area in RasterFarbe, phase `offset`: one column and row beyond
// the area so that it is always covered.
void DrawDesignGrid(TCanvas& canvas, int32_t w, int32_t h, TPoint offset);

// Makes tab `index` current and runs the tab row's change handler even when it already was.
void ShowTab(QTabBar* tabs, int32_t index);
