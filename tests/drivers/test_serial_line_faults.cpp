// What a COM-port device does with a line that misbehaves for a moment: bytes written just before
// the port closes, a stray byte, an answer that comes after its deadline. Every device with a
// request/answer protocol runs against a model of its module on a simulated line that sends at
// its rate; the listening devices take a stray byte in the middle of a frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>

#include "drivers/serial/usb_io24.h"
#include "drivers/serial/weather_receiver.h"
#include "tests/drivers/module_line.h"
#include "tests/fakes/serial_sim.h"

namespace {

bool Near(Extended value, double expected) {
  return std::fabs(double(value) - expected) <= 1e-9 * std::fabs(expected) + 1e-15;
}

// The whole requests at the front of pending, each up to and with its last byte `end`; the
// bytes of a request not yet complete stay.
QByteArrayList TakeRequests(QByteArray& pending, char end) {
  QByteArrayList requests;
  for (qsizetype at; (at = pending.indexOf(end)) >= 0;) {
    requests << pending.left(at + 1);
    pending.remove(0, at + 1);
  }
  return requests;
}

QByteArray HexDigits(uint32_t value, int digits) {
  return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

// A module: given what has reached it (whole requests are taken off the front) and the reading
// it shows, the answers to them.
using TAnswerer = std::function<QByteArray(QByteArray& pending, int reading)>;

// The time between two cycles of a device on the bench.
constexpr int kStepMs = 25;

struct TRequestCase {
  const char* Device;
  TAnswerer Answer;
  // The device's inputs show the reading.
  std::function<bool(TModuleBench<>&, int reading)> Shows;
  std::function<void(TIOInterface&)> Setup;
  // When an answer withheld comes late, counted from its request's reaching the module: after
  // the device has given the request up and asked again.
  uint32_t LateMs = 2100;
  // When the device gives a request up, counted from its reaching the module: the end of the
  // cycle that does it (the request left the line one cycle after it was written).
  uint32_t GiveUpMs = TReplyDeadline::TimeoutMs - kStepMs;
};

// The fischertechnik interface answers within a few milliseconds, and its device gives a command
// up at the second 25 ms cycle after it went out: a late answer comes at that cycle, before the
// next command, and still answers its own. The device sends that command in the turn that gives
// the one before up, so that an answer after the give-up comes at that same cycle.
constexpr uint32_t kFTLateMs = 12, kFTGiveUpMs = 25;

// The USB I/O 24 with port B an output, so that A and C are polled in turn.
void PortBOutput(TIOInterface& device) {
  auto& io = dynamic_cast<TRavar_USB_IO24&>(device);
  io.Port(1).SetInputPort(false);
  io.RebuildPinList();
}

const std::vector<TRequestCase>& RequestCases() {
  static const std::vector<TRequestCase> cases = {
      {"TRavar_USB_IO24",
       [](QByteArray& p, int v) {
         QByteArray out;
         while (!p.isEmpty()) {
           const char c = p[0];
           const qsizetype size = c == '!' ? 3 : c >= 'A' && c <= 'C' ? 2 : 1;
           if (p.size() < size) break;
           if (c == 'a') out += char(0x10 + v);
           if (c == 'c') out += char(0x30 + v);
           p.remove(0, size);
         }
         return out;
       },
       [](TModuleBench<>& b, int v) {
         return b.InBits(0, 8) == 0x10u + v && b.InBits(8, 8) == 0x30u + v;
       },
       PortBOutput},
      {"TIO88",
       [](QByteArray& p, int v) {
         QByteArray out;
         for (const QByteArray& r : TakeRequests(p, '\x03'))
           if (r == "\x02I\x03") out += Bytes({0x02, 'I', uint8_t(0x40 + v), 0x03});
         return out;
       },
       [](TModuleBench<>& b, int v) { return b.InBits(0, 8) == 0x40u + v; }},
      {"TM232",
       [](QByteArray& p, int v) {
         QByteArray out;
         for (const QByteArray& r : TakeRequests(p, '\r')) {
           if (r.startsWith("\x01W")) out += '\x06';
           if (r == "\x01w\r") out += HexDigits(0x50 + v, 2) + '\x06';
           if (r.startsWith("\x01" "a") && r.size() == 4)
             out += HexDigits(100 * (r[2] - '0') + v, 3) + '\x06';
         }
         return out;
       },
       [](TModuleBench<>& b, int v) {
         bool right = b.InBits(0, 8) == 0x50u + v;
         for (int c = 0; c < 6; ++c) right = right && Near(b.In(8 + c), (100 * c + v) * 5.0 / 1024);
         return right;
       }},
      {"TCSI7002",
       [](QByteArray& p, int v) {
         QByteArray out;
         for (const QByteArray& r : TakeRequests(p, '\x04'))
           out += r == "\x01" "DE\x04" ? Bytes({0x01, uint8_t(0x60 + v), 0x04}) : Hex("04");
         return out;
       },
       [](TModuleBench<>& b, int v) { return b.InBits(0, 8) == 0x60u + v; }},
      {"TELVInterface",
       [](QByteArray& p, int v) {
         QByteArray out;
         for (const QByteArray& r : TakeRequests(p, '\x04'))
           out += r == "\x01" "FG\x04" ? Bytes({0x01, uint8_t(0x20 + v), uint8_t(0x70 + v), 0x04})
                                       : Hex("04");
         return out;
       },
       [](TModuleBench<>& b, int v) { return b.InBits(0, 16) == ((0x70u + v) << 8 | (0x20u + v)); }},
      {"TSios",
       [](QByteArray& p, int v) {
         QByteArray out;
         while (!p.isEmpty()) {
           const auto c = uint8_t(p[0]);
           const qsizetype size = c == 0x10 || c == 0x40 || c == 0x41 ? 2 : 1;
           if (p.size() < size) break;
           if (c == 0x20) out += char(0x80 + v);
           if (c >= '0' && c <= '3') out += char(0x10 * (c - '0' + 1) + v);
           p.remove(0, size);
         }
         return out;
       },
       [](TModuleBench<>& b, int v) {
         bool right = b.InBits(0, 8) == 0x80u + v;
         for (int c = 0; c < 4; ++c)
           right = right && Near(b.In(8 + c), (0x10 * (c + 1) + v) * (c < 2 ? 5.0 : 2.5) / 255);
         return right;
       }},
      {"TCompuLab",
       [](QByteArray& p, int v) {
         QByteArray out;
         while (!p.isEmpty()) {
           const auto c = uint8_t(p[0]);
           const qsizetype size = c == 0x48 ? 2 : 1;
           if (p.size() < size) break;
           if (c == 0x40) out += char(0x80 + v);
           if (c == '<') out += char(0x20 + v);
           if (c == ':') out += char(0x40 + v);
           p.remove(0, size);
         }
         return out;
       },
       [](TModuleBench<>& b, int v) {
         return b.InBits(0, 8) == 0x80u + v && Near(b.In(8), (0x20 + v) * 5.0 / 255) &&
                Near(b.In(9), (0x40 + v) * 5.0 / 255);
       }},
      {"TFT_Intelligent",
       [](QByteArray& p, int v) {
         QByteArray out;
         for (; p.size() >= 2; p.remove(0, 2)) {
           const int raw = uint8_t(p[0]) == 0xC5 ? 200 + v : 400 + v;
           out += Bytes({uint8_t(0x08 + v), uint8_t(raw >> 8), uint8_t(raw)});
         }
         return out;
       },
       [](TModuleBench<>& b, int v) {
         return b.InBits(0, 8) == 0x08u + v && Near(b.In(8), (200 + v) * 100.0 / 1024) &&
                Near(b.In(9), (400 + v) * 100.0 / 1024);
       },
       nullptr, kFTLateMs, kFTGiveUpMs},
      {"TFT_IntelligentExtension",
       [](QByteArray& p, int v) {
         QByteArray out;
         for (; p.size() >= 3; p.remove(0, 3)) {
           const int raw = uint8_t(p[0]) == 0xC6 ? 200 + v : 400 + v;
           out += Bytes({uint8_t(0x08 + v), uint8_t(0x18 + v), uint8_t(raw >> 8), uint8_t(raw)});
         }
         return out;
       },
       [](TModuleBench<>& b, int v) {
         return b.InBits(0, 16) == ((0x18u + v) << 8 | (0x08u + v)) &&
                Near(b.In(16), (200 + v) * 100.0 / 1024) && Near(b.In(17), (400 + v) * 100.0 / 1024);
       },
       nullptr, kFTLateMs, kFTGiveUpMs},
      // The power supply answers its queries and takes its commands without an answer; its
      // first voltage without decimals, so that a line cut short joins the next into a number.
      {"TMotech_LPS305",
       [](QByteArray& p, int v) {
         QByteArray out;
         for (const QByteArray& r : TakeRequests(p, '\r')) {
           if (r == "VOUT1\r")
             out += QByteArray::number(10 + v) + "\r\n";
           else if (r == "VOUT2\r")
             out += QByteArray::number(20 + v) + ".25\r\n";
           else if (r == "STATUS\r")
             out += QByteArray::number(16 + v) + "\r\n";
         }
         return out;
       },
       [](TModuleBench<>& b, int v) {
         return Near(b.In(0), 10 + v) && Near(b.In(1), 20.25 + v) &&
                (b.In(2) > 2.5L) == bool(v & 1) && (b.In(3) > 2.5L) == bool(v & 2) &&
                b.In(6) > 2.5L;
       }},
      {"TVoltcraft_MXG9810A",
       [](QByteArray& p, int v) {
         QByteArray out;
         for (; !p.isEmpty(); p.remove(0, 1))
           if (p[0] == 'D')
             out += (QByteArray::number(v) + ".25").rightJustified(10, ' ') + "K  A 05FRQHA \r";
         return out;
       },
       [](TModuleBench<>& b, int v) { return b.In(0) == (v + 0.25L) * 1000; }},
      {"TP500",
       [](QByteArray& p, int v) {
         QByteArray out;
         for (; !p.isEmpty(); p.remove(0, 1))
           if (p[0] == 'A') out += QByteArray::number(20 + v) + ",5\r\n";
         return out;
       },
       [](TModuleBench<>& b, int v) { return Near(b.In(0), 20.5 + v); }},
      {"TLCR4080",
       [](QByteArray& p, int v) {
         QByteArray out;
         for (const QByteArray& r : TakeRequests(p, '\n'))
           if (r == "N\r\n")
             out += "CQAPA0100" + QByteArray::number(v) + "1" + "00001 0000100001" +
                    QByteArray(10, ' ') + "\r\n";
         return out;
       },
       [](TModuleBench<>& b, int v) { return Near(b.In(0), (1.0 + v / 1000.0) * 1e-9); }},
      {"THTronic_USB_Modul",
       [](QByteArray& p, int v) {
         QByteArray out;
         for (const QByteArray& r : TakeRequests(p, '9')) {
           if (r != "s9") continue;
           for (int i = 0; i < 8; ++i) out += Bytes({uint8_t((100 * i + v) >> 8), uint8_t(100 * i + v)});
           out += '\0';
         }
         return out;
       },
       [](TModuleBench<>& b, int v) {
         bool right = true;
         for (int i = 0; i < 8; ++i) right = right && Near(b.In(i), (100 * i + v) * 2.047 / 1023);
         return right;
       }},
      {"TTezmelFreq",
       [](QByteArray& p, int v) {
         QByteArray out;
         for (; p.size() >= 5; p.remove(0, 5)) {
           QByteArray reply(30, '\0');
           const uint32_t n = 1000u * uint32_t(v);
           for (int i = 0; i < 4; ++i) reply[10 + i] = char(n >> (8 * i));
           reply[17] = char(100 + v);
           out += reply;
         }
         return out;
       },
       [](TModuleBench<>& b, int v) {
         return b.In(0) == 1000.0L * v && Near(b.In(1), (100 + v) * 1.1 / 1023);
       }},
      {"TDLP_IO8",
       [](QByteArray& p, int v) {
         static const QByteArray analog = "ZXCVBNM,";
         QByteArray out;
         for (; !p.isEmpty(); p.remove(0, 1)) {
           const qsizetype ch = analog.indexOf(p[0]);
           if (ch >= 0) out += Bytes({uint8_t((100 * ch + v) >> 8), uint8_t(100 * ch + v)});
         }
         return out;
       },
       [](TModuleBench<>& b, int v) {
         bool right = true;
         for (int ch = 0; ch < 8; ++ch) right = right && Near(b.In(ch), (100 * ch + v) * 5.0 / 1023);
         return right;
       }},
  };
  return cases;
}

// One case run on the bench against its module: a fast one, whose answer arrives as soon as the
// request has reached it, or a slow one, whose answer arrives after the device's next cycle. The
// module can put a fault on the line: a stray byte just before or just after its next answer,
// or that answer withheld and sent late (the case's LateMs after its request reached the module,
// or ahead of the answer to a request heard up to 100 ms before that), or sent just after the
// device gives its request up, before it sends it again (AfterGiveUp: the case's GiveUpMs), or
// sent behind a stray byte just before the device gives the request up, so that a device that
// reads a byte a cycle reads the stray byte at the give-up and the answer after it
// (StrayAtGiveUp); or that answer lost and a stray byte sent at every cycle from then on, until
// the noise is stopped; or that answer replaced by a line that answers without a value (Odd); or
// that answer held back, its first half sent just before the device gives it up (a slow
// interface, a USB adapter that hands on what it has), and the rest, with the answers held behind
// it, in the order they were asked, only once the device sends again; or that answer cut short,
// the first half of it as the module would have sent it with the reading before, just before the
// device gives it up, and neither its rest nor the answers asked meanwhile ever (Truncated); or
// no answer at all from then on (Mute).
class TModuleRun {
 public:
  enum TFault {
    NoFault,
    StrayBefore,
    StrayAfter,
    LateAnswer,
    AfterGiveUp,
    StrayAtGiveUp,
    LostInNoise,
    OddAnswer,
    PartLate,
    Truncated,
    Mute
  };
  static constexpr int StepMs = kStepMs;

  TModuleRun(const TRequestCase& c, bool slow)
      : Case(c), Bench(QString::fromLatin1(c.Device), c.Setup), Slow(slow) {
    Bench.Module = [this](const QByteArray& bytes) { return Heard(bytes); };
  }

  // Shows the reading from now on, with the fault at the next answer; odd is the line of an
  // OddAnswer.
  void Show(int reading, TFault fault, const QByteArray& odd = {}) {
    Before = std::exchange(Reading, reading);
    Fault = fault;
    Odd = odd;
    LongestSilence = 0;
  }
  // One cycle StepMs after the last; the answers to what it heard follow it.
  void Cycle() {
    Bench.Advance(StepMs);
    Bench.Exchange();
    if (Holding && !HeadSent && GetTickCount() - WithheldAt >= PartMs()) {
      Bench.Feed(Held.left(HeadSize));
      Held.remove(0, HeadSize);
      HeadSent = true;
      if (std::exchange(Cut, false)) {
        Held.clear();
        Holding = false;
      }
    }
    if (!Coming.isEmpty()) Bench.Feed(std::exchange(Coming, QByteArray()));
    if (!Late.isEmpty() && GetTickCount() - WithheldAt >= LateMs)
      Bench.Feed(std::exchange(Late, QByteArray()));
    if (Noisy) Bench.Feed("Z");
  }
  // Cycles until the module has heard a request since the answer was lost, at most ms; whether
  // it has.
  bool AsksAgainWithin(int ms) {
    for (int passed = 0; passed < ms && AskedSinceLoss == 0; passed += StepMs) Cycle();
    return AskedSinceLoss > 0;
  }
  void StopNoise() { Noisy = false; }
  // Cycles until the fault is over and the device shows the reading (at most ten seconds);
  // whether it does.
  bool Reaches(int reading) {
    for (int ms = 0; ms < 10000; ms += StepMs) {
      Cycle();
      if (Tracing) Trace.push_back(Inputs());
      if (Fault == NoFault && Late.isEmpty() && !Holding && Case.Shows(Bench, reading))
        return true;
    }
    return false;
  }
  // Cycles for three seconds; false at the first that does not show the reading.
  bool Keeps(int reading) {
    for (int ms = 0; ms < 3000; ms += StepMs) {
      Cycle();
      if (!Case.Shows(Bench, reading)) return false;
    }
    return true;
  }
  // Cycles through a PartLate fault until what was held back has come and the line has gone on
  // for a second (at most ten seconds); false at the first cycle that does not show the reading.
  bool KeepsThroughPartLate(int reading) {
    for (int ms = 0, after = 0; ms < 10000 && after < 1000; ms += StepMs) {
      Cycle();
      if (!Case.Shows(Bench, reading)) return false;
      if (!Holding && Fault == NoFault) after += StepMs;
    }
    return !Holding;
  }
  // Every input of the device.
  std::vector<Extended> Inputs() {
    std::vector<Extended> values;
    for (int32_t i = 0; i < Bench.Harness.Hardware().OutputCount; ++i)
      values.push_back(Bench.In(i));
    return values;
  }
  // While set, Reaches notes the inputs at every cycle in Trace.
  bool Tracing = false;
  std::vector<std::vector<Extended>> Trace;
  // The request answered by the odd line, and the one heard next.
  QByteArray OddAsked, AskedAfterOdd;
  // The longest time, in ms on the bench's clock, between two requests the module answered since
  // the last Show.
  uint32_t LongestSilence = 0;
  // The requests the module heard whole.
  int Requests = 0;

  const TRequestCase& Case;
  TModuleBench<> Bench;

 private:
  uint32_t PartMs() const { return std::min(Case.LateMs, TReplyDeadline::TimeoutMs - 100); }

  QByteArray Heard(const QByteArray& bytes) {
    Pending += bytes;
    Asking += bytes;
    QByteArray asked = Pending;
    QByteArray answer = Case.Answer(Pending, Reading);
    if (answer.isEmpty()) return answer;
    const QByteArray request = std::exchange(Asking, {});
    ++Requests;
    if (Fault == Mute) return {};
    if (Noisy) ++AskedSinceLoss;
    LongestSilence = std::max(LongestSilence, GetTickCount() - LastAnsweredAt);
    LastAnsweredAt = GetTickCount();
    if (!OddAsked.isEmpty() && AskedAfterOdd.isEmpty()) AskedAfterOdd = request;
    // What is held back goes first; once its head has gone, the rest goes with this answer.
    if (Holding) {
      Held += answer;
      if (!HeadSent) return {};
      Holding = false;
      return std::exchange(Held, {});
    }
    QByteArray now;
    if (!Late.isEmpty() && GetTickCount() - WithheldAt + 100 >= LateMs)
      now = std::exchange(Late, {});
    const TFault fault = std::exchange(Fault, NoFault);
    switch (fault) {
      case StrayBefore: answer.prepend('Z'); break;
      case StrayAfter: answer.append('Z'); break;
      case LateAnswer:
      case AfterGiveUp:
      case StrayAtGiveUp:
        Late = fault == StrayAtGiveUp ? 'Z' + answer : answer;
        LateMs = fault == LateAnswer ? Case.LateMs
                 : fault == AfterGiveUp ? Case.GiveUpMs
                                     : Case.GiveUpMs - StepMs;
        WithheldAt = GetTickCount();
        return now;
      case LostInNoise:
        Noisy = true;
        return now;
      case OddAnswer:
        answer = Odd;
        OddAsked = request;
        AskedAfterOdd.clear();
        break;
      case Mute: break;
      case Truncated:
        Cut = true;
        answer = Case.Answer(asked, Before);
        [[fallthrough]];
      case PartLate:
        Holding = true;
        HeadSent = false;
        Held = answer;
        HeadSize = std::max<qsizetype>(1, answer.size() / 2);
        WithheldAt = GetTickCount();
        return now;
      case NoFault: break;
    }
    if (!Slow) return now + answer;
    Coming += answer;
    return now;
  }

  bool Slow;
  int Reading = 1, Before = 1;
  TFault Fault = NoFault;
  QByteArray Pending, Asking, Coming, Late, Odd, Held;
  uint32_t WithheldAt = 0, LastAnsweredAt = 0, LateMs = 0;
  bool Holding = false, HeadSent = false, Cut = false;
  qsizetype HeadSize = 0;
  bool Noisy = false;
  int AskedSinceLoss = 0;
};

}  // namespace

// What a device writes just before its port closes leaves the line first: the USB I/O 24's
// direction commands, which its start sends just before it closes and opens the port again, and
// the DIGI 35's keyboard unlock at the stop.
TEST(SerialLineFaults, WhatADeviceWritesJustBeforeItsPortClosesLeavesTheLine) {
  TModuleBench<> io(QStringLiteral("TRavar_USB_IO24"), PortBOutput);
  io.Start();
  EXPECT_EQ(io.Sent().toHex(), (Hex("2141FF") + Hex("214200") + Hex("2143FF")).toHex());
  io.Stop();

  TModuleBench<> digi(QStringLiteral("TVoltcraft_Digi35CPU"));
  digi.Outputs(0, 3, 0);  // 0 V, 0 A and the keyboard locked while the run lasts
  digi.Start();
  EXPECT_EQ(digi.Sent(), "V000\r\nC000\r\nL\r");
  digi.Stop();
  EXPECT_EQ(digi.Sent(), "E\r");
}

namespace {

// Runs every case (of those named, when any are) against a fast and a slow module: started,
// showing reading 1, then `faults`.
void ForEveryCaseAndModuleSpeed(const std::function<void(TModuleRun&)>& faults,
                                const std::vector<std::string>& only = {}) {
  for (const TRequestCase& c : RequestCases())
    for (bool slow : {false, true}) {
      if (!only.empty() && std::find(only.begin(), only.end(), c.Device) == only.end()) continue;
      SCOPED_TRACE(std::string(c.Device) + (slow ? ", slow module" : ", fast module"));
      TModuleRun run(c, slow);
      run.Bench.Start();
      if (run.Reaches(1))
        faults(run);
      else
        ADD_FAILURE() << "no first reading";
      run.Bench.Stop();
    }
}

}  // namespace

// A stray byte, just before an answer or just after one, costs at most the reading it falls
// into: the next full reading is right, and so is every one after it (the answers do not stay
// shifted).
TEST(SerialLineFaults, EveryRequestAnswerDeviceReadsRightAfterAStrayByte) {
  ForEveryCaseAndModuleSpeed([](TModuleRun& run) {
    run.Show(2, TModuleRun::StrayBefore);
    EXPECT_TRUE(run.Reaches(2)) << "no right reading after a stray byte before an answer";
    EXPECT_TRUE(run.Keeps(2)) << "the readings after it went wrong";
    run.Show(3, TModuleRun::StrayAfter);
    EXPECT_TRUE(run.Reaches(3)) << "no right reading after a stray byte after an answer";
    EXPECT_TRUE(run.Keeps(3)) << "the readings after it went wrong";
  });
}

// An answer that comes after its deadline is dropped, not taken for the answer to the next
// request: the readings are right once it has come, and stay right.
TEST(SerialLineFaults, EveryRequestAnswerDeviceReadsRightAfterALateAnswer) {
  ForEveryCaseAndModuleSpeed([](TModuleRun& run) {
    run.Show(2, TModuleRun::LateAnswer);
    EXPECT_TRUE(run.Reaches(2)) << "no right reading after the late answer";
    EXPECT_TRUE(run.Keeps(2)) << "the readings after it went wrong";
  });
}

// An answer that comes after its request was given up but before the request goes out again, or
// a stray byte the device reads at the give-up with the answer behind it, is taken for the answer
// owed, not for the request sent again: the exchange goes on, the next reading is right, and so
// is every one after it. Each with the outputs as they were (the answer withheld is an input's)
// and with every output changed at the fault (on a module that acknowledges its outputs, the
// acknowledgement).
TEST(SerialLineFaults, EveryRequestAnswerDeviceReadsRightAfterAnAnswerBetweenGiveUpAndAskingAgain) {
  for (const TModuleRun::TFault fault : {TModuleRun::AfterGiveUp, TModuleRun::StrayAtGiveUp})
    for (const bool outputs : {false, true}) {
      SCOPED_TRACE(std::string(fault == TModuleRun::AfterGiveUp ? "after the give-up"
                                                                : "a stray byte at the give-up") +
                   (outputs ? ", the outputs changed" : ""));
      ForEveryCaseAndModuleSpeed([&](TModuleRun& run) {
        run.Show(2, fault);
        if (outputs)
          run.Bench.Outputs(0, std::min(run.Bench.Harness.Hardware().InputCount, 32), 0x55555555);
        EXPECT_TRUE(run.Reaches(2)) << "no right reading after the fault";
        EXPECT_TRUE(run.Keeps(2)) << "the readings after it went wrong";
      });
    }
}

// A lost answer followed by a line that keeps sending (noise, or an instrument that sends on its
// own) does not keep the device from asking: it asks again within twice the deadline while the
// bytes go on coming, and reads right once they stop.
TEST(SerialLineFaults, EveryRequestAnswerDeviceAsksAgainWhileTheLineKeepsSending) {
  ForEveryCaseAndModuleSpeed([](TModuleRun& run) {
    run.Show(2, TModuleRun::LostInNoise);
    EXPECT_TRUE(run.AsksAgainWithin(2 * int(TReplyDeadline::TimeoutMs)))
        << "no request while the line keeps sending";
    run.StopNoise();
    EXPECT_TRUE(run.Reaches(2)) << "no right reading once the line is quiet";
    EXPECT_TRUE(run.Keeps(2)) << "the readings after it went wrong";
  });
}

// A module that stops answering costs its device one request per deadline, and the line nothing
// in the cycles between: what waits is dropped only when it is there, or before a request.
TEST(SerialLineFaults, AModuleThatStopsAnsweringIsAskedOncePerDeadlineAndCostsNoCycle) {
  constexpr int kMs = 10000;
  ForEveryCaseAndModuleSpeed(
      [](TModuleRun& run) {
        run.Show(2, TModuleRun::Mute);
        const std::vector<QString>& calls = run.Bench.Line().Calls;
        const auto purges = [&] {
          return std::count(calls.begin(), calls.end(), QStringLiteral("purge input"));
        };
        const int asked = run.Requests;
        const auto purged = purges();
        for (int ms = 0; ms < kMs; ms += TModuleRun::StepMs) run.Cycle();
        const int requests = run.Requests - asked;
        EXPECT_GE(requests, kMs / (2 * int(TReplyDeadline::TimeoutMs))) << "not asked again";
        EXPECT_LE(requests, kMs / int(TReplyDeadline::TimeoutMs) + 1) << "the line flooded";
        EXPECT_LE(purges() - purged, requests + 1) << "purges in the cycles between requests";
      },
      {"TRavar_USB_IO24", "TM232", "TCSI7002", "TELVInterface", "TSios", "TCompuLab",
       "TVoltcraft_MXG9810A", "TLCR4080", "THTronic_USB_Modul", "TTezmelFreq", "TDLP_IO8"});
}

namespace {

// The devices that ask and then wait for the answers owed (all in the table but the IO88, which
// reads what came within its own wait, and the thermometer, asked by a timer).
std::vector<std::string> DevicesOwedAnswers() {
  std::vector<std::string> names;
  for (const TRequestCase& c : RequestCases())
    if (std::string(c.Device) != "TIO88" && std::string(c.Device) != "TP500")
      names.push_back(c.Device);
  return names;
}

// Two turns of a device, each with the longest wait a request of its takes (the supply's 150 ms):
// far less than the deadline, or the wait for an answer owed that never comes.
constexpr uint32_t kTurnMs = 2 * (2 * TModuleRun::StepMs + 150);

}  // namespace

// A line that answers is an answer, whatever it says: an error, "OK", a line that reads as no
// value. The device asks its next request at its next turn instead of waiting for the answer
// out or the deadline; the power supply asks the same query again, as no value came. Then the
// reading comes through.
TEST(SerialLineFaults, EveryLineThatAnswersWithoutAValueCountsAsTheAnswer) {
  struct TOddCase {
    const char* Device;
    QByteArray Line;
    bool SameAgain;  // the request answered so is asked again
  };
  const TOddCase cases[] = {
      {"TMotech_LPS305", "ERROR 5\r\n", true},
      {"TMotech_LPS305", "OK\r\n", true},
      {"TMotech_LPS305", "12,5 V\r\n", true},
      {"TVoltcraft_MXG9810A", "E\r", true},
      {"TVoltcraft_MXG9810A", "      1.25K  A 05FRQHA\r", true},
      {"TM232", "?\x06", false},
  };
  for (const TOddCase& odd : cases) {
    SCOPED_TRACE(odd.Line.toStdString());
    ForEveryCaseAndModuleSpeed(
        [&](TModuleRun& run) {
          run.Show(2, TModuleRun::OddAnswer, odd.Line);
          EXPECT_TRUE(run.Reaches(2)) << "no reading after the line";
          EXPECT_LE(run.LongestSilence, kTurnMs) << "a turn passed without a request";
          if (odd.SameAgain) EXPECT_EQ(run.AskedAfterOdd, run.OddAsked);
        },
        {odd.Device});
  }
}

// An answer that has partly come when the device gives its request up is kept with the rest that
// comes after the device asked again (whether it shows or not: its rest cannot be told from the
// head of the next answer): no input ever shows a reading the module never sent.
TEST(SerialLineFaults, AnAnswerPartlyComeWhenGivenUpNeverShowsAReadingNotSent) {
  ForEveryCaseAndModuleSpeed(
      [](TModuleRun& run) {
        run.Show(1, TModuleRun::PartLate);
        EXPECT_TRUE(run.KeepsThroughPartLate(1)) << "a reading the module never sent";
        run.Show(2, TModuleRun::NoFault);
        EXPECT_TRUE(run.Reaches(2)) << "no right reading after the late answer";
        EXPECT_TRUE(run.Keeps(2)) << "the readings after it went wrong";
      },
      DevicesOwedAnswers());
}

// An answer cut short, its first half come just before the device gives its request up and the
// rest never, is never taken for the head of the next answer: from then on every input shows
// either what it showed before or what the module sends afterwards (a reading of its own), never
// a mix of the two answers; and the new reading comes through.
TEST(SerialLineFaults, AnAnswerCutShortNeverJoinsTheNextAnswer) {
  ForEveryCaseAndModuleSpeed([](TModuleRun& run) {
    const std::vector<Extended> before = run.Inputs();
    run.Show(2, TModuleRun::Truncated);
    run.Tracing = true;
    ASSERT_TRUE(run.Reaches(2)) << "no right reading after the answer cut short";
    const std::vector<Extended> after = run.Inputs();
    for (size_t cycle = 0; cycle < run.Trace.size(); ++cycle)
      for (size_t i = 0; i < after.size(); ++i) {
        const Extended shown = run.Trace[cycle][i];
        if (shown != before[i] && shown != after[i]) {
          ADD_FAILURE() << "input " << i << " showed " << double(shown) << " at cycle " << cycle
                        << " (before " << double(before[i]) << ", after " << double(after[i])
                        << ")";
          return;
        }
      }
    EXPECT_TRUE(run.Keeps(2)) << "the readings after it went wrong";
  });
}

namespace {

// A device that only listens, and the frame of a reading as its sender sends it.
struct TListenCase {
  const char* Device;
  std::function<QByteArray(int reading)> Frame;
  std::function<bool(TModuleBench<>&, int reading)> Shows;
  std::function<void(TIOInterface&)> Setup;
  // When an answer withheld comes late, counted from its request's reaching the module: after
  // the device has given the request up, before it asks again.
  uint32_t LateMs = 2100;
};

QByteArray HygrosensLine(int channel, int value) {
  return 'V' + HexDigits(uint32_t(channel), 2) + HexDigits(uint32_t(value), 4) + '\r';
}

}  // namespace

// A stray byte in the middle of a frame costs that frame: the next complete one reads right.
TEST(SerialLineFaults, ListeningDevicesReadTheFrameAfterOneWithAStrayByte) {
  const TListenCase cases[] = {
      {"TWettersensor",
       [](int v) { return Bytes({0x02, 3, 0, uint8_t(10 * v), 0, 0, 0, 0x03}); },
       [](TModuleBench<>& b, int v) { return Near(b.In(0), v); },
       [](TIOInterface& d) {
         auto& sensor = dynamic_cast<TWettersensor&>(d);
         sensor.InPort().SetSensorCode(3);  // outdoor sensor I, address 3
         sensor.RebuildPinList();
       }},
      {"THT_Wetter", [](int v) { return HygrosensLine(1, 100 * v); },
       [](TModuleBench<>& b, int v) { return Near(b.In(0), v); }},
      {"THT_Temp16", [](int v) { return HygrosensLine(3, 100 * v); },
       [](TModuleBench<>& b, int v) { return Near(b.In(2), v); }},
      {"THT_Feuchte", [](int v) { return HygrosensLine(2, 200 * v); },
       [](TModuleBench<>& b, int v) { return Near(b.In(1), v); }},
      {"TAN80",
       [](int v) { return "xxx0802" + QByteArray::number(100 * v).rightJustified(8, '0') + '\r'; },
       [](TModuleBench<>& b, int v) { return Near(b.In(0), v); }},
      {"TELV_SLA1",
       [](int v) {
         return Bytes({0x02, 1, 0, 0, uint8_t(100 * v), uint8_t(100 * v >> 8), 0, 0, 0x03});
       },
       [](TModuleBench<>& b, int v) { return Near(b.In(1), v); }},
      {"TIR365RF",
       [](int v) {
         QByteArray telegram = Bytes({0, uint8_t(v), 0, 0, 0, uint8_t(v), 0, 0, 0, 0, 0, 0, 0, 0});
         telegram.back() = char(0xE0);
         return telegram;
       },
       [](TModuleBench<>& b, int v) { return Near(b.In(0), v / 10.0) && b.In(2) == v; }},
  };
  for (const TListenCase& c : cases) {
    SCOPED_TRACE(c.Device);
    TModuleBench<> b(QString::fromLatin1(c.Device), c.Setup);
    b.Start();
    const auto arrives = [&](const QByteArray& frame, int reading) {
      b.Feed(frame);
      for (int i = 0; i < 40 && !c.Shows(b, reading); ++i) b.Exchange();
      return c.Shows(b, reading);
    };
    ASSERT_TRUE(arrives(c.Frame(1), 1));
    QByteArray garbled = c.Frame(2);
    garbled.insert(garbled.size() / 2, 'Z');
    arrives(garbled, 2);
    EXPECT_TRUE(arrives(c.Frame(3), 3));
    EXPECT_TRUE(b.Sent().isEmpty()) << "nothing is ever sent";
    b.Stop();
  }
}

namespace {

// Asks done() until it holds or five seconds have passed, waiting for a simulator on a pty;
// whether it held.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > 5000) return false;
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
  return true;
}

// The same, running a cycle 5 ms after the last each time, each at least pauseMs after the last
// on the wall clock.
bool AdvanceUntil(TModuleBench<>& b, const std::function<bool()>& done, int pauseMs = 0) {
  return WaitFor([&] {
    QThread::msleep(pauseMs);
    b.Advance(5);
    b.Exchange();
    return done();
  });
}

}  // namespace

// Over a pty, against the simulator: the USB I/O 24's direction commands reach the module (port A
// made an output drives port B through the module's loop; a module that never got them keeps its
// lines inputs), and so does the DIGI 35's keyboard unlock at the stop.
TEST(SerialLineFaults, WhatADeviceWritesJustBeforeItsPortClosesReachesTheModuleOverAPty) {
  {
    TModuleBench<> b(QStringLiteral("TRavar_USB_IO24"), [](TIOInterface& d) {
      auto& io = dynamic_cast<TRavar_USB_IO24&>(d);
      io.Port(0).SetInputPort(false);
      io.RebuildPinList();
    });
    TSerialSim sim(QStringLiteral("io_modules:usb_io24"), {});
    sim.MapCom(b.Exe.Path(), 5);
    b.Start();
    b.Outputs(0, 8, 0x5A);
    EXPECT_TRUE(AdvanceUntil(b, [&] { return b.InBits(0, 8) == 0x5Au; }))
        << "port B reads " << b.InBits(0, 8) << "; the module heard "
        << sim.Log().left(16).toHex().constData();
    b.Stop();
  }
  TModuleBench<> b(QStringLiteral("TVoltcraft_Digi35CPU"));
  TSerialSim sim(QStringLiteral("instruments:digi35"), {});
  sim.MapCom(b.Exe.Path(), 5);
  b.Start();
  b.Stop();
  EXPECT_TRUE(WaitFor([&] { return sim.Log().endsWith("E\r"); })) << sim.Log().right(16).constData();
}

// Over a pty, against the simulator: a stray byte from the H-TRONIC module, arriving between an
// answer and the next request, costs at most one reading, and every later one is right. The
// cycles leave the module the time to answer before the device reads.
TEST(SerialLineFaults, AStrayByteOverAPtyCostsAtMostOneReading) {
  TModuleBench<> b(QStringLiteral("THTronic_USB_Modul"));
  TSerialSim sim(QStringLiteral("instruments:htronic"), {100, 200});
  sim.MapCom(b.Exe.Path(), 5);
  b.Start();
  const auto reads = [&](int first, int second) {
    return Near(b.In(0), first * 2.047 / 1023) && Near(b.In(1), second * 2.047 / 1023);
  };
  ASSERT_TRUE(AdvanceUntil(b, [&] { return reads(100, 200); }));
  // An answer has just been read: the stray byte is there before the next request goes out.
  sim.Command(QStringLiteral("values 300 400"));
  sim.Command(QStringLiteral("raw 5A"));
  TCate& comm = *dynamic_cast<TSerialInterface&>(b.Harness.Device()).Comm();
  ASSERT_TRUE(WaitFor([&] { return comm.InQueCount() == 1; })) << comm.InQueCount();
  ASSERT_TRUE(AdvanceUntil(b, [&] { return reads(300, 400); }, 10));
  for (int i = 0; i < 40; ++i) {
    QThread::msleep(10);
    b.Advance(5);
    b.Exchange();
    ASSERT_TRUE(reads(300, 400)) << "cycle " << i;
  }
  b.Stop();
}

// Over a pty, against the simulators: the CSI 7002's and the PC-IO 16's relay acknowledgement,
// held back past the give-up and sent before the frame goes out again (alone, or behind a stray
// byte read at the give-up), answers the frame given up: the frame sent again is acknowledged in
// its turn, and the inputs are read on.
TEST(SerialLineFaults, AnElvAcknowledgementAfterTheGiveUpOverAPtyLeavesTheInputsRead) {
  struct TCase {
    const char* Device;
    const char* Model;
    int Bits;
  };
  const TCase cases[] = {{"TCSI7002", "csi7002", 8}, {"TELVInterface", "pcio16", 16}};
  for (const TCase& c : cases)
    for (const bool stray : {false, true}) {
      SCOPED_TRACE(std::string(c.Device) + (stray ? ", a stray byte read at the give-up" : ""));
      TModuleBench<> b(QString::fromLatin1(c.Device));
      TSerialSim sim(QStringLiteral("io_modules:") + QLatin1String(c.Model), {});
      sim.Command(QStringLiteral("set inputs 0x11"));
      sim.MapCom(b.Exe.Path(), 5);
      b.Start();
      TCate& comm = *dynamic_cast<TSerialInterface&>(b.Harness.Device()).Comm();
      ASSERT_TRUE(AdvanceUntil(b, [&] { return b.InBits(0, c.Bits) == 0x11u; }));
      // The inputs' answer has just been read: the relay frame goes out next.
      sim.Command(QStringLiteral("hold"));
      const qsizetype logged = sim.Log().size();
      b.Outputs(0, c.Bits, 0x5A);
      b.Advance(5);
      b.Exchange();
      ASSERT_TRUE(WaitFor([&] { return sim.Log().size() > logged && sim.Log().endsWith('\x04'); }));
      b.Advance(TReplyDeadline::TimeoutMs);
      if (stray) {
        sim.Command(QStringLiteral("raw 5A"));
        sim.Command(QStringLiteral("release 1"));
        ASSERT_TRUE(WaitFor([&] { return comm.InQueCount() == 2; })) << comm.InQueCount();
      }
      b.Exchange();  // gives the frame up
      if (!stray) {
        sim.Command(QStringLiteral("release 1"));
        ASSERT_TRUE(WaitFor([&] { return comm.InQueCount() == 1; })) << comm.InQueCount();
      }
      // The acknowledgement waits when the frame goes out again.
      sim.Command(QStringLiteral("set inputs 0x22"));
      sim.Command(QStringLiteral("release"));
      EXPECT_TRUE(AdvanceUntil(b, [&] { return b.InBits(0, c.Bits) == 0x22u; }))
          << "the inputs read " << b.InBits(0, c.Bits) << "; the module heard "
          << sim.Log().mid(logged).toHex().constData();
      b.Stop();
    }
}
