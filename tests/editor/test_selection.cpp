/*
 * Drives a sheet through mouse events and direct calls to check selection by click, Shift and
 * band, grid-snapped dragging, wire rejoining and elastic wires, copy and paste, deletion with
 * renumbering, stacking order, configuring several objects through the shared property dialog,
 * placing from the palette, pin inversion, mirroring, zooming, and the TSelector and TTempline
 * overlays. Every test works on one sheet held by a TSheetHost, with an in-memory stream as its
 * clipboard. Place adds a component, moves it, attaches its pin stubs and renumbers its class.
 * Dialogs and message boxes are answered by a WhenModal handler or a TDialogScript, and either
 * must be set up before the call or event that opens them.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <vector>

#include "core/globals.h"
#include "core/property_dialog.h"
#include "editor/labels.h"
#include "editor/overlay.h"
#include "editor/segment.h"
#include "editor/sheet_hooks.h"
#include "editor/sheet.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/editor/sheet_fixtures.h"
#include "tests/support/dialog_script.h"

namespace {

// A component with a setting of its own in its record, edited in its dialog together with
// its number of inputs.
class TTestDelay : public TTestPart {
 public:
  TTestDelay() : TTestPart(1, 1, "D", "Delay") {}
  // Time and a local copy of InputCount go into the shared dialog; the new count is applied only
  // when exec returns 1.
  int32_t EditProperties() override {
    int32_t inputs = InputCount;
    Default_Dlg->setWindowTitle(GetUserText());
    Default_Dlg->Props->AddSpinProp(QStringLiteral("Zeit"), Time, 60, 1000, 0);
    Default_Dlg->Props->AddSpinProp(QStringLiteral("Eingänge"), inputs, 60, 8, 0);
    const int32_t result = Default_Dlg->exec();
    if (result == 1) SetInputCount(inputs);
    return result;
  }
  // Time follows the base record and is read back in the same order, so copying a record from one
  // object to another carries it along.
  void WriteData(TStream& stream, TWriter& writer) override {
    TGrundBT::WriteData(stream, writer);
    writer.WriteInteger(Time);
  }
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override {
    TGrundBT::ReadData(stream, reader, fileVersion);
    Time = reader.ReadInteger();
  }
  int32_t Time = 10;
};

// A device component without pins, as a hardware board is.
class TTestDevice : public TTestDelay, public IHardwareComponent {
 public:
  // Both pin counts are set to zero after creation, so the device has no stubs.
  void Create() override {
    TTestDelay::Create();
    SetInputCount(0);
    SetOutputCount(0);
  }
  void SetWaitCallback(std::function<void()>) override {}
  void LocateDevice() override {}
  // Counts FreeDevice calls, so tests can tell which devices were released.
  void FreeDevice() override { ++Freed; }
  void RunEnded() override {}
  void NoteSettings() override {}
  bool RestartIfChanged() override { return false; }
  int Freed = 0;
};

// Sets the two spin rows of a TTestDelay dialog and presses OK.
void SetDelayRows(TDefault_Dlg* d, int time, int inputs) {
  // Row 0 is the time and row 1 the input count, in the order EditProperties adds them.
  static_cast<TSpinProp*>(d->Props->Props.at(0).get())->Ed()->Spin->setValue(time);
  static_cast<TSpinProp*>(d->Props->Props.at(1).get())->Ed()->Spin->setValue(inputs);
  d->OKBtn->click();
}

// Every stub of the component lies at its pin's end, one per pin.
void ExpectStubsAtPins(TPlatine& sheet, TIOBauteil* c) {
  // Stubs are the segments owned by c: one per pin, and each must start at its pin.
  int stubs = 0;
  for (auto& o : sheet.Objects)
    if (auto* st = dynamic_cast<TSegment*>(o.get()); st && st->Owner == c) ++stubs;
  EXPECT_EQ(stubs, c->InputCount + c->OutputCount);
  for (TPinList* pins : {&c->Inputs, &c->Outputs})
    for (TBauteilPin& pin : *pins) {
      ASSERT_NE(pin.Segment(), nullptr);
      EXPECT_EQ(pin.Segment()->P1, (TPoint{pin.X(), pin.Y()}));
    }
}

class Selection : public ::testing::Test {
 protected:
  // Class registration and the shared dialog are set up once for the whole suite.
  static void SetUpTestSuite() {
    RegisterSheetTestClasses();
    RegisterBauteilClass<TTestDelay>(QStringLiteral("TTestDelay"));
    RegisterBauteilClass<TTestDevice>(QStringLiteral("TTestDevice"));
    SharedPropertyDialog();
  }
  void SetUp() override {
    Language = 0;
    // Copy and paste work on this member stream, which tests can inspect and paste from directly.
    s.ClipboardStream = &clipboard;
  }

  template <class T = TTestGate>
  T* Place(int32_t x, int32_t y, const char* cls = "TTestGate") {
    // Moving by the difference keeps body and pins together; RenumberClass uses the dynamic type,
    // and the final deselect leaves each test with nothing selected.
    auto* c = static_cast<T*>(s.AddObject(CreateBauteil(cls)));
    c->MoveBy({x - c->X, y - c->Y});
    s.AttachPinWires(c);
    s.RenumberClass(typeid(*c));
    s.SelectAll(false);
    return c;
  }
  static QPoint Centre(TIOBauteil* c) {
    return QPoint((c->BodyRect.Left + c->BodyRect.Right) / 2,
                  (c->BodyRect.Top + c->BodyRect.Bottom) / 2);
  }

  TSheetHost host;
  TPlatine& s = *host.Sheet;
  TMemoryStream clipboard;
};

TEST_F(Selection, ClickSelectsTheTopmostAndShiftToggles) {
  TTestGate* a = Place(300, 300);
  TTestGate* b = Place(340, 300);  // overlaps a, later in the list
  // The point 30 right of a's centre lies where both gates overlap; b, later in the list, is on
  // top and wins.
  MouseClick(&s, Qt::LeftButton, Centre(a) + QPoint(30, 0));
  EXPECT_FALSE(a->Selected);
  EXPECT_TRUE(b->Selected);
  TTestGate* c = Place(1000, 300);
  // b stays selected through both Shift clicks on c, which turn c on and then off.
  s.SelectComponent(b, true);
  MouseClick(&s, Qt::LeftButton, Centre(c), Qt::ShiftModifier);
  EXPECT_TRUE(b->Selected);
  EXPECT_TRUE(c->Selected);
  MouseClick(&s, Qt::LeftButton, Centre(c), Qt::ShiftModifier);
  EXPECT_FALSE(c->Selected);
  EXPECT_FALSE(s.Dragging);
  // Shift on empty space keeps the selection and starts a band.
  MousePress(&s, Qt::LeftButton, QPoint(700, 500), Qt::ShiftModifier);
  EXPECT_TRUE(b->Selected);
  ASSERT_TRUE(s.Selector);
  MouseMove(&s, QPoint(1200, 20), Qt::LeftButton);  // Shift here would make it square
  MouseRelease(&s, Qt::LeftButton, QPoint(1200, 20));
  EXPECT_TRUE(c->Selected);  // the band reached it
  EXPECT_TRUE(b->Selected);
  EXPECT_FALSE(s.Selector);
}

TEST_F(Selection, DragSnapsToTheGridHalvesToEven) {
  // Pairs of mouse offset and expected move on a 20-unit grid: 7 gives 0, 11 gives 20, 10 is a
  // half and rounds to an even 0, 30 is 1.5 steps and rounds to 40, and -31 gives -40.
  const std::vector<std::pair<int, int>> cases = {{7, 0}, {11, 20}, {10, 0}, {30, 40}, {-31, -40}};
  for (auto [mouse, moved] : cases) {
    SCOPED_TRACE(mouse);
    TTestGate* g = Place(400, 400);
    const QPoint start = Centre(g);
    MousePress(&s, Qt::LeftButton, start);
    MouseMove(&s, start + QPoint(mouse, 0), Qt::LeftButton);
    MouseRelease(&s, Qt::LeftButton, start + QPoint(mouse, 0));
    EXPECT_EQ(g->X, 400 + moved);
    EXPECT_EQ(g->Inputs[0].Segment()->P1.X, g->Inputs[0].X());  // stubs move along
    // Clearing the sheet lets each case start with one fresh gate.
    s.SelectAll(true);
    s.DeleteSelection();
  }
}

TEST_F(Selection, MovingAwayFromWiresUnmarksPinsAndRejoinsWires) {
  TTestGate* g = Place(400, 400);
  const TPoint out{g->Outputs[0].X(), g->Outputs[0].Y()};
  // Two wires meet at the output pin; once the gate moves away they are expected to join into one
  // wire from top to bottom.
  s.AddWire({out.X, out.Y - 200}, out);
  s.AddWire(out, {out.X, out.Y + 200});
  ASSERT_TRUE(g->Outputs[0].Connected());
  MousePress(&s, Qt::LeftButton, Centre(g));
  MouseMove(&s, Centre(g) + QPoint(-200, 0), Qt::LeftButton);
  MouseRelease(&s, Qt::LeftButton, Centre(g) + QPoint(-200, 0));
  EXPECT_FALSE(g->Outputs[0].Connected());
  int wires = 0;
  for (auto& o : s.Objects)
    if (auto* w = dynamic_cast<TSegment*>(o.get()); w && !w->Owner) {
      ++wires;
      EXPECT_EQ(w->P1, (TPoint{out.X, out.Y - 200}));
      EXPECT_EQ(w->P2, (TPoint{out.X, out.Y + 200}));
    }
  EXPECT_EQ(wires, 1);
}

TEST_F(Selection, ElasticWireFollowsAMovedWire) {
  // An L of two wires with its corner at (300, 100); the press lands in the middle of the vertical
  // one.
  s.AddWire({100, 100}, {300, 100});
  s.AddWire({300, 100}, {300, 300});
  s.SelectAll(false);
  TSegment* vertical = nullptr;
  for (auto& o : s.Objects)
    if (auto* w = dynamic_cast<TSegment*>(o.get()); w && w->IsVertical()) vertical = w;
  ASSERT_NE(vertical, nullptr);
  MousePress(&s, Qt::LeftButton, QPoint(300, 200));
  EXPECT_TRUE(RubberBandActive);
  MouseMove(&s, QPoint(400, 200), Qt::LeftButton);
  MouseRelease(&s, Qt::LeftButton, QPoint(400, 200));
  // The corner point is bridged by a new wire from the old place to the moved end.
  int wires = 0;
  bool bridge = false;
  for (auto& o : s.Objects)
    if (auto* w = dynamic_cast<TSegment*>(o.get()); w && !w->Owner) {
      ++wires;
      bridge |= w->P1 == (TPoint{100, 100}) && w->P2 == (TPoint{400, 100});
    }
  EXPECT_TRUE(bridge);
  // Two free wires remain: the moved vertical one and the bridge.
  EXPECT_EQ(wires, 2);
  EXPECT_FALSE(RubberBandActive);
}

TEST_F(Selection, CopyPasteTwiceGivesTwoBlocksAndRightClickDiscards) {
  TTestGate* g = Place(400, 400);
  s.SelectComponent(g, true);
  s.CopySelection();
  ASSERT_TRUE(s.HasClipboardData());
  // Each paste enters placing mode with the clipboard rewound for the next paste; a second paste
  // while placing is ignored, and the click places the block.
  for (int round = 0; round < 2; ++round) {
    s.PasteFromStream(clipboard, CurrentFormatVersion);
    EXPECT_EQ(s.EditMode, 3);
    EXPECT_EQ(clipboard.Position(), 0);
    s.PasteFromStream(clipboard, CurrentFormatVersion);  // ignored while placing
    MouseMove(&s, QPoint(600 + 200 * round, 100));
    MouseClick(&s, Qt::LeftButton, QPoint(600 + 200 * round, 100));
    EXPECT_EQ(s.EditMode, 1);
  }
  // The original and two copies, numbered 1 to 3 in list order.
  EXPECT_EQ(Count<TTestGate>(s), 3);
  EXPECT_NE(Find<TTestGate>(s, 1)->X, Find<TTestGate>(s, 2)->X);
  std::vector<int> numbers;
  for (auto& o : s.Objects)
    if (auto* t = dynamic_cast<TTestGate*>(o.get())) numbers.push_back(t->Number);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));

  s.PasteFromStream(clipboard, CurrentFormatVersion);
  // A right click discards the third pasted block; 9 segments remain, three stubs for each of
  // three gates with two inputs and one output.
  MouseClick(&s, Qt::RightButton, QPoint(100, 100));
  EXPECT_EQ(Count<TTestGate>(s), 3);
  EXPECT_EQ(Count<TSegment>(s), 9);
}

TEST_F(Selection, DeleteRenumbersAndStackingOrder) {
  TTestGate* a = Place(200, 200);
  TTestGate* b = Place(600, 200);
  TTestGate* c = Place(1000, 200);
  s.SelectComponent(b, true);
  // Deleting b renumbers c from 3 to 2, and b's three stubs go with it, leaving 6.
  s.DeleteSelection();
  EXPECT_EQ(a->Number, 1);
  EXPECT_EQ(c->Number, 2);
  EXPECT_EQ(Count<TSegment>(s), 6);

  s.SelectAll(false);
  s.SelectComponent(a, true);
  s.SelectComponent(c, true);
  // Stubs are deselected so that only a and c change place.
  for (auto& o : s.Objects)
    if (dynamic_cast<TSegment*>(o.get())) o->SetSelected(false);
  s.SendSelectionToBack();
  EXPECT_EQ(s.Objects[0].get(), c);
  EXPECT_EQ(s.Objects[1].get(), a);
  s.BringSelectionToFront();
  EXPECT_EQ(s.Objects[s.Objects.size() - 2].get(), c);
  EXPECT_EQ(s.Objects.back().get(), a);
}

TEST_F(Selection, ButtonDownAfterADoubleClickDoesNothing) {
  TTestGate* g = Place(400, 400);
  TTestGate* other = Place(1000, 400);
  s.SelectComponent(g, true);
  // With nothing to configure, the double click on other only selects it.
  g->Editable = false;  // nothing to configure: the double click only selects
  MouseDoubleClick(&s, Centre(other));
  EXPECT_TRUE(other->Selected);
  other->Editable = false;
  // IgnoreNextDown swallows the next press: g is not selected, and the flag is cleared.
  s.IgnoreNextDown = true;
  MouseClick(&s, Qt::LeftButton, Centre(g));
  EXPECT_FALSE(g->Selected);
  EXPECT_FALSE(s.IgnoreNextDown);
}

TEST_F(Selection, ZoomToRectWithATinyBandZoomsInAtTheClick) {
  // Mode 0 zooms; a band of 3 by 10 counts as a click and zooms in by 1.4, capped at MaxZoom.
  s.EditMode = 0;
  const double before = s.Zoom();
  MousePress(&s, Qt::LeftButton, QPoint(300, 300));
  MouseMove(&s, QPoint(303, 310), Qt::LeftButton);
  MouseRelease(&s, Qt::LeftButton, QPoint(303, 310));
  EXPECT_DOUBLE_EQ(s.Zoom(), std::min(before * 1.4, TPlatine::MaxZoom));
}

TEST_F(Selection, ConfiguringSeveralLikeObjectsByDoubleClickCopiesAllButThePosition) {
  auto* a = Place<TTestDelay>(300, 300, "TTestDelay");
  auto* b = Place<TTestDelay>(1000, 300, "TTestDelay");
  auto* c = Place<TTestDelay>(1000, 900, "TTestDelay");
  a->SetUserText("Motor");
  a->Outputs[0].Inverted = true;
  s.SelectComponent(a, true);
  // a and b are selected; after editing a and answering Yes, b gets time, inputs, user text and
  // inversion but keeps its position, while c keeps its own values.
  s.SelectComponent(b, true);  // c stays unselected
  ASSERT_TRUE(s.HasSingleSelection());
  TDialogScript script;
  script.ExpectMessage("Sämtliche Eigenschaften für gewählte Objekte übernehmen?", IDYES);
  // The handler is installed before the double click; it sets time 250 and three inputs, then
  // presses OK.
  auto shown = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) { SetDelayRows(d, 250, 3); });
  MouseDoubleClick(&s, Centre(a));
  EXPECT_TRUE(*shown);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].Caption, "Eigenschaften");
  EXPECT_EQ(script.Shown()[0].Buttons, TMsgButtons::YesNo);
  EXPECT_EQ(a->Time, 250);
  EXPECT_EQ(b->Time, 250);
  EXPECT_EQ(b->InputCount, 3);
  EXPECT_EQ(b->GetUserText(), "Motor");
  EXPECT_TRUE(b->Outputs[0].Inverted);
  EXPECT_EQ(b->X, 1000);
  EXPECT_EQ(b->Y, 300);
  EXPECT_EQ(b->BodyRect.Left, 1000);  // laid out at its own place
  ExpectStubsAtPins(s, a);
  ExpectStubsAtPins(s, b);
  EXPECT_EQ(c->Time, 10);
  EXPECT_EQ(c->InputCount, 1);
}

TEST_F(Selection, ConfiguringCopiesOnlyIntoLaterObjectsOfTheSameClass) {
  struct Case {
    const char* name;
    int answer;      // 0: no question expected
    bool dialogOk;
    bool copied;
  };
  const std::vector<Case> cases = {
      {"Yes copies", IDYES, true, true},
      {"No keeps the others", IDNO, true, false},
      {"a cancelled dialog asks nothing", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.SelectAll(true);
    s.DeleteSelection();
    // before shares the class but stays unselected; jump, text and device are of other classes;
    // later shares the class and is selected.
    auto* before = Place<TTestDelay>(300, 1500, "TTestDelay");
    auto* first = Place<TTestDelay>(300, 300, "TTestDelay");
    auto* jump = Place<TBTJump>(700, 300, "TBTJump");
    auto* text = static_cast<TText*>(s.AddObject(CreateBauteil("TText")));
    text->X = 1200;
    auto* device = Place<TTestDevice>(1000, 900, "TTestDevice");
    auto* later = Place<TTestDelay>(1000, 300, "TTestDelay");
    s.SelectAll(true);
    s.SelectComponent(before, false);
    // first goes to the front: the unselected one of its class now lies after it.
    std::swap(s.Objects[0], s.Objects[s.IndexOf(first)]);
    TDialogScript script;
    if (c.answer) script.ExpectMessage("übernehmen", c.answer);
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
      // Button1 ends the dialog without OK, and then no question may follow.
      if (c.dialogOk) SetDelayRows(d, 77, 2);
      else d->Button1->click();
    });
    s.ConfigureSelection();
    EXPECT_TRUE(*shown);
    EXPECT_EQ(later->Time, c.copied ? 77 : 10);
    EXPECT_EQ(later->InputCount, c.copied ? 2 : 1);
    EXPECT_EQ(later->X, 1000);
    EXPECT_EQ(before->Time, 10);
    // Other classes keep their own records, a device included.
    EXPECT_EQ(device->Time, 10);
    EXPECT_EQ(device->Freed, 0);
    EXPECT_EQ(jump->GetUserText(), "Sprung");
    EXPECT_EQ(jump->InputCount, 1);
    EXPECT_EQ(text->Text, "Text");
    EXPECT_EQ(text->X, 1200);
    ExpectStubsAtPins(s, later);
  }
}

TEST_F(Selection, ConfiguringDevicesGivesEachANewDevice) {
  auto* a = Place<TTestDevice>(300, 300, "TTestDevice");
  auto* b = Place<TTestDevice>(1000, 300, "TTestDevice");
  s.SelectAll(true);
  TDialogScript script;
  script.ExpectMessage("übernehmen", IDYES);
  // Zero inputs match the device's pin count; of the two devices, only b is expected to be freed
  // once.
  WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) { SetDelayRows(d, 5, 0); });
  s.ConfigureSelection();
  EXPECT_EQ(a->Freed, 0);
  EXPECT_EQ(b->Freed, 1);
  EXPECT_EQ(b->Time, 5);
}

TEST_F(Selection, PlacingFromThePaletteDropsWhereTheMouseIsAndConfiguresDevices) {
  for (const char* cls : {"TTestDelay", "TTestDevice"}) {
    SCOPED_TRACE(cls);
    const bool device = QString(cls) == "TTestDevice";
    s.SelectAll(true);
    s.DeleteSelection();
    // The palette's one-object stream.
    TPlatine palette;
    palette.AddObject(CreateBauteil(cls));
    TMemoryStream entry;
    {
      TWriter writer(entry);
      // The inner scope ends the writer before the stream is pasted.
      palette.WriteCircuit(entry, writer, false);
    }
    s.ConfigureAfterDrop = true;
    s.PasteFromStream(entry, CurrentFormatVersion);
    EXPECT_EQ(s.EditMode, 3);
    // CursorNumber is 4 while the block hangs at the mouse and 0 after placing.
    EXPECT_EQ(s.CursorNumber, 4);
    EXPECT_FALSE(s.AutoScroll);  // a palette block does not scroll the sheet
    auto* placed = Find<TTestDelay>(s);
    ASSERT_NE(placed, nullptr);
    MouseMove(&s, QPoint(1500, 1000));
    const TRect b = placed->GetBounds();
    EXPECT_NEAR((b.Left + b.Right) / 2, 1500, 10);  // the block's centre follows the mouse
    EXPECT_NEAR((b.Top + b.Bottom) / 2, 1000, 10);
    auto shown = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) { SetDelayRows(d, 42, 0); });
    MouseClick(&s, Qt::LeftButton, QPoint(1500, 1000));
    EXPECT_EQ(s.EditMode, 1);
    EXPECT_EQ(s.CursorNumber, 0);
    EXPECT_FALSE(s.ConfigureAfterDrop);
    EXPECT_FALSE(s.Dragging);
    // For a component that is not a device, the wait is long enough to catch a dialog opened late.
    if (!device) QTest::qWait(2100);  // long enough for a dialog that should not open
    EXPECT_EQ(*shown, device);
    EXPECT_EQ(placed->Time, device ? 42 : 10);
    ExpectStubsAtPins(s, placed);
  }
}

TEST_F(Selection, ClickOnAPinJointTogglesItsInversion) {
  TTestGate* g = Place(400, 400);
  const TBauteilPin& in = g->Inputs[1];
  // A click just inside the body at pin 1 toggles its inversion without selecting the gate; the
  // second click, just outside, toggles it back and leaves pin 0 alone.
  MouseClick(&s, Qt::LeftButton, QPoint(g->BodyRect.Left + 4, in.Y() - 3));
  EXPECT_TRUE(g->Inputs[1].Inverted);
  EXPECT_FALSE(g->Selected);
  MouseClick(&s, Qt::LeftButton, QPoint(g->BodyRect.Left - 5, in.Y() + 5));
  EXPECT_FALSE(g->Inputs[1].Inverted);
  EXPECT_FALSE(g->Inputs[0].Inverted);
}

TEST_F(Selection, MirroringTurnsTheFirstSelectedComponentAndReconnectsItsStubs) {
  TTestGate* g = Place(400, 400);
  TTestGate* other = Place(1000, 400);
  const TPoint out{g->Outputs[0].X(), g->Outputs[0].Y()};
  s.AddWire(out, {out.X + 200, out.Y});
  ASSERT_TRUE(g->Outputs[0].Connected());
  s.SelectComponent(g, true);
  s.SelectComponent(other, true);
  // Only g, the first selected, turns; its output moves to the left and off its wire, and turning
  // back puts it on the wire again.
  s.ToggleMirror();
  EXPECT_TRUE(g->Mirrored);
  EXPECT_FALSE(other->Mirrored);
  EXPECT_LT(g->Outputs[0].X(), g->BodyRect.Left);  // outputs on the left now
  EXPECT_FALSE(g->Outputs[0].Connected());
  ExpectStubsAtPins(s, g);
  s.ToggleMirror();
  EXPECT_FALSE(g->Mirrored);
  EXPECT_TRUE(g->Outputs[0].Connected());  // back on its wire
  ExpectStubsAtPins(s, g);
}

TEST_F(Selection, ZoomToBoardAndToComponents) {
  int changes = 0;
  s.OnChange = [&](TPlatine*) { ++changes; };
  struct BoardCase {
    QSize host;
    double zoom;
  };
  // The zoom is min(width, height) x 15 / 20000, at least 0.5: 600 gives 0.45, raised to 0.5, and
  // 1600 gives 1.2; each call resets scrolling and reports one change.
  for (auto [size, zoom] : {BoardCase{{800, 600}, 0.5}, BoardCase{{2000, 1600}, 1.2}}) {
    host.Host.resize(size);
    s.ScrollX = s.ScrollY = 7;
    s.ZoomToBoard();
    EXPECT_DOUBLE_EQ(s.Zoom(), zoom);  // min(width, height) x 15 / 20000, at least 0.5
    EXPECT_EQ(s.ScrollX, 0);
    EXPECT_EQ(s.ScrollY, 0);
  }
  EXPECT_EQ(changes, 2);

  host.Host.resize(800, 600);
  s.SetZoom(254.0 / 16);  // one unit per pixel
  s.ZoomToComponents(false);  // nothing on the sheet: nothing happens
  EXPECT_EQ(changes, 2);
  TTestGate* a = Place(5000, 5000);
  Place(15000, 10000);
  s.ZoomToComponents(true);  // nothing selected
  EXPECT_EQ(changes, 2);
  s.ZoomToComponents(false);
  EXPECT_EQ(changes, 3);
  // Bounds (4932, 4992) to (15168, 10128): the width decides.
  EXPECT_DOUBLE_EQ(s.Zoom(), (800 - 30.0) / 10236 * (254.0 / 16));
  const TPoint centre = s.ToDevice(TPoint{10050, 7560});
  EXPECT_NEAR(centre.X - s.ScrollX, 400, 1);
  EXPECT_NEAR(centre.Y - s.ScrollY, 300, 1);
  // Only the selection: one gate fills the view up to the largest zoom.
  s.SelectComponent(a, true);
  s.ZoomToComponents(true);
  EXPECT_DOUBLE_EQ(s.Zoom(), TPlatine::MaxZoom);
}

TEST_F(Selection, WheelZoomsAtTheCursorAndKeepsThePointUnderIt) {
  // The host scrolls the sheet as the main window does on OnChange.
  s.OnChange = [](TPlatine* sheet) { sheet->move(-sheet->ScrollX, -sheet->ScrollY); };
  const double start = s.Zoom();
  struct Case {
    int delta;
    double factor;
  };
  // One wheel step of 120 zooms by 1.1 either way; the point under the mouse moves to the view's
  // middle, and the cursor follows it.
  for (auto [delta, factor] : {Case{120, 1.1}, Case{-120, 1 / 1.1}}) {
    const QPoint at = QPoint(3000, 2000);
    s.SetZoom(start);
    s.move(0, 0);
    const TPoint logical = s.ToLogical(TPoint{at.x(), at.y()});
    QWheelEvent wheel(QPointF(at), QPointF(s.mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&s, &wheel);
    EXPECT_DOUBLE_EQ(s.Zoom(), start * factor);
    // The point is now in the middle of the view, and the mouse cursor on it.
    const TPoint d = s.ToDevice(logical);
    EXPECT_NEAR(d.X - s.ScrollX, 400, 1);
    EXPECT_NEAR(d.Y - s.ScrollY, 300, 1);
    const QPoint cursor = host.Host.mapFromGlobal(QCursor::pos());
    EXPECT_NEAR(cursor.x(), 400, 1);
    EXPECT_NEAR(cursor.y(), 300, 1);
  }
}

TEST_F(Selection, CopyPutsAnUnselectedPictureOfTheSelectionOnTheClipboard) {
  TTestGate* g = Place(400, 400);
  Place(2000, 2000);
  s.SelectComponent(g, true);
  QApplication::clipboard()->clear();
  s.CopySelection();
  const QImage picture = QApplication::clipboard()->image();
  ASSERT_FALSE(picture.isNull());
  // 0.2 mm per unit at 96 dpi: the gate's bounds of 236 x 136 units.
  EXPECT_EQ(picture.width(), 236 * 192 / 254 + 1);
  EXPECT_EQ(picture.height(), 136 * 192 / 254 + 1);
  int drawn = 0, red = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
      if (c != Qt::white) ++drawn;
    }
  EXPECT_GT(drawn, 1000);  // the body, its pins and its name
  // No strongly red pixel may appear, though the gate stays selected on the sheet.
  EXPECT_EQ(red, 0);
  EXPECT_TRUE(g->Selected);  // still selected after painting
}

TEST_F(Selection, RubberBandSquareAndCentred) {
  struct Case {
    const char* name;
    bool square, centred;
    TPoint to;
    TRect rect;
  };
  const TPoint o{100, 100};
  // Centred makes the origin the middle: a drag to (130, 110) spans 70 to 130 by 90 to 110; square
  // makes 30 by 10 into 30 by 30 toward the lower right.
  const std::vector<Case> cases = {
      {"plain", false, false, {130, 110}, {100, 100, 130, 110}},
      {"square lower right", true, false, {130, 110}, {100, 100, 130, 130}},
      {"square upper left", true, false, {70, 90}, {100, 100, 90, 90}},
      {"centred", false, true, {130, 110}, {70, 90, 130, 110}},
      {"square and centred", true, true, {130, 110}, {70, 70, 130, 130}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSelector band;
    std::vector<TRect> repaints;
    band.Repaint = [&](const TRect& r) { repaints.push_back(r); };
    // A drag before Start draws nothing.
    band.DragTo(c.to);  // not started: nothing
    band.Start(o);
    band.Square = c.square;
    band.Centred = c.centred;
    band.DragTo(c.to);
    EXPECT_EQ(band.Rect, c.rect);
    EXPECT_EQ(band.LastDrawn, c.rect);
    // The first drag draws only the new frame; Stop erases it, a second repaint.
    EXPECT_EQ(repaints.size(), 1u);  // nothing drawn before: only the new frame
    band.Stop();
    EXPECT_FALSE(band.Active);
    EXPECT_EQ(repaints.size(), 2u);
  }
  TSelector idle;
  int repaints = 0;
  idle.Repaint = [&](const TRect&) { ++repaints; };
  idle.Start(o);
  idle.Stop();  // never drawn, nothing to erase
  EXPECT_EQ(repaints, 0);

  TTempline line;
  line.Repaint = [&](const TRect&) { ++repaints; };
  // Showing twice repaints once, and hiding twice once more.
  line.Show();
  line.Show();
  EXPECT_EQ(repaints, 1);
  line.Hide();
  line.Hide();
  EXPECT_EQ(repaints, 2);
}

TEST_F(Selection, ShiftAndCtrlShapeTheSelectingBand) {
  struct Case {
    const char* name;
    Qt::KeyboardModifiers mods;
    QPoint target;  // where the gate to catch stands
  };
  const std::vector<Case> cases = {
      {"Ctrl reaches the other side of the origin", Qt::ControlModifier, {600, 1000}},
      {"Shift reaches below the mouse", Qt::ShiftModifier, {1300, 1300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.SelectAll(true);
    s.DeleteSelection();
    TTestGate* g = Place(c.target.x(), c.target.y());
    // The band runs from (1000, 1000) to (1300, 1050), which misses each gate without a modifier;
    // the modifier on the last move and release must reach it.
    MousePress(&s, Qt::LeftButton, QPoint(1000, 1000));
    MouseMove(&s, QPoint(1300, 1050), Qt::LeftButton);  // without modifiers: misses the gate
    EXPECT_FALSE(s.Selector->Square || s.Selector->Centred);
    MouseMove(&s, QPoint(1300, 1050), Qt::LeftButton, c.mods);
    MouseRelease(&s, Qt::LeftButton, QPoint(1300, 1050), c.mods);
    EXPECT_TRUE(g->Selected);
  }
}

TEST_F(Selection, RightClickInZoomModeZoomsOutAroundThePoint) {
  int changes = 0;
  s.OnChange = [&](TPlatine*) { ++changes; };
  s.EditMode = 0;
  const double before = s.Zoom();
  // In mode 0 a right click zooms out by 1.4, reports one change, centres the clicked point at
  // (400, 300) and stays in mode 0.
  MouseClick(&s, Qt::RightButton, QPoint(5000, 4000));
  EXPECT_DOUBLE_EQ(s.Zoom(), before / 1.4);
  EXPECT_EQ(changes, 1);
  const TPoint d = s.ToDevice(TPoint{5000, 4000});
  EXPECT_NEAR(d.X - s.ScrollX, 400, 1);
  EXPECT_NEAR(d.Y - s.ScrollY, 300, 1);
  EXPECT_EQ(s.EditMode, 0);
}

}  // namespace
