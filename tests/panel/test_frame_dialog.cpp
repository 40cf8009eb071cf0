/*
 * Tests the frame-and-background dialog, TPanelDlg. A callback registered with WhenModal inspects
 * and edits the dialog while Execute or the hook shows it modally. The test then checks what came
 * back in the TFrameSettings. The cases cover OK storing the edits, the transparent box greying
 * the frame groups, Cancel leaving every setting unchanged, and reaching the dialog through
 * FrameDialogHook.
 */
#include "panel/frame_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "core/globals.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/qt_app.h"

namespace {

// Every field is set away from its default so each check shows the value was loaded or written
// back; the test expects bvRaised as outer bevel to show as combo index 2 and bvLowered as
// "Vertiefung".
TFrameSettings Sample() {
  TFrameSettings s;
  s.BevelInner = bvLowered;
  s.BevelOuter = bvRaised;
  s.BorderWidth = 3;
  s.BevelWidth = 2;
  s.HintergrundFarbe = clYellow;
  s.Color = clNavy;
  return s;
}

TEST(FrameDialog, ShowsAndStoresTheFrame) {
  TestApp();
  Language = 0;
  // A distinctive panel colour lets the test see that adopting the panel background takes this
  // global value.
  FrontplattenFarbe = clSilver;
  TPanelDlg dlg;
  TFrameSettings s = Sample();
  auto ran = WhenModal<TPanelDlg>([](TPanelDlg* d) {
    EXPECT_EQ(d->windowTitle(), "Rahmen & Hintergrund - Schalter S1");
    EXPECT_EQ(d->cb_Outer->currentIndex(), 2);
    EXPECT_EQ(d->cb_Inner->currentText(), "Vertiefung");
    EXPECT_EQ(d->ColorShape->Color(), clNavy);  // filling is not choosing
    EXPECT_TRUE(d->rb_Individuell->isChecked());
    d->se_Border->setValue(5);
    d->rb_BK_Anpassen->setChecked(true);  // adopting shows the panel colour
    EXPECT_EQ(d->BK_Shape->Color(), clSilver);
    d->OKBtn->click();
  });
  // The second argument is appended to the caption only while the dialog is open; afterwards the
  // title is back to the bare name.
  ASSERT_TRUE(dlg.Execute(s, " - Schalter S1"));
  EXPECT_TRUE(*ran);
  EXPECT_EQ(dlg.windowTitle(), "Rahmen & Hintergrund");
  EXPECT_EQ(s.BorderWidth, 5);
  EXPECT_EQ(s.BevelOuter, bvRaised);
  EXPECT_EQ(s.BevelInner, bvLowered);
  EXPECT_TRUE(s.HintergrundVonFrontplatte);
  EXPECT_EQ(s.HintergrundFarbe, clSilver);
  EXPECT_FALSE(s.FarbeVonFrontplatte);
  EXPECT_EQ(s.Color, clNavy);
}

TEST(FrameDialog, TransparentGreysTheFrameAndCancelKeepsEverything) {
  TestApp();
  TPanelDlg dlg;
  TFrameSettings s = Sample();
  auto ran = WhenModal<TPanelDlg>([](TPanelDlg* d) {
    EXPECT_TRUE(d->GroupRand->isEnabled());
    d->cb_Transparent->setChecked(true);
    EXPECT_FALSE(d->GroupRand->isEnabled());
    EXPECT_FALSE(d->GroupRandfarbe->isEnabled());
    EXPECT_FALSE(d->GroupHintergrund->isEnabled());
    EXPECT_TRUE(reinterpret_cast<QWidget*>(d->VorschauPanel)->isHidden());
    d->se_Border->setValue(9);
    d->CancelBtn->click();
  });
  // Cancel makes Execute return false, and s keeps its sample values although the transparent box
  // and the border width were changed.
  EXPECT_FALSE(dlg.Execute(s, QString()));
  EXPECT_TRUE(*ran);
  EXPECT_FALSE(s.Transparent);
  EXPECT_EQ(s.BorderWidth, 3);
}

TEST(FrameDialog, ElementsUseItThroughTheHook) {
  TestApp();
  // The hook is expected to be empty until InstallFrameDialog sets it, which is how elements open
  // the dialog without naming the class.
  InstallFrameDialog();
  ASSERT_TRUE(bool(FrameDialogHook));
  TFrameSettings s = Sample();
  auto ran = WhenModal<TPanelDlg>([](TPanelDlg* d) {
    d->cb_Transparent->setChecked(true);
    d->OKBtn->click();
  });
  EXPECT_TRUE(FrameDialogHook(s, QString()));
  EXPECT_TRUE(*ran);
  EXPECT_TRUE(s.Transparent);
}

}  // namespace
