// "phidget20.dll" of the Phidgets devices, from its call table. Handles are pointer-wide, as a
// 64-bit library's handles are pointers: opens hand out handle 7 (or the open's script, which may
// go beyond 32 bits); counts answer from their scripts and succeed unless "<name>.result" says
// otherwise; values come from the integer or double script of their call. A device's own handle
// comes from "<open>.<serial number>", its own values from "<call>.<handle>", when scripted.
#include <cstdint>
#include <string>

#include "tests/fakes/fake_library.h"

namespace {

int32_t Open(const char* name, intptr_t* handle, int32_t remote, int32_t serial) {
  FAKE_LOG(name, remote, serial);
  if (handle) *handle = intptr_t(fake::FakeAnswer(fake::OwnKey(name, serial), 7));
  return 0;
}
int32_t Plain(const char* name, intptr_t handle) {
  FAKE_LOG(name, handle);
  return 0;
}
int32_t Count(const char* name, intptr_t handle, int32_t* count) {
  FAKE_LOG(name, handle);
  fake::FakeOut(name, count);
  return int32_t(fake::FakeAnswer(std::string(name) + ".result", 0));
}
template <class T>
int32_t ValueAt(const char* name, intptr_t handle, int32_t index, T* value) {
  FAKE_LOG(name, handle, index);
  fake::FakeOut(fake::OwnKey(name, handle), value);
  return 0;
}

}  // namespace

#define PHIDGET_OPEN(name)                                                    \
  extern "C" int32_t name(intptr_t* handle, int32_t remote, int32_t serial) { \
    return Open(#name, handle, remote, serial);                               \
  }
#define PHIDGET_PLAIN(name) \
  extern "C" int32_t name(intptr_t handle) { return Plain(#name, handle); }
#define PHIDGET_COUNT(name) \
  extern "C" int32_t name(intptr_t handle, int32_t* count) { return Count(#name, handle, count); }
#define PHIDGET_AT(name, T)                                           \
  extern "C" int32_t name(intptr_t handle, int32_t index, T* value) { \
    return ValueAt(#name, handle, index, value);                      \
  }

PHIDGET_OPEN(CPhidgetInterfaceKit_open)
PHIDGET_OPEN(CPhidgetAccelerometer_open)
PHIDGET_OPEN(CPhidgetTemperatureSensor_open)
PHIDGET_OPEN(CPhidgetRFID_open)
PHIDGET_OPEN(CPhidgetServo_open)
PHIDGET_OPEN(CPhidgetEncoder_open)
PHIDGET_PLAIN(CPhidgetInterfaceKit_close)
PHIDGET_PLAIN(CPhidgetInterfaceKit_read)
PHIDGET_PLAIN(CPhidgetAccelerometer_read)
PHIDGET_PLAIN(CPhidgetTemperatureSensor_read)
PHIDGET_PLAIN(CPhidgetRFID_read)
PHIDGET_PLAIN(CPhidgetEncoder_read)
PHIDGET_COUNT(CPhidgetInterfaceKit_getNumOutputs)
PHIDGET_COUNT(CPhidgetInterfaceKit_getNumInputs)
PHIDGET_COUNT(CPhidgetInterfaceKit_getNumSensors)
PHIDGET_COUNT(CPhidgetTemperatureSensor_getNumTemperatureInputs)
PHIDGET_COUNT(CPhidgetAccelerometer_getNumAxis)
PHIDGET_AT(CPhidgetInterfaceKit_getInputState, int32_t)
PHIDGET_AT(CPhidgetInterfaceKit_getOutputState, int32_t)
PHIDGET_AT(CPhidgetInterfaceKit_getSensorValue, int32_t)
PHIDGET_AT(CPhidgetInterfaceKit_getSensorRawValue, int32_t)
PHIDGET_AT(CPhidgetTemperatureSensor_getTemperature, double)
PHIDGET_AT(CPhidgetAccelerometer_getAcceleration, double)
PHIDGET_AT(CPhidgetServo_getMotorPosition, double)
PHIDGET_AT(CPhidgetEncoder_getEncoderPosition, int32_t)

extern "C" int32_t CPhidgetInterfaceKit_setOutputState(intptr_t handle, int32_t index,
                                                       int32_t state) {
  return fake::Logged("CPhidgetInterfaceKit_setOutputState", handle, index, state);
}
extern "C" int32_t CPhidgetServo_setMotorPosition(intptr_t handle, int32_t index,
                                                  double position) {
  return fake::Logged("CPhidgetServo_setMotorPosition", handle, index, position);
}

KAL_FAKE_CONTROL_EXPORTS
