/*
 * Reads the tab-separated page table into page records, compares them with the program's own page
 * list, and writes each page's components to a library page file. ParseLibraryTable comes first
 * and throws at the first malformed line; CheckLibraryTable and WriteLibraryPages both take its
 * result and neither changes it. A page line opens a page, and each later entry or device line
 * joins that page until the next page line. The file name is the shared key: the check flags a
 * later page with entries for a file already used, and the writer writes each file once, from the
 * first page that names it.
 */
#include "editor/palette_table.h"

#include <QDir>
#include <QSet>

#include "core/class_registry.h"
#include "editor/palette.h"
#include "editor/project_files.h"
#include "editor/sheet.h"

namespace {

// Upper bound for the inputs= and outputs= presets; zero pins is allowed.
constexpr int32_t kMaxPresetPins = 64;

[[noreturn]] void Fail(int32_t line, const QString& what) {
  throw ELibraryTableError(QStringLiteral("line %1: %2").arg(line).arg(what).toStdString());
}

// Both bounds are inclusive; text that toInt rejects, such as "x" or an empty value, fails the
// same way as a number out of range.
int32_t ParseNumber(const QString& text, int32_t low, int32_t high, int32_t line,
                    const QString& what) {
  bool ok = false;
  const int32_t n = text.toInt(&ok);
  if (!ok || n < low || n > high)
    Fail(line, QStringLiteral("%1 \"%2\" is not a number from %3 to %4")
                   .arg(what, text).arg(low).arg(high));
  return n;
}

}  // namespace

std::vector<TLibraryTablePage> ParseLibraryTable(const QString& text) {
  std::vector<TLibraryTablePage> pages;
  // Splitting on '\n' and then chopping one trailing '\r' reads both LF and CRLF text; a final
  // newline leaves an empty last line that is skipped as blank.
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int32_t line = int32_t(i + 1);
    QString raw = lines[i];
    if (raw.endsWith(u'\r')) raw.chop(1);
    // Only a '#' in the first column makes a comment; one after leading spaces becomes an unknown
    // line kind.
    if (raw.trimmed().isEmpty() || raw.startsWith(u'#')) continue;
    // split always returns at least one string, so f[0] exists even for a line without tabs.
    const QStringList f = raw.split(u'\t');
    const QString kind = f[0];
    if (kind == QStringLiteral("page")) {
      // The fields are kind, number, file, group and the three captions; an empty caption still
      // counts as a field.
      if (f.size() != 7) Fail(line, QStringLiteral("a page line has 7 fields"));
      TLibraryTablePage page;
      // Duplicate page numbers are not refused here; CheckLibraryTable reports them.
      page.Number = ParseNumber(f[1], 0, LibraryPageTotal - 1, line, QStringLiteral("page"));
      page.FileName = f[2];
      page.Group = ParseNumber(f[3], 0, 4, line, QStringLiteral("group"));
      page.German = f[4];
      page.English = f[5];
      page.French = f[6];
      page.Line = line;
      if (page.FileName.isEmpty()) Fail(line, QStringLiteral("the page has no file"));
      pages.push_back(page);
    } else if (kind == QStringLiteral("entry") || kind == QStringLiteral("device")) {
      if (pages.empty()) Fail(line, QStringLiteral("an entry before the first page"));
      if (f.size() < 2 || f[1].isEmpty()) Fail(line, QStringLiteral("the entry has no class"));
      TLibraryTableEntry entry;
      entry.ClassName = f[1];
      entry.Device = kind == QStringLiteral("device");
      entry.Line = line;
      for (qsizetype k = 2; k < f.size(); ++k) {
        // Text before the first '=' is the key and everything after it the value, so "inputs=4"
        // gives inputs and 4; a bare "inputs" gets an empty value and fails in ParseNumber. A
        // repeated key keeps its last value.
        const QString key = f[k].section(u'=', 0, 0);
        const QString value = f[k].section(u'=', 1);
        if (key == QStringLiteral("inputs"))
          entry.Inputs = ParseNumber(value, 0, kMaxPresetPins, line, key);
        else if (key == QStringLiteral("outputs"))
          entry.Outputs = ParseNumber(value, 0, kMaxPresetPins, line, key);
        else
          Fail(line, QStringLiteral("unknown preset \"%1\"").arg(f[k]));
      }
      pages.back().Entries.push_back(entry);
    } else {
      Fail(line, QStringLiteral("unknown line kind \"%1\"").arg(kind));
    }
  }
  return pages;
}

QStringList CheckLibraryTable(const std::vector<TLibraryTablePage>& pages) {
  QStringList problems;
  // Indexing by page number relies on it lying in 0..LibraryPageTotal-1, as ParseLibraryTable
  // ensures.
  std::vector<int32_t> seen(LibraryPageTotal, 0);
  QSet<QString> files;
  for (const TLibraryTablePage& page : pages) {
    const QString where = QStringLiteral("line %1, page %2: ").arg(page.Line).arg(page.Number);
    if (seen[size_t(page.Number)]++) problems << where + QStringLiteral("listed twice");
    const TLibraryPageText& own = LibraryPageTexts()[size_t(page.Number)];
    // A caption the program has no text for compares as "Hotkeys".
    auto text = [](const char* s) {
      return s ? QString::fromUtf8(s) : QStringLiteral("Hotkeys");
    };
    if (page.FileName != QString::fromUtf8(own.FileName))
      problems << where + QStringLiteral("file %1, the program reads %2")
                              .arg(page.FileName, QString::fromUtf8(own.FileName));
    if (page.Group != own.Group)
      problems << where + QStringLiteral("group %1, the program has %2")
                              .arg(page.Group).arg(own.Group);
    // The three captions are joined with '|' so one message shows all languages of both sides.
    const QString mine = page.German + u'|' + page.English + u'|' + page.French;
    const QString theirs = text(own.De) + u'|' + text(own.En) + u'|' + text(own.Fr);
    if (mine != theirs)
      problems << where + QStringLiteral("captions %1, the program has %2").arg(mine, theirs);
    // A later page may share a file only with no entries, since WriteLibraryPages writes each file
    // from its first page alone.
    if (files.contains(page.FileName) && !page.Entries.empty())
      problems << where + QStringLiteral("entries for a file an earlier page already fills");
    files.insert(page.FileName);
  }
  for (int32_t n = 0; n < LibraryPageTotal; ++n)
    if (!seen[size_t(n)]) problems << QStringLiteral("page %1 is missing").arg(n);
  return problems;
}

QStringList WriteLibraryPages(const std::vector<TLibraryTablePage>& pages, const QString& folder) {
  QStringList leftOut;
  QDir().mkpath(folder);
  QSet<QString> written;
  for (const TLibraryTablePage& page : pages) {
    // A file repeated by a later page is skipped, along with that page's entries.
    if (written.contains(page.FileName)) continue;
    written.insert(page.FileName);
    TPlatine sheet;
    QStringList missing;
    for (const TLibraryTableEntry& e : page.Entries) {
      std::unique_ptr<TBauteil> object;
      if (e.Device) {
        // A device class needs the hook; with no hook set the object stays null and the class is
        // reported as missing.
        if (NewHardwareComponentHook) object = NewHardwareComponentHook(e.ClassName);
      } else {
        object = CreateBauteil(e.ClassName);
      }
      // Anything that is not a TIOBauteil, null included, is left out and freed when object leaves
      // scope.
      auto* component = dynamic_cast<TIOBauteil*>(object.get());
      if (!component) {
        missing << e.ClassName;
        continue;
      }
      if (e.Inputs >= 0) component->SetInputCount(e.Inputs);
      if (e.Outputs >= 0) component->SetOutputCount(e.Outputs);
      sheet.AddObject(std::move(object));
    }
    // Every file named gets written, even when all its entries were left out and the sheet is
    // empty.
    WriteLibraryPage(QDir(folder).filePath(page.FileName), sheet, ExpertFileHeader);
    if (!missing.isEmpty())
      leftOut << page.FileName + QStringLiteral(": not registered, left out: ") +
                     missing.join(QStringLiteral(", "));
  }
  return leftOut;
}
