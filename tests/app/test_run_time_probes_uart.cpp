// The probes of the A/D converter modules driven on a COM port's UART registers, for the tables
// over every device class during a run. Each module is its model behind a UART on the simulated
// register map (tests/fakes/clocked_modules.h): one at COM 1's UART (03F8, where a new converter
// stands) and one at COM 2's (02F8), to which the user moves the converter during the run. The
// model at the address the converter has now, as the user set it, gives the reading, the other
// one a decoy; the address is in effect when the model at 02F8 has converted and the one at 03F8
// has seen nothing since.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "io/device.h"
#include "platform/port_io.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"
#include "tests/fakes/clocked_modules.h"

namespace uart_probes {

constexpr uint16_t kPlacedUart = 0x3F8, kMovedUart = 0x2F8;

// Reading n as a raw value step: 1 .. 90, consecutive ones different.
int Step(int n) { return 1 + (n - 1) % 90; }

// The models of the class now in the table. A register map keeps pointers to its models, so they
// stay until the next class's map replaces it.
std::vector<std::unique_ptr<TRegisterModel>>& Models() {
  static std::vector<std::unique_ptr<TRegisterModel>> models;
  return models;
}

// What a module does: its state at power-up, reading n given on every channel, the pin the
// table watches, and how many conversions it has been clocked through.
template <class M>
struct TUartSpec {
  const char* Pin;
  std::function<void(M&)> Kind;
  std::function<void(M&, int n)> Give;
  std::function<Extended(int n)> Expected;
  std::function<size_t(const M&)> Conversions;
};

template <class M>
TRunTimeProbe MakeProbe(TDeviceTableFixture& table, const QString& cls, const TUartSpec<M>& spec) {
  ProbeFreshMap(table, Models());
  // [0] at the converter's own address, [1] at the one the user moves it to.
  auto models = std::make_shared<std::array<TModuleUart<M>*, 2>>();
  for (size_t i = 0; i < 2; ++i) {
    auto made = std::make_unique<TModuleUart<M>>(i == 0 ? kPlacedUart : kMovedUart);
    if (spec.Kind) spec.Kind(*made);
    (*models)[i] = made.get();
    Models().push_back(std::move(made));
  }
  TRunTimeProbe p;
  p.Give = [models, give = spec.Give, cls](int, int n) {
    const TIOInterface* device = ProbedDevice(cls, 0);
    const uint16_t now = device ? device->BaseAddress : kPlacedUart;
    for (TModuleUart<M>* m : *models) give(*m, m->Base == now ? n : ProbeDecoy(n));
  };
  p.Reading = ProbedPinIndex(cls, QString::fromLatin1(spec.Pin), false);
  p.Expected = spec.Expected;
  p.Row = QStringLiteral("Adresse [COM]");
  p.RowText = Hex4(kMovedUart);
  p.InEffect = [models, conversions = spec.Conversions](int) {
    const TModuleUart<M>& placed = *(*models)[0];
    const TModuleUart<M>& moved = *(*models)[1];
    if (conversions(moved) == 0) return false;
    return placed.Events.empty() || placed.Events.back().Ns <= moved.Events.front().Ns;
  };
  return p;
}

template <class M>
void Register(TProbeMakers& makers, const char* cls, const TUartSpec<M>& spec) {
  makers[QString::fromLatin1(cls)] = [name = QString::fromLatin1(cls), spec](
                                         TDeviceTableFixture& table) {
    return MakeProbe(table, name, spec);
  };
}

void AddConverters(TProbeMakers& makers) {
  // Eight channels read in one exchange, 0 .. 4.095 V.
  Register<TAds12Module>(
      makers, "TADS12",
      {"IN0", {}, [](TAds12Module& m, int n) { m.Channels.fill(uint16_t(40 * Step(n))); },
       [](int n) { return Extended(40 * Step(n)) / 1000; },
       [](const TAds12Module& m) { return m.Controls.size(); }});
  // One channel every 3 ms, each result the previous command's, 0 .. 5 V in 4096 steps.
  Register<TConrad8Module>(
      makers, "T8KanalInterface",
      {"K0", {},
       [](TConrad8Module& m, int n) {
         m.Channels.fill(uint16_t(40 * Step(n)));
         m.Previous = uint16_t(40 * Step(n));
       },
       [](int n) { return Extended(40 * Step(n)) * 5 / 4096; },
       [](const TConrad8Module& m) { return m.Commands.size(); }});
  // One channel per exchange, 0 .. 4.095 V.
  Register<TSerai812Module>(
      makers, "TSerai812",
      {"CH1", {}, [](TSerai812Module& m, int n) { m.Channels.fill(uint16_t(40 * Step(n))); },
       [](int n) { return Extended(40 * Step(n)) * 4.095L / 4095; },
       [](const TSerai812Module& m) { return m.Controls.size(); }});
  // Ready; one channel every 3 ms, each result the previous address's; connector 2 spans
  // -5 .. 5 V.
  Register<TSerai610Module>(
      makers, "TSerai610",
      {"K2", [](TSerai610Module& m) { m.Dsr = true; },
       [](TSerai610Module& m, int n) {
         m.Channels.fill(uint16_t(10 * Step(n)));
         m.Previous = uint16_t(10 * Step(n));
       },
       [](int n) { return Extended(10 * Step(n)) * 10 / 1023 - 5; },
       [](const TSerai610Module& m) { return size_t(m.Addresses.size()); }});
  // One input, 0 .. 5 V in 255 steps.
  Register<TSerai18Module>(
      makers, "TSerai18",
      {"E1", {}, [](TSerai18Module& m, int n) { m.Value = uint8_t(2 * Step(n)); },
       [](int n) { return Extended(2 * Step(n)) * 5 / 255; },
       [](const TSerai18Module& m) { return size_t(m.Conversions); }});
}

}  // namespace uart_probes

void AddUartProbes(TProbeMakers& makers) { uart_probes::AddConverters(makers); }
