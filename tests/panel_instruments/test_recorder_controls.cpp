/*
 * Tests the TFPGraf recorder through its control strip, popup menu, hotkeys, file dialogs, binary
 * record, ini settings and property dialog. Each test builds a fresh, shown recorder with
 * ControlsRecorder. Calls hooks the record, play and stop callbacks where the test counts them,
 * and Ramp fills channel 0 before the test acts. Message boxes and modal dialogs are answered by a
 * TDialogScript or WhenModal set up before the call that opens them. Record tests write with
 * Record, read back with ReadRecord and write again, so a field the writer and reader disagree on
 * shows up as the first differing byte.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "core/real48.h"
#include "core/stream.h"
#include "panel_instruments/recorder.h"
#include "platform/ini_file.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/panel_instruments/instrument_fixtures.h"
#include "tests/support/dialog_script.h"

namespace {

// Leaves 320 pixels between the two frame edges, then shows the recorder and runs pending events
// so the strip's layout is settled before tests read button positions or heights.
std::unique_ptr<TFPGraf> ControlsRecorder() {
  auto r = NewInstrument<TFPGraf>("TFPGraf");
  r->resize(320 + 2 * r->FrameWidth(), 240);
  r->show();
  QApplication::processEvents();
  return r;
}

// Counts the recorder's callbacks.
struct Calls {
  int rec = 0, play = 0, stop = 0;
  // The lambdas capture this, so a Calls object must stay where it was built while the recorder
  // can still fire them; a copy would count nothing.
  explicit Calls(TFPGraf& r) {
    r.OnAufnahme = [this](TFPGraf&) { ++rec; };
    r.OnWiedergabe = [this](TFPGraf&) { ++play; };
    r.OnStop = [this](TFPGraf&) { ++stop; };
  }
};

// Appends n points at times 0, SampleTime, ... with values 0 to n-1; for n = 50 the last point
// lies at 49 * SampleTime with value 49, which ZoomAll must then fit.
void Ramp(TFPGraf& r, int n) {
  for (int i = 0; i < n; ++i) r.AddPoint(0, i * r.SampleTime, i);
}

// Every call reuses the first hotkey slot and overwrites its action, so each press or release in a
// test acts on the action set just before it.
THotkey& HotkeyFor(TFPGraf& r, int action) {
  r.Hotkeys[0]->Aktion = action;
  return *r.Hotkeys[0];
}

}  // namespace

TEST(RecorderControls, StripButtonsCarryTheirTagsAndHints) {
  auto r = ControlsRecorder();
  TYT_Control& f = *r->ControlFrame;
  EXPECT_EQ(f.height(), TYT_Control::kHeight);
  struct Case {
    QToolButton* button;
    int tag;
    QPoint pos;
    const char* de;
  };
  // Each case pairs a strip button with its tag, its position in the strip and its German hint,
  // and ButtonOf must map the tag back to that same button.
  for (const Case& k : {Case{f.SB_Start, 1, {1, 1}, "Aufnahme"}, Case{f.SB_Print, 6, {45, 1}, "Drucken"},
                        Case{f.SB_Clipboard, 10, {111, 1}, "Zwischenablage"},
                        Case{f.sb_ZoomReset, 14, {67, 23}, "Zoom Reset"},
                        Case{f.SB_YRange, 9, {133, 23}, "Eigenschaften"},
                        Case{f.SB_Play, 13, {157, 23}, "Wiedergabe"}}) {
    EXPECT_EQ(f.ButtonOf(k.tag), k.button) << k.de;
    EXPECT_EQ(k.button->pos(), k.pos) << k.de;
    EXPECT_EQ(k.button->toolTip(), QString::fromUtf8(k.de));
  }
  EXPECT_EQ(f.Buttons().size(), 14u);
  // Language is a global that every test shares, so it is put back and the hints refreshed at the
  // end; each change is followed by LocalizeHints before tooltips are read.
  const uint8_t saved = Language;
  Language = 1;
  f.LocalizeHints();
  EXPECT_EQ(f.sb_ZoomReset->toolTip(), "Zoom Reset");
  EXPECT_EQ(f.SB_ZoomPlus->toolTip(), "Zoom +");
  EXPECT_EQ(f.sb_PageMinus->toolTip(), "Previous page");
  Language = 2;
  f.LocalizeHints();
  EXPECT_EQ(f.sb_PagePlus->toolTip(), "Prochaine suivante");
  Language = saved;
  f.LocalizeHints();
}

TEST(RecorderControls, ButtonsRunTheirActions) {
  auto r = ControlsRecorder();
  Calls calls(*r);
  TYT_Control& f = *r->ControlFrame;
  Ramp(*r, 50);
  r->RebuildTraces();

  // After the 50-point ramp, ZoomAll must fit the data: x up to 49 * SampleTime and y up to 49.
  f.SB_ZoomAll->click();
  EXPECT_DOUBLE_EQ(r->Graf->XScale->XMax, 49 * r->SampleTime);
  EXPECT_EQ(r->Graf->YScale->YMax, 49);

  const double x0 = r->Graf->XScale->XMin, x1 = r->Graf->XScale->XMax;
  // A page step moves the window by its own width, so the new XMin equals the old XMax; stepping
  // back is compared with a tolerance because of the floating add and subtract.
  f.sb_PagePlus->click();
  EXPECT_DOUBLE_EQ(r->Graf->XScale->XMin, x1);
  f.sb_PageMinus->click();
  EXPECT_NEAR(r->Graf->XScale->XMin, x0, 1e-12);

  const double span = r->Graf->YScale->YMax - r->Graf->YScale->YMin;
  // Zoom in halves the span and zoom out then widens by half of that, e.g. a span of 40 becomes 20
  // and then 30, which is 0.75 of the start.
  f.SB_ZoomPlus->click();
  EXPECT_NEAR(r->Graf->YScale->YMax - r->Graf->YScale->YMin, span / 2, 1e-9);
  f.SB_ZoomMinus->click();  // widens by half the span
  EXPECT_NEAR(r->Graf->YScale->YMax - r->Graf->YScale->YMin, span * 0.75, 1e-9);

  // Zoom reset drops any zoom and returns to the preset range YRangeLow..YRangeHigh.
  f.sb_ZoomReset->click();
  EXPECT_EQ(r->Graf->YScale->YMin, r->YRangeLow);
  EXPECT_EQ(r->Graf->YScale->YMax, r->YRangeHigh);

  f.SB_Stop->click();
  EXPECT_EQ(calls.stop, 1);
  EXPECT_EQ(r->Channels[0].size(), 50u);  // stop keeps the recording
  f.SB_Play->click();
  EXPECT_EQ(calls.play, 1);
  f.SB_Start->click();
  EXPECT_EQ(calls.rec, 1);
  EXPECT_TRUE(r->Channels[0].empty());  // a new recording starts empty
}

TEST(RecorderControls, PopupMenuItemsAndTheirStates) {
  auto r = ControlsRecorder();
  Calls calls(*r);
  const QList<QAction*> items = r->PopupMenu->actions();
  // Empty captions mark the three separators at indices 3, 5 and 8; every other item is checked
  // against its German text.
  ASSERT_EQ(items.size(), 13);
  const char* captions[] = {"Aufnahme", "Wiedergabe",     "Stop",    "",
                            "Einstellungen...", "",         "Zoom alles", "Zoom reset",
                            "",         "Laden...",         "Speichern...", "Drucken...",
                            "Zwischenablage"};
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(items[i]->isSeparator(), captions[i][0] == 0) << i;
    if (!items[i]->isSeparator()) {
      EXPECT_EQ(items[i]->text(), QString::fromUtf8(captions[i]));
    }
  }
  // Forbidding playback hides both the menu item and the Play button in the strip.
  r->SetPlaybackAllowed(false);
  EXPECT_FALSE(items[1]->isVisible());
  EXPECT_TRUE(r->ControlFrame->SB_Play->isHidden());
  r->SetPlaybackAllowed(true);
  EXPECT_TRUE(items[1]->isVisible());

  // The running state only reaches the menu through PopupOpened: while running, Zoom reset (7) and
  // Load (9) are disabled but Zoom all (6) stays enabled.
  r->SetRunning(true);
  r->PopupOpened();
  EXPECT_FALSE(items[7]->isEnabled());
  EXPECT_FALSE(items[9]->isEnabled());
  EXPECT_TRUE(items[6]->isEnabled());
  r->SetRunning(false);
  r->PopupOpened();
  EXPECT_TRUE(items[7]->isEnabled());
  EXPECT_TRUE(items[9]->isEnabled());

  // Menu items fire the same callbacks as the strip buttons.
  items[0]->trigger();
  items[2]->trigger();
  EXPECT_EQ(calls.rec, 1);
  EXPECT_EQ(calls.stop, 1);
}

TEST(RecorderControls, HotkeysRunTheirActionsAndStepTheTimebaseWithinItsList) {
  auto r = ControlsRecorder();
  Calls calls(*r);
  // Ten hotkey slots share a list of 14 action names, in which index 12 is the time base step up.
  ASSERT_EQ(r->Hotkeys.size(), 10u);
  ASSERT_EQ(r->HotkeyAktionen->size(), 14);
  EXPECT_EQ(r->HotkeyAktionen->at(12), "= TB+");

  // Actions 1 to 3, pressed once each, fire each of the three callbacks exactly once.
  r->HotkeyPressed(&HotkeyFor(*r, 1));
  r->HotkeyPressed(&HotkeyFor(*r, 2));
  r->HotkeyPressed(&HotkeyFor(*r, 3));
  EXPECT_EQ(calls.rec, 1);
  EXPECT_EQ(calls.stop, 1);
  EXPECT_EQ(calls.play, 1);
  r->HotkeyReleased(&HotkeyFor(*r, 1));  // only "= PRT" acts on release
  EXPECT_EQ(calls.rec, 1);

  QComboBox* list = r->ControlFrame->TB_Combo;
  const double sampleTime = r->SampleTime;
  struct Case {
    int from, action, to;
  };
  // Action 12 steps the time base up and 13 steps it down, clamped to the list: 5 goes to 6 and 7
  // to 6, while 19 (the top) and 0 (the bottom) stay; combo and TimebaseIndex are set together so
  // both start in agreement.
  for (const Case& k : {Case{5, 12, 6}, Case{19, 12, 19}, Case{0, 13, 0}, Case{7, 13, 6}}) {
    list->setCurrentIndex(k.from);
    r->TimebaseIndex = int16_t(k.from);
    r->HotkeyPressed(&HotkeyFor(*r, k.action));
    EXPECT_EQ(list->currentIndex(), k.to) << k.from;
    EXPECT_EQ(r->TimebaseIndex, k.to) << k.from;
  }
  EXPECT_EQ(r->SampleTime, sampleTime);  // the new time base waits for the next start

  // While recording, both step actions leave the time base untouched.
  r->SetRunning(true);
  list->setCurrentIndex(5);
  r->TimebaseIndex = 5;
  r->HotkeyPressed(&HotkeyFor(*r, 12));
  r->HotkeyPressed(&HotkeyFor(*r, 13));
  EXPECT_EQ(list->currentIndex(), 5);
  EXPECT_EQ(r->TimebaseIndex, 5);
}

TEST(RecorderControls, PrintHotkeyWithoutAPrinterReportsAndPrintsNothing) {
  // With a printer installed the hotkey would really print, so the test only runs where none is
  // found and the "kein Drucker" message must appear.
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed";
  auto r = ControlsRecorder();
  TDialogScript script;
  script.ExpectMessage("kein Drucker", IDOK);
  r->HotkeyPressed(&HotkeyFor(*r, 5));  // "= PRT" acts on release
  r->HotkeyReleased(&HotkeyFor(*r, 5));
}

TEST(RecorderControls, SaveAndLoadButtonsGoThroughTheFileDialogs) {
  QTemporaryDir dir;
  auto r = ControlsRecorder();
  Ramp(*r, 30);
  // The save dialog is answered with this path and the load dialog with the same one, so the 30
  // ramp points must come back in a fresh recorder.
  const QString path = dir.filePath("a.GRF");
  {
    TDialogScript script;
    script.ExpectSaveFile("Speichern", path);
    r->ControlFrame->SB_Save->click();
  }
  auto back = ControlsRecorder();
  {
    TDialogScript script;
    script.ExpectOpenFile("Laden", path);
    back->ControlFrame->SB_Load->click();
  }
  EXPECT_EQ(back->Channels[0].size(), 30u);
  // A broken file is reported; the recording stays.
  QFile broken(dir.filePath("b.GRF"));
  // The broken file must make Load report an I/O error and leave the 30 points already loaded in
  // place.
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("9\r\nt\r\n");
  broken.close();
  {
    TDialogScript script;
    script.ExpectOpenFile("Laden", broken.fileName()).ExpectMessage("Ein-/Ausgabefehler", IDOK);
    back->ControlFrame->SB_Load->click();
  }
  EXPECT_EQ(back->Channels[0].size(), 30u);
}

TEST(RecorderRecord, RoundTripKeepsEveryField) {
  // Sets many fields away from their defaults so that a lost field changes the re-written bytes;
  // the record is read back as version 42.
  auto a = ControlsRecorder();
  a->SetBounds(10, 20, 400, 250);
  a->YRangeLow = -3;
  a->YRangeHigh = 7.5;
  a->SetYUnit("bar");
  a->Graf->SoftScrolling = false;
  a->TimebaseIndex = 11;
  a->ApplyTimebase();
  a->Graf->AutoZoom = true;
  a->Graf->Traces[2]->Color = clNavy;
  a->Graf->Traces[3]->PenWidth = 4;
  a->Graf->Raster->GridColor = clTeal;
  a->Graf->Raster->AxisColor = clMaroon;
  a->Graf->SetTextColor(clOlive);
  a->FilePrefix = "Lauf";
  a->OverwriteFile = true;
  a->SetBedienteilSichtbar(false);
  a->Graf->SetTimeMode(tmUhrzeit);
  a->Graf->PrintOffsetX = 7;
  a->Graf->PreviewOffsetY = -9;
  a->Graf->ApplyPrintZoom(150);
  a->Graf->Headline = "Kopf";
  a->Graf->PrintBlackWhite = true;
  a->Graf->PrintCentered = false;
  a->Graf->PrinterIndex = 3;
  a->Graf->PrintOrientation = 1;
  a->Graf->CommentLines = {"eins", "zwei"};
  a->TimeWindow = 60;
  const QByteArray bytes = Record(*a);

  auto b = ControlsRecorder();
  ReadRecord(*b, bytes, 42);
  const QByteArray again = Record(*b);
  // Reports only the first differing byte, with 8 bytes before it and 24 bytes in all from each
  // record as hex, then stops.
  for (qsizetype i = 0; i < std::min(again.size(), bytes.size()); ++i) {
    if (again[i] != bytes[i]) {
      ADD_FAILURE() << "first difference at byte " << i << " of " << bytes.size() << ": "
                    << bytes.mid(std::max<qsizetype>(0, i - 8), 24).toHex(' ').toStdString() << " / "
                    << again.mid(std::max<qsizetype>(0, i - 8), 24).toHex(' ').toStdString();
      break;
    }
  }
  EXPECT_EQ(again.size(), bytes.size());
  EXPECT_EQ(b->width(), 400);
  EXPECT_EQ(b->TimebaseIndex, 11);
  EXPECT_EQ(b->SampleTime, 5);  // the time base's sample time
  EXPECT_EQ(b->Graf->UnitLabel->text(), "bar");
  EXPECT_FALSE(b->BedienteilSichtbar());
  EXPECT_EQ(b->Graf->TimeMode(), tmUhrzeit);
  EXPECT_EQ(b->Graf->XScale->TextColor, clOlive);
  EXPECT_EQ(b->Graf->CommentLines, QStringList({"eins", "zwei"}));
  EXPECT_DOUBLE_EQ(b->Graf->PrintScale, a->Graf->PrintScale);
  // The view is the preset window and range.
  EXPECT_EQ(b->Graf->XScale->XMax, 60);
  EXPECT_EQ(b->Graf->YScale->YMin, -3);

  // Truncated anywhere: a read error, and the element keeps what it had.
  for (int cut : {4, 20, int(bytes.size()) - 3}) {
    // A fresh recorder starts with unit "mV" and time base 0; finding them unchanged after the
    // throw shows a partial read assigns no field.
    auto c = ControlsRecorder();
    TMemoryStream in(bytes.left(cut));
    TReader reader(in);
    EXPECT_THROW(c->ReadFromStream(in, reader, 42), EReadError) << cut;
    EXPECT_EQ(c->YUnit, "mV") << cut;
    EXPECT_EQ(c->TimebaseIndex, 0) << cut;
  }
}

TEST(RecorderRecord, OlderVersions) {
  // Encodes a double as the 6 bytes of a Real48, the float form this record layout stores.
  auto raw48 = [](double v) {
    const TReal48Bytes b = DoubleToReal48(v);
    return QByteArray(reinterpret_cast<const char*>(b.data()), 6);
  };
  // The unit is a length-prefixed string in a fixed 11-byte field: the length 2, the characters
  // "mA", then zero padding.
  QByteArray unit(11, '\0');
  unit[0] = 2;
  unit[1] = 'm';
  unit[2] = 'A';
  const QByteArray v2 = BaseRecordV2() + Raw<int16_t>(330) + Raw<int16_t>(200) + raw48(0.1) +
                        raw48(-1) + raw48(1) + unit + Raw<uint8_t>(1) + Raw<int16_t>(0);
  auto r = ControlsRecorder();
  ReadRecord(*r, v2, 2);
  EXPECT_EQ(r->TimebaseIndex, 6);  // older records counted from 100 ms
  EXPECT_EQ(r->YUnit, "mA");
  EXPECT_EQ(r->height(), 200);

  // A version-40 record holds no time window: the element keeps its own.
  auto a = ControlsRecorder();
  a->TimeWindow = 30;
  QByteArray v41 = Record(*a);
  const QByteArray v40 = v41.left(v41.size() - 11);  // without the trailing Float
  auto b = ControlsRecorder();
  // Zero differs from the 30 of the written element, so keeping it proves the version-40 read
  // assigns no time window.
  b->TimeWindow = 0;
  ReadRecord(*b, v40, 40);
  EXPECT_EQ(b->TimeWindow, 0);
}

TEST(RecorderSettings, SavedKeysLoadBackAndAnImportAtStartIsNotOverwritten) {
  QTemporaryDir dir;
  TIniFile ini(dir.filePath("s.ini"));
  auto a = ControlsRecorder();
  a->BauteilName = "YT1";
  a->YRangeLow = -2;
  a->YRangeHigh = 8;
  a->SetYUnit("V");
  a->TimebaseIndex = 4;
  a->Graf->AutoZoom = true;
  a->SetBedienteilSichtbar(false);
  // Keys go to the section "FP.YT1", built from the prefix and BauteilName, and seven keys are
  // written.
  a->SaveSettings(ini, "FP");
  EXPECT_EQ(ini.ReadSection("FP.YT1").size(), 7);

  auto b = ControlsRecorder();
  b->BauteilName = "YT1";
  // With true, LoadSettings only reports whether the keys are present; the unit is still "mV"
  // after it.
  EXPECT_TRUE(b->LoadSettings(ini, "FP", true));
  // With LoadedAtStart set, the next real load returns true but reads nothing and clears the flag,
  // so an import done at start survives; only the load after it applies the values.
  b->LoadedAtStart = true;
  EXPECT_TRUE(b->LoadSettings(ini, "FP", false));
  EXPECT_FALSE(b->LoadedAtStart);
  EXPECT_EQ(b->YUnit, "mV");  // nothing read the first time
  EXPECT_TRUE(b->LoadSettings(ini, "FP", false));
  EXPECT_EQ(b->YUnit, "V");
  EXPECT_EQ(b->TimebaseIndex, 4);
  // Time base index 4 gives a sample time of 0.02.
  EXPECT_NEAR(b->SampleTime, 0.02, 1e-9);
  EXPECT_TRUE(b->Graf->AutoZoom);
  EXPECT_FALSE(b->BedienteilSichtbar());
  EXPECT_EQ(b->Graf->YScale->YMax, 8);

  // Once the Controls key is gone the check reports false, while a real load still succeeds and
  // leaves the visibility as it was.
  ini.DeleteKey("FP.YT1", "Controls");
  EXPECT_FALSE(b->LoadSettings(ini, "FP", true));
  b->SetBedienteilSichtbar(true);
  EXPECT_TRUE(b->LoadSettings(ini, "FP", false));
  EXPECT_TRUE(b->BedienteilSichtbar());  // a missing key leaves the field
}

TEST(RecorderDialog, RowsApplyOnOkAndAnOverflowingRangeAppliesNothing) {
  auto r = ControlsRecorder();
  // Finds a dialog row by its caption and returns its line edit, or null if no edit row has that
  // caption.
  auto edit = [](TDefault_Dlg* d, const QString& caption) -> QLineEdit* {
    for (const auto& p : d->Props->Props)
      if (auto* e = dynamic_cast<TEditProp*>(p.get()); e && e->Caption == caption)
        return e->Ed()->Edit;
    return nullptr;
  };
  auto range = [](TDefault_Dlg* d) -> TRangeProp* {
    for (const auto& p : d->Props->Props)
      if (auto* e = dynamic_cast<TRangeProp*>(p.get())) return e;
    return nullptr;
  };
  {
    TDialogScript script;
    // An upper bound of 1e39 is refused with this message; the dialog stays open, is closed with
    // result 2, and neither the range nor the unit typed in the same pass is applied.
    script.ExpectMessage("\"Bereich\": \"1e39\" ist nicht erlaubt.", IDOK);
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
      range(d)->Ed()->MinEdit->setText("-5");
      range(d)->Ed()->MaxEdit->setText("1e39");
      edit(d, "Einheit")->setText("kPa");
      d->OKBtnClick();
      EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
      d->done(2);
    });
    r->EditProperties();
    EXPECT_TRUE(*shown);
  }
  EXPECT_EQ(r->YRangeLow, -10);
  EXPECT_EQ(r->YUnit, "mV");

  auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    range(d)->Ed()->MinEdit->setText("-5");
    // A decimal comma is accepted, so "25,5" becomes 25.5.
    range(d)->Ed()->MaxEdit->setText("25,5");
    edit(d, "Einheit")->setText("kPa");
    edit(d, "Zeitfenster [s]")->setText("12");
    for (const auto& p : d->Props->Props) {
      // Display index 1 selects clock-time mode, checked as tmUhrzeit below.
      if (auto* c = dynamic_cast<TComboProp*>(p.get()); c && c->Caption == "Anzeige")
        c->Ed()->Combo->setCurrentIndex(1);
      if (auto* c = dynamic_cast<TCheckProp*>(p.get()); c && c->Caption == "Auto-Zoom")
        c->Ed()->Check->setChecked(true);
    }
    d->OKBtnClick();
  });
  // OK makes EditProperties return 1 and applies every row at once, so the view takes the 12 s
  // window and the new y range.
  EXPECT_EQ(r->EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(r->YRangeLow, -5);
  EXPECT_EQ(r->YRangeHigh, 25.5);
  EXPECT_EQ(r->YUnit, "kPa");
  EXPECT_EQ(r->TimeWindow, 12);
  EXPECT_EQ(r->Graf->TimeMode(), tmUhrzeit);
  EXPECT_TRUE(r->Graf->AutoZoom);
  EXPECT_EQ(r->Graf->XScale->XMax, 12);
  EXPECT_EQ(r->Graf->YScale->YMax, 25.5);
}
