#pragma once
// What several running devices share through a maker's library (a device number the library
// opens, the library's open of all its boards): opened by its first user and closed by its last,
// so that a device stopped during a run leaves the others' share alone.
#include <map>
#include <optional>
#include <utility>

template <class TKey>
class TRunShare {
 public:
  // One device's part, from its start to its stop: it leaves exactly the key it joined, whatever
  // the device's settings became meanwhile.
  class THold {
   public:
    // Joins key at a start; true when no other device holds it: the caller opens it.
    bool Join(TRunShare& share, const TKey& key) {
      FShare = &share;
      FKey = key;
      return share.FUsers[key]++ == 0;
    }
    // Leaves what it joined; close(key) when it was the last user. Nothing when it holds none.
    template <class TClose>
    void Leave(TClose close) {
      if (!FKey) return;
      const TKey key = *std::exchange(FKey, std::nullopt);
      auto it = FShare->FUsers.find(key);
      if (it == FShare->FUsers.end() || --it->second > 0) return;
      FShare->FUsers.erase(it);
      close(key);
    }

   private:
    TRunShare* FShare = nullptr;
    std::optional<TKey> FKey;
  };

  // Whether a running device holds key.
  bool Held(const TKey& key) const { return FUsers.count(key) > 0; }

 private:
  std::map<TKey, int> FUsers;
};
