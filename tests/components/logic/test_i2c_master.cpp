#include "components/logic/i2c_master.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "core/stream.h"
#include "platform/codec.h"
#include "tests/components/logic/registers_test_util.h"
#include "tests/core/property_dialog_modal.h"

namespace {

using M = TBT_I2C_Master;
enum : int32_t { inSDA, inSCL, inADR, inWR, inCLK, inNOW };
enum : int32_t { outERR, outBSY, outRD, outSCL, outSDA };

class I2C : public LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    BusBusy = false;
  }
};

// A falling edge on "|NOW" in one step (the level was high in the step before).
void Trigger(TComponentBench& b) {
  b.SetDigital(inNOW, true).Step();
  b.SetDigital(inNOW, false).Step();
}

// The bytes that the queued line actions send (a data level before each clock release), in
// order; acknowledge and receive clocks are skipped.
std::vector<int> SentBytes(const std::vector<uint8_t>& actions) {
  std::vector<int> bytes;
  int bits = 0, value = 0;
  for (size_t k = 0; k + 2 < actions.size(); ++k) {
    const uint8_t a = actions[k];
    if ((a == M::acDataLow || a == M::acDataRelease) && actions[k + 1] == M::acClockRelease &&
        actions[k + 2] == M::acClockLow) {
      value = value * 2 + (a == M::acDataRelease);
      if (++bits == 8) {
        bytes.push_back(value);
        bits = value = 0;
      }
      k += 2;
    } else {
      bits = value = 0;
    }
  }
  return bytes;
}

TBT_I2C_Master& Program(TComponentBench& b, std::vector<int32_t> program, Extended adr = 0x50,
                      const QString& wr = QStringLiteral("A")) {
  auto& m = b.As<TBT_I2C_Master>();
  m.Program = std::move(program);
  b.Set(inADR, adr).SetText(inWR, wr).SetDigital(inSDA, false);
  b.Start();
  return m;
}

TEST_F(I2C, PinsAndSettings) {
  TComponentBench b("TBT_I2C_Master");
  TIOBauteil& c = b.Component();
  const char* in[] = {"SDA", "SCL", "ADR", "$WR", "CLK", "|NOW"};
  const char* out[] = {"ERR", "BSY", "$RD", "/SCL", "/SDA"};
  ASSERT_EQ(c.InputCount, 6);
  ASSERT_EQ(c.OutputCount, 5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c.Inputs[i].Name(), QString::fromLatin1(in[i]));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.Outputs[i].Name(), QString::fromLatin1(out[i]));
  EXPECT_EQ(c.Prefix, QStringLiteral("I2CM"));
  EXPECT_EQ(c.HelpContext, 18757);
  EXPECT_EQ(c.GetTypeCaption(), QStringLiteral("I²C Master"));
  EXPECT_TRUE(b.As<M>().InternalClock);
  EXPECT_EQ(b.As<M>().LoopCount, 1);
}

TEST_F(I2C, ProgramExpandsIntoLineActions) {
  TComponentBench b("TBT_I2C_Master");
  auto& m = Program(b, {M::opStart, M::opWriteAddress, M::opWaitAck, M::opDataByte, M::opWaitAck,
                      M::opStop});
  b.Step(2);  // the two release actions of the start
  Trigger(b);
  std::vector<uint8_t> actions = m.PendingActions();
  // The trigger step already ran the first action.
  EXPECT_EQ(actions.size() + 1, size_t(4 + 24 + 4 + 24 + 4 + 3));
  actions.insert(actions.begin(), M::acDataRelease);
  EXPECT_EQ(SentBytes(actions), (std::vector<int>{0xA0, 0x41}));
  EXPECT_EQ(std::vector<uint8_t>(actions.begin(), actions.begin() + 4),
            (std::vector<uint8_t>{3, 1, 2, 0}));
  EXPECT_EQ(std::vector<uint8_t>(actions.end() - 3, actions.end()),
            (std::vector<uint8_t>{2, 1, 3}));
}

TEST_F(I2C, AddressAndDataBytesFromTheInputs) {
  const struct {
    Extended Adr;
    QString Wr;
    std::vector<int32_t> Program;
    std::vector<int> Bytes;
  } cases[] = {
      {200, "", {M::opWriteAddress, M::opReadAddress}, {0xFE, 0xFF}},
      {-3, "", {M::opWriteAddress, M::opReadAddress}, {0x00, 0x01}},
      {21.5, "", {M::opWriteAddress}, {0x2C}},  // 21.5 rounds to 22
      {0, "xy", {M::opDataByte, M::opDataByte, M::opDataByte}, {'x', 'y', 'y'}},
      {0, "ab", {M::opDataByte, M::opStart, M::opDataByte}, {'a', 'a'}},  // start restarts
      {0, "", {M::opDataByte, M::opWriteAddress}, {0x00}},                // empty: nothing
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Wr.toStdString() + " " + std::to_string(double(k.Adr)));
    BusBusy = false;
    TComponentBench b("TBT_I2C_Master");
    auto& m = Program(b, k.Program, k.Adr, k.Wr);
    b.Step(2);
    b.SetDigital(inNOW, true).Step();
    // Look at the whole transaction before any action runs.
    m.InternalClock = false;
    b.SetDigital(inCLK, false);
    m.LastClock = false;
    b.SetDigital(inNOW, false).Step();
    EXPECT_EQ(SentBytes(m.PendingActions()), k.Bytes);
  }
}

// ---- a small bus with a slave ----

// An I2C slave at address 0x50 that acknowledges every byte written to it and answers reads
// with Data, bit by bit, following only the two bus lines.
struct TSlave {
  uint8_t Data = 0xC5;
  bool DriveLow = false;
  enum { Idle, Receive, AckOut, Send, AckIn } Phase = Idle;
  int Bits = 0;
  int Value = 0;
  bool Reading = false;
  bool First = true;  // the next byte received is the address
  std::vector<int> Received;
  bool PrevScl = true, PrevSda = true;

  void Drive(int bit) { DriveLow = !((Data >> bit) & 1); }

  void Update(bool scl, bool sda) {
    if (scl && PrevScl && PrevSda && !sda) {  // start
      Phase = Receive;
      Bits = Value = 0;
      First = true;
    } else if (scl && PrevScl && !PrevSda && sda) {  // stop
      Phase = Idle;
      DriveLow = false;
    } else if (scl && !PrevScl) {  // rising clock
      if (Phase == Receive) {
        Value = Value * 2 + sda;
        ++Bits;
      } else if (Phase == AckIn) {
        if (sda) Phase = Idle;  // no acknowledge: done
      }
    } else if (!scl && PrevScl) {  // falling clock
      if (Phase == Receive && Bits == 8) {
        Received.push_back(Value);
        if (First) Reading = Value & 1;
        DriveLow = true;
        Phase = AckOut;
      } else if (Phase == AckOut) {
        DriveLow = false;
        const bool wasAddress = First;
        First = false;
        Bits = Value = 0;
        if (wasAddress && Reading) {
          Phase = Send;
          Bits = 7;
          Drive(7);
        } else {
          Phase = Receive;
        }
      } else if (Phase == Send) {
        if (--Bits >= 0) {
          Drive(Bits);
        } else {
          DriveLow = false;
          Phase = AckIn;
        }
      } else if (Phase == AckIn) {
        Phase = Send;
        Bits = 7;
        Drive(7);
      }
    }
    PrevScl = scl;
    PrevSda = sda;
  }
};

TEST_F(I2C, BusWaveformOfAWriteAndARead) {
  TComponentBench b("TBT_I2C_Master");
  auto& m = Program(b,
                  {M::opStart, M::opWriteAddress, M::opWaitAck, M::opDataByte, M::opWaitAck,
                   M::opStart, M::opReadAddress, M::opWaitAck, M::opReceive, M::opNoAck,
                   M::opStop});
  TSlave slave;
  QString samples;
  b.SetDigital(inNOW, true);
  for (int step = 0; step < 140; ++step) {
    if (step == 1) b.SetDigital(inNOW, false);  // the trigger comes with the second step
    b.Step();
    const bool scl = !b.High(outSCL);
    const bool masterSda = !b.High(outSDA);
    slave.Update(scl, masterSda && !slave.DriveLow);
    const bool sda = masterSda && !slave.DriveLow;
    b.SetDigital(inSDA, sda);
    if (step < 125) samples += QStringLiteral("%1%2 ").arg(int(scl)).arg(int(sda));
  }
  // SCL and SDA after each step, action by action, as the operations give them.
  const QString want = QStringLiteral(
      "11 11 "                                                           // release both lines
      "11 11 10 00 "                                                     // START
      "01 11 01 00 10 00 01 11 01 00 10 00 00 10 00 00 10 00 00 10 00 00 10 00 "  // A0
      "00 10 10 01 "                                                     // slave's acknowledge
      "00 10 00 01 11 01 00 10 00 00 10 00 00 10 00 00 10 00 00 10 00 01 11 00 "  // 41
      "00 10 10 01 "                                                     // acknowledge
      "01 11 10 00 "                                                     // repeated START
      "01 11 01 00 10 00 01 11 01 00 10 00 00 10 00 00 10 00 00 10 00 01 11 00 "  // A1
      "00 10 10 01 "                                                     // acknowledge, bit 7 out
      "01 11 11 01 11 11 00 10 10 00 10 10 00 10 10 01 11 11 00 10 10 01 11 11 01 "  // C5 in
      "01 11 01 "                                                        // no acknowledge
      "00 10 11 ");                                                      // STOP
  EXPECT_EQ(samples, want);
  EXPECT_EQ(slave.Received, (std::vector<int>{0xA0, 0x41, 0xA1}));
  EXPECT_FALSE(b.High(outERR));
  EXPECT_FALSE(b.High(outBSY));
  EXPECT_FALSE(BusBusy);
  EXPECT_EQ(b.Text(outRD), QString(AnsiChar(0xC5)));
  EXPECT_EQ(m.Received, QString(AnsiChar(0xC5)));
}

TEST_F(I2C, ReceiveLoopAndRdAfterTheTransaction) {
  TComponentBench b("TBT_I2C_Master");
  auto& m = Program(b, {M::opLoopStart, M::opReceive, M::opAck, M::opLoopEnd});
  m.LoopCount = 3;
  b.SetDigital(inSDA, true);
  Trigger(b);
  EXPECT_TRUE(b.High(outBSY));
  b.Step(3 * 28);
  EXPECT_TRUE(b.High(outBSY));
  EXPECT_TRUE(b.Text(outRD).isEmpty());  // shown only when the queue is empty
  b.Step();
  EXPECT_FALSE(b.High(outBSY));
  EXPECT_EQ(b.Text(outRD), QString(3, AnsiChar(255)));
  // A new trigger clears the received text.
  Trigger(b);
  b.Step(3 * 28 + 5);
  EXPECT_EQ(m.Received.size(), 3);
}

TEST_F(I2C, AcknowledgeTimeoutSetsErrAndGoesOn) {
  TComponentBench b("TBT_I2C_Master");
  Program(b, {M::opWaitAck, M::opWaitAck, M::opStop});
  b.SetDigital(inSDA, true);
  b.Step(2);   // the release actions of the start
  Trigger(b);  // the trigger step runs action 3 of the first wait
  b.Step(2);   // clock release, then the wait begins
  auto& c = b.As<M>();
  TComponentBench::Advance(1000);
  b.Step(5);
  EXPECT_FALSE(b.High(outERR));
  TComponentBench::Advance(1);
  b.Step();  // more than 1000 ms: given up
  EXPECT_TRUE(b.High(outERR));
  EXPECT_EQ(c.AckStart, 0u);
  b.Step(3);  // clock low, then the second wait's 3 and 1, and its wait begins
  TComponentBench::Advance(600);
  b.Step();
  EXPECT_TRUE(b.High(outBSY));
  b.SetDigital(inSDA, false).Step();  // acknowledged
  EXPECT_FALSE(b.High(outERR));
  b.Step(10);
  EXPECT_FALSE(b.High(outBSY));
}

TEST_F(I2C, OneTransactionAtATimeOnTheWholeBus) {
  TComponentBench a("TBT_I2C_Master");
  TComponentBench other("TBT_I2C_Master");
  Program(a, {M::opStart, M::opWriteAddress, M::opStop});
  auto& o = Program(other, {M::opStart, M::opStop});
  Trigger(a);
  EXPECT_TRUE(BusBusy);
  Trigger(other);  // lost
  EXPECT_TRUE(o.PendingActions().empty());
  // The idle master releases its lines while the other one runs.
  EXPECT_FALSE(other.High(outSCL));
  EXPECT_FALSE(other.High(outSDA));
  Trigger(a);  // a second trigger of the same master is lost too
  a.Step(40);
  EXPECT_FALSE(BusBusy);
  Trigger(other);
  EXPECT_TRUE(BusBusy);
}

// A program without actions neither takes the bus nor keeps it.
TEST_F(I2C, EmptyProgramsLeaveTheBusFree) {
  for (const std::vector<int32_t>& program :
       {std::vector<int32_t>{}, std::vector<int32_t>{M::opDataByte, M::opLoopStart, M::opLoopEnd}}) {
    BusBusy = false;
    TComponentBench b("TBT_I2C_Master");
    Program(b, program, 0, QString());
    b.Step(2);
    Trigger(b);
    EXPECT_FALSE(BusBusy);
    b.Step(3);
    EXPECT_FALSE(b.High(outBSY));
  }
  // A loop inside a loop that adds no action ends instead of spinning.
  TComponentBench b("TBT_I2C_Master");
  auto& m = Program(b, {M::opLoopStart, M::opLoopStart, M::opLoopEnd, M::opStop});
  m.LoopCount = 100000;
  b.Step(2);
  Trigger(b);
  EXPECT_EQ(m.PendingActions().size(), 2u);  // the rest of STOP
}

// A long loop is expanded as it runs: the queue never holds more than one item's actions.
TEST_F(I2C, LongLoopsRunLazilyWithTheSameActions) {
  TComponentBench b("TBT_I2C_Master");
  auto& m = Program(b, {M::opStart, M::opLoopStart, M::opDataByte, M::opLoopEnd, M::opStop}, 0,
                  QStringLiteral("\x01\x02"));
  m.LoopCount = 100000;
  b.Step(2);
  Trigger(b);
  // The data bytes alternate as the text repeats its last character: 1, 2, 2, 2 ...
  EXPECT_EQ(SentBytes(m.PendingActions()).size(), 100000u);
  int steps = 0;
  while (BusBusy && steps < 3'000'000) {
    b.Step();
    ++steps;
  }
  // One action per step; the trigger step ran the first.
  EXPECT_EQ(steps, 4 + 100000 * 24 + 3 - 1);
}

TEST_F(I2C, ExternalClockMovesOneActionPerLevelChange) {
  TComponentBench b("TBT_I2C_Master");
  auto& m = Program(b, {M::opStart, M::opStop});
  m.InternalClock = false;
  b.Open(inCLK);
  b.Step(10);  // unconnected "CLK" reads high: one change from the start's low, then none
  EXPECT_EQ(m.PendingActions().size(), 1u);
  b.SetDigital(inCLK, false).Step();  // high -> low
  b.SetDigital(inCLK, true).Step();
  Trigger(b);  // no clock change in these steps
  EXPECT_EQ(m.PendingActions().size(), 7u);
  for (int k = 0; k < 7; ++k) b.SetDigital(inCLK, k % 2 == 0 ? false : true).Step();
  b.SetDigital(inCLK, true).Step();
  EXPECT_FALSE(BusBusy);
}

TEST_F(I2C, RecordAndRoundTrip) {
  TComponentBench b("TBT_I2C_Master");
  auto& m = b.As<M>();
  m.InternalClock = false;
  m.LoopCount = 300;
  m.Program = {M::opStart, M::opLoopEnd, M::opStop};
  EXPECT_TRUE(b.Record().endsWith(Bytes({8, 3, 0x2C, 0x01, 2, 3, 2, 0, 2, 10, 2, 5})));
  auto copy = b.RoundTrip();
  auto& c = dynamic_cast<M&>(*copy);
  EXPECT_EQ(c.Program, m.Program);
  EXPECT_FALSE(c.InternalClock);
  EXPECT_EQ(c.LoopCount, 300);
  QByteArray bad = b.Record();
  bad.chop(8);
  bad.append(Bytes({2, char(-1)}));
  ExpectRecordRefused("TBT_I2C_Master", bad);
  QByteArray many = b.Record();
  many.chop(8);
  many.append(Bytes({4, 0, 0, 0, 1}));  // 16 million items in a few bytes
  ExpectRecordRefused("TBT_I2C_Master", many);
}

class I2CDialog : public LogicDialogTest {};

TEST_F(I2CDialog, ButtonsEditTheProgram) {
  TComponentBench b("TBT_I2C_Master");
  auto& m = b.As<M>();
  m.Program = {M::opStart, M::opStop};
  auto shown = WhenModal<TI2C_Dlg>([](TI2C_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("I2C MASTER"));
    EXPECT_EQ(d->lbProgramm->count(), 2);
    EXPECT_EQ(d->lbProgramm->currentRow(), 0);
    EXPECT_EQ(d->lbProgramm->item(1)->text(), QStringLiteral("STOP"));
    d->Buttons[2]->click();  // write address before START
    d->lbProgramm->setCurrentRow(-1);
    d->Buttons[4]->click();  // receive, appended
    d->Buttons[9]->click();  // loop start, appended
    d->lbProgramm->setCurrentRow(1);
    d->Buttons[9]->click();  // moved to position 1
    EXPECT_EQ(d->lbProgramm->currentRow(), 1);
    d->Buttons[13]->click();  // down
    d->Buttons[12]->click();  // up
    d->lbProgramm->setCurrentRow(0);
    d->Buttons[11]->click();  // delete the write address
    EXPECT_EQ(d->lbProgramm->item(0)->text(), QStringLiteral("----- LOOP START -----"));
    EXPECT_EQ(d->lbProgramm->item(3)->text(), QStringLiteral("  RECEIVE DATA BYTE"));
    d->cb_CLK->setChecked(false);
    d->LoopSpin->setValue(7);
    d->OKBtn->click();
  });
  EXPECT_EQ(m.EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(m.Program,
            (std::vector<int32_t>{M::opLoopStart, M::opStart, M::opStop, M::opReceive}));
  EXPECT_FALSE(m.InternalClock);
  EXPECT_EQ(m.LoopCount, 7);
  shown = WhenModal<TI2C_Dlg>([](TI2C_Dlg* d) {
    d->Buttons[0]->click();
    d->CancelBtn->click();
  });
  EXPECT_EQ(m.EditProperties(), 2);
  EXPECT_EQ(m.Program.size(), 4u);
}

}  // namespace
