#include "core/object_pool.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "core/component.h"

#include <gtest/gtest.h>

namespace {

class TPoolComponent : public TIOBauteil {
 public:
  void Create() override {
    TIOBauteil::Create();
    SetInputCount(2);
    SetOutputCount(1);
  }
};

// Every block starts on a cache line.
bool LineAligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 64 == 0; }

}  // namespace

TEST(ObjectPool, BlocksAreAlignedDistinctAndReusedBySize) {
  std::set<void*> live;
  std::vector<std::pair<void*, std::size_t>> blocks;
  for (std::size_t size : {1u, 15u, 16u, 17u, 160u, 480u, 4096u, 5000u, 100000u}) {
    void* p = ObjectPool::Allocate(size);
    EXPECT_TRUE(LineAligned(p)) << size;
    EXPECT_TRUE(live.insert(p).second) << "block handed out twice, size " << size;
    std::memset(p, 0xA5, size);  // the whole block is usable
    blocks.emplace_back(p, size);
  }
  for (auto [p, size] : blocks) ObjectPool::Free(p, size);
  // A freed block of a size comes back for the next request of that size.
  void* a = ObjectPool::Allocate(320);
  ObjectPool::Free(a, 320);
#if !defined(__SANITIZE_ADDRESS__)
  void* again = ObjectPool::Allocate(320);
  EXPECT_EQ(again, a);
  ObjectPool::Free(again, 320);
#endif
}

TEST(ObjectPool, PinListsAreRecreatedFreshAndFreedWithTheirComponent) {
  auto owned = std::make_unique<TPoolComponent>();
  owned->Create();
  // Pins are fresh, usable and freed with their list: names and texts survive recreation
  // cycles without leaking or sharing storage.
  TPoolComponent& c = *owned;
  for (int n : {3, 0, 5, 1}) {
    c.SetInputCount(n);
    ASSERT_EQ(c.Inputs.Count(), n);
    for (auto& pin : c.Inputs) {
      EXPECT_EQ(pin.Source, nullptr);
      EXPECT_TRUE(pin.Text().isEmpty());
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&pin) % 32, 0u);
      pin.SetText(QStringLiteral("12,5 and a long enough text to own heap storage"));
    }
  }
}
