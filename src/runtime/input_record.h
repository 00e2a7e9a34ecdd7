// One step's input as the recording file stores it: 2,939 little-endian bytes, the files
// being nothing but these records one after the other.
#pragma once

#include <cstddef>
#include <cstdint>

struct InputState;

constexpr size_t kInputRecordSize = 2939;

// Writes the state's record into the buffer.
void IO_EncodeRecord(const InputState& state, unsigned char (&record)[kInputRecordSize]);
// Checks the bytes and, when they are one sound record, reads them into the state and
// returns true. Otherwise the state is left as it was, *why (when given) says what is
// wrong, and false is returned. A sound record keeps keys in 0-255, buttons in 0-3, flags
// at 0 or 1 and a terminated typed string.
bool IO_DecodeRecord(const unsigned char* bytes, size_t size, InputState& state, const char** why = nullptr);
