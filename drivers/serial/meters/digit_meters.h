#pragma once
// Meters that send digit codes: VC 920/940/960 in the reading window without a request, and the
// MS-1280 (main display, sub display, overrange) asked with "D".
#include "drivers/serial/meters/multimeter.h"

class TVC9x0 : public TSerialMultimeter {
 public:
  void Create() override;
  void SendRequest() override {}
  void ParseFrame() override;
};

class TMetexMS1280 : public TSerialMultimeter {
 public:
  void Create() override;
  void DataReceived() override;
  void ParseFrame() override;
};
