#pragma once
// A test bench for one component, driven the way a running circuit drives it.
//
//   TComponentBench b("TBTAnd");
//   b.SetDigital(0, true).SetDigital(1, false);
//   b.Start();            // PrepareRun, SimStart, LoadState from the bench's retained-state file
//   b.Step();             // one cycle
//   EXPECT_FALSE(b.High(0));
//   b.Stop();             // SaveState (written to disk), SimStop
//
// Each input the test touches gets a test output of its own as its source: a numeric output
// (Set, SetDigital), a text output whose name begins with "$" (SetText), or another component's
// output (Connect). Open() leaves an input unconnected. Inputs the test never touched keep
// whatever their Source is. When the component recreates its pins (a new input count from a
// dialog or a record), the pins come back unconnected; the next Set..., Connect or Open call,
// or Rewire(), connects every input the bench knows again.
//
// All benches of a process share one manual clock (Clock()), installed while any bench lives
// and started at a large counter value, so that time-driven components never see real time.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/class_registry.h"
#include "core/component.h"
#include "core/globals.h"
#include "core/pins.h"
#include "core/stream.h"
#include "editor/sheet.h"
#include "platform/clock.h"
#include "platform/ini_file.h"

class TComponentBench {
 public:
  // The component of the class registered under className, numbered as a circuit would
  // number the first one of its class.
  explicit TComponentBench(const QString& className, int32_t number = 1)
      : TComponentBench(MakeComponent(className), number) {}

  // A component built elsewhere, for example one read back from a record.
  explicit TComponentBench(std::unique_ptr<TBauteil> component, int32_t number = 1)
      : FClockGuard(AcquireClock()) {
    FComponent.reset(dynamic_cast<TIOBauteil*>(component.get()));
    if (FComponent) {
      component.release();
      FComponent->SetNumber(number);
    } else {
      ADD_FAILURE() << "the bench needs a component with pins";
    }
    EXPECT_TRUE(FDir.isValid());
  }

  ~TComponentBench() {
    if (FRunning) SimRunning = false;
    --ClockUsers();
  }

  TComponentBench(const TComponentBench&) = delete;
  TComponentBench& operator=(const TComponentBench&) = delete;

  // False when the class was not registered; every other call then must not be made.
  bool Valid() const { return FComponent != nullptr; }
  TIOBauteil& Component() { return *FComponent; }

  // The component as its own class; fails the test when it is of another class.
  template <class T>
  T& As() {
    T* p = dynamic_cast<T*>(FComponent.get());
    if (!p) ADD_FAILURE() << "component is not of the expected class";
    return *p;
  }

  // ---- inputs ----

  // Input i is fed by a numeric test output carrying value.
  TComponentBench& Set(int32_t i, Extended value) {
    Wire& w = WireFor(i);
    w.Kind = Wire::Numeric;
    w.Driver->SetName(QStringLiteral("A0"));
    w.Driver->Value = value;
    w.Driver->Text().clear();
    Rewire();
    return *this;
  }
  TComponentBench& SetDigital(int32_t i, bool level) { return Set(i, level ? 5.0L : 0.0L); }

  // Inputs first .. first+count-1 take the bits of value, bit 0 on input first.
  TComponentBench& SetBits(int32_t first, int32_t count, uint32_t value) {
    for (int32_t k = 0; k < count; ++k) SetDigital(first + k, (value >> k) & 1u);
    return *this;
  }

  // Input i is fed by a text output (its name begins with "$") carrying text.
  TComponentBench& SetText(int32_t i, const QString& text) {
    Wire& w = WireFor(i);
    w.Kind = Wire::Text;
    w.Driver->SetName(QStringLiteral("$A0"));
    w.Driver->SetText(text);
    Rewire();
    return *this;
  }

  // Input i is fed by an output of another component (or of another bench).
  TComponentBench& Connect(int32_t i, TBauteilPin& output) {
    Wire& w = WireFor(i);
    w.Kind = Wire::External;
    w.Other = &output;
    Rewire();
    return *this;
  }

  // Input i is left unconnected.
  TComponentBench& Open(int32_t i) {
    WireFor(i).Kind = Wire::Unconnected;
    Rewire();
    return *this;
  }

  TComponentBench& Invert(int32_t i, bool inverted = true) {
    FComponent->Inputs[i].Inverted = inverted;
    return *this;
  }
  TComponentBench& InvertOutput(int32_t i, bool inverted = true) {
    FComponent->Outputs[i].Inverted = inverted;
    return *this;
  }

  // Connects again every input the bench has set, after the component recreated its pins.
  void Rewire() {
    for (size_t k = 0; k < FWires.size(); ++k) {
      const Wire& w = FWires[k];
      if (w.Kind == Wire::Untouched || static_cast<int32_t>(k) >= FComponent->Inputs.Count())
        continue;
      TBauteilPin& pin = FComponent->Inputs[static_cast<int32_t>(k)];
      switch (w.Kind) {
        case Wire::Numeric:
        case Wire::Text:
          pin.Source = w.Driver.get();
          break;
        case Wire::External:
          pin.Source = w.Other;
          break;
        default:
          pin.Source = nullptr;
          break;
      }
    }
  }

  // Puts the given outputs (of one or several components) on one net: each sees all of them,
  // itself included, as the sheet's net builder does.
  static void Join(std::initializer_list<TBauteilPin*> outputs) {
    const std::vector<TBauteilPin*> net(outputs);
    for (TBauteilPin* p : net) {
      p->SetJoined(net);
      p->DriveValue() = 0;
    }
  }

  // ---- run control, in the sheet's order ----

  // PrepareRun, SimStart, then LoadState from the retained-state file.
  void Start() {
    FComponent->PrepareRun();
    FComponent->SimStart();
    TIniFile ini(StateFile());
    FComponent->LoadState(ini, LevelPath, 0);
    SimRunning = true;
    FRunning = true;
  }

  void Step(int32_t n = 1) {
    const std::vector<TIOBauteil*> runList{FComponent.get()};
    for (int32_t k = 0; k < n; ++k) StepInOrder(runList);
  }

  // SaveState into the retained-state file (written to disk), then SimStop; as at the run
  // control's stop, the run is no longer marked running by then.
  void Stop() {
    SimRunning = false;
    TIniFile ini(StateFile());
    FComponent->SaveState(ini, LevelPath);
    EXPECT_TRUE(ini.UpdateFile()) << "retained-state file not written";
    FComponent->SimStop();
    FRunning = false;
  }

  bool Running() const { return FRunning; }

  // Several benches run as one sheet, their outputs on shared nets: all started, then each
  // stepped in turn.
  static void StartAll(std::initializer_list<TComponentBench*> benches) {
    for (TComponentBench* b : benches) b->Start();
  }
  static void StepAll(std::initializer_list<TComponentBench*> benches) {
    for (TComponentBench* b : benches) b->Step();
  }

  // ---- outputs ----

  // The value on output i's net.
  Extended Out(int32_t i) const { return FComponent->Outputs[i].Value; }
  // The level an uninverted input connected to output i reads (text outputs parsed).
  bool High(int32_t i) const {
    TBauteilPin probe;
    probe.Source = &FComponent->Outputs[i];
    return ReadDigitalPin(probe);
  }
  // The number an uninverted input connected to output i reads (text outputs parsed).
  Extended Read(int32_t i) const {
    TBauteilPin probe;
    probe.Source = &FComponent->Outputs[i];
    return ReadAnalogPin(probe);
  }
  // The text an input connected to output i reads.
  QString Text(int32_t i) const {
    TBauteilPin probe;
    probe.Source = &FComponent->Outputs[i];
    return ReadStringPin(probe);
  }
  // Outputs first .. first+count-1 as bits, bit 0 from output first.
  uint32_t Bits(int32_t first, int32_t count) const {
    uint32_t v = 0;
    for (int32_t k = 0; k < count; ++k)
      if (High(first + k)) v |= 1u << k;
    return v;
  }

  // ---- retained state ----

  // The circuit level path handed to SaveState and LoadState.
  QString LevelPath = QStringLiteral("MAIN");
  // The bench's retained-state file; it does not exist until the first Stop() or a test
  // writes it.
  QString StateFile() const { return FDir.filePath(QStringLiteral("Bench_Default.set")); }
  // The component's section: level path + "." + prefix + number.
  QString Section() const {
    return LevelPath + QLatin1Char('.') + FComponent->Prefix + QString::number(FComponent->Number);
  }

  // ---- records ----

  // The component's record as the sheet writes it.
  QByteArray Record() {
    TMemoryStream stream;
    TWriter writer(stream);
    FComponent->WriteData(stream, writer);
    return stream.Data();
  }

  // A new component of the same class read back from this one's record. Fails the test when
  // the reader leaves bytes unread.
  std::unique_ptr<TBauteil> RoundTrip(uint8_t fileVersion = CurrentFormatVersion) {
    return ReadRecord(FComponent->ClassName(), Record(), fileVersion);
  }

  // A new component of class className read from a record.
  static std::unique_ptr<TBauteil> ReadRecord(const QString& className, const QByteArray& bytes,
                                              uint8_t fileVersion = CurrentFormatVersion) {
    std::unique_ptr<TBauteil> copy = MakeComponent(className);
    if (!copy) return copy;
    TMemoryStream stream(bytes);
    TReader reader(stream);
    copy->ReadData(stream, reader, fileVersion);
    EXPECT_EQ(reader.Remaining(), 0) << "record of " << className.toStdString()
                                     << " not read to its end";
    return copy;
  }

  // ---- time ----

  static TManualClock& Clock() {
    static TManualClock clock;
    return clock;
  }
  // Moves the shared manual clock forward.
  static void Advance(int64_t milliseconds) { Clock().Advance(milliseconds); }

 private:
  struct Wire {
    enum Kinds { Untouched, Numeric, Text, External, Unconnected } Kind = Untouched;
    std::unique_ptr<TBauteilPin> Driver = std::make_unique<TBauteilPin>();
    TBauteilPin* Other = nullptr;  // the source of an External wire
  };

  static std::unique_ptr<TBauteil> MakeComponent(const QString& className) {
    std::unique_ptr<TBauteil> c = CreateBauteil(className);
    if (!c) ADD_FAILURE() << "class " << className.toStdString() << " is not registered";
    return c;
  }

  static int& ClockUsers() {
    static int users = 0;
    return users;
  }

  // The first bench of a group restarts the shared clock, so that each test sees the same
  // starting values.
  static TManualClock& AcquireClock() {
    if (ClockUsers()++ == 0) {
      TManualClock& c = Clock();
      c.TickCount = 3'000'000'000u;
      c.Counter = 5'000'000'000'000'000;
      c.DateTime = 45'000.5;
      PerfFrequency = 1'000'000'000;
    }
    return Clock();
  }

  Wire& WireFor(int32_t i) {
    if (i < 0 || i >= FComponent->Inputs.Count())
      ADD_FAILURE() << "input " << i << " does not exist (" << FComponent->Inputs.Count()
                    << " inputs)";
    if (static_cast<size_t>(i) >= FWires.size()) FWires.resize(static_cast<size_t>(i) + 1);
    return FWires[static_cast<size_t>(i)];
  }

  TManualClockGuard FClockGuard;
  std::unique_ptr<TIOBauteil> FComponent;
  std::vector<Wire> FWires;
  QTemporaryDir FDir;
  bool FRunning = false;
};

// Builds a component of className once in each language (German, English, French) and hands
// it to check with the language it was built in; the language is German again afterwards.
template <class Check>
void ForEachLanguage(const char* className, Check check) {
  for (uint8_t language = 0; language < 3; ++language) {
    Language = language;
    TComponentBench b(QString::fromLatin1(className));
    check(b.Component(), language);
  }
  Language = 0;
}

// The type caption of className in each language.
// The names of the pins, in order.
inline QStringList NamesOf(const TPinList& pins) {
  QStringList names;
  for (const TBauteilPin& pin : pins) names << pin.Name();
  return names;
}

inline void ExpectTypeCaptions(const char* className, const char* const (&captions)[3]) {
  ForEachLanguage(className, [&](TIOBauteil& c, uint8_t language) {
    EXPECT_EQ(c.GetTypeCaption(), QString::fromUtf8(captions[language]));
  });
}
