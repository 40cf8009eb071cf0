/*
 * Connects the palette pane to the main window. It creates the palette widget once, builds the
 * page menus from the page tables, and loads the chosen page, keeping the page in the page
 * button's "Tag" property for stepping. The macro page is built by inserting every .mak file into
 * a scratch sheet, writing that sheet as a temporary library page and loading it back, then
 * attaching each file's name and pins. Chosen entries and quick-search hits are placed on
 * FProject's current sheet, only while FRun allows editing. InitLibraryPages has to run before any
 * page is selected, since it creates Bibo and fills LibraryPages.
 */
#include "editor/palette_commands.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <optional>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/scroll_box.h"
#include "core/stream.h"
#include "editor/front_panel_link.h"
#include "editor/macro.h"
#include "editor/palette.h"
#include "editor/run_control.h"
#include "editor/sheet.h"
#include "editor/sheet_hooks.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

// Page-menu tags: a separator inside a group, and the macro page item.
constexpr int32_t kSeparatorTag = 999;
// Tag of the macro page; kFirstPage is the page shown when no menu item is given.
constexpr int32_t kMacroPage = -1;
constexpr int32_t kFirstPage = 16;
// The page button keeps the page shown under this property, -1 for the macro page.
const char* const kTag = "Tag";

// Button glyph names, indexed by page group.
const char* const kGroupGlyphs[5] = {"LED", "GATTER", "ANALOG", "DIVERSES", "HARDWARE"};


// Separators sit among the page items, so they are recognized by their data tag.
bool IsSeparator(const QAction* a) { return a->data().toInt() == kSeparatorTag; }

}  // namespace

// Loads the resource ":/glyphs/<name>.png".
QIcon Glyph(const QString& name) {
  return QIcon(QStringLiteral(":/glyphs/%1.png").arg(name));
}

TPaletteCommands::TPaletteCommands(QWidget* window, TOpenProject& project,
                                   const TRunControl& run, const TFileHeader& fileHeader,
                                   const TPaletteEntries& colors)
    : FWindow(window), FProject(project), FRun(run), FFileHeader(fileHeader), FColors(colors) {}

// ================= pages and page menu =================

void TPaletteCommands::ReadLibraryHeader(TStream&, TReader& reader) {
  // The file version from a page's header decides how the page's entries are read.
  Bibo->FileVersion = HeaderFileVersion(ReadHeaderBytes(reader, false));
}

void TPaletteCommands::InitLibraryPages() {
  // The palette lives in the palette pane's scroll box for the whole program.
  if (!Bibo) {
    // Created only on the first call; later calls just rebuild texts and menus. The callbacks
    // capture this, and the width follows the scroll box's viewport.
    Bibo = new TBibo();
    BiboScrollBox->setWidget(Bibo);
    Bibo->Palette = &FColors;
    Bibo->OnComponentChosen = [this](TBibo* sender) { BiboDropComponent(sender); };
    Bibo->OnMacroChosen = [this](TBibo* sender) { BiboOpenMacro(sender); };
    Bibo->OnReadHeader = [this](TStream& stream, TReader& reader) {
      ReadLibraryHeader(stream, reader);
    };
    Bibo->resize(BiboScrollBox->viewport()->width(), Bibo->height());
  }
  for (int32_t n = 0; n < LibraryPageCount; ++n) {
    const TLibraryPageText& text = LibraryPageTexts()[size_t(n)];
    LibraryPage& page = LibraryPages[size_t(n)];
    // Captions are cut to 30 characters and file names to 20.
    page.Caption = LibraryPageCaption(n).left(30);
    page.FileName = QString::fromLatin1(text.FileName).left(20);
    page.Group = text.Group;
  }
  const QString groups[5] = {
      Lang3("Frontplattenelemente", "Control elements", "Eléments de commande"),
      Lang3("Logikbauteile", "Logic components", "Composants logiques"),
      Lang3("Analoges", "Analogue components", "Composants analogiques"),
      Lang3("Diverses", "Miscellaneous", "Divers"),
      Lang3("Hardware", "Hardware components", "Composants Hardware")};
  for (size_t g = 0; g < GroupItems.size(); ++g) {
    // Clearing first means a repeated call rebuilds the menus instead of adding to them.
    GroupItems[g]->clear();
    GroupItems[g]->setTitle(groups[g]);
  }
  MakroItem->setText(Lang3("Makros", "Macros", "Macros"));
  Del1->setText(Lang3("Makro löschen", "Delete macro", "Effacer macro"));
  for (int32_t n : LibraryPageOrder()) AddLibraryPageItem(n);
}

void TPaletteCommands::AddLibraryPageItem(int32_t n) {
  if (n < 0) {
    // A negative entry is a separator: -3 adds one to group 3, tagged so stepping and searching
    // can skip it.
    QAction* separator = GroupItems[size_t(-n)]->addSeparator();
    separator->setText(QStringLiteral("-"));
    separator->setData(kSeparatorTag);
    return;
  }
  const LibraryPage& page = LibraryPages[size_t(n)];
  QAction* item = GroupItems[page.Group]->addAction(Glyph(QStringLiteral("BIBO")), page.Caption);
  item->setData(n);
  // FWindow is the connection's context, so the handler goes away with the window.
  QObject::connect(item, &QAction::triggered, FWindow, [this, item] { SelectLibraryPage(item); });
}

void TPaletteCommands::SelectLibraryPage(QAction* item) {
  MakroPathEdit->hide();
  const int32_t n = item ? item->data().toInt() : kFirstPage;
  const LibraryPage& page = LibraryPages[size_t(n)];
  BiboPageBtn->setText(page.Caption);
  BiboPageBtn->setIcon(Glyph(QString::fromLatin1(kGroupGlyphs[page.Group])));
  // The page number kept here is what FindLibraryPageItem and StepLibraryPage start from.
  BiboPageBtn->setProperty(kTag, n);
  // The shipped names are exact; a page copied in by hand may differ in letter case.
  QString file = FindFileNoCase(LibraryDir, page.FileName);
  // When no file matches, the plain path is used, and LoadPage then shows an empty palette.
  if (file.isEmpty()) file = LibraryDir + page.FileName;
  RunCommand([&] { Bibo->LoadPage(file); });
  // Each newly selected page starts scrolled to the top.
  BiboScrollBox->verticalScrollBar()->setValue(0);
}

// Gives the group and the action's index in that group's list, separators included in the count.
// Both stay -1 on the macro page or when no item carries the tag.
void TPaletteCommands::FindLibraryPageItem(int32_t& group, int32_t& item) {
  group = -1;
  item = -1;
  const int32_t tag = BiboPageBtn->property(kTag).toInt();
  if (tag == kMacroPage) return;
  for (size_t g = 0; g < GroupItems.size(); ++g) {
    const QList<QAction*> actions = GroupItems[g]->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
      if (!IsSeparator(actions[i]) && actions[i]->data().toInt() == tag) {
        group = int32_t(g);
        item = int32_t(i);
        return;
      }
    }
  }
}

void TPaletteCommands::StepLibraryPage(int32_t step) {
  int32_t group = 0, item = 0;
  FindLibraryPageItem(group, item);
  // No current item is treated as group 0 and item -1, so a step of +1 lands on that group's first
  // action.
  if (group < 0) group = 0;
  const QList<QAction*> actions = GroupItems[size_t(group)]->actions();
  const auto inGroup = [&](int32_t i) { return i >= 0 && i < actions.size(); };
  QAction* target = nullptr;
  if (int32_t next = item + step; inGroup(next)) {
    // A separator is stepped over if the step after it is still inside the group.
    if (IsSeparator(actions[next]) && inGroup(next + step)) next += step;
    target = actions[next];
  } else {
    const int32_t count = int32_t(GroupItems.size());
    for (int32_t n = 1; n <= count && !target; ++n) {
      // Wraps through the other groups: with 5 groups, group 4 and step +1 give group 0 and its
      // first action; group 0 and step -1 give ((0-1)%5+5)%5 = 4 and its last action.
      const int32_t other = ((group + step * n) % count + count) % count;
      const QList<QAction*> a = GroupItems[size_t(other)]->actions();
      if (!a.isEmpty()) target = step > 0 ? a.first() : a.last();
    }
  }
  // If the action reached is a separator, nothing changes.
  if (target && !IsSeparator(target)) SelectLibraryPage(target);
}

// ================= macro page =================

void TPaletteCommands::MakroClick() {
  if (MacroDir.isEmpty() || !QDir(MacroDir).exists()) {
    const QString macros = FindFileNoCase(ExeDir, QStringLiteral("MAKROS"));
    // Falls back to ExeDir + "Makros/" when a MAKROS entry of any letter case is a folder,
    // otherwise to ExeDir itself.
    SetMacroFolder(!macros.isEmpty() && QFileInfo(macros).isDir()
                       ? ExeDir + QStringLiteral("Makros/")
                       : ExeDir);
  }
  BiboPageBtn->setText(Lang3("Makros", "Macros", "Macros"));
  BiboPageBtn->setIcon(Glyph(QStringLiteral("MAKRO")));
  BiboPageBtn->setProperty(kTag, kMacroPage);
  // A trailing slash is needed, because file names are appended to MacroDir directly below.
  if (!MacroDir.endsWith(u'/')) MacroDir += u'/';

  FileListBox->clear();
  QDir folder(MacroDir);
  folder.setNameFilters({QStringLiteral("*.mak")});
  folder.setFilter(QDir::Files);
  folder.setSorting(QDir::Name | QDir::IgnoreCase);
  // The .mak files sorted by name, ignoring case; this order is the order of loaded.
  const QStringList files = folder.entryList();
  FileListBox->addItems(files);
  Bibo->hide();
  ProgressBar->setValue(0);
  ProgressBar->show();

  std::unique_ptr<TPlatine> scratch = CreateSheet();
  scratch->ParentSheet = FProject.TopSheet;
  TDesign* keptDesign = FProject.CurrentDesign;
  // While the macros are inserted, the current design is the macro page's design, hidden, so their
  // front-panel parts go there. The kept design is restored afterwards.
  FProject.CurrentDesign = MacroPageDesign;
  FrontPanel->SetVisible(MacroPageDesign, false);

  // The macros that could be read, with their files and sub-circuits.
  std::vector<std::pair<QString, TPlatine*>> loaded;
  std::optional<std::string> failure;
  // The first file that throws ends the loop. Its message is shown after the pane has been
  // restored.
  for (qsizetype i = 0; i < files.size(); ++i) {
    try {
      InsertMacroFile(MacroDir + files[i], false, scratch.get());
    } catch (const std::exception& e) {
      failure = e.what();  // the page stays incomplete
      break;
    }
    // The newly inserted macro is taken to be the last object on the scratch sheet.
    auto* macro = scratch->Objects.empty() ? nullptr
                                           : dynamic_cast<TMakro*>(scratch->Objects.back().get());
    if (macro) {
      loaded.emplace_back(files[i], macro->Sheet());
      FrontPanel->DeselectAll(MacroPageDesign);
      // The page stores the macros without their sub-circuits; the files hold them.
      macro->OnReadContents = nullptr;
      macro->OnWriteContents = nullptr;
    }
    // Percent done: file 3 of 4 gives rint(75) = 75.
    ProgressBar->setValue(int(std::rint(double(i + 1) / double(files.size()) * 100)));
  }

  // Each macro's own front-panel design is hidden and the macro page's design shown again.
  for (auto& o : scratch->Objects)
    if (auto* macro = dynamic_cast<TMakro*>(o.get()))
      if (TDesign* design = FrontPanel->MacroDesign(macro)) FrontPanel->SetVisible(design, false);
  FrontPanel->SetVisible(MacroPageDesign, true);
  FProject.CurrentDesign = keptDesign;

  // A private folder, so that no other user can place or redirect the scratch page.
  QTemporaryDir temp;
  const QString page = temp.filePath(QStringLiteral("Temp.bib"));
  try {
    scratch->LibraryMode = true;
    WriteLibraryPage(page, *scratch, FFileHeader);
    Bibo->LoadPage(page);
  } catch (const std::exception& e) {
    // A write or load error is reported only when no insertion error came first.
    if (!failure) failure = e.what();
  }
  // Entries and loaded are matched by index, as far as the shorter list reaches.
  for (size_t i = 0; i < Bibo->Entries.size() && i < loaded.size(); ++i) {
    auto* macro = dynamic_cast<TMakro*>(Bibo->Entries[i].get());
    if (!macro) continue;
    const auto& [file, sheet] = loaded[i];
    // The label is the file name without its extension, cut to MaxLabelLength.
    macro->Label = QFileInfo(file).completeBaseName().left(TMakro::MaxLabelLength);
    // Recording the file here is what lets a click insert the macro and Del1Click remove it.
    Bibo->EntryFiles[qsizetype(i)] = MacroDir + file;
    if (!sheet) continue;
    macro->TakePinsOf(*sheet, sheet->CountMacroPins());
  }
  // Laid out again because labels and pins change each entry's bounds.
  Bibo->LayoutEntries();

  // Deletions of the scratch macros run through the usual handler, on their own sheet.
  TPlatine* keptSheet = FProject.CurrentSheet;
  // The current sheet points at the scratch sheet while it is destroyed and is restored
  // afterwards.
  FProject.CurrentSheet = scratch.get();
  scratch.reset();
  FProject.CurrentSheet = keptSheet;
  MakroPathEdit->setToolTip(MacroDir);
  MakroPathEdit->show();
  QFile::remove(page);
  ProgressBar->hide();
  Bibo->show();
  Bibo->update();
  if (failure)
    MessageBox(QString::fromStdString(*failure), QStringLiteral("Kalvoran"), TMsgType::Error,
               TMsgButtons::OK);
}

void TPaletteCommands::SetMacroFolder(const QString& folder) {
  MacroDir = folder;
  // Blocks the edit's signals, so setting the text does not call MakroPathEditChange and rebuild
  // the page again.
  const QSignalBlocker block(MakroPathEdit);
  MakroPathEdit->setText(MacroDir);
}

void TPaletteCommands::MakroPathEditChange() {
  if (!MakroPathEdit->isVisible()) return;
  const QString text = MakroPathEdit->text();
  // A partly typed path that is not yet a folder is ignored; the page is rebuilt once the text
  // names an existing folder.
  if (text.isEmpty() || !QFileInfo(text).isDir()) return;
  MacroDir = text;
  MakroPathEdit->setToolTip(text);
  MakroClick();
}

void TPaletteCommands::PopupBiboPopup() {
  ContextMacro = nullptr;
  const QPoint p = Bibo->mapFromGlobal(QCursor::pos());
  if (Bibo->isVisible() && Bibo->rect().contains(p))
    ContextMacro = dynamic_cast<TMakro*>(Bibo->EntryAt(p.x(), p.y()));
  Del1->setVisible(ContextMacro != nullptr);
  if (ContextMacro)
    Del1->setToolTip(Lang3("Makro löschen", "Delete macro: ", "Effacer macro: ") +
                     ContextMacro->GetTypeCaption());
}

void TPaletteCommands::Del1Click() {
  qsizetype index = -1;
  for (size_t i = 0; i < Bibo->Entries.size(); ++i)
    if (Bibo->Entries[i].get() == ContextMacro) index = qsizetype(i);
  // Only entries with a recorded file, that is macro-page entries, can be deleted.
  if (index < 0 || Bibo->EntryFiles.value(index).isEmpty()) return;
  const QString name = ExtractFileName(ContextMacro->GetTypeCaption());
  const QString quoted = u'"' + name + u'"';
  const QString text = Lang3("Möchten Sie das Makro ", "OK to delete macro ",
                             "OK pour effacer la macro ") +
                       quoted + Lang3(" wirklich löschen?", " ?", " ?");
  if (MessageBox(text, Lang3("Makro löschen", "Delete macro", "Effacer macro"),
                 TMsgType::Confirmation, TMsgButtons::OKCancel) != IDOK)
    return;
  QFile::remove(Bibo->EntryFiles[index]);
  ContextMacro = nullptr;
  // After the file is removed the whole macro page is rebuilt from the folder.
  MakroClick();
}

// ================= placing a chosen entry =================

void TPaletteCommands::BiboDropComponent(TBibo* sender) {
  // EntryStream is set only while TBibo runs this callback, so it is used right here.
  if (!sender->EntryStream || FRun.EditingLocked()) return;
  TPlatine* sheet = FProject.CurrentSheet;
  sheet->ConfigureAfterDrop = true;
  RunCommand([&] { sheet->PasteFromStream(*sender->EntryStream, CurrentFormatVersion); });
}

void TPaletteCommands::BiboOpenMacro(TBibo* sender) {
  if (sender->ChosenFile.isEmpty() || FRun.EditingLocked()) return;
  RunCommand([&] { InsertMacroFile(sender->ChosenFile, true, FProject.CurrentSheet); });
}

// ================= quick search =================

void TPaletteCommands::BuildSearchList() {
  // SearchTexts and SearchClasses are filled in step, so the same index pairs a caption with its
  // class.
  SearchTexts.clear();
  SearchClasses.clear();
  const bool busy = Bibo->Busy;
  // While Busy, LoadPage neither resizes nor repaints the hidden palette; the previous Busy is
  // restored afterwards.
  Bibo->Busy = true;
  Bibo->hide();
  for (const LibraryPage& page : LibraryPages) {
    const QString file = FindFileNoCase(LibraryDir, page.FileName);
    if (file.isEmpty()) continue;
    try {
      Bibo->LoadPage(file);
    } catch (const std::exception&) {
      continue;  // a page that cannot be read offers nothing; opening it reports the error
    }
    for (auto& entry : Bibo->Entries) {
      // Entries with no pins are left out of the search.
      if (entry->Inputs.Count() + entry->Outputs.Count() == 0) continue;
      const QString caption = TBibo::EntryHint(entry.get());
      // Captions are kept unique; the first page in LibraryPages that has a caption supplies its
      // class.
      if (SearchTexts.contains(caption)) continue;
      const QString device = HardwareDeviceClassHook ? HardwareDeviceClassHook(entry.get())
                                                     : QString();
      SearchTexts << caption;
      // A hardware entry is stored as "Hardware" plus its device class. SearchAddClick removes
      // those 8 letters again.
      SearchClasses << (device.isEmpty() ? entry->ClassName()
                                         : QStringLiteral("Hardware") + device);
    }
  }
  Bibo->Busy = busy;
  Bibo->show();
  SearchList->clear();
  SearchList->addItems(SearchTexts);
}

void TPaletteCommands::SearchBtnClick() {
  SearchPanel->setVisible(SB_Search->isChecked());
  // The user opened the search to type.
  if (SearchPanel->isVisible()) SearchEdit->setFocus(Qt::OtherFocusReason);
}

void TPaletteCommands::SearchEditChange() {
  // Every word, upper-cased, must occur in the caption. Empty text has no words and so lists every
  // caption.
  const QStringList words =
      SearchEdit->text().toUpper().split(u' ', Qt::SkipEmptyParts);
  SearchList->clear();
  for (const QString& text : SearchTexts) {
    const QString upper = text.toUpper();
    bool all = true;
    for (const QString& w : words) all = all && upper.contains(w);
    if (all) SearchList->addItem(text);
  }
}

void TPaletteCommands::SearchResultDblClick() {
  // Waits until the left button is released, handling events for up to 10 ms per pass, before
  // adding.
  while (QApplication::mouseButtons() & Qt::LeftButton)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  SearchAddClick();
}

void TPaletteCommands::SearchAddClick() {
  const QListWidgetItem* chosen = SearchList->currentItem();
  if (!chosen || FRun.EditingLocked()) return;
  // Captions are unique, so the caption alone finds the class.
  const qsizetype index = SearchTexts.indexOf(chosen->text());
  if (index < 0) return;
  const QString classText = SearchClasses[index];
  RunCommand([&] {
    TPlatine* sheet = FProject.CurrentSheet;
    sheet->SelectAll(false);
    std::unique_ptr<TBauteil> object;
    if (classText.startsWith(QStringLiteral("Hardware"))) {
      if (NewHardwareComponentHook) object = NewHardwareComponentHook(classText.mid(8));
    } else {
      object = CreateBauteil(classText);
    }
    // A class that cannot be created throws EClassNotFound.
    if (!object) throw EClassNotFound(classText);
    TBauteil* added = sheet->AddObject(std::move(object));
    if (auto* io = dynamic_cast<TIOBauteil*>(added)) sheet->AttachPinWires(io);
    sheet->SelectComponent(added, true);
    sheet->CopySelection();
    sheet->DeleteSelection();
    // The new part is selected alone, copied, deleted and pasted back, so it is placed the same
    // way a palette drop is pasted.
    sheet->PasteFromStream(*sheet->ClipboardStream, CurrentFormatVersion);
    sheet->update();
  });
}

// ================= palette pane =================

void TPaletteCommands::CB_NurTextClick() {
  Bibo->TextOnly = cb_NurText->isChecked();
  // Both layout and hit-test bands change with TextOnly, so entries are laid out again before
  // repainting.
  Bibo->LayoutEntries();
  Bibo->update();
}

void TPaletteCommands::CloseBiboClick() {
  const bool show = !BiboPanel->isVisible();
  BiboPanel->setVisible(show);
  // "<<<" while the pane is shown, ">>>" while it is hidden.
  CloseBibo->setText(show ? QStringLiteral("<<<") : QStringLiteral(">>>"));
}
