// The hardware connections dialog on hardware INI files the tests write, driven through its
// list and the shared property dialog; the maker-information window with the links file of a
// temporary program folder, with the desktop's opener caught.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "core/property_dialog.h"
#include "io/connections_dialog.h"
#include "io/register_io.h"
#include "platform/ini_file.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/fake_midi.h"
#include "tests/io/io_fixtures.h"
#include "tests/support/hardware_list.h"
#include "tests/support/whole_texts.h"

namespace {

// Receives what would go to the desktop's browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Sends every QDesktopServices::openUrl call for a scheme in kSchemes to this object's Open slot
  // instead of the desktop, for as long as the catcher lives.
  UrlCatcher() {
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  // Unregisters every scheme, so an open in a later test does not reach a destroyed catcher.
  ~UrlCatcher() override {
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
  }
  // Every URL handed to Open, in arrival order; tests clear it themselves between cases.
  QList<QUrl> urls;
 public slots:
  // Qt finds this handler by the name "Open" given in setUrlHandler, so it must stay a slot with
  // this name and a const QUrl& parameter.
  void Open(const QUrl& url) { urls.append(url); }

 private:
  // Lists the schemes the tests expect to be refused as well, so a wrongly opened file, javascript
  // or ftp link lands in urls and the test sees it.
  static constexpr const char* kSchemes[] = {"http", "https", "file", "javascript", "ftp"};
};

class ConnectionsDialog : public ::testing::Test {
 protected:
  // Clears the list hooks, so joystick and MIDI lists are empty unless a test fills them.
  void SetUp() override {
    RegisterTestDevices();
    HardwareListHooks = THardwareListHooks{};  // other tests install the program's lists
    // The shared property dialog is created only when missing and then kept for later tests; the
    // change button of THardware_Dlg shows it modally.
    if (!Default_Dlg) Default_Dlg = new TDefault_Dlg;
    // Every INI file of these tests lives in FDir, so nothing can run without it.
    ASSERT_TRUE(FDir.isValid());
  }
  // Drops the lists a test installed, so they cannot leak into the next test.
  void TearDown() override { HardwareListHooks = THardwareListHooks{}; }

  // Writes the bytes exactly as given, truncating the file so each call starts fresh; the QFile is
  // closed when it is destroyed on return, before the caller reads the path.
  QString WriteIni(const QByteArray& text) {
    const QString path = FDir.filePath(QStringLiteral("hardware.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    return path;
  }

  static void Select(THardware_Dlg& d, std::initializer_list<int> rows) {
    // Clearing first keeps rows from an earlier Select out of the new selection.
    d.ListBox->clearSelection();
    for (int r : rows) d.ListBox->topLevelItem(r)->setSelected(true);
  }

  // Presses the change button; act sees the shared property dialog and ends it.
  static void Change(THardware_Dlg& d, const std::function<void(TDefault_Dlg*)>& act) {
    // The watcher must be set up before the click, because the click blocks in the modal loop; act
    // has to end the dialog, or the click never returns.
    auto shown = WhenModal<TDefault_Dlg>(act);
    d.ChangeBtn->click();
    EXPECT_TRUE(*shown) << "the change dialog did not show";
  }

  template <class T>
  static T* OnlyRow(TDefault_Dlg* d) {
    // Fails unless there is exactly one row; returns nullptr on an empty dialog or a row of
    // another type.
    EXPECT_EQ(d->Props->Props.size(), 1u);
    return d->Props->Props.empty() ? nullptr : dynamic_cast<T*>(d->Props->Props[0].get());
  }

  // Deleted with the fixture, so every test starts without files from others.
  QTemporaryDir FDir;
};

// Three devices: a parallel port, two serial devices (one with a base address beside its COM
// number), in an order that is not the sort order of their sections.
const QByteArray kThreeDevices =
    "[2.HW1]\r\nName=Z\xe4hler\r\nCOM=2\r\nBasisadresse=0300\r\n"
    "[1.HW1]\r\nName=LPT-Port\r\nBasisadresse=0278\r\n"
    "[1.HW2]\r\nName=Waage\r\nCOM=3\r\n"
    "[1.COM1]\r\nName=Sender\r\nCOM=1\r\n";

TEST_F(ConnectionsDialog, AProjectWithoutHardwareShowsOneRowAndAllowsNoChange) {
  // Pairs each language index with its expected placeholder text; the texts are UTF-8 literals,
  // hence fromUtf8.
  for (const auto& [language, text] :
       {std::pair{0, "Projekt verwendet keine Hardware"}, {1, "No hardware devices in project"},
        {2, "Aucun module matériel dans le projet"}}) {
    // Sets the language for this pass of the loop only.
    TLanguageGuard guard{uint8_t(language)};
    const QString file = WriteIni("");
    THardware_Dlg d;
    d.LoadHardwareList(file);
    // An empty file gives one placeholder row with dashes in the other three columns.
    ASSERT_EQ(HardwareListItems(d),
              (std::vector<QStringList>{{"-", QString::fromUtf8(text), "-", "-"}}));
    EXPECT_FALSE(d.ListBox->isEnabled());
    Select(d, {0});
    EXPECT_FALSE(d.ChangeBtn->isEnabled());
    d.ChangeClick();  // a double click on the disabled list does nothing either
    d.SaveHardwareList(file);
    // Saving the placeholder row writes no section at all.
    EXPECT_TRUE(TIniFile(file).ReadSections().isEmpty());
  }
}

TEST_F(ConnectionsDialog, RowsFollowTheSectionsInFileOrderAndTheKeysInTableOrder) {
  THardware_Dlg d;
  // The keys come in file order here, and Name and Baud are not listed; the expected rows below
  // come in the dialog's own order with PORT first and ADDRESS last, and the lower-case
  // "basisadresse" still gives a PORT row.
  d.LoadHardwareList(WriteIni("[3.HW1]\r\nName=Alles\r\nADDRESS=10.0.0.2\r\nMIDIOUT=0\r\nMIDIIN=1\r\n"
                              "Joystick#=1\r\nDeviceIndex=2\r\nDevice=00A1\r\nLPT=1\r\nCOM=4\r\n"
                              "Basisadresse=0378\r\nBaud=9600\r\n"
                              "[1.HW1]\r\nName=Karte\r\nbasisadresse=0300\r\n"));
  EXPECT_TRUE(d.ListBox->isEnabled());
  const std::vector<QStringList> expected{
      {"3.HW1", "Alles", "PORT", "0378"},     {"3.HW1", "Alles", "COM", "4"},
      {"3.HW1", "Alles", "LPT", "1"},         {"3.HW1", "Alles", "ID", "00A1"},
      {"3.HW1", "Alles", "ID", "2"},          {"3.HW1", "Alles", "JOYST", "1"},
      {"3.HW1", "Alles", "MIDI IN", "1"},     {"3.HW1", "Alles", "MIDI OUT", "0"},
      {"3.HW1", "Alles", "ADDRESS", "10.0.0.2"}, {"1.HW1", "Karte", "PORT", "0300"}};
  EXPECT_EQ(HardwareListItems(d), expected);
  // The heading follows the language at the time the dialog is built.
  EXPECT_EQ(d.ListBox->headerItem()->text(3), "Wert");
  EXPECT_EQ(d.ChangeBtn->text(), "&Ändern...");

  // Only dialogs built after the guard use French; d keeps its texts.
  TLanguageGuard french(2);
  THardware_Dlg f;
  EXPECT_EQ(f.Headings, (QStringList{"Désignation", "Nom", "Connexion", "Valeur"}));
  EXPECT_EQ(f.ChangeBtn->text(), "&Modifier...");
  EXPECT_EQ(f.CancelBtn->text(), "&Annuler");
}

// Every heading and every text of the list shows whole in every language, in the dialog's own
// font: "Verbindung" and the kinds "MIDI OUT" and "ADDRESS" are wider than the list's 70 pixels.
TEST_F(ConnectionsDialog, HeadingsAndTextsShowWholeInEveryLanguage) {
  for (int language : {0, 1, 2}) {
    TLanguageGuard guard{uint8_t(language)};
    THardware_Dlg d;
    d.LoadHardwareList(WriteIni("[1.HW1]\r\nName=Alles\r\nADDRESS=10.0.0.2\r\nMIDIOUT=0\r\n"
                                "Basisadresse=0378\r\n"));
    // The window is shown and exposed so the columns get real widths in the dialog's font before
    // they are measured.
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(ColumnsShowWholeTexts(*d.ListBox, *d.ListBox->header(), {0, 1, 2, 3}))
        << "language " << language;
    // The kind column keeps at least the list's 70 pixels, even in the language with the narrowest
    // texts.
    EXPECT_GE(d.ListBox->columnWidth(2), 70);
  }
}

TEST_F(ConnectionsDialog, ChangeIsOfferedOnlyForSelectionsOfOneKind) {
  THardware_Dlg d;
  d.LoadHardwareList(WriteIni(kThreeDevices));
  // Rows: 0 PORT 2.HW1, 1 COM 2.HW1, 2 PORT 1.HW1, 3 COM 1.HW2, 4 COM 1.COM1.
  ASSERT_EQ(d.Grid.size(), 5u);
  EXPECT_FALSE(d.ChangeBtn->isEnabled());
  // A PORT row and a COM row together are not one kind, so change stays off.
  Select(d, {0, 1});
  EXPECT_FALSE(d.ChangeBtn->isEnabled());
  // FirstSelected is the lowest selected row (1), not the first one passed (3).
  Select(d, {3, 1, 4});
  EXPECT_TRUE(d.ChangeBtn->isEnabled());
  EXPECT_EQ(d.FirstSelected, 1);
  // Two PORT rows of different devices are allowed; FirstSelected is again the lowest row, 0.
  Select(d, {2, 0});
  EXPECT_TRUE(d.ChangeBtn->isEnabled());
  EXPECT_EQ(d.FirstSelected, 0);
}

TEST_F(ConnectionsDialog, ThreeComRowsSetToComFiveWriteFiveIntoAllThreeSectionsOnly) {
  const QString file = WriteIni(kThreeDevices);
  THardware_Dlg d;
  d.LoadHardwareList(file);
  Select(d, {1, 3, 4});
  Change(d, [](TDefault_Dlg* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "COM");  // several rows: the kind
    auto* row = OnlyRow<TComboProp>(dlg);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Caption, "COM");
    QComboBox* combo = row->Ed()->Combo;
    // "Kein" comes first and then COM1 to COM19, so the index equals the COM number: row 1 holds
    // COM=2 and shows index 2, and index 5 stores "5".
    ASSERT_EQ(combo->count(), 20);
    EXPECT_EQ(combo->itemText(0), "Kein");
    EXPECT_EQ(combo->itemText(19), "COM19");
    EXPECT_EQ(combo->currentIndex(), 2);  // the first selected row's value
    combo->setCurrentIndex(5);
    dlg->OKBtn->click();
  });
  // The list shows the new value before anything is saved.
  for (int row : {1, 3, 4}) EXPECT_EQ(HardwareListItems(d)[size_t(row)][3], "5") << row;
  d.SaveHardwareList(file);

  const TIniFile ini(file);
  for (const char* section : {"2.HW1", "1.HW2", "1.COM1"})
    EXPECT_EQ(ini.ReadString(section, "COM", ""), "5") << section;
  // The base address beside a COM number keeps its own value, and nothing else changed.
  EXPECT_EQ(ini.ReadString("2.HW1", "Basisadresse", ""), "0300");
  EXPECT_EQ(ini.ReadString("1.HW1", "Basisadresse", ""), "0278");
  // A section without a COM key does not get one.
  EXPECT_FALSE(ini.ValueExists("1.HW1", "COM"));
  EXPECT_EQ(ini.ReadString("2.HW1", "Name", ""), "Zähler");
}

TEST_F(ConnectionsDialog, EditRowsStoreFourHexDigitsOrTheAddressAsTyped) {
  const QString file = WriteIni("[1.HW1]\r\nName=Karte\r\nBasisadresse=0278\r\n"
                                "[1.HW2]\r\nName=USB\r\nDevice=0001\r\n"
                                "[1.TCP1]\r\nName=Netz\r\nADDRESS=0\r\n");
  // Row is the list row, MaxLength the limit of the edit, Typed the input and Stored the value the
  // list must show afterwards.
  struct TCase {
    int Row;
    int MaxLength;
    const char* Typed;
    const char* Stored;
  };
  // Hex rows are padded to four upper-case digits ("1f" becomes "001F"); the address row allows 15
  // characters, the length of the longest dotted IPv4 text, and keeps the text as typed.
  for (const TCase& c : {TCase{0, 4, "378", "0378"}, TCase{1, 4, "1f", "001F"},
                         TCase{2, 15, "192.168.100.200", "192.168.100.200"}}) {
    // Each pass builds a new dialog from the file the previous pass saved, so the final checks see
    // all three edits.
    THardware_Dlg d;
    d.LoadHardwareList(file);
    Select(d, {c.Row});
    Change(d, [&](TDefault_Dlg* dlg) {
      EXPECT_EQ(dlg->windowTitle(), d.Grid[size_t(c.Row)].Name);  // one row: the device name
      auto* row = OnlyRow<TEditProp>(dlg);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->Ed()->Edit->maxLength(), c.MaxLength);
      // The edit starts with the row's current value.
      EXPECT_EQ(row->Ed()->Edit->text(), d.Grid[size_t(c.Row)].Value);
      row->Ed()->Edit->setText(c.Typed);
      dlg->OKBtn->click();
    });
    EXPECT_EQ(HardwareListItems(d)[size_t(c.Row)][3], c.Stored) << c.Typed;
    d.SaveHardwareList(file);
  }
  const TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("1.HW1", "Basisadresse", ""), "0378");
  EXPECT_EQ(ini.ReadString("1.HW2", "Device", ""), "001F");
  EXPECT_EQ(ini.ReadString("1.TCP1", "ADDRESS", ""), "192.168.100.200");
}

TEST_F(ConnectionsDialog, MidiRowsShowDeviceNamesAndEachSaveTouchesOnlyItsKey) {
  HardwareListHooks.MidiInputs = [] { return QStringList{"In A", "In B"}; };
  HardwareListHooks.MidiOutputs = [] { return QStringList{"Out A", "Out B", "Out C"}; };
  const QString file =
      WriteIni("[1.MIDI1]\r\nName=Keyboard\r\nMIDIIN=1\r\nMIDIOUT=2\r\n[1.MIDI2]\r\nName=Alt\r\nMIDIIN=7\r\n");
  THardware_Dlg d;
  d.LoadHardwareList(file);
  // The hooks' lists are read by the stored index from zero: MIDIIN=1 names "In B", MIDIOUT=2
  // names "Out C", and MIDIIN=7 lies past the two inputs and shows the plain number.
  const std::vector<QStringList> shown{{"1.MIDI1", "Keyboard", "MIDI IN", "In B"},
                                       {"1.MIDI1", "Keyboard", "MIDI OUT", "Out C"},
                                       {"1.MIDI2", "Alt", "MIDI IN", "7"}};
  EXPECT_EQ(HardwareListItems(d), shown);

  Select(d, {1});
  Change(d, [](TDefault_Dlg* dlg) {
    QComboBox* combo = OnlyRow<TComboProp>(dlg)->Ed()->Combo;
    // The drop-down holds exactly the three output names, so index 0 is "Out A".
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "Out C");
    combo->setCurrentIndex(0);
    dlg->OKBtn->click();
  });
  EXPECT_EQ(HardwareListItems(d)[1][3], "Out A");
  d.SaveHardwareList(file);
  const TIniFile ini(file);
  // Saving stores the index, not the name.
  EXPECT_EQ(ini.ReadString("1.MIDI1", "MIDIOUT", ""), "0");
  EXPECT_EQ(ini.ReadString("1.MIDI1", "MIDIIN", ""), "1");
  EXPECT_EQ(ini.ReadString("1.MIDI2", "MIDIIN", ""), "7");
  // No MIDIOUT key is added to a section that had none.
  EXPECT_FALSE(ini.ValueExists("1.MIDI2", "MIDIOUT"));
}

// The program's own lists: the MIDI ports present now, after "Kein", by the index a device stores.
TEST_F(ConnectionsDialog, MidiRowsNameThePortsOfTheMidiSystem) {
  TFakeMidi midi;
  // Installs the program's own lists over the empty hooks from SetUp; TearDown clears them again.
  InstallIo();
  const QString file = WriteIni("[1.MIDI1]\r\nName=Keyboard\r\nMIDIIN=2\r\nMIDIOUT=1\r\n");
  THardware_Dlg d;
  d.LoadHardwareList(file);
  const std::vector<QStringList> shown{{"1.MIDI1", "Keyboard", "MIDI IN", "Fake MIDI In 2"},
                                       {"1.MIDI1", "Keyboard", "MIDI OUT", "Fake MIDI Out 1"}};
  EXPECT_EQ(HardwareListItems(d), shown);
}

// A port number not offered leaves the drop-down unselected; a joystick or MIDI port absent now
// (even with no MIDI port present at all) is shown as not connected. OK keeps the value.
TEST_F(ConnectionsDialog, AValueNotOfferedIsKeptAndAnAbsentDeviceShownAsNotConnected) {
  HardwareListHooks.Joysticks = [] { return std::vector<int32_t>{1}; };
  HardwareListHooks.MidiInputs = [] { return QStringList{"In A"}; };
  // Cases in row order: a COM number above 19, a COM value that is no number, a joystick and a
  // MIDI input not present, LPT -1, and a MIDI output while no output list is installed.
  const QString file = WriteIni("[1.HW1]\r\nName=a\r\nCOM=25\r\n[1.HW2]\r\nName=b\r\nCOM=zwei\r\n"
                                "[1.HW3]\r\nName=c\r\nJoystick#=3\r\n[1.HW4]\r\nName=d\r\nMIDIIN=4\r\n"
                                "[1.HW5]\r\nName=e\r\nLPT=-1\r\n"
                                "[1.HW6]\r\nName=f\r\nMIDIOUT=2\r\n");
  // The drop-down text expected per row; an empty text means no item is selected.
  const char* const shown[] = {"",
                               "",
                               "Joystick #3 (nicht angeschlossen)",
                               "MIDI #4 (nicht angeschlossen)",
                               "",
                               "MIDI #2 (nicht angeschlossen)"};
  THardware_Dlg d;
  d.LoadHardwareList(file);
  ASSERT_EQ(d.Grid.size(), 6u);
  for (int row = 0; row < 6; ++row) {
    const QString before = HardwareListItems(d)[size_t(row)][3];
    Select(d, {row});
    Change(d, [&](TDefault_Dlg* dlg) {
      auto* combo = OnlyRow<TComboProp>(dlg);
      // A row that is not a drop-down compares as "(no drop-down)" and fails with its row number.
      EXPECT_EQ(combo ? combo->Ed()->Combo->currentText().toStdString() : "(no drop-down)",
                shown[row])
          << row;
      dlg->OKBtn->click();
    });
    // Pressing OK without a choice keeps the value in both the list and Grid.
    EXPECT_EQ(HardwareListItems(d)[size_t(row)][3], before);
    EXPECT_EQ(d.Grid[size_t(row)].Value, before);
  }
  // The number above COM 19 is still shown and saved as it was.
  EXPECT_EQ(HardwareListItems(d)[0][3], "25");
  d.SaveHardwareList(file);
  EXPECT_EQ(TIniFile(file).ReadString("1.HW1", "COM", ""), "25");
  // A non-numeric value is also written back unchanged.
  EXPECT_EQ(TIniFile(file).ReadString("1.HW2", "COM", ""), "zwei");
}

TEST_F(ConnectionsDialog, TheJoystickListStoresTheNumberShown) {
  const QString file = WriteIni("[1.JOY1]\r\nName=Stick\r\nJoystick#=3\r\n");
  // Reads the file afresh on each call (it is never saved here, so it always holds Joystick#=3),
  // lets check look at or change the drop-down, presses OK and returns the stored value.
  auto items = [&](std::function<void(QComboBox*)> check) {
    THardware_Dlg d;
    d.LoadHardwareList(file);
    Select(d, {0});
    Change(d, [&](TDefault_Dlg* dlg) {
      check(OnlyRow<TComboProp>(dlg)->Ed()->Combo);
      dlg->OKBtn->click();
    });
    return d.Grid[0].Value;
  };
  // Before the joystick device fills the list: "Kein", and the stored one as not connected.
  EXPECT_EQ(items([](QComboBox* c) {
              // With no joysticks listed, the drop-down holds "Kein" and the stored joystick
              // marked as not connected.
              EXPECT_EQ(c->count(), 2);
              EXPECT_EQ(c->itemText(0), "Kein");
              EXPECT_EQ(c->currentText(), "Joystick #3 (nicht angeschlossen)");
            }),
            "3");
  // Joystick 2 does not answer: picking "Joystick #3" stores 3, not its place in the list.
  HardwareListHooks.Joysticks = [] { return std::vector<int32_t>{1, 3}; };
  // With joysticks {1, 3} the items are "Kein", "Joystick #1" and "Joystick #3"; index 1 stores
  // the number 1.
  EXPECT_EQ(items([](QComboBox* c) {
              ASSERT_EQ(c->count(), 3);
              EXPECT_EQ(c->itemText(2), "Joystick #3");
              EXPECT_EQ(c->currentIndex(), 2);
              c->setCurrentIndex(1);
            }),
            "1");
  // "Kein" stores "0".
  EXPECT_EQ(items([](QComboBox* c) { c->setCurrentIndex(0); }), "0");
}

TEST_F(ConnectionsDialog, CancelAndMissingKeysChangeNothing) {
  const QString file = WriteIni(kThreeDevices);
  THardware_Dlg d;
  d.LoadHardwareList(file);
  Select(d, {1});
  Change(d, [](TDefault_Dlg* dlg) {
    OnlyRow<TComboProp>(dlg)->Ed()->Combo->setCurrentIndex(9);
    // Button1 ends the dialog without taking index 9, so the row keeps "2".
    dlg->Button1->click();
  });
  EXPECT_EQ(d.Grid[1].Value, "2");
  // A file that lost a key since the list was read does not get it back.
  const QString other = FDir.filePath(QStringLiteral("other.ini"));
  QFile f(other);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[2.HW1]\r\nName=Z\xe4hler\r\n");
  f.close();
  // Saving only rewrites keys the file still has: COM is not added back and the missing section
  // 1.HW2 is not created.
  d.SaveHardwareList(other);
  EXPECT_EQ(TIniFile(other).ReadSection("2.HW1"), QStringList{"Name"});
  EXPECT_FALSE(TIniFile(other).SectionExists("1.HW2"));
}

// ================= maker information =================

class MakerInfo : public ConnectionsDialog {
 protected:
  // Points ExeDir at the temporary folder, with the trailing slash it is used with, so the links
  // file resolves inside it; the old value comes back in TearDown.
  void SetUp() override {
    ConnectionsDialog::SetUp();
    FSavedExeDir = ExeDir;
    ExeDir = FDir.path() + QLatin1Char('/');
    QDir(FDir.path()).mkpath(QStringLiteral("Settings"));
  }
  void TearDown() override {
    // ExeDir is restored before the base TearDown clears the hooks.
    ExeDir = FSavedExeDir;
    ConnectionsDialog::TearDown();
  }
  QString FSavedExeDir;
};

TEST_F(MakerInfo, OnlyHttpAndHttpsLinksReachTheBrowser) {
  UrlCatcher catcher;
  struct TCase {
    const char* Link;
    const char* Opened;  // nullptr: nothing opened
  };
  for (const TCase& c : {TCase{"https://maker.example/k8055", "https://maker.example/k8055"},
                         TCase{"http://maker.example", "http://maker.example"},
                         TCase{"www.maker.example/info", "http://www.maker.example/info"},
                         TCase{"file:///etc/passwd", nullptr}, TCase{"/etc/passwd", nullptr},
                         TCase{"javascript:alert(1)", nullptr}, TCase{"ftp://maker.example/x", nullptr},
                         TCase{"", nullptr}}) {
    catcher.urls.clear();
    // Navigate's result must say whether anything was opened.
    EXPECT_EQ(THerstellerDlg::Navigate(c.Link), c.Opened != nullptr) << c.Link;
    if (c.Opened) {
      ASSERT_EQ(catcher.urls.size(), 1) << c.Link;
      EXPECT_EQ(catcher.urls[0], QUrl(c.Opened));
    } else {
      EXPECT_TRUE(catcher.urls.isEmpty()) << c.Link;
    }
  }
}

TEST_F(MakerInfo, TheLinksOfTheDeviceClassOpenAndAreSavedBack) {
  {
    // Saved in its own scope, so the file is complete before the dialog reads it.
    TIniFile links(HardwareLinksFile());
    links.WriteString("TTestDevice89", "Link1", "");
    links.WriteString("TTestDevice89", "Link2", "https://maker.example/karte");
    links.WriteString("TTestDevice89", "Link3", "file:///etc/passwd");
    links.WriteString("TInputOnlyDevice", "Link1", "https://other.example");
    ASSERT_TRUE(links.UpdateFile());
  }
  auto device = NewDevice(QStringLiteral("TTestDevice89"));
  // The carriage return in the name becomes a space in the window title.
  device->Name = QStringLiteral("Karte\rUSB");
  UrlCatcher catcher;
  auto shown = WhenModal<THerstellerDlg>([&](THerstellerDlg* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Karte USB");
    EXPECT_EQ(dlg->LinkEdits[0]->text(), "");
    EXPECT_EQ(dlg->LinkEdits[1]->text(), "https://maker.example/karte");
    // The first link that is set was opened when the window showed.
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl("https://maker.example/karte")});
    // The third link is a file link, so its button adds nothing.
    dlg->LinkButtons[2]->click();  // a file link is not opened
    EXPECT_EQ(catcher.urls.size(), 1);
    // The button opens the text now in the edit, not the value read from the file.
    dlg->LinkEdits[0]->setText("https://maker.example/neu");
    dlg->LinkButtons[0]->click();
    EXPECT_EQ(catcher.urls.size(), 2);
    dlg->close();  // closing keeps the edits
  });
  ShowHerstellerInfo(*device);
  EXPECT_TRUE(*shown);
  const TIniFile links(HardwareLinksFile());
  // The edited Link1 is saved; Link3 stays as stored although it was refused, and the section of
  // another device class is untouched.
  EXPECT_EQ(links.ReadString("TTestDevice89", "Link1", ""), "https://maker.example/neu");
  EXPECT_EQ(links.ReadString("TTestDevice89", "Link3", ""), "file:///etc/passwd");
  EXPECT_EQ(links.ReadString("TInputOnlyDevice", "Link1", ""), "https://other.example");
}

TEST_F(MakerInfo, WithoutTheLinksFileTheWindowIsEmptyAndNothingIsSaved) {
  auto device = NewDevice(QStringLiteral("TTestDevice89"));
  UrlCatcher catcher;
  auto shown = WhenModal<THerstellerDlg>([&](THerstellerDlg* dlg) {
    // With no links file every edit starts empty and nothing is opened when the window shows.
    for (QLineEdit* edit : dlg->LinkEdits) EXPECT_TRUE(edit->text().isEmpty());
    dlg->LinkEdits[0]->setText("https://maker.example");
    dlg->close();
  });
  ShowHerstellerInfo(*device);
  EXPECT_TRUE(*shown);
  EXPECT_TRUE(catcher.urls.isEmpty());
  // An edit made without a links file does not create one.
  EXPECT_FALSE(QFile::exists(HardwareLinksFile()));
}

}  // namespace

#include "test_connections_dialog.moc"
