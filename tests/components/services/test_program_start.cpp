/*
 * Tests the program-start components: TBTEXE starting an outside program at a falling input edge,
 * ShellStart's checks of verb and file, reading of older TBTEXE records, the dialog's window-state
 * entries, TBtSendMessage posting WM_USER messages, and TBTStop closing the panel window.
 * RecordingScript writes a shell script that logs its arguments and each start to files beside
 * itself, so tests wait on those files instead of on the started process. FakeWindow registers a
 * window class whose callback stores each message it gets, and OldExeRecord turns a fresh record
 * into one of data version 4 or 5.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTest>
#include <tuple>

#include "components/services/program_start.h"
#include "core/stream.h"
#include "platform/window_messages.h"
#include "tests/components/services/services_fixtures.h"

namespace {

using ProgramStart = ServicesTest;
using ProgramStartDialog = ServicesDialogTest;
using SendMessage = ServicesTest;

// A program that writes each argument it receives as one line of args.txt beside it, and
// appends a line to runs.txt for every start.
struct RecordingScript {
  explicit RecordingScript(const QString& dir) : Dir(dir) {
    QFile f(Program());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The script changes into its own folder so args.txt and runs.txt land beside it whatever the
    // working folder is; args.txt is written through args.tmp and a rename, and runs.txt is
    // appended last, so once runs.txt has n lines the arguments of start n are complete.
    f.write("#!/bin/sh\n"
            "cd \"$(dirname \"$0\")\"\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.tmp\n"
            "mv args.tmp args.txt\n"
            "echo run >> runs.txt\n");
    f.close();
    // Without the owner's execute bit the start would fail and no run would be logged.
    f.setPermissions(f.permissions() | QFile::ExeOwner);
  }
  QString Program() const { return Dir + QStringLiteral("/record.sh"); }
  QStringList Lines(const char* file) const {
    QFile f(Dir + QLatin1Char('/') + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Splitting on newlines leaves an empty last item, which is dropped: "a\nb\n" gives "a", "b",
    // "" and then "a", "b"; an empty file gives no lines.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
  }
  // Waits for the n-th start to have finished writing.
  bool WaitForRuns(int n) const {
    // Polls up to 500 times 10 ms, letting events run, and is true only for exactly n runs, so an
    // extra start also fails the wait.
    for (int k = 0; k < 500 && Lines("runs.txt").size() < n; ++k) QTest::qWait(10);
    return Lines("runs.txt").size() == n;
  }
  QString Dir;
};

// The exe component's record with data version 4 or 5, written by hand: what the base class
// writes, then the fields of that version.
QByteArray OldExeRecord(int32_t version, const std::function<void(TWriter&)>& fields) {
  TComponentBench b("TBTEXE");
  auto& exe = b.As<TBTEXE>();
  // Set before Record() so the written record carries the old version number.
  exe.DataVersion = version;
  QByteArray record = b.Record();
  TMemoryStream own;
  {
    // The four version-6 fields are written on their own to learn their encoded size; the scope
    // ends the writer before that size is taken.
    TWriter writer(own);
    writer.WriteString(exe.FileName);
    writer.WriteString(exe.Parameters);
    writer.WriteInteger(exe.WindowState);
    writer.WriteString(exe.Verb);
  }
  // Cuts those fields off the tail of the fresh record and appends the old layout in their place;
  // this relies on the fields being the record's last bytes.
  record.chop(own.Data().size());
  TMemoryStream old;
  TWriter writer(old);
  fields(writer);
  return record + old.Data();
}

// A stand-in for an outside window of the class, recording the messages it receives.
struct FakeWindow {
  explicit FakeWindow(const char* className) {
    // Each message is stored as (message, wParam, lParam); the callback holds this, so the
    // FakeWindow must outlive the registration.
    RegisterWindowClass(QString::fromLatin1(className), &Window, [this](uint32_t m, uintptr_t w, intptr_t l) {
      Messages.emplace_back(m, w, l);
    });
  }
  QObject Window;
  std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> Messages;
};

}  // namespace

// Parameters are split at spaces, double quotes group words and are dropped, and every other
// character reaches the program as it stands: $(touch pwned) becomes two plain arguments and no
// command runs.
TEST_F(ProgramStart, ArgumentsArriveLiterallyWithoutAShell) {
  RecordingScript script(Exe.Path());
  TComponentBench b("TBTEXE");
  auto& exe = b.As<TBTEXE>();
  exe.FileName = script.Program();
  exe.Parameters = QStringLiteral("\"two words\" a;b $(touch pwned) * 'q' `id` $HOME");
  exe.WindowState = 2;
  // The input is high before the run starts, so the first steps see no falling edge.
  b.SetDigital(0, true);
  b.Start();
  b.Step();
  b.Step();
  EXPECT_TRUE(script.Lines("runs.txt").isEmpty()) << "a rising edge starts nothing";
  b.SetDigital(0, false).Step();
  ASSERT_TRUE(script.WaitForRuns(1));
  EXPECT_EQ(script.Lines("args.txt"),
            QStringList({"two words", "a;b", "$(touch", "pwned)", "*", "'q'", "`id`", "$HOME"}));
  EXPECT_FALSE(QFile::exists(Exe.Path(QStringLiteral("pwned"))));
  // Each falling edge starts it again.
  b.Step();
  b.SetDigital(0, true).Step();
  b.SetDigital(0, false).Step();
  EXPECT_TRUE(script.WaitForRuns(2));
  EXPECT_EQ(exe.GetHint().section(QLatin1Char('\r'), -1), QStringLiteral("record.sh"));
}

TEST_F(ProgramStart, UnknownVerbOrWindowStateStartsNothing) {
  RecordingScript script(Exe.Path());
  // An unknown verb and an empty file name are both refused before anything starts.
  EXPECT_FALSE(ShellStart(QStringLiteral("FORMAT"), script.Program(), QString()));
  EXPECT_FALSE(ShellStart(QStringLiteral("OPEN"), QString(), QString()));
  TComponentBench b("TBTEXE");
  auto& exe = b.As<TBTEXE>();
  exe.FileName = script.Program();
  // Window state 3 is not one the component accepts, so the falling edge starts nothing; the 300
  // ms wait gives a wrongful start time to show in runs.txt.
  exe.WindowState = 3;
  b.SetDigital(0, true);
  b.Start();
  b.Step();
  b.SetDigital(0, false).Step();
  QTest::qWait(300);
  EXPECT_TRUE(script.Lines("runs.txt").isEmpty());
  // The verb in any letter case.
  EXPECT_TRUE(ShellStart(QStringLiteral("open"), script.Program(), QStringLiteral("x")));
  ASSERT_TRUE(script.WaitForRuns(1));
  EXPECT_EQ(script.Lines("args.txt"), QStringList({"x"}));
}

TEST_F(ProgramStart, RecordsOfEveryDataVersion) {
  RecordingScript script(Exe.Path());
  const QString program = script.Program();
  struct Case {
    int32_t version;
    std::function<void(TWriter&)> fields;
    QString parameters;
    uint8_t window;
  };
  const Case cases[] = {
      {4, [&](TWriter& w) { w.WriteString(QLatin1Char('"') + program + QStringLiteral("\" -a b")); },
       QStringLiteral("-a b"), 2},
      {5,
       [&](TWriter& w) {
         // Version 5 kept file, parameters and window state as separate fields.
         w.WriteString(program);
         w.WriteString(QStringLiteral("-c"));
         w.WriteInteger(1);
       },
       QStringLiteral("-c"), 1},
  };
  for (const Case& c : cases) {
    auto read = TComponentBench::ReadRecord(QStringLiteral("TBTEXE"), OldExeRecord(c.version, c.fields));
    auto* exe = dynamic_cast<TBTEXE*>(read.get());
    ASSERT_TRUE(exe);
    EXPECT_EQ(exe->FileName, program) << c.version;
    EXPECT_EQ(exe->Parameters, c.parameters) << c.version;
    EXPECT_EQ(exe->WindowState, c.window) << c.version;
    EXPECT_EQ(exe->Verb, QString()) << c.version;
    // Reading upgrades both old layouts to data version 6 with an empty verb.
    EXPECT_EQ(exe->DataVersion, 6) << c.version;
  }
  // Version 6 round trip; a file that is not found is looked for in the data folder.
  TComponentBench b("TBTEXE");
  auto& exe = b.As<TBTEXE>();
  exe.FileName = QStringLiteral("/nowhere/tool.exe");
  exe.Parameters = QStringLiteral("p");
  exe.WindowState = 1;
  exe.Verb = QStringLiteral("PRINT");
  auto copy = b.RoundTrip();
  auto& back = dynamic_cast<TBTEXE&>(*copy);
  // The missing path is replaced by the data folder plus its file name when the record is read.
  EXPECT_EQ(back.FileName, ExeDir + QStringLiteral("Data/tool.exe"));
  EXPECT_EQ(back.Parameters, QStringLiteral("p"));
  EXPECT_EQ(back.WindowState, 1);
  EXPECT_EQ(back.Verb, QStringLiteral("PRINT"));
}

TEST_F(ProgramStartDialog, WindowEntriesMapToStates) {
  TComponentBench b("TBTEXE");
  auto& exe = b.As<TBTEXE>();
  exe.WindowState = 2;
  RunDialog(exe, [](TDefault_Dlg* d) {
    // The combo's entry 0 stands for WindowState 2, and entry 2 for WindowState 1.
    auto* window = Row<TComboProp>(d, 2);
    EXPECT_EQ(window->Ed()->Combo->currentIndex(), 0) << "maximised is the first entry";
    window->Ed()->Combo->setCurrentIndex(2);
    Ok(d);
  });
  EXPECT_EQ(exe.WindowState, 1);
}

TEST_F(SendMessage, SendsChangedValuesInRangeRoundedToEven) {
  FakeWindow sonaris("TSonaris");
  TComponentBench b("TBtSendMessage");
  auto& send = b.As<TBtSendMessage>();
  send.CommandIndex = 40;
  // The value present at start is remembered, so the first step with the same value sends nothing.
  b.Set(0, -30000);
  b.Start();
  b.Step();
  EXPECT_TRUE(sonaris.Messages.empty()) << "-30000 is what the start remembers";
  const std::pair<Extended, std::optional<intptr_t>> steps[] = {
      {100, 100}, {100, {}}, {100.5L, 100}, {101.5L, 102}, {70000, {}}, {100, 100}, {-65535, {}}, {-65534.6L, -65535}};
  for (const auto& [x, sent] : steps) {
    sonaris.Messages.clear();
    b.Set(0, x).Step();
    if (!sent) {
      EXPECT_TRUE(sonaris.Messages.empty()) << double(x);
      continue;
    }
    ASSERT_EQ(sonaris.Messages.size(), 1u) << double(x);
    // wParam is the command index and lParam the rounded value.
    EXPECT_EQ(sonaris.Messages[0], std::make_tuple(WM_USER, uintptr_t(40), *sent)) << double(x);
  }
  EXPECT_EQ(send.GetHint().section(QLatin1Char('\r'), -1), QStringLiteral("MSG = 40"));
}

TEST_F(SendMessage, NoWindowNoDeliveryAndTheIndexIsTwoRawBytes) {
  TComponentBench b("TBtSendMessage");
  auto& send = b.As<TBtSendMessage>();
  EXPECT_EQ(send.CommandIndex, 33);
  b.Set(0, 5);
  b.Start();
  // No FakeWindow is registered, so this step must deliver nothing and fail nothing.
  b.Step();  // nobody listens
  send.CommandIndex = 0x0135;
  // The index is stored as two bytes, low byte first: 0x0135 ends the record with 35 01.
  EXPECT_TRUE(b.Record().endsWith(QByteArray("\x35\x01", 2)));
  auto copy = b.RoundTrip();
  EXPECT_EQ(dynamic_cast<TBtSendMessage&>(*copy).CommandIndex, 0x0135);
}

TEST_F(ProgramStartDialog, SendMessageOffersTheCommands) {
  TComponentBench b("TBtSendMessage");
  auto& send = b.As<TBtSendMessage>();
  RunDialog(send, [](TDefault_Dlg* d) {
    QComboBox* combo = Row<TComboProp>(d, 0)->Ed()->Combo;
    EXPECT_EQ(combo->count(), TBtSendMessage::CommandCount);
    // Entries read "index - name" and the current entry follows CommandIndex, 33 by default.
    EXPECT_EQ(combo->currentIndex(), 33);
    EXPECT_EQ(combo->itemText(8), QStringLiteral("8 - Freq. Links=Rechts"));
    EXPECT_EQ(combo->itemText(33), QStringLiteral("33 - Power On/Off"));
    EXPECT_EQ(combo->itemText(53), QStringLiteral("53 - Wave Rechts"));
    combo->setCurrentIndex(12);
    Ok(d);
  });
  EXPECT_EQ(send.CommandIndex, 12);
}

TEST_F(ProgramStart, StopClosesThePanelWindowOnAFallingEdge) {
  FakeWindow panel("TFrontplatte");
  TComponentBench b("TBTStop");
  b.SetDigital(0, true);
  b.Start();
  b.Step();
  EXPECT_TRUE(panel.Messages.empty());
  // Only the falling edge sends WM_CLOSE to TFrontplatte windows; the next low step sends nothing
  // more.
  b.SetDigital(0, false).Step();
  ASSERT_EQ(panel.Messages.size(), 1u);
  EXPECT_EQ(std::get<0>(panel.Messages[0]), WM_CLOSE);
  b.Step();
  EXPECT_EQ(panel.Messages.size(), 1u);
}
