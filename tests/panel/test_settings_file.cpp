/*
 * Tests the panel window's settings in two forms. The first is the binary panel block, which
 * ReadFromStream and WriteToStream exchange through a TReader or TWriter at format versions 2, 39
 * and 40; the second is the INI settings file that SaveBtnClick, LoadSettingsFile and the
 * default-settings calls write and read. Hand-built byte helpers produce the tagged stream values,
 * so the block layout is checked independently of TWriter. Python's configparser reads the written
 * INI files back, and TDialogScript answers the file and message boxes. It also checks the file
 * names derived from a project path.
 */
#include "panel/settings_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTabBar>
#include <QTemporaryDir>
#include <optional>

#include "core/globals.h"
#include "core/language.h"
#include "core/stream.h"
#include "panel/design.h"
#include "panel/front_panel.h"
#include "platform/ini_file.h"
#include "tests/panel/front_panel_fixtures.h"
#include "tests/support/dialog_script.h"
#include "tests/support/python_script.h"
#include "tests/support/qt_app.h"

namespace {

class SettingsFile : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // These are shared values that the code under test reads, so each test starts with no setlist
    // loaded and no project name.
    SetlisteLaedt = false;
    ProjektDateiName.clear();
    ASSERT_TRUE(Dir.isValid());
  }
  // A file of the test folder holding `text`; returns its path.
  QString WriteFile(const QString& name, const QByteArray& text) {
    const QString path = Dir.filePath(name);
    QFile f(path);
    // A failed open only records a test failure; the path is returned either way.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
  }
  QTemporaryDir Dir;
};

// Typed stream values spelled out byte by byte, as the record tables give them.
QByteArray Int8(int8_t v) { return QByteArray("\x02", 1) + char(v); }
// Tag 3, then the value low byte first: 150 gives 03 96 00.
QByteArray Int16(int16_t v) {
  return QByteArray("\x03", 1) + char(v & 0xFF) + char((v >> 8) & 0xFF);
}
// Tag 6, then one length byte and the bytes themselves, so only strings of up to 255 bytes fit.
QByteArray Str(const QByteArray& s) { return QByteArray("\x06", 1) + char(s.size()) + s; }
// The tag alone carries the value: 9 is true and 8 is false, with no payload.
QByteArray Bool(bool b) { return QByteArray(1, b ? '\x09' : '\x08'); }
// An untagged 16-bit value, low byte first.
QByteArray Raw16(int16_t v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }

// Four untagged 16-bit values that the reader turns into SavedRect, then a length byte, the title
// and padding up to 50 bytes. The header is always 8 + 1 + 50 = 59 bytes.
QByteArray Header(const QByteArray& title) {
  QByteArray b = Raw16(10) + Raw16(20) + Raw16(500) + Raw16(300);
  b += char(title.size());
  b += title;
  b += QByteArray(50 - title.size(), '\xAA');  // bytes behind the title carry no meaning
  return b;
}

// After the header come the tab count, the tab names and the current tab. Then the seven options
// from DlgBtn to AutoSave, in the order the read test checks them. The remaining fields follow in
// the order that test checks them too, from the help file through the print settings to the tool
// bar mode.
QByteArray Version40Block() {
  QByteArray b = Header("Anlage");
  b += Int8(2) + Str("Haus") + Str("Keller") + Int8(1);
  for (bool f : {false, true, false, true, false, true, true}) b += Bool(f);
  b += Str("hilfe.pdf") + Bool(true) + Bool(true) + Bool(false) + Bool(true) + Str("");
  // Read low byte first, these four bytes give 0x00112233 for FrontplattenFarbe.
  b += Bool(true) + QByteArray("\x33\x22\x11\x00", 4);  // HWBtn, raw colour
  b += Bool(true);                                       // InternalBtn
  b += Int8(5) + Int8(6) + Int8(7) + Int8(8) + Int16(150);
  b += QByteArray("\x05\x00\x00\x00\x00\x00\x00\x00\x80\xFE\x3F", 11);  // 0.5, 80-bit
  b += Str("Titel") + Bool(true) + Bool(false) + Bool(true);
  b += Int8(-1) + Int8(1) + Int8(2) + Str("a") + Str("bc") + Int8(2);
  return b;
}

void Read(TFrontplatte& w, const QByteArray& bytes, uint8_t version) {
  TMemoryStream stream(bytes);
  TReader reader(stream);
  w.ReadFromStream(stream, reader, version);
  // Requiring an empty stream catches a reader that takes too few or too many fields for this
  // version.
  EXPECT_EQ(reader.Remaining(), 0);
}

QByteArray Write(TFrontplatte& w) {
  TMemoryStream stream;
  TWriter writer(stream);
  w.WriteToStream(stream, writer);
  return stream.Data();
}

TEST_F(SettingsFile, ProjectBaseNameAndDefaultFile) {
  // The directory and only the last extension are dropped, and the rest is upper-cased. Backslash
  // paths work too, and an empty path gives an empty name.
  EXPECT_EQ(ProjectBaseName("/home/u/Anlage.prj"), "ANLAGE");
  EXPECT_EQ(ProjectBaseName("C:\\Daten\\Mein.Projekt.prj"), "MEIN.PROJEKT");
  EXPECT_EQ(ProjectBaseName("ohne"), "OHNE");
  EXPECT_EQ(ProjectBaseName(""), "");
  EXPECT_EQ(DefaultSettingsFileName("/home/u/Anlage.prj"), "/home/u/ANLAGE_Default.set");
  // Without a project path, the default file goes into ExeDir under the base name UNSAVED.
  ExeDir = "/opt/kal/";
  EXPECT_EQ(DefaultSettingsFileName(""), "/opt/kal/UNSAVED_Default.set");
}

TEST_F(SettingsFile, ReadsThePanelBlockOfVersion40) {
  TFrontplatte w;
  Read(w, Version40Block(), 40);
  EXPECT_EQ(w.SavedRect, QRect(10, 20, 500, 300));
  EXPECT_EQ(w.Titel, "Anlage");
  EXPECT_EQ(w.Root->BauteilName, "Anlage");
  ASSERT_EQ(w.TabControl1->count(), 2);
  EXPECT_EQ(w.TabControl1->tabText(1), "Keller");
  EXPECT_EQ(w.TabControl1->currentIndex(), 1);
  const TFrontplattenOptionen& o = w.Options;
  EXPECT_FALSE(o.DlgBtn);
  EXPECT_TRUE(o.OpenBtn);
  EXPECT_FALSE(o.SaveBtn);
  EXPECT_TRUE(o.HelpBtn);
  EXPECT_FALSE(o.ToolTitel);
  EXPECT_TRUE(o.Skalierbar);
  EXPECT_TRUE(o.AutoSave);
  EXPECT_EQ(w.HelpFile, "hilfe.pdf");
  EXPECT_TRUE(w.HintsOn);
  EXPECT_TRUE(o.HintBtn);
  EXPECT_FALSE(o.PrintBtn);
  EXPECT_TRUE(o.CopyBtn);
  EXPECT_TRUE(o.HWBtn);
  EXPECT_EQ(FrontplattenFarbe, 0x00112233u);
  EXPECT_TRUE(o.InternalBtn);
  EXPECT_EQ(w.Druck.PagePos, (TPoint{5, 6}));
  EXPECT_EQ(w.Druck.PreviewPos, (TPoint{7, 8}));
  EXPECT_EQ(w.Druck.ZoomPos, 150);
  EXPECT_EQ(w.Druck.ScaleFactor, 0.5L);
  EXPECT_EQ(w.Druck.Headline, "Titel");
  EXPECT_TRUE(w.Druck.BlackWhite);
  EXPECT_FALSE(w.Druck.PageCentre);
  EXPECT_TRUE(w.Druck.Background);
  EXPECT_EQ(w.Druck.PrinterIndex, -1);
  EXPECT_EQ(w.Druck.Orientation, 1);
  EXPECT_EQ(w.Druck.Comments, QStringList({"a", "bc"}));
  EXPECT_EQ(w.ToolbarMode, 2);
}

TEST_F(SettingsFile, PanelBlockRoundTripsByteForByte) {
  TFrontplatte a;
  Read(a, Version40Block(), 40);
  const QByteArray first = Write(a);
  TFrontplatte b;
  Read(b, first, 40);
  EXPECT_EQ(Write(b), first);
  // Field 2 is 51 raw bytes; the tab count follows it.
  EXPECT_EQ(first.mid(8, 7), QByteArray("\x06" "Anlage", 7));
  // The tab count is written as an Int8, a tag byte and a value, which is why two bytes are
  // compared.
  EXPECT_EQ(first.mid(59, 2), Int8(2));
}

TEST_F(SettingsFile, LongTitlesAreCutToFifty) {
  TFrontplatte a;
  a.Titel = QString(60, u'T');
  const QByteArray bytes = Write(a);
  // Byte 8 is the title's length byte; the writer cuts 60 down to 50.
  EXPECT_EQ(uint8_t(bytes[8]), 50);
  TFrontplatte b;
  Read(b, bytes, 40);
  EXPECT_EQ(b.Titel, QString(50, u'T'));
}

TEST_F(SettingsFile, OlderBlocksKeepWhatTheyDoNotHold) {
  TFrontplatte w;
  w.Options.InternalBtn = true;
  w.ToolbarMode = 1;
  w.Druck.Headline = "bleibt";
  // A version-2 block holds only the header, so the tabs, options, hints, tool bar mode and colour
  // go back to their defaults.
  Read(w, Header("Alt"), 2);
  EXPECT_EQ(w.Titel, "Alt");
  EXPECT_EQ(w.TabControl1->count(), 1);
  EXPECT_EQ(w.TabControl1->tabText(0), "Frontplatte 1");
  EXPECT_TRUE(w.Options.AutoSave);
  EXPECT_TRUE(w.Options.Skalierbar);
  EXPECT_FALSE(w.Options.OpenBtn);
  EXPECT_FALSE(w.Options.DlgBtn);
  EXPECT_TRUE(w.HintsOn);
  EXPECT_EQ(w.ToolbarMode, 0);
  EXPECT_EQ(FrontplattenFarbe, clBtnFace);

  // Version 39: fields 3 to 12 only; InternalBtn off, print settings and tool bar kept.
  const QByteArray v40 = Version40Block();
  // The cut falls right after the raw colour bytes, so a version-39 read must end there and read
  // nothing further.
  const qsizetype end12 = v40.indexOf(QByteArray("\x33\x22\x11\x00", 4)) + 4;
  Read(w, v40.left(end12), 39);
  EXPECT_FALSE(w.Options.InternalBtn);
  EXPECT_EQ(w.Druck.Headline, "bleibt");
  EXPECT_EQ(w.ToolbarMode, 0);
  EXPECT_TRUE(w.Options.OpenBtn);
}

TEST_F(SettingsFile, ACorruptBlockChangesNothing) {
  TFrontplatte w;
  const QByteArray full = Version40Block();
  // Cut 4 ends inside the header and cut 70 inside the second tab name (59 + 2 + 6 = 67, plus 8
  // gives 75); the last cut is one byte short. Each read throws and leaves the title and the
  // single tab as they were.
  for (qsizetype cut : {qsizetype(4), qsizetype(70), full.size() - 1}) {
    TMemoryStream stream(full.left(cut));
    TReader reader(stream);
    EXPECT_THROW(w.ReadFromStream(stream, reader, 40), EReadError) << cut;
    EXPECT_EQ(w.Titel, "Frontplatte");
    EXPECT_EQ(w.TabControl1->count(), 1);
  }
  // A tab count larger than the bytes that follow is refused before anything is built.
  QByteArray huge = Header("X") + QByteArray("\x04\xFF\xFF\xFF\x7F", 5);
  TMemoryStream stream(huge);
  TReader reader(stream);
  EXPECT_THROW(w.ReadFromStream(stream, reader, 40), EReadError);
}

// Reads an INI file with Python's configparser, a reader we did not write.
QJsonObject ReadWithPython(const QString& file) {
  // Interpolation is turned off so a percent sign stays literal. Strict mode rejects duplicate
  // sections and keys, and str as optionxform keeps the key case. The JSON maps each section to
  // its keys.
  const std::optional<QByteArray> out =
      RunPython({"-c",
                 "import configparser, json, sys\n"
                 "c = configparser.ConfigParser(interpolation=None, strict=True)\n"
                 "c.optionxform = str\n"
                 "c.read(sys.argv[1], encoding='cp1252')\n"
                 "print(json.dumps({s: dict(c[s]) for s in c.sections()}))\n",
                 file},
                {}, 20000);
  // If Python gives no output, an empty object comes back, so the expectations fail instead of
  // crashing.
  return out ? QJsonDocument::fromJson(*out).object() : QJsonObject();
}

TEST_F(SettingsFile, SavingWritesOptionsAndElementsAndDropsStaleSections) {
  TFrontplatte w;
  TTestSchalter* s1 = AddSchalter(w.Root, "S1");
  TTestSchalter* s2 = AddSchalter(w.Root, "S2");
  s1->Status = 3;
  s2->Status = 5;
  ProjektDateiName = "/p/Anlage.prj";
  w.SetRunMode(true);
  w.show();
  w.setWindowState(Qt::WindowMaximized);
  // The target file already holds a section for an element that doesn't exist; saving must remove
  // it.
  const QString file = WriteFile("alt.EST", "[MainModul.Frontplatte.OLD]\r\nStatus=1\r\n");
  {
    TDialogScript script;
    script.ExpectSaveFile("", file);
    w.SaveBtnClick();
    // The proposed name is the project's base name plus .EST.
    EXPECT_EQ(script.Shown()[0].Value, "ANLAGE.EST");
    EXPECT_EQ(script.Shown()[0].Filter, "Einstellungen (*.EST)|*.EST");
  }
  EXPECT_FALSE(w.windowState().testFlag(Qt::WindowMaximized));
  const QJsonObject ini = ReadWithPython(file);
  // Only the options section and the two live elements' sections remain.
  EXPECT_EQ(ini.keys(), QStringList({"Kalvoran", "MainModul.Frontplatte.S1",
                                     "MainModul.Frontplatte.S2"}));
  const QJsonObject k = ini["Kalvoran"].toObject();
  EXPECT_EQ(k.keys().size(), 23);
  EXPECT_EQ(k["Project"].toString(), "ANLAGE");
  EXPECT_EQ(k["OpenBtn"].toString(), "1");
  EXPECT_EQ(k["HelpBtn"].toString(), "0");
  EXPECT_EQ(k["ToolbarMode"].toString(), "0");
  EXPECT_EQ(k["Color"].toString(), "-16777201");
  EXPECT_EQ(k["Window state"].toString(), "2");
  EXPECT_EQ(ini["MainModul.Frontplatte.S1"].toObject()["Status"].toString(), "3");
  EXPECT_EQ(ini["MainModul.Frontplatte.S2"].toObject()["Status"].toString(), "5");
}

TEST_F(SettingsFile, AFileWithoutSettingsIsRefused) {
  TFrontplatte w;
  TTestSchalter* s1 = AddSchalter(w.Root, "S1");
  s1->Status = 4;
  const QString file = WriteFile(
      "fremd.EST", "[Kalvoran]\r\nOpenBtn=0\r\n[MainModul.Frontplatte.S1]\r\nStatus=9\r\n");
  TDialogScript script;
  // The file has an options section but no Project key, so it is refused. Neither the element
  // status nor OpenBtn takes the file's values.
  script.ExpectMessage("Diese Datei enthält keine gültigen Einstellungen!", IDOK);
  w.LoadSettingsFile(file);
  EXPECT_EQ(script.Shown()[0].Caption, w.windowTitle());
  EXPECT_EQ(script.Shown()[0].Type, TMsgType::Warning);
  EXPECT_EQ(s1->Status, 4);
  EXPECT_TRUE(w.Options.OpenBtn);
}

TEST_F(SettingsFile, LoadingAMatchingFileAsksNothing) {
  TFrontplatte w;
  TTestSchalter* s1 = AddSchalter(w.Root, "S1");
  const QString file = Dir.filePath("ok.EST");
  s1->Status = 7;
  w.Options.HelpBtn = true;
  {
    TDialogScript script;
    script.ExpectSaveFile("", file);
    w.SetRunMode(true);
    w.SaveBtnClick();
  }
  s1->Status = 0;
  w.Options.HelpBtn = false;
  TDialogScript none;  // no box at all; the unsaved project's empty "Project" still loads
  w.LoadSettingsFile(file);
  EXPECT_EQ(s1->Status, 7);
  EXPECT_TRUE(w.Options.HelpBtn);
  // The key is present with an empty value, because the default "ERROR" is not returned.
  EXPECT_EQ(TIniFile(file).ReadString("Kalvoran", "Project", "ERROR"), "");
}

TEST_F(SettingsFile, AFileOfAnotherLayoutLoadsOnlyAfterYes) {
  TFrontplatte w;
  TTestSchalter* s1 = AddSchalter(w.Root, "S1");
  const QString file = Dir.filePath("frueher.EST");
  s1->Status = 2;
  {
    TDialogScript script;
    script.ExpectSaveFile("", file);
    w.SetRunMode(true);
    w.SaveBtnClick();
  }
  // S2 has no section in the file, so the layouts differ and loading first asks Yes or No.
  TTestSchalter* s2 = AddSchalter(w.Root, "S2");  // added after the file was saved
  s1->Status = 0;
  s2->Status = 6;
  {
    TDialogScript script;
    script.ExpectMessage("Das Laden kann zu unerwarteten Einstellungen führen", IDNO);
    w.LoadSettingsFile(file);
    EXPECT_EQ(script.Shown()[0].Buttons, TMsgButtons::YesNo);
  }
  // Answering No loads nothing.
  EXPECT_EQ(s1->Status, 0);
  {
    TDialogScript script;
    script.ExpectMessage("trotzdem laden", IDYES)
        .ExpectMessage("speichern Sie die Einstellungsdatei neu ab.", IDOK);
    w.LoadSettingsFile(file);
  }
  EXPECT_EQ(s1->Status, 2);
  EXPECT_EQ(s2->Status, 6) << "an element without keys keeps its value";
}

TEST_F(SettingsFile, RetainedStateFileKeepsOtherSections) {
  TFrontplatte w;
  TTestSchalter* s1 = AddSchalter(w.Root, "S1");
  const QString project = Dir.filePath("Anlage.prj");
  // The name matches DefaultSettingsFileName for this project.
  const QString state = WriteFile("ANLAGE_Default.set", "[MAIN.LED1]\r\nWert=1\r\n");
  s1->Status = 8;
  w.SaveDefaultSettings(project);
  const QJsonObject ini = ReadWithPython(state);
  // Unrelated sections already in the file survive the save, and this file gets no Project key,
  // unlike one saved through SaveBtnClick.
  EXPECT_TRUE(ini.contains("MAIN.LED1"));
  EXPECT_FALSE(ini["Kalvoran"].toObject().contains("Project"));
  EXPECT_EQ(ini["MainModul.Frontplatte.S1"].toObject()["Status"].toString(), "8");
  s1->Status = 0;
  w.LoadDefaultSettings(project);
  EXPECT_EQ(s1->Status, 8);
}

}  // namespace
