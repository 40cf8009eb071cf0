/*
 * Builds an element's property dialog on the shared Default_Dlg. The constructor copies the hint,
 * run-time flag and background colour into private fields, the Add methods bind rows to those
 * copies, and Run writes them back only on acceptance. All rows must be added before Run, which
 * executes the dialog modally. EditTextAndHotkeys runs the whole sequence for elements whose
 * settings are their text font and hotkeys.
 */
#include "panel/element_dialog.h"

#include "core/language.h"
#include "core/property_dialog.h"
#include "panel/element.h"
#include "platform/canvas.h"

TElementDialog::TElementDialog(TFP_Element& element, int32_t helpContext)
    : FElement(element),
      FHint(element.Hint),
      FRuntime(element.ZurLaufzeitEinstellbar),
      FBackground(element.HintergrundFarbe) {
  Default_Dlg->setWindowTitle(element.ShownHint());
  Default_Dlg->HelpContext = helpContext;
}

TPropScrollbox& TElementDialog::Props() const { return *Default_Dlg->Props; }

void TElementDialog::AddBackground(bool evenWhenTransparent) {
  // With the background taken from the front panel no row is added, so FHasBackground stays false
  // and Run leaves the element's colour alone.
  if (FElement.HintergrundVonFrontplatte) return;
  if (!evenWhenTransparent && FElement.GetBisteTransparent()) return;
  Props().AddColorProp(Translate(QStringLiteral("Hintergrund")), FBackground);
  FHasBackground = true;
}

void TElementDialog::AddTextRows(TFont& font) {
  TPropScrollbox& props = Props();
  props.AddCaptionProp(Translate(QStringLiteral("Farbe")));
  props.AddColorProp(Translate(QStringLiteral("Text")), font.Color);
  AddBackground();
  props.AddCaptionProp(Translate(QStringLiteral("Schriftart")));
  props.AddFontNameProp(Translate(QStringLiteral("Schriftart")), font);
  props.AddFontStyleProp(Translate(QStringLiteral("Stil")), font);
}

void TElementDialog::AddOptions(const std::function<void()>& ownRows) {
  Props().AddCaptionProp(Translate(QStringLiteral("Optionen")));
  if (ownRows) ownRows();
  Props().AddEditProp(Translate(QStringLiteral("Hinweistext")), FHint, 190, 0);
  if (FElement.userEdit)
    Props().AddCheckProp(Translate(QStringLiteral("Zur Laufzeit einstellbar")), FRuntime);
}

int32_t TElementDialog::Run(const std::function<bool()>& accept) {
  const int32_t result = Default_Dlg->exec();
  // The && short-circuits: accept runs only after OK (result 1), so a cancelled dialog never calls
  // it.
  FAccepted = result == 1 && (!accept || accept());
  if (FAccepted) {
    FElement.Hint = FHint;
    FElement.ZurLaufzeitEinstellbar = FRuntime;
    // Only when the row was offered; otherwise the element's background is never touched.
    if (FHasBackground) FElement.SetHintergrundFarbe(FBackground);
  }
  return result;
}

int32_t TElementDialog::RunWithHotkeys(const std::function<void()>& ownOptionRows,
                                       const std::function<bool()>& accept) {
  AddHotkeyRows(Props(), FElement);
  AddOptions(ownOptionRows);
  return Run(accept);
}

void AddHotkeyRows(TPropScrollbox& props, TFP_Element& element) {
  props.AddCaptionProp(Translate(QStringLiteral("Hotkeys")));
  // Labels count from 1: Hotkeys[2] is shown as "Hotkey 3".
  for (size_t i = 0; i < element.Hotkeys.size(); ++i)
    props.AddHotkeyProp(Translate(QStringLiteral("Hotkey")) + u' ' + QString::number(i + 1),
                        *element.Hotkeys[i], element.HotkeyAktionen.get());
}

int32_t EditTextAndHotkeys(TFP_Element& element, const TFont& font,
                           const std::function<void(const TFont&)>& apply) {
  TElementDialog dialog(element, 0);
  // The font is edited on a copy, so a cancelled dialog leaves the caller's font as it was; apply
  // receives the copy only on acceptance.
  TFont edited = font;
  dialog.AddTextRows(edited);
  const int32_t result = dialog.RunWithHotkeys();
  if (dialog.Accepted()) apply(edited);
  return result;
}
