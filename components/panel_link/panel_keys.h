#pragma once
// Components that reach the front-panel window without an element of their own: the hotkey
// receiver, whose output is high while its key is held on the running front panel, and the
// panel activator, which shows a front-panel tab on a falling clock edge.
#include <memory>

#include "core/hotkey.h"
#include "core/library_component.h"

class TBTHotkey_Empfangen : public TBTLibrary {
 public:
  TBTHotkey_Empfangen();
  ~TBTHotkey_Empfangen() override;
  void Create() override;
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  void KeyPressed();
  void KeyReleased();

  // Registered in HotkeyReceivers for the component's whole life.
  const std::unique_ptr<THotkey> Hotkey;
};

class TBTFPActivate : public TBTLibrary {
 public:
  TBTFPActivate();
  void Create() override;
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  QString GetHint() override;
  void SimStart() override;
  void Step() override;

  int32_t PanelNumber = 1;  // 1 .. 50

 private:
  bool FClockLevel = false;
};

void RegisterPanelKeyClasses();
