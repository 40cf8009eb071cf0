#pragma once
// What the controls' property setters share: a value is taken only when it is valid and differs
// from the field's, and the setter then repaints or rebuilds what depends on it.

// Takes `value` into `field` when valid and different; true when the field changed.
template <class T>
bool Store(T& field, T value, bool valid = true) {
  if (value == field || !valid) return false;
  field = value;
  return true;
}
