#include "components/logic/memories.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

#include "components/logic/memory_editor.h"
#include "core/stream.h"
#include "tests/components/logic/registers_test_util.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/dialog_script.h"
#include "tests/support/temp_exe_dir.h"

namespace {

class Memories : public LogicTest {};

// RAM pins for 8 address lines.
enum : int32_t { DI0 = 8, RW = 16 };

uint32_t DataOut(const TComponentBench& b) { return Word(b, 0, 8); }  // D7 is output 0

// One write cycle: "|R/W" high for a step, then low with address and data present.
void WriteByte(TComponentBench& b, int32_t lines, uint32_t address, uint32_t value) {
  b.SetDigital(lines + 8, true).Step();
  b.SetBits(0, lines, address).SetBits(lines, 8, value).SetDigital(lines + 8, false).Step();
}

TEST_F(Memories, PinsSizesAndHints) {
  TComponentBench ram("TBTRAM");
  TIOBauteil& r = ram.Component();
  ASSERT_EQ(r.InputCount, 17);
  ASSERT_EQ(r.OutputCount, 8);
  EXPECT_EQ(r.Inputs[0].Name(), QStringLiteral("A0"));
  EXPECT_EQ(r.Inputs[7].Name(), QStringLiteral("A7"));
  EXPECT_EQ(r.Inputs[8].Name(), QStringLiteral("Di0"));
  EXPECT_EQ(r.Inputs[15].Name(), QStringLiteral("Di7"));
  EXPECT_EQ(r.Inputs[16].Name(), QStringLiteral("|R/W"));
  EXPECT_EQ(r.Outputs[0].Name(), QStringLiteral("D7"));
  EXPECT_EQ(r.Outputs[7].Name(), QStringLiteral("D0"));
  EXPECT_EQ(r.Prefix, QStringLiteral("RAM"));
  EXPECT_EQ(r.HelpContext, 18385);
  EXPECT_TRUE(r.Editable);
  EXPECT_TRUE(r.GetHint().endsWith(QStringLiteral("\r256 Bytes")));
  auto& rm = ram.As<TBTRAM>();
  rm.AutoLoad = true;
  rm.ContentFile = QStringLiteral("C:\\data\\boot.hex");
  EXPECT_TRUE(r.GetHint().endsWith(QStringLiteral("\r256 Bytes\rboot.hex")));
  r.SetInputCount(25);
  EXPECT_EQ(rm.Size(), 65536);
  EXPECT_EQ(rm.LastAddress(), 65535);
  EXPECT_EQ(r.Inputs[24].Name(), QStringLiteral("|R/W"));

  TComponentBench rom("TBTROM");
  ASSERT_EQ(rom.Component().InputCount, 10);
  EXPECT_EQ(rom.As<TBTROM>().Size(), 1024);
  EXPECT_EQ(rom.Component().Inputs[9].Name(), QStringLiteral("A9"));
  EXPECT_EQ(rom.Component().HelpContext, 18390);
  EXPECT_TRUE(rom.Component().GetHint().endsWith(QStringLiteral("\r1024 Bytes")));
}

TEST_F(Memories, RamWritesOnceAtTheFallingEdgeAndReadsWhileHigh) {
  TComponentBench b("TBTRAM");
  auto& ram = b.As<TBTRAM>();
  ram.Memory[5] = 0x77;
  // "|R/W" low from the start: no write, no output until the first read.
  b.SetBits(0, 8, 5).SetBits(DI0, 8, 0x11).SetDigital(RW, false);
  b.Start();
  b.Step(3);
  EXPECT_EQ(ram.Memory[5], 0x77);
  EXPECT_EQ(ram.LastOutput, -1);
  // Address or data changes while low write nothing.
  b.SetBits(0, 8, 6).SetBits(DI0, 8, 0x22).Step();
  EXPECT_EQ(ram.Memory[6], 0);

  WriteByte(b, 8, 3, 0x5A);
  EXPECT_EQ(ram.Memory[3], 0x5A);
  const uint32_t shown = DataOut(b);
  b.SetBits(DI0, 8, 0x33).Step(2);  // held low: nothing more is written, outputs hold
  EXPECT_EQ(ram.Memory[3], 0x5A);
  EXPECT_EQ(DataOut(b), shown);
  // The read shows the byte in the step "|R/W" rises: D7 .. D0 = 0 1 0 1 1 0 1 0.
  b.SetBits(0, 8, 3).SetDigital(RW, true).Step();
  EXPECT_EQ(DataOut(b), 0x5Au);
  EXPECT_FALSE(b.High(0));
  EXPECT_TRUE(b.High(1));
  b.SetBits(0, 8, 5).Step();
  EXPECT_EQ(DataOut(b), 0x77u);
}

TEST_F(Memories, RomFollowsTheAddressInTheSameStep) {
  TComponentBench b("TBTROM");
  auto& rom = b.As<TBTROM>();
  for (int a = 0; a < 1024; ++a) rom.Memory[size_t(a)] = uint8_t(a * 7 + 1);
  b.SetBits(0, 10, 0);
  b.Start();
  for (uint32_t a : {0u, 1u, 1023u, 512u, 77u}) {
    b.SetBits(0, 10, a).Step();
    EXPECT_EQ(DataOut(b), uint32_t(uint8_t(a * 7 + 1))) << a;
  }
}

TEST_F(Memories, OutputsAreWrittenOnlyWhenTheByteChanges) {
  TComponentBench b("TBTROM");
  b.As<TBTROM>().Memory[1] = 0xFF;
  b.SetBits(0, 10, 1);
  b.Start();
  b.Step();
  b.Component().Outputs[3].Value = 0;  // disturbed from outside
  b.Step();
  EXPECT_EQ(b.Component().Outputs[3].Value, 0.0L);  // same byte: not rewritten
  b.Stop();
  b.Start();  // a start forces the next output
  b.Step();
  EXPECT_EQ(b.Component().Outputs[3].Value, 5.0L);
}

// The record layouts differ: RAM has its settings before the contents, ROM after.
TEST_F(Memories, RecordsKeepTheirOrderAndRoundTrip) {
  TComponentBench ram("TBTRAM");
  auto& r = ram.As<TBTRAM>();
  r.AutoLoad = true;
  r.ContentFile = QStringLiteral("a.hex");
  for (int a = 0; a < 256; ++a) r.Memory[size_t(a)] = uint8_t(255 - a);
  QByteArray tail = Bytes({9, 6, 5}) + QByteArray("a.hex");
  for (int a = 0; a < 256; ++a) tail.append(char(255 - a));
  EXPECT_TRUE(ram.Record().endsWith(tail));
  auto ramCopy = ram.RoundTrip();
  auto& rc = dynamic_cast<TBTRAM&>(*ramCopy);
  EXPECT_EQ(rc.Memory, r.Memory);
  EXPECT_TRUE(rc.AutoLoad);
  EXPECT_EQ(rc.ContentFile, QStringLiteral("a.hex"));

  TComponentBench rom("TBTROM");
  auto& o = rom.As<TBTROM>();
  o.SetInputCount(8);
  o.Memory[0] = 0xAB;
  o.Memory[255] = 0xCD;
  const QByteArray rec = rom.Record();
  EXPECT_TRUE(rec.endsWith(Bytes({8, 6, 0})));  // AutoLoad false, empty file name
  EXPECT_EQ(uint8_t(rec[rec.size() - 3 - 256]), 0xAB);
  EXPECT_EQ(uint8_t(rec[rec.size() - 4]), 0xCD);
  auto romCopy = rom.RoundTrip();
  EXPECT_EQ(dynamic_cast<TBTROM&>(*romCopy).Memory, o.Memory);

  // Version 1 (no inversion flags, no user text): the RAM reads nothing of its own, the ROM
  // only its contents.
  auto v1 = [](int32_t inputs, const QByteArray& own) {
    TMemoryStream s;
    TWriter w(s);
    for (int v : {0, 300, 300, inputs, 8}) w.WriteInteger(v);
    w.WriteBoolean(false);
    return s.Data() + own;
  };
  auto ramV1 = TComponentBench::ReadRecord("TBTRAM", v1(17, {}), 1);
  EXPECT_EQ(dynamic_cast<TBTRAM&>(*ramV1).Memory[0], 0);
  QByteArray contents(256, 0);
  contents[255] = char(0xCD);
  auto romV1 = TComponentBench::ReadRecord("TBTROM", v1(8, contents), 1);
  EXPECT_EQ(dynamic_cast<TBTROM&>(*romV1).Memory[255], 0xCD);
  EXPECT_FALSE(dynamic_cast<TBTROM&>(*romV1).AutoLoad);

  // A record cut inside the contents, or with an impossible address width, is refused.
  QByteArray cut = rec;
  cut.chop(100);
  ExpectRecordRefused("TBTROM", cut);
  TComponentBench wide("TBTROM");
  wide.Component().SetInputCount(16);
  QByteArray r17 = wide.Record();
  // The input count 16 is the fourth Integer of the record (tag 2, value).
  const qsizetype at = r17.indexOf(Bytes({2, 16, 2, 8}));
  ASSERT_GE(at, 0);
  r17[at + 1] = char(17);
  ExpectRecordRefused("TBTROM", r17);
}

// Content files as another program writes them.
QString WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

TEST_F(Memories, AutoLoadReadsTheFileAtStartAndStop) {
  TTempExeDir exe;
  QDir().mkpath(exe.Path("Data"));
  const auto out = RunPython({QStringLiteral("-c"),
                              QStringLiteral("import sys\n"
                                             "open(sys.argv[1],'wb').write(b'12 34 56\\r\\n$FF\\n"
                                             "0x1F\\r\\nab\\r\\nA\\r\\n7e7E\\r\\n')\n"),
                              exe.Path("Data/boot.hex")});
  ASSERT_TRUE(out);
  TComponentBench b("TBTRAM");
  auto& ram = b.As<TBTRAM>();
  ram.AutoLoad = true;
  ram.ContentFile = QStringLiteral("C:\\old\\BOOT.HEX");  // found in Data by name
  ram.Memory.fill(0x99);
  b.SetBits(0, 8, 0).SetDigital(RW, true);
  b.Start();
  const std::vector<uint8_t> want{0x12, 0x34, 0x56, 0xFF, 0x1F, 0x7E};
  for (size_t a = 0; a < want.size(); ++a) EXPECT_EQ(ram.Memory[a], want[a]) << a;
  for (size_t a = want.size(); a < 256; ++a) ASSERT_EQ(ram.Memory[a], 0) << a;
  EXPECT_EQ(ram.Memory[256], 0x99);  // beyond the size: untouched
  // What the run writes is lost at the stop, which reloads.
  WriteByte(b, 8, 0, 0x01);
  EXPECT_EQ(ram.Memory[0], 0x01);
  b.Stop();
  EXPECT_EQ(ram.Memory[0], 0x12);
}

TEST_F(Memories, MissingContentFileClearsAndIsReportedOncePerRun) {
  TTempExeDir exe;
  TComponentBench b("TBTROM");
  auto& rom = b.As<TBTROM>();
  rom.AutoLoad = true;
  rom.ContentFile = QStringLiteral("nowhere.hex");
  rom.Memory[0] = 0x42;
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("nowhere.hex"), IDOK);
    b.Start();
    b.Step();
    b.Stop();  // reloads: fails again, not reported again
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Shown()[0].Text.startsWith(QStringLiteral("ROM1: ")));
    EXPECT_EQ(script.Shown()[0].Type, TMsgType::Warning);
  }
  EXPECT_EQ(rom.Memory[0], 0);
  TDialogScript next;
  next.ExpectMessage(QStringLiteral("nowhere.hex"), IDOK);
  b.Start();  // a new run reports again
  b.Stop();
}

TEST_F(Memories, ImportAndExportOfContentFiles) {
  QTemporaryDir dir;
  TTempExeDir exe;
  std::array<uint8_t, 8> buf{};
  buf.fill(0x55);
  // More pairs than room: stops at the size; lower case and lone digits are skipped.
  const QString many = WriteFile(dir.filePath("many.txt"), "0102 03\r\n04zz05\r\n06 07 08 09 0A\r\n");
  THexImport r = ImportHexContent(many, buf);
  ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
  EXPECT_EQ(r.Count, 8);
  EXPECT_EQ(buf, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  const QString few = WriteFile(dir.filePath("few.txt"), "ab\nF\n1\n2 C3");
  r = ImportHexContent(few, buf);
  EXPECT_EQ(r.Count, 1);
  EXPECT_EQ(buf, (std::array<uint8_t, 8>{0xC3, 0, 0, 0, 0, 0, 0, 0}));
  // Not found: the buffer stays.
  buf.fill(7);
  r = ImportHexContent(dir.filePath("none.txt"), buf);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(buf[0], 7);

  // Export: two upper-case digits and CR LF per byte; read back unchanged, byte-exact.
  const std::array<uint8_t, 4> bytes{0x00, 0xAB, 0x7F, 0xFF};
  const QString path = dir.filePath("out.hex");
  EXPECT_FALSE(ExportHexContent(path, bytes));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("00\r\nAB\r\n7F\r\nFF\r\n"));
  std::array<uint8_t, 4> back{};
  EXPECT_EQ(ImportHexContent(path, back).Count, 4);
  EXPECT_EQ(back, bytes);
  EXPECT_TRUE(ExportHexContent(dir.filePath("no/such/dir/x.hex"), bytes));
}

class MemoryDialog : public LogicDialogTest {};

TEST_F(MemoryDialog, EditorChangesSizeContentsAndSettings) {
  TComponentBench b("TBTRAM");
  auto& ram = b.As<TBTRAM>();
  ram.Memory[0] = 0x10;
  ram.Memory[255] = 0x20;
  ram.ViewMode = 2;
  auto shown = WhenModal<THexEditor>([](THexEditor* e) {
    EXPECT_EQ(e->cb_Groesse->currentIndex(), 0);
    EXPECT_EQ(e->Size, 256);
    EXPECT_EQ(e->ViewMode, 2);
    EXPECT_TRUE(e->RB_Dez->isChecked());
    EXPECT_EQ(e->HelpId, 18385);
    EXPECT_EQ(e->CellText(1, 1), QStringLiteral("16"));
    EXPECT_TRUE(e->cb_RuntimeEdit->isVisible());
    e->cb_Groesse->setCurrentIndex(1);  // 512 bytes
    e->Buffer[300] = 0x33;
    e->CB_AutoLoad->setChecked(true);
    e->E_Datei->setText(QStringLiteral("x.hex"));
    e->cb_RuntimeEdit->setChecked(true);
    e->Button1->click();
  });
  EXPECT_EQ(ram.EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(ram.InputCount, 18);
  EXPECT_EQ(ram.Size(), 512);
  EXPECT_EQ(ram.Memory[255], 0x20);
  EXPECT_EQ(ram.Memory[300], 0x33);
  EXPECT_TRUE(ram.AutoLoad);
  EXPECT_EQ(ram.ContentFile, QStringLiteral("x.hex"));
  EXPECT_TRUE(ram.RuntimeAdjustable);

  // Smaller again: the first bytes stay; cancel changes nothing.
  shown = WhenModal<THexEditor>([](THexEditor* e) {
    e->cb_Groesse->setCurrentIndex(0);
    e->Button1->click();
  });
  ram.EditProperties();
  EXPECT_EQ(ram.Size(), 256);
  EXPECT_EQ(ram.Memory[0], 0x10);
  shown = WhenModal<THexEditor>([](THexEditor* e) {
    e->Buffer[0] = 0xEE;
    e->Button2->click();
  });
  EXPECT_EQ(ram.EditProperties(), 2);
  EXPECT_EQ(ram.Memory[0], 0x10);

  // During a run the size is fixed and the run-time box hidden.
  SimRunning = true;
  TComponentBench rom("TBTROM");
  shown = WhenModal<THexEditor>([](THexEditor* e) {
    EXPECT_EQ(e->cb_Groesse->currentIndex(), 2);
    EXPECT_FALSE(e->cb_Groesse->isEnabled());
    EXPECT_FALSE(e->cb_RuntimeEdit->isVisible());
    e->Buffer[1023] = 0x44;
    e->Button1->click();
  });
  rom.Component().EditProperties();
  EXPECT_EQ(rom.As<TBTROM>().Memory[1023], 0x44);
}

}  // namespace
