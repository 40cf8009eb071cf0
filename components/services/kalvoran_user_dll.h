/* The interface of a user library for the "DLL import" component.
 *
 * A user library is a shared library exporting some of the functions below with C linkage;
 * each one is optional, and a missing one is simply not called. Names are also found with a
 * leading underscore ("_Calculate").
 *
 * Two families exist side by side: the plain functions pass values as long double, the
 * functions prefixed "C" as double. Every value array holds 101 values (index 0 to 100).
 * Inputs: index i is input pin i, counted from the top. Outputs: index i is output pin i,
 * counted from the top. User: 101 values of the component, saved with the project; index 100
 * holds the component's number at run start, run stop, every cycle and before Configure.
 *
 * The text table of CalculateEx/CCalculateEx holds 101 pointers to buffers of 1001 bytes, each
 * a zero-terminated Windows-1252 text of at most 1000 characters. Before the call buffer i
 * holds the text of input i; after it, buffer i becomes the text of output i.
 *
 * Build on Linux, for example:  gcc -shared -fPIC -O2 -o libMyLibrary.so my_library.c
 * and choose libMyLibrary.so in the component's dialog.
 */
#ifndef KALVORAN_USER_DLL_H
#define KALVORAN_USER_DLL_H

#include <stdint.h>

#define KAL_DLL_VALUES 101    /* values in every array */
#define KAL_DLL_MAX_PINS 101  /* larger pin counts are cut to this */
#define KAL_DLL_TEXT_SIZE 1001
#define KAL_DLL_NAME_SIZE 256
#define KAL_DLL_NAME_LENGTH 10 /* longer pin names are cut */

#ifdef __cplusplus
extern "C" {
#endif

uint8_t NumInputs(void);
uint8_t NumOutputs(void);

/* name[0] is the length, name[1..255] the characters. */
void InputName(int32_t index, unsigned char* name);
void OutputName(int32_t index, unsigned char* name);
/* A zero-terminated text in a buffer of KAL_DLL_NAME_SIZE bytes; wins over InputName/OutputName. */
void GetInputName(int32_t index, char* name);
void GetOutputName(int32_t index, char* name);

void SimStart(long double* inputs, long double* outputs, long double* user);
void SimStop(long double* inputs, long double* outputs, long double* user);
void Calculate(long double* inputs, long double* outputs, long double* user);
void CalculateEx(long double* inputs, long double* outputs, long double* user, char** texts);
void Configure(long double* user);

void CSimStart(double* inputs, double* outputs, double* user);
void CSimStop(double* inputs, double* outputs, double* user);
void CCalculate(double* inputs, double* outputs, double* user);
void CCalculateEx(double* inputs, double* outputs, double* user, char** texts);
void CConfigure(double* user);

#ifdef __cplusplus
}
#endif

#endif
