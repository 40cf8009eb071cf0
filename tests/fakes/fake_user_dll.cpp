// User libraries for the "DLL import" tests, one per behaviour, chosen by a macro at build time.
#include <cstring>

#include "components/services/kalvoran_user_dll.h"

namespace {

[[maybe_unused]] void PutShortString(unsigned char* buffer, const char* text) {
  const size_t n = std::strlen(text);
  buffer[0] = static_cast<unsigned char>(n);
  std::memcpy(buffer + 1, text, n);
}

}  // namespace

extern "C" {

#if defined(USER_DLL_UNDERSCORE)
// Only the underscore form of Calculate: out0 = 2 * in0 + in1.
uint8_t NumInputs(void) { return 2; }
uint8_t NumOutputs(void) { return 1; }
void _Calculate(long double* in, long double* out, long double*) { out[0] = 2 * in[0] + in[1]; }

#elif defined(USER_DLL_NAMES)
// Inputs are named by both functions (the C one must win): input 1 by a long C name, input 2
// by a C text without terminator; outputs by the Pascal function only, output 1 with a full
// 255-character name.
uint8_t NumInputs(void) { return 3; }
uint8_t NumOutputs(void) { return 2; }
void InputName(int32_t index, unsigned char* name) {
  PutShortString(name, index == 0 ? "Pascal" : "PascalNameTooLong");
}
void GetInputName(int32_t index, char* name) {
  if (index == 0) std::strcpy(name, "CName");
  if (index == 1) std::strcpy(name, "CNameThatIsLong");
  if (index == 2) std::memset(name, 'Z', KAL_DLL_NAME_SIZE);
}
void OutputName(int32_t index, unsigned char* name) {
  if (index == 0) PutShortString(name, "Top");
  if (index == 1) {
    name[0] = 255;
    std::memset(name + 1, 'Q', 255);
  }
}

#elif defined(USER_DLL_BOUNDS)
// More pins than the arrays hold; every output is written.
uint8_t NumInputs(void) { return 200; }
uint8_t NumOutputs(void) { return 200; }
void CCalculate(double* in, double* out, double*) {
  for (int i = 0; i < KAL_DLL_VALUES; ++i) out[i] = in[i] + i;
}

#elif defined(USER_DLL_TEXTS)
// Output 0 (top): input 0's text reversed, value = its length. Output 1: the whole buffer
// filled without a terminator, value 7.
uint8_t NumInputs(void) { return 1; }
uint8_t NumOutputs(void) { return 2; }
void CalculateEx(long double*, long double* out, long double*, char** texts) {
  const size_t n = std::strlen(texts[0]);
  for (size_t k = 0; k < n / 2; ++k) {
    const char c = texts[0][k];
    texts[0][k] = texts[0][n - 1 - k];
    texts[0][n - 1 - k] = c;
  }
  out[0] = static_cast<long double>(n);
  std::memset(texts[1], 'T', KAL_DLL_TEXT_SIZE);
  out[1] = 7;
}

#elif defined(USER_DLL_LOG)
// Both families log each call in the user array: user[0] counts the calls, user[k] (k >= 1)
// holds code * 1000 + user[100] of call k. Codes: 1 SimStart, 2 Calculate, 3 SimStop,
// 4 Configure, 11 CSimStart, 12 CCalculate, 13 CSimStop, 14 CConfigure.
// Inputs "A" and "B"; outputs: extended out0 = in0 + 1, then double out0 = in0 - 1 (the later
// call wins) and out1 = in1 * 10.
uint8_t NumInputs(void) { return 2; }
uint8_t NumOutputs(void) { return 2; }
void GetInputName(int32_t index, char* name) { std::strcpy(name, index == 0 ? "A" : "B"); }
void GetOutputName(int32_t index, char* name) { std::strcpy(name, index == 0 ? "A-1" : "B*10"); }

static void LogE(long double* user, int code) {
  const int k = static_cast<int>(user[0]) + 1;
  if (k < 100) user[k] = code * 1000 + user[100];
  user[0] = k;
}
static void LogC(double* user, int code) {
  const int k = static_cast<int>(user[0]) + 1;
  if (k < 100) user[k] = code * 1000 + user[100];
  user[0] = k;
}
void SimStart(long double*, long double*, long double* user) { LogE(user, 1); }
void Calculate(long double* in, long double* out, long double* user) {
  out[0] = in[0] + 1;
  LogE(user, 2);
}
void SimStop(long double*, long double*, long double* user) { LogE(user, 3); }
void Configure(long double* user) { LogE(user, 4); }
void CSimStart(double*, double*, double* user) { LogC(user, 11); }
void CCalculate(double* in, double* out, double* user) {
  out[0] = in[0] - 1;
  out[1] = in[1] * 10;
  LogC(user, 12);
}
void CSimStop(double*, double*, double* user) { LogC(user, 13); }
void CConfigure(double* user) { LogC(user, 14); }
#endif
}
