#pragma once
// Rows and checks the property dialogs of the input elements share.
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/basic_types.h"

class TFP_Element;
class TPropScrollbox;

// The element's options for its dialog, copied in before and written back after.
struct TElementOptions {
  TColor Background = 0;
  QString Hint;
  bool Runtime = false;
};

// Heading "Hotkeys" and one row per hotkey of the element, offered its action list.
void AddHotkeyRows(TPropScrollbox& props, TFP_Element& element);
// Heading "Optionen" with the background colour (only when the element neither follows the
// panel's background nor is transparent), the hint and, for a user-editable element, the
// run-time flag. Returns the values the rows are bound to.
void AddOptionRows(TPropScrollbox& props, TFP_Element& element, TElementOptions& options);
// Writes the option rows' values back into the element.
void ApplyOptionRows(TFP_Element& element, const TElementOptions& options);

// The whole number a text stands for (blanks around it allowed), or nothing.
std::optional<int32_t> WholeNumber(const QString& text);
// The message for a text that is not a whole number, in the current language; shown as an
// error box.
void ReportNotAWholeNumber(const QString& text);
// The number a text stands for, a comma taken as the decimal point (blanks around it allowed),
// or nothing.
std::optional<double> DecimalNumber(const QString& text);
// The message for a text that is not a number, in the current language; shown as an error box.
void ReportNotANumber(const QString& text);
// The items of a characteristic list: "Linear", "Logarithmisch Auf", "Logarithmisch Ab".
QStringList CharacteristicItems();
