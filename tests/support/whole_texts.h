#pragma once
// Whether a list or table shows its texts whole: each column at least as wide as its heading
// and the texts of its rows need, measured by the view itself in its own font and style.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QHeaderView>

inline testing::AssertionResult ColumnsShowWholeTexts(const QAbstractItemView& view,
                                                      const QHeaderView& header,
                                                      std::initializer_list<int> columns) {
  for (const int c : columns) {
    const int needed = std::max(header.sectionSizeHint(c), view.sizeHintForColumn(c));
    if (header.sectionSize(c) < needed)
      return testing::AssertionFailure()
             << "column " << c << " ("
             << view.model()->headerData(c, Qt::Horizontal).toString().toStdString() << ") is "
             << header.sectionSize(c) << " wide and needs " << needed;
  }
  return testing::AssertionSuccess();
}
