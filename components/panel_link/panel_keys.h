#pragma once
// Components that reach the front-panel window without an element of their own: the hotkey
// receiver, whose output is high while its key is held on the running front panel, the hotkey
// sender, which presses and releases its key on the front panel as if the operator typed it,
// and the panel activator, which shows a front-panel tab on a falling clock edge.
#include <memory>

#include "core/hotkey.h"
#include "core/library_component.h"
#include "core/stored_fields.h"

// A component with one keyboard shortcut of its own ("Key" on its body): its dialog offers the
// key without an action list, and its record carries the shortcut after the component's.
class TBTHotkeyComponent : public TBTLibrary {
 public:
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  const std::unique_ptr<THotkey> Hotkey;

 protected:
  explicit TBTHotkeyComponent(const TLibraryInfo& info);
};

class TBTHotkey_Empfangen : public TBTHotkeyComponent {
 public:
  enum : int32_t { OutKey };
  TBTHotkey_Empfangen();
  ~TBTHotkey_Empfangen() override;

  void KeyPressed();
  void KeyReleased();
  // The hotkey is registered in HotkeyReceivers for the component's whole life.
};

// A falling edge on "|SND" presses the key on the program's own front panel, the next rising
// edge releases it; the front panel treats it as typed by the operator.
class TBTHotkey_Senden : public TBTHotkeyComponent {
 public:
  TBTHotkey_Senden();
  void Step() override;

 private:
  bool FLevel = false;  // "|SND" in the previous cycle; kept over run starts
};

class TBTFPActivate : public TBTStoredFields<TBTLibrary, TBTFPActivate> {
 public:
  TBTFPActivate();
  void Create() override;
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  QString GetHint() override;
  void SimStart() override;
  void Step() override;

  int32_t PanelNumber = 1;  // 1 .. 50
  auto StoredFields() { return std::tuple(TRangedInteger{PanelNumber, 1, 50}); }

 private:
  bool FClockLevel = false;
};

void RegisterPanelKeyClasses();
