// Writes the library pages of the program's library folder from the table in resources/.
//   write_library_pages <table.tsv> <library folder>
// Every class registered here is placed on its pages; a class the table names but nobody
// registered yet is left out with a message. A table that disagrees with the program's own
// page list fails the build.
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <exception>

#include "app/libraries.h"
#include "core/language.h"
#include "editor/palette_table.h"

namespace {

int Error(const QString& text) {
  std::fprintf(stderr, "write_library_pages: %s\n", qPrintable(text));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Components are widgets' neighbours: they need an application, never a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) return Error(QStringLiteral("usage: write_library_pages TABLE FOLDER"));
  QFile table(args[1]);
  if (!table.open(QIODevice::ReadOnly)) return Error(QStringLiteral("cannot read ") + args[1]);
  try {
    const auto pages = ParseLibraryTable(QString::fromUtf8(table.readAll()));
    const QStringList problems = CheckLibraryTable(pages);
    if (!problems.isEmpty()) return Error(args[1] + QStringLiteral(": ") + problems.join(u'\n'));
    // The captions and pin texts pass through Translate as in the program, in its German.
    LoadTranslations();
    RegisterAllLibraries();
    const QStringList leftOut = WriteLibraryPages(pages, args[2]);
    for (const QString& message : leftOut)
      std::printf("write_library_pages: %s\n", qPrintable(message));
    std::printf("write_library_pages: the library pages are in %s\n", qPrintable(args[2]));
  } catch (const std::exception& e) {
    return Error(args[1] + QStringLiteral(": ") + QString::fromUtf8(e.what()));
  }
  return 0;
}
