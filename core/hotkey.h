#pragma once
// Keyboard shortcuts of front-panel elements and of the hotkey components: one key with an
// exact modifier combination bound to one action of the owner.
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TStream;
class TWriter;
class TReader;

// Modifier bits of THotkey::Umschalt, in the bit order of a key event's modifier set.
enum THotkeyShift : uint8_t {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
};

class THotkey {
 public:
  // No key, no modifiers, action 0; builds THotkeyKeyNames when it is still empty.
  THotkey();

  bool Gedrueckt = false;                         // held since a matching press
  std::function<void(THotkey* sender)> OnDruecken;   // a matching press
  std::function<void(THotkey* sender)> OnLoslassen;  // the release of a held key
  uint16_t Taste = 0;                             // Windows virtual-key code, 0 = no key
  uint8_t Umschalt = 0;                           // THotkeyShift bits that must be held
  int32_t Aktion = 0;                             // index into the owner's action names

  // Fires once per press: auto-repeat key-downs are ignored while Gedrueckt is set.
  void KeyDown(uint16_t key, uint8_t shift);
  // The modifiers are not compared, so releasing a modifier first still ends the press.
  void KeyUp(uint16_t key);

  // Record: Integer key code, Boolean Shift, Boolean Ctrl, Boolean Alt, Integer action.
  void WriteToStream(TStream& stream, TWriter& writer) const;
  // `version` does not change the layout. Throws EReadError on a malformed record.
  void ReadFromStream(TStream& stream, TReader& reader, int32_t version);
};

// The 38 key names the hotkey row offers: "Kein" translated, " < 0 >" .. " < 9 >",
// " < A >" .. " < Z >", "<SPC>". Built once by the first THotkey and never rebuilt.
inline QStringList THotkeyKeyNames;

// List index of THotkeyKeyNames -> virtual-key code ("0".."9" 48..57, "A".."Z" 65..90,
// space 32); 0 for index 0 and every index outside the list.
uint16_t KeyIndexToVK(int32_t index);
// The inverse of KeyIndexToVK; 0 for every code that has no list entry.
int32_t VKToKeyIndex(uint16_t code);

// The shortcuts of the hotkey-receive components, in the order they were created; each
// component adds its own THotkey and removes it in its destructor.
inline std::vector<THotkey*> HotkeyReceivers;
