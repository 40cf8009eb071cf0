/*
 * Shows a text list of the components in the current circuit, counted per library entry and per
 * macro label, and lets the user load, save and print it. TPartsList::SB_SListClick creates the
 * TSList window once, clears it and calls BuildPartsList. BuildPartsList loads each library page
 * into the palette's Bibo to get its entries, counts matching components on the sheet, and
 * recurses into macro sheets with a deeper indent. TSList's two check boxes call back through
 * Aktualisieren to rebuild the whole list. Bibo's Busy flag is set during the build and restored
 * after it, and the palette's shown page is reloaded at the end because the build replaces it.
 */
#include "editor/components_list.h"

#include <QApplication>
#include <QCheckBox>
#include <algorithm>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/printing.h"
#include "editor/macro.h"
#include "editor/open_project.h"
#include "editor/palette_commands.h"
#include "editor/palette.h"
#include "editor/project_files.h"
#include "editor/sheet.h"
#include "platform/codec.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

const QString kFilter = QStringLiteral("Text (*.txt) |*.TXT");

// Entries listed once per input count (or, for the ADC, per output count).
bool CountsInputs(const QString& className) {
  // Gates and the DAC are listed per input count; TBTADC is handled beside them by its output
  // count.
  static const QStringList classes{"TBTAnd", "TBTNand", "TBTOr", "TBTNor", "TBTExor", "TBTDAC"};
  return classes.contains(className);
}

}  // namespace

TSList::TSList(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Lang3("Stückliste", "Components list", "Liste de composants"));
  Memo = new QPlainTextEdit(this);
  // A monospaced font keeps the text columns aligned.
  Memo->setFont(QFont(QStringLiteral("Courier New"), 10));
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  cb_Makros = new QCheckBox(Lang3("Makros aufschlüsseln", "&Detailed macros", "&Macros détaillées"), this);
  cb_Gruppen = new QCheckBox(Lang3("Gruppenüberschriften", "&Group headlines", "&En-têtes groupes"), this);
  // Makes a tool button whose tooltip repeats its text.
  auto button = [this](const char* de, const char* en, const char* fr) {
    auto* b = new QToolButton(this);
    b->setText(Lang3(de, en, fr));
    b->setToolTip(b->text());
    return b;
  };
  SB_Load = button("Öffnen", "Open", "Ouvrir");
  SB_Save = button("Speichern", "Save", "Sauvegarder");
  SB_Print = button("Drucken", "Print", "Imprimer");
  auto* top = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(SB_Load), static_cast<QWidget*>(SB_Save),
                     static_cast<QWidget*>(SB_Print), static_cast<QWidget*>(cb_Makros),
                     static_cast<QWidget*>(cb_Gruppen)})
    top->addWidget(w);
  top->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Memo);
  resize(520, 560);
  connect(SB_Load, &QToolButton::clicked, this, [this] { SB_LoadClick(); });
  connect(SB_Save, &QToolButton::clicked, this, [this] { SB_SaveClick(); });
  connect(SB_Print, &QToolButton::clicked, this, [this] { SB_PrintClick(); });
  for (QCheckBox* box : {cb_Makros, cb_Gruppen})
    connect(box, &QCheckBox::clicked, this, [this] {
      // Without a handler, toggling a box changes nothing in the list.
      if (Aktualisieren) Aktualisieren();
    });
}

QStringList TSList::Lines() const {
  QStringList lines;
  for (QTextBlock b = Memo->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  // An empty document still has one empty block, and that counts as no lines.
  if (lines.size() == 1 && lines.front().isEmpty()) lines.clear();
  return lines;
}

void TSList::AddLine(const QString& line) { Memo->appendPlainText(line); }

void TSList::DropLines(int n) {
  QStringList lines = Lines();
  // The min keeps n within range: asking to drop 2 of 1 lines drops just that one.
  lines.erase(lines.end() - std::min<qsizetype>(n, lines.size()), lines.end());
  Memo->setPlainText(lines.join(QLatin1Char('\n')));
}

void TSList::SB_LoadClick() {
  const QString name = OpenFileDialog(windowTitle(), kFilter, QStringLiteral("txt"), ExeDir);
  if (name.isEmpty()) return;
  RunCommand([&] {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error(file.errorString().toStdString());
    // Decoded from the ANSI code page, with carriage returns removed so CRLF files split into
    // lines on '\n'.
    QString text = FromAnsi(file.readAll()).remove(QLatin1Char('\r'));
    // The last line's end is no line of its own.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    Memo->setPlainText(text);
  });
}

void TSList::SB_SaveClick() {
  const QString name = SaveFileDialog(windowTitle(), kFilter, QStringLiteral("txt"), ExeDir);
  if (name.isEmpty()) return;
  RunCommand([&] {
    QSaveFile file(name);
    QByteArray bytes;
    // Every line, the last included, ends in CRLF, which is the shape the load above reads back
    // unchanged.
    for (const QString& line : Lines()) bytes += ToAnsi(line) + "\r\n";
    // QSaveFile replaces the file only on a complete write and commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
      throw std::runtime_error(file.errorString().toStdString());
  });
}

void TSList::SB_PrintClick() {
  if (!PrinterInstalled()) return;
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintLines(printer);
}

void TSList::PrintLines(QPrinter& printer) const {
  QPainter painter;
  if (!BeginPrinting(painter, printer, windowTitle())) return;
  QFont font = Memo->font();
  // Sets the pixel size to a seventh of the printer resolution: at 600 dpi, 85 pixels.
  font.setPixelSize(std::max(1, printer.resolution() / 7));
  painter.setFont(font);
  const QFontMetrics metrics(font, &printer);
  // Each line is indented by the width of eight spaces.
  const int tab = metrics.horizontalAdvance(QLatin1Char(' ')) * 8;
  const int pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
  // The first page starts three lines down; later pages start at the top.
  int y = 3 * metrics.lineSpacing();
  for (const QString& line : Lines()) {
    // A new page begins when the next line would pass the bottom of the printable area.
    if (y + metrics.lineSpacing() > pageHeight) {
      printer.newPage();
      y = 0;
    }
    painter.drawText(tab, y + metrics.ascent(), line);
    y += metrics.lineSpacing();
  }
}

// ================= the main window's side =================

void TPartsList::SB_SListClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!SList) {
    // Created once and parented to the main window, but shown as a window of its own.
    // Aktualisieren reruns this method, so a check box rebuilds the whole list.
    SList = new TSList(FWindow);
    SList->setWindowFlag(Qt::Window);
    SList->Aktualisieren = [this] { SB_SListClick(); };
  }
  SList->show();
  SList->Memo->clear();
  SList->AddLine(Lang3("Stückliste", "Components list", "Liste de composants"));
  SList->AddLine(QString());
  const bool busy = FPalette.Bibo->Busy;
  // The previous Busy value is restored rather than cleared, and the exception is caught so this
  // restore and the cursor restore always run.
  FPalette.Bibo->Busy = true;
  try {
    BuildPartsList(FProject.CurrentSheet, 0);
  } catch (const std::exception& e) {
    ReportCommandError(e);
  }
  FPalette.Bibo->Busy = busy;
  // Appending leaves the view at the end, so it is moved back to the start.
  SList->Memo->verticalScrollBar()->setValue(0);
  SList->Memo->moveCursor(QTextCursor::Start);
  QApplication::restoreOverrideCursor();
}

void TPartsList::BuildPartsList(TPlatine* sheet, int32_t indent) {
  const QString blanks(indent, QLatin1Char(' '));
  const bool groups = SList->cb_Gruppen->isChecked();
  // Counts only this sheet's components of the entry's class and, when the hook names a device
  // class, of that device too. extra narrows the count further.
  auto countOf = [&](const TIOBauteil& entry, const std::function<bool(TIOBauteil&)>& extra) {
    const QString className = entry.ClassName();
    const QString device = HardwareDeviceClassHook
                               ? HardwareDeviceClassHook(const_cast<TIOBauteil*>(&entry))
                               : QString();
    int32_t n = 0;
    for (auto& o : sheet->Objects) {
      auto* io = dynamic_cast<TIOBauteil*>(o.get());
      if (!io || io->ClassName() != className) continue;
      if (!device.isEmpty() && HardwareDeviceClassHook(io) != device) continue;
      if (!extra || extra(*io)) ++n;
    }
    return n;
  };

  FPalette.Bibo->hide();
  for (const LibraryPage& page : FPalette.LibraryPages) {
    const QString file = FindFileNoCase(FPalette.LibraryDir, page.FileName);
    // A page whose file is missing from the library folder is skipped.
    if (file.isEmpty()) continue;
    FPalette.Bibo->LoadPage(file);
    bool headline = false;
    for (auto& entryOwner : FPalette.Bibo->Entries) {
      const TIOBauteil& entry = *entryOwner;
      // An entry with no components on this sheet gets no line, and a page with none at all gets
      // no headline.
      if (countOf(entry, {}) == 0) continue;
      if (groups && !headline) {
        SList->AddLine(QString());
        SList->AddLine(blanks + QStringLiteral("--- ") + page.Caption + QStringLiteral(" ---"));
        headline = true;
      }
      const QString text = TBibo::EntryHint(entryOwner.get());
      const QString className = entry.ClassName();
      const bool byInputs = CountsInputs(className);
      if (byInputs || className == QLatin1String("TBTADC")) {
        // Only counts from 2 to 16 are listed. Example: three 2-input ANDs and one 4-input AND
        // give "3x …, 2 Eingänge" and "1x …, 4 Eingänge".
        for (int32_t j = 2; j <= 16; ++j) {
          const int32_t n = countOf(entry, [&](TIOBauteil& c) {
            return (byInputs ? c.InputCount : c.OutputCount) == j;
          });
          if (n > 0)
            SList->AddLine(blanks + QString::number(n) + QStringLiteral("x ") + text +
                           QStringLiteral(", ") + QString::number(j) +
                           (byInputs ? QStringLiteral(" Eingänge") : QStringLiteral(" Ausgänge")));
        }
      } else {
        SList->AddLine(blanks + QString::number(countOf(entry, {})) + QStringLiteral("x ") +
                       text);
      }
    }
  }

  std::vector<TMakro*> macros;
  for (auto& o : sheet->Objects)
    if (auto* m = dynamic_cast<TMakro*>(o.get())) macros.push_back(m);
  int32_t linesBefore = 0;
  if (groups) {
    SList->AddLine(QString());
    SList->AddLine(blanks + Lang3("--- Makros ---", "--- Macros ---", "--- Macros ---"));
    linesBefore = int32_t(SList->Lines().size());
  }
  // Each label is listed once, at its first macro, with the number of macros sharing it: labels A,
  // B, A give "2x A" and "1x B".
  std::vector<bool> counted(macros.size(), false);
  for (size_t i = 0; i < macros.size(); ++i) {
    if (counted[i]) continue;
    int32_t n = 0;
    for (size_t k = i; k < macros.size(); ++k)
      if (!counted[k] && macros[k]->Label == macros[i]->Label) {
        counted[k] = true;
        ++n;
      }
    SList->AddLine(blanks + QString::number(n) + QStringLiteral("x ") + macros[i]->Label);
    // Only the first macro of a label is broken down, indented three more spaces and followed by a
    // blank line.
    if (SList->cb_Makros->isChecked() && macros[i]->Sheet()) {
      BuildPartsList(macros[i]->Sheet(), indent + 3);
      SList->AddLine(QString());
    }
  }
  // If no macro line followed the heading, the heading and its blank line are removed again.
  if (groups && SList->Lines().size() == linesBefore) SList->DropLines(2);

  // Only the top-level call restores the palette; nested calls leave the last loaded page in
  // place.
  if (indent == 0) {
    FPalette.Bibo->show();
    const int32_t shownPage = FPalette.BiboPageBtn->property("Tag").toInt();
    // A Tag of -1 means the macro page was shown, so that page is rebuilt instead of a library
    // file being loaded.
    if (shownPage == -1) {
      FPalette.MakroClick();
    } else {
      const LibraryPage& shown = FPalette.LibraryPages[size_t(shownPage)];
      const QString file = FindFileNoCase(FPalette.LibraryDir, shown.FileName);
      if (!file.isEmpty()) FPalette.Bibo->LoadPage(file);
    }
  }
}
