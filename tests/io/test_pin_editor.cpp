// The pin editor, the pins dialog and the byte-sequence dialog, as the user meets them.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "core/property_dialog.h"
#include "io/pin_editor.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/io/io_fixtures.h"
#include "tests/support/dialog_script.h"

namespace {

class PinEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestDevices(); }
  void SetUp() override {
    if (!Default_Dlg) Default_Dlg = new TDefault_Dlg;
    Device = NewDevice(QStringLiteral("TTestDevice89"));
    Editor.SetPortliste(&Device->Ports);
  }
  TLanguageGuard FLanguage{0};
  std::unique_ptr<TIOInterface> Device;
  TPinEdit Editor;
};

}  // namespace

TEST_F(PinEditor, ShowsPortsAndThePinsOfTheChosenPort) {
  ASSERT_EQ(Editor.PortList->count(), 3);
  EXPECT_EQ(Editor.PortList->item(1)->text(), "Digitaleingänge");
  EXPECT_EQ(Editor.Grid->rowCount(), 8);
  EXPECT_EQ(Editor.Grid->item(3, 0)->text(), "DO3");
  EXPECT_EQ(Editor.Grid->item(3, 1)->text(), "Bit 3");
  EXPECT_EQ(Editor.PinGroup->title(), "Bit 0 [DO0]");
  // A fixed range: empty label and no button.
  EXPECT_FALSE(Editor.ConfigButton->isEnabled());
  EXPECT_TRUE(Editor.RangeLabel->text().isEmpty());
  Editor.PortList->setCurrentRow(2);
  EXPECT_EQ(Editor.Grid->rowCount(), 1);
  EXPECT_EQ(Editor.PinGroup->title(), "Extra [EXTRA]");
  EXPECT_TRUE(Editor.ConfigButton->isEnabled());
  EXPECT_EQ(Editor.RangeLabel->text(), "0 ... 10 (Eingang)");
}

// The pin column shows its whole header in every language.
TEST_F(PinEditor, ShowsTheWholePinHeaderInEveryLanguage) {
  for (int language : {0, 1, 2}) {
    TLanguageGuard guard{uint8_t(language)};
    TPinEdit editor;
    QHeaderView* header = editor.Grid->horizontalHeader();
    EXPECT_GE(editor.Grid->columnWidth(0), header->sectionSizeHint(0))
        << editor.Grid->horizontalHeaderItem(0)->text().toStdString();
  }
}

// The chosen pin's range shows whole below the configuration button, which shows its whole
// caption, in every language and in the font the dialog has.
TEST_F(PinEditor, RangeShowsWholeBelowTheButtonInEveryLanguage) {
  for (int language : {0, 1, 2}) {
    TLanguageGuard guard{uint8_t(language)};
    auto device = NewDevice(QStringLiteral("TTestDevice89"));
    TPinPortDlg dialog;
    TPinEdit& e = *dialog.PinEdit;
    e.SetPortliste(&device->Ports);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    e.PortList->setCurrentRow(2);  // the pin whose range can be set
    QApplication::processEvents();
    ASSERT_FALSE(e.RangeLabel->text().isEmpty());
    const QRect button = e.ConfigButton->geometry(), range = e.RangeLabel->geometry();
    SCOPED_TRACE(e.RangeLabel->text().toStdString());
    EXPECT_GT(range.top(), button.bottom()) << "the range lies below the button";
    EXPECT_GE(range.height(), e.RangeLabel->sizeHint().height());
    EXPECT_GE(range.width(), e.RangeLabel->fontMetrics().horizontalAdvance(e.RangeLabel->text()));
    EXPECT_TRUE(e.PinGroup->contentsRect().contains(range));
    EXPECT_GE(button.width(), e.ConfigButton->sizeHint().width()) << "the caption fits";
    EXPECT_TRUE(e.rect().contains(e.PinGroup->geometry()));
  }
}

TEST_F(PinEditor, TypedDescriptionsReachThePinsWhenAnotherRowOrPortIsChosen) {
  int changes = 0;
  Editor.OnPinChange = [&](TPinEdit*) { ++changes; };
  Editor.Grid->item(0, 1)->setText(QStringLiteral("Pump"));
  EXPECT_EQ(Device->Ports[0]->Pins[0]->Description, "Bit 0");
  Editor.Grid->setCurrentCell(4, 1);
  EXPECT_EQ(Device->Ports[0]->Pins[0]->Description, "Pump");
  EXPECT_EQ(Editor.CurrentPin(), Device->Ports[0]->Pins[4].get());
  Editor.Grid->item(4, 1)->setText(QStringLiteral("Valve"));
  Editor.PortList->setCurrentRow(1);
  EXPECT_EQ(Device->Ports[0]->Pins[4]->Description, "Valve");
  EXPECT_GE(changes, 2);
  // A port without pins shows no pin.
  Device->Ports[1]->ClearPins();
  Editor.PortListClick(1);
  EXPECT_EQ(Editor.CurrentPin(), nullptr);
  EXPECT_FALSE(Editor.Grid->isEnabled());
  EXPECT_TRUE(Editor.PinGroup->isHidden());
}

// The range dialog takes numbers with a comma or a point; any other text is refused with a
// message naming the row, the dialog stays open, and Cancel then leaves the range as it was.
TEST_F(PinEditor, RangeDialogTakesNumbersAndRefusesOtherText) {
  Editor.PortListClick(2);
  TPin& pin = *Device->Ports[2]->Pins[0];
  struct Case {
    const char *Min, *Max;
    const char* Refusal;  // null: OK takes the texts
    Extended ExpectedMin, ExpectedMax;
  };
  const Case cases[] = {
      {"-2,5", "7.5", nullptr, -2.5L, 7.5L},
      {"abc", "3", "\"Bereich [min/max]\": \"abc\" ist keine Zahl.", -2.5L, 7.5L},
      {"1", "0x10", "\"Bereich [min/max]\": \"0x10\" ist keine Zahl.", -2.5L, 7.5L},
      {"1,5.3", "2", "\"Bereich [min/max]\": \"1,5.3\" ist keine Zahl.", -2.5L, 7.5L},
      {"", "2", "\"Bereich [min/max]\": \"\" ist keine Zahl.", -2.5L, 7.5L},
      {"-1E3", " 4 ", nullptr, -1000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Min + std::string(" / ") + c.Max);
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
      EXPECT_EQ(d->windowTitle(), "Extra");
      EXPECT_FALSE(d->PinBtn->isVisibleTo(d));
      auto* range = dynamic_cast<TRangeProp*>(d->Props->Props.at(0).get());
      ASSERT_NE(range, nullptr);
      range->Ed()->MinEdit->setText(QString::fromLatin1(c.Min));
      range->Ed()->MaxEdit->setText(QString::fromLatin1(c.Max));
      TDialogScript script;
      if (c.Refusal) script.ExpectMessage(QString::fromLatin1(c.Refusal), IDOK);
      d->OKBtn->click();
      if (!c.Refusal) return;
      EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
      d->Button1->click();
    });
    Editor.ConfigButton->click();
    EXPECT_TRUE(*shown);
    EXPECT_EQ(pin.Min, c.ExpectedMin);
    EXPECT_EQ(pin.Max, c.ExpectedMax);
  }
  EXPECT_EQ(Editor.RangeLabel->text(), "-1000 ... 4 (Eingang)");
  // A device's own range handling replaces the dialog.
  int configured = 0;
  Editor.OnConfigure = [&](TPinEdit* e) { configured += e->CurrentPin() == &pin; };
  Editor.ConfigButton->click();
  EXPECT_EQ(configured, 1);
}

TEST_F(PinEditor, ByteSequenceDialogKeepsTextsAndPreviewsTheChosenRow) {
  TByte_Dlg& d = Byte_Dlg();
  QStringList texts{QStringLiteral("Bytefolgen")};
  for (int i = 0; i < 256; ++i) texts << QString();
  texts[1 + 0x41] = QStringLiteral("\"AT\" $0D 10");
  d.SetTexts(texts);
  EXPECT_EQ(d.Texts(), texts);
  EXPECT_EQ(d.Grid->verticalHeaderItem(0xAB)->text(), " $AB");
  d.Grid->setCurrentCell(0x41, 0);
  EXPECT_EQ(d.PreviewMemo->toPlainText(), " 41 54 0D 0A");
}
