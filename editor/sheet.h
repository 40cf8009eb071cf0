#pragma once
// TPlatine, the circuit sheet: the control that shows and edits one circuit level. It holds
// the level's objects in one ordered list (draw, stream and run order), maps logical units to
// pixels under a zoom, edits with the mouse in five modes, writes and reads circuit streams,
// and prepares and runs its level. It paints only in paintEvent, from the model and the
// drawing aids' state.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/component.h"
#include "core/class_registry.h"
#include "core/stream.h"
#include "editor/overlay.h"
#include "platform/basic_types.h"

class IDdeClientComponent;
class IRunRecording;
class QImage;
class QTimer;
class TBTJump;
class TBTPin;
class TDdeClientConv;
class TDesign;
class TIniFile;
class TMakro;
class TMemoryStream;
class TReader;
class TSegment;
class TStream;
class TText;
class TWriter;


// The program's stream format version, used for clipboard and palette streams.
inline constexpr uint8_t CurrentFormatVersion = 42;
// Deepest macro nesting a stream may hold.
inline constexpr int32_t MaxMacroDepth = 64;

// Registers TSegment, TText, TBTJump, TMakro and TBTPin with the class registry.
void RegisterEditorClasses();

enum class TMouseButton : uint8_t { Left, Right, Middle };

class TPlatine : public QWidget {
 public:
  using TNotifyEvent = std::function<void(TPlatine* sender)>;
  using TNeuesBauteilEvent = std::function<void(TPlatine* sheet, TBauteil* component,
                                                uint8_t fileVersion, TReader& reader,
                                                TStream& stream)>;
  using TEntferneBauteilEvent = std::function<void(TPlatine* sheet, TBauteil* component)>;
  using TWriteFPDatenEvent = std::function<void(TPlatine* sheet, TBauteil* component,
                                                TWriter& writer, TStream& stream)>;
  using TNeuesMakroEvent =
      std::function<void(TMakro* macro, TStream& stream, TPlatine* sheet, TReader& reader)>;
  // The hint of the object under the mouse, nullptr when none is hit.
  using THintEvent = std::function<void(const QString* text)>;

  static constexpr double MinZoom = 0.5;
  static constexpr double MaxZoom = 20.0;
  static constexpr int32_t LogicalExtent = 254;
  static constexpr TColor RunningColor = 0xEFECEA;

  explicit TPlatine(QWidget* parent = nullptr);
  ~TPlatine() override;

  // ---- virtual operations ----
  virtual void PaintComponents(TCanvas& canvas);
  virtual void PasteFromStream(TStream& stream, uint8_t fileVersion);

  // ---- zoom and coordinates ----
  double Zoom() const { return FZoom; }
  void SetZoom(double zoom);
  int32_t ViewportExtent() const;  // round(Zoom x 16)
  void ApplyMapping(TCanvas& canvas) const;
  TPoint ToLogical(TPoint controlPoint) const;
  TPoint ToDevice(TPoint logical) const;
  TRect ToDevice(const TRect& logical) const;
  // A logical distance in device units.
  TPoint ToDeviceDelta(TPoint logicalDelta) const;
  TPoint SnapToGrid(TPoint p) const;
  // The size the host scroll box shows; the parent's size, or the sheet's own without one.
  QSize HostSize() const;

  // ---- object management ----
  // Appends an object the sheet takes over: sets its sheet and palette and binds the hooks.
  TBauteil* AddObject(std::unique_ptr<TBauteil> object);
  void DeleteComponent(TBauteil* object);
  void DeleteSelection();
  void RenumberClass(std::type_index type);
  void SetLevelName(const QString& name);
  void CreateDdeServerItems();
  void InvalidateComponent(TBauteil* object);
  void RedrawComponent(TBauteil* object);
  void SetWireStateDisplay(bool flag);
  void SetComponentStateDisplay(bool flag);
  int32_t IndexOf(const TBauteil* object) const;
  // The sheet's canvas mapping on a scratch device, for hit tests outside painting.
  TCanvas& MappingCanvas();

  // ---- wiring ----
  void AttachPinWires(TIOBauteil* component);
  void DeletePinWires(TIOBauteil* component);
  void PinsChanging(TIOBauteil* component);
  void PinsChanged(TIOBauteil* component);
  TSegment* AddSegment(TPoint a, TPoint b);
  void AddWire(TPoint a, TPoint b);
  void RebuildWireLinks();
  void RebuildAroundSelection();
  void DetachSelection();
  void DeleteZeroLengthWires();
  bool SelectDanglingWire();
  void WireClick(TMouseButton button, TPoint controlPoint);
  // Ends a wire being drawn, as a right click in wiring mode does; nothing without one.
  void EndWire();
  static TPoint OrthogonalPoint(TPoint start, TPoint p);
  TSegment* PinEndAt(TPoint logical);
  void MoveCrosshair(TPoint controlPoint);
  static bool SamePoint(TPoint a, TPoint b) { return a == b; }
  static bool SegmentsTouch(const TSegment* a, const TSegment* b);
  int32_t EndCount(TPoint p) const;
  void AddToWorkList(TSegment* s);
  void CollectTouching(TSegment* s);
  void ClearWorkList() { WorkList.clear(); }
  void JoinSegments();
  bool CanMerge(const TSegment* a, const TSegment* b) const;
  void MergeSegments(TSegment* a, TSegment* b);
  // Selected segments move together: two of them do not cut each other unless selectedToo.
  void SplitSegments(bool selectedToo = false);
  void SplitSegmentAt(TSegment* s, TPoint p);
  void UpdateJunctionDots();
  void MarkConnectedPins();
  void UnmarkLonePins();
  // When no segment of the level needs joining or splitting: the junction dots and pin marks
  // as the rebuild would set them, and true. Otherwise false, and nothing changes.
  bool MarkCanonicalWires();

  // ---- jump sources and macros ----
  void CollectJumps();
  int32_t CountMacroPins() const;
  QString GetMacroPinLabel(int32_t number) const;
  static TBTPin* FindMacroPin(TPlatine* sheet, int32_t number);
  void PinLabelChanged(TBTPin* pin);
  // Nesting depth: 0 on the top level.
  int32_t Depth() const;

  // ---- circuit stream ----
  void WriteCircuit(TStream& stream, TWriter& writer, bool selectedOnly);
  // One object's entry: its class name, its record and, for a component outside a library
  // page, its element flag and element data.
  void WriteEntry(TBauteil* object, TStream& stream, TWriter& writer);
  // What a read of this level (not of the macros' levels inside it) finds out about the bytes
  // a save would write: the entries that only writing them again can confirm, and where each
  // lies in the stream. Filled while set.
  struct TSaveCheck {
    struct TEntry {
      TBauteil* Object;
      qint64 Begin;
      qint64 End;
    };
    std::vector<TEntry> Unconfirmed;
    // Every wire read, as read: what a save writes of the level's wires is what was read
    // only while the wires stay these (reading may rebuild them, and so may the open after it).
    struct TWire {
      TPoint P1;
      TPoint P2;
      bool Dot1;
      bool Dot2;
      friend bool operator==(const TWire&, const TWire&) = default;
    };
    std::vector<TWire> Wires;
    // The level's wires are still those read, in the same order.
    bool WiresAsRead(const TPlatine& sheet) const;
  };
  TSaveCheck* SaveCheck = nullptr;
  void ReadCircuit(TStream& stream, TReader& reader, uint8_t fileVersion);
  void WriteMacroContents(TMakro* macro, TStream& stream, TWriter& writer);
  void ReadMacroContents(TMakro* macro, TStream& stream, TReader& reader);
  void WritePrintTrailer(TWriter& writer);
  void ReadPrintTrailer(TReader& reader);
  // What the main window's handler does when none is bound: the element flag is consumed
  // (an element itself needs a front panel).
  void ReadComponentDefault(TBauteil* component, TReader& reader);
  // Builds the sub-circuit sheet of a macro and reads it, without a front-panel design.
  void LoadMacroDefault(TMakro* macro, TStream& stream, TReader& reader);
  // Creates the sub-circuit sheet of a macro, bound like this one.
  std::unique_ptr<TPlatine> CreateSubSheet(TMakro* macro);

  // ---- selection, moving, clipboard, zoom ----
  void SelectComponent(TBauteil* object, bool flag);
  void SyncElementSelection(TBauteil* object, bool flag);
  void SelectAll(bool flag);
  int32_t SelectedCount() const;
  TBauteil* SingleSelected() const;
  bool AnySelected() const;
  bool HasSingleSelection() const;
  bool SingleComponentSelected() const;
  bool SingleMacroSelected() const;
  bool HasClipboardData() const;
  bool ComponentsRect(bool selectedOnly, TRect& rect) const;
  void BringSelectionToFront();
  void SendSelectionToBack();
  void ToggleMirror();
  void ConfigureSelection();
  void CopySelection();
  void CopyMetafileToClipboard();
  void PaintSelection(TCanvas& canvas);
  void ZoomToBoard();
  void ZoomToComponents(bool selectedOnly);
  void ZoomInAt(TPoint controlPoint);
  void ZoomOutAt(TPoint controlPoint);
  void ZoomToRect(TPoint controlPoint);
  void ZoomAtCursor(bool zoomIn, TPoint controlPoint);
  // Scrolls so that the logical point is in the middle of the host's view.
  void CenterOn(TPoint logical);
  void ShowHintAt(TPoint controlPoint);
  void SelectAt(TPoint controlPoint, Qt::KeyboardModifiers shift, TMouseButton button);
  void CollectRubberBandPoints();
  void AddRubberBandPoint(TPoint p);
  void MoveSelection(TPoint controlPoint);
  void DrawRubberBands(bool active);
  void EndDrag(TMouseButton button);
  void FinishRubberBand();

  // ---- mouse handling and drawing aids ----
  void MouseDown(TMouseButton button, Qt::KeyboardModifiers shift, TPoint controlPoint);
  void MouseMove(Qt::KeyboardModifiers shift, TPoint controlPoint);
  void MouseUp(TMouseButton button, Qt::KeyboardModifiers shift, TPoint controlPoint);
  void DblClick();
  void UpdateCursor(TPoint controlPoint);
  void SetCursorNumber(int32_t number);
  void DetectScrollEdge(QPoint globalPos);
  void AutoScrollTick();
  void ClipCursorToView();
  void ReleaseCursorClip();
  void DrawGrid(TCanvas& canvas);
  void HideCrosshair();
  void ShowCrosshair();
  void HideTempLine();
  void StartRubberBand(TPoint logical);
  void RemoveRubberBand();

  // ---- run preparation ----
  // `beforeStart` runs once the components are prepared, before they start.
  void PrepareSimulation(const std::function<void()>& beforeStart = {});
  // The output that drives a net, nullptr for none.
  TBauteilPin* FindNetDriver(int32_t net);
  // Every component of the circuit below this level in list order, depth first, without
  // macros and macro pins.
  void CollectIOComponents(std::vector<TIOBauteil*>& list);
  // Starts every component of every level; the hardware components after all the others.
  void ResetComponents();
  // Stops the components, once per start, whatever one of them throws, and frees what the run
  // made; what the stops threw, each naming its component.
  QStringList EndRun();
  // Runs `change` of the settings during a run, held; then the components it changed start
  // again with their new settings, and the others go on. True when a device started again.
  bool ChangeDuringRun(const std::function<void()>& change);

  // ---- cycle and state displays ----
  void RunCycle();
  void UpdateDisplays();
  void DrawWireStates();
  void DrawComponentStates();
  void SaveStates(TIniFile& ini);
  void LoadStates(TIniFile& ini, int32_t flag);

  // ---- events ----
  TNotifyEvent OnChange;
  TNotifyEvent OnPopupRequest;
  TNotifyEvent OnModeChange;
  TNeuesBauteilEvent OnNeuesBauteil;
  TEntferneBauteilEvent OnEntferneBauteil;
  TWriteFPDatenEvent OnWriteFPDaten;
  TNeuesMakroEvent OnNeuesMakro;
  // Fired once when a read gave components their front-panel elements, on this level or on
  // the levels of the macros read with it (also when the read stopped on an error). A macro's
  // level read inside its parent's read leaves it to the parent.
  TNotifyEvent OnElementsRead;
  TNotifyEvent OnAktTools;
  THintEvent OnHint;

  // ---- fields ----
  std::vector<std::unique_ptr<TBauteil>> Objects;
  int32_t SheetWidth = 20000;
  int32_t SheetHeight = 20000;
  int32_t GridPitch = 20;
  uint8_t EditMode = 1;  // 0 zoom, 1 select, 2 wiring, 3 place block, 4 place text
  uint8_t PreviousMode = 1;
  int32_t SavedCursor = 0;
  int32_t CursorNumber = 0;
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;
  QString LevelName = QStringLiteral("MAIN");
  TPlatine* ParentSheet = nullptr;
  TMakro* OwnerMacro = nullptr;
  TPlatine* TopSheet = nullptr;
  TDesign* Design = nullptr;
  const TPaletteEntries* Palette = nullptr;
  TMemoryStream* ClipboardStream = nullptr;
  std::vector<TIOBauteil*> RunList;
  std::vector<TBauteil*> TickList;
  std::vector<TMakro*> MacroList;
  std::vector<TSegment*> SegmentList;
  std::vector<TSegment*> WorkList;
  std::vector<std::unique_ptr<TGummibandPoint>> RubberBandPoints;
  std::unique_ptr<std::vector<TBTJump*>> JumpList;
  bool Dragging = false;
  bool Moved = false;
  bool FirstMove = true;
  TPoint DragOrigin;
  TPoint WireEnd;
  TPoint WireStart;
  bool AutoScroll = false;
  uint8_t ScrollEdge = 0;  // 0 none, 1 top, 2 bottom, 3 left, 4 right
  bool CursorClipped = false;
  bool IgnoreNextDown = false;
  bool ConfigureAfterDrop = false;
  bool LibraryMode = false;
  bool DeletingMacroPin = false;
  bool Destroying = false;
  bool ShowWireState = false;
  bool ShowComponentState = false;
  bool GridVisible = false;
  bool Running = false;
  bool PrintBlackAndWhite = false;
  int32_t CycleCounter = 0;
  // How often RebuildWireLinks found wires to join or split and rebuilt them all.
  int32_t FullWireRebuilds = 0;
  TSegment* LastSegment = nullptr;
  int32_t PrintOffsetX = 0;
  int32_t PrintOffsetY = 0;
  int32_t PreviewOffsetX = 0;
  int32_t PreviewOffsetY = 0;
  int32_t PrintZoom = 120;
  Extended PrintScale = 0.5L;
  QString PrintHeadline;
  bool PrintMonochrome = true;
  bool PrintCentred = true;
  bool PrintBackground = false;
  int32_t PrinterIndex = -1;
  int32_t PrintOrientation = 0;
  QStringList PrintComment;
  std::unique_ptr<TSelector> Selector;
  std::unique_ptr<TTempline> Templine;
  std::unique_ptr<TFadenKreuz> FadenKreuz;

  // Run preparation internals
  // The progress window of a run preparation; the main window binds it. Open shows the
  // window with the bar at 0 and repaints it at once; the bar runs from 0 to 100.
  struct TRunProgress {
    std::function<void(const QString& caption)> Open;
    std::function<void(const QString& caption)> SetCaption;
    std::function<void(int32_t position)> SetBar;
    std::function<void()> Close;
  };
  static inline TRunProgress RunProgress;

  // Cycles of this sheet under way: more than one while a waiting device runs nested
  // cycles inside a component's step.
  int32_t CycleDepth() const { return FCycleDepth; }
  // Set by the run control when a stop arrives while a cycle is under way; the run control
  // carries the stop out once the outermost cycle has returned.
  bool StopRequested = false;

 private:
  struct TNetTable;
  void BuildRunLists();
  void ClearNets();
  void NumberNets(TSegment* start, int32_t& counter);
  void FillSegmentWorkList();
  void FloodNet(int32_t index, int32_t& counter);
  void AssignNetDrivers();
  void AssignInputDrivers();
  void ClearNetOutputLists();
  void CollectNetOutputs();
  void LinkDdeClients();
  void LinkDdeClient(IDdeClientComponent& client);
  void DdeConversationClosed(TDdeClientConv* conv);
  void FloodFrom(TSegment* start, int32_t counter);
  std::vector<TSegment*> NetWorkList;
  void BuildNetTable(TNetTable& table);
  // The first macro pin (in list order) with that number; nullptr when none.
  TBTPin* MacroPinNumbered(int32_t number) const;
  void StopLevel(QStringList& failures);
  // Starts the level's hardware components, or all its other components, then the same on its
  // macro levels.
  void StartComponents(bool hardware);
  static void StartComponent(TIOBauteil& component);
  static void StopComponent(TIOBauteil& component);
  void ForEachRecording(void (IRunRecording::*operation)());
  // Deletes the objects (and the stubs of components among them) with the bookkeeping of
  // DeleteComponent done once for all: linear in the size of the level.
  void DeleteObjects(const std::vector<TBauteil*>& objects);
  // Gives a component its number and what goes with it (captions, element name).
  void NumberComponent(TIOBauteil* component, int32_t number);
  template <class TCount>
  void UpdateDotsWith(const TCount& count);
  void CollectTouchingAll(const std::vector<TSegment*>& segments, bool withSelf);
  // Whether the entry just read, from begin to the stream's position, is what writing it again
  // would give, as far as the read can tell without writing it.
  bool KeepsEntryAsRead(TBauteil* object, const TClassRegistry<TBauteil>::TClassEntry& entry,
                        const TStream& stream, qint64 begin);
  void ReserveForEntries(int32_t count);
  // One object of a circuit stream; numbers counts the level's components per class.
  void ReadObject(TStream& stream, TReader& reader, uint8_t fileVersion,
                  std::unordered_map<std::type_index, int32_t>& numbers,
                  std::unordered_map<std::type_index, const TIOBauteil*>& lastRead);

  // Both ends of every segment of the level, ordered by point.
  struct TNetEnd {
    TPoint Point;
    TSegment* Segment;
  };
  std::vector<TNetEnd> FNetEnds;
  // The level's macro pins by number, the first in list order of each number.
  std::vector<TBTPin*> FMacroPins;
  // MacroList ordered by address.
  std::vector<TIOBauteil*> FMacrosByAddress;
  // Top sheet: the net table of the preparation under way.
  TNetTable* FNetTable = nullptr;
  int32_t FCycleDepth = 0;
  // End of run preparation internals

 public:
  // The progress window while a circuit stream is read: the same window as a run
  // preparation's, bound by the main window. Unbound parts are skipped.
  static inline TRunProgress ReadProgress;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void ResizeToZoom();
  void BindObject(TBauteil* object);
  void PaintOverlays(TCanvas& canvas);
  void InvalidateLogical(const TRect& area);
  void RebuildWith(bool detach);

  double FZoom = 5.0;
  QTimer* FScrollTimer = nullptr;
  std::unique_ptr<QImage> FMapImage;
  std::unique_ptr<TCanvas> FMapCanvas;
  uint8_t FReadVersion = CurrentFormatVersion;
  bool FReading = false;       // inside ReadCircuit
  bool FElementsRead = false;  // this read, or one of a macro level inside it, gave elements
};
