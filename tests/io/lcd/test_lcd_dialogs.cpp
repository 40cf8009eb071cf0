// The LCD configuration form and the insert format dialog, offscreen with their real widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "io/lcd/lcd_dialogs.h"
#include "io/pin_editor.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/device_harness.h"
#include "tests/io/io_fixtures.h"

namespace {

// A device that edits itself in the LCD form, as the LCD device does: the form's run-time check
// box answers the hardware component's hook, and its pin editor shows the device's ports.
class TLcdFormDevice : public TTestDevice89 {
 public:
  // Hands the hardware component the LCD form, so both hooks below find a TLCDDlg behind
  // ConfigDialog when the property editor opens it.
  QDialog* CreateConfigDialog() override { return new TLCDDlg(); }
  // The base class loads its settings first. Only when the open dialog is the LCD form is the pin
  // editor bound to this device's Ports. That binding is why the grid text written in the last
  // test ends up on Ports[0]'s first pin.
  void getKonfigData() override {
    TTestDevice89::getKonfigData();
    if (auto* d = dynamic_cast<TLCDDlg*>(ConfigDialog)) {
      d->PinEdit->SetPortliste(&Ports);
      // The LCD device loads its port into the form; this one stands on the first printer port.
      d->LPT1Btn->click();
    }
  }
  // Passes the run-time flag on to the form when it is the LCD form, and leaves the flag alone
  // with any other dialog. The last test shows that the form's box starts from the flag and writes
  // it back only on OK.
  void AddRuntimeAdjustable(bool& flag) override {
    if (auto* d = dynamic_cast<TLCDDlg*>(ConfigDialog)) d->AddRuntimeAdjustable(flag);
  }
};

class LcdDialog : public ::testing::Test {
 protected:
  // Runs once per suite. It registers the shared test devices and this form device under the class
  // name that TDeviceHarness looks up in the last test.
  static void SetUpTestSuite() {
    RegisterTestDevices();
    RegisterDeviceClass<TLcdFormDevice>(QStringLiteral("TLcdFormDevice"));
  }
  // Each test gets a fresh form that is already shown. The Options test shows that showing sets
  // the compact width, and the geometry checks measure against that layout.
  void SetUp() override {
    Dlg = std::make_unique<TLCDDlg>();
    Dlg->show();
  }
  // Selects a kind and presses Add.
  TInsert& Add(uint8_t kind) {
    // The row index is used as the kind value, so lbKinds must list the kinds in the order of
    // their ik constants. The returned insert is the one the form made current after Add.
    Dlg->lbKinds->setCurrentRow(kind);
    Dlg->AddBtn->click();
    return *Dlg->CurrentInsert();
  }
  // Collects the program list's rows, one insert description each, in the screen's order, so whole
  // programs can be compared as QStringLists.
  QStringList Program() const {
    QStringList t;
    for (int i = 0; i < Dlg->lbProgramm->count(); ++i) t << Dlg->lbProgramm->item(i)->text();
    return t;
  }

  // Fixes the language at 1 for every test, which is the language of the English texts in the
  // first test's table.
  TLanguageGuard FLanguage{1};
  // Held by unique_ptr so that the last test can drop this form before it opens the device's own
  // form.
  std::unique_ptr<TLCDDlg> Dlg;
};

// Each language builds its own form while that language's guard is in scope. The checks cover 256
// screens, named in decimal with the hex value in brackets, and 8 inputs.
TEST_F(LcdDialog, ScreensAndInputsAreListedInEachLanguage) {
  struct Case {
    uint8_t language;
    const char *screen10, *input3, *row, *clear, *options;
  };
  for (Case c : {Case{0, "Schirm 10 ($0A)", "Eingang 3", "Zeile:", "Anzeige bei Stop löschen",
                      "erweitert >>>"},
                 Case{1, "Screen 10 ($0A)", "Input 3", "Row", "Clear display on stop",
                      "&Pin information >>>"},
                 Case{2, "Écran 10 ($0A)", "Entrée 3", "Ligne", "Affichage clair sur l´arrêt",
                      "&Information broche >>>"}}) {
    TLanguageGuard guard(c.language);
    TLCDDlg d;
    ASSERT_EQ(d.cbScreen->count(), 256);
    EXPECT_EQ(d.cbScreen->itemText(10), QString::fromUtf8(c.screen10));
    EXPECT_TRUE(d.cbScreen->itemText(255).endsWith(" 255 ($FF)"));
    EXPECT_EQ(d.cbKanal->count(), 8);
    EXPECT_EQ(d.cbKanal->itemText(3), QString::fromUtf8(c.input3));
    EXPECT_EQ(d.ZeileLabel->text(), QString::fromUtf8(c.row));
    EXPECT_EQ(d.cb_clearOnStop->text(), QString::fromUtf8(c.clear));
    EXPECT_EQ(d.OptionsBtn->text(), QString::fromUtf8(c.options));
  }
  // The fixture's form starts every screen with exactly one default insert, not only the current
  // screen.
  for (const auto& screen : Dlg->Screens) ASSERT_EQ(screen->Inserts.size(), 1u);
  // Thirteen display types, matching the 13 entries of the LcdLineCount and LcdColumnCount tables;
  // the last one is four lines of 20.
  EXPECT_EQ(Dlg->TypeCombo->count(), 13);
  EXPECT_EQ(Dlg->TypeCombo->itemText(12), "4x20");
}

TEST_F(LcdDialog, PortButtonsSetTheAddress) {
  struct Case {
    QRadioButton* button;
    const char* text;
    bool editable;
  };
  // A custom address is typed in first, so the fixed buttons must overwrite it. AndereBtn is
  // checked after NoneBtn and sees the 0 that None wrote. Only AndereBtn makes the edit editable.
  Dlg->PortEdit->setText(QStringLiteral("3BC"));
  for (Case c : {Case{Dlg->LPT1Btn, "378", false}, Case{Dlg->LPT2Btn, "278", false},
                 Case{Dlg->NoneBtn, "0", false}, Case{Dlg->AndereBtn, "0", true}}) {
    c.button->click();
    EXPECT_EQ(Dlg->PortEdit->text(), c.text);
    EXPECT_EQ(Dlg->PortEdit->isEnabled(), c.editable);
  }
}

// Every size fits 8 pixels per column plus 8, and 16 pixels per line plus 4. For example, type 10
// (2x40) gives 8*40+8 = 328 by 16*2+4 = 36, and type 0 (1x8) gives 72 by 20.
TEST_F(LcdDialog, PreviewIsSizedByTheDisplayTypeAndCentred) {
  struct Case {
    int type, width, height;
  };
  for (Case c : {Case{0, 72, 20}, Case{2, 136, 20}, Case{10, 328, 36}, Case{11, 136, 68},
                 Case{12, 168, 68}}) {
    Dlg->TypeCombo->setCurrentIndex(c.type);
    EXPECT_EQ(Dlg->DisplayType, c.type);
    const QRect r = Dlg->PaintBox1->geometry();
    EXPECT_EQ(r.size(), QSize(c.width, c.height)) << c.type;
    // Centred inside gbDisplay with integer halving, so an odd leftover leaves the extra pixel on
    // the right and bottom.
    EXPECT_EQ(r.left(), (Dlg->gbDisplay->width() - c.width) / 2) << c.type;
    EXPECT_EQ(r.top(), (Dlg->gbDisplay->height() - c.height) / 2) << c.type;
  }
  // Grabbed after the last type, 12. The bottom-right pixel is background. The top-left 24 by 16
  // area is three 8-pixel cells, where the default insert's ABC must darken more than 10 pixels.
  const QImage picture = Dlg->PaintBox1->grab().toImage();
  EXPECT_EQ(picture.pixelColor(picture.width() - 1, picture.height() - 1), QColor(0xC2, 0xFD, 0x82));
  int dark = 0;
  for (int x = 0; x < 24; ++x)
    for (int y = 0; y < 16; ++y) dark += picture.pixelColor(x, y).lightness() < 100;
  EXPECT_GT(dark, 10) << "the default insert's ABC is drawn";
}

TEST_F(LcdDialog, AddEditAndDeleteInsertsWithTheLivePreview) {
  // Screen 3 has its own default insert, so the program list shows only that screen's TEXT.
  Dlg->cbScreen->setCurrentIndex(3);
  EXPECT_EQ(Program(), QStringList({"TEXT(\"ABC\")"}));
  EXPECT_EQ(Dlg->lbProgramm->currentRow(), 0);  // the first entry is chosen when none is
  // A TEXT insert has neither a format nor an input, so Format is disabled and the input combo is
  // hidden.
  EXPECT_FALSE(Dlg->FormatBtn->isEnabled());
  EXPECT_TRUE(Dlg->cbKanal->isHidden());

  // The new INT insert is appended after the default text, becomes the current row, and switches
  // on Format and the input choice.
  TInsert& value = Add(ikInt);
  EXPECT_EQ(&value, Dlg->Screens[3]->Inserts[1].get());
  EXPECT_EQ(Dlg->lbProgramm->currentRow(), 1);
  EXPECT_TRUE(Dlg->FormatBtn->isEnabled());
  EXPECT_FALSE(Dlg->cbKanal->isHidden());
  Dlg->seZeile->setValue(2);
  Dlg->seSpalte->setValue(5);
  Dlg->cbKanal->setCurrentIndex(3);
  EXPECT_EQ(value.Line, 2);
  EXPECT_EQ(value.Column, 5);
  EXPECT_EQ(value.Input, 3);
  EXPECT_EQ(Program(), QStringList({"TEXT(\"ABC\")", "INT(IN3)"}));
  // The 4x16 display shows the sample value of five digits with its sign.
  EXPECT_EQ(Dlg->PreviewText(), (std::array<QString, 4>{"ABC             ", "    -99999      ",
                                                        QString(16, ' '), QString(16, ' ')}));

  // Selecting row 0 loads the TEXT insert into the editors, and typing into TextEdit updates the
  // insert and its list row at once.
  Dlg->lbProgramm->setCurrentRow(0);
  Dlg->TextEdit->setText(QStringLiteral("Temp"));
  EXPECT_EQ(Dlg->Screens[3]->Inserts[0]->Text, "Temp");
  EXPECT_EQ(Program().first(), "TEXT(\"Temp\")");
  // Characters beyond the display's columns are not drawn; the screen's own line keeps them.
  Dlg->seSpalte->setValue(14);
  // Column 14 on a 16-column display leaves cells 14 to 16, so 13 spaces and "Tem" appear. The
  // screen's 50-wide line still holds all four characters.
  EXPECT_EQ(Dlg->PreviewText()[0], QString(13, ' ') + "Tem");
  EXPECT_EQ(Dlg->Screens[3]->Lines[0].mid(13, 4), "Temp");

  // Deleting row 1 moves the selection to row 0. The second delete then removes the last insert,
  // leaving both the list and the screen empty.
  Dlg->lbProgramm->setCurrentRow(1);
  Dlg->DelBtn->click();
  EXPECT_EQ(Program(), QStringList({"TEXT(\"Temp\")"}));
  EXPECT_EQ(Dlg->lbProgramm->currentRow(), 0);
  Dlg->DelBtn->click();
  EXPECT_TRUE(Program().isEmpty());
  EXPECT_TRUE(Dlg->Screens[3]->Inserts.empty());
  EXPECT_EQ(Dlg->Screens[0]->Inserts.size(), 1u);  // other screens untouched
}

TEST_F(LcdDialog, WithoutAKindAddIsDisabledAndAKindlessInsertShowsNothing) {
  // With no kind chosen the Add button is disabled. AddInsert is then called directly, around the
  // disabled button.
  Dlg->lbKinds->setCurrentRow(-1);
  EXPECT_FALSE(Dlg->AddBtn->isEnabled());
  Dlg->Screens[0]->Inserts.clear();
  Dlg->AddInsert();  // as a double-click with nothing chosen would
  ASSERT_EQ(Dlg->Screens[0]->Inserts.size(), 1u);
  EXPECT_EQ(Dlg->Screens[0]->Inserts[0]->Kind, 255);
  EXPECT_EQ(Program(), QStringList({"???"}));
  EXPECT_EQ(Dlg->PreviewText()[0], QString(16, ' '));
}

TEST_F(LcdDialog, AnInsertOutsideTheDisplayIsShownButNotChangedOrDrawn) {
  TInsert& far = *Dlg->Screens[0]->Inserts[0];
  far.Line = 7;
  far.Column = 0;
  Dlg->Refresh();
  // Refresh loads the insert into seZeile, which clamps to its maximum of 4. That clamping is not
  // written back, so the insert keeps its line and column, and nothing is drawn.
  EXPECT_EQ(Dlg->seZeile->value(), 4);  // the editor's own range
  EXPECT_EQ(far.Line, 7);
  EXPECT_EQ(far.Column, 0);
  EXPECT_EQ(Dlg->PreviewText()[0], QString(16, ' '));
}

TEST_F(LcdDialog, OptionsButtonSwitchesBetweenTheCompactAndTheWideForm) {
  const int left = Dlg->gbDisplay->x();
  // The compact width is rint(2.5 * left margin) plus the box width. rint rounds halves to even,
  // so a margin of 9 gives 22, not 23.
  const int compact = int(std::rint(2.5 * left)) + Dlg->gbDisplay->width();
  EXPECT_EQ(Dlg->width(), compact);
  EXPECT_TRUE(Dlg->Panel1->isHidden());
  Dlg->OptionsBtn->click();
  // The wide form adds Panel1 and one and a half more margins: four margins in all, plus the box
  // and the panel.
  EXPECT_EQ(Dlg->width(), 4 * left + Dlg->gbDisplay->width() + Dlg->Panel1->width());
  EXPECT_FALSE(Dlg->Panel1->isHidden());
  Dlg->hide();
  Dlg->show();  // shown compact again
  EXPECT_EQ(Dlg->width(), compact);
}

TEST_F(LcdDialog, FormatDialogOffersTheControlsOfTheKind) {
  struct Case {
    uint8_t kind;
    bool digits, decimals, texts, sign, zeros, right;
  };
  // Each row gives the kind's expected enabled state for digits, decimals, high/low texts, sign,
  // no-leading-zeros and right alignment.
  const Case cases[] = {
      {ikInt, true, false, false, true, true, true},
      {ikFixed, true, true, false, true, true, true},
      {ikFloat, true, false, false, true, true, true},
      {ikExp, true, false, false, true, false, true},
      {ikHex, true, false, false, false, false, false},
      {ikBool, false, false, true, false, false, false},
      {ikBin, true, false, true, false, false, false},
      {ikBar, true, false, false, false, false, true},
      {ikString, true, false, false, false, false, false},
      {ikTime, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    TInsert insert;
    insert.Kind = c.kind;
    TLCDFormatDLG d;
    // A new dialog per kind, loaded from a bare insert of that kind.
    d.Load(insert, 12);
    const char* name = InsertKindNames()[c.kind];
    EXPECT_EQ(d.seStellen->isEnabled(), c.digits) << name;
    EXPECT_EQ(d.seNachkomma->isEnabled(), c.decimals) << name;
    EXPECT_EQ(d.HighEdit->isEnabled(), c.texts) << name;
    EXPECT_EQ(d.LowEdit->isEnabled(), c.texts) << name;
    EXPECT_EQ(d.cbSign->isEnabled(), c.sign) << name;
    EXPECT_EQ(d.cbNoLeadingZeros->isEnabled(), c.zeros) << name;
    EXPECT_EQ(d.cbRight->isEnabled(), c.right) << name;
    // The digit spin allows up to 20 for bar and string, whose digits count characters, and 8 for
    // every other kind.
    EXPECT_EQ(d.seStellen->maximum(), c.kind == ikBar || c.kind == ikString ? 20 : 8) << name;
    EXPECT_EQ(d.windowTitle(), insert.Description());
  }
}

TEST_F(LcdDialog, FormatOkStoresAndRefreshesCancelKeepsTheInsert) {
  // A FIXED insert starts with 5 digits and LeadingZeros off, which the dialog shows as a checked
  // no-leading-zeros box.
  TInsert& insert = Add(ikFixed);
  const auto edit = [&](bool ok) {
    auto shown = WhenModal<TLCDFormatDLG>([ok](TLCDFormatDLG* d) {
      EXPECT_TRUE(d->cbNoLeadingZeros->isChecked());  // the inverse of the leading-zeros flag
      d->seStellen->setValue(3);
      d->seNachkomma->setValue(1);
      d->cbNoLeadingZeros->setChecked(false);
      d->cbSign->setChecked(false);
      (ok ? d->OKBtn : d->CancelBtn)->click();
    });
    // Emitting the double-click signal on the current row opens the format dialog modally, as a
    // user's double-click does. WhenModal's callback then fills it in and closes it.
    emit Dlg->lbProgramm->itemDoubleClicked(Dlg->lbProgramm->currentItem());
    EXPECT_TRUE(*shown);
  };
  // Cancel leaves every field of the insert as it was.
  edit(false);
  EXPECT_EQ(insert.Digits, 5);
  EXPECT_FALSE(insert.LeadingZeros);
  // After OK the dialog's values are stored. The unchecked box becomes LeadingZeros true, and the
  // preview is drawn again from the new sample.
  edit(true);
  EXPECT_EQ(insert.Digits, 3);
  EXPECT_EQ(insert.Decimals, 1);
  EXPECT_TRUE(insert.LeadingZeros);
  EXPECT_FALSE(insert.ShowSign);
  // Three digits and one decimal without a sign column make the field five cells wide, the
  // sample's 999,9 with the decimal comma.
  EXPECT_EQ(Dlg->PreviewText()[0].mid(0, 5), "999,9");  // the new sample, refreshed
}

TEST_F(LcdDialog, TheHardwareComponentsRunTimeFlagAndPinTextsGoThroughTheForm) {
  // Drops the fixture's form, so the only TLCDDlg left is the one the device's hardware component
  // creates.
  Dlg.reset();
  TDeviceHarness h(QStringLiteral("TLcdFormDevice"));
  const auto configure = [&](bool ok) {
    auto shown = WhenModal<TLCDDlg>([ok](TLCDDlg* d) {
      EXPECT_FALSE(d->cb_RuntimeEdit->isHidden());
      EXPECT_FALSE(d->cb_RuntimeEdit->isChecked());
      d->cb_RuntimeEdit->setChecked(true);
      // Column 1 of grid row 0 holds the first pin's description. It reaches Ports[0]'s pin only
      // when OK is pressed.
      d->PinEdit->Grid->item(0, 1)->setText(QStringLiteral("Pump on"));
      (ok ? d->OKBtn : d->Button2)->click();
    });
    h.Hardware().EditProperties();
    EXPECT_TRUE(*shown);
  };
  configure(false);
  // Button2 discards the changes: neither the flag nor the pin text changes.
  EXPECT_FALSE(h.Hardware().RuntimeAdjustable);
  EXPECT_NE(h.Device().Ports[0]->Pins[0]->Description, "Pump on");
  configure(true);
  EXPECT_TRUE(h.Hardware().RuntimeAdjustable);
  EXPECT_EQ(h.Device().Ports[0]->Pins[0]->Description, "Pump on");
  // During a run the hook is not called and the box stays hidden.
  SimRunning = true;
  // With SimRunning set, EditProperties still opens the form, but the run-time hook is skipped and
  // its box stays hidden.
  auto shown = WhenModal<TLCDDlg>([](TLCDDlg* d) {
    EXPECT_TRUE(d->cb_RuntimeEdit->isHidden());
    d->Button2->click();
  });
  h.Hardware().EditProperties();
  SimRunning = false;
  EXPECT_TRUE(*shown);
}

}  // namespace
