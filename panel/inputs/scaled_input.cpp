/*
 * Gives the knob and the slider their shared input handling. Create sets the scale defaults and
 * the frame and makes ten hotkeys. Keys, the wheel and the hotkeys all end in the subclass's
 * MoveTo or StepBy, so each subclass decides what an end or a step means. FinishDialog adds the
 * scale rows to a subclass's property dialog and copies them back only after OK.
 */
#include "panel/inputs/scaled_input.h"

#include <QKeyEvent>
#include <QStringList>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

#include "core/hotkey.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"

void TScaledInput::Create() {
  TFP_Element::Create();
  Charakteristik = 0;
  SkalenFarbe = 0x808080;
  SkalenCharakteristik = 1;
  Start = 1;
  Einrasten = false;
  SetBevelOuter(bvNone);
  SetBevelWidth(1);
  SetBorderWidth(2);
  HintergrundVonFrontplatte = true;
  setFocusPolicy(Qt::StrongFocus);
  // The seven labels line up with the Aktion codes 0 to 6 that HotkeyPressed switches on, where 0
  // does nothing.
  MakeHotkeys(*this, 10, {" ---", "= MIN", "= MAX", "= CTR", "= RST", "= INC", "= DEC"});
}

void TScaledInput::HotkeyPressed(THotkey* hotkey) {
  switch (hotkey->Aktion) {
    case 1:
      MoveTo(spMinimum);
      break;
    case 2:
      MoveTo(spMaximum);
      break;
    case 3:
      MoveTo(spCentre);
      break;
    case 4:
      ResetToDefault();
      break;
    case 5:
      StepBy(1);
      break;
    case 6:
      StepBy(-1);
      break;
    default:
      break;
  }
}

void TScaledInput::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
      StepBy(1);
      break;
    case Qt::Key_PageDown:
      StepBy(-1);
      break;
    case Qt::Key_End:
      MoveTo(spMaximum);
      break;
    case Qt::Key_Home:
      MoveTo(spMinimum);
      break;
    default:
      TFP_Element::keyPressEvent(event);
      break;
  }
}

void TScaledInput::wheelEvent(QWheelEvent* event) {
  event->accept();
  const int delta = event->angleDelta().y();
  // Only the sign counts: any upward turn, however large its delta, is one step up. A purely
  // horizontal scroll has a zero delta and does nothing, yet is still accepted.
  if (delta != 0) StepBy(delta > 0 ? 1 : -1);
}

bool TScaledInput::FinishDialog(TElementDialog& dialog, int32_t& result) {
  TScaleRows scale{SkalenFarbe, Teilungen, Abstand, Start, SkalenCharakteristik};
  AddScaleRows(dialog.Props(), scale);
  result = dialog.RunWithHotkeys([&] { dialog.AddBackground(); });
  if (!dialog.Accepted()) return false;
  SkalenFarbe = scale.Farbe;
  // Clamped to 0..3 so the stored scale kind is always one that PaintScale knows.
  SkalenCharakteristik = uint8_t(std::clamp(scale.Charakteristik, 0, 3));
  Teilungen = int16_t(scale.Teilungen);
  Abstand = int16_t(scale.Abstand);
  Start = int16_t(scale.Start);
  return true;
}
