// Element values of the data structures: how a value is held, copied,
// compared, ordered and written to a stream, and the nested-structure marker.
#pragma once

#include <cstdint>

#include "script/rvalue.h"

class CStream;

// Precision of the value match rule and the value order; 1e-08 at start.
extern double theprec;
void DS_SetPrecision(double p);

// Two bits of a kind word mark a value whose real is the id of a nested
// structure that the container owns: they count only when the low 16 bits
// are 0 and the kind, read unsigned, is at least 0x40000000.
constexpr uint32_t DS_NESTED_MAP = 0x80000000u;
constexpr uint32_t DS_NESTED_LIST = 0x40000000u;

enum class eDsNested { None, Map, List };
eDsNested DS_NestedKind(int kind);
// The nested id (the real truncated toward zero); -1 when it lies outside int range.
int DS_NestedId(const RValue& value);

// Copy into a slot: releases what the slot holds, then copies the value with
// its kind word whole (the text is shared, as script values share texts).
void DS_CopyValue(RValue& slot, const RValue& source);
// The same with a text of its own: for values that cross threads, whose
// texts must not share a reference count with anything outside the lock.
void DS_CopyValueFresh(RValue& slot, const RValue& source);
// Releases the slot's text and makes it real 0.
void DS_FreeValue(RValue& slot);
// Moves the source into the slot (releasing what the slot held); the source
// is left real 0.
void DS_MoveValue(RValue& slot, RValue& source);
// Swaps two slots whole.
void DS_SwapValues(RValue& a, RValue& b);

// The value match rule: reals match when their single-precision difference is
// below theprec, strings when both texts are present and equal; nothing else.
bool DS_ValuesMatch(const RValue& a, const RValue& b);
// The value order: -1, 0 or 1 for A less, equal or greater than B. Pairs that
// it does not rank (mixed kinds, an absent text, a nested marker) give 1.
int DS_CompareValues(const RValue& a, const RValue& b);

// The stream form of one value: int32 kind, double real (0 for a string),
// int32 text length and the text bytes (none for a real). An absent or empty
// text has length 0 and reads back as an absent text.
void WriteValue(CStream& stream, const RValue& value);
void ReadValue(RValue& value, CStream& stream);
