/*
 * Registers the device classes of the port-I/O, USB and HID drivers and declares which of their
 * port classes keep the stock value hooks. Device classes go through KAL_REGISTER_DEVICE and port
 * classes through DeclareStockValueHooks, each named once. The port-card family is split into its
 * own helper, and one inner block brings several driver namespaces into scope only for its own
 * registrations. The joystick list hook is assigned after the joystick and gamepad classes are
 * registered.
 */
#include "drivers/ports_hid/register_ports_hid.h"

#include "drivers/ports_hid/ad_usb.h"
#include "drivers/ports_hid/ch341a.h"
#include "drivers/ports_hid/clocked_port.h"
#include "drivers/ports_hid/compulab_usb.h"
#include "drivers/ports_hid/dlp_io8.h"
#include "drivers/ports_hid/easybus.h"
#include "drivers/ports_hid/elv_ada.h"
#include "drivers/ports_hid/elv_lpt.h"
#include "drivers/ports_hid/elv_pio32.h"
#include "drivers/ports_hid/elv_usb.h"
#include "drivers/ports_hid/freq_counter_module.h"
#include "drivers/ports_hid/hid/hid_dmm.h"
#include "drivers/ports_hid/joystick.h"
#include "drivers/ports_hid/k8061.h"
#include "drivers/ports_hid/kolter_ad12lc.h"
#include "drivers/ports_hid/kolter_adgvt.h"
#include "drivers/ports_hid/kolter_analog.h"
#include "drivers/ports_hid/kolter_counter.h"
#include "drivers/ports_hid/kolter_dac.h"
#include "drivers/ports_hid/kolter_digital.h"
#include "drivers/ports_hid/kolter_opto3.h"
#include "drivers/ports_hid/lpt.h"
#include "drivers/ports_hid/pmd_31xx.h"
#include "drivers/ports_hid/ppi_8255.h"
#include "drivers/ports_hid/printer_relay.h"
#include "drivers/ports_hid/rf_receivers.h"
#include "drivers/ports_hid/serai_usb.h"
#include "drivers/ports_hid/usb_drav.h"
#include "drivers/ports_hid/usb_relay.h"
#include "io/connections_dialog.h"
#include "drivers/ports_hid/open_layers.h"

namespace {

// The Kolter and ELV cards at an I/O base address; each of their ports keeps the stock value
// hooks. Two of the modules have port classes of the same names.
void RegisterPortCardClasses() {
  using elv_ada16_2::TADA162;
  using elv_ada8::TADA8;
  using elv_pio32::TPIO32;
  using kolter_ad12lc::TAD12LC;
  using kolter_adgvt::TADGVT;
  using kolter_analog::TPCIAnalogkarte;
  using kolter_counter::TCounter1;
  using kolter_dac::TDAC4;
  using kolter_dac::TDAC416;
  using kolter_digital::TPCIDigitalkarte;
  using kolter_opto3::TOpto3;
  // The device classes are reached through the using-declarations above, because each name is
  // unique among these modules.
  KAL_REGISTER_DEVICE(TPCIDigitalkarte);
  KAL_REGISTER_DEVICE(TPCIAnalogkarte);
  KAL_REGISTER_DEVICE(TCounter1);
  KAL_REGISTER_DEVICE(TDAC416);
  KAL_REGISTER_DEVICE(TDAC4);
  KAL_REGISTER_DEVICE(TADGVT);
  KAL_REGISTER_DEVICE(TAD12LC);
  KAL_REGISTER_DEVICE(TOpto3);
  KAL_REGISTER_DEVICE(TADA162);
  KAL_REGISTER_DEVICE(TADA8);
  KAL_REGISTER_DEVICE(TPIO32);
  // Port classes stay fully qualified because kolter_analog and kolter_dac both define TDAOutPort
  // and TDigitalOutPort, and a using-declaration for both would collide.
  DeclareStockValueHooks<kolter_digital::TRel8Port>();
  DeclareStockValueHooks<kolter_digital::TRel16Port>();
  DeclareStockValueHooks<kolter_digital::TTTL16OutPort>();
  DeclareStockValueHooks<kolter_digital::TOpto16OutPort>();
  DeclareStockValueHooks<kolter_digital::TTTL16InPort>();
  DeclareStockValueHooks<kolter_digital::TOpto16InPort>();
  DeclareStockValueHooks<kolter_analog::TADInPort>();
  DeclareStockValueHooks<kolter_analog::TDAOutPort>();
  DeclareStockValueHooks<kolter_analog::TDigitalOutPort>();
  DeclareStockValueHooks<kolter_analog::TDigitalInPort>();
  DeclareStockValueHooks<kolter_counter::TCounter1CounterPort>();
  DeclareStockValueHooks<kolter_counter::TCounter1DigitalPort>();
  DeclareStockValueHooks<kolter_dac::TDAOutPort>();
  DeclareStockValueHooks<kolter_dac::TDigitalOutPort>();
  DeclareStockValueHooks<kolter_dac::TDAC4AOutPort>();
  DeclareStockValueHooks<kolter_adgvt::TADGVTAInPort>();
  DeclareStockValueHooks<kolter_ad12lc::TAD12AInPort>();
  DeclareStockValueHooks<kolter_ad12lc::TAD12DigitalPort>();
  DeclareStockValueHooks<kolter_opto3::TOpto3DOutPort>();
  DeclareStockValueHooks<kolter_opto3::TOpto3DInPort>();
  // The ELV ports follow the same pattern: each card's analogue or digital input and output port
  // classes are declared separately.
  DeclareStockValueHooks<elv_ada16_2::TADA162AOutPort>();
  DeclareStockValueHooks<elv_ada16_2::TADA162AInPort>();
  DeclareStockValueHooks<elv_ada8::TADA8AOutPort>();
  DeclareStockValueHooks<elv_ada8::TADA8AInPort>();
  DeclareStockValueHooks<elv_pio32::TPIO32DOutPort>();
  DeclareStockValueHooks<elv_pio32::TPIO32DInPort>();
}

}  // namespace

void RegisterPortsHidClasses() {
  // The printer-port interface and its relay and frequency devices come first, ahead of the
  // port-card helper.
  KAL_REGISTER_DEVICE(TLPTInterface);
  KAL_REGISTER_DEVICE(TTezmelRelais);
  // Its ports keep the stock value hooks, so the hardware component moves their values itself.
  DeclareStockValueHooks<TLPTInterfaceDOutPort>();
  DeclareStockValueHooks<TLPTInterfaceDInPort>();
  // Further devices of this group follow, declared by type only, with no port hooks listed here.
  KAL_REGISTER_DEVICE(TTezmelFreq);
  KAL_REGISTER_DEVICE(TDLP_IO8);
  KAL_REGISTER_DEVICE(TELV_SLA1);
  KAL_REGISTER_DEVICE(TIR365RF);
  // All port-card devices and their port hooks are registered at this point in the sequence.
  RegisterPortCardClasses();
  KAL_REGISTER_DEVICE(TVoltcraft_AD_USB4);
  KAL_REGISTER_DEVICE(TVoltcraft_AD_USB3);
  {
    using namespace ppi8255;
    using namespace clocked_port;
    using namespace printer_relay;
    using namespace elv_lpt;
    // The using-directives are confined to this block, so names from these four namespaces cannot
    // clash with the unqualified device names outside it.
    KAL_REGISTER_DEVICE(T8255Interface);
    KAL_REGISTER_DEVICE(TrPort);
    KAL_REGISTER_DEVICE(TwPort);
    KAL_REGISTER_DEVICE(TrPort16);
    KAL_REGISTER_DEVICE(TwPort16);
    KAL_REGISTER_DEVICE(TRelaiskarte);
    KAL_REGISTER_DEVICE(TCSI7001);
    KAL_REGISTER_DEVICE(TELVAnalyser);
    // TClockedPortData is the one port class declared for the four clocked-port devices registered
    // just above.
    DeclareStockValueHooks<TClockedPortData>();
    DeclareStockValueHooks<TRelaiskarteOutPort>();
    DeclareStockValueHooks<TCSI7001DOutPort>();
    DeclareStockValueHooks<TCSI7001DInPort>();
    DeclareStockValueHooks<TELVAnalyserDOutPort>();
    DeclareStockValueHooks<TELVAnalyserDInPort>();
    // The four 8255 groups are distinct instantiations of one template, so each alias is declared
    // on its own.
    DeclareStockValueHooks<T8255PortA>();
    DeclareStockValueHooks<T8255PortB>();
    DeclareStockValueHooks<T8255PortCL>();
    DeclareStockValueHooks<T8255PortCH>();
  }
  KAL_REGISTER_DEVICE(TUSBDRAV);
  KAL_REGISTER_DEVICE(TCH341A);
  KAL_REGISTER_DEVICE(TEasyBus);
  KAL_REGISTER_DEVICE(TK8061);
  KAL_REGISTER_DEVICE(TPMD_31xx);  // the Universal Library's unloader comes with usb_daq
  KAL_REGISTER_DEVICE(THID_DMM);
  KAL_REGISTER_DEVICE(TUAD8);
  KAL_REGISTER_DEVICE(TUDA7);
  KAL_REGISTER_DEVICE(TUIO88);
  KAL_REGISTER_DEVICE(TJoystick);
  KAL_REGISTER_DEVICE(TGamePad);
  // JoystickNumbers is assigned to the hardware list hook right after the joystick classes are
  // registered.
  HardwareListHooks.Joysticks = JoystickNumbers;
  KAL_REGISTER_DEVICE(TSerai812_USB);
  KAL_REGISTER_DEVICE(TCompulab_USB);
  KAL_REGISTER_DEVICE(TOpenLayer_CT);  // the Open Layers library is never freed
  // The remaining four devices of this library follow without a note, each registered as a
  // separate class.
  KAL_REGISTER_DEVICE(TOpenLayer_DIN);
  KAL_REGISTER_DEVICE(TOpenLayer_DOUT);
  KAL_REGISTER_DEVICE(TOpenLayer_DA);
  KAL_REGISTER_DEVICE(TOpenLayer_AD);
}
