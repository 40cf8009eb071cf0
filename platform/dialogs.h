#pragma once
// The modal boxes of the program. Every one goes through a hook first: tests install a script
// that answers the boxes they expect (tests/support/dialog_script.h); without a hook the real
// Qt dialog is shown.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/basic_types.h"

class QEvent;

// Results as Windows numbers them.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Custom: a plain box without an icon.
enum class TMsgType : uint8_t { Warning, Error, Information, Confirmation, Custom };
enum class TMsgButtons : uint8_t { OK, OKCancel, YesNo, YesNoCancel };
enum class TDialogKind : uint8_t { Message, OpenFile, SaveFile, InputQuery, Color };

using TCustomColors = std::array<TColor, 16>;

// What a box asks; the fields that do not belong to its kind stay empty.
struct TDialogRequest {
  TDialogKind Kind = TDialogKind::Message;
  QString Caption;  // window title
  QString Text;     // message text or input prompt
  TMsgType Type = TMsgType::Information;
  TMsgButtons Buttons = TMsgButtons::OK;
  QString Filter;      // "Text (*.txt)|*.txt|..." as given
  QString DefaultExt;  // without the dot
  QString InitialDir;
  QString Value;  // preset file name or input text
  TColor Color = 0;
  TCustomColors CustomColors{};
};

// The user's answer: Result is IDOK/IDCANCEL/IDYES/IDNO (file, input and colour boxes answer
// IDOK or IDCANCEL; a box closed without an answer, a Yes/No box too, IDCANCEL); Value is the
// chosen path or the entered text.
struct TDialogAnswer {
  int Result = IDCANCEL;
  QString Value;
  TColor Color = 0;
  TCustomColors CustomColors{};
};

using TDialogHook = std::function<TDialogAnswer(const TDialogRequest&)>;
// Installs the hook (an empty function restores the real dialogs); returns the previous one.
TDialogHook SetDialogHook(TDialogHook hook);

// Work that must not wait for the user's answer (a running circuit). While a real box of this
// layer waits, the hook runs inside the box's own event loop: it may keep working there,
// processing events as it goes, for as long as `open` stays true, and returns once it turns
// false (the box has its answer). Returns the previous hook.
using TBoxWaitHook = std::function<void(const bool& open)>;
TBoxWaitHook SetBoxWaitHook(TBoxWaitHook hook);

int MessageBox(const QString& text, const QString& caption, TMsgType type, TMsgButtons buttons);
// A confirmation with Yes and No; true for Yes.
bool Question(const QString& text, const QString& caption);
// The chosen path, or empty when cancelled. The save box appends "." + defaultExt to a name
// typed without an extension.
QString OpenFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                       const QString& initialDir, const QString& fileName = QString());
QString SaveFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                       const QString& initialDir, const QString& fileName = QString());
// True on OK, with value holding the entered text; value is unchanged on cancel.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
// True on OK; color and the 16 custom colours then hold the user's choice.
bool ColorDialog(TColor& color, TCustomColors& customColors);

// "Text (*.txt)|*.txt|All (*.*)|*.*" in Qt's form "Text (*.txt);;All (*.*)".
QString ToQtFilter(const QString& windowsFilter);

// A dialog's What's-This request (the "?" of its title bar): the mode is left at once and `help`
// runs in its place. True when `event` was that request; a dialog's event() hands every other
// event on.
bool AnswerWhatsThis(QEvent* event, const std::function<void()>& help);
