#pragma once
// TSList, the components list window: a text counting the components of a circuit by palette
// entry, optionally under the palette page captions and with the contents of macros, which the
// user can save, load and print. The main window's side (TPartsList) builds the text.
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPrinter;
class QToolButton;
class TPaletteCommands;
class TPlatine;
struct TOpenProject;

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

// The main window's side of the list: the command that opens it and the text it shows.
class TPartsList {
 public:
  // The window the list belongs to, the project whose shown sheet it counts, and the palette
  // whose pages give the entries it counts by.
  TPartsList(QWidget* window, const TOpenProject& project, TPaletteCommands& palette)
      : FWindow(window), FProject(project), FPalette(palette) {}

  TSList* SList = nullptr;
  void SB_SListClick();
  // Adds the lines of the sheet's components, counted by palette entry, to the list window;
  // every line starts with `indent` blanks.
  void BuildPartsList(TPlatine* sheet, int32_t indent);

 private:
  QWidget* FWindow;
  const TOpenProject& FProject;
  TPaletteCommands& FPalette;
};
