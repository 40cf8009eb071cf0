/*
 * Tests for the sync and frame dialogs and for ParseByteList, which turns a byte list text into
 * bytes. Both dialogs preview the parsed bytes as hexadecimal pairs whenever an edit's text
 * changes, and take their captions from the global Language. The fixture resets Language to 0
 * around each test.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/globals.h"
#include "core/transfer_dialogs.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/qt_app.h"
#include "tests/support/bytes.h"

namespace {

class TransferDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    Language = 0;
  }
  void TearDown() override { Language = 0; }
};

}  // namespace

// Quoted text gives its character codes; an unquoted closing quote or a blank ends a token. A
// decimal token collects the digits it contains, ignoring a minus and other characters, and
// becomes 0 above 255, so "x1y2z" gives 12 and "-5" gives 5. "$" gives 0 when no hex digit
// follows.
TEST_F(TransferDialogs, ByteListNotation) {
  const struct {
    const char* Text;
    QByteArray Expected;
  } cases[] = {
      {"\"AT\" $0D 10", Bytes({65, 84, 13, 10})},
      {"256 300 -5", Bytes({0, 0, 5})},
      {"$1 $ABC $ $zz", Bytes({1, 0xAB, 0, 0})},
      {"$0x7F", Bytes({0x07})},  // the first two hexadecimal characters: "0" and "7"
      {"\"AB", Bytes({65, 66})},  // unterminated quote: the rest of the text
      {"\"a b\"12", Bytes({97, 32, 98, 12})},
      {"   1    2  ", Bytes({1, 2})},
      {"\"\xc3\xa4\xe2\x82\xac\"", Bytes({0xE4, 0x80})},  // Windows-1252 codes
      {"x1y2z 99999999999", Bytes({12, 0})},
      {"", QByteArray()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseByteList(QString::fromUtf8(c.Text)), c.Expected) << c.Text;
  }
  EXPECT_EQ(HexByteToInt(QString()), 0);
  EXPECT_EQ(DecByteToInt(QStringLiteral("255")), 255);
  EXPECT_EQ(DecByteToInt(QStringLiteral("abc")), 0);
  EXPECT_EQ(HighNibble(0xA7), 0x0A);
  EXPECT_EQ(LowNibble(0xA7), 0x07);
}

// Each prefix and suffix byte shows as a blank and two upper-case hex digits around the localized
// value placeholder.
TEST_F(TransferDialogs, FramePreviewShowsPrefixValueSuffixInEachLanguage) {
  const char* value[] = {" <Wert>", " <Data>", " <Donnée>"};
  for (uint8_t lang : {0, 1, 2}) {
    Language = lang;
    TFrame_Dlg dlg;
    dlg.PrefixEdit->setText(QStringLiteral("$02"));
    dlg.SuffixEdit->setText(QStringLiteral("13 10"));
    EXPECT_EQ(dlg.PreviewMemo->toPlainText(),
              QStringLiteral(" 02") + QString::fromUtf8(value[lang]) + QStringLiteral(" 0D 0A"));
  }
  Language = 0;
  TSync_Dlg sync;
  sync.SynchronEdit->setText(QStringLiteral("\"ok\" $ff"));
  EXPECT_EQ(sync.PreviewMemo->toPlainText(), QStringLiteral(" 6F 6B FF"));
  // 200 characters of quoted text would make 600; the line stops at 255.
  sync.SynchronEdit->setText(QStringLiteral("\"") + QString(198, QLatin1Char('A')) + "\"");
  EXPECT_EQ(sync.PreviewMemo->toPlainText().size(), 255);
}

// The prefix label has no member of its own, so every QLabel of the frame dialog is searched for
// the caption.
TEST_F(TransferDialogs, CaptionsInThreeLanguages) {
  const struct {
    uint8_t Lang;
    const char* Sync;
    const char* Frame;
    const char* Prefix;
    const char* Cancel;
  } cases[] = {
      {0, "Synchronzeichen definieren", "Übertragung einrahmen",
       "Präfix (wird vor dem Wert gesendet)", "&Abbrechen"},
      {1, "Define sync. bytes", "Frame parameters", "Prefix (send before data)", "&Cancel"},
      {2, "Definir octets sync.", "Paramètres trame", "Préfixe (envoyé avant la donnée)",
       "&Annuler"},
  };
  for (const auto& c : cases) {
    Language = c.Lang;
    TSync_Dlg sync;
    TFrame_Dlg frame;
    EXPECT_EQ(sync.windowTitle(), QString::fromUtf8(c.Sync));
    EXPECT_EQ(frame.windowTitle(), QString::fromUtf8(c.Frame));
    EXPECT_EQ(sync.CancelBtn->text(), QString::fromUtf8(c.Cancel));
    EXPECT_EQ(frame.CancelBtn->text(), QString::fromUtf8(c.Cancel));
    EXPECT_EQ(frame.OKBtn->text(), QStringLiteral("&OK"));
    bool prefixLabel = false;
    for (QLabel* label : frame.findChildren<QLabel*>()) {
      prefixLabel |= label->text() == QString::fromUtf8(c.Prefix);
    }
    EXPECT_TRUE(prefixLabel) << c.Prefix;
    for (QLineEdit* edit : {sync.SynchronEdit, frame.PrefixEdit, frame.SuffixEdit}) {
      EXPECT_EQ(edit->maxLength(), 200);
    }
  }
}

// WhenModal runs the callback once a dialog of that type is shown modally, and its returned flag
// is checked afterwards to prove the callback ran. OK gives result 1, and Cancel and Escape both
// give 2.
TEST_F(TransferDialogs, ModalResultsOkCancelAndEscape) {
  enum How { Ok, Cancel, Escape };
  const struct {
    How Press;
    int Result;
  } cases[] = {{Ok, 1}, {Cancel, 2}, {Escape, 2}};
  for (const auto& c : cases) {
    TFrame_Dlg dlg;
    auto shown = WhenModal<TFrame_Dlg>([&](TFrame_Dlg* d) {
      if (c.Press == Ok) d->OKBtn->click();
      if (c.Press == Cancel) d->CancelBtn->click();
      if (c.Press == Escape) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d, &esc);
      }
    });
    EXPECT_EQ(dlg.exec(), c.Result);
    EXPECT_TRUE(*shown);
    TSync_Dlg sync;
    WhenModal<TSync_Dlg>([&](TSync_Dlg* d) { (c.Press == Ok ? d->OKBtn : d->CancelBtn)->click(); });
    EXPECT_EQ(sync.exec(), c.Press == Ok ? 1 : 2);
  }
}
