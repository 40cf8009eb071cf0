#pragma once
// Small circuits built in code for the run preparation and cycle tests: a test component
// with free pin counts and a step of the test's choosing, wires laid between pin ends, and
// macros with their sub-circuit sheets.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>

#include "core/class_registry.h"
#include "editor/macro.h"
#include "editor/segment.h"
#include "editor/sheet.h"
#include "editor/sheet_hooks.h"
#include "tests/support/qt_app.h"

// Records its run calls in a shared log under its name.
class TNetTestGate : public TIOBauteil {
 public:
  void Step() override {
    if (OnStep) OnStep(*this);
  }
  void PrepareRun() override {
    if (Log) Log->append(QStringLiteral("prepare ") + UserText());
  }
  void SimStart() override {
    if (Log) Log->append(QStringLiteral("start ") + UserText());
    if (OnSimStart) OnSimStart(*this);
  }
  void SimStop() override {
    if (Log) Log->append(QStringLiteral("stop ") + UserText());
    if (OnSimStop) OnSimStop(*this);
  }

  std::function<void(TNetTestGate&)> OnStep;
  std::function<void(TNetTestGate&)> OnSimStart;
  std::function<void(TNetTestGate&)> OnSimStop;
  QStringList* Log = nullptr;
};

// A component with a device: the wait callback is what a waiting device calls.
class TTestHardware : public TNetTestGate, public IHardwareComponent {
 public:
  void SetWaitCallback(std::function<void()> callback) override {
    Wait = std::move(callback);
    if (Log) Log->append(QStringLiteral("callback ") + (Wait ? "set " : "cleared ") + UserText());
  }
  void LocateDevice() override {
    if (Log) Log->append(QStringLiteral("locate ") + UserText());
  }
  void FreeDevice() override {}
  void RunEnded() override {
    if (Log) Log->append(QStringLiteral("run ended ") + UserText());
  }
  void NoteSettings() override {
    if (Log) Log->append(QStringLiteral("note ") + UserText());
  }
  // A device whose settings a change touched (Changed) stops and starts again.
  bool RestartIfChanged() override {
    if (Log) Log->append(QStringLiteral("restart if changed ") + UserText());
    if (!std::exchange(Changed, false)) return false;
    SimStop();
    SimStart();
    return true;
  }
  std::function<void()> Wait;
  bool Changed = false;
};

// A component that records the run: a change of settings holds it.
class TTestRecording : public TNetTestGate, public IRunRecording {
 public:
  void HoldRecording() override {
    if (Log) Log->append(QStringLiteral("hold ") + UserText());
  }
  void ResumeRecording() override {
    if (Log) Log->append(QStringLiteral("resume ") + UserText());
  }
};

// A component placed at (x, y) with its pin stubs on the sheet.
template <class T = TNetTestGate>
T* AddGate(TPlatine& sheet, const QString& name, int32_t x, int32_t y, int32_t inputs,
           int32_t outputs) {
  auto owned = NewObject<T>();
  T* gate = owned.get();
  gate->X = x;
  gate->Y = y;
  gate->SetInputCount(inputs);
  gate->SetOutputCount(outputs);
  gate->UserText() = name;
  sheet.AddObject(std::move(owned));
  sheet.AttachPinWires(gate);
  return gate;
}

inline TPoint PinEnd(const TBauteilPin& pin) { return TPoint{pin.X(), pin.Y()}; }

// A wire from one pin end to another: one segment when they share a line, else a
// horizontal and a vertical segment meeting at a corner.
inline void Connect(TPlatine& sheet, const TBauteilPin& from, const TBauteilPin& to) {
  const TPoint a = PinEnd(from);
  const TPoint b = PinEnd(to);
  if (a.X == b.X || a.Y == b.Y) {
    sheet.AddSegment(a, b);
    return;
  }
  const TPoint corner{b.X, a.Y};
  sheet.AddSegment(a, corner);
  sheet.AddSegment(corner, b);
}

// A macro whose sub-circuit holds `pins` macro pins, numbered 1..pins; the first half are
// its inputs. Its level name follows from the enclosing sheet's.
template <class T = TMakro>
T* AddMacro(TPlatine& sheet, const QString& label, int32_t x, int32_t y, int32_t pins) {
  auto owned = NewObject<T>();
  T* macro = owned.get();
  macro->X = x;
  macro->Y = y;
  macro->Label = label;
  macro->SetSheet(sheet.CreateSubSheet(macro));
  TPlatine* inner = macro->Sheet();
  for (int32_t k = 1; k <= pins; ++k) {
    auto pin = NewObject<TBTPin>();
    pin->X = 200;
    pin->Y = 400 * k;
    pin->Relayout();
    TBTPin* raw = pin.get();
    inner->AddObject(std::move(pin));
    inner->AttachPinWires(raw);
  }
  inner->RenumberClass(std::type_index(typeid(TBTPin)));
  macro->SetPinCount(inner->CountMacroPins());
  macro->Relayout();
  sheet.AddObject(std::move(owned));
  sheet.AttachPinWires(macro);
  sheet.RenumberClass(std::type_index(typeid(T)));
  sheet.SetLevelName(sheet.LevelName);
  return macro;
}

inline TBTPin* MacroPin(TMakro* macro, int32_t number) {
  return TPlatine::FindMacroPin(macro->Sheet(), number);
}

// The stub's net of a pin.
inline int32_t NetOf(const TBauteilPin& pin) { return pin.Segment() ? pin.Segment()->Net : -1; }
