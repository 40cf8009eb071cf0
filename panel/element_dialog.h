#pragma once
// The rows every display element's property dialog shares: the caption (the element's hint),
// the help context, the background colour row and the closing options section. The caller adds
// its own rows in between and applies its own values after Run().
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/basic_types.h"

class TFP_Element;
class TPropScrollbox;
struct TFont;

class TElementDialog {
 public:
  TElementDialog(TFP_Element& element, int32_t helpContext);

  TPropScrollbox& Props() const;
  // "Hintergrund", offered while the background does not follow the front panel and, unless
  // evenWhenTransparent, the element is not transparent.
  void AddBackground(bool evenWhenTransparent = false);
  // Heading "Farbe" with the text colour and the background, then heading "Schriftart" with
  // the font's name and style: the rows of every element that shows text in one font.
  void AddTextRows(TFont& font);
  // Heading "Optionen", the element's own option rows (if given), "Hinweistext" and, only
  // while the element is edited on the design, "Zur Laufzeit einstellbar".
  void AddOptions(const std::function<void()>& ownRows = {});
  // Runs the dialog; on OK, when `accept` (if given) agrees, hint, run-time flag and
  // background are written back and Accepted() turns true. 1 = OK.
  int32_t Run(const std::function<bool()>& accept = {});
  // The usual end of the dialog: heading "Hotkeys" with a row per hotkey (AddHotkeyRows), the
  // options with the element's own option rows (AddOptions), then Run(accept).
  int32_t RunWithHotkeys(const std::function<void()>& ownOptionRows = {},
                         const std::function<bool()>& accept = {});
  bool Accepted() const { return FAccepted; }

 private:
  TFP_Element& FElement;
  QString FHint;
  bool FRuntime;
  TColor FBackground;
  bool FHasBackground = false;
  bool FAccepted = false;
};

// Heading "Hotkeys" and one row per hotkey of the element, offered its action list.
void AddHotkeyRows(TPropScrollbox& props, TFP_Element& element);

// The whole dialog of an element whose own settings are its text rows and hotkeys: `apply`
// takes the edited font when the dialog is accepted. 1 = OK.
int32_t EditTextAndHotkeys(TFP_Element& element, const TFont& font,
                           const std::function<void(const TFont&)>& apply);
