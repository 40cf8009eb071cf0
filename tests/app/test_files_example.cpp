// Files written and read by a running circuit: a clock steps an 8-bit counter whose value is
// appended to a file in the program's data folder at every clock period, and a reader follows
// the writer through the same file, byte by byte. On the front panel the operator sees the
// value written and the value read, a lamp that is lit while the reader still has data, a
// switch that empties the file and a push button that sends the reader back to the start.
//
// ExampleIsMadeInTheMainWindow puts the circuit together on a scratch sheet, pastes it into the
// real main window, lays the panel out and saves the project. With KAL_WRITE_EXAMPLE set to a
// file name the project is also copied there; that is how examples/files.prj was made.
//
// OperatorRunsTheExample opens that example, runs it and checks the file on disk with python3.
#include <QDir>
#include <QFile>
#include <QTest>

#include "components/panel_link/display_components.h"
#include "components/panel_link/register_panel_link.h"
#include "components/services/file_components.h"
#include "components/services/register_services.h"
#include "core/stream.h"
#include "panel/design.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/python_script.h"
#include "tests/support/source_path.h"

namespace {

class FilesExampleTest : public TJourneyWithClasses<RegisterLogicClasses, RegisterPanelLinkClasses,
                                                     RegisterServiceClasses> {
 protected:
  void SetUp() override {
    TJourneyWithClasses::SetUp();
    QDir(FDir.path()).mkpath(QStringLiteral("Data"));
  }
};

const QString kDataFile = QStringLiteral("DATA\\ZAEHLER.BIN");

// The file's bytes as python3 reads them; empty when it does not exist.
std::vector<int> BytesPythonReads(const QString& path) {
  const auto out = RunPython({QStringLiteral("-c"),
                              QStringLiteral("import os,sys\n"
                                             "p=sys.argv[1]\n"
                                             "print(' '.join(str(b) for b in open(p,'rb').read()) if os.path.isfile(p) else '')\n"),
                              path});
  std::vector<int> bytes;
  if (out)
    for (const QByteArray& b : out->trimmed().split(' '))
      if (!b.isEmpty()) bytes.push_back(b.toInt());
  return bytes;
}

}  // namespace

TEST_F(FilesExampleTest, ExampleIsMadeInTheMainWindow) {
  TForm1& form = Launch();

  TDraft d(900, 30);
  const auto [clock, counter] = d.AddClockedCounter({200, 200});  // a byte every 0.4 s
  TIOBauteil* clear = d.Add("TBTSchalter", {200, 1700});
  TIOBauteil* restart = d.Add("TBTTaster", {200, 2100});

  auto* write = static_cast<TBTFileWrite*>(d.Add("TBTFileWrite", {2000, 2600}));
  write->FileName = kDataFile;
  for (int32_t k = 0; k < 8; ++k) d.Wire(CountBit(*counter, k), write->Inputs[k]);
  d.Wire(clock->Outputs[0], write->Inputs[TBTFileWrite::inClock]);
  // The switch, when on, holds the writer in reset: the file is emptied.
  write->Inputs[TBTFileWrite::inReset].Inverted = true;
  d.Wire(clear->Outputs[0], write->Inputs[TBTFileWrite::inReset]);

  auto* read = static_cast<TBTFileRead*>(d.Add("TBTFileRead", {2000, 3600}));
  read->FileName = kDataFile;
  d.Wire(clock->Outputs[0], read->Inputs[TBTFileRead::inClock]);
  read->Inputs[TBTFileRead::inReset].Inverted = true;
  d.Wire(restart->Outputs[0], read->Inputs[TBTFileRead::inReset]);

  // Displays: the value written (from the counter) and the value read, two hex digits each.
  int32_t y = 200;
  auto hexDigit = [&](const TBauteilPin* bits[4]) {
    TIOBauteil* hex = d.Add("TBTHexDisplay", {3400, y});
    y += 500;
    for (int32_t k = 0; k < 4; ++k) d.Wire(*bits[k], hex->Inputs[k]);
  };
  for (int32_t digit = 1; digit >= 0; --digit) {
    const TBauteilPin* bits[4];
    for (int32_t k = 0; k < 4; ++k) bits[k] = &CountBit(*counter, 4 * digit + k);
    hexDigit(bits);
  }
  d.NextColumn = 2800;  // the reader's wires run right of it
  for (int32_t digit = 1; digit >= 0; --digit) {
    const TBauteilPin* bits[4];
    for (int32_t k = 0; k < 4; ++k) bits[k] = &read->Outputs[TBTFileRead::DataOutput(4 * digit + k)];
    hexDigit(bits);
  }
  TIOBauteil* lamp = d.Add("TBTLed", {3400, y});
  d.Wire(read->Outputs[TBTFileRead::outEof], lamp->Inputs[0]);

  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);

  // The panel: labels on the left, the two digits of each value side by side.
  auto label = [](const char* text, int x, int y) {
    Label(QString::fromUtf8(text), x, y, 120, 20);
  };
  label("Geschrieben", 12, 24);
  label("Gelesen", 12, 84);
  label("Daten vorhanden", 12, 144);
  label("Datei leeren", 12, 194);
  label("Von vorn lesen", 12, 254);
  const auto hexes = All(sheet, "TBTHexDisplay");
  ASSERT_EQ(hexes.size(), 4u);
  for (size_t k = 0; k < 4; ++k)
    hexes[k]->FrontElement->move(150 + int(k % 2) * 50, 12 + int(k / 2) * 60);
  All(sheet, "TBTLed").at(0)->FrontElement->move(160, 140);
  All(sheet, "TBTSchalter").at(0)->FrontElement->move(160, 184);
  All(sheet, "TBTTaster").at(0)->FrontElement->move(160, 244);
  Frontplatte->resize(320, 400);

  SaveExample(form, QStringLiteral("files.prj"));
}

TEST_F(FilesExampleTest, OperatorRunsTheExample) {
  // A file of an earlier run; the program's data folder is the one written, whatever the
  // working folder is.
  const QString data = Path(QStringLiteral("Data/ZAEHLER.BIN"));
  {
    QFile old(data);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("\xAA", 1);
  }
  OpenExample(QStringLiteral("files.prj"));
  TForm1& form = Form();
  TPlatine& top = *form.TopSheet;
  const auto hexes = All(top, "TBTHexDisplay");
  ASSERT_EQ(hexes.size(), 4u);
  auto& lamp = ElementOf<TPLED>(All(top, "TBTLed").at(0));

  StartRun(form);
  // Bytes arrive, one per clock period, each the counter's value at that time: consecutive.
  ASSERT_TRUE(QTest::qWaitFor([&] { return BytesPythonReads(data).size() >= 5; }, 15000));
  std::vector<int> bytes = BytesPythonReads(data);
  EXPECT_EQ(bytes[0], 0xAA) << "the bytes are appended to what was there";
  for (size_t k = 2; k < bytes.size(); ++k) EXPECT_EQ(bytes[k], bytes[k - 1] + 1) << k;
  // The reader follows: it has read the old byte and some of the new ones.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ShownByte(hexes[2], hexes[3]) >= bytes[1]; }, 5000));
  EXPECT_TRUE(lamp.Eingeschaltet);
  EXPECT_GE(ShownByte(hexes[0], hexes[1]), ShownByte(hexes[2], hexes[3]));

  // The switch empties the file and holds it empty; the reader runs out of data.
  auto& clear = ElementOf<TSchalter>(All(top, "TBTSchalter").at(0));
  QTest::mouseClick(&clear, Qt::LeftButton, {}, clear.rect().center());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return BytesPythonReads(data).empty() && !lamp.Eingeschaltet; }, 5000));
  EXPECT_EQ(ShownByte(hexes[2], hexes[3]), 0);
  QTest::mouseClick(&clear, Qt::LeftButton, {}, clear.rect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return BytesPythonReads(data).size() >= 3; }, 10000));

  // The push button sends the reader back to the first byte of the new file.
  const int first = BytesPythonReads(data).at(0);
  auto& restart = ElementOf<TSchalter>(All(top, "TBTTaster").at(0));
  const size_t written = BytesPythonReads(data).size();
  QTest::mousePress(&restart, Qt::LeftButton, {}, restart.rect().center());
  // Held for a whole clock period: the reader samples "/RST" only at a rising edge, and its
  // display may show 0 already because it ran out of data.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return BytesPythonReads(data).size() > written + 1 && ShownByte(hexes[2], hexes[3]) == 0; },
      5000));
  QTest::mouseRelease(&restart, Qt::LeftButton, {}, restart.rect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ShownByte(hexes[2], hexes[3]) == first; }, 5000));
  StopRun(form);
  EXPECT_TRUE(QDir(QDir::currentPath()).entryList({QStringLiteral("ZAEHLER.BIN")}).isEmpty());
}
