#pragma once
// Stand-ins for the modules that only a Windows kernel driver reaches: the SERAI 8/12 USB's
// EZ-USB controller as an 8051 memory image with a log of what the device did to it, and the
// CompuLAB USB as scripted status blocks with a log of the outputs and selections. Install()
// makes the module the backend for one index, InstallAt() several modules each at its index;
// the link the device opens forwards to its module, which counts the links closed.
#include <QByteArray>
#include <QStringList>
#include <array>
#include <deque>
#include <utility>
#include <vector>

#include "drivers/ports_hid/compulab_usb.h"
#include "drivers/ports_hid/serai_usb.h"

// n as `digits` upper-case hexadecimal digits.
inline QString HexText(uint32_t n, int digits) {
  return QStringLiteral("%1").arg(n, digits, 16, QLatin1Char('0')).toUpper();
}

class TEzUsbModel {
 public:
  std::array<uint8_t, 0x10000> Memory{};
  QByteArray Downloaded;
  QStringList Log;  // "write 7F92 01", "download 250", "read 0200 16"

  // The device opens index `index`; others do not open. Opened lists every index asked for.
  void Install(int32_t index) { InstallAt({{index, this}}); }
  static void InstallAt(std::vector<std::pair<int32_t, TEzUsbModel*>> modules) {
    EzUsbBackend = [modules](int32_t asked) -> std::unique_ptr<TEzUsbLink> {
      for (const auto& [index, model] : modules) model->Opened << asked;
      for (const auto& [index, model] : modules)
        if (asked == index) return std::make_unique<TLink>(*model);
      return nullptr;
    };
  }
  ~TEzUsbModel() { EzUsbBackend = nullptr; }
  QList<int32_t> Opened;
  int32_t Links = 0, Closed = 0;  // links the device opened and let go

 private:
  struct TLink : TEzUsbLink {
    explicit TLink(TEzUsbModel& model) : M(model) { ++M.Links; }
    ~TLink() override { ++M.Closed; }
    void WriteMemory(uint16_t address, uint8_t byte) override {
      M.Memory[address] = byte;
      M.Log << QStringLiteral("write %1 %2").arg(HexText(address, 4), HexText(byte, 2));
    }
    void ReadMemory(uint16_t address, uint8_t* buffer, int32_t count) override {
      for (int32_t i = 0; i < count; ++i) buffer[i] = M.Memory[uint16_t(address + i)];
      M.Log << QStringLiteral("read %1 %2").arg(HexText(address, 4)).arg(count);
    }
    void Download(const uint8_t* image, int32_t length) override {
      M.Downloaded = QByteArray(reinterpret_cast<const char*>(image), length);
      M.Log << QStringLiteral("download %1").arg(length);
    }
    TEzUsbModel& M;
  };
};

class TCompulabModel {
 public:
  // The status blocks answered in turn; the last one repeats.
  std::deque<std::array<uint8_t, 8>> Blocks{{}};
  QStringList Log;  // "out 05", "select 34 80"

  void Install(int32_t index) { InstallAt({{index, this}}); }
  static void InstallAt(std::vector<std::pair<int32_t, TCompulabModel*>> modules) {
    CompulabUsbBackend = [modules](int32_t asked) -> std::unique_ptr<TCompulabLink> {
      for (const auto& [index, model] : modules)
        if (asked == index) return std::make_unique<TLink>(*model);
      return nullptr;
    };
  }
  ~TCompulabModel() { CompulabUsbBackend = nullptr; }
  int32_t Links = 0, Closed = 0;  // links the device opened and let go

 private:
  struct TLink : TCompulabLink {
    explicit TLink(TCompulabModel& model) : M(model) { ++M.Links; }
    ~TLink() override { ++M.Closed; }
    void Exchange(uint8_t outputs, uint8_t (&status)[8]) override {
      M.Log << QStringLiteral("out ") + HexText(outputs, 2);
      for (size_t i = 0; i < 8; ++i) status[i] = M.Blocks.front()[i];
      if (M.Blocks.size() > 1) M.Blocks.pop_front();
    }
    void WriteRegister(uint8_t reg, uint8_t value) override {
      M.Log << QStringLiteral("select %1 %2").arg(HexText(reg, 2), HexText(value, 2));
    }
    TCompulabModel& M;
  };
};
