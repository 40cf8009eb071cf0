#pragma once
// The small dialogs that edit byte-list texts of serial and network transfers (the sync
// sequence that ends a received message, the prefix and suffix around a sent value), the
// byte-list notation they preview, and the hook through which the property dialog reaches the
// hardware layer's pins-and-ports dialog.
//
// Byte-list notation: tokens separated by blanks; "text" gives one byte per character (up to
// the next quotation mark or the end), $hh a hexadecimal byte, any other token a decimal byte.
// Unreadable tokens give a 0 byte; nothing fails.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The bytes of a byte-list text (Windows-1252 codes for quoted characters).
QByteArray ParseByteList(const QString& text);
// The first two hexadecimal digits of the token (others ignored) as a value; none gives 0.
uint8_t HexByteToInt(const QString& token);
// The decimal digits of the token (others ignored) as a value; none or above 255 gives 0.
uint8_t DecByteToInt(const QString& token);
inline uint8_t HighNibble(uint8_t b) { return b >> 4; }
inline uint8_t LowNibble(uint8_t b) { return b & 0x0F; }
// " " + two upper-case hexadecimal digits per byte.
QString HexPreview(const QByteArray& bytes);

// What both dialogs show under their edits: the preview of the bytes, a help text, and OK and
// Cancel. Modal results 1 (OK) and 2 (Cancel, also on Escape); created for one edit and freed
// afterwards.
class TBytePreviewDlg : public QDialog {
 public:
  QPlainTextEdit* PreviewMemo;
  QLabel* HelpLabel;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  // The preview of the edits' texts.
  virtual void UpdatePreview() = 0;
  void reject() override { done(2); }

 protected:
  using QDialog::QDialog;
  // An edit of at most 200 characters whose changes update the preview.
  QLineEdit* AddEdit(QBoxLayout* layout);
  // The preview under its caption, the help text and the buttons, added to layout.
  void AddPreviewAndButtons(QBoxLayout* layout, const QString& caption, const QString& help);
  // Shows line (at most 255 characters of it) as the preview.
  void ShowPreview(const QString& line);
};

class TSync_Dlg : public TBytePreviewDlg {
 public:
  explicit TSync_Dlg(QWidget* parent = nullptr);
  QLineEdit* SynchronEdit;
  void UpdatePreview() override;
};

class TFrame_Dlg : public TBytePreviewDlg {
 public:
  explicit TFrame_Dlg(QWidget* parent = nullptr);
  QLineEdit* PrefixEdit;
  QLineEdit* SuffixEdit;
  void UpdatePreview() override;
};

// Set by the hardware layer at start-up: shows its pins-and-ports dialog modally under the
// given caption (the property dialog's pins button).
inline std::function<void(const QString& caption)> ShowPinPortDlg;
// Set by the hardware layer: clears the callbacks of that dialog's pin editor; the shared
// property dialog calls it when it is destroyed at program end.
inline std::function<void()> ClearPinEditCallbacks;
