#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/stream.h"
#include "panel_instruments/value_table.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/panel_instruments/instrument_fixtures.h"
#include "tests/support/dialog_script.h"
#include "tests/support/language_guard.h"
#include "tests/support/locales.h"
#include "tests/support/temp_exe_dir.h"
#include "tests/support/whole_texts.h"

namespace {

std::unique_ptr<TTabelle> Table(int16_t channels = 1) {
  auto t = NewInstrument<TTabelle>("TTabelle");
  t->SetKanal(channels);
  return t;
}

// Row `row` of the grid filled with the texts, one per column.
void FillRow(TTabelle& t, int32_t row, const QStringList& cells) {
  while (t.Grid.RowCount() <= row) t.Grid.AppendRow();
  for (int32_t c = 0; c < cells.size(); ++c) t.Grid.SetCell(c, row, cells[c]);
}

// Replaces the desktop opener for one test and records what it was asked to open.
struct TOpener {
  explicit TOpener(bool result) {
    Saved = TTabelle::OpenDocument;
    TTabelle::OpenDocument = [this, result](const QString& file) {
      Opened << file;
      return result;
    };
  }
  ~TOpener() { TTabelle::OpenDocument = Saved; }
  std::function<bool(const QString&)> Saved;
  QStringList Opened;
};

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

}  // namespace

TEST(ValueTable, ChannelCountMovesTimeAndDateHeaders) {
  auto t = Table(2);
  EXPECT_EQ(t->Grid.ColCount(), 4);
  EXPECT_EQ(t->Grid.Cell(2, 0), "Zeit");
  EXPECT_EQ(t->Grid.Cell(3, 0), "Datum");
  t->Grid.SetCell(0, 0, "U1");
  t->SetKanal(4);
  EXPECT_EQ(t->Grid.ColCount(), 6);
  EXPECT_EQ(t->Grid.Cell(0, 0), "U1");
  EXPECT_EQ(t->Grid.Cell(2, 0), "");
  EXPECT_EQ(t->Grid.Cell(3, 0), "");  // no channel column is left named "Datum"
  EXPECT_EQ(t->Grid.Cell(4, 0), "Zeit");
  EXPECT_EQ(t->Grid.Cell(5, 0), "Datum");
  EXPECT_EQ(t->View->model()->columnCount(), 6);
  EXPECT_EQ(t->View->model()->headerData(4, Qt::Horizontal).toString(), "Zeit");
}

TEST(ValueTable, ClearLeavesTheHeaderRowAndOneEmptyRow) {
  auto t = Table(2);
  FillRow(*t, 1, {"1", "2", "t", "d"});
  FillRow(*t, 2, {"3", "4", "t", "d"});
  t->ClearTable();
  EXPECT_EQ(t->Grid.RowCount(), 2);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(t->Grid.Cell(c, 1), "") << c;
  EXPECT_EQ(t->Grid.Cell(2, 0), "Zeit");
}

TEST(ValueTable, TableTextNamesTimeAndDateInTheProgramsLanguage) {
  auto t = Table(3);
  for (int c = 0; c < 3; ++c) t->Grid.SetCell(c, 0, QStringLiteral("K%1").arg(c + 1));
  FillRow(*t, 1, {"1", "-3", "0", "12:00:01", "13.12.2026"});
  EXPECT_EQ(t->TableLines(u';'),
            QStringList({"K1;K2;K3;Zeit;Datum", "1;-3;0;12:00:01;13.12.2026"}));
  t->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(),
            "K1\tK2\tK3\tZeit\tDatum\r\n1\t-3\t0\t12:00:01\t13.12.2026\r\n");
  TLanguageGuard english(1);
  EXPECT_EQ(t->TableLines(u';')[0], "K1;K2;K3;Time;Date");
}

namespace {

// In a program of its own, started under the locale the test names: a table of an English
// program exported through its menu's "Export" and copied through its "Copy"; the file's and
// the clipboard's rows go to the error output.
[[noreturn]] void ExportTableOfAnEnglishProgram() {
  QByteArray shown;
  {
    TTempExeDir exe;
    TLanguageGuard english(1);
    QLocale::setDefault(QLocale(QLocale::English));  // as the program sets it for English
    auto t = Table(3);
    FillRow(*t, 1, {"1.25", "-3", "0.5", "12:00:01", "13.12.2026"});
    const auto command = [&](const char* text) {
      for (QAction* a : t->PopupMenu->actions())
        if (a->text() == QLatin1String(text)) return a;
      return static_cast<QAction*>(nullptr);
    };
    const QString path = exe.Path("values.txt");
    {
      TDialogScript script;
      script.ExpectSaveFile("Export", path);
      if (QAction* a = command("Export")) a->trigger();
    }
    if (QAction* a = command("Copy")) a->trigger();
    shown = "file: " + FileBytes(path) + "\nclipboard: " +
            QApplication::clipboard()->text().toUtf8() + '\n';
  }
  std::fputs(shown.constData(), stderr);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace

// The separator is the one of the system's locale, as the user's session names it, whatever
// language the program speaks; also where the C library has no data for that locale and takes
// "." (scripts/deps generates de_DE only, not fr_FR). Dots in the date stay. A process reads
// its system's locale once: each locale runs in a program of its own.
TEST(ValueTableDeathTest, ExportsTakeTheSystemsDecimalSeparatorExceptInTheDate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* Locale;
    const char* Row;  // a regular expression
  } cases[] = {
      {"fr_FR.UTF-8", "1,25;-3;0,5;12:00:01;13\\.12\\.2026"},
      {"de_DE.UTF-8", "1,25;-3;0,5;12:00:01;13\\.12\\.2026"},
      {"C", "1\\.25;-3;0\\.5;12:00:01;13\\.12\\.2026"},
  };
  const QByteArray saved = qgetenv("LC_ALL");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Locale);
    qputenv("LC_ALL", c.Locale);
    const std::string row(c.Row);
    const std::string tabbed = QString::fromStdString(row).replace(u';', u'\t').toStdString();
    EXPECT_EXIT(ExportTableOfAnEnglishProgram(), ::testing::ExitedWithCode(0),
                "file: ;;;Time;Date\r\n" + row + "\r\n\nclipboard: \t\t\tTime\tDate\r\n" +
                    tabbed + "\r\n");
  }
  if (saved.isNull()) qunsetenv("LC_ALL");
  else qputenv("LC_ALL", saved);
}

TEST(ValueTable, TextExportWritesCrLfLinesThroughTheSaveDialog) {
  TTempExeDir exe;
  auto t = Table(1);
  FillRow(*t, 1, {"7", "10:00:00", "01.02.2026"});
  const QString path = exe.Path("werte.txt");
  {
    TDialogScript script;
    script.ExpectSaveFile("Exportieren", path);
    EXPECT_TRUE(t->ExportText());
  }
  EXPECT_EQ(FileBytes(path), QByteArray(";Zeit;Datum\r\n7;10:00:00;01.02.2026\r\n"));
  TDialogScript script;
  script.ExpectSaveFile("Exportieren", QString());
  EXPECT_FALSE(t->ExportText());  // cancelled: nothing written, nothing reported
}

TEST(ValueTable, DesktopExportsWriteTheFileOpenItAndReportFailures) {
  TTempExeDir exe;
  QDir().mkpath(exe.Path("Data"));
  auto t = Table(1);
  t->BauteilName = "TAB1";
  FillRow(*t, 1, {"1", "10:00:00", "01.02.2026"});
  {
    TOpener opener(true);
    EXPECT_TRUE(t->ExportExcel());
    const QString csv = exe.Path("Data/Tabelle TAB1.csv");
    EXPECT_EQ(opener.Opened, QStringList({csv}));
    EXPECT_EQ(FileBytes(csv), QByteArray(";Zeit;Datum\r\n1;10:00:00;01.02.2026\r\n"));
    t->MenuClick(5);  // Notepad: clipboard and a text file
    EXPECT_EQ(opener.Opened.last(), exe.Path("Data/Tabelle TAB1.txt"));
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tZeit\tDatum\r\n"));
  }
  {
    // Nothing on the desktop opens the file: said so, not shown as success.
    TOpener opener(false);
    TDialogScript script;
    script.ExpectMessage("kein Programm", IDOK);
    EXPECT_FALSE(t->ExportWord());
  }
  {
    // The data folder cannot take the file: said so, and nothing is opened.
    TTempExeDir other;
    QFile blocker(other.Path("Data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TOpener opener(true);
    TDialogScript script;
    script.ExpectMessage("kann nicht geschrieben werden", IDOK);
    EXPECT_FALSE(t->ExportExcel());
    EXPECT_TRUE(opener.Opened.isEmpty());
  }
}

TEST(ValueTable, HotkeysAddClearCopyAndExport) {
  TTempExeDir exe;
  QDir().mkpath(exe.Path("Data"));
  auto t = Table(1);
  int adds = 0;
  t->OnAdd = [&](TTabelle&) { ++adds; };
  ASSERT_EQ(t->HotkeyAktionen->size(), 7);
  THotkey& h = *t->Hotkeys[3];
  h.Aktion = 1;
  t->HotkeyPressed(&h);
  EXPECT_EQ(adds, 1);
  FillRow(*t, 1, {"1", "x", "y"});
  h.Aktion = 2;
  t->HotkeyPressed(&h);
  EXPECT_EQ(t->Grid.Cell(0, 1), "");
  TOpener opener(true);
  h.Aktion = 4;  // "= XLS" acts on release
  t->HotkeyPressed(&h);
  EXPECT_TRUE(opener.Opened.isEmpty());
  t->HotkeyReleased(&h);
  ASSERT_EQ(opener.Opened.size(), 1);
  EXPECT_TRUE(opener.Opened[0].endsWith(".csv"));
}

TEST(ValueTable, RecordsOfVersionOneTwoAndForty) {
  // Version 1: height, font colour, grid colour (negative: ignored), Kanal 2, four 5-byte
  // headers of which the first two are used.
  auto t = Table(1);
  auto header = [](const char* s) {
    QByteArray b(5, '\0');
    b[0] = char(qstrlen(s));
    for (int i = 0; s[i]; ++i) b[1 + i] = s[i];
    return b;
  };
  const QByteArray v1 = BaseRecordV2() + Raw<int16_t>(120) + Raw<int32_t>(0x0000FF) +
                        Raw<int32_t>(-1) + Raw<int16_t>(2) + header("U1") + header("U2") +
                        header("U3") + header("U4");
  ReadRecord(*t, v1, 1);
  EXPECT_EQ(t->height(), 120);
  EXPECT_EQ(t->Kanal, 2);
  EXPECT_EQ(t->GridFont.Color, TColor(0x0000FF));
  EXPECT_EQ(t->GridColor, TColor(clWhite));
  EXPECT_EQ(t->Grid.Cell(0, 0), "U1");
  EXPECT_EQ(t->Grid.Cell(1, 0), "U2");
  EXPECT_EQ(t->Grid.Cell(2, 0), "Zeit");

  // Version 3..39: one header per channel.
  auto u = Table(1);
  ReadRecord(*u, BaseRecordV3() + Raw<int16_t>(100) + Raw<int32_t>(0) + Raw<int32_t>(0xFFFFFF) +
                     Raw<int16_t>(1) + header("abcd"),
             39);
  EXPECT_EQ(u->Grid.Cell(0, 0), "abcd");

  // Version 40 round trip with formats, widths, font and templates.
  auto a = Table(3);
  a->Grid.SetCell(1, 0, "Druck");
  a->Formats[1].Decimals = 4;
  a->View->setColumnWidth(2, 90);
  a->GridFont.Name = "Courier New";
  a->TitleColor = 0x00FF00;
  a->WordTemplate = "brief.dot";
  auto b = Table(1);
  RoundTrip(*a, *b);
  EXPECT_EQ(b->Kanal, 3);
  EXPECT_EQ(b->Grid.Cell(1, 0), "Druck");
  EXPECT_EQ(b->Formats[1].Decimals, 4);
  EXPECT_EQ(b->View->columnWidth(2), 90);
  EXPECT_EQ(b->GridFont.Name, "Courier New");
  EXPECT_EQ(b->WordTemplate, "brief.dot");

  // A channel count out of range is a damaged record and changes nothing.
  auto c = Table(2);
  TMemoryStream in(BaseRecordV3() + Raw<int16_t>(100) + Raw<int32_t>(0) + Raw<int32_t>(0) +
                   Raw<int16_t>(17));
  TReader reader(in);
  EXPECT_THROW(c->ReadFromStream(in, reader, 39), EReadError);
  EXPECT_EQ(c->Kanal, 2);
}

// The time and date columns show their heading and their texts whole in the table's own font
// ("14 Dec 2025" in the C locale) in German and English; the record keeps the widths it holds,
// so the element writes back the bytes it read. A width the user drags a column to is kept.
TEST(ValueTable, TimeAndDateShowWholeAndTheRecordKeepsItsWidths) {
  const double dayTime = QDate(1899, 12, 30).daysTo(QDate(2025, 12, 14)) + 0.5729;
  for (uint8_t language : {0, 1}) {
    TLanguageGuard guard{language};
    const QByteArray record = Record(*Table(1));
    auto t = Table(1);
    t->show();
    ReadRecord(*t, record, 40);
    TLoggedRow* row = t->Grid.LogRow(1, dayTime);
    ASSERT_TRUE(row);
    row->Numbers[0] = 1.5;
    EXPECT_EQ(t->Grid.RowCount(), 2);  // shows the logged row
    ASSERT_EQ(t->Grid.Cell(2, 1), QLocale::system().toString(QDate(2025, 12, 14), QLocale::ShortFormat));
    EXPECT_TRUE(ColumnsShowWholeTexts(*t->View, *t->View->horizontalHeader(), {1, 2}))
        << "language " << int(language);
    EXPECT_EQ(Record(*t).toHex(' '), record.toHex(' '));

    t->View->horizontalHeader()->resizeSection(2, 150);
    auto back = Table(1);
    ReadRecord(*back, Record(*t), 40);
    EXPECT_EQ(back->View->columnWidth(2), 150);
  }
}

TEST(ValueTable, DialogAppliesHeadersWidthsAndFormatsOnlyOnOk) {
  auto t = Table(2);
  auto edit = [](TDefault_Dlg* d, const QString& caption) -> QLineEdit* {
    for (const auto& p : d->Props->Props)
      if (auto* e = dynamic_cast<TEditProp*>(p.get()); e && e->Caption == caption)
        return e->Ed()->Edit;
    return nullptr;
  };
  WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    edit(d, "Spalte 2")->setText("Strom");
    d->done(2);
  });
  t->EditProperties();
  EXPECT_EQ(t->Grid.Cell(1, 0), "");
  WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    edit(d, "Spalte 2")->setText("Strom");
    for (const auto& p : d->Props->Props)
      if (auto* s = dynamic_cast<TSpinProp*>(p.get()); s && s->Caption == "Spalte 1")
        s->Ed()->Spin->setValue(150);
    d->OKBtnClick();
  });
  EXPECT_EQ(t->EditProperties(), 1);
  EXPECT_EQ(t->Grid.Cell(1, 0), "Strom");
  EXPECT_EQ(t->View->columnWidth(0), 150);
}
