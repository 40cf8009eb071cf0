#pragma once
// The Velleman USB experiment boards: a board is chosen by its address 0..MaxAddress and
// reached through the maker's library, opened at the start of a run and closed at its end. The
// library's close is for all its boards: the last board of a kind that stops closes it, so a
// board stopped during a run leaves the others running. Without the library the board stays
// stopped for the run; the next start tries again.
#include <QString>

#include "core/language.h"
#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"
#include "drivers/run_share.h"
#include "platform/dynlib.h"

template <const TDeviceLabels& Labels, int MaxAddress>
class TVellemanBoard : public TNumberedDevice<TLabelled<TDeviceKeyInterface, Labels>> {
 public:
  void SimStart() override {
    if (!Library().Load()) return;
    OpenBoard(FOpen.Join(OpenBoards(), 0));
    this->PropagateBaseAddress();
    TDeviceKeyInterface::SimStart();
  }
  void SimStop() override {
    TDeviceKeyInterface::SimStop();
    FOpen.Leave([this](int) {
      if (Library().Loaded()) CloseBoard();
    });
  }
  uint16_t HighestBaseAddress() const override { return MaxAddress; }

 protected:
  virtual TVendorLibrary& Library() = 0;
  // Called with the library loaded; first when no other board of the kind is open.
  virtual void OpenBoard(bool first) = 0;
  // Called when the last open board of the kind stops.
  virtual void CloseBoard() = 0;

  void AddRows(TPropScrollbox& props) override {
    props.AddSpinProp(
        Translate(QStringLiteral("Adresse")) + QStringLiteral(" [0..%1]").arg(MaxAddress),
        this->BaseAddressValue, 50, MaxAddress, 0);
  }

 private:
  // The running boards of the kind.
  static TRunShare<int>& OpenBoards() {
    static TRunShare<int> boards;
    return boards;
  }
  typename TRunShare<int>::THold FOpen;
};
