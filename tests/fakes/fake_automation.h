#pragma once
// The makers' controls as fakes: a test holds one TFakeAutomation, registers the fakes it needs
// under the makers' class identifiers, and reads one log of every member call with its dispatch
// identifier and typed arguments, e.g. "15 AnalogIn(i32 3, i32 1)". Reads answer from a script
// by member name; a chosen call raises EAutomationError. Registrations end with the holder.
//
//   TFakeAutomation ax;
//   ax.Register<TFakeLibadx>(kLibadxClass, "LIBADX");
//   ax.Answer("AnalogIn", {1.5, 2.5});
//   ax.Fail("DigitalOut");
#include <QStringList>
#include <deque>
#include <map>
#include <set>

#include "platform/automation_controls.h"

class TFakeAutomation {
 public:
  TFakeAutomation() = default;
  TFakeAutomation(const TFakeAutomation&) = delete;
  TFakeAutomation& operator=(const TFakeAutomation&) = delete;
  ~TFakeAutomation() {
    for (const QUuid& id : FClasses) RegisterAutomationClass(id, {});
  }

  QStringList Log;
  int32_t Alive = 0;  // fake objects not yet freed

  template <class Fake>
  void Register(const QUuid& classId, const QString& name) {
    FClasses.insert(classId);
    RegisterAutomationClass(classId, [this, name] {
      return std::unique_ptr<IAutomationObject>(new Fake(*this, name));
    });
  }
  // A registered class whose creation raises.
  void RegisterBroken(const QUuid& classId) {
    FClasses.insert(classId);
    RegisterAutomationClass(classId, []() -> std::unique_ptr<IAutomationObject> {
      throw EAutomationError(QStringLiteral("class not licensed"));
    });
  }

  // The member's next reads answer these in order; the last one stays. Unscripted reads give 0.
  // A key with the call's arguments ("AnalogIn(i32 2)") answers that call only, before the
  // member's own script.
  void Answer(const QString& member, std::initializer_list<double> values) {
    FAnswers[member].assign(values.begin(), values.end());
  }
  // The script key of one device's answers, "<member>.<device>", when the test scripted it;
  // member otherwise.
  QString OwnKey(const QString& member, int32_t device) const {
    const QString own = member + QLatin1Char('.') + QString::number(device);
    return FAnswers.contains(own) ? own : member;
  }
  // The nth call of the member from now on raises.
  void Fail(const QString& member, int32_t nth = 1) { FFailures[member] = nth; }
  // The log lines of one member ("AnalogIn"), without the dispatch identifier's prefix.
  QStringList Calls(const QString& member) const {
    QStringList lines;
    for (const QString& line : Log) {
      const qsizetype blank = line.indexOf(QLatin1Char(' '));
      if (line.mid(blank + 1).startsWith(member + QLatin1Char('('))) lines << line;
    }
    return lines;
  }

  // For the fakes: logs "dispId member(args)" and raises when the call was chosen to fail.
  void Call(int32_t dispId, const QString& member, const QStringList& args) {
    FLastCall = QStringLiteral("%1(%2)").arg(member, args.join(QStringLiteral(", ")));
    Log << QString::number(dispId) + QLatin1Char(' ') + FLastCall;
    auto it = FFailures.find(member);
    if (it == FFailures.end() || --it->second > 0) return;
    FFailures.erase(it);
    throw EAutomationError(QStringLiteral("%1 failed").arg(member));
  }
  // For the fakes' reads: logs the call as Call does and answers from the member's script.
  double Read(int32_t dispId, const QString& member, const QStringList& args) {
    Call(dispId, member, args);
    return Next(member);
  }
  double Next(const QString& member) {
    auto it = FAnswers.find(FLastCall);
    if (it == FAnswers.end()) it = FAnswers.find(member);
    if (it == FAnswers.end() || it->second.empty()) return 0;
    const double v = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();
    return v;
  }

 private:
  std::set<QUuid> FClasses;
  QString FLastCall;
  std::map<QString, std::deque<double>> FAnswers;
  std::map<QString, int32_t> FFailures;
};

// Argument texts of the log.
inline QString I16(int32_t v) { return QStringLiteral("i16 %1").arg(v); }
inline QString I32(int32_t v) { return QStringLiteral("i32 %1").arg(v); }
inline QString Single(double v) { return QStringLiteral("single %1").arg(v); }
inline QString Double(double v) { return QStringLiteral("double %1").arg(v); }
inline QString Bool16(bool v) { return QStringLiteral("bool16 %1").arg(v ? -1 : 0); }
inline QString ByRef(const QString& arg) { return arg + QLatin1Char('&'); }

// Logs its creation and its end.
class TFakeObject {
 public:
  TFakeObject(TFakeAutomation& ax, const QString& name) : Ax(ax), FName(name) {
    ++Ax.Alive;
    Ax.Log << QStringLiteral("create ") + FName;
  }
  ~TFakeObject() {
    --Ax.Alive;
    Ax.Log << QStringLiteral("free ") + FName;
  }

 protected:
  TFakeAutomation& Ax;

 private:
  QString FName;
};

class TFakeLabJackU12 : public ILabJackU12, TFakeObject {
 public:
  using TFakeObject::TFakeObject;
  int32_t AISample(int32_t& localID, int32_t demo, int32_t& stateIO, int32_t updateIO,
                   int32_t ledOn, int32_t numChannels, int32_t channels, int32_t gains,
                   int32_t disableCal, int32_t& overVoltage, float& v1, float& v2, float& v3,
                   float& v4) override {
    Ax.Call(1, QStringLiteral("AISample"),
            {ByRef(I32(localID)), I32(demo), ByRef(I32(stateIO)), I32(updateIO), I32(ledOn),
             I32(numChannels), I32(channels), I32(gains), I32(disableCal), ByRef(I32(overVoltage)),
             ByRef(Single(v1)), ByRef(Single(v2)), ByRef(Single(v3)), ByRef(Single(v4))});
    // A module's own answers under "AISample.<local ID>".
    const QString answers = Ax.OwnKey(QStringLiteral("AISample"), localID);
    for (float* v : {&v1, &v2, &v3, &v4}) *v = float(Ax.Next(answers));
    return 0;
  }
  int32_t BuildCode(int32_t a, int32_t b, int32_t c, int32_t d) override {
    Ax.Call(2, QStringLiteral("BuildCode"), {I32(a), I32(b), I32(c), I32(d)});
    return a | b << 4 | c << 8 | d << 12;
  }
  int32_t AOUpdate(int32_t& localID, int32_t demo, int32_t trisD, int32_t trisIO, int32_t& stateD,
                   int32_t& stateIO, int32_t updateDigital, int32_t resetCounter, double& count,
                   float ao0, float ao1) override {
    Ax.Call(6, QStringLiteral("AOUpdate"),
            {ByRef(I32(localID)), I32(demo), I32(trisD), I32(trisIO), ByRef(I32(stateD)),
             ByRef(I32(stateIO)), I32(updateDigital), I32(resetCounter), ByRef(Double(count)),
             Single(ao0), Single(ao1)});
    stateD = int32_t(Ax.Next(QStringLiteral("StateD")));
    stateIO = int32_t(Ax.Next(QStringLiteral("StateIO")));
    count = Ax.Next(QStringLiteral("Count"));
    return 0;
  }
};

class TFakeLibadx : public ILibadx, TFakeObject {
 public:
  using TFakeObject::TFakeObject;
  bool Open(const QString& device) override {
    Ax.Call(1, QStringLiteral("Open"), {QStringLiteral("wstr \"%1\"").arg(device)});
    return true;
  }
  void Close() override { Ax.Call(2, QStringLiteral("Close"), {}); }
  float AnalogIn(int32_t index, int32_t range) override {
    return float(Ax.Read(15, QStringLiteral("AnalogIn"), {I32(index), I32(range)}));
  }
  void AnalogOut(int32_t index, int32_t range, float v) override {
    Ax.Call(16, QStringLiteral("AnalogOut"), {I32(index), I32(range), Single(v)});
  }
  int32_t DigitalIn(int32_t index) override {
    return int32_t(Ax.Read(17, QStringLiteral("DigitalIn"), {I32(index)}));
  }
  void DigitalOut(int32_t index, int32_t v) override {
    Ax.Call(18, QStringLiteral("DigitalOut"), {I32(index), I32(v)});
  }
  bool DigitalInLine(int32_t index, int32_t line) override {
    return Ax.Read(19, QStringLiteral("DigitalInLine"), {I32(index), I32(line)}) != 0;
  }
  void DigitalOutLine(int32_t index, int32_t line, bool v) override {
    Ax.Call(20, QStringLiteral("DigitalOutLine"), {I32(index), I32(line), Bool16(v)});
  }
  void DigitalDirection(int32_t index, int32_t v) override {
    Ax.Call(21, QStringLiteral("DigitalDirection"), {I32(index), I32(v)});
  }
};

// The members the meM controls share; each control has its own dispatch identifiers for them.
template <class I>
class TFakeMemControl : public I, protected TFakeObject {
 public:
  struct TDispIds {
    int32_t CardId, DisableErrors, Service, DigitalOut, DigitalIn;
  };
  TFakeMemControl(TFakeAutomation& ax, const QString& name, TDispIds ids)
      : TFakeObject(ax, name), FIds(ids) {}
  void SetCardId(int32_t card) override {
    Ax.Call(FIds.CardId, QStringLiteral("CardId"), {I32(card)});
  }
  void SetDisableErrors(bool disable) override {
    Ax.Call(FIds.DisableErrors, QStringLiteral("DisableErrors"), {Bool16(disable)});
  }
  void Service() override { Ax.Call(FIds.Service, QStringLiteral("Service"), {}); }
  void DigitalOut(int16_t port, int32_t mask) override {
    Ax.Call(FIds.DigitalOut, QStringLiteral("DigitalOut"), {I16(port), I32(mask)});
  }
  int32_t DigitalIn(int16_t port) override {
    return int32_t(Ax.Read(FIds.DigitalIn, QStringLiteral("DigitalIn"), {I16(port)}));
  }

 private:
  TDispIds FIds;
};

class TFakeMemAdda : public TFakeMemControl<IMemAdda> {
 public:
  TFakeMemAdda(TFakeAutomation& ax, const QString& name)
      : TFakeMemControl(ax, name, {.CardId = 1, .DisableErrors = 5, .Service = 8,
                                   .DigitalOut = 14, .DigitalIn = 16}) {}
  float AnalogIn(int32_t channel) override {
    return float(Ax.Read(9, QStringLiteral("AnalogIn"), {I32(channel)}));
  }
  void AnalogOut(int32_t channel, float v) override {
    Ax.Call(10, QStringLiteral("AnalogOut"), {I32(channel), Single(v)});
  }
};

class TFakeMemPio : public TFakeMemControl<IMemPio> {
 public:
  TFakeMemPio(TFakeAutomation& ax, const QString& name)
      : TFakeMemControl(ax, name, {.CardId = 3, .DisableErrors = 9, .Service = 15,
                                   .DigitalOut = 14, .DigitalIn = 17}) {}
  void SetDirPort(int32_t group, int32_t direction) override {
    static const char* const names[] = {"DirPort1", "DirPort2", "DirPort3L", "DirPort3H"};
    Ax.Call(5 + group, QString::fromLatin1(names[group & 3]), {I32(direction)});
  }
};

class TFakePC20 : public IPC20, TFakeObject {
 public:
  using TFakeObject::TFakeObject;
  void SetCardId(int32_t card) override { Ax.Call(2, QStringLiteral("CardId"), {I32(card)}); }
  void SetDirPins(int32_t group, int32_t direction) override {
    static const char* const names[] = {"Dir_Pin01to08", "Dir_Pin09to16", "Dir_Pin17to24",
                                        "Dir_Pin25to32"};
    Ax.Call(6 + group, QString::fromLatin1(names[group & 3]), {I32(direction)});
  }
  void SetAnalogInRange(int32_t range) override {
    Ax.Call(10, QStringLiteral("AnalogInRange"), {I32(range)});
  }
  double AnalogIn(int16_t channel) override {
    return Ax.Read(3, QStringLiteral("AnalogIn"), {I16(channel)});
  }
  void AnalogOut(int16_t channel, double v) override {
    Ax.Call(4, QStringLiteral("AnalogOut"), {I16(channel), Double(v)});
  }
  int32_t DigitalIn(int16_t line) override {
    return int32_t(Ax.Read(5, QStringLiteral("DigitalIn"), {I16(line)}));
  }
  void DigitalOut(int16_t line, int32_t v) override {
    Ax.Call(5, QStringLiteral("DigitalOut"), {I16(line), I32(v)});
  }
};

// Both AD-USB controls; the log gives the AD-USB 4's dispatch identifiers, or the AD-USB 3's
// when the fake is registered under a name ending in "3".
class TFakeAdUsb : public IAdUsb, TFakeObject {
 public:
  TFakeAdUsb(TFakeAutomation& ax, const QString& name)
      : TFakeObject(ax, name), FThree(name.endsWith(QLatin1Char('3'))) {}
  bool Open(int16_t module) override {
    // A scripted 1 means the module is absent.
    return Ax.Read(1, QStringLiteral("Open"), {I16(module)}) == 0;
  }
  double Analog(int16_t module, int16_t channel) override {
    return Ax.Read(FThree ? 13 : 10, QStringLiteral("Analog"), {I16(module), I16(channel)});
  }
  void SetAnalog(int16_t module, int16_t channel, double v) override {
    Ax.Call(FThree ? 13 : 10, QStringLiteral("SetAnalog"), {I16(module), I16(channel), Double(v)});
  }
  int16_t Digital(int16_t module) override {
    return int16_t(Ax.Read(FThree ? 14 : 8, QStringLiteral("Digital"), {I16(module)}));
  }
  void SetDigital(int16_t module, int16_t v) override {
    Ax.Call(FThree ? 14 : 8, QStringLiteral("SetDigital"), {I16(module), I16(v)});
  }
  void Close() override { Ax.Call(12, QStringLiteral("Close"), {}); }

 private:
  bool FThree;
};
