/* An example user library for the "DLL import" component: the running mean and maximum of
 * input "X" since the last rising edge of input "RST", and the number of values taken.
 *
 * The normal build puts it into the program folder as libuser_example.so; by hand:
 *   gcc -shared -fPIC -O2 -I<program folder> -o libuser_example.so user_library.c
 *
 * It uses the double family (the functions prefixed "C"). Its state lives in the user array,
 * which the component keeps with the project: user[0] sum, user[1] count, user[2] maximum,
 * user[3] the previous level of RST.
 */
#include <string.h>

#include "kalvoran_user_dll.h"

enum { SUM, COUNT, MAXIMUM, PREVIOUS_RST };

uint8_t NumInputs(void) { return 2; }
uint8_t NumOutputs(void) { return 3; }

void GetInputName(int32_t index, char* name) { strcpy(name, index == 0 ? "X" : "RST"); }

void GetOutputName(int32_t index, char* name) {
  static const char* const names[] = {"MEAN", "MAX", "N"};
  strcpy(name, names[index]);
}

static void Reset(double* user) {
  user[SUM] = 0;
  user[COUNT] = 0;
  user[MAXIMUM] = 0;
}

void CSimStart(double* inputs, double* outputs, double* user) {
  (void)inputs;
  (void)outputs;
  Reset(user);
  user[PREVIOUS_RST] = 0;
}

void CCalculate(double* inputs, double* outputs, double* user) {
  const double x = inputs[0];
  const int rst = inputs[1] >= 2.5;
  if (rst && !user[PREVIOUS_RST]) Reset(user);
  user[PREVIOUS_RST] = rst;
  if (user[COUNT] == 0 || x > user[MAXIMUM]) user[MAXIMUM] = x;
  user[SUM] += x;
  user[COUNT] += 1;
  outputs[0] = user[SUM] / user[COUNT];
  outputs[1] = user[MAXIMUM];
  outputs[2] = user[COUNT];
}
