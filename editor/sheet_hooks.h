#pragma once
// What the sheet needs of classes that later libraries provide: DDE server and client
// components, the analyser component, the hardware component and front-panel elements.
// Those classes derive from the interfaces below (or install the hooks at start-up); the
// sheet finds them with ComponentAs and never needs their headers.
#include <QString>
#include <functional>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/component.h"
#include "core/dde.h"

class TFP_Element;
class TPlatine;

// The component as an I when its class implements I, else nullptr. Whether a class does is
// kept per class: a cross cast that fails walks the class hierarchy comparing type names, and
// passes over a large circuit ask it of every component.
template <class I>
I* ComponentAs(TBauteil* object) {
  if (!AsComponent(object)) return nullptr;
  // Circuit objects live on one thread; each thread keeps its own answers all the same.
  thread_local std::unordered_map<const std::type_info*, bool> implements;
  thread_local const std::type_info* lastType = nullptr;
  thread_local bool lastAnswer = false;
  const std::type_info* type = &typeid(*object);
  if (type != lastType) {
    auto it = implements.find(type);
    if (it == implements.end()) it = implements.emplace(type, dynamic_cast<I*>(object) != nullptr).first;
    lastType = type;
    lastAnswer = it->second;
  }
  return lastAnswer ? dynamic_cast<I*>(object) : nullptr;
}

// A DDE server component: one item per input pin, named after its circuit path.
class IDdeServerComponent {
 public:
  virtual ~IDdeServerComponent() = default;
  virtual void SetCircuitPath(const QString& path) = 0;
  virtual void CreateItems() = 0;
  virtual void ClearItems() = 0;
};

// Creates the platform's DDE client conversation; unset means no DDE is available.
inline std::function<std::unique_ptr<TDdeClientConv>()> NewDdeClientConvHook;

// The conversations created for the current run; emptied by FreeRunTimeComponents.
inline std::vector<std::unique_ptr<TDdeClientConv>> RunTimeComponents;
void FreeRunTimeComponents();

// A DDE client component.
class IDdeClientComponent {
 public:
  virtual ~IDdeClientComponent() = default;
  virtual QString DdeService() const = 0;
  virtual QString DdeTopic() const = 0;
  // Hands the conversation to the component and its item; nullptr between runs.
  virtual void SetConversation(TDdeClientConv* conv) = 0;
  virtual TDdeClientConv* Conversation() const = 0;
  virtual void SetConnected(bool flag) = 0;
};

// The logic analyser component, whose window caption carries its number.
class IAnalyserComponent {
 public:
  virtual ~IAnalyserComponent() = default;
  virtual void SetWindowCaption() = 0;
};

// A component with an instrument window of its own (scope, analyser). The window is made
// whenever such a component is read, a library page's entries included, and freed before the
// component is deleted. Class-specific set-up of a front-panel element belongs in the
// component's TIOBauteil::SetFrontElement.
class IInstrumentComponent {
 public:
  virtual ~IInstrumentComponent() = default;
  // libraryPage: read into a palette page, so no element exists to dock the window into.
  virtual void CreateInstrumentWindow(bool libraryPage) = 0;
  virtual void FreeInstrumentWindow() = 0;
};

// A component that owns a hardware device.
class IHardwareComponent {
 public:
  virtual ~IHardwareComponent() = default;
  // Installs (or, with an empty function, clears) the cycle callback of the device and
  // every sub-port.
  virtual void SetWaitCallback(std::function<void()> callback) = 0;
  virtual void LocateDevice() = 0;
  // Frees the device, so that a copied record creates a new one.
  virtual void FreeDevice() = 0;
  // The run is over: the device's pins take back the values they held before it. Once the run
  // has ended, further calls do nothing.
  virtual void RunEnded() = 0;
  // A change of settings during the run begins, and is over: a device whose settings it
  // changed starts again with them (true), the others go on as they were.
  virtual void NoteSettings() = 0;
  virtual bool RestartIfChanged() = 0;
};

// A component that records the run: a chart, a trace, a table or a file that grows while the
// run goes on. A change of settings during the run only holds it, whatever was changed, so that
// its recording goes on through the change; it is prepared, started and stopped by the run's own
// start and end alone.
class IRunRecording {
 public:
  virtual ~IRunRecording() = default;
  // The run is held for a change of settings, before any component stops; then it goes on.
  virtual void HoldRecording() {}
  virtual void ResumeRecording() {}
};

// True when the name is a hardware component name ("TBTHardware" or a legacy name).
inline std::function<bool(const QString& className)> FindHardwareClassHook;
// A new hardware component for such a name.
inline std::function<std::unique_ptr<TBauteil>(const QString& className)> CreateHardwareHook;

// Front-panel element services: naming an element after its component, and selecting it
// in its design together with the component.
inline std::function<void(TFP_Element* element, const QString& name)> ElementNameHook;
inline std::function<void(TFP_Element* element, bool selected)> ElementSelectionHook;
