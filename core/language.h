#pragma once
// The user-interface language and the German-keyed translation table.
// Property-dialog captions and a few other words are German keys passed through Translate;
// the table exists from LoadTranslations to FreeTranslations (the main window's lifetime).
#include <QList>
#include <QString>
#include <cstdint>

struct TTranslation {
  QString German;
  QString English;
  QString French;
};

// Text of the first row whose German column equals `german` exactly, in the language of the
// global Language (0 German, 1 English, 2 French); "???" for an unknown key or Language > 2.
QString Translate(const QString& german);

// Builds the table in its fixed order (replacing a table loaded before).
void LoadTranslations();
void FreeTranslations();
void AddTranslation(const QString& german, const QString& english, const QString& french);

// The loaded rows in table order.
const QList<TTranslation>& TranslationRows();

// Key "Sprache" of section "Sprache" in "SPRACHE.INI" in ExeDir; 0 when any of it is missing.
int32_t ReadLanguageSetting();
