#pragma once
// The objects of a circuit sheet: TBauteil, the root of every object on a sheet, and
// TIOBauteil, the component with input and output pins.
//
// Construction has two phases: the C++ constructor only zeroes the fields; Create() then
// sets the defaults and may call virtual operations of the final class. Every override of
// Create() calls the inherited one first. The class registry runs both phases.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/pins.h"
#include "platform/basic_types.h"

class TCanvas;
class TFP_Element;
class TIniFile;
class TPlatine;
class TReader;
class TSegment;
class TStream;
class TWriter;

// The sheet's four-entry logical palette (background, paper, grid, marks).
using TPaletteEntries = std::array<TColor, 4>;

// Asks the main window to repaint a pin stub segment after its selection flag changed.
// The stub's own selection flag is set by the handler as well: only the sheet knows
// TSegment. Called for each stub of a component whose selection changes.
inline std::function<void(TSegment* stub, bool selected)> PinStubSelectedHook;

// Positions read from a stream are kept within a range where the layout arithmetic (body,
// pins, bounds) cannot overflow; the sheet itself is 20000 units wide, so no real file is
// affected.
constexpr int32_t MaxCoordinate = 1000000000;
int32_t ReadCoordinate(TReader& reader);

// What a sheet's object is, so that a pass over a large circuit tells wires, labels and
// components apart without a cast that walks the class hierarchy. Every kind from Component
// on is a TIOBauteil.
enum class TObjectKind : uint8_t { Other, Segment, Text, Component, Macro, MacroPin, Jump };

class TBauteil {
 public:
  TBauteil() = default;
  TBauteil(const TBauteil&) = delete;
  TBauteil& operator=(const TBauteil&) = delete;

  virtual void Create();
  virtual ~TBauteil();
  virtual void Paint(TCanvas& canvas);
  virtual void SetSelected(bool flag);
  virtual bool GetSelected() const;
  // p is a device point.
  virtual bool HitTest(TPoint p, TCanvas& canvas);
  // A pin stub's outer end within `reach` logical units of p on both axes.
  virtual TPoint* EndPointAt(TPoint p, int32_t reach);
  virtual TSegment* ConnectionAt(TPoint p);
  virtual void MoveBy(TPoint delta);
  virtual TRect GetBounds();
  virtual void WriteData(TStream& stream, TWriter& writer);
  // fileVersion: the format version of the file, 255 for a record copied from another object.
  virtual void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion);
  virtual void TimerTick();
  // Returns the dialog's modal result (1 = OK).
  virtual int32_t EditProperties();
  virtual QString GetHint();
  virtual void SaveState(TIniFile& ini, const QString& levelPath);
  virtual void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag);

  // The name the class was registered under; empty for an unregistered class.
  QString ClassName() const;
  virtual TObjectKind Kind() const { return TObjectKind::Other; }

  // The pin pitch unit.
  static constexpr int32_t Grid = 20;

  // Packed into the first cache line with the class pointer and, in a component, its two pin
  // lists: that line is all of the object a step of a simple component reads.
  int32_t X = 0;
  int32_t Y = 0;
  TPlatine* Platine = nullptr;
  const TPaletteEntries* Palette = nullptr;
  int32_t DataVersion = 0;
  int32_t HelpContext = 0;
  bool Selected = false;
  bool TimeDriven = false;
  bool Editable = false;
  bool ShowLineState = false;
  bool ShowState = false;
  bool LinesChanged = false;
  bool StateChanged = false;
  bool BlackAndWhite = false;
};

class TIOBauteil : public TBauteil {
 public:
  using TPinsEvent = std::function<void(TIOBauteil* sender)>;

  // From the object pool, so a component and its pins lie together in creation order.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  void Create() override;
  ~TIOBauteil() override;
  TObjectKind Kind() const override { return TObjectKind::Component; }
  void SetSelected(bool flag) override;
  bool HitTest(TPoint p, TCanvas& canvas) override;
  void MoveBy(TPoint delta) override;
  TRect GetBounds() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  QString GetHint() override;

  virtual void Step();
  virtual void SimStart();
  virtual void SetInputCount(int32_t n);
  virtual void SetOutputCount(int32_t n);
  virtual void NameInputPins();
  virtual void NameOutputPins();
  virtual void SimStop();
  virtual void PrepareRun();
  virtual int32_t GetBodyWidth();
  virtual void SetNumber(int32_t n);
  virtual QString GetTypeCaption();
  virtual QString GetUserText();
  virtual void SetUserText(const QString& text);
  virtual void SetFrontElement(TFP_Element* element);

  void SetMirrored(bool flag);
  void Relayout();

  // Pin access inside Step; indexes outside the list throw std::out_of_range.
  bool GetDigitalInput(int32_t i) const { return ReadDigitalPin(Inputs[i]); }
  Extended GetAnalogInput(int32_t i) const { return ReadAnalogPin(Inputs[i]); }
  int32_t GetIntInput(int32_t i) const { return ReadIntPin(Inputs[i]); }
  Extended GetInputLevel(int32_t i) const { return ReadLevelPin(Inputs[i]); }
  QString GetInputString(int32_t i) const { return ReadStringPin(Inputs[i]); }
  void SetDigitalOutput(int32_t i, bool level) { WriteDigitalPin(Outputs[i], level); }
  void SetAnalogOutput(int32_t i, Extended x) { WriteAnalogPin(Outputs[i], x); }
  void SetOutputLevel(int32_t i, Extended x) { WriteLevelPin(Outputs[i], x); }
  void SetOutputString(int32_t i, const QString& text) { WriteStringPin(Outputs[i], text); }

  // Body text running upwards, centred in the body and shrunk to fit its height.
  void DrawBodyText(TCanvas& canvas, const QString& text, TColor color);
  // angle in degrees, counter-clockwise.
  void DrawRotatedText(TCanvas& canvas, int32_t x, const QString& text, int32_t angle,
                       int32_t y);

  // What the editor and the front panel read: a step never does, so it is kept apart, in
  // the ordinary heap, and the component stays small.
  QString& UserText() { return FCold->UserText; }
  QString& FrontClassName() { return FCold->FrontClassName; }  // at most 20 characters
  const QString& FrontClassName() const { return FCold->FrontClassName; }
  TPinsEvent& OnPinsChanged() { return FCold->OnPinsChanged; }
  TPinsEvent& OnPinsChanging() { return FCold->OnPinsChanging; }

  // First, so that they lie in the component's first cache line with the class pointer.
  TPinList Inputs;
  TPinList Outputs;
  TFP_Element* FrontElement = nullptr;
  QString Prefix;  // at most 10 characters
  TRect BodyRect;
  int32_t InputCount = 0;
  int32_t OutputCount = 0;
  int32_t Number = 0;
  TColor DrawColor = 0;
  bool Mirrored = false;
  bool RuntimeAdjustable = false;
  // The run under way started the component and has not stopped it: the sheet stops only such a
  // component, so each start gets one stop.
  bool RunStarted = false;

 private:
  struct TColdPart {
    QString UserText;
    QString FrontClassName;
    TPinsEvent OnPinsChanged;
    TPinsEvent OnPinsChanging;
  };
  std::unique_ptr<TColdPart> FCold = std::make_unique<TColdPart>();
};

// The object as a T when it is of T's kind (T::ObjectKind), else nullptr.
template <class T>
T* KindCast(TBauteil* object) {
  return object && object->Kind() == T::ObjectKind ? static_cast<T*>(object) : nullptr;
}
template <class T>
const T* KindCast(const TBauteil* object) {
  return object && object->Kind() == T::ObjectKind ? static_cast<const T*>(object) : nullptr;
}
// The object as a component with pins, else nullptr.
inline TIOBauteil* AsComponent(TBauteil* object) {
  return object && object->Kind() >= TObjectKind::Component ? static_cast<TIOBauteil*>(object)
                                                            : nullptr;
}
inline const TIOBauteil* AsComponent(const TBauteil* object) {
  return AsComponent(const_cast<TBauteil*>(object));
}

// Steps the components in list order. Indexes, not iterators: a waiting device runs nested
// cycles over the same list.
void StepInOrder(const std::vector<TIOBauteil*>& list);

// Lays the pins of the components out in this order, inputs before outputs (see
// LayOutPinsInOrder): the order in which StepInOrder visits them.
void LayOutPinsInStepOrder(const std::vector<TIOBauteil*>& order);
