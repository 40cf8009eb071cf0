#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "core/globals.h"
#include "tests/support/temp_exe_dir.h"
#include "core/language.h"
#include "platform/codec.h"
#include "tests/core/translations_fixture.h"
#include "tests/support/source_path.h"

namespace {

using LanguageTest = TTranslationsTest;

struct Case {
  const char* German;
  uint8_t Lang;
  const char* Expected;
};

TEST_F(LanguageTest, TranslatesByTheFirstMatchingRow) {
  const Case cases[] = {
      // duplicated keys: the earlier row always wins
      {"Knopf", 1, "Knob"},
      {"Knopf", 2, "Bouton"},
      {"Datei überschreiben", 2, "Ré-écriture fichier"},
      {"Datei überschreiben", 1, "Overwrite file"},
      {"Dauer", 2, "Durée"},
      {"Zeitbasis", 1, "Timebase"},
      {"Charakteristik", 2, "Caractéristique"},
      // two German keys share their translations
      {"Kein", 1, "None"},
      {"Keine", 2, "Aucun"},
      {"A/D", 1, "ADC"},
      {"A/D", 2, "N/A"},
      {"Hinweistexte ein-/ausschaltbar", 1, "Hints o&n/off"},
      {"Hinweistexte ein-/ausschaltbar", 2, "Commentaires on/off"},
      {"Unformatiert", 2, "Unformated"},
      {"Name", 2, "Nom"},
      {"Zur Laufzeit einstellbar", 2, "Modifiable en mode-RUN"},
      {"Sämtliche Eigenschaften für gewählte Objekte übernehmen?", 1,
       "Assign all properties to selected objects?"},
      {"Hexadezimal", 2, "Hexadécimaux"},
      {"Binär", 2, "Binairement"},
      {"Farbe", 0, "Farbe"},
      {"Farbe", 1, "Colour"},
      {"Farbe", 2, "Couleur"},
      {"Adressbereich", 2, "Gamme d´adress"},
      // German gives the key itself
      {"Knopf", 0, "Knopf"},
      {"Sämtliche Eigenschaften für gewählte Objekte übernehmen?", 0,
       "Sämtliche Eigenschaften für gewählte Objekte übernehmen?"},
  };
  for (const Case& c : cases) {
    Language = c.Lang;
    EXPECT_EQ(Translate(QString::fromUtf8(c.German)), QString::fromUtf8(c.Expected))
        << c.German << " in language " << int(c.Lang);
  }
}

TEST_F(LanguageTest, UnknownKeysAndLanguagesGiveQuestionMarks) {
  const Case cases[] = {
      {"farbe", 0, "???"},  // letter case counts
      {"farbe", 1, "???"},
      {"Farbe ", 0, "???"},  // no trimming
      {" Farbe", 2, "???"},
      {"", 0, "???"},
      {"Gibt es nicht", 0, "???"},  // German too
      {"Wert", 3, "???"},
      {"Wert", 255, "???"},
  };
  for (const Case& c : cases) {
    Language = c.Lang;
    EXPECT_EQ(Translate(QString::fromUtf8(c.German)), QStringLiteral("???"))
        << '"' << c.German << "\" in language " << int(c.Lang);
  }
}

TEST_F(LanguageTest, NoTableNoTranslation) {
  FreeTranslations();
  EXPECT_EQ(Translate(QStringLiteral("Farbe")), QStringLiteral("???"));
  LoadTranslations();
  LoadTranslations();  // loading again replaces, it does not append
  EXPECT_EQ(Translate(QStringLiteral("Farbe")), QStringLiteral("Farbe"));
  const qsizetype count = TranslationRows().size();
  AddTranslation(QStringLiteral("Neu"), QStringLiteral("New"), QStringLiteral("Nouveau"));
  EXPECT_EQ(TranslationRows().size(), count + 1);
  Language = 2;
  EXPECT_EQ(Translate(QStringLiteral("Neu")), QStringLiteral("Nouveau"));
}

// The later rows of duplicated keys are never found but keep their place and texts.
TEST_F(LanguageTest, TableKeepsItsOrderAndShadowedRows) {
  const auto& rows = TranslationRows();
  ASSERT_GE(rows.size(), 242);
  const struct {
    int Row;  // 1-based
    const char* German;
    const char* English;
    const char* French;
  } fixed[] = {
      {1, "Abfolgen", nullptr, nullptr},
      {11, "Dauer", "Duration", "Durée"},
      {35, "Datei überschreiben", "Overwrite file", "Ré-écriture fichier"},
      {40, "Datei überschreiben", "Overwrite file", "Fichier recouvrir"},
      {91, "Optionen", "Options", "Options"},
      {124, "Knopf", "Knob", "Bouton"},
      {140, "Zeitbasis", "Timebase", "Base de temps"},
      {142, "Dauer", "Duration", "Durée"},
      {147, "Fest", "Fixed", "Fixe"},
      {164, "Charakteristik", "Characteristic", "Caractéristique"},
      {188, "A/D", "ADC", "N/A"},
      {198, "Unformatiert", "Unformated", "Unformated"},
      {200, "Eigenschaften", "Properties", "Propriétés"},
      {218, "Hinweistexte ein-/ausschaltbar", "Hints o&n/off", "Commentaires on/off"},
      {240, "Knopf", "Button", "Bouton"},
      {242, "Torzeit", nullptr, nullptr},
  };
  for (const auto& f : fixed) {
    const TTranslation& row = rows[f.Row - 1];
    EXPECT_EQ(row.German, QString::fromUtf8(f.German)) << "row " << f.Row;
    if (f.English) {
      EXPECT_EQ(row.English, QString::fromUtf8(f.English)) << "row " << f.Row;
    }
    if (f.French) {
      EXPECT_EQ(row.French, QString::fromUtf8(f.French)) << "row " << f.Row;
    }
  }
  // Exactly five keys occur twice among the first 242 rows.
  QSet<QString> seen;
  int duplicates = 0;
  for (int i = 0; i < 242; ++i) {
    if (seen.contains(rows[i].German)) ++duplicates;
    seen.insert(rows[i].German);
  }
  EXPECT_EQ(duplicates, 5);
  // Rows appended after them would be unreachable if their key came earlier.
  for (qsizetype i = 242; i < rows.size(); ++i) {
    EXPECT_FALSE(seen.contains(rows[i].German)) << rows[i].German.toStdString();
    seen.insert(rows[i].German);
  }
}

TEST_F(LanguageTest, EveryRowIsCompleteAndStorableIn8Bit) {
  for (const TTranslation& row : TranslationRows()) {
    for (const QString& text : {row.German, row.English, row.French}) {
      EXPECT_FALSE(text.isEmpty()) << row.German.toStdString();
      // Texts are Windows-1252: a character without a code there would read back as "?".
      EXPECT_EQ(FromAnsi(ToAnsi(text)), text) << text.toStdString();
    }
  }
}

// ---- the keys the program passes through Translate ----

// The program's source files, by their path in the tree, with their comments blanked out.
QHash<QString, QString> TranslatedSources() {
  QHash<QString, QString> sources;
  for (const char* folder : {"app", "components", "core", "drivers", "editor", "io", "panel",
                             "panel_instruments", "platform"}) {
    QDirIterator it(SourcePath(QString::fromLatin1(folder)), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(file.readAll());
      QString code = text;
      // Comments blanked, string literals kept.
      for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"' || text[i] == u'\'') {
          const QChar quote = text[i];
          for (++i; i < text.size() && text[i] != quote; ++i)
            if (text[i] == u'\\') ++i;
        } else if (text.mid(i, 2) == QLatin1String("//")) {
          for (; i < text.size() && text[i] != u'\n'; ++i) code[i] = u' ';
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
          for (; i < text.size() && text.mid(i, 2) != QLatin1String("*/"); ++i) code[i] = u' ';
        }
      }
      sources.insert(QDir(SourcePath(QString())).relativeFilePath(file.fileName()), code);
    }
  }
  return sources;
}

// The string literals in a piece of code, as the program sees them.
QStringList LiteralsIn(const QString& code) {
  static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
  QStringList found;
  for (const auto& m : literal.globalMatch(code)) {
    QString text = m.captured(1);
    static const QRegularExpression unicode(QStringLiteral(R"re(\\u([0-9A-Fa-f]{4}))re"));
    for (auto u = unicode.match(text); u.hasMatch(); u = unicode.match(text))
      text.replace(u.capturedStart(), u.capturedLength(),
                   QChar(u.captured(1).toUShort(nullptr, 16)));
    text.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"),
                                                                       QStringLiteral("\\"));
    found << text;
  }
  return found;
}

// The text from `open` (an opening bracket) to its closing bracket, both excluded.
QString Bracketed(const QString& code, qsizetype open) {
  const QChar first = code[open], last = first == u'(' ? u')' : first == u'{' ? u'}' : u']';
  int depth = 0;
  for (qsizetype i = open; i < code.size(); ++i) {
    if (code[i] == u'"') {
      for (++i; i < code.size() && code[i] != u'"'; ++i)
        if (code[i] == u'\\') ++i;
    } else if (code[i] == first) {
      ++depth;
    } else if (code[i] == last && --depth == 0) {
      return code.mid(open + 1, i - open - 1);
    }
  }
  return {};
}

// The arguments of a call's argument text, split at its top-level commas.
QStringList ArgumentsOf(const QString& arguments) {
  QStringList parts;
  int depth = 0;
  qsizetype start = 0;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QChar c = arguments[i];
    if (c == u'"') {
      for (++i; i < arguments.size() && arguments[i] != u'"'; ++i)
        if (arguments[i] == u'\\') ++i;
    } else if (c == u'(' || c == u'{' || c == u'[') {
      ++depth;
    } else if (c == u')' || c == u'}' || c == u']') {
      --depth;
    } else if (c == u',' && depth == 0) {
      parts << arguments.mid(start, i - start);
      start = i + 1;
    }
  }
  return parts << arguments.mid(start);
}

// Where the keys of a call whose argument is not a literal come from: the file's text, the
// call's place in it and every source.
using TKeySource =
    std::function<QStringList(const QString& code, qsizetype at, const QHash<QString, QString>&)>;

// The list of `for (const char* name : {...})` around the call.
TKeySource LoopOver(const QString& name) {
  return [name](const QString& code, qsizetype at, const QHash<QString, QString>&) {
    const QRegularExpression loop(QStringLiteral(R"re(for\s*\(\s*const char\*\s*%1\s*:\s*\{)re")
                                      .arg(name));
    qsizetype brace = -1;
    for (const auto& m : loop.globalMatch(code))
      if (m.capturedStart() < at) brace = m.capturedEnd() - 1;
    return brace < 0 ? QStringList() : LiteralsIn(Bracketed(code, brace));
  };
}

// Argument `index` of every call of `function` in the file.
TKeySource ArgumentOfCalls(const QString& function, int index) {
  return [function, index](const QString& code, qsizetype, const QHash<QString, QString>&) {
    const QRegularExpression call(QStringLiteral(R"re(\b%1\()re").arg(function));
    QStringList keys;
    for (const auto& m : call.globalMatch(code)) {
      const QStringList arguments = ArgumentsOf(Bracketed(code, m.capturedEnd() - 1));
      if (index < arguments.size()) keys << LiteralsIn(arguments[index]);
    }
    return keys;
  };
}

// The texts of the field `.field = "..."` in the designated initializers of every source file
// whose path starts with `folder`, but those whose `.unless = false` keeps them untranslated.
TKeySource FieldInitializers(const QString& field, const QString& folder,
                             const QString& unless = {}) {
  return [=](const QString&, qsizetype, const QHash<QString, QString>& sources) {
    const QRegularExpression init(
        QStringLiteral(R"re(\{[^{}]*\.%1\s*=\s*"((?:[^"\\]|\\.)*)"[^{}]*\})re").arg(field));
    const QRegularExpression untranslated(QStringLiteral(R"re(\.%1\s*=\s*false)re").arg(unless));
    QStringList keys;
    for (auto it = sources.begin(); it != sources.end(); ++it) {
      if (!it.key().startsWith(folder)) continue;
      for (const auto& m : init.globalMatch(it.value()))
        if (unless.isEmpty() || !m.captured(0).contains(untranslated))
          keys << LiteralsIn(QLatin1Char('"') + m.captured(1) + QLatin1Char('"'));
    }
    return keys;
  };
}

// The first text of every `Type Name{"...", ...}` in every source file.
TKeySource ObjectsOfType(const QString& type) {
  return [type](const QString&, qsizetype, const QHash<QString, QString>& sources) {
    const QRegularExpression object(
        QStringLiteral(R"re(\b%1\s+\w+\s*\{\s*"((?:[^"\\]|\\.)*)")re").arg(type));
    QStringList keys;
    for (const QString& code : sources)
      for (const auto& m : object.globalMatch(code))
        keys << LiteralsIn(QLatin1Char('"') + m.captured(1) + QLatin1Char('"'));
    return keys;
  };
}

// Text number `column` of the rows `{...}` of the array `name[] = {...}` in the file; with
// `onlyWith` given, only of the rows that hold it.
TKeySource ArrayColumn(const QString& name, int column, const QString& onlyWith = {}) {
  return [=](const QString& code, qsizetype, const QHash<QString, QString>&) {
    const QRegularExpression array(QStringLiteral(R"re(\b%1\[\]\s*=\s*\{)re").arg(name));
    const auto m = array.match(code);
    if (!m.hasMatch()) return QStringList();
    const QString rows = Bracketed(code, m.capturedEnd() - 1);
    QStringList keys;
    for (const QString& row : ArgumentsOf(rows)) {
      if (!onlyWith.isEmpty() && !row.contains(onlyWith)) continue;
      const QStringList texts = LiteralsIn(row);
      if (column < texts.size()) keys << texts[column];
    }
    return keys;
  };
}

// Every German key the program passes through Translate has a row, with a text in each
// language: a key without one reads "???" to the user, German too. The keys are read from the
// sources: the literals of each call's argument, or for an argument that is no literal, what
// feeds it (the table below, by file and argument). A call of a kind the table does not know
// fails here, so that the next one is taught to this test rather than shown as "???".
TEST_F(LanguageTest, EveryKeyTheProgramTranslatesHasARow) {
  const struct {
    const char* File;
    const char* Argument;  // as written, blanks removed
    TKeySource Keys;
  } fed[] = {
      {"components/logic/clocks.cpp", "QString::fromUtf8(FSetting.Caption)",
       FieldInitializers("Caption", "components/logic/clocks.cpp")},
      {"components/analog/analog_base.cpp", "caption",
       FieldInitializers("RowCaption", "components/", "TranslateCaption")},
      {"panel_instruments/clocks.cpp", "QString::fromUtf8(name)", LoopOver("name")},
      {"panel_instruments/switching_times.cpp", "QString::fromUtf8(day)", LoopOver("day")},
      {"panel_instruments/leds.cpp", "QString::fromUtf8(s)", LoopOver("s")},
      {"panel_instruments/analyser.cpp", "QString::fromUtf8(german)",
       ArgumentOfCalls("numbered", 0)},
      {"panel_instruments/recorder.cpp", "QString::fromUtf8(german)",
       ArgumentOfCalls("Numbered", 0)},
      {"panel_instruments/recorder_controls.cpp", "de", ArrayColumn("kButtons", 1, "nullptr")},
      {"drivers/ports_hid/dlp_io8.cpp", "QString::fromUtf8(w)", ArgumentOfCalls("words", 0)},
      {"drivers/ports_hid/port_cards.h", "QString::fromUtf8(Row.Caption)",
       ObjectsOfType("TChoiceRow")},
      {"core/property_dialog.cpp", "QString::fromUtf8(b.key)", ArrayColumn("buttons", 0)},
      {"panel/inputs/poti.cpp", "QString::fromUtf8(b)", ArgumentOfCalls("entry", 1)},
  };
  const QHash<QString, QString> sources = TranslatedSources();
  ASSERT_GT(sources.size(), 100) << "the sources were not found";
  static const QRegularExpression call(QStringLiteral(R"re((\w+\s+)?\bTranslate\()re"));
  QHash<QString, QStringList> keysOf;  // key -> where it is passed
  QSet<const void*> usedFeeds;
  for (auto it = sources.begin(); it != sources.end(); ++it) {
    const QString& code = it.value();
    for (const auto& m : call.globalMatch(code)) {
      if (m.captured(1).trimmed() == QLatin1String("QString")) continue;  // the function itself
      const qsizetype at = m.capturedStart();
      const QString argument = Bracketed(code, m.capturedEnd() - 1);
      if (argument.trimmed().isEmpty()) continue;  // a dialog's own Translate()
      QStringList keys = LiteralsIn(argument);
      if (keys.isEmpty()) {
        QString written = argument;
        written.remove(QRegularExpression(QStringLiteral(R"re(\s)re")));
        const auto* feed = std::find_if(std::begin(fed), std::end(fed), [&](const auto& f) {
          return it.key() == QLatin1String(f.File) && written == QLatin1String(f.Argument);
        });
        if (feed == std::end(fed)) {
          ADD_FAILURE() << it.key().toStdString() << ": Translate(" << written.toStdString()
                        << "): where do its keys come from?";
          continue;
        }
        usedFeeds.insert(feed);
        keys = feed->Keys(code, at, sources);
        EXPECT_FALSE(keys.isEmpty()) << it.key().toStdString() << ": Translate("
                                     << written.toStdString() << ") is fed no key";
      }
      for (const QString& key : keys) keysOf[key] << it.key();
    }
  }
  EXPECT_EQ(usedFeeds.size(), qsizetype(std::size(fed))) << "a call in the table is gone";
  EXPECT_GT(keysOf.size(), 200);
  for (auto it = keysOf.begin(); it != keysOf.end(); ++it) {
    for (int language : {0, 1, 2}) {
      Language = uint8_t(language);
      EXPECT_NE(Translate(it.key()), QStringLiteral("???"))
          << '"' << it.key().toStdString() << "\" (" << it.value().join(", ").toStdString()
          << ") has no row";
      if (Translate(it.key()) == QStringLiteral("???")) break;
    }
  }
}

class LanguageSettingTest : public ::testing::Test {
 protected:
  void Write(const QString& name, const QByteArray& text) {
    QFile file(Exe.Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  TTempExeDir Exe;
};

TEST_F(LanguageSettingTest, MissingFileGivesGerman) { EXPECT_EQ(ReadLanguageSetting(), 0); }

TEST_F(LanguageSettingTest, ReadsTheKeyInAnyLetterCaseOfTheFileName) {
  const struct {
    const char* FileName;
    const char* Text;
    int32_t Expected;
  } cases[] = {
      {"SPRACHE.INI", "[Sprache]\r\nSprache=1\r\n", 1},
      {"sprache.ini", "[Sprache]\r\nSprache=2\r\n", 2},
      {"SPRACHE.INI", "[Andere]\r\nSprache=2\r\n", 0},    // section missing
      {"SPRACHE.INI", "[Sprache]\r\nLanguage=2\r\n", 0},  // key missing
  };
  for (const auto& c : cases) {
    for (const QString& old : QDir(Exe.Path()).entryList(QDir::Files)) {
      QFile::remove(Exe.Path(old));
    }
    Write(QString::fromLatin1(c.FileName), c.Text);
    EXPECT_EQ(ReadLanguageSetting(), c.Expected) << c.FileName << ": " << c.Text;
  }
}

}  // namespace
