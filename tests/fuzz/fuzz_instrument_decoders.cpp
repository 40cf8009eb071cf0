// Feeds arbitrary bytes from an instrument to the line, record and frame decoders of the serial
// instruments and COM modules. The first byte picks the decoder, the rest is what arrived.
// Nothing may crash or read past the bytes; the pin lists keep their length, waiting text stays
// bounded.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "drivers/ports_hid/freq_counter_module.h"
#include "drivers/ports_hid/register_ports_hid.h"
#include "drivers/ports_hid/rf_receivers.h"
#include "drivers/serial/hygrosens_sensors.h"
#include "drivers/serial/lab_instruments.h"
#include "drivers/serial/lcr_meter.h"
#include "drivers/serial/power_supplies.h"
#include "drivers/serial/register_serial.h"
#include "io/register_io.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Ten devices, one per decoder case, made once in LLVMFuzzerInitialize and kept for the whole run,
// so a port's buffered state can carry over from one input to the next.
std::unique_ptr<TIOInterface> Weather, Bus, Humidity, Lps, Mxg, An80, Lcr, Counter, Sla1, Ir365;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzApplication("fuzz_instrument_decoders");
  InstallIo();
  RegisterIoClasses();
  RegisterSerialClasses();
  RegisterPortsHidClasses();
  // Each device is built by its registered class name, so the four Register calls above must run
  // first.
  for (auto [device, name] : {std::pair{&Weather, "THT_Wetter"}, {&Bus, "THT_Temp16"},
                              {&Humidity, "THT_Feuchte"}, {&Lps, "TMotech_LPS305"},
                              {&Mxg, "TVoltcraft_MXG9810A"}, {&An80, "TAN80"}, {&Lcr, "TLCR4080"},
                              {&Counter, "TTezmelFreq"}, {&Sla1, "TELV_SLA1"}, {&Ir365, "TIR365RF"}})
    *device = NewDevice(QString::fromLatin1(name));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The size check above makes data[0] readable; it only selects the decoder, so the bytes handed
  // on start after it.
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  // Ten cases for the ten devices: a first byte of 23 gives case 3, the power supply's status
  // port.
  switch (data[0] % 10) {
    case 0: static_cast<THTLinePort&>(*Weather->Ports[0]).ParseLine(bytes); break;
    case 1: {
      auto& port = static_cast<THT_Temp16AInPort&>(*Bus->Ports[0]);
      port.ParseLine(bytes);
      for (auto& pin : port.Pins) Check(pin->Description.size() <= 40);
      break;
    }
    case 2: static_cast<THTLinePort&>(*Humidity->Ports[0]).ParseLine(bytes); break;
    case 3: {
      auto& status = static_cast<TMotech_LPS305&>(*Lps).StatusPort();
      status.Awaiting = true;
      // The tens part of the first byte sets the query state: 23 / 10 = 2, 2 % 3 = 2.
      status.QueryState = data[0] / 10 % 3;
      status.ParseAnswer(bytes);
      Check(status.QueryState >= 0 && status.QueryState <= 2);
      break;
    }
    case 4: {
      auto& port = static_cast<TVoltcraft_MXG9810AStatusPort&>(*Mxg->Ports[0]);
      port.Awaiting = true;
      port.ParseLine(bytes);
      break;
    }
    // The record is padded with blanks or cut, so it is always exactly 16 bytes.
    case 5: static_cast<TAN80Port&>(*An80->Ports[0]).ParseRecord(bytes.leftJustified(16, ' ', true)); break;
    case 6: static_cast<TLCR4080DataPort&>(*Lcr->Ports[0]).DecodeRecord(bytes); break;
    case 7: {
      // DecodeReply gets only a pointer, so the reply is padded with zeros or cut to exactly 30
      // bytes.
      const QByteArray reply = bytes.leftJustified(30, '\0', true);
      static_cast<TTezmelFreq&>(*Counter).DecodeReply(reinterpret_cast<const uint8_t*>(reply.constData()));
      break;
    }
    case 8: {
      auto& port = static_cast<TELV_SLA1DInPort&>(*Sla1->Ports[0]);
      // Fed byte by byte, as from the line, so partial frames from earlier inputs are continued.
      for (char c : bytes) port.TakeByte(uint8_t(c));
      Check(port.Frame.size() <= 64);
      Check(port.Pins.size() == 4);
      break;
    }
    default: {
      auto& port = static_cast<TIR365RFPort&>(*Ir365->Ports[0]);
      for (char c : bytes) port.TakeByte(uint8_t(c));
      Check(port.Nibbles.size() <= 56);
      Check(port.Pins.size() == 3);
      break;
    }
  }
  return 0;
}
