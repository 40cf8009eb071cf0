/*
 * Tests the base class of front-panel elements. It covers the element's stream record across
 * format versions, including rejected records that leave the element unchanged, and the cascade of
 * start positions for new elements. It also covers defaults, bevel painting, background capture
 * for transparency, the focus mark, property dialogs on double-click, aspect ratio, the frame
 * dialog hook, settings sections, hotkeys, number text that ignores the locale, and the class
 * registry. TTwoKeyElement adds two hotkeys, counts its dialogs and returns a chosen aspect ratio.
 * TValueElement records what each paint drew, so repaint timing can be checked.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>

#include "../support/qt_app.h"
#include "core/globals.h"
#include "core/stream.h"
#include "panel_input.h"
#include "panel/element.h"
#include "platform/canvas.h"
#include "platform/colors.h"
#include "tests/support/bytes.h"
#include "tests/support/paint_events.h"

namespace {

// An element class as later ones look: two shortcuts, counts its property dialogs.
class TTwoKeyElement : public TFP_Element {
 public:
  void Create() override {
    TFP_Element::Create();
    // Two hotkeys, so every record carries two shortcut entries.
    for (int i = 0; i < 2; ++i) Hotkeys.push_back(std::make_unique<THotkey>());
  }
  int32_t EditProperties() override {
    ++Dialogs;
    return 1;
  }
  // ApplyAspectRatio reads this; 0 leaves the width alone.
  Extended AspectRatio() const override { return Ratio; }
  int Dialogs = 0;
  Extended Ratio = 0;
};

std::unique_ptr<TTwoKeyElement> NewElement() {
  // Widgets need the application object to exist first.
  TestApp();
  auto e = std::make_unique<TTwoKeyElement>();
  e->Create();
  return e;
}

// Version-40 record: Z-order 3, opaque, panel 1, 100 x 50, hint "Lamp", adjustable at run time,
// border 2, bevel 3, lowered inside, raised outside, background 0x00FF00, colour 0x0000FF,
// colour follows the panel, own background, shortcut Shift+Alt+A for action 1, empty shortcut.
const QByteArray kRecord40 = Bytes({
    0x02, 0x03,                          // ZOrder
    0x08,                                // transparent
    0x03, 0xF1, 0xD8,                    // panel 1 - 10000 = -9999
    0x64, 0x00, 0x32, 0x00,              // raw width 100, height 50
    0x06, 0x04, 'L', 'a', 'm', 'p',      // hint
    0x09,                                // ZurLaufzeitEinstellbar
    0x02, 0x02, 0x02, 0x03,              // border, bevel width
    0x02, 0x01, 0x02, 0x02,              // inner lowered, outer raised
    0x04, 0x00, 0xFF, 0x00, 0x00,        // HintergrundFarbe
    0x03, 0xFF, 0x00,                    // Color
    0x09, 0x08,                          // FarbeVonFrontplatte, HintergrundVonFrontplatte
    0x02, 0x41, 0x09, 0x08, 0x09, 0x02, 0x01,  // 'A', Shift, no Ctrl, Alt, action 1
    0x02, 0x00, 0x08, 0x08, 0x08, 0x02, 0x00,  // no key
});

TEST(ElementRecord, ReadsHandWrittenVersion40RecordAndWritesItBackByteForByte) {
  auto e = NewElement();
  // The record holds a size but no position, so (10, 20) must survive the read.
  e->move(10, 20);
  TMemoryStream in(kRecord40);
  TReader reader(in);
  e->ReadFromStream(in, reader, 40);
  // The read consumes exactly the record, no byte more.
  EXPECT_EQ(in.Position(), kRecord40.size());
  EXPECT_EQ(e->ZOrder, 3);
  EXPECT_FALSE(e->GetBisteTransparent());
  EXPECT_EQ(e->FrontplattenNR, 1);
  EXPECT_EQ(e->geometry(), QRect(10, 20, 100, 50));
  EXPECT_EQ(e->Hint, "Lamp");
  EXPECT_TRUE(e->ZurLaufzeitEinstellbar);
  EXPECT_EQ(e->BorderWidth, 2);
  EXPECT_EQ(e->BevelWidth, 3);
  EXPECT_EQ(e->BevelInner, bvLowered);
  EXPECT_EQ(e->BevelOuter, bvRaised);
  EXPECT_EQ(e->HintergrundFarbe, 0x00FF00u);
  EXPECT_EQ(e->Color, 0x0000FFu);
  EXPECT_TRUE(e->FarbeVonFrontplatte);
  EXPECT_FALSE(e->HintergrundVonFrontplatte);
  EXPECT_EQ(e->Hotkeys[0]->Taste, 'A');
  EXPECT_EQ(e->Hotkeys[0]->Umschalt, ssShift | ssAlt);
  EXPECT_EQ(e->Hotkeys[0]->Aktion, 1);
  EXPECT_EQ(e->Hotkeys[1]->Taste, 0);
  // The border counts once and each set bevel counts its width, so both bevels add 3.
  EXPECT_EQ(e->FrameWidth(), 2 + 3 + 3);

  TMemoryStream out;
  TWriter writer(out);
  e->WriteToStream(out, writer);
  // Comparing as hex text makes a failure show which bytes differ.
  EXPECT_EQ(out.Data().toHex(' '), kRecord40.toHex(' '));
}

TEST(ElementRecord, CopyWithVersion255ReproducesEveryField) {
  auto a = NewElement();
  a->SetBounds(5, 6, 77, 33);
  a->SetBisteTransparent(true);
  a->SetFrontplattenNR(0);
  a->Hint = "Taster";
  a->SetBevelInner(bvRaised);
  a->SetBorderWidth(4);
  a->SetHintergrundFarbe(0x123456);
  a->HintergrundVonFrontplatte = true;
  a->Hotkeys[1]->Taste = '7';
  a->Hotkeys[1]->Umschalt = ssCtrl;
  a->Hotkeys[1]->Aktion = 2;
  TMemoryStream s;
  TWriter writer(s);
  // Writing always uses the newest layout, so version 255 below reads every field back.
  a->WriteToStream(s, writer);
  // Panel number 0 is stored as -10000, so the size is always present.
  EXPECT_EQ(s.Data().mid(3, 3), Bytes({0x03, 0xF0, 0xD8}));

  auto b = NewElement();
  s.SetPosition(0);
  TReader reader(s);
  b->ReadFromStream(s, reader, 255);
  EXPECT_TRUE(b->GetBisteTransparent());
  EXPECT_EQ(b->size(), QSize(77, 33));
  EXPECT_EQ(b->Hint, "Taster");
  EXPECT_EQ(b->BevelInner, bvRaised);
  EXPECT_EQ(b->BorderWidth, 4);
  EXPECT_EQ(b->HintergrundFarbe, 0x123456u);
  EXPECT_TRUE(b->HintergrundVonFrontplatte);
  EXPECT_EQ(b->Hotkeys[1]->Taste, '7');
  EXPECT_EQ(b->Hotkeys[1]->Umschalt, ssCtrl);
  EXPECT_EQ(b->Hotkeys[1]->Aktion, 2);
}

TEST(ElementRecord, OlderVersionsReadOnlyTheirFields) {
  // Version 2: Z-order and transparency only; the rest of the stream is not touched.
  {
    auto e = NewElement();
    const QRect before = e->geometry();
    // Version 2 reads only the first three bytes; the last two stay unread.
    const QByteArray bytes = Bytes({0x02, 0x07, 0x09, 0x02, 0x05});
    TMemoryStream s(bytes);
    TReader reader(s);
    e->ReadFromStream(s, reader, 2);
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(e->ZOrder, 7);
    EXPECT_TRUE(e->GetBisteTransparent());
    EXPECT_EQ(e->FrontplattenNR, 0);
    EXPECT_EQ(e->geometry(), before);
    // Fields that version 2 lacks keep their defaults, such as bevel width 1.
    EXPECT_EQ(e->BevelWidth, 1);
  }
  // Version 3 with a non-negative panel number: no size follows and the size stays.
  {
    auto e = NewElement();
    const QSize before = e->size();
    const QByteArray bytes = Bytes({0x02, 0x01, 0x08, 0x02, 0x02, 0x06, 0x01, 'X', 0x09});
    TMemoryStream s(bytes);
    TReader reader(s);
    e->ReadFromStream(s, reader, 3);
    EXPECT_EQ(s.Position(), bytes.size());
    EXPECT_EQ(e->FrontplattenNR, 2);
    EXPECT_EQ(e->size(), before);
    EXPECT_EQ(e->Hint, "X");
    EXPECT_TRUE(e->ZurLaufzeitEinstellbar);
    // Version 3 carries no hotkeys, so the first one stays empty.
    EXPECT_EQ(e->Hotkeys[0]->Taste, 0);
  }
}

TEST(ElementRecord, DamagedRecordThrowsAndChangesNothing) {
  for (const QByteArray& bad : {kRecord40.left(kRecord40.size() - 3),
                                // inner bevel code 7
                                QByteArray(kRecord40).replace(22, 1, Bytes({0x07}))}) {
    auto e = NewElement();
    const QRect before = e->geometry();
    TMemoryStream s(bad);
    TReader reader(s);
    // Every field keeps its default after the throw, so a failed read commits no partial values.
    EXPECT_THROW(e->ReadFromStream(s, reader, 40), EReadError);
    EXPECT_EQ(e->ZOrder, 0);
    EXPECT_EQ(e->geometry(), before);
    EXPECT_TRUE(e->Hint.isEmpty());
    EXPECT_EQ(e->Hotkeys[0]->Taste, 0);
  }
}

TEST(ElementBase, NewElementsCascadeFromAFreshStart) {
  TestApp();
  // From a reset, new elements step 32 px to the right over five columns and then start a new row.
  ElementStartPos = {0, 0};
  const QPoint expected[] = {{32, 32}, {64, 32}, {96, 32}, {128, 32}, {160, 32}, {32, 64}};
  for (const QPoint& p : expected) EXPECT_EQ(NewElement()->pos(), p);
  // A start position that is set is used as it is; the next one after the last row wraps back to
  // (32, 32).
  ElementStartPos = {160, 160};
  EXPECT_EQ(NewElement()->pos(), QPoint(160, 160));
  EXPECT_EQ(NewElement()->pos(), QPoint(32, 32));  // wrapped after the last row
}

TEST(ElementBase, ConstructorDefaults) {
  // The panel colour at construction becomes the default background.
  FrontplattenFarbe = 0x445566;
  auto e = NewElement();
  EXPECT_EQ(e->BevelInner, bvNone);
  EXPECT_EQ(e->BevelOuter, bvNone);
  EXPECT_EQ(e->BevelWidth, 1);
  EXPECT_EQ(e->BorderWidth, 0);
  EXPECT_TRUE(e->FarbeVonFrontplatte);
  EXPECT_FALSE(e->HintergrundVonFrontplatte);
  EXPECT_EQ(e->HintergrundFarbe, 0x445566u);
  EXPECT_EQ(e->FrameWidth(), 0);
  EXPECT_EQ(e->focusPolicy(), Qt::NoFocus);
}

TEST(ElementBase, PaintsBevelsAndInnerAreaAndAdoptsThePanelColour) {
  auto e = NewElement();
  // The panel colour is set before the grab, because painting picks it up.
  FrontplattenFarbe = RGB(10, 20, 30);
  e->SetBounds(0, 0, 20, 12);
  e->SetBevelOuter(bvRaised);
  e->SetBorderWidth(1);
  // With the background taken from the panel, the white set next is replaced at paint time, as the
  // check on HintergrundFarbe shows.
  e->HintergrundVonFrontplatte = true;
  e->SetHintergrundFarbe(clWhite);
  const QImage img = e->grab().toImage();
  // Raised: light top-left, dark bottom-right; then one ring of the panel colour.
  EXPECT_EQ(ToTColor(img.pixelColor(0, 0)), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(ToTColor(img.pixelColor(19, 11)), ColorToRGB(clBtnShadow));
  // (1, 1) is the one-pixel border ring, drawn in the panel colour because FarbeVonFrontplatte is
  // on by default.
  EXPECT_EQ(ToTColor(img.pixelColor(1, 1)), RGB(10, 20, 30));  // FarbeVonFrontplatte
  EXPECT_EQ(ToTColor(img.pixelColor(2, 2)), RGB(10, 20, 30));  // inner area
  EXPECT_EQ(ToTColor(img.pixelColor(17, 9)), RGB(10, 20, 30));
  EXPECT_EQ(e->HintergrundFarbe, RGB(10, 20, 30));

  // Transparent: only the captured picture.
  e->Hintergrund = QImage(20, 12, QImage::Format_RGB32);
  e->Hintergrund.fill(Qt::magenta);
  // A transparent element draws only the captured picture in Hintergrund, with no bevels.
  e->SetBisteTransparent(true);
  EXPECT_EQ(e->grab().toImage().pixelColor(0, 0), QColor(Qt::magenta));
}

// Warnings Qt prints while a counter lives.
class TWarningCount {
 public:
  // The previous handler is kept so the destructor can restore it; the counter is static because
  // Qt calls a plain function.
  TWarningCount() { FPrevious = qInstallMessageHandler(&TWarningCount::Count); }
  ~TWarningCount() { qInstallMessageHandler(FPrevious); }
  static inline int Warnings = 0;

 private:
  static void Count(QtMsgType type, const QMessageLogContext&, const QString&) {
    // Debug and info messages are not counted.
    if (type != QtDebugMsg && type != QtInfoMsg) ++Warnings;
  }
  QtMessageHandler FPrevious;
};

// The background under a transparent element comes from the window it lies in, once the window
// is shown: a window not shown is not painted for it, and an element outside the window gets
// no picture. Neither prints a warning.
TEST(ElementBase, CapturesTheBackgroundOnlyFromAShownWindow) {
  TestApp();
  QWidget window;
  auto e = NewElement();
  window.resize(100, 60);
  window.setAutoFillBackground(true);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Qt::cyan);
  window.setPalette(palette);
  e->setParent(&window);
  e->SetBounds(10, 10, 20, 12);
  TPaintEvents painted(window);
  TWarningCount::Warnings = 0;
  TWarningCount warnings;

  // With the window not shown, no picture is taken and no paint is forced.
  e->CaptureBackground();
  EXPECT_TRUE(e->Hintergrund.isNull());
  EXPECT_EQ(painted.Count(), 0);

  window.show();
  QApplication::processEvents();
  painted.Clear();
  // With the element hidden, the picture at (5, 5) shows the window's cyan.
  e->hide();
  e->CaptureBackground();
  EXPECT_GT(painted.Count(), 0);
  ASSERT_EQ(e->Hintergrund.size(), QSize(20, 12));
  EXPECT_EQ(e->Hintergrund.pixelColor(5, 5), QColor(Qt::cyan));

  // An element outside the window's 100 x 60 area gets a null picture, again without a warning.
  e->SetBounds(500, 500, 20, 12);
  e->CaptureBackground();
  EXPECT_TRUE(e->Hintergrund.isNull());
  EXPECT_EQ(TWarningCount::Warnings, 0);
}

TEST(ElementBase, FocusMarkIsARedTriangleAtTheCorner) {
  auto e = NewElement();
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    TCanvas canvas(&img);
    e->DrawFocusMark(canvas);
  }
  // The triangle covers (2, 2) but not the corner pixels.
  EXPECT_EQ(img.pixelColor(2, 2), QColor(255, 0, 0));
  EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(7, 7), QColor(Qt::white));
}

TEST(ElementBase, DoubleClickOpensPropertiesOnlyInEditOrWhenAdjustable) {
  auto e = NewElement();
  e->show();
  // The element itself is the top-level window that receives the input.
  TPanelInput input(e.get());
  // Neither adjustable at run time nor in edit mode: a double-click opens nothing.
  input.DoubleClick(e.get(), {5, 5});
  EXPECT_EQ(e->Dialogs, 0);
  e->ZurLaufzeitEinstellbar = true;
  input.DoubleClick(e.get(), {5, 5});
  EXPECT_EQ(e->Dialogs, 1);
  e->ZurLaufzeitEinstellbar = false;
  e->userEdit = true;
  input.DoubleClick(e.get(), {5, 5});
  EXPECT_EQ(e->Dialogs, 2);
}

TEST(ElementBase, AspectRatioRecomputesWidthFromInnerHeight) {
  auto e = NewElement();
  e->SetBorderWidth(2);
  e->SetBounds(0, 0, 50, 25);  // inner height 21
  e->Ratio = 1.5L;             // 31.5 -> 32 (half to even)
  // Width = round(inner height x ratio) + twice the border, so 21 x 1.5 = 31.5 gives 32, plus 4.
  e->ApplyAspectRatio();
  EXPECT_EQ(e->width(), 32 + 4);
  e->Ratio = 0;
  e->SetBounds(0, 0, 50, 25);
  // A ratio of 0 leaves the width at 50.
  e->ApplyAspectRatio();
  EXPECT_EQ(e->width(), 50);
}

TEST(ElementBase, FrameDialogWritesBackOnlyWhenConfirmed) {
  auto e = NewElement();
  e->Hint = "Schalter";
  e->BauteilName = "S1";
  QString suffix;
  bool confirm = false;
  // The hook stands in for the dialog: it fills in the settings and returns whether they were
  // confirmed.
  FrameDialogHook = [&](TFrameSettings& s, const QString& caption) {
    suffix = caption;
    s.Transparent = true;
    s.BevelInner = bvLowered;
    s.BorderWidth = 3;
    s.HintergrundFarbe = 0x0000AA;
    s.Color = 0x00BB00;
    return confirm;
  };
  e->EditFrame();
  // The caption suffix joins the hint and the element's name.
  EXPECT_EQ(suffix, " - Schalter S1");
  // Unconfirmed settings are not written back.
  EXPECT_FALSE(e->GetBisteTransparent());
  EXPECT_EQ(e->BorderWidth, 0);
  confirm = true;
  e->EditFrame();
  EXPECT_TRUE(e->GetBisteTransparent());
  EXPECT_EQ(e->BevelInner, bvLowered);
  EXPECT_EQ(e->BorderWidth, 3);
  EXPECT_EQ(e->HintergrundFarbe, 0x0000AAu);
  EXPECT_EQ(e->Color, 0x00BB00u);
  // The hook is global, so it is cleared for later tests.
  FrameDialogHook = nullptr;
}

TEST(ElementBase, SettingsSectionsAndHotkeys) {
  auto e = NewElement();
  e->BauteilName = "LED1";
  // The section must be exactly prefix.name: case matters, and a longer name such as LED10 does
  // not match.
  EXPECT_TRUE(e->OwnsSection("MainModul", "MainModul.LED1"));
  EXPECT_FALSE(e->OwnsSection("MainModul", "mainmodul.LED1"));  // exact comparison
  EXPECT_FALSE(e->OwnsSection("MainModul", "MainModul.LED10"));

  int pressed = 0, released = 0;
  e->Hotkeys[1]->Taste = 'B';
  e->Hotkeys[1]->OnDruecken = [&](THotkey*) { ++pressed; };
  e->Hotkeys[1]->OnLoslassen = [&](THotkey*) { ++released; };
  e->HotkeyDown('B', 0);
  // The release is matched by key alone, even though Shift is now held.
  e->HotkeyUp('B', ssShift);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 1);
}

TEST(ElementBase, NumberTextUsesADecimalPointOnAnyLocale) {
  struct Case {
    Extended value;
    const char* text;
  };
  // Large values switch to exponent form with eight significant digits.
  const Case cases[] = {{1.5L, "1.5"}, {-0.25L, "-0.25"}, {123456789.0L, "1.2345679E0008"},
                        {0, "0"}};
  for (const char* locale : {"de_DE.UTF-8", "C"}) {
    // Both the Qt default locale and the C locale are switched, so neither can bring in a decimal
    // comma.
    QLocale::setDefault(QLocale(QString::fromLatin1(locale).left(5)));
    std::setlocale(LC_ALL, locale);
    for (const Case& c : cases) EXPECT_EQ(TFP_Element::FloatToDotStr(c.value), c.text);
    // A comma is read as a decimal point. A leading space, an exponent and trailing letters are
    // accepted. Text that is not a number, and "inf", give 0.
    EXPECT_EQ(TFP_Element::DotStrToFloat("2,5"), 2.5L);
    EXPECT_EQ(TFP_Element::DotStrToFloat(" -1.25e2"), -125.0L);
    EXPECT_EQ(TFP_Element::DotStrToFloat("3.5V"), 3.5L);
    EXPECT_EQ(TFP_Element::DotStrToFloat("abc"), 0.0L);
    EXPECT_EQ(TFP_Element::DotStrToFloat("inf"), 0.0L);
  }
  // The locales are restored for later tests.
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_ALL, "C");
}

TEST(ElementRegistry, CreatesByNameAndRejectsUnknownNames) {
  TestApp();
  RegisterElementClass<TTwoKeyElement>("TTwoKeyElement");
  auto e = CreateElement("TTwoKeyElement");
  // CreateElement runs Create, which the two hotkeys show.
  EXPECT_EQ(e->Hotkeys.size(), 2u);  // Create() has run
  EXPECT_EQ(ElementClassName(*e), "TTwoKeyElement");
  // With Language 1 the error text is in English.
  Language = 1;
  try {
    CreateElement("TNoSuchThing");
    ADD_FAILURE() << "no exception";
  } catch (const EClassNotFound& error) {
    EXPECT_STREQ(error.what(), "Class TNoSuchThing not found");
  }
  // Language is global and is reset for later tests.
  Language = 0;
}

}  // namespace

namespace {

// A display as later ones look: its setter stores the value and asks for a repaint.
class TValueElement : public TFP_Element {
 public:
  void SetValue(int v) {
    Value = v;
    // update only schedules a repaint, so the value appears at the next paint.
    update();
  }
  int Value = 0;
  int Painted = -1;  // the value the last paint drew
  int Paints = 0;

 protected:
  // Remembers which value the paint drew and counts the paints.
  void Paint(TCanvas& canvas) override {
    TFP_Element::Paint(canvas);
    Painted = Value;
    ++Paints;
  }
};

}  // namespace

TEST(ElementBase, ValuesSetWhileThePanelIsHiddenShowWhenItIsShown) {
  TestApp();
  QWidget panel;
  auto* e = new TValueElement;
  e->Create();
  e->setParent(&panel);
  e->SetBounds(0, 0, 20, 12);
  e->show();  // shown within its panel, as the design does; the panel itself is closed
  e->SetValue(1);
  QCoreApplication::processEvents();
  // While its panel is closed, the element is not painted.
  EXPECT_EQ(e->Paints, 0);

  panel.show();
  QCoreApplication::processEvents();
  // Showing the panel paints the value set while it was closed.
  EXPECT_EQ(e->Painted, 1);

  e->SetValue(2);
  QCoreApplication::processEvents();
  EXPECT_EQ(e->Painted, 2);

  panel.hide();
  const int paints = e->Paints;
  e->SetValue(3);
  QCoreApplication::processEvents();
  // A hidden panel takes no paints, even after the value changes.
  EXPECT_EQ(e->Paints, paints);
  panel.show();
  QCoreApplication::processEvents();
  // The value set while the panel was hidden shows once it is shown again.
  EXPECT_EQ(e->Painted, 3);

  // Hidden on its own within a shown panel, then shown again.
  e->hide();
  e->SetValue(4);
  e->show();
  QCoreApplication::processEvents();
  // Showing the element again paints the value set while it was hidden.
  EXPECT_EQ(e->Painted, 4);
}
