#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/globals.h"
#include "tests/support/temp_exe_dir.h"
#include "core/language.h"
#include "platform/codec.h"
#include "tests/core/translations_fixture.h"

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
