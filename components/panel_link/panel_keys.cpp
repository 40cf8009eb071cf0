/*
 * Three components that act on the front-panel window. A hotkey receiver and a hotkey sender share
 * a base that edits, stores and draws one THotkey; the third is a panel activator. The receiver's
 * key object sits in the global HotkeyReceivers list, and that key object's press and release
 * callbacks drive the receiver's output. The sender and the activator watch their one digital
 * input for edges each cycle and call the global Frontplatte window, doing nothing when it is
 * absent.
 */
#include "components/panel_link/panel_keys.h"

#include <algorithm>
#include <vector>

#include "components/panel_link/front_link.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "panel/front_panel.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

const TLibraryInfo kReceiver{
    .Caption = {"Hotkey empfangen", "Receive Hotkey", "Réception\rtouche raccourci"},
    .Prefix = {"HKR", "HKR", "HKR"},
    .OutputCount = 1,
    .HelpContext = 18865,
    .Editable = true};
const TLibraryInfo kSender{.Caption = {"Hotkey senden", "Send Hotkey", "Envoi\rtouche raccourci"},
                           .Prefix = {"HKS", "HKS", "HKS"},
                           .InputCount = 1,
                           .InputNames = {"|SND"},
                           .HelpContext = 18868,
                           .Editable = true};
const TLibraryInfo kActivate{.Caption = {"Frontplatte\raktivieren", "Front Panel\rActivate",
                                         "Activation\rPanneau de contr."},
                             .Prefix = {"FPA", "FPA", "FPA"},
                             .InputCount = 1,
                             .InputNames = {"|CLK"},
                             .HelpContext = 18580,
                             .Editable = true};

}  // namespace

// ---- components with a hotkey ----

TBTHotkeyComponent::TBTHotkeyComponent(const TLibraryInfo& info)
    : TBTLibrary(info), Hotkey(std::make_unique<THotkey>()) {}

void TBTHotkeyComponent::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawBodyWord(canvas, CentreX(), CentreY(), QStringLiteral("Key"), 40, LineColor());
}

int32_t TBTHotkeyComponent::EditProperties() {
  OpenDialog(GetTypeCaption()).AddHotkeyProp(Translate(QStringLiteral("Hotkey")), *Hotkey, nullptr);
  return RunDialog(true);
}

// The shortcut follows the base record, the same order in which ReadData reads them back.
void TBTHotkeyComponent::WriteData(TStream& stream, TWriter& writer) {
  TBTLibrary::WriteData(stream, writer);
  Hotkey->WriteToStream(stream, writer);
}

void TBTHotkeyComponent::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTLibrary::ReadData(stream, reader, fileVersion);
  // The record is read whole before the key changes, and the callbacks stay bound.
  Hotkey->ReadFromStream(stream, reader, fileVersion);
}

// ---- TBTHotkey_Empfangen ----

TBTHotkey_Empfangen::TBTHotkey_Empfangen() : TBTHotkeyComponent(kReceiver) {
  // The front panel reaches this component only through these callbacks of the registered key
  // object.
  Hotkey->OnDruecken = [this](THotkey*) { KeyPressed(); };
  Hotkey->OnLoslassen = [this](THotkey*) { KeyReleased(); };
  HotkeyReceivers.push_back(Hotkey.get());
}

// Removing the pointer on destruction keeps the global list from reaching a destroyed key object.
TBTHotkey_Empfangen::~TBTHotkey_Empfangen() { std::erase(HotkeyReceivers, Hotkey.get()); }

void TBTHotkey_Empfangen::KeyPressed() { SetDigitalOutput(OutKey, true); }

void TBTHotkey_Empfangen::KeyReleased() { SetDigitalOutput(OutKey, false); }

// ---- TBTHotkey_Senden ----

TBTHotkey_Senden::TBTHotkey_Senden() : TBTHotkeyComponent(kSender) {}

void TBTHotkey_Senden::Step() {
  enum : int32_t { InSend };
  const bool level = GetDigitalInput(InSend);
  // Only a change of level acts; an input that stays steady presses or releases nothing more.
  if (level == FLevel) return;
  FLevel = level;
  // With no front-panel window the key goes nowhere and the run goes on.
  if (!Frontplatte) return;
  // A high level here is a rising edge and releases the key; a low level is a falling edge and
  // presses it.
  if (level)
    Frontplatte->FormKeyUp(Hotkey->Taste, Hotkey->Umschalt);
  else
    Frontplatte->FormKeyDown(Hotkey->Taste, Hotkey->Umschalt);
}

// ---- TBTFPActivate ----

TBTFPActivate::TBTFPActivate() : TBTStoredFields(kActivate) {}

void TBTFPActivate::Create() {
  TBTLibrary::Create();
  // Panel numbers start at 1 while tabs are counted from 0, so number 1 selects the first tab.
  PanelNumber = 1;
}

// Starting low means a clock that is already low in the first cycle gives no falling edge.
void TBTFPActivate::SimStart() { FClockLevel = false; }

void TBTFPActivate::Step() {
  enum : int32_t { InClock };
  const bool level = GetDigitalInput(InClock);
  // The front panel selects the tab; with no front-panel window the edge goes nowhere.
  if (FClockLevel && !level && Frontplatte) Frontplatte->SelectPanelTab(PanelNumber - 1);
  FClockLevel = level;
}

QString TBTFPActivate::GetHint() {
  return TBTLibrary::GetHint() + QStringLiteral("\r# ") + QString::number(PanelNumber);
}

void TBTFPActivate::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawBodyWord(canvas, CentreX(), CentreY(), QStringLiteral("FPA"), 35, LineColor());
}

int32_t TBTFPActivate::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  props.AddSpinProp(Translate(QStringLiteral("Frontplatte")) + QStringLiteral(" #"), PanelNumber,
                    64, 50, 1);
  return RunDialog(true);
}

void RegisterPanelKeyClasses() {
  KAL_REGISTER_BAUTEIL(TBTHotkey_Empfangen);
  KAL_REGISTER_BAUTEIL(TBTHotkey_Senden);
  KAL_REGISTER_BAUTEIL(TBTFPActivate);
}
