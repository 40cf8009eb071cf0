// The FTDI library ("libftdi1.so.2") with scripted converters. The calls that reach a converter
// are logged with its serial number; listing and memory calls are not. Failures answer as
// libftdi does: a write that fails in the transfer -1 whatever the cause, a read libusb's own
// code, a converter that is not open -666.
//
// Scripts (texts through Fake_ScriptText, integers through Fake_Script):
//   "ftdi_device"        one connected converter each: "product|description|serial", the
//                        product ID in hexadecimal (6001 for FTDI's own, found by the search for
//                        0, 0); the list is the whole script, in order
//   "ftdi_read:<serial>" what the converter sends, one chunk per read, bytes in hexadecimal
//                        ("02 30 32 35 30 03"); a purge of the receive side drops what is left
//   "ftdi_answer:<serial>" what the converter answers to a frame: "request=chunk|chunk", each
//                        a hexadecimal text ("02 31 03=02 31 32|33 34 03"); every write of the
//                        request queues the chunks to be read, one per read; a later entry for
//                        the same request takes the place of the earlier ones
//   "ftdi_late:<serial>" "on": the converter's answers are on their way (a slow converter): each
//                        answer queues behind the ones before it and reaches the read queue only
//                        when the test lets it arrive, so a purge before then leaves it; "off":
//                        those on their way arrive at once, and later answers come at once again
//   "ftdi_arrive:<serial>" (integer) this many answers on their way arrive, in order
//   "ftdi_usb_open_dev"  the answer of opening (default 0, opened)
//   "ftdi_stalled"       serial numbers of converters that hang: a transfer waits for its
//                        time-out, logged as usb_timeout(serial, ms) (not waited here, as no
//                        test waits), and fails (a write -1, a read LIBUSB_ERROR_TIMEOUT); a
//                        write without a time-out would never return, which the fake reports
//                        before it aborts the test
//   "ftdi_gone"          serial numbers of converters pulled out: no longer listed, a read
//                        gives LIBUSB_ERROR_NO_DEVICE, a write and the settings fail
// Written bytes are logged in hexadecimal.
#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/fakes/fake_library.h"

namespace {

struct TConverter {
  int Product = 0;
  std::string Description, Serial;
};

std::vector<TConverter> Converters() {
  std::vector<TConverter> list;
  auto it = fake::Script<std::string>().find("ftdi_device");
  if (it == fake::Script<std::string>().end()) return list;
  for (const std::string& line : it->second) {
    const std::vector<std::string> f = fake::Fields(line, 3);
    list.push_back({int(std::strtol(f[0].c_str(), nullptr, 16)), f[1], f[2]});
  }
  return list;
}

// The open converter of each context, by serial number.
std::map<ftdi_context*, std::string>& Opened() {
  static std::map<ftdi_context*, std::string> opened;
  return opened;
}
const char* SerialOf(ftdi_context* c) {
  auto it = Opened().find(c);
  return it == Opened().end() ? "closed" : it->second.c_str();
}

// Whether the serial number is in the script `key`.
bool Listed(const char* key, const std::string& serial) {
  auto it = fake::Script<std::string>().find(key);
  if (it == fake::Script<std::string>().end()) return false;
  return std::find(it->second.begin(), it->second.end(), serial) != it->second.end();
}
bool Stalled(const std::string& serial) { return Listed("ftdi_stalled", serial); }
bool Gone(ftdi_context* c) { return Listed("ftdi_gone", SerialOf(c)); }

// A transfer to a hung converter ends at its time-out.
void LogTimeout(ftdi_context* c, int ms) { FAKE_LOG("usb_timeout", SerialOf(c), ms); }

bool Late(const std::string& serial) {
  auto it = fake::Script<std::string>().find("ftdi_late:" + serial);
  return it != fake::Script<std::string>().end() && !it->second.empty() &&
         it->second.back() == "on";
}

// Queues chunks ("chunk|chunk") to be read.
void Deliver(const std::string& serial, const std::string& chunks) {
  std::deque<std::string>& reads = fake::Script<std::string>()["ftdi_read:" + serial];
  for (const std::string& chunk : fake::Fields(chunks, 16))
    if (!chunk.empty()) reads.push_back(chunk);
}

// The answers on their way that the test has let arrive (all of them once no longer late) reach
// the read queue; done before every call that sees the queue, as they came before it.
void Arrive(ftdi_context* c) {
  const auto opened = Opened().find(c);
  if (opened == Opened().end()) return;
  const std::string& serial = opened->second;
  std::deque<std::string>& way = fake::Script<std::string>()["ftdi_on_the_way:" + serial];
  std::deque<long long>& arrive = fake::Script<long long>()["ftdi_arrive:" + serial];
  long long n = Late(serial) ? 0 : (long long)way.size();
  for (long long k : arrive) n += k;
  arrive.clear();
  for (; n > 0 && !way.empty(); --n) {
    Deliver(serial, way.front());
    way.pop_front();
  }
}

// Queues the converter's answer to a frame it was sent, or sends it on its way.
void Answer(const std::string& serial, const std::string& frame) {
  auto it = fake::Script<std::string>().find("ftdi_answer:" + serial);
  if (it == fake::Script<std::string>().end()) return;
  const auto entry = std::find_if(it->second.rbegin(), it->second.rend(), [&](const std::string& e) {
    const size_t eq = e.find('=');
    return eq != std::string::npos && e.substr(0, eq) == frame;
  });
  if (entry == it->second.rend()) return;
  const std::string chunks = entry->substr(entry->find('=') + 1);
  if (Late(serial)) fake::Script<std::string>()["ftdi_on_the_way:" + serial].push_back(chunks);
  else Deliver(serial, chunks);
}

libusb_device* AsDevice(size_t index) { return reinterpret_cast<libusb_device*>(index + 1); }
size_t IndexOf(libusb_device* device) { return reinterpret_cast<uintptr_t>(device) - 1; }

void CopyText(char* buffer, int size, const std::string& text) {
  if (!buffer || size <= 0) return;
  const size_t n = std::min(text.size(), size_t(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

extern "C" {

// A new context has libftdi's own transfer limits.
ftdi_context* ftdi_new() {
  auto* c = static_cast<ftdi_context*>(std::calloc(1, sizeof(ftdi_context)));
  c->usb_read_timeout = c->usb_write_timeout = 5000;
  return c;
}

void ftdi_free(ftdi_context* c) {
  Opened().erase(c);
  std::free(c);
}

int ftdi_usb_find_all(ftdi_context*, ftdi_device_list** list, int vendor, int product) {
  const std::vector<TConverter> all = Converters();
  ftdi_device_list** tail = list;
  *list = nullptr;
  int found = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const bool match = vendor == 0 && product == 0 ? all[i].Product == 0x6001
                                                   : vendor == 0x0403 && all[i].Product == product;
    if (!match || Listed("ftdi_gone", all[i].Serial)) continue;
    auto* node = static_cast<ftdi_device_list*>(std::calloc(1, sizeof(ftdi_device_list)));
    node->dev = AsDevice(i);
    *tail = node;
    tail = &node->next;
    ++found;
  }
  return found;
}

void ftdi_list_free(ftdi_device_list** list) {
  for (ftdi_device_list* d = *list; d;) {
    ftdi_device_list* next = d->next;
    std::free(d);
    d = next;
  }
  *list = nullptr;
}

int ftdi_usb_get_strings(ftdi_context*, libusb_device* device, char* manufacturer, int mnfLen,
                         char* description, int descLen, char* serial, int serialLen) {
  const std::vector<TConverter> all = Converters();
  if (IndexOf(device) >= all.size()) return -1;
  const TConverter& c = all[IndexOf(device)];
  CopyText(manufacturer, mnfLen, "ELV");
  CopyText(description, descLen, c.Description);
  CopyText(serial, serialLen, c.Serial);
  return 0;
}

int ftdi_usb_open_dev(ftdi_context* c, libusb_device* device) {
  const std::vector<TConverter> all = Converters();
  const std::string serial = IndexOf(device) < all.size() ? all[IndexOf(device)].Serial : "";
  FAKE_LOG("ftdi_usb_open_dev", serial.c_str());
  const int answer = int(fake::FakeAnswer("ftdi_usb_open_dev", 0));
  if (answer == 0) Opened()[c] = serial;
  return answer;
}

int ftdi_usb_close(ftdi_context* c) {
  FAKE_LOG("ftdi_usb_close", SerialOf(c));
  const bool gone = Gone(c);
  Opened().erase(c);
  return gone ? -1 : 0;  // the interface could not be released
}

int ftdi_set_baudrate(ftdi_context* c, int baud) {
  FAKE_LOG("ftdi_set_baudrate", SerialOf(c), baud);
  return Gone(c) ? -2 : 0;
}

int ftdi_set_line_property(ftdi_context* c, ftdi_bits_type bits, ftdi_stopbits_type stop,
                           ftdi_parity_type parity) {
  FAKE_LOG("ftdi_set_line_property", SerialOf(c), int(bits), int(stop), int(parity));
  return Gone(c) ? -1 : 0;
}

int ftdi_setflowctrl(ftdi_context* c, int mode) {
  FAKE_LOG("ftdi_setflowctrl", SerialOf(c), mode);
  return Gone(c) ? -1 : 0;
}

int ftdi_set_event_char(ftdi_context* c, unsigned char ch, unsigned char on) {
  FAKE_LOG("ftdi_set_event_char", SerialOf(c), int(ch), int(on));
  return Gone(c) ? -1 : 0;
}

int ftdi_set_error_char(ftdi_context* c, unsigned char ch, unsigned char on) {
  FAKE_LOG("ftdi_set_error_char", SerialOf(c), int(ch), int(on));
  return Gone(c) ? -1 : 0;
}

int ftdi_set_latency_timer(ftdi_context* c, unsigned char ms) {
  FAKE_LOG("ftdi_set_latency_timer", SerialOf(c), int(ms));
  return Gone(c) ? -2 : 0;
}

int ftdi_tciflush(ftdi_context* c) {
  FAKE_LOG("ftdi_tciflush", SerialOf(c));
  if (Gone(c)) return -1;
  Arrive(c);
  if (Opened().count(c)) fake::Script<std::string>().erase(std::string("ftdi_read:") + SerialOf(c));
  return 0;
}

int ftdi_tcoflush(ftdi_context* c) {
  FAKE_LOG("ftdi_tcoflush", SerialOf(c));
  return Gone(c) ? -1 : 0;
}

int ftdi_write_data(ftdi_context* c, const unsigned char* data, int size) {
  const std::string bytes = fake::HexBytes(data, size_t(size));
  FAKE_LOG("ftdi_write_data", SerialOf(c), bytes.c_str());
  if (!Opened().count(c)) return -666;
  if (Gone(c)) return -1;
  if (Stalled(SerialOf(c))) {
    if (c->usb_write_timeout <= 0) {
      std::fprintf(stderr,
                   "fake ftdi: a write without a time-out to the stalled converter %s "
                   "would never return\n",
                   SerialOf(c));
      std::abort();
    }
    LogTimeout(c, c->usb_write_timeout);
    return -1;
  }
  Arrive(c);
  Answer(SerialOf(c), bytes);
  return size;
}

int ftdi_read_data(ftdi_context* c, unsigned char* data, int size) {
  auto it = Opened().find(c);
  if (it == Opened().end()) return -666;
  if (Gone(c)) return LIBUSB_ERROR_NO_DEVICE;
  if (Stalled(it->second)) {
    LogTimeout(c, c->usb_read_timeout);
    return LIBUSB_ERROR_TIMEOUT;
  }
  Arrive(c);
  return fake::ReadScriptedBytes("ftdi_read:" + it->second, data, size_t(std::max(size, 0)));
}

}  // extern "C"

KAL_FAKE_CONTROL_EXPORTS
