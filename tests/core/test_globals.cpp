/*
 * Checks that Lang3 returns the text for the current Language, then restores the saved value.
 */
#include "core/globals.h"

#include <gtest/gtest.h>

TEST(Globals, Lang3PicksTheCurrentLanguage) {
  const uint8_t saved = Language;
  Language = 0;
  EXPECT_EQ(Lang3("Öffnen", "Open", "Ouvrir"), QStringLiteral("Öffnen"));
  Language = 2;
  EXPECT_EQ(Lang3("Öffnen", "Open", "Ouvrir"), QStringLiteral("Ouvrir"));
  Language = saved;
}
