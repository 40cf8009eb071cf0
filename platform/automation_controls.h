#pragma once
// The makers' controls the device drivers call, one interface each. Members carry the names
// the controls publish where they have one, else the name of what the caller uses them for;
// the comment gives the dispatch identifier and the argument types of the automation call
// (i16, i32: 16- and 32-bit integers, bool16: 16-bit Boolean, single, double: floats; & by
// reference). Every member may raise EAutomationError.
#include <QString>
#include <QUuid>
#include <cstdint>

#include "platform/automation.h"

// LabJack U12 control.
inline const QUuid kLabJackU12Class{QStringLiteral("{E46BCC05-8469-11D5-B00B-00008654A834}")};
class ILabJackU12 : public IAutomationObject {
 public:
  // 1: i32& localID, i32 0, i32& stateIO, i32 0, i32 LED, i32 channel count, i32 channel
  // code, i32 gain code, i32 0, i32& over-voltage, single& v1 .. v4.
  virtual int32_t AISample(int32_t& localID, int32_t demo, int32_t& stateIO, int32_t updateIO,
                           int32_t ledOn, int32_t numChannels, int32_t channels, int32_t gains,
                           int32_t disableCal, int32_t& overVoltage, float& v1, float& v2,
                           float& v3, float& v4) = 0;
  // 2: i32 a, b, c, d -> i32 code of four channel numbers or range indices.
  virtual int32_t BuildCode(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
  // 6: i32& localID, i32 0, i32 D directions, i32 IO directions, i32& D states, i32& IO states,
  // i32 1, i32 reset, double& count, single AO0, single AO1.
  virtual int32_t AOUpdate(int32_t& localID, int32_t demo, int32_t trisD, int32_t trisIO,
                           int32_t& stateD, int32_t& stateIO, int32_t updateDigital,
                           int32_t resetCounter, double& count, float ao0, float ao1) = 0;
};

// BMC LIBADX control (LibadX devices and the iM-AD25a).
inline const QUuid kLibadxClass{QStringLiteral("{85D570E9-3167-46DC-B6DE-116150A92B8D}")};
class ILibadx : public IAutomationObject {
 public:
  virtual bool Open(const QString& device) = 0;                       // 1: wide string
  virtual void Close() = 0;                                           // 2
  virtual float AnalogIn(int32_t index, int32_t range) = 0;           // 15: read [i32, i32]
  virtual void AnalogOut(int32_t index, int32_t range, float v) = 0;  // 16: write [i32, i32] single
  virtual int32_t DigitalIn(int32_t index) = 0;                       // 17: read [i32]
  virtual void DigitalOut(int32_t index, int32_t v) = 0;              // 18: write [i32] i32
  virtual bool DigitalInLine(int32_t index, int32_t line) = 0;        // 19: read [i32, i32]
  virtual void DigitalOutLine(int32_t index, int32_t line, bool v) = 0;  // 20: write bool16
  virtual void DigitalDirection(int32_t index, int32_t v) = 0;           // 21: write [i32] i32
};

// BMC meMADDA and meMADfo controls: the same members under two classes.
inline const QUuid kMemAddaClass{QStringLiteral("{5653F80C-009B-11D4-831F-00105A3831C1}")};
inline const QUuid kMemAdfoClass{QStringLiteral("{119E24F6-A019-11D4-83B3-00105A3831C1}")};
class IMemAdda : public IAutomationObject {
 public:
  virtual void SetCardId(int32_t card) = 0;                 // 1: i32 property write
  virtual void SetDisableErrors(bool disable) = 0;          // 5: bool16 property write
  virtual void Service() = 0;                               // 8: no arguments
  virtual float AnalogIn(int32_t channel) = 0;              // 9: read [i32]
  virtual void AnalogOut(int32_t channel, float v) = 0;     // 10: write [i32] single
  virtual void DigitalOut(int16_t port, int32_t mask) = 0;  // 14: write [i16] i32
  virtual int32_t DigitalIn(int16_t port) = 0;              // 16: read [i16]
};

// BMC meMPIO control.
inline const QUuid kMemPioClass{QStringLiteral("{EF954698-F5A8-11D3-8314-00105A3831C1}")};
class IMemPio : public IAutomationObject {
 public:
  virtual void SetCardId(int32_t card) = 0;  // 3: i32 property write
  // 5 .. 8: DirPort1, DirPort2, DirPort3L, DirPort3H (group 0 .. 3), enumeration 0 in, 1 out.
  virtual void SetDirPort(int32_t group, int32_t direction) = 0;
  virtual void SetDisableErrors(bool disable) = 0;          // 9: bool16 property write
  virtual void DigitalOut(int16_t port, int32_t mask) = 0;  // 14: write [i16] i32
  virtual void Service() = 0;                               // 15: no arguments
  virtual int32_t DigitalIn(int16_t port) = 0;              // 17: read [i16]
};

// BMC PC20 control (PC16 and PC20 cards).
inline const QUuid kPC20Class{QStringLiteral("{E827D883-C8F2-11CF-BC1A-0080489D4CB5}")};
class IPC20 : public IAutomationObject {
 public:
  virtual void SetCardId(int32_t card) = 0;  // 2: i32 property write
  // 6 .. 9: Dir_Pin01to08 .. Dir_Pin25to32 (group 0 .. 3), enumeration 0 in, 1 out.
  virtual void SetDirPins(int32_t group, int32_t direction) = 0;
  virtual void SetAnalogInRange(int32_t range) = 0;       // 10: enumeration write
  virtual double AnalogIn(int16_t channel) = 0;           // 3: read [i16]
  virtual void AnalogOut(int16_t channel, double v) = 0;  // 4: write [i16] double
  virtual int32_t DigitalIn(int16_t line) = 0;            // 5: read [i16]
  virtual void DigitalOut(int16_t line, int32_t v) = 0;   // 5: write [i16] i32
};

// Voltcraft AD-USB 4 and AD-USB 3 controls: one shape, other dispatch identifiers
// (AD-USB 4 / AD-USB 3).
inline const QUuid kAdUsb4Class{QStringLiteral("{A65DC4E4-C4EE-11D3-B92D-F8F51A18FC47}")};
inline const QUuid kAdUsb3Class{QStringLiteral("{3FA65AAD-3DF5-4D30-8FA7-799205B01C91}")};
class IAdUsb : public IAutomationObject {
 public:
  virtual bool Open(int16_t module) = 0;                       // 1 / 1: i16
  virtual double Analog(int16_t module, int16_t channel) = 0;  // 10 / 13: read [i16, i16]
  virtual void SetAnalog(int16_t module, int16_t channel, double v) = 0;  // 10 / 13: write double
  virtual int16_t Digital(int16_t module) = 0;                            // 8 / 14: read [i16]
  virtual void SetDigital(int16_t module, int16_t v) = 0;                 // 8 / 14: write [i16] i16
  virtual void Close() = 0;                                               // - / 12 (AD-USB 3 only)
};
