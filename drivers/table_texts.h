#pragma once
// The texts of a driver's constant tables as its dialogs list them.
#include <QString>
#include <QStringList>
#include <functional>

// Each row's Latin-1 text, in row order; `text` picks it from a row.
template <class TRows, class TText>
QStringList LatinTexts(const TRows& rows, TText text) {
  QStringList texts;
  for (const auto& row : rows) texts << QString::fromLatin1(std::invoke(text, row));
  return texts;
}

// The texts of a list of Latin-1 texts.
template <class TRows>
QStringList LatinTexts(const TRows& rows) {
  return LatinTexts(rows, std::identity{});
}
