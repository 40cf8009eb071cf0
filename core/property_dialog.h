#pragma once
// The shared property dialog: every component, element and device edits its properties as a
// stack of rows, each bound to one of the caller's variables. OK writes every row back; the
// format, sync, frame and dialog rows write at once from their "..." sub-dialogs.
//
// Use:  Default_Dlg->setWindowTitle(GetUserText()); Default_Dlg->HelpContext = HelpContext;
//       Default_Dlg->Props->AddSpinProp(Translate("Eingänge"), FCount, 50, 16, 1); ...
//       Default_Dlg->Props->AddOptionsSection(UserText, RuntimeAdjustable);
//       return Default_Dlg->exec();   // 1 = OK, 2 = Cancel
// Every bound variable must outlive the dialog's run; the rows are freed when it closes.
#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/scroll_box.h"
#include "platform/basic_types.h"
#include "platform/canvas.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TFormat;
class THotkey;
class TPropScrollbox;
class TWheelGuard;

// The value side of a row; reports clicks on its free area (value labels pass theirs on).
class TPropPanel : public QFrame {
 public:
  explicit TPropPanel(QWidget* parent);
  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool FPressed = false;
};

// One row: caption panel on the left, value panel with the kind's controls on the right.
class TPropEditor : public QFrame {
 public:
  static constexpr int MinWidth = 180;
  TPropEditor(QWidget* parent, int rowHeight);

  QFrame* NamePanel;
  QLabel* NameLabel;
  TPropPanel* PropPanel;
  QPushButton* ChangeBtn;  // "..." at the right edge of PropPanel

  void SetNameWidth(int width);
  void Relayout();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// A row's binding. The kinds below add the bound variable(s), their editor and the write-back.
class TProp {
 public:
  TProp(const QString& caption, TPropEditor* editor);
  virtual ~TProp();
  TProp(const TProp&) = delete;
  TProp& operator=(const TProp&) = delete;

  QString Caption;
  TPropEditor* Editor;
  // Raised whenever the user changes the row's value while the dialog is open.
  std::function<void(TProp* sender)> OnChange;

  // The "..." action of the format, sync, dialog, frame and colour kinds.
  virtual void Edit() {}
  // OK: copy the editor's value into the bound variable.
  virtual void WriteBack() {}
  // Called when the dialog is shown (font and hotkey rows fill their lists then).
  virtual void FillOnShow() {}
  // Why OK cannot take the row's value now, or empty when it can.
  virtual QString Refusal() const { return {}; }
  // Kinds whose "..." button is shown and whose value area opens Edit.
  virtual bool HasEditAction() const { return false; }

  // Row access while the dialog is open; FitToRows re-lays the dialog after show/hide.
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  void SetFontColor(TColor color);
  void SetCaption(const QString& caption);

 protected:
  void Changed();
};

// Typed access to a kind's editor row.
template <class TEd>
class TPropOf : public TProp {
 public:
  TEd* Ed() const { return static_cast<TEd*>(Editor); }

 protected:
  TPropOf(const QString& caption, TEd* editor) : TProp(caption, editor) {}
};

class TColorPropEditor : public TPropEditor {
 public:
  explicit TColorPropEditor(QWidget* parent);
  QPushButton* ColorBtn;
  TColor Color() const { return FColor; }
  void SetColor(TColor color);

 private:
  TColor FColor = 0;
};

class TColorProp : public TPropOf<TColorPropEditor> {
 public:
  TColorProp(const QString& caption, QWidget* parent, TColor& variable);
  TColor* Variable;
  void Edit() override;
  void WriteBack() override;
  bool HasEditAction() const override { return true; }
};

class TFontNamePropEditor : public TPropEditor {
 public:
  explicit TFontNamePropEditor(QWidget* parent);
  QFontComboBox* FontCombo;
  QComboBox* SizeCombo;
};

class TFontNameProp : public TPropOf<TFontNamePropEditor> {
 public:
  // Sizes beyond the largest of the size list do not fit any element's text box.
  static constexpr int MinSize = 1, MaxSize = 72;
  TFontNameProp(const QString& caption, QWidget* parent, TFont& variable);
  TFont* Variable;
  void FillOnShow() override;
  QString Refusal() const override;
  void WriteBack() override;

 private:
  QString FShownSize;
};

class TFontStylePropEditor : public TPropEditor {
 public:
  explicit TFontStylePropEditor(QWidget* parent);
  QToolButton* BoldBtn;
  QToolButton* ItalicBtn;
  QToolButton* UnderBtn;
  QToolButton* StrikeBtn;
};

class TFontStyleProp : public TPropOf<TFontStylePropEditor> {
 public:
  TFontStyleProp(const QString& caption, QWidget* parent, TFont& variable);
  TFont* Variable;
  void WriteBack() override;
};

class THotkeyPropEditor : public TPropEditor {
 public:
  explicit THotkeyPropEditor(QWidget* parent);
  QComboBox* KeyCombo;
  QToolButton* CtrlBtn;
  QToolButton* AltBtn;
  QToolButton* ShiftBtn;
  QComboBox* ActionCombo;
};

class THotkeyProp : public TPropOf<THotkeyPropEditor> {
 public:
  // `actions` may be null: the action combo is hidden then.
  THotkeyProp(const QString& caption, QWidget* parent, THotkey& variable,
              const QStringList* actions);
  THotkey* Variable;
  void FillOnShow() override;
  void WriteBack() override;

 private:
  bool FHasActions;
  QStringList FActions;
  int FShownKey = -1, FShownAction = -1;  // the entries shown for the stored hotkey
};

class TComboPropEditor : public TPropEditor {
 public:
  TComboPropEditor(QWidget* parent, int rowHeight, bool editable);
  QComboBox* Combo;
};

class TComboProp : public TPropOf<TComboPropEditor> {
 public:
  TComboProp(const QString& caption, QWidget* parent, int32_t& variable, int width,
             const QStringList& items);
  int32_t* Variable;
  int32_t ItemIndex() const;  // the index shown now
  void WriteBack() override;

 protected:
  TComboProp(const QString& caption, TComboPropEditor* editor, int32_t& variable, int width,
             const QStringList& items);

 private:
  int32_t FShown;  // -1 for a stored index the list has no entry for
};

using TImageComboPropEditor = TComboPropEditor;

class TImageComboProp : public TComboProp {
 public:
  // The row is the image height + 8 high; item i shows images[i].
  TImageComboProp(const QString& caption, QWidget* parent, int32_t& variable,
                  const QList<QPixmap>& images, int width, const QStringList& items);
};

using TEditComboPropEditor = TComboPropEditor;

class TEditComboProp : public TPropOf<TEditComboPropEditor> {
 public:
  TEditComboProp(const QString& caption, QWidget* parent, QString& variable, int width,
                 const QStringList& items);
  QString* Variable;
  QString Text() const;
  void WriteBack() override;
};

class TCaptionPropEditor : public TPropEditor {
 public:
  explicit TCaptionPropEditor(QWidget* parent);
  QLabel* HeadingLabel;
  bool Collapsed = false;
};

class TCaptionProp : public TPropOf<TCaptionPropEditor> {
 public:
  TCaptionProp(const QString& caption, QWidget* parent);
};

class TEditPropEditor : public TPropEditor {
 public:
  explicit TEditPropEditor(QWidget* parent);
  QLineEdit* Edit;
};

class TEditProp : public TPropOf<TEditPropEditor> {
 public:
  // maxLength 0 = no limit.
  TEditProp(const QString& caption, QWidget* parent, QString& variable, int width,
            int maxLength);
  QString* Variable;
  QString Text() const;
  void WriteBack() override;
};

// The text a number row edits, constructed before the edit row that binds it.
struct TValueText {
  QString ValueText;
};

// What a number row takes: a number within a range, whole where a whole number is asked for;
// a hexadecimal row takes hexadecimal digits alone (a base address, "378"). A decimal row also
// takes only what the type that stores its number holds.
struct TNumberLimits {
  enum class TStored : uint8_t { Extended, Double, Real48 };

  Extended Minimum = -std::numeric_limits<Extended>::infinity();
  Extended Maximum = std::numeric_limits<Extended>::infinity();
  bool Whole = false;
  bool Hex = false;
  TStored Stored = TStored::Extended;

  // Hexadecimal digits for a number from 0 to `maximum`.
  static TNumberLimits HexWord(uint16_t maximum = 0xFFFF) {
    return {0, Extended(maximum), true, true};
  }
  // A decimal number stored in a double or a six-byte real, within minimum..maximum.
  static TNumberLimits Of(TStored stored,
                          Extended minimum = -std::numeric_limits<Extended>::infinity(),
                          Extended maximum = std::numeric_limits<Extended>::infinity()) {
    return {minimum, maximum, false, false, stored};
  }

  // The lowest and highest number the row takes: its range within what its type holds.
  Extended Low() const;
  Extended High() const;
  // `value` as the row's type holds it.
  Extended AsStored(Extended value) const;
  // The text a row shows for the stored `value`: eight digits as ValueToText writes them where
  // they read back as that value, else every digit it needs, so that a row confirmed as shown
  // hands the value back whole; `point` is the decimal point the row shows.
  QString Shown(Extended value, QChar point = u',') const;
  // The number `text` stands for in the row, when it is one (whatever the limits).
  std::optional<Extended> Number(const QString& text) const;
  // Whether the row takes the number `value`.
  bool Takes(Extended value) const;
  // Why the row `field` cannot take `text`, or empty when it can. `shown`, the text the row
  // showed at the start, always passes, so an untouched row never stops the dialog.
  QString Refusal(const QString& field, const QString& text, const QString& shown) const;
  // A limit as the row's numbers are written.
  QString LimitText(Extended limit) const;
  // The most characters a hexadecimal row takes; 0 for decimal and whole-number rows, which
  // take any number of digits.
  int Length() const;
  // The text the row hands over for `text` it took: without the blanks around it (hexadecimal
  // conversions would read them as digits), and with a 0 before a leading decimal point, which
  // the program's decimal conversions skip (".5" would read 5).
  QString Taken(const QString& text) const;
};

// A number a row is bound to: an 80-bit value or a double, as the component stores it.
class TNumberRef {
 public:
  TNumberRef(Extended& value) : FExtended(&value) {}
  TNumberRef(double& value) : FDouble(&value) {}
  Extended Get() const { return FExtended ? *FExtended : Extended(*FDouble); }
  void Set(Extended value) const;

 private:
  Extended* FExtended = nullptr;
  double* FDouble = nullptr;
};

// An edit row for a number the user types; OK refuses a text its limits do not take. The row
// takes as many characters as the longest number its limits take, and never fewer than the text
// it shows, so that a value stored beyond its limits is shown whole and kept by an untouched OK.
class TNumberProp : protected TValueText, public TEditProp {
 public:
  TNumberProp(const QString& caption, QWidget* parent, const QString& text, int width,
              const TNumberLimits& limits);
  QString Refusal() const override;
  void WriteBack() override;

 protected:
  bool Untouched() const { return TValueText::ValueText == FShown; }
  const TNumberLimits& Limits() const { return FLimits; }

 private:
  QString FShown;
  TNumberLimits FLimits;
};

// How a value row shows its number: every digit it needs (TNumberLimits::Shown), or the eight
// digits ValueToText writes, which an untouched row keeps whole all the same.
enum class TShownDigits : uint8_t { Whole, Eight };

// A number row bound to the number a component stores: shows limits.Shown(value, point); OK
// stores a confirmed text other than the shown one as the number it stands for, as the row's
// type holds it. Left as shown, the value stays as it was: every digit of it, and an infinity or
// NaN an older build or a file brought, which the row shows as "INF" or "NAN".
class TValueProp : public TNumberProp {
 public:
  TValueProp(const QString& caption, QWidget* parent, TNumberRef value, int width,
             const TNumberLimits& limits, QChar point, TShownDigits digits);
  void WriteBack() override;

 private:
  TNumberRef FValue;
};

// A whole-number row bound to an Integer, written back on OK.
class TIntegerProp : public TNumberProp {
 public:
  TIntegerProp(const QString& caption, QWidget* parent, int32_t& value, int width,
               int32_t minimum, int32_t maximum);
  void WriteBack() override;

 private:
  int32_t* FValue;
};

// The message that refuses `text` typed into the field `field`: no number (a decimal row's
// limits are not named then), a fraction where a whole number is asked for, or a number the
// limits do not take.
QString NumberRefusal(const QString& field, const QString& text, const TNumberLimits& limits = {});

class TMemoPropEditor : public TPropEditor {
 public:
  TMemoPropEditor(QWidget* parent, int memoHeight);
  QPlainTextEdit* Memo;
};

class TMemoProp : public TPropOf<TMemoPropEditor> {
 public:
  TMemoProp(const QString& caption, QWidget* parent, QStringList& variable, int height,
            int width);
  QStringList* Variable;
  void WriteBack() override;

 private:
  QString FShown;
};

class TCheckPropEditor : public TPropEditor {
 public:
  explicit TCheckPropEditor(QWidget* parent);
  QCheckBox* Check;
};

class TCheckProp : public TPropOf<TCheckPropEditor> {
 public:
  TCheckProp(const QString& caption, QWidget* parent, bool& variable);
  bool* Variable;
  bool Checked() const;
  void WriteBack() override;
};

// A file-name edit with a browse button ("...") at its right end.
class TFilePropEditor : public TPropEditor {
 public:
  TFilePropEditor(QWidget* parent, bool save);
  QWidget* FileBox;  // holds Edit and BrowseBtn; sized by the Add call
  QLineEdit* Edit;
  QToolButton* BrowseBtn;
  QString DefaultExt;
  QString Filter;
  void Browse();

 private:
  bool FSave;
};

class TFileProp : public TPropOf<TFilePropEditor> {
 public:
  TFileProp(const QString& caption, QWidget* parent, QString& variable,
            const QString& defaultExt, const QString& filter, int width, int maxLength,
            bool save = false);
  QString* Variable;
  QString Text() const;
  void WriteBack() override;
};

using TSaveFilePropEditor = TFilePropEditor;

class TSaveFileProp : public TFileProp {
 public:
  TSaveFileProp(const QString& caption, QWidget* parent, QString& variable,
                const QString& defaultExt, const QString& filter, int width, int maxLength);
};

class TSpinPropEditor : public TPropEditor {
 public:
  explicit TSpinPropEditor(QWidget* parent);
  QSpinBox* Spin;
};

class TSpinProp : public TPropOf<TSpinPropEditor> {
 public:
  TSpinProp(const QString& caption, QWidget* parent, int32_t& variable, int width,
            int32_t maximum, int32_t minimum);
  int32_t* Variable;
  int32_t Value() const;
  // A value beyond minimum..maximum other than the stored one.
  QString Refusal() const override;
  void WriteBack() override;

 private:
  int32_t FMinimum, FMaximum, FShown;
};

class TRangePropEditor : public TPropEditor {
 public:
  explicit TRangePropEditor(QWidget* parent);
  QLineEdit* MinEdit;
  QLineEdit* MaxEdit;
};

class TRangeProp : public TPropOf<TRangePropEditor> {
 public:
  TRangeProp(const QString& caption, QWidget* parent, QString& minText, QString& maxText);
  QString* Variable;   // minimum text
  QString* Variable2;  // maximum text
  // When set, OK takes the two texts only as numbers within these limits.
  std::optional<TNumberLimits> Numbers;
  // With Numbers: the ranges the component can use, given the two ends as stored; OK refuses
  // any other as empty. Unset: every range.
  std::function<bool(Extended low, Extended high)> Usable;
  // The row's name in a refusal where its caption alone would not tell it from another row;
  // the caption when empty.
  QString Field;
  QString Refusal() const override;
  void WriteBack() override;

 protected:
  bool Untouched() const;
};

class TDayTimePropEditor : public TPropEditor {
 public:
  explicit TDayTimePropEditor(QWidget* parent);
  QSpinBox* HourSpin;
  QSpinBox* MinuteSpin;
  QSpinBox* SecondSpin;
};

class TDayTimeProp : public TPropOf<TDayTimePropEditor> {
 public:
  // `variable` is a date-time (days since 1899-12-30); only its time of day is shown, and OK
  // stores the time alone (date part 0, milliseconds dropped).
  TDayTimeProp(const QString& caption, QWidget* parent, double& variable);
  double* Variable;
  void WriteBack() override;

 private:
  int Seconds() const;  // the time of day shown
  int FShown;
};

// The rows that show a text and edit it in a sub-dialog (format, sync, dialog, frame).
class TLabelPropEditor : public TPropEditor {
 public:
  explicit TLabelPropEditor(QWidget* parent);
  QLabel* ValueLabel;
  void SetText(const QString& text);
};

using TFormatPropEditor = TLabelPropEditor;
using TSyncPropEditor = TLabelPropEditor;
using TDialogPropEditor = TLabelPropEditor;

class TFormatProp : public TPropOf<TFormatPropEditor> {
 public:
  TFormatProp(const QString& caption, QWidget* parent, TFormat& variable);
  TFormat* Variable;
  void Edit() override;
  bool HasEditAction() const override { return true; }
};

class TSyncProp : public TPropOf<TSyncPropEditor> {
 public:
  TSyncProp(const QString& caption, QWidget* parent, QString& variable);
  QString* Variable;
  void Edit() override;
  bool HasEditAction() const override { return true; }
};

class TDialogProp : public TPropOf<TDialogPropEditor> {
 public:
  TDialogProp(const QString& caption, QWidget* parent, int32_t& variable, QDialog* form);
  int32_t* Variable;
  QDialog* Form;
  void Edit() override;
  bool HasEditAction() const override { return true; }
};

class TFrameProp : public TPropOf<TSyncPropEditor> {
 public:
  TFrameProp(const QString& caption, QWidget* parent, QString& prefix, QString& suffix);
  QString* Variable;   // prefix
  QString* Variable2;  // suffix
  void Edit() override;
  bool HasEditAction() const override { return true; }
};

class TPropScrollbox : public TScrollBoxEx {
 public:
  explicit TPropScrollbox(QWidget* parent = nullptr);
  ~TPropScrollbox() override;

  std::vector<std::unique_ptr<TProp>> Props;  // row order
  int NextTop = 0;
  std::function<void(TPropScrollbox* sender)> OnSectionToggled;

  // Each returns the new row, for access while the dialog is open.
  TColorProp* AddColorProp(const QString& caption, TColor& color);
  TFontNameProp* AddFontNameProp(const QString& caption, TFont& font);
  TFontStyleProp* AddFontStyleProp(const QString& caption, TFont& font);
  THotkeyProp* AddHotkeyProp(const QString& caption, THotkey& hotkey,
                             const QStringList* actions);
  TComboProp* AddComboProp(const QString& caption, int32_t& index, int width,
                           const QStringList& items);
  TImageComboProp* AddImageComboProp(const QString& caption, int32_t& index,
                                     const QList<QPixmap>& images, int width,
                                     const QStringList& items);
  TEditComboProp* AddEditComboProp(const QString& caption, QString& text, int width,
                                   const QStringList& items);
  TCaptionProp* AddCaptionProp(const QString& caption);
  TEditProp* AddEditProp(const QString& caption, QString& text, int width, int maxLength);
  TValueProp* AddValueProp(const QString& caption, TNumberRef value, int width = 64,
                           const TNumberLimits& limits = {}, QChar point = u',',
                           TShownDigits digits = TShownDigits::Whole);
  TIntegerProp* AddIntegerProp(const QString& caption, int32_t& value, int width,
                               int32_t minimum, int32_t maximum);
  // A number row whose text stays the caller's: OK sets `text` to the confirmed number as
  // TNumberLimits::Taken gives it; an untouched row leaves it as it was.
  TNumberProp* AddNumberProp(const QString& caption, QString& text, int width,
                             const TNumberLimits& limits = {});
  // A number row of up to four hexadecimal digits (a base address, a card number) that OK takes
  // only from 0 to `maximum`; the text stays the caller's, as with AddNumberProp.
  TNumberProp* AddHexProp(const QString& caption, QString& text, int width,
                          uint16_t maximum = 0xFFFF);
  TMemoProp* AddMemoProp(const QString& caption, QStringList& lines, int height, int width);
  TCheckProp* AddCheckProp(const QString& caption, bool& flag);
  TFileProp* AddFileProp(const QString& caption, QString& fileName, const QString& defaultExt,
                         const QString& filter, int width, int maxLength);
  TSaveFileProp* AddSaveFileProp(const QString& caption, QString& fileName,
                                 const QString& defaultExt, const QString& filter, int width,
                                 int maxLength);
  TSpinProp* AddSpinProp(const QString& caption, int32_t& value, int width, int32_t maximum,
                         int32_t minimum);
  // `reserved` is not read; callers pass 0.
  TRangeProp* AddRangeProp(const QString& caption, QString& minText, int32_t reserved,
                           QString& maxText);
  // A range row whose two texts OK takes only as numbers within `limits`.
  TRangeProp* AddNumberRangeProp(const QString& caption, QString& minText, QString& maxText,
                                 const TNumberLimits& limits = {});
  // A range row bound to the two numbers a component stores, shown and kept as AddValueProp
  // shows and keeps one: an end left as shown stays as it was.
  TRangeProp* AddValueRangeProp(const QString& caption, TNumberRef low, TNumberRef high,
                                const TNumberLimits& limits = {}, QChar point = u',');
  TDayTimeProp* AddDayTimeProp(const QString& caption, double& dateTime);
  TFormatProp* AddFormatProp(const QString& caption, TFormat& format);
  TSyncProp* AddSyncProp(const QString& caption, QString& text);
  TDialogProp* AddDialogProp(const QString& caption, int32_t& result, QDialog* form);
  TFrameProp* AddFrameProp(const QString& caption, QString& prefix, QString& suffix);

  // The design-time rows every component ends with: heading "Optionen", "Name" edit (120
  // wide, no length limit) and "Zur Laufzeit einstellbar" check. Added only when no run is
  // active and the program is not the stand-alone application; true when added.
  bool AddOptionsSection(QString& userText, bool& runtimeAdjustable);

  void ArrangeRows();
  void SizeCaptionColumn();
  void SizeValueColumn();
  void ToggleSection(TPropPanel* clicked);
  // Frees every row (the dialog does this when it closes).
  void Clear();

  QWidget* Content() const { return FContent; }

 private:
  template <class P>
  P* AddRow(P* prop);
  void UpdateContentSize();

  QWidget* FContent;
  TWheelGuard* FWheel;  // the wheel over a list or spin box the user did not choose scrolls
};

class TDefault_Dlg : public QDialog {
 public:
  explicit TDefault_Dlg(QWidget* parent = nullptr);
  ~TDefault_Dlg() override;

  int32_t HelpContext = 0;
  TPropScrollbox* Props;
  QFrame* Panel1;
  QToolButton* PinBtn;  // hidden unless a device dialog shows it
  QPushButton* OKBtn;
  QPushButton* Button1;

  // Prepares the rows and runs the dialog: 1 after OK (rows written back), 2 after Cancel.
  int exec() override;
  void done(int result) override;

  void FitToRows();
  void FocusFirstEditor();
  // Focuses the first control of the row that takes the focus; false when none does.
  bool FocusEditorIn(TPropEditor* row);
  void SectionToggled();
  void TranslateCaptions();
  void OKBtnClick();
  void PinBtnClick();
  // Frees every row and hides PinBtn.
  void FormClose();
  // Whether the title-bar help is offered (help context set, not the stand-alone program).
  bool HelpAvailable() const;
  void ShowHelp();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void FormShow();
  void LayoutChildren();
};

// The program-wide instance; created at start-up once the application object exists.
inline TDefault_Dlg* Default_Dlg = nullptr;
