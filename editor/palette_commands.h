#pragma once
// The main window's side of the palette: the library pages and their menu, the page buttons,
// the macro page built from the macro folder, the quick search, and the two callbacks that
// put a chosen palette entry into the circuit. The main window builds the pane's widgets
// below and gives the palette what it needs of the window through the operations at the end.
#include <QIcon>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

#include "core/component.h"
#include "editor/open_project.h"
#include "editor/project_files.h"

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QToolButton;
class QWidget;
class TBibo;
class TDesign;
class TMakro;
class TPlatine;
class TReader;
class TRunControl;
class TScrollBoxEx;
class TStream;

// A tool-bar or palette picture by its resource name ("NEU", "GATTER", "MAKRO", ...).
QIcon Glyph(const QString& name);

// One library page of the palette.
struct LibraryPage {
  QString Caption;   // at most 30 characters, current language
  QString FileName;  // at most 20 characters, in LibraryDir
  uint8_t Group = 0;  // 0 panel elements, 1 logic, 2 analog, 3 miscellaneous, 4 hardware
};
inline constexpr int32_t LibraryPageCount = 52;

class TPaletteCommands {
 public:
  // The window the palette pane lies on, the project it adds to, the run that locks it, and
  // the file header and colours of the pages it writes and shows.
  TPaletteCommands(QWidget* window, TOpenProject& project, const TRunControl& run,
                   const TFileHeader& fileHeader, const TPaletteEntries& colors);
  virtual ~TPaletteCommands() = default;

  std::array<LibraryPage, LibraryPageCount> LibraryPages;
  QStringList SearchTexts;
  QStringList SearchClasses;
  TMakro* ContextMacro = nullptr;
  TDesign* MacroPageDesign = nullptr;
  QString MacroDir;
  QString LibraryDir;

  // The palette pane.
  QWidget* BiboPanel = nullptr;
  QSplitter* BiboSplitter = nullptr;
  TScrollBoxEx* BiboScrollBox = nullptr;
  TBibo* Bibo = nullptr;  // child of BiboScrollBox
  QToolButton* BiboPageBtn = nullptr;
  QToolButton* BiboNextBtn = nullptr;
  QToolButton* BiboPrevBtn = nullptr;
  QToolButton* cb_NurText = nullptr;
  QToolButton* CloseBibo = nullptr;
  QMenu* PopupBibo = nullptr;
  std::array<QMenu*, 5> GroupItems{};
  QAction* MakroItem = nullptr;
  QAction* Del1 = nullptr;
  QListWidget* FileListBox = nullptr;
  QLineEdit* MakroPathEdit = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QToolButton* SB_Search = nullptr;
  QWidget* SearchPanel = nullptr;
  QLineEdit* SearchEdit = nullptr;
  QListWidget* SearchList = nullptr;
  QPushButton* SearchAdd = nullptr;

  void InitLibraryPages();
  void AddLibraryPageItem(int32_t n);
  // nullptr selects page 16.
  void SelectLibraryPage(QAction* item);
  // One page on in the page menu's order (step 1) or one back (-1), past a separator; from a
  // group's end into the next group round that has pages.
  void StepLibraryPage(int32_t step);
  // (-1, -1) when the page shown has no item.
  void FindLibraryPageItem(int32_t& group, int32_t& item);
  void MakroClick();
  // The macro folder, shown in the path field without running its change handler.
  void SetMacroFolder(const QString& folder);
  void MakroPathEditChange();
  void PopupBiboPopup();
  void Del1Click();
  void BiboDropComponent(TBibo* sender);
  void BiboOpenMacro(TBibo* sender);
  void BuildSearchList();
  void SearchBtnClick();
  void SearchEditChange();
  void SearchAddClick();
  void SearchResultDblClick();
  void CB_NurTextClick();
  void CloseBiboClick();
  // A library page's header, which gives the version its entries are read with.
  void ReadLibraryHeader(TStream& stream, TReader& reader);

  // What the palette needs of the window.
  // A new sheet in the circuit view; the caller owns it.
  virtual std::unique_ptr<TPlatine> CreateSheet() = 0;
  virtual void InsertMacroFile(const QString& fileName, bool followMouse, TPlatine* sheet) = 0;

 private:
  QWidget* FWindow;
  TOpenProject& FProject;
  const TRunControl& FRun;
  const TFileHeader& FFileHeader;
  const TPaletteEntries& FColors;
};
