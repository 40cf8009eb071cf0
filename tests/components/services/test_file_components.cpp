#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "components/services/file_components.h"
#include "core/property_dialog.h"
#include "platform/codec.h"
#include "tests/components/services/services_fixtures.h"

namespace {

using FileComponents = ServicesTest;
using FileComponentsDialog = ServicesDialogTest;

// A file of the given bytes, written by python3 (the reader must not share code with it).
void WriteFixture(const QString& path, const QByteArray& bytes) {
  RunPython({QStringLiteral("-c"),
             QStringLiteral("import sys\nopen(sys.argv[1],'wb').write(bytes.fromhex(sys.argv[2]))\n"),
             path, QString::fromLatin1(bytes.toHex())});
}

// The bytes of a file as python3 reads them, in hex; "missing" when there is no such file.
QString FileHex(const QString& path) {
  const auto out = RunPython({QStringLiteral("-c"),
                              QStringLiteral("import os,sys\n"
                                             "p=sys.argv[1]\n"
                                             "print(open(p,'rb').read().hex() if os.path.isfile(p) else 'missing')\n"),
                              path});
  return out ? QString::fromLatin1(*out).trimmed() : QString();
}

TEST_F(FileComponents, PinsCaptionsAndDefaultFiles) {
  struct Case {
    const char* Class;
    const char* Prefix;
    std::vector<const char*> Inputs;   // top down
    std::vector<const char*> Outputs;  // output 0 first
    const char* English;
  };
  const Case cases[] = {
      {"TBTFileRead", "FileRead", {"|CLK", "/RST"},
       {"/EOF", "D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"}, "File\rRead bytes"},
      {"TBTFileWrite", "FileWrite", {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "|CLK", "/RST"},
       {}, "File\rWrite bytes"},
      {"TBTFileReadLine", "RDLN", {"i", "|RST"}, {"/EOF", "$LN"}, "File\rReadLine"},
  };
  Language = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    TComponentBench b(QString::fromLatin1(c.Class));
    TIOBauteil& comp = b.Component();
    EXPECT_EQ(comp.Prefix, QString::fromLatin1(c.Prefix));
    EXPECT_EQ(comp.GetTypeCaption(), QString::fromLatin1(c.English));
    EXPECT_TRUE(comp.Editable);
    ASSERT_EQ(comp.InputCount, int32_t(c.Inputs.size()));
    ASSERT_EQ(comp.OutputCount, int32_t(c.Outputs.size()));
    for (size_t k = 0; k < c.Inputs.size(); ++k)
      EXPECT_EQ(comp.Inputs[int32_t(k)].Name(), QString::fromLatin1(c.Inputs[k]));
    for (size_t k = 0; k < c.Outputs.size(); ++k)
      EXPECT_EQ(comp.Outputs[int32_t(k)].Name(), QString::fromLatin1(c.Outputs[k]));
  }
  Language = 0;
  TComponentBench read("TBTFileRead"), write("TBTFileWrite"), line("TBTFileReadLine");
  EXPECT_EQ(read.As<TBTFileRead>().FileName, Exe.Path("Data/Bytes.txt"));
  EXPECT_EQ(write.As<TBTFileWrite>().FileName, QStringLiteral("DATA\\BYTES.TXT"));
  EXPECT_EQ(line.As<TBTFileReadLine>().FileName, Exe.Path("Data/Lines.txt"));
  EXPECT_EQ(read.Component().GetHint().section('\r', -1), QStringLiteral("Bytes.txt"));
  EXPECT_EQ(write.Component().GetHint().section('\r', -1), QStringLiteral("BYTES.TXT"));
  read.As<TBTFileRead>().FileName.clear();
  EXPECT_EQ(read.Component().GetHint().section('\r', -1), QStringLiteral("Bytes lesen"));
}

struct ReadBytes {
  explicit ReadBytes(const QString& file) : Bench("TBTFileRead") {
    Bench.As<TBTFileRead>().FileName = file;
    Bench.SetDigital(TBTFileRead::inClock, false).SetDigital(TBTFileRead::inReset, true);
    Bench.Start();
  }
  // One clock period: rising edge (reset sampled), then falling edge (byte read).
  void Clock() {
    Bench.SetDigital(TBTFileRead::inClock, true).Step();
    Bench.SetDigital(TBTFileRead::inClock, false).Step();
  }
  uint32_t Data() const {
    uint32_t v = 0;
    for (int32_t k = 0; k < 8; ++k)
      if (Bench.High(TBTFileRead::DataOutput(k))) v |= 1u << k;
    return v;
  }
  bool NotEof() const { return Bench.High(TBTFileRead::outEof); }
  TComponentBench Bench;
};

TEST_F(FileComponents, ReadBytesGivesEachByteThenEndOfFile) {
  QDir().mkpath(Exe.Path("Data"));
  WriteFixture(Exe.Path("Data/two.bin"), QByteArray("\xA5\x3C", 2));
  ReadBytes r(QStringLiteral("two.bin"));  // found in the data folder
  r.Bench.SetDigital(TBTFileRead::inClock, true).Step();
  EXPECT_EQ(r.Data(), 0u) << "the rising edge reads nothing";
  r.Bench.SetDigital(TBTFileRead::inClock, false).Step();
  EXPECT_EQ(r.Data(), 0xA5u);
  EXPECT_TRUE(r.NotEof());
  EXPECT_EQ(r.Bench.As<TBTFileRead>().FileName, QStringLiteral("two.bin")) << "the name as written";
  r.Bench.Step(3);  // no edge, nothing read
  r.Clock();
  EXPECT_EQ(r.Data(), 0x3Cu);
  EXPECT_TRUE(r.NotEof());
  r.Clock();
  EXPECT_EQ(r.Data(), 0u);
  EXPECT_FALSE(r.NotEof());

  // A falling /RST sampled at a rising edge clears the data and starts over at byte 0; while
  // it stays low the falling edges read nothing.
  r.Bench.SetDigital(TBTFileRead::inReset, false);
  r.Clock();
  EXPECT_EQ(r.Data(), 0u);
  EXPECT_TRUE(r.NotEof());
  r.Bench.SetDigital(TBTFileRead::inReset, true);
  r.Clock();
  EXPECT_EQ(r.Data(), 0xA5u);

  // A restarted run starts at byte 0 again.
  r.Bench.Stop();
  r.Bench.Start();
  r.Clock();
  EXPECT_EQ(r.Data(), 0xA5u);
}

TEST_F(FileComponents, ReadBytesFromAMissingFileGivesEndOfFile) {
  ReadBytes r(Exe.Path("nowhere/none.bin"));
  r.Clock();
  EXPECT_FALSE(r.NotEof());
  EXPECT_EQ(r.Data(), 0u);
}

struct WriteBytes {
  WriteBytes() : Bench("TBTFileWrite") {
    Bench.SetDigital(TBTFileWrite::inClock, false).SetDigital(TBTFileWrite::inReset, true);
    Bench.Start();
  }
  void Write(uint8_t byte) {
    Bench.SetBits(0, 8, byte);
    Bench.SetDigital(TBTFileWrite::inClock, true).Step();
    Bench.SetDigital(TBTFileWrite::inClock, false).Step();
  }
  TComponentBench Bench;
};

TEST_F(FileComponents, WriteBytesAppendsAtRisingEdgesAndResetEmptiesTheFile) {
  QDir().mkpath(Exe.Path("Data"));
  const QString file = Exe.Path("Data/BYTES.TXT");
  WriteFixture(file, QByteArray("\x01", 1));
  // The default name is relative: it must land in the program folder's data folder, never in
  // the working folder the program was started in.
  QTemporaryDir work;
  QDir().mkpath(work.filePath(QStringLiteral("DATA")));
  const QString saved = QDir::currentPath();
  QDir::setCurrent(work.path());
  WriteBytes w;
  w.Write(0x41);
  w.Write(0xFF);
  QDir::setCurrent(saved);
  EXPECT_EQ(FileHex(file), QStringLiteral("0141ff"));
  EXPECT_TRUE(QDir(work.filePath(QStringLiteral("DATA"))).isEmpty());

  // A falling /RST at a falling clock edge empties the file; while /RST was low at the last
  // falling edge nothing is appended.
  w.Bench.SetDigital(TBTFileWrite::inReset, false);
  w.Write(0x42);  // the rising edge still sees /RST high from the last falling edge
  EXPECT_EQ(FileHex(file), QString());
  w.Write(0x43);
  EXPECT_EQ(FileHex(file), QString());
  w.Bench.SetDigital(TBTFileWrite::inReset, true);
  w.Write(0x44);  // /RST high is sampled only at this falling edge
  w.Write(0x45);
  EXPECT_EQ(FileHex(file), QStringLiteral("45"));
  w.Bench.Step(3);
  EXPECT_EQ(FileHex(file), QStringLiteral("45"));
}

TEST_F(FileComponents, WriteBytesFindsTheDataFolderForAMissingFolder) {
  QDir().mkpath(Exe.Path("Data"));
  WriteBytes w;
  w.Bench.As<TBTFileWrite>().FileName = QStringLiteral("C:\\Messung\\log.bin");
  w.Write(0x10);
  EXPECT_EQ(w.Bench.As<TBTFileWrite>().FileName, QStringLiteral("C:\\Messung\\log.bin"))
      << "the name as written";
  EXPECT_EQ(FileHex(Exe.Path("Data/log.bin")), QStringLiteral("10"));
  // Without any folder to write into the byte is dropped and nothing else happens.
  QDir(Exe.Path("Data")).removeRecursively();
  w.Write(0x11);
  EXPECT_EQ(FileHex(Exe.Path("Data/log.bin")), QStringLiteral("missing"));
}

struct ReadLine {
  explicit ReadLine(const QString& file) : Bench("TBTFileReadLine") {
    Bench.As<TBTFileReadLine>().FileName = file;
    Bench.Set(TBTFileReadLine::inIndex, -1).SetDigital(TBTFileReadLine::inReset, false);
    Bench.Start();
  }
  // Line at index i, or "<eof>" when /EOF is high.
  QString At(Extended i) {
    Bench.Set(TBTFileReadLine::inIndex, i).Step();
    return Bench.High(TBTFileReadLine::outEof) ? QStringLiteral("<eof>") : Bench.Text(TBTFileReadLine::outLine);
  }
  TComponentBench Bench;
};

TEST_F(FileComponents, ReadLineRoundsTheIndexAndReportsTheEnd) {
  const QString file = Exe.Path("lines.txt");
  WriteFixture(file, QByteArray("null\r\neins\nzwei\rdrei\r\nvier f\xFCnf\r\n"));
  ReadLine r(file);
  const std::pair<Extended, const char*> cases[] = {
      {0, "null"}, {2.5L, "zwei"}, {3.5L, "vier fünf"}, {1.4L, "eins"}, {3, "drei"},
      {5, "<eof>"}, {-0.6L, "<eof>"}, {0.5L, "null"}};
  for (const auto& [i, expected] : cases)
    EXPECT_EQ(r.At(i), QString::fromUtf8(expected)) << double(i);
  EXPECT_EQ(r.Bench.Text(TBTFileReadLine::outLine), QStringLiteral("null"));
}

TEST_F(FileComponents, ReadLineReloadsOnAFallingReset) {
  const QString file = Exe.Path("lines.txt");
  WriteFixture(file, QByteArray("a\r\nb\r\nc\r\n"));
  ReadLine r(file);
  EXPECT_EQ(r.At(3), QStringLiteral("<eof>"));
  EXPECT_EQ(r.Bench.Text(TBTFileReadLine::outLine), QString());
  EXPECT_EQ(r.At(1), QStringLiteral("b"));

  WriteFixture(file, QByteArray("x\r\ny\r\n"));
  EXPECT_EQ(r.At(1), QStringLiteral("b")) << "the file is read at run start only";
  r.Bench.SetDigital(TBTFileReadLine::inReset, true).Step();
  EXPECT_EQ(r.At(1), QStringLiteral("b")) << "a rising reset reloads nothing";
  r.Bench.SetDigital(TBTFileReadLine::inReset, false);
  EXPECT_EQ(r.At(1), QStringLiteral("y"));

  // After a reset the index -1 matches the last index: nothing is written.
  r.Bench.SetDigital(TBTFileReadLine::inReset, true).Step();
  r.Bench.SetDigital(TBTFileReadLine::inReset, false);
  r.Bench.Set(TBTFileReadLine::inIndex, -1).Step();
  EXPECT_EQ(r.Bench.Text(TBTFileReadLine::outLine), QStringLiteral("y"));
  EXPECT_FALSE(r.Bench.High(TBTFileReadLine::outEof));

  // Stopping the run reloads too; a missing file reads as no lines at all.
  QFile::remove(file);
  r.Bench.Stop();
  EXPECT_TRUE(r.Bench.As<TBTFileReadLine>().Lines.isEmpty());
  r.Bench.Start();
  EXPECT_EQ(r.At(0), QStringLiteral("<eof>"));
}

TEST_F(FileComponents, RecordHoldsTheFileName) {
  TComponentBench b("TBTFileWrite");
  b.As<TBTFileWrite>().FileName = QStringLiteral("C:\\Daten\\Wert.bin");
  const QByteArray tail = Bytes({0x06, 17}) + QByteArray("C:\\Daten\\Wert.bin");
  EXPECT_TRUE(b.Record().endsWith(tail));
  TComponentBench copy(b.RoundTrip());
  EXPECT_EQ(copy.As<TBTFileWrite>().FileName, QStringLiteral("C:\\Daten\\Wert.bin"));
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTFileWrite"), b.Record().chopped(3)),
               EReadError);
}

TEST_F(FileComponentsDialog, FileRowOpensOrSavesAndEditsTheName) {
  for (const char* cls : {"TBTFileRead", "TBTFileWrite"}) {
    SCOPED_TRACE(cls);
    TComponentBench b(QString::fromLatin1(cls));
    auto& c = dynamic_cast<TBTFileComponent&>(b.Component());
    const int32_t result = RunDialog(c, [&](TDefault_Dlg* d) {
      EXPECT_EQ(d->HelpContext, c.HelpContext);
      auto* row = Row<TFileProp>(d, 0);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->Caption, QStringLiteral("Datei [*.*]"));
      EXPECT_EQ(dynamic_cast<TSaveFileProp*>(row) != nullptr, QByteArray(cls) == "TBTFileWrite");
      row->Ed()->Edit->setText(QStringLiteral("/tmp/x.bin"));
      EXPECT_EQ(d->Props->Props.size(), 4u) << "file row and the options";
      Ok(d);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(c.FileName, QStringLiteral("/tmp/x.bin"));
  }
}

}  // namespace
