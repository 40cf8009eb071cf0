/*
 * Drives the format dialog and the colour picker as a user would. EditAsUser schedules a
 * zero-delay timer before calling the modal EditFormat, so the callback runs inside the dialog's
 * event loop, finds the dialog as the active modal widget, clicks and types, and reports a dialog
 * left open. The format tests check which controls each number kind enables, the von and bis
 * previews of the smallest and largest value, what OK writes back, and that cancelling changes
 * nothing. PickColorTest uses a temporary program folder and a scripted colour dialog to check how
 * Colors.dat is read, rewritten on OK and left alone on cancel.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "core/format_dialog.h"
#include "core/globals.h"
#include "tests/support/temp_exe_dir.h"
#include "core/number_format.h"
#include "tests/support/dialog_script.h"
#include "tests/support/qt_app_environment.h"

namespace {

// Sends one key press per character, with key code 0 and the character as its text, so the focused
// line edit inserts it as typed. No release events are sent.
void TypeText(QWidget* widget, const QString& text) {
  widget->setFocus();
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
  }
}

// Sends a press that carries no text, for keys such as Return and Escape that the dialog itself
// handles.
void PressKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

// Runs EditFormat and lets `user` work the dialog while it is modal; `user` closes it.
bool EditAsUser(TFormat& format, const QString& caption,
                const std::function<void(TFormatDlg&)>& user) {
  bool seen = false;
  // The timer fires only once EditFormat's modal loop processes events. If the dialog never opens
  // as the active modal widget, `seen` stays false and the expectation after the call fails.
  QTimer::singleShot(0, [&] {
    auto* dlg = dynamic_cast<TFormatDlg*>(QApplication::activeModalWidget());
    if (!dlg) {
      ADD_FAILURE() << "the format dialog is not open";
      return;
    }
    seen = true;
    user(*dlg);
    // A callback that forgets to close the dialog would leave EditFormat blocked. Rejecting the
    // dialog here lets the test end with a failure instead of hanging.
    if (dlg->isVisible()) {
      ADD_FAILURE() << "the dialog was left open";
      dlg->reject();
    }
  });
  const bool result = EditFormat(format, caption);
  EXPECT_TRUE(seen);
  return result;
}

class FormatDialogTest : public ::testing::Test {
 protected:
  // Tests that switch Language set it back to 0 here, so even a failing case leaves no other
  // language behind.
  void TearDown() override { Language = 0; }
};

// Starting from a default floating format, choosing fixed shows the creation values VK 4 and NK 2,
// which give previews of 0000,01 and 9999,99. Each later step narrows the range: VK 3 with zeros
// suppressed and a plus sign gives -0,01 to +999,99.
TEST_F(FormatDialogTest, FixedFormatSetUpStepByStep) {
  TFormat format;  // floating, 3 digits
  const bool ok = EditAsUser(format, QStringLiteral("Kanal 1"), [](TFormatDlg& dlg) {
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Kanal 1"));
    EXPECT_TRUE(dlg.FloatBtn->isChecked());
    EXPECT_EQ(dlg.fStellen->value(), 3);
    EXPECT_EQ(dlg.VK->value(), 4);  // untouched creation values
    EXPECT_EQ(dlg.NK->value(), 2);
    EXPECT_FALSE(dlg.VK->isEnabled());
    EXPECT_FALSE(dlg.Zero->isEnabled());
    EXPECT_TRUE(dlg.fStellen->isEnabled());
    EXPECT_EQ(dlg.von->text(), QStringLiteral("0,01"));
    EXPECT_EQ(dlg.bis->text(), QStringLiteral("999"));

    // Choosing fixed enables VK, NK, Zero and the plus box, and disables fStellen.
    dlg.FixedBtn->click();
    EXPECT_TRUE(dlg.VK->isEnabled());
    EXPECT_TRUE(dlg.NK->isEnabled());
    EXPECT_TRUE(dlg.Zero->isEnabled());
    EXPECT_FALSE(dlg.fStellen->isEnabled());
    EXPECT_TRUE(dlg.cbPlus->isEnabled());
    EXPECT_EQ(dlg.von->text(), QStringLiteral("0000,01"));
    EXPECT_EQ(dlg.bis->text(), QStringLiteral("9999,99"));

    dlg.VK->setValue(3);
    dlg.NK->setValue(3);
    EXPECT_EQ(dlg.von->text(), QStringLiteral("000,001"));
    EXPECT_EQ(dlg.bis->text(), QStringLiteral("999,999"));
    // With NK at 0 the previews lose the decimal comma altogether: 000 and 999.
    dlg.NK->setValue(0);
    EXPECT_EQ(dlg.von->text(), QStringLiteral("000"));
    EXPECT_EQ(dlg.bis->text(), QStringLiteral("999"));
    dlg.NK->setValue(2);

    // Suppressing leading zeros turns 000,01 into 0,01.
    dlg.Zero->click();
    EXPECT_EQ(dlg.von->text(), QStringLiteral("0,01"));
    dlg.cbPlus->click();
    EXPECT_EQ(dlg.von->text(), QStringLiteral("-0,01"));
    EXPECT_EQ(dlg.bis->text(), QStringLiteral("+999,99"));
    // Prefix and suffix are typed as key presses rather than set, and both previews update at
    // once.
    TypeText(dlg.PrefixEdit, QStringLiteral("U="));
    TypeText(dlg.SuffixEdit, QStringLiteral(" V"));
    EXPECT_EQ(dlg.von->text(), QStringLiteral("U=-0,01 V"));
    EXPECT_EQ(dlg.bis->text(), QStringLiteral("U=+999,99 V"));
    dlg.OKBtn->click();
  });
  EXPECT_TRUE(ok);
  // The kind and the leading-zero bit share Flags. Digits takes VK 3 and Decimals takes NK 2.
  EXPECT_EQ(format.Flags, ffFixed | ffNoLeadingZeros);
  EXPECT_EQ(format.Digits, 3);
  EXPECT_EQ(format.Decimals, 2);
  EXPECT_EQ(format.Prefix, QStringLiteral("U="));
  EXPECT_EQ(format.Suffix, QStringLiteral(" V"));
  EXPECT_TRUE(format.PlusSign);
  // -7.5 is padded on the left to the width of +999,99, seven characters, so two spaces come
  // before -7,50.
  EXPECT_EQ(format.FormatValue(-7.5), QStringLiteral("U=  -7,50 V"));
}

// Starting from a fixed format, every other kind disables VK, NK and Zero and takes its digit
// count from fStellen. OK keeps the leading-zero bit and the decimals. Unformatted disables
// fStellen as well, so it keeps the earlier 6 digits.
TEST_F(FormatDialogTest, EveryOtherKindTakesItsDigitsFromStellen) {
  const struct {
    // A pointer to the TFormatDlg member that holds the kind's radio button; it is applied to each
    // dialog with .*.
    QRadioButton* TFormatDlg::*Button;
    uint8_t Kind;
    int Digits;
    const char* Min;
    const char* Max;
    bool PlusAllowed;
    bool DigitsAllowed;
  } cases[] = {
      {&TFormatDlg::FloatBtn, ffFloat, 5, "-0,0001", "+99999", true, true},
      {&TFormatDlg::ExpBtn, ffExponential, 3, "-0,01E-99", "+9,99E+99", true, true},
      {&TFormatDlg::HexBtn, ffHex, 4, "0000", "FFFF", false, true},
      {&TFormatDlg::BinBtn, ffBinary, 2, "00", "11", false, true},
      {&TFormatDlg::UnformBtn, ffUnformatted, 7, "\"String\"", "\"String\"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Kind));
    TFormat format;
    format.Flags = ffFixed | ffNoLeadingZeros;
    format.Digits = 6;
    format.Decimals = 1;
    format.PlusSign = true;
    const bool ok = EditAsUser(format, QString(), [&](TFormatDlg& dlg) {
      EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Format"));
      EXPECT_EQ(dlg.VK->value(), 6);
      EXPECT_EQ(dlg.NK->value(), 1);
      EXPECT_TRUE(dlg.Zero->isChecked());
      (dlg.*c.Button)->click();
      dlg.fStellen->setValue(c.Digits);
      EXPECT_FALSE(dlg.VK->isEnabled());
      EXPECT_FALSE(dlg.NK->isEnabled());
      EXPECT_FALSE(dlg.Zero->isEnabled());
      EXPECT_EQ(dlg.fStellen->isEnabled(), c.DigitsAllowed);
      EXPECT_EQ(dlg.cbPlus->isEnabled(), c.PlusAllowed);
      EXPECT_EQ(dlg.von->text(), QString::fromUtf8(c.Min));
      EXPECT_EQ(dlg.bis->text(), QString::fromUtf8(c.Max));
      PressKey(&dlg, Qt::Key_Return);  // the default button
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(format.Flags, c.Kind | ffNoLeadingZeros);  // the zero bit is kept
    // Only unformatted leaves Digits at 6, because its fStellen is disabled.
    EXPECT_EQ(format.Digits, c.Kind == ffUnformatted ? 6 : c.Digits);
    EXPECT_EQ(format.Decimals, 1);
  }
}

// A hex format loads with its own digit count and affixes, and NK shows its creation value. Escape
// and the Cancel button both return false and leave the format equal to its copy, even after the
// kind, VK and suffix were changed in the dialog.
TEST_F(FormatDialogTest, LoadsTheFormatAndCancelChangesNothing) {
  TFormat format;
  format.Flags = ffHex;
  format.Digits = 6;
  format.Decimals = 5;
  format.Prefix = QStringLiteral("$");
  format.Suffix = QStringLiteral("h");
  const TFormat before = format;
  const bool ok = EditAsUser(format, QStringLiteral("Format"), [](TFormatDlg& dlg) {
    EXPECT_TRUE(dlg.HexBtn->isChecked());
    EXPECT_EQ(dlg.fStellen->value(), 6);
    EXPECT_EQ(dlg.NK->value(), 2);  // decimals belong to the fixed kind only
    EXPECT_FALSE(dlg.Zero->isChecked());
    EXPECT_FALSE(dlg.cbPlus->isEnabled());
    EXPECT_EQ(dlg.PrefixEdit->text(), QStringLiteral("$"));
    EXPECT_EQ(dlg.von->text(), QStringLiteral("$000000h"));
    EXPECT_EQ(dlg.bis->text(), QStringLiteral("$FFFFFFh"));
    dlg.FixedBtn->click();
    dlg.VK->setValue(9);
    TypeText(dlg.SuffixEdit, QStringLiteral("x"));
    PressKey(&dlg, Qt::Key_Escape);
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(format, before);

  // Cancel with the button as well.
  EXPECT_FALSE(EditAsUser(format, QString(), [](TFormatDlg& dlg) {
    dlg.UnformBtn->click();
    dlg.CancelBtn->click();
  }));
  EXPECT_EQ(format, before);
}

// A new dialog is built for each Language value, 0 to 2. The hex caption and the previews'
// fixed-width font are the same in every language.
TEST_F(FormatDialogTest, CaptionsFollowTheLanguage) {
  const struct {
    uint8_t Lang;
    const char* Cancel;
    const char* Fixed;
    const char* Float;
    const char* Zero;
    const char* Plus;
  } cases[] = {
      {0, "&Abbrechen", "Komma &fest:", "&Fliesskomma:", "führende &Nullen unterdrücken",
       "&Pluszeichen anzeigen"},
      {1, "&Cancel", "&Fixed:", "F&loat:", "Suppress leading zero", "Add ´+´ to positive values"},
      {2, "&Annuler", "&Fixe:", "F&lottante:", "Suppression zéro d´entête",
       "Ajouter ´+´ aux valeurs positives"},
  };
  for (const auto& c : cases) {
    Language = c.Lang;
    TFormatDlg dlg;
    EXPECT_EQ(dlg.CancelBtn->text(), QString::fromUtf8(c.Cancel));
    EXPECT_EQ(dlg.FixedBtn->text(), QString::fromUtf8(c.Fixed));
    EXPECT_EQ(dlg.FloatBtn->text(), QString::fromUtf8(c.Float));
    EXPECT_EQ(dlg.Zero->text(), QString::fromUtf8(c.Zero));
    EXPECT_EQ(dlg.cbPlus->text(), QString::fromUtf8(c.Plus));
    EXPECT_EQ(dlg.HexBtn->text(), QStringLiteral("&Hex:"));  // the same in every language
    EXPECT_EQ(dlg.von->font().family(), QStringLiteral("Courier New"));
  }
}

// Each test gets its own temporary program folder. Write creates missing folders, so a file can be
// placed under Settings.
class PickColorTest : public ::testing::Test {
 protected:
  QString Path(const QString& relative) const { return Exe.Path(relative); }
  void Write(const QString& relative, const QByteArray& bytes) {
    QDir(Exe.Path()).mkpath(QFileInfo(Path(relative)).path());
    QFile file(Path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QByteArray Read(const QString& relative) const {
    QFile file(Path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  TTempExeDir Exe;
};

// All sixteen custom colours white. This is what the picker shows for slots with no usable saved
// entry.
TCustomColors Blank() {
  TCustomColors colors;
  colors.fill(0xFFFFFF);
  return colors;
}

// Names are matched whatever their letter case, and the first occurrence wins, so colora fills
// slot 0 and the later ColorA is ignored. ColorC's unparsable value leaves slot 2 white, and
// ColorP fills slot 15 even with seven digits. On OK the file is rewritten with all sixteen slots,
// ColorA to ColorP, in upper-case hex of at least six digits, each line ending in CRLF.
TEST_F(PickColorTest, LoadsCustomColoursAndSavesThemOnOK) {
  Write(QStringLiteral("Settings/Colors.dat"),
        "colora=FF0000\r\nColorB=00ff00\r\nColorC=zz\r\nColorA=000001\r\nColorP=1234567\r\n");
  TCustomColors chosen = Blank();
  chosen[0] = 0x0000FF;
  chosen[1] = 0x12;
  chosen[15] = 0x10203040;
  TDialogScript script;
  script.ExpectColor(0x00AA00, chosen);
  EXPECT_EQ(PickColor(0x808080), 0x00AA00u);

  ASSERT_EQ(script.Shown().size(), 1u);
  // The dialog opens on the colour that was passed in.
  EXPECT_EQ(script.Shown()[0].Color, 0x808080u);
  TCustomColors loaded = Blank();
  loaded[0] = 0xFF0000;  // the first of a name wins
  loaded[1] = 0x00FF00;
  loaded[15] = 0x1234567;
  EXPECT_EQ(script.Shown()[0].CustomColors, loaded);

  QByteArray expected;
  for (int i = 0; i < 16; ++i) {
    const char* values[16] = {"0000FF", "000012", "FFFFFF", "FFFFFF", "FFFFFF", "FFFFFF",
                              "FFFFFF", "FFFFFF", "FFFFFF", "FFFFFF", "FFFFFF", "FFFFFF",
                              "FFFFFF", "FFFFFF", "FFFFFF", "10203040"};
    // 'A' + i names the slots A through P; e.g. 0x12 is written as 000012.
    expected += "Color" + QByteArray(1, char('A' + i)) + "=" + values[i] + "\r\n";
  }
  EXPECT_EQ(Read(QStringLiteral("Settings/Colors.dat")), expected);
}

// Cancel returns the starting colour, not the one the dialog reported, and leaves the file byte
// for byte unchanged.
TEST_F(PickColorTest, CancelKeepsTheColourAndTheFile) {
  const QByteArray original = "ColorA=00FF00\r\n";
  Write(QStringLiteral("Settings/Colors.dat"), original);
  TDialogScript script;
  script.Expect(TDialogKind::Color, QString(), TDialogAnswer{IDCANCEL, {}, 0x123456, Blank()});
  EXPECT_EQ(PickColor(0x808080), 0x808080u);
  EXPECT_EQ(Read(QStringLiteral("Settings/Colors.dat")), original);
}

// The Settings folder exists but the file does not, so the picker starts all white and OK creates
// the file.
TEST_F(PickColorTest, MissingFileStartsWithoutCustomColours) {
  ASSERT_TRUE(QDir(Exe.Path()).mkdir(QStringLiteral("Settings")));
  TCustomColors chosen = Blank();
  chosen[2] = 0xABCDEF;
  TDialogScript script;
  script.ExpectColor(0x000001, chosen);
  EXPECT_EQ(PickColor(0), 0x000001u);
  EXPECT_EQ(script.Shown()[0].CustomColors, Blank());
  EXPECT_TRUE(Read(QStringLiteral("Settings/Colors.dat")).contains("ColorC=ABCDEF\r\n"));
}

// A file found under a differently cased path is both read and rewritten there, and no second
// Settings/Colors.dat is created.
TEST_F(PickColorTest, FindsTheFileInAnyLetterCase) {
  Write(QStringLiteral("settings/colors.DAT"), "ColorA=000010\r\n");
  TDialogScript script;
  script.ExpectColor(0x55, Blank());
  PickColor(0);
  EXPECT_EQ(script.Shown()[0].CustomColors[0], 0x10u);
  EXPECT_TRUE(Read(QStringLiteral("settings/colors.DAT")).startsWith("ColorA=FFFFFF\r\n"));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Settings/Colors.dat"))));
}

// With no Settings folder the save fails, yet the chosen colour is still returned, and a scripted
// error message, answered with OK, follows the colour dialog.
TEST_F(PickColorTest, AFailedSaveIsReported) {
  // No Settings folder: the file cannot be created.
  TDialogScript script;
  script.ExpectColor(0x77, Blank()).ExpectMessage(QStringLiteral("Colors.dat"), IDOK);
  EXPECT_EQ(PickColor(0), 0x77u);
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_EQ(script.Shown()[1].Type, TMsgType::Error);
}

}  // namespace
