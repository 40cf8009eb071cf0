/*
 * Tests the memory contents editor by driving a shown THexEditor through its grid, view radio
 * buttons, size box and buttons. The fixture builds and shows a new editor before each test and
 * destroys it before the base teardown. Cell input goes through TypeAndLeave, which opens the
 * grid's cell editor, types text and then moves the current index so that the editor checks the
 * cell as it is left. ExpectRefused wraps this in a dialog script that expects one message
 * confirmed with OK. Message and file dialogs are answered by TDialogScript objects, and the scope
 * of each object bounds the calls it expects.
 */
#include "components/logic/memory_editor.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "tests/components/logic/registers_test_util.h"
#include "tests/support/dialog_script.h"
#include "tests/support/temp_exe_dir.h"

namespace {

class MemoryEditor : public LogicDialogTest {
 protected:
  void SetUp() override {
    LogicDialogTest::SetUp();
    editor = std::make_unique<THexEditor>();
    editor->show();
    // Lets the show take effect before the tests query visibility, scroll positions or visible
    // rows.
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    editor.reset();
    LogicDialogTest::TearDown();
  }

  // Row and column count from 1 because CellText uses row 0 and column 0 for the headers, so
  // Cell(1, 1) is model index (0, 0), the byte at address 0 in the hex view.
  QModelIndex Cell(int row, int column) const {
    return editor->HexGrid->model()->index(row - 1, column - 1);
  }
  // Types text into a cell's editor, then moves to another cell as a click would.
  void TypeAndLeave(int row, int column, const QString& text, int toRow, int toColumn) {
    editor->HexGrid->setCurrentIndex(Cell(row, column));
    editor->HexGrid->edit(Cell(row, column));
    QLineEdit* line = nullptr;  // closed editors linger until deleted: take the open one
    // Keeps the last visible line edit found, which is the editor opened just above.
    for (QLineEdit* e : editor->HexGrid->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) line = e;
    ASSERT_NE(line, nullptr) << "no cell editor";
    line->setText(text);
    // Changing the current index is what commits and checks the typed text; a refused text puts
    // the cursor back on the cell.
    editor->HexGrid->setCurrentIndex(Cell(toRow, toColumn));
  }
  QModelIndex Current() const { return editor->HexGrid->currentIndex(); }

  // Typing text into a cell and leaving it is refused with `message`, which the user confirms,
  // and the cursor stays on the cell; returns the messages shown.
  std::vector<TDialogRequest> ExpectRefused(int row, int column, const QString& text, int toRow,
                                            int toColumn, const QString& message) {
    std::vector<TDialogRequest> shown;
    {
      // The script lives only inside this block, and Shown() is copied out before the block ends.
      TDialogScript script;
      script.ExpectMessage(message, IDOK);
      TypeAndLeave(row, column, text, toRow, toColumn);
      shown = script.Shown();
    }
    EXPECT_EQ(Current(), Cell(row, column));
    return shown;
  }

  std::unique_ptr<THexEditor> editor;
};

// The hex view holds eight bytes per row: column headers run from "+0", row 2 starts at $0008, and
// so cell (1, 2) is address 1. A lone "a" is accepted as 0x0A and shown padded as "0A".
TEST_F(MemoryEditor, HexCellsAreCheckedOnLeaving) {
  editor->Buffer[0] = 0x11;
  editor->ShowContents();
  EXPECT_EQ(editor->CellText(0, 1), QStringLiteral("+0"));
  EXPECT_EQ(editor->CellText(2, 0), QStringLiteral("$0008"));
  TypeAndLeave(1, 2, QStringLiteral("a"), 3, 3);
  EXPECT_EQ(editor->Buffer[1], 0x0A);
  EXPECT_EQ(editor->CellText(1, 2), QStringLiteral("0A"));
  const std::vector<TDialogRequest> shown =
      ExpectRefused(1, 1, QStringLiteral("1G"), 4, 4, QStringLiteral("Kein gültiger HEX-Wert"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Caption, QStringLiteral("Fehleingabe"));
  // A refused cell keeps the typed text on screen but leaves the buffer at its last accepted byte.
  EXPECT_EQ(editor->Buffer[0], 0x11);  // the last valid value
  EXPECT_EQ(editor->CellText(1, 1), QStringLiteral("1G"));
  TypeAndLeave(1, 1, QString(), 2, 1);  // empty counts as 00
  EXPECT_EQ(editor->Buffer[0], 0);
  EXPECT_EQ(editor->CellText(1, 1), QStringLiteral("00"));
}

// In the decimal view the row headers are decimal. "256" is above one byte and is refused, while
// "007" is stored as 7 and shown without leading zeros.
TEST_F(MemoryEditor, DecimalAndBinaryCells) {
  editor->RB_Dez->click();
  EXPECT_EQ(editor->ViewMode, 2);
  EXPECT_EQ(editor->CellText(2, 0), QStringLiteral("8"));
  ExpectRefused(1, 3, QStringLiteral("256"), 2, 2, QStringLiteral("Kein gültiger Dezimalwert"));
  TypeAndLeave(1, 3, QStringLiteral("007"), 2, 2);
  EXPECT_EQ(editor->Buffer[2], 7);
  EXPECT_EQ(editor->CellText(1, 3), QStringLiteral("7"));

  // The binary view holds one byte per row, with column k + 1 holding bit k, so address 2 is row
  // 3.
  editor->RB_Bin->click();
  EXPECT_TRUE(editor->L_Bin->isVisible());
  EXPECT_EQ(editor->CellText(0, 1), QStringLiteral("bit 0"));
  EXPECT_EQ(editor->CellText(3, 1), QStringLiteral("1"));  // 7 at address 2: bits 0..2
  EXPECT_EQ(editor->CellText(3, 4), QStringLiteral("0"));
  {
    // Switches the messages to English until the end of this block.
    TLanguageGuard english(1);
    ExpectRefused(3, 8, QStringLiteral("2"), 1, 1, QStringLiteral("Invalid binary value"));
  }
  // Bit 7 set on 0x07 gives 0x87.
  TypeAndLeave(3, 8, QStringLiteral("1"), 1, 1);
  EXPECT_EQ(editor->Buffer[2], 0x87);
  // A double click toggles the bit and stores the byte at once.
  editor->HexGridDblClick(Cell(3, 1));
  EXPECT_EQ(editor->Buffer[2], 0x86);
  editor->HexGridDblClick(Cell(3, 1));
  EXPECT_EQ(editor->Buffer[2], 0x87);
  editor->RB_Hex->click();
  editor->HexGridDblClick(Cell(1, 3));  // no effect outside the binary view
  EXPECT_EQ(editor->Buffer[2], 0x87);
}

TEST_F(MemoryEditor, SizesAndViewSwitchKeepTheTopAddress) {
  // Index 8 is 65536 bytes. At eight bytes per row that is 8192 rows plus the header row, which
  // gives 8193.
  editor->cb_Groesse->setCurrentIndex(8);
  EXPECT_EQ(editor->Size, 65536);
  EXPECT_EQ(editor->GridRowCount(), 8193);
  editor->HexGrid->scrollTo(Cell(101, 1), QAbstractItemView::PositionAtTop);
  QCoreApplication::processEvents();
  const int top = editor->HexGrid->rowAt(0);
  ASSERT_GT(top, 50);
  editor->RB_Bin->click();
  EXPECT_EQ(editor->GridRowCount(), 65537);
  // Hex model row `top` starts at address top * 8, and the binary view, which holds one byte per
  // row, must scroll that address to its top.
  EXPECT_EQ(editor->TopAddress, top * 8);
  QCoreApplication::processEvents();
  EXPECT_EQ(editor->HexGrid->rowAt(0), top * 8);  // the same address at the top
  editor->cb_Groesse->setCurrentIndex(0);
  // Index 0 is 256 bytes, still shown in the binary view: 256 rows plus the header.
  EXPECT_EQ(editor->GridRowCount(), 257);
}

TEST_F(MemoryEditor, FillLoadAndSave) {
  TTempExeDir exe;
  QTemporaryDir dir;
  editor->cb_Groesse->setCurrentIndex(0);
  editor->SE_Fill->setValue(0xAA);
  {
    TDialogScript script;
    // The fill button asks first. The first click is cancelled and leaves the buffer unchanged;
    // the second is confirmed and fills only the first Size bytes.
    script.ExpectMessage(QStringLiteral("gefüllt"), IDCANCEL);
    script.ExpectMessage(QStringLiteral("gefüllt"), IDOK);
    editor->Button5->click();
    EXPECT_EQ(editor->Buffer[0], 0);
    editor->Button5->click();
  }
  EXPECT_EQ(editor->Buffer[255], 0xAA);
  EXPECT_EQ(editor->Buffer[256], 0);  // beyond the size

  // A file that cannot be read: the edits stay and the box says why.
  editor->Buffer[5] = 0x55;
  {
    TDialogScript script;
    script.ExpectOpenFile(QString(), dir.filePath("missing.hex"));
    script.ExpectMessage(QStringLiteral("missing.hex"), IDOK);
    editor->Button3->click();
  }
  EXPECT_EQ(editor->Buffer[5], 0x55);

  QFile f(dir.filePath("in.hex"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("01 02\r\n0x03\r\n");
  f.close();
  {
    TDialogScript script;
    script.ExpectOpenFile(QString(), f.fileName());
    // The load replaces the whole buffer: the three bytes read, with the rest cleared, which is
    // why Buffer[5] drops from 0x55 to 0.
    script.ExpectMessage(QStringLiteral("Es wurden 3 Bytes eingelesen."), IDOK);
    editor->Button3->click();
    EXPECT_EQ(script.Shown().back().Caption, QStringLiteral("Kalvoran"));
  }
  EXPECT_EQ(editor->Buffer[0], 1);
  EXPECT_EQ(editor->Buffer[2], 3);
  EXPECT_EQ(editor->Buffer[5], 0);

  {
    TDialogScript script;
    script.ExpectSaveFile(QString(), dir.filePath("out.hex"));
    editor->Button4->click();
    EXPECT_EQ(script.Shown()[0].Filter, QStringLiteral("Alle Dateien|*.*"));
  }
  QFile out(dir.filePath("out.hex"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const QByteArray bytes = out.readAll();
  // Each of the 256 bytes is written as two hex digits plus CR LF, which is 4 bytes per entry.
  EXPECT_EQ(bytes.size(), 256 * 4);
  EXPECT_TRUE(bytes.startsWith("01\r\n02\r\n03\r\n00\r\n"));
}

TEST_F(MemoryEditor, CaptionsByLanguageAndHexHelpers) {
  TLanguageGuard french(2);
  THexEditor fr;
  EXPECT_EQ(fr.windowTitle(), QStringLiteral("Mémoire RAM/ROM"));
  EXPECT_EQ(fr.Button3->text(), QStringLiteral("&Charger..."));
  EXPECT_EQ(fr.CB_AutoLoad->text(), QStringLiteral("Charger fichier &au démarrage du projet"));
  // HexToInt accepts lower case but yields 0 for text with a non-hex character, while IsHexDigit
  // rejects lower-case letters.
  EXPECT_EQ(THexEditor::HexToInt(QStringLiteral("1F")), 31);
  EXPECT_EQ(THexEditor::HexToInt(QStringLiteral("ff")), 255);
  EXPECT_EQ(THexEditor::HexToInt(QStringLiteral("1G")), 0);
  EXPECT_FALSE(THexEditor::IsHexDigit(QLatin1Char('a')));
}

}  // namespace
