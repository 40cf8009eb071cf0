/*
 * Unit tests for the shared number, text, time and file helpers: number parsing and formatting
 * with a comma decimal separator, time, date and duration texts, half-even rounding, file name
 * cleaning, data file lookup and the missing help file message. Each formatting table runs inside
 * UnderGermanAndC, so one set of expectations has to hold for every run that helper makes.
 * DataFileTest swaps the global ExeDir and ProjectDir for folders in a temporary directory and
 * puts them back afterwards.
 */
#include "core/routines.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <limits>
#include <string>

#include "core/globals.h"
#include "tests/support/dialog_script.h"
#include "tests/support/locales.h"

namespace {


// ParseNumber takes the first number anywhere in the text. Blanks (code 32 only) are dropped, so
// "1 000" reads 1000 and "- 12,5" reads -12.5. Comma and point both act as the decimal separator,
// and a point before the first digit is skipped. "$" starts a hexadecimal value only when the
// whole rest of the text is hex digits fitting 32 bits, taken as a signed int32, so $80000000
// gives -2147483648. Otherwise the decimal rules apply, which is why "$1A " and "$1G" give 1.
TEST(Routines, ParseNumber) {
  const struct {
    const char* text;
    Extended value;
  } cases[] = {
      {"12,5 V", 12.5L},
      {"U = -3.3E2", -330.0L},
      {"Temp: 21 °C", 21.0L},
      {"abc", 0.0L},
      {"", 0.0L},
      {"1 000", 1000.0L},
      {"1e3", 1000.0L},
      {"1,5e-2 A", 0.015L},
      {"-12,5", -12.5L},
      {"- 12,5", -12.5L},  // blanks go before the sign is looked at
      {"+12", 12.0L},
      {"x-7", -7.0L},
      {".5", 5.0L},  // only a minus directly before the first digit counts
      {"-.5", 5.0L},
      {"TRUE", 0.0L},
      {"12.5-3", 12.5L},  // the leading number of a malformed run
      {"2.5.", 2.5L},
      {"7e", 7.0L},
      {"1\t000", 1.0L},  // only code 32 is a blank
      // Hexadecimal.
      {"$1A", 26.0L},
      {"$FF", 255.0L},
      {"$ff", 255.0L},
      {"$7FFFFFFF", 2147483647.0L},
      {"$80000000", -2147483648.0L},
      {"$FFFFFFFF", -1.0L},
      {"$GG", 0.0L},  // not hexadecimal: the decimal rules find no digit
      {"$1G", 1.0L},
      {"$", 0.0L},
      {"$100000000", 100000000.0L},  // beyond 32 bits: read as decimal
      {"$1A ", 1.0L},
  };
  UnderGermanAndC([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(ParseNumber(QString::fromUtf8(c.text)), c.value);
    }
  });
}

// Exponents beyond the 80-bit range give plus or minus infinity, and underflow gives zero.
TEST(Routines, ParseNumberOutOfRange) {
  EXPECT_EQ(ParseNumber("1e99999"), std::numeric_limits<Extended>::infinity());
  EXPECT_EQ(ParseNumber("-1e99999"), -std::numeric_limits<Extended>::infinity());
  EXPECT_EQ(ParseNumber("1e-99999"), 0.0L);
}

// Any text containing "true" in any letter case reads 5, even inside another word; other text
// falls back to the number rules, so "tru" gives 0.
TEST(Routines, TextToValueReadsTrueAsFive) {
  const struct {
    const char* text;
    Extended value;
  } cases[] = {
      {"TRUE", 5.0L}, {"True", 5.0L}, {"untrue", 5.0L}, {"x=true 3", 5.0L},
      {"tru", 0.0L},  {"12,5", 12.5L}, {"FALSE", 0.0L},
  };
  UnderGermanAndC([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(TextToValue(QString::fromUtf8(c.text)), c.value);
    }
  });
}

// Eight significant digits, a comma separator and no trailing zeros. More than eight integer
// digits, or a magnitude below 0.0001, switches to a mantissa with a signed four-digit exponent.
// Rounding comes first, so 99999999.5 becomes 100000000 and then 1E0008.
TEST(Routines, ValueToText) {
  const struct {
    Extended value;
    const char* text;
  } cases[] = {
      {5, "5"},
      {2.5L, "2,5"},
      {-2.5L, "-2,5"},
      {1.0L / 3, "0,33333333"},
      {2.0L / 3, "0,66666667"},
      {-0.0001L, "-0,0001"},
      {0.000123L, "0,000123"},
      {0.00005L, "5E-0005"},
      {1e-20L, "1E-0020"},
      {0.1, "0,1"},  // a double converted to 80 bits stays 0.1 at 8 digits
      {1234.5678L, "1234,5678"},
      {12345678, "12345678"},
      {123456789, "1,2345679E0008"},
      {123456785, "1,2345679E0008"},  // an exact half rounds up
      {100000000, "1E0008"},
      {99999999.5L, "1E0008"},  // rounding to 8 digits adds a digit
      {99999999.4L, "99999999"},
      {1.5e300L, "1,5E0300"},
      {0, "0"},
      {std::numeric_limits<Extended>::infinity(), "INF"},
      {-std::numeric_limits<Extended>::infinity(), "-INF"},
      {std::numeric_limits<Extended>::quiet_NaN(), "NAN"},
  };
  UnderGermanAndC([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(ValueToText(c.value), QString::fromLatin1(c.text));
    }
  });
}

// Each character of the second case becomes an underscore, while blanks, tabs, points and accented
// letters stay.
TEST(Routines, SafeFileName) {
  EXPECT_EQ(SafeFileName("a:b?c"), "a_b_c");
  EXPECT_EQ(SafeFileName("\"*/:<>?\\|"), "_________");
  const QString kept = QStringLiteral("Messung é\t1.txt");
  EXPECT_EQ(SafeFileName(kept), kept);
}

// The flag strips trailing zeros of the milliseconds; without it three digits show. Milliseconds
// round half to even (62.5 ms gives 062) and can carry, so 59.9996 s shows one minute. The time
// wraps at a day, and negative seconds give an empty text.
TEST(Routines, TimeText) {
  const struct {
    bool strip;
    double seconds;
    const char* text;
  } cases[] = {
      {true, 59.9996, "00:01:00"},  // the milliseconds carry into second and minute
      {false, 59.9996, "00:01:00,000"},
      {false, 3725.25, "01:02:05,250"},
      {true, 3725.25, "01:02:05,25"},
      {true, 0, "00:00:00"},
      {false, 0, "00:00:00,000"},
      {false, 0.0625, "00:00:00,062"},  // halves to even
      {false, 0.1875, "00:00:00,188"},
      {false, 90000, "01:00:00,000"},      // the day is the base date's business
      {true, 86399.9996, "00:00:00"},      // an hour of 24 becomes 0
      {false, -0.001, ""},
  };
  UnderGermanAndC([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.seconds);
      // The base's half day does not shift the time of day, as the zero cases show.
      EXPECT_EQ(TimeText(c.strip, c.seconds, 45000.5), QString::fromLatin1(c.text));
    }
  });
}

// Whole days of the seconds are added to the base day number, and the fractions of both are
// ignored. A base of 45000.99, or 86399.9 s, still gives the base's own day, and negative seconds
// give an empty text.
TEST(Routines, DateText) {
  const struct {
    double seconds;
    double base;
    const char* text;
  } cases[] = {
      {0, 45000, "15.03.2023"},
      {0, 45000.99, "15.03.2023"},
      {86399.9, 45000, "15.03.2023"},
      {2 * 86400 + 5, 45000.75, "17.03.2023"},
      {0, 0, "30.12.1899"},
      {86400, 1, "01.01.1900"},
      {-1, 45000, ""},
  };
  UnderGermanAndC([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.seconds);
      EXPECT_EQ(DateText(c.seconds, c.base), QString::fromLatin1(c.text));
    }
  });
}

// Only the units the value needs are shown: 125 s gives 2:05 and 3600 s gives "1h 00". A point and
// three millisecond digits appear when the value has any fraction.
TEST(Routines, DurationText) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {3725.25, "1h 02:05.250"},
      {45, "45"},
      {86400 + 3600 + 60 + 1.5, "1d 1h 01:01.500"},
      {-5.5, "-5.500"},
      {-0.5, "-0.500"},
      {0, "0"},
      {125, "2:05"},
      {3600, "1h 00"},
      {86400 * 3 + 7, "3d 07"},
      {5.9996, "6.000"},  // rounded milliseconds carry into the seconds
      {0.0004, "0.000"},  // a fraction too small to show still marks the value as inexact
  };
  UnderGermanAndC([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.seconds);
      EXPECT_EQ(DurationText(c.seconds), QString::fromLatin1(c.text));
    }
  });
}

// Ties go to the even neighbour, values beyond int32 saturate to its limits, and NaN gives the
// minimum.
TEST(Routines, RoundHalfEven) {
  const struct {
    Extended x;
    int32_t r;
  } cases[] = {
      {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-2.5L, -2}, {-3.5L, -4}, {2.4999L, 2},
      {1e12L, std::numeric_limits<int32_t>::max()},
      {-1e12L, std::numeric_limits<int32_t>::min()},
      {std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.r) << double(c.x);
}

// Each test gets an exe folder with a Data subfolder, a project folder and an unrelated folder,
// all inside the temporary directory.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedExe = ExeDir;
    savedProject = ProjectDir;
    // ExeDir keeps a trailing separator and ProjectDir has none, and the expected paths below rely
    // on both.
    ExeDir = tmp.filePath("exe") + "/";
    ProjectDir = tmp.filePath("project");
    ASSERT_TRUE(QDir().mkpath(ExeDir + "Data"));
    ASSERT_TRUE(QDir().mkpath(ProjectDir));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("elsewhere")));
  }
  void TearDown() override {
    ExeDir = savedExe;
    ProjectDir = savedProject;
  }
  QString Touch(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
  }
  QTemporaryDir tmp;
  QString savedExe, savedProject;
};

// The file name is looked up first in the Data folder, then in the project folder, and only then
// is the original path kept; removing files one at a time walks down that order.
TEST_F(DataFileTest, DataFolderWinsOverProjectAndOriginalPath) {
  const QString original = Touch(tmp.filePath("elsewhere/werte.txt"));
  const QString inProject = Touch(ProjectDir + "/werte.txt");
  const QString inData = Touch(ExeDir + "Data/werte.txt");
  EXPECT_EQ(FindDataFile(original), inData);
  QFile::remove(inData);
  EXPECT_EQ(FindDataFile(original), inProject);
  QFile::remove(inProject);
  EXPECT_EQ(FindDataFile(original), original);
}

// A file found nowhere maps to its name in the Data folder, even for a Windows path, and an empty
// name stays empty.
TEST_F(DataFileTest, MissingFilesEndUpInTheDataFolder) {
  EXPECT_EQ(FindDataFile("C:\\Messungen\\kurve.csv"), ExeDir + "Data/kurve.csv");
  EXPECT_EQ(FindDataFile(tmp.filePath("elsewhere/none.csv")), ExeDir + "Data/none.csv");
  EXPECT_EQ(FindDataFile(""), "");
}

// Backslash paths and a bare drive prefix are cut to the file name, and names match in any letter
// case, keeping the case of the file found.
TEST_F(DataFileTest, WindowsNamesAndLetterCase) {
  const QString inProject = Touch(ProjectDir + "/Kurve.CSV");
  EXPECT_EQ(FindDataFile("C:\\Messungen\\kurve.csv"), inProject);
  ProjectDir += "/";  // a trailing separator changes nothing
  EXPECT_EQ(FindDataFile("D:kurve.csv"), inProject);
  const QString inData = Touch(ExeDir + "Data/KURVE.csv");
  EXPECT_EQ(FindDataFile("kurve.csv"), inData);
}

// With ExeDir pointed at an empty folder the help file is absent, so the call must show the
// scripted message, which is answered with OK.
TEST(Routines, ShowHelpContextSaysWhenTheHelpFileIsMissing) {
  QTemporaryDir dir;
  const QString savedExe = ExeDir;
  ExeDir = dir.path() + "/";
  {
    TDialogScript script;
    script.ExpectMessage("Die Hilfedatei Kalvoran40.CHM fehlt im Programmordner.", IDOK);
    ShowHelpContext(1200);
  }
  // The inner braces end the script before ExeDir is restored.
  ExeDir = savedExe;
}

}  // namespace

