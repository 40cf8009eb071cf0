/*
 * Drives the keyboard field, the list of settings files and the selection list in a shown window.
 * The keyboard field keeps the code of the last key and whether that key is held. The settings
 * file list is filled from ProjectDir and loads the chosen file through EinstellungenLadenHook.
 * The selection list keeps its index within its entries however the index is set. Each element
 * also goes through a record at version 40, and the lists also go through settings files.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "core/globals.h"
#include "input_fixture.h"
#include "panel/inputs/lists.h"
#include "platform/ini_file.h"

namespace {

TEST(KeyboardField, CodeOfTheLastKeyAndTheHeldFlag) {
  TShownElement<TTastatur> s;
  TTastatur& e = *s.Element;
  EXPECT_EQ(e.size(), QSize(128, 32));
  e.Memo->setFocus();
  QApplication::processEvents();
  // Shift+A gives code 65, the uppercase letter; the release below clears only the held flag and
  // keeps the code.
  qt_handleKeyEvent(s.Window->windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier,
                    QStringLiteral("A"), false, 1);
  EXPECT_EQ(e.GetZeichen(), 65);
  EXPECT_TRUE(e.IsTasteGedrueckt());
  qt_handleKeyEvent(s.Window->windowHandle(), QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier,
                    QStringLiteral("A"), false, 1);
  EXPECT_EQ(e.GetZeichen(), 65);
  EXPECT_FALSE(e.IsTasteGedrueckt());
  EXPECT_EQ(e.Memo->toPlainText(), QStringLiteral("A"));
  e.Hotkeys[0]->Taste = 'C';
  e.Hotkeys[0]->Aktion = 1;
  // Hotkey action 1 clears the text shown.
  e.HotkeyDown('C', 0);
  EXPECT_TRUE(e.Memo->toPlainText().isEmpty());

  TFont font = e.Font();
  font.Name = QStringLiteral("Courier New");
  // A negative height is kept as it is through the record.
  font.Height = -14;
  font.Style = fsBold;
  font.Color = 0x0000FF;
  e.SetFont(font);
  e.SetHintergrundFarbe(0x00FFFF);
  TShownElement<TTastatur> t;
  ReadElementRecord(*t.Element, ElementRecord(e), 40);
  EXPECT_EQ(t.Element->Font().Name, QStringLiteral("Courier New"));
  EXPECT_EQ(t.Element->Font().Height, -14);
  EXPECT_EQ(t.Element->Font().Color, 0x0000FFu);
  EXPECT_EQ(t.Element->HintergrundFarbe, 0x00FFFFu);
}

TEST(SetList, ListsTheSettingsFilesAndLoadsTheChosenOne) {
  QTemporaryDir dir;
  // Only the two files ending in .EST are listed; the text file is left out.
  for (const char* name : {"Tag.EST", "Nacht.EST", "other.txt"}) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString saved = ProjectDir;
  ProjectDir = dir.path();
  QStringList loaded;
  bool flagDuringLoad = false;
  // The hook records each load and whether SetlisteLaedt was on during it.
  EinstellungenLadenHook = [&](const QString& file) {
    loaded << file;
    flagDuringLoad = SetlisteLaedt;
  };
  TShownElement<TSetliste> s;
  TSetliste& e = *s.Element;
  e.RefreshFileList();
  ASSERT_EQ(e.Count(), 2);
  EXPECT_EQ(e.GetItemIndex(), -1);
  EXPECT_TRUE(e.GetItemText().isEmpty());

  e.Hotkeys[0]->Taste = 'S';
  e.Hotkeys[0]->Aktion = 0;  // no action: nothing chosen, nothing loaded
  e.HotkeyDown('S', 0);
  EXPECT_TRUE(loaded.isEmpty());
  e.HotkeyUp('S', 0);
  e.Hotkeys[0]->Aktion = 2;  // = MAX
  // Action 2 chooses the last entry, index 1, and loads its file, whose path is the folder, the
  // entry's text and .EST; SetlisteLaedt is on only during the load.
  e.HotkeyDown('S', 0);
  ASSERT_EQ(loaded.size(), 1);
  EXPECT_TRUE(flagDuringLoad);
  EXPECT_FALSE(SetlisteLaedt);
  EXPECT_EQ(e.GetItemIndex(), 1);
  EXPECT_EQ(loaded[0], dir.filePath(e.GetItemText() + QStringLiteral(".EST")));
  e.HotkeyUp('S', 0);
  e.Hotkeys[0]->Aktion = 4;  // = INC on the last entry keeps it
  e.HotkeyDown('S', 0);
  EXPECT_EQ(e.GetItemIndex(), 1);

  // Restoring an index beyond the list leaves the selection as it is and loads nothing.
  QTemporaryDir settings;
  {
    TIniFile ini(settings.filePath(QStringLiteral("s.EST")));
    ini.WriteInteger(QStringLiteral("MAIN.SL1"), QStringLiteral("Index"), 7);
    ASSERT_TRUE(ini.UpdateFile());
  }
  e.BauteilName = QStringLiteral("SL1");
  TIniFile ini(settings.filePath(QStringLiteral("s.EST")));
  loaded.clear();
  e.LoadSettings(ini, QStringLiteral("MAIN"), false);
  EXPECT_EQ(e.GetItemIndex(), 1);
  EXPECT_TRUE(loaded.isEmpty());

  // An empty folder gives an empty list; hotkeys then load nothing.
  QTemporaryDir empty;
  ProjectDir = empty.path();
  e.RefreshFileList();
  EXPECT_EQ(e.Count(), 0);
  EXPECT_EQ(e.GetItemIndex(), -1);
  // The earlier press is released first, so each press stays paired with a release.
  e.HotkeyUp('S', 0);
  e.HotkeyDown('S', 0);
  EXPECT_TRUE(loaded.isEmpty());
  EinstellungenLadenHook = nullptr;
  ProjectDir = saved;
}

TEST(SelectionList, IndexIsAlwaysWithinTheEntries) {
  TShownElement<TAuswahlliste> s;
  TAuswahlliste& e = *s.Element;
  EXPECT_EQ(e.size(), QSize(96, 21));
  EXPECT_FALSE(e.GetBisteVSkalierbar());
  // The element keeps the drop-down list's height, also with a wider frame.
  e.SetBounds(e.Left(), e.Top(), 150, 60);
  EXPECT_EQ(e.size(), QSize(150, 21));
  EXPECT_EQ(e.ComboBox->geometry(), QRect(0, 0, 150, 21));
  // With a border of 3, the height becomes 21 + 2 * 3 = 27 and the list sits inset, 150 - 2 * 3 =
  // 144 wide.
  e.SetBorderWidth(3);
  e.SetBounds(e.Left(), e.Top(), 150, 60);
  EXPECT_EQ(e.height(), 27);
  EXPECT_EQ(e.ComboBox->geometry(), QRect(3, 3, 144, 21));
  e.SetBorderWidth(0);
  e.SetBounds(e.Left(), e.Top(), 96, 21);
  e.SetItems({QStringLiteral("rot"), QStringLiteral("grün"), QStringLiteral("blau")});
  e.Vorgabe = 9;  // beyond the entries
  // A preset of 9 with three entries is taken to the last entry, index 2.
  e.ResetToDefault();
  EXPECT_EQ(e.GetIndex(), 2);
  EXPECT_EQ(e.GetText(), QStringLiteral("blau"));
  e.Hotkeys[1]->Taste = 'L';
  // Actions traced: 1 sets 0, 5 goes one down and stays at 0, 4 goes one up to 1, 2 sets the last,
  // 4 on the last stays, and 3 sets the preset, already brought to 2.
  for (auto [aktion, index] : {std::pair{1, 0}, {5, 0}, {4, 1}, {2, 2}, {4, 2}, {3, 2}}) {
    e.Hotkeys[1]->Aktion = aktion;
    e.HotkeyDown('L', 0);
    e.HotkeyUp('L', 0);
    EXPECT_EQ(e.GetIndex(), index) << aktion;
  }
  e.ComboBox->setCurrentIndex(1);
  EXPECT_EQ(e.GetIndex(), 1) << "a change of the list is copied";

  int changed = 0;
  TShownElement<TAuswahlliste> t;
  // The handler on the reading element counts changes of the entries, and reading must make none.
  t.Element->OnItemsChanged = [&](TAuswahlliste*) { ++changed; };
  e.Vorgabe = 1;
  ReadElementRecord(*t.Element, ElementRecord(e), 40);
  EXPECT_EQ(t.Element->Items(), e.Items());
  EXPECT_EQ(t.Element->GetIndex(), 1);
  EXPECT_EQ(changed, 0) << "reading is no change of the entries";

  // A stored index beyond the entries is taken to the last one.
  QTemporaryDir dir;
  {
    TIniFile ini(dir.filePath(QStringLiteral("l.EST")));
    ini.WriteInteger(QStringLiteral("MAIN.LI1"), QStringLiteral("Value"), 40);
    ASSERT_TRUE(ini.UpdateFile());
  }
  t.Element->BauteilName = QStringLiteral("LI1");
  TIniFile ini(dir.filePath(QStringLiteral("l.EST")));
  t.Element->LoadSettings(ini, QStringLiteral("MAIN"), false);
  EXPECT_EQ(t.Element->GetIndex(), 2);

  // A count beyond what the record holds is refused.
  QByteArray bad = ElementRecord(e);
  TShownElement<TAuswahlliste> u;
  // Dropping the last 12 bytes leaves the stored count of entries beyond what the stream still
  // holds, so reading throws EReadError.
  TMemoryStream in(bad.left(bad.size() - 12));
  TReader r(in);
  EXPECT_THROW(u.Element->ReadFromStream(in, r, 40), EReadError);
}

}  // namespace
