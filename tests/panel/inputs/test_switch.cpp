/*
 * Tests for the switch input element in its switch and push-button forms: stock pictures and
 * sizing, mouse, key, wheel and hotkey handling, the mouse capture a held push button takes, the
 * stream record in versions 1, 2 and 40, the Status settings key and the switch dialog. Each test
 * builds a shown switch through the TShownElement fixture and reads the state through
 * GetEingeschaltet. The record tests write with ElementRecord or WriteToStream and read back with
 * ReadFromStream, and some have Python check the raw bytes or the INI file. Several tests set the
 * global Language for their expected texts.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <functional>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "../../core/property_dialog_modal.h"
#include "../../support/dialog_script.h"
#include "../../support/python_script.h"
#include "core/globals.h"
#include "core/hotkey.h"
#include "input_fixture.h"
#include "panel/gradient_button.h"
#include "panel/inputs/pictures.h"
#include "panel/inputs/switch.h"
#include "panel/inputs/switch_dialog.h"
#include "panel/led_painter.h"
#include "platform/ini_file.h"

namespace {

using TShownSwitch = TShownElement<TSchalter>;

// Builds a w x h checkerboard of two opaque colours, so user pictures of a known size and content
// can be compared after a round trip.
QImage Checker(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, (x + y) % 2 ? 0xFF2040C0 : 0xFFFFFFFF);
  return image;
}

TEST(SwitchElement, CreatedAsASwitchWithTheStockPictureSize) {
  // Language 1 gives the English hint texts "Switch" and "Push button" checked below.
  Language = 1;
  TShownSwitch s;
  TSchalter& e = *s.Element;
  EXPECT_FALSE(e.GetEingeschaltet());
  EXPECT_EQ(e.Typ, Kippschalter2);
  EXPECT_EQ(e.BorderWidth, 3);
  EXPECT_TRUE(e.HintergrundVonFrontplatte);
  EXPECT_EQ(e.Hint, QStringLiteral("Switch"));
  EXPECT_EQ(e.Hotkeys.size(), 10u);
  // A switch offers five hotkey actions: nothing, toggle, on, off and reset. SetTaster below cuts
  // this to nothing and push.
  EXPECT_EQ(*e.HotkeyAktionen, QStringList({" ---", "= TOG", "= ON", "= OFF", "= RST"}));
  ASSERT_FALSE(e.BitmapEin.isNull());
  // The element is as large as its on picture plus the frame on each side.
  EXPECT_EQ(e.width(), e.BitmapEin.width() + 2 * e.FrameWidth());
  EXPECT_EQ(e.height(), e.BitmapEin.height() + 2 * e.FrameWidth());
  EXPECT_FALSE(e.GetBisteHSkalierbar());

  e.SetTaster(true);
  EXPECT_EQ(e.Hint, QStringLiteral("Push button"));
  EXPECT_EQ(e.Typ, Druckschalter);
  EXPECT_EQ(*e.HotkeyAktionen, QStringList({" --- ", "= PSH"}));
}

TEST(SwitchElement, EveryStockPictureExistsAndDiffersBetweenOnAndOff) {
  // Every colour is combined with every switch type, and both pictures must load, be at least 16
  // pixels wide and differ, so on and off can be told apart.
  for (int farbe = 0; farbe < kFarbeCount; ++farbe)
    for (int typ = 0; typ < kSchalterTypCount; ++typ) {
      const QImage off = InputPicture(
          QString::number(StockSwitchPicture(TFarbe(farbe), TSchalterTyp(typ), false)));
      const QImage on =
          InputPicture(QString::number(StockSwitchPicture(TFarbe(farbe), TSchalterTyp(typ), true)));
      ASSERT_FALSE(off.isNull()) << farbe << " " << typ;
      ASSERT_FALSE(on.isNull()) << farbe << " " << typ;
      EXPECT_GE(on.width(), 16);
      EXPECT_NE(on, off) << farbe << " " << typ;
    }
  // Pins the picture number for one combination, so a change in how StockSwitchPicture numbers its
  // pictures shows up here.
  EXPECT_EQ(StockSwitchPicture(gruen, Drucktaster, true), 12221);
  for (const char* name : {"VSLIDER", "HSLIDER", "RETURN", "POTI0", "POTI9"})
    EXPECT_FALSE(InputPicture(QString::fromLatin1(name)).isNull()) << name;
  // Looking up a number that has no picture gives a null image instead of failing.
  EXPECT_TRUE(InputPicture(QStringLiteral("12600")).isNull());
}

TEST(SwitchElement, ScalableModelsStretchOthersKeepThePictureSize) {
  TShownSwitch s;
  TSchalter& e = *s.Element;
  e.SetTyp(Wippe3);
  // Wippe3 stretches its picture, so the size set by SetBounds survives a colour change.
  EXPECT_TRUE(e.GetBisteHSkalierbar());
  e.SetBounds(e.Left(), e.Top(), 150, 200);
  e.SetFarbe(rot);
  EXPECT_EQ(e.size(), QSize(150, 200)) << "a scalable model keeps the size it was given";

  e.SetTyp(Drehschalter);
  const QSize fixed = e.size();
  // Drehschalter keeps its picture size: picture plus the default frame of 3 on each side, so 6
  // more in each direction.
  EXPECT_EQ(fixed, e.BitmapEin.size() + QSize(6, 6));
  e.SetBorderWidth(8);
  // SetFarbe resizes the element after the border change, so a border of 8 gives picture plus 16.
  e.SetFarbe(e.Farbe);  // what the frame dialog's OK ends with
  EXPECT_EQ(e.size(), e.BitmapEin.size() + QSize(16, 16));
}

TEST(SwitchElement, MouseTogglesASwitchAndHoldsAPushButton) {
  TShownSwitch s;
  TSchalter& e = *s.Element;
  // Clicks go to the parent at the element's centre. A switch flips on each full click.
  s.Input->Click(e.parentWidget(), e.geometry().center());
  EXPECT_TRUE(e.GetEingeschaltet());
  s.Input->Click(e.parentWidget(), e.geometry().center());
  EXPECT_FALSE(e.GetEingeschaltet());

  e.SetTaster(true);
  s.Input->Press(e.parentWidget(), e.geometry().center());
  EXPECT_TRUE(e.GetEingeschaltet());
  // Released far outside the element: the capture still ends the press.
  s.Input->Move(e.parentWidget(), QPoint(390, 290));
  s.Input->Release(e.parentWidget(), QPoint(390, 290));
  EXPECT_FALSE(e.GetEingeschaltet());
}

TEST(SwitchElement, KeysAndWheel) {
  TShownSwitch s;
  TSchalter& e = *s.Element;
  s.Focus();
  ASSERT_TRUE(e.hasFocus());
  struct Case {
    Qt::Key Key;
    bool Before, After;
  };
  // End and PageUp switch on, Home and PageDown switch off, Space toggles, and any other key such
  // as A leaves the state alone.
  for (const Case& c : {Case{Qt::Key_End, false, true}, Case{Qt::Key_Home, true, false},
                        Case{Qt::Key_PageUp, false, true}, Case{Qt::Key_PageDown, true, false},
                        Case{Qt::Key_Space, false, true}, Case{Qt::Key_Space, true, false},
                        Case{Qt::Key_A, true, true}}) {
    e.SetEingeschaltet(c.Before);
    s.Input->Key(c.Key);
    EXPECT_EQ(e.GetEingeschaltet(), c.After) << c.Key;
  }
  e.SetEingeschaltet(false);
  // Wheel up switches on and wheel down switches off.
  EXPECT_TRUE(s.Wheel(120));
  EXPECT_TRUE(e.GetEingeschaltet());
  EXPECT_TRUE(s.Wheel(-120));
  EXPECT_FALSE(e.GetEingeschaltet());

  e.SetTaster(true);
  EXPECT_TRUE(s.Wheel(120)) << "the wheel counts as handled";
  EXPECT_FALSE(e.GetEingeschaltet()) << "a push button ignores the wheel";
  // Key down switches a push button on and captures the mouse, key up switches it off and
  // lets the mouse go; the gradient face captures it while it is the face shown.
  for (bool face : {false, true}) {
    // The gradient face is shown in one round and hidden in the other, so the capture is checked
    // on whichever widget is displayed.
    e.Schaltflaeche->setVisible(face);
    QWidget* expected = face ? static_cast<QWidget*>(e.Schaltflaeche) : &e;
    // Key events are sent straight to the window handle, so a press and its release arrive as
    // separate events.
    qt_handleKeyEvent(s.Window->windowHandle(), QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier,
                      QString(), false, 1);
    EXPECT_TRUE(e.GetEingeschaltet());
    EXPECT_EQ(QWidget::mouseGrabber(), expected) << "face " << face;
    qt_handleKeyEvent(s.Window->windowHandle(), QEvent::KeyRelease, Qt::Key_Home,
                      Qt::NoModifier, QString(), false, 1);
    EXPECT_FALSE(e.GetEingeschaltet());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  }
  e.Schaltflaeche->hide();
  // A switch takes no capture.
  e.SetTaster(false);
  s.Input->Key(Qt::Key_Space);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// The key-up of the key that holds a push button may reach another window; whatever ends the
// hold here lets the mouse go and switches the button off.
TEST(SwitchElement, APushButtonHeldByAKeyLetsGoWhenTheKeyUpIsLost) {
  TShownSwitch s;
  TSchalter& e = *s.Element;
  e.SetTaster(true);
  QWidget other;
  // Shows and activates a window, then processes events for up to 5 seconds until it is active. It
  // returns whether activation happened, so a slow window manager fails the test instead of
  // hanging it.
  auto activate = [](QWidget& w) {
    w.show();
    w.activateWindow();
    for (QDeadlineTimer t(5000); !w.isActiveWindow() && !t.hasExpired();)
      QApplication::processEvents();
    return w.isActiveWindow();
  };
  // Three ways a hold can end without the Space key-up: another window takes the focus, the
  // element is hidden, or a different key is released.
  const std::pair<const char*, std::function<void()>> endings[] = {
      {"focus to another window", [&] { ASSERT_TRUE(activate(other)); }},
      {"element hidden", [&] { e.hide(); }},
      {"another key released",
       [&] {
         qt_handleKeyEvent(s.Window->windowHandle(), QEvent::KeyRelease, Qt::Key_A,
                           Qt::NoModifier, QString(), false, 1);
       }},
  };
  for (const auto& [name, end] : endings) {
    SCOPED_TRACE(name);
    // Each round first restores a visible element, a hidden second window, an active main window
    // and focus on the element, since the previous ending undid some of these.
    e.show();
    other.hide();
    ASSERT_TRUE(activate(*s.Window));
    e.setFocus();
    ASSERT_TRUE(e.hasFocus());
    qt_handleKeyEvent(s.Window->windowHandle(), QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier,
                      QString(), false, 1);
    ASSERT_TRUE(e.GetEingeschaltet());
    ASSERT_EQ(QWidget::mouseGrabber(), &e);
    end();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(e.GetEingeschaltet());
  }
}

TEST(SwitchElement, HotkeyActions) {
  TShownSwitch s;
  TSchalter& e = *s.Element;
  // The preset is on, so reset action 4 switches on.
  e.DefaultEin = true;
  THotkey& h = *e.Hotkeys[0];
  h.Taste = 'A';
  struct Case {
    int Aktion;
    bool Before, After;
  };
  // Going by the table: action 1 toggles, 2 switches on, 3 switches off, 4 goes to the preset, and
  // 0 does nothing.
  for (const Case& c : {Case{1, false, true}, Case{1, true, false}, Case{2, false, true},
                        Case{3, true, false}, Case{4, false, true}, Case{0, false, false}}) {
    h.Aktion = c.Aktion;
    e.SetEingeschaltet(c.Before);
    e.HotkeyDown('A', 0);
    e.HotkeyUp('A', 0);
    EXPECT_EQ(e.GetEingeschaltet(), c.After) << "action " << c.Aktion;
  }
  e.SetTaster(true);
  // For a push button, the key-down of a hotkey with action 1 holds it on and the key-up lets it
  // go.
  h.Aktion = 1;
  e.HotkeyDown('A', 0);
  EXPECT_TRUE(e.GetEingeschaltet());
  e.HotkeyUp('A', 0);
  EXPECT_FALSE(e.GetEingeschaltet());
}

TEST(SwitchElement, SettingTheSameStateLeavesTheGradientFaceAlone) {
  TShownSwitch s;
  TSchalter& e = *s.Element;
  const TColor begin = e.Schaltflaeche->BeginColor();
  // The switch is already off, so nothing is exchanged and the face keeps its begin colour.
  e.SetEingeschaltet(false);
  EXPECT_EQ(e.Schaltflaeche->BeginColor(), begin);
  e.SetEingeschaltet(true);
  // Switching on exchanges the face's gradient colours, so the begin colour becomes 0x808080. The
  // lamp shows its LED on with a lowered outer border.
  EXPECT_EQ(e.Schaltflaeche->BeginColor(), 0x808080u) << "colours exchanged while on";
  EXPECT_TRUE(e.Lampe->LedOn());
  EXPECT_EQ(e.Lampe->OuterBorderStyle(), iablsDown);
}

// ---- records ----

// Copies every field the record carries into a fresh element and compares.
void ExpectSameSwitch(TSchalter& a, TSchalter& b) {
  EXPECT_EQ(a.Farbe, b.Farbe);
  EXPECT_EQ(a.Typ, b.Typ);
  EXPECT_EQ(a.DefaultEin, b.DefaultEin);
  EXPECT_EQ(a.Darstellung, b.Darstellung);
  EXPECT_EQ(a.Drehung, b.Drehung);
  EXPECT_EQ(a.size(), b.size());
  EXPECT_EQ(a.Schaltflaeche->Caption(), b.Schaltflaeche->Caption());
  EXPECT_EQ(a.Schaltflaeche->GradientStyle(), b.Schaltflaeche->GradientStyle());
  EXPECT_EQ(a.Schaltflaeche->TextStyle(), b.Schaltflaeche->TextStyle());
  EXPECT_EQ(a.Schaltflaeche->Font().Name, b.Schaltflaeche->Font().Name);
  EXPECT_EQ(a.Schaltflaeche->Font().Height, b.Schaltflaeche->Font().Height);
  EXPECT_EQ(a.Schaltflaeche->Font().Style, b.Schaltflaeche->Font().Style);
  EXPECT_EQ(a.Schaltflaeche->Font().Color, b.Schaltflaeche->Font().Color);
  EXPECT_EQ(a.Schaltflaeche->isVisibleTo(&a), b.Schaltflaeche->isVisibleTo(&b));
  EXPECT_EQ(a.Lampe->isVisibleTo(&a), b.Lampe->isVisibleTo(&b));
}

TEST(SwitchRecord, RoundTripsEveryDisplayKind) {
  // Display kinds 0 to 3 are each written and read back with every picture, face and lamp setting
  // filled in, so fields of one kind survive while another is shown.
  for (int16_t kind = 0; kind < 4; ++kind) {
    TShownSwitch s, t;
    TSchalter& e = *s.Element;
    e.SetTyp(Drehschalter2);
    e.SetFarbe(blau);
    e.Drehung = 1;
    e.SetFarbe(blau);
    e.DefaultEin = true;
    e.Schaltflaeche->SetCaption(QStringLiteral("Pumpe"));
    e.Schaltflaeche->SetGradientStyle(gsVertical);
    e.Schaltflaeche->SetTextStyle(tsInset);
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.Height = -15;
    font.Style = fsBold | fsUnderline;
    font.Color = 0x0000FF;
    e.Schaltflaeche->SetFont(font);
    e.Lampe->SetLedPlasticColor(0x00FF00);
    e.Lampe->SetLedClass(ialcRound);
    e.Lampe->SetAngle(900);
    e.Lampe->SetOuterBorderDepth(4);
    e.SetUserPictures(Checker(5, 7), Checker(9, 3));
    e.SetDarstellung(kind);
    // The kinds other than 0 get their own bounds of 90x70, which must come back through the
    // record.
    if (kind != 0) e.SetBounds(e.Left(), e.Top(), 90, 70);
    const QByteArray bytes = ElementRecord(e);
    ReadElementRecord(*t.Element, bytes, 40);
    SCOPED_TRACE(kind);
    ExpectSameSwitch(e, *t.Element);
    // The record stores DefaultEin, and reading it switches the element to that preset.
    EXPECT_TRUE(t.Element->GetEingeschaltet()) << "the preset state after reading";
    if (kind == 2) {
      EXPECT_EQ(t.Element->BitmapEin.size(), QSize(5, 7));
      // The user pictures are compared after converting to RGB32, since the format read back may
      // differ from the one written.
      EXPECT_EQ(t.Element->BitmapAus.convertToFormat(QImage::Format_RGB32), Checker(9, 3));
    }
    if (kind == 3) {
      EXPECT_EQ(t.Element->Lampe->LedPlasticColor(), 0x00FF00u);
      EXPECT_EQ(t.Element->Lampe->LedClass(), ialcRound);
      EXPECT_EQ(t.Element->Lampe->Angle(), 900);
      EXPECT_EQ(t.Element->Lampe->OuterBorderDepth(), 4);
    }
    // Writing the read copy again must give identical bytes.
    EXPECT_EQ(ElementRecord(*t.Element), bytes);
  }
}

TEST(SwitchRecord, SavedWhileOnKeepsTheGradientInOffOrder) {
  TShownSwitch s, t;
  s.Element->SetDarstellung(1);
  s.Element->Schaltflaeche->SetBeginColor(0x112233);
  s.Element->Schaltflaeche->SetEndColor(0x445566);
  const QByteArray offRecord = ElementRecord(*s.Element);
  s.Element->SetEingeschaltet(true);
  // Switching on exchanges the face colours, but the record still holds them in off order, so it
  // matches the record written while off.
  EXPECT_EQ(ElementRecord(*s.Element), offRecord) << "the current state is not stored";
  ReadElementRecord(*t.Element, offRecord, 40);
  EXPECT_EQ(t.Element->Schaltflaeche->BeginColor(), 0x112233u);
  t.Element->SetEingeschaltet(true);
  t.Element->SetEingeschaltet(false);
  // Switching on and off again must return the original order 0x112233 to 0x445566.
  EXPECT_EQ(t.Element->Schaltflaeche->BeginColor(), 0x112233u);
  EXPECT_EQ(t.Element->Schaltflaeche->EndColor(), 0x445566u);
}

void WriteRawBytes(TWriter& w, std::initializer_list<int> bytes) {
  for (int b : bytes) {
    // Each value is cut to its low byte and written raw, without the type tag the writer's typed
    // calls add.
    const uint8_t v = uint8_t(b);
    w.Write(&v, 1);
  }
}

// The record of an element written by version 1 or 2 files, from the field list.
QByteArray OldRecord(uint8_t version) {
  TMemoryStream stream;
  TWriter w(stream);
  w.WriteInteger(0);         // stacking number
  w.WriteBoolean(false);     // transparent
  // Two raw bytes for the colour and the switch type, read back below as rot and Drehschalter2.
  WriteRawBytes(w, {3, 9});  // red, rotary switch II
  w.WriteBoolean(true);      // preset on
  if (version > 1) {
    w.WriteBoolean(true);  // gradient face
    w.WriteString(QStringLiteral("Los"));
    // Begin and end colours as four little-endian bytes each, 11 22 33 00 and 44 55 66 00. They
    // are read back as 0x332211 and 0x665544.
    WriteRawBytes(w, {0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0});
    WriteRawBytes(w, {gsVertical, tsNormal});
    // Width 80 and height 40 of the face, read back as the element's size.
    w.WriteInteger(80);
    w.WriteInteger(40);
    // A 32-byte font name field holding a length byte of 5 followed by the five characters.
    char name[32] = {5, 'A', 'r', 'i', 'a', 'l'};
    w.Write(name, 32);
    // The height is a little-endian 16-bit value: F3 FF is 0xFFF3, that is -13. The colour bytes
    // 00 00 FF 00 give 0xFF0000.
    WriteRawBytes(w, {0xF3, 0xFF, fsItalic, 0, 0, 0xFF, 0});  // height -13, style, colour
  }
  return stream.Data();
}

TEST(SwitchRecord, ReadsVersionOneAndTwoFixtures) {
  TShownSwitch v1, v2;
  // A version-1 record ends after the preset, so the face keeps its default caption "Click" and
  // the display kind stays 0.
  ReadElementRecord(*v1.Element, OldRecord(1), 1);
  EXPECT_EQ(v1.Element->Darstellung, 0);
  EXPECT_EQ(v1.Element->Farbe, rot);
  EXPECT_EQ(v1.Element->Typ, Drehschalter2);
  EXPECT_TRUE(v1.Element->GetEingeschaltet());
  EXPECT_EQ(v1.Element->Schaltflaeche->Caption(), QStringLiteral("Click"));

  ReadElementRecord(*v2.Element, OldRecord(2), 2);
  TSchalter& e = *v2.Element;
  EXPECT_EQ(e.Darstellung, 1);
  EXPECT_EQ(e.Drehung, 0);
  EXPECT_EQ(e.size(), QSize(80, 40));
  EXPECT_EQ(e.Schaltflaeche->Caption(), QStringLiteral("Los"));
  EXPECT_EQ(e.Schaltflaeche->Font().Height, -13);
  EXPECT_EQ(e.Schaltflaeche->Font().Style, fsItalic);
  EXPECT_EQ(e.Schaltflaeche->Font().Color, 0xFF0000u);
  // Preset on: the face holds the stored off-order colours exchanged.
  EXPECT_EQ(e.Schaltflaeche->BeginColor(), 0x665544u);
  EXPECT_EQ(e.Schaltflaeche->EndColor(), 0x332211u);
  EXPECT_TRUE(e.Schaltflaeche->isVisibleTo(&e));
}

TEST(SwitchRecord, EmbeddedPicturesAreWholeBitmapFilesAndTheNextObjectFollows) {
  TShownSwitch s;
  TSchalter& e = *s.Element;
  // A default element writes the same bytes as this one up to where the pictures start. Its length
  // is therefore the offset at which the script looks for the first picture.
  const QByteArray prefix = ElementRecord(e);  // the same record up to the pictures
  e.SetUserPictures(Checker(6, 4), QImage());  // an empty off picture
  e.SetDarstellung(2);
  TMemoryStream stream;
  TWriter w(stream);
  e.WriteToStream(stream, w);
  w.WriteString(QStringLiteral("NEXT"));
  const QByteArray bytes = stream.Data();

  // The script reads two bitmap files from the offset given as its argument. It checks the "BM"
  // magic, takes the 4-byte file size at offset 2 and the width and height at offset 18, and jumps
  // by the size to the next file. It then prints the tag byte, length and text of the string that
  // follows.
  const auto out = RunPython({QStringLiteral("-c"), QStringLiteral(R"(
import struct, sys
data = sys.stdin.buffer.read()
pos = int(sys.argv[1])
for _ in range(2):
    magic, size = struct.unpack_from('<2sI', data, pos)
    assert magic == b'BM', magic
    w, h = struct.unpack_from('<ii', data, pos + 18)
    print('bmp', w, abs(h), size)
    pos += size
tag, n = data[pos], data[pos + 1]
print('next', tag, data[pos + 2:pos + 2 + n].decode())
)"),
                              QString::number(prefix.size())},
                             bytes);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->startsWith("bmp 6 4 ")) << out->constData();
  // The empty off picture is still a whole bitmap file of 54 bytes, headers only, with 0 x 0
  // pixels.
  EXPECT_TRUE(out->contains("\nbmp 0 0 54\n")) << out->constData();
  EXPECT_TRUE(out->endsWith("next 6 NEXT\n")) << out->constData();

  TShownSwitch t;
  TMemoryStream in(bytes);
  TReader r(in);
  t.Element->ReadFromStream(in, r, 40);
  // The reader must stop exactly at the end of the record, so the next object, the string "NEXT",
  // reads intact.
  EXPECT_EQ(r.ReadString(), QStringLiteral("NEXT"));
  EXPECT_EQ(t.Element->BitmapEin.size(), QSize(6, 4));
  EXPECT_TRUE(t.Element->BitmapAus.isNull());
  // An empty picture paints and sizes without trouble.
  t.Element->SetEingeschaltet(false);
  t.Element->SetBounds(0, 0, 0, 0);
  t.Element->repaint();
  t.Element->SetBounds(0, 0, 40, 40);
  t.Element->repaint();
}

TEST(SwitchRecord, DamagedRecordsAreRefusedAndChangeNothing) {
  TShownSwitch s;
  s.Element->SetDarstellung(2);
  s.Element->SetUserPictures(Checker(4, 4), Checker(4, 4));
  const QByteArray good = ElementRecord(*s.Element);
  // Cuts inside the base fields, inside the pictures and one byte before the end. Each must throw
  // and leave the display kind at its default of 0.
  for (int cut : {10, int(good.size()) - 30, int(good.size()) - 1}) {
    TShownSwitch t;
    TMemoryStream in(good.left(cut));
    TReader r(in);
    EXPECT_THROW(t.Element->ReadFromStream(in, r, 40), EReadError) << cut;
    EXPECT_EQ(t.Element->Darstellung, 0) << cut;
  }
  // A picture that declares more bytes than the stream holds.
  QByteArray bad = good;
  // The search starts just before where the pictures begin, so it finds the header of the first
  // picture and not a stray "BM" earlier in the record.
  const int at = bad.indexOf("BM", ElementRecord(*TShownSwitch().Element).size() - 2);
  ASSERT_GT(at, 0);
  // Offset 5 is the top byte of the little-endian file size at offset 2. Setting it to 0x7F makes
  // the picture declare far more bytes than the stream holds.
  bad[at + 5] = char(0x7F);
  TShownSwitch t;
  TMemoryStream in(bad);
  TReader r(in);
  EXPECT_THROW(t.Element->ReadFromStream(in, r, 40), EReadError);
}

// ---- settings ----

TEST(SwitchSettings, StatusKeyOfASwitchNothingForAPushButton) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("panel.EST"));
  TShownSwitch sw, pb;
  sw.Element->BauteilName = QStringLiteral("SW1");
  pb.Element->BauteilName = QStringLiteral("PB1");
  pb.Element->SetTaster(true);
  sw.Element->SetEingeschaltet(true);
  pb.Element->SetEingeschaltet(true);
  SaveSettingsTo(file, *sw.Element, *pb.Element);
  const auto out =
      RunPython({QStringLiteral("-c"),
                 QStringLiteral("import configparser,sys\n"
                                "c=configparser.ConfigParser()\n"
                                "c.optionxform=str\n"
                                "c.read(sys.argv[1])\n"
                                "print(sorted(c.sections()), c['MAIN.SW1']['Status'])"),
                 file});
  ASSERT_TRUE(out);
  // Only the switch gets a section, and it stores its on state as Status 1. The push button writes
  // nothing.
  EXPECT_EQ(*out, QByteArray("['MAIN.SW1'] 1\n"));

  TShownSwitch back, fresh;
  back.Element->BauteilName = QStringLiteral("SW1");
  fresh.Element->BauteilName = QStringLiteral("SW9");
  fresh.Element->DefaultEin = true;
  TIniFile ini(file);
  // With true as the last argument, the result shows whether a Status key exists: true for SW1,
  // false for SW9, which has no section.
  EXPECT_TRUE(back.Element->LoadSettings(ini, QStringLiteral("MAIN"), true));
  EXPECT_FALSE(fresh.Element->LoadSettings(ini, QStringLiteral("MAIN"), true));
  EXPECT_TRUE(back.Element->LoadSettings(ini, QStringLiteral("MAIN"), false));
  EXPECT_TRUE(back.Element->GetEingeschaltet());
  // With false, loading reports success even without a key, and the missing key leaves SW9 at its
  // preset of on.
  EXPECT_TRUE(fresh.Element->LoadSettings(ini, QStringLiteral("MAIN"), false));
  EXPECT_TRUE(fresh.Element->GetEingeschaltet()) << "a missing key gives the preset";
  // A push button reports true although the file holds nothing for it.
  EXPECT_TRUE(pb.Element->LoadSettings(ini, QStringLiteral("MAIN"), true));
}

// ---- dialog ----

TEST(SwitchDialog, ConfirmingAppliesTheKindAndThePresetState) {
  // Language 2 gives the French title and combo texts. The test sets Language back to 1 at its
  // end.
  Language = 2;
  TShownSwitch s;
  TSchalter& e = *s.Element;
  auto done = WhenModal<TSchalterDlg>([](TSchalterDlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Interrupteur"));
    EXPECT_EQ(d->TypCombo->count(), 4);
    EXPECT_EQ(d->TypCombo->itemText(1), QStringLiteral("Zone active"));
    // Picking display kind 1 shows the gradient-face group and hides the bitmap group.
    d->TypCombo->setCurrentIndex(1);
    EXPECT_TRUE(d->GB_Button->isVisible());
    EXPECT_FALSE(d->GB_Bitmap->isVisible());
    d->Text->setText(QStringLiteral("Marche"));
    d->RB_DefOn->setChecked(true);
    d->HintEdit->setText(QStringLiteral("Pompe"));
    d->Button1->click();
  });
  EXPECT_EQ(e.EditProperties(), 1);
  EXPECT_TRUE(*done);
  EXPECT_EQ(e.Darstellung, 1);
  EXPECT_TRUE(e.Schaltflaeche->isVisibleTo(&e));
  EXPECT_EQ(e.Schaltflaeche->Caption(), QStringLiteral("Marche"));
  EXPECT_EQ(e.Hint, QStringLiteral("Pompe"));
  EXPECT_TRUE(e.DefaultEin);
  EXPECT_TRUE(e.GetEingeschaltet()) << "confirming puts the element into its preset";

  // Cancel changes nothing; a push button's preset is fixed to off.
  e.SetTaster(true);
  auto cancelled = WhenModal<TSchalterDlg>([](TSchalterDlg* d) {
    // For a push button, the preset group is disabled and fixed to off. The kind chosen before
    // Cancel is not applied, so Darstellung stays 1.
    EXPECT_FALSE(d->DefaultBox->isEnabled());
    EXPECT_TRUE(d->RB_DefOff->isChecked());
    d->TypCombo->setCurrentIndex(3);
    d->Button2->click();
  });
  EXPECT_EQ(e.EditProperties(), 2);
  EXPECT_TRUE(*cancelled);
  EXPECT_EQ(e.Darstellung, 1);
  Language = 1;
}

TEST(SwitchDialog, RotationButtonsWrapAndApplyToTheStockPictures) {
  TShownSwitch s;
  TSchalter& e = *s.Element;
  // The first SetTyp switches to a model whose 48 x 48 picture is square and cannot show a
  // rotation. The second takes a tall model, whose upright size is kept.
  e.SetTyp(Drehschalter);  // 48 x 48 is square; take a tall model
  e.SetTyp(Kippschalter);
  const QSize upright = e.BitmapEin.size();
  auto done = WhenModal<TSchalterDlg>([](TSchalterDlg* d) {
    // BitBtn1 turns one quarter back and BitBtn2 one quarter forward, wrapping between 0 and 3.
    d->BitBtn1->click();  // 0 -> 3
    EXPECT_EQ(d->Drehung, 3);
    d->BitBtn2->click();
    d->BitBtn2->click();  // 3 -> 0 -> 1
    EXPECT_EQ(d->Drehung, 1);
    d->Button1->click();
  });
  e.EditProperties();
  EXPECT_TRUE(*done);
  EXPECT_EQ(e.Drehung, 1);
  // After OK a quarter turn is applied to the stock pictures, so their width and height are
  // exchanged.
  EXPECT_EQ(e.BitmapEin.size(), upright.transposed());
}

}  // namespace
