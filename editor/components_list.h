#pragma once
// TSList, the components list window: a text counting the components of a circuit by palette
// entry, optionally under the palette page captions and with the contents of macros, which the
// user can save, load and print. The main window builds the text (TForm1::BuildPartsList).
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPrinter;
class QToolButton;

class TSList : public QDialog {
 public:
  explicit TSList(QWidget* parent = nullptr);

  void SB_LoadClick();
  void SB_SaveClick();
  void SB_PrintClick();
  // Prints the lines on an open printer: the memo's font at a seventh of an inch, three empty
  // lines, then every line after a tab.
  void PrintLines(QPrinter& printer) const;

  QStringList Lines() const;
  void AddLine(const QString& line);
  // Removes the last n lines.
  void DropLines(int n);

  QPlainTextEdit* Memo;
  QCheckBox* cb_Makros;   // "Makros aufschlüsseln"
  QCheckBox* cb_Gruppen;  // "Gruppenüberschriften"
  QToolButton* SB_Load;
  QToolButton* SB_Save;
  QToolButton* SB_Print;
  std::function<void()> Aktualisieren;
};
