/*
 * Drives the joystick and the thumbwheel in a shown window. For the joystick it checks the mapping
 * between pixels and values, hotkeys, dragging, keys, automatic return, the record and settings.
 * For the thumbwheel it checks the queue of steps, the hidden pointer and the orientation. The
 * joystick maps pixels 18 to 78 of its 96-pixel square onto values -100 to 100 on each axis, and y
 * values grow downwards as pixels do.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "input_fixture.h"
#include "panel/inputs/gesture_inputs.h"
#include "platform/ini_file.h"

namespace {

TEST(Joystick, TravelConversionsAndHotkeys) {
  TShownElement<TFPJoystick> s;
  TFPJoystick& e = *s.Element;
  EXPECT_EQ(e.size(), QSize(96, 96));
  EXPECT_EQ(e.FrameWidth(), 8);
  EXPECT_EQ(e.Xa(), 18);
  EXPECT_EQ(e.Xb(), 78);
  EXPECT_EQ(e.Yb(), 78);
  EXPECT_EQ(e.PixelToValue({48, 48}), QPoint(0, 0));
  EXPECT_EQ(e.PixelToValue({18, 78}), QPoint(-100, 100));
  EXPECT_EQ(e.ValueToPixel({100, -100}), QPoint(78, 18));
  EXPECT_EQ(e.GetPosition(), QPoint(0, 0));
  e.Hotkeys[0]->Taste = 'J';
  // Actions traced: 10 sets (100, 100), 5 sets (-100, 0), 7 sets (0, -100), and 1 sets the middle.
  for (auto [aktion, pos] : {std::pair{10, QPoint(100, 100)},
                             {5, QPoint(-100, 0)},
                             {7, QPoint(0, -100)},
                             {1, QPoint(0, 0)}}) {
    e.Hotkeys[0]->Aktion = aktion;
    e.HotkeyDown('J', 0);
    EXPECT_EQ(e.GetPosition(), pos) << aktion;
    e.HotkeyUp('J', 0);
    EXPECT_FALSE(e.IsMoving()) << "hotkeys do not set the moving flag";
  }
  e.Rueckstellung = true;
  e.Vorgabe = {20, 20};
  // Action 3 sets (0, 100) while the key is held; with Rueckstellung on, the release brings back
  // the preset.
  e.Hotkeys[0]->Aktion = 3;
  e.HotkeyDown('J', 0);
  EXPECT_EQ(e.GetPosition(), QPoint(0, 100));
  e.HotkeyUp('J', 0);
  EXPECT_EQ(e.GetPosition(), QPoint(20, 20)) << "automatic return on release";
}

TEST(Joystick, DragCatchesTheMiddleAndReturns) {
  TShownElement<TFPJoystick> s;
  TFPJoystick& e = *s.Element;
  QWidget* knob = e.Knopf;
  const QPoint grip = knob->rect().center();
  const QPoint origin = knob->mapTo(s.Window.get(), grip);
  s.Input->Press(s.Window.get(), origin);
  EXPECT_TRUE(e.IsMoving());
  // 3 pixels off the middle in y: held at 0; 25 pixels right in x.
  s.Input->Move(s.Window.get(), origin + QPoint(25, -3));
  EXPECT_EQ(e.GetPosition().y(), 0);
  // At 200 values over 60 pixels, 25 pixels come to about 83, so the check only asks for more than
  // 50.
  EXPECT_GT(e.GetPosition().x(), 50);
  s.Input->Release(s.Window.get(), origin + QPoint(25, -3));
  EXPECT_FALSE(e.IsMoving());
  EXPECT_GT(e.GetPosition().x(), 50) << "no automatic return";
  e.Rueckstellung = true;
  // The drag includes the release, so the check sees the position after the automatic return.
  s.Input->Drag(knob, grip, grip + QPoint(-20, 20));
  EXPECT_EQ(e.GetPosition(), QPoint(0, 0));

  s.Focus();
  s.Input->Key(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(e.GetPosition().x(), 100);
  s.Input->Key(Qt::Key_Home);
  EXPECT_EQ(e.GetPosition().y(), -100);
}

TEST(Joystick, RecordAndSettings) {
  TShownElement<TFPJoystick> s, t;
  TFPJoystick& e = *s.Element;
  e.Vorgabe = {-30, 40};
  e.Einrasten = false;
  e.Knopf->Farbe = 0x00FF00;
  e.SetBounds(0, 0, 120, 100);
  ReadElementRecord(*t.Element, ElementRecord(e), 40);
  EXPECT_EQ(t.Element->size(), QSize(120, 100));
  EXPECT_EQ(t.Element->Vorgabe, QPoint(-30, 40));
  // At the preset, as near as the knob's pixels allow.
  EXPECT_EQ(t.Element->GetPosition(),
            t.Element->PixelToValue(t.Element->ValueToPixel(QPoint(-30, 40))));
  EXPECT_FALSE(t.Element->Einrasten);
  EXPECT_EQ(t.Element->Knopf->Farbe, 0x00FF00u);

  QTemporaryDir dir;
  e.BauteilName = QStringLiteral("JST1");
  // The saved position differs from the preset, so a loaded (50, -50) shows that the setting was
  // read.
  e.SetPosition({50, -50});
  SaveSettingsTo(dir.filePath(QStringLiteral("j.EST")), e);
  t.Element->BauteilName = QStringLiteral("JST1");
  TIniFile ini(dir.filePath(QStringLiteral("j.EST")));
  EXPECT_TRUE(LoadSettingsFrom(ini, *t.Element));
  EXPECT_EQ(t.Element->GetPosition(), QPoint(50, -50));
}

TEST(Thumbwheel, GesturesQueueStepsAndTheQueueIsBounded) {
  TShownElement<TFPRaendel> s;
  TFPRaendel& e = *s.Element;
  EXPECT_EQ(e.size(), QSize(16, 32));
  const QPoint origin = e.mapTo(s.Window.get(), QPoint(8, 16));
  s.Input->Press(s.Window.get(), origin);
  EXPECT_TRUE(QApplication::overrideCursor()) << "the pointer is hidden while turning";
  // Three moves of 5 pixels upwards each queue one step, three in all, the first of them up.
  for (int i = 1; i <= 3; ++i) s.Input->Move(s.Window.get(), origin - QPoint(0, 5 * i));
  s.Input->Release(s.Window.get(), origin - QPoint(0, 15));
  EXPECT_FALSE(QApplication::overrideCursor());
  ASSERT_EQ(e.EventCount(), 3);
  EXPECT_TRUE(e.FirstEventUp());
  s.Focus();
  // End queues a step down and Home a step up, which become entries 3 and 4.
  s.Input->Key(Qt::Key_End);
  s.Input->Key(Qt::Key_Home);
  EXPECT_EQ(e.EventCount(), 5);
  EXPECT_FALSE(e.Ereignisse[3].Aufwaerts);
  EXPECT_TRUE(e.Ereignisse[4].Aufwaerts);
  e.ClearEvents();
  // The first 10 steps are down and the rest are up. With the queue capped at kMaxEvents, an up
  // step in first place means the 10 oldest steps were dropped.
  for (size_t i = 0; i < TFPRaendel::kMaxEvents + 10; ++i) i < 10 ? e.StepDown() : e.StepUp();
  EXPECT_EQ(size_t(e.EventCount()), TFPRaendel::kMaxEvents);
  EXPECT_TRUE(e.FirstEventUp()) << "the oldest steps were dropped";
}

TEST(Thumbwheel, ThePointerComesBackWhenFocusIsLostMidTurn) {
  TShownElement<TFPRaendel> s;
  TFPRaendel& e = *s.Element;
  const QPoint origin = e.mapTo(s.Window.get(), QPoint(8, 16));
  s.Input->Press(s.Window.get(), origin);
  ASSERT_TRUE(QApplication::overrideCursor());
  // Losing focus during a turn restores the pointer; a new press hides it again, and hiding the
  // element restores it.
  e.clearFocus();
  QApplication::processEvents();
  EXPECT_FALSE(QApplication::overrideCursor());
  s.Input->Press(s.Window.get(), origin);
  e.hide();
  EXPECT_FALSE(QApplication::overrideCursor());
  s.Input->Release(s.Window.get(), origin);
  EXPECT_FALSE(QApplication::overrideCursor()) << "a late release restores nothing twice";

  TShownElement<TFPRaendel> t;
  // Horizontal turns the 16 x 32 element to 32 x 16, and the record keeps both the flag and the
  // size.
  e.SetWaagerecht(true);
  EXPECT_EQ(e.size(), QSize(32, 16));
  ReadElementRecord(*t.Element, ElementRecord(e), 40);
  EXPECT_TRUE(t.Element->Waagerecht);
  EXPECT_EQ(t.Element->size(), QSize(32, 16));
}

}  // namespace
