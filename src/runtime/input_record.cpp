// The input record: its layout, written from the state and read back with every field
// checked, since a recording file comes from outside the runner.
#include "runtime/input_record.h"

#include "runtime/input.h"

#include <cstring>

namespace {

// Field offsets in the record.
enum : size_t {
    // Byte offsets, each one the previous field's offset plus its size. The typed string starts at
    // 2 and takes 1,025 two-byte units, so the next field starts at 2 + 2050 = 2052.
    kLastChar = 0,
    kString = 2,
    kLastKey = 2052,
    kCurrentKey = 2056,
    kKeyDown = 2060,
    kKeyReleased = 2316,
    kKeyPressed = 2572,
    // Four bytes for each pointer device: 2848 - 2828 = 20, so five devices.
    kLastButton = 2828,
    kCurrentButton = 2848,
    // One byte for each button of each device, 5 * 3 = 15, which puts the next block at 2883.
    kButtonDown = 2868,
    kButtonReleased = 2883,
    kButtonPressed = 2898,
    kWheelUp = 2913,
    kWheelDown = 2918,
    kReserved = 2923,
    kMouseX = 2931,
    kMouseY = 2935,
};
// This ties only the last field to the record size. Offsets in the middle have to be kept in step
// by hand when a field changes.
static_assert(kMouseY + 4 == kInputRecordSize, "the record is 2,939 bytes");

constexpr size_t kButtonFlags = kPointerDevices * kMouseButtons;

// Written byte by byte, low byte first, so the result depends on neither the host's byte order nor
// alignment; several fields sit at odd offsets.
void Put16(unsigned char* at, uint16_t v)
{
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char* at, int32_t value)
{
    // Shifting the unsigned form keeps negative coordinates well defined: -1 becomes four 0xFF
    // bytes, and Get32 turns them back into -1.
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint16_t Get16(const unsigned char* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

int32_t Get32(const unsigned char* at)
{
    uint32_t v = 0;
    // Runs from the high byte down, so at[0] ends lowest: bytes 4, 1, 0, 0 give 260.
    for (int i = 3; i >= 0; --i) v = v << 8 | at[i];
    return static_cast<int32_t>(v);
}

bool Flags(const unsigned char* at, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (at[i] > 1) return false;
    return true;
}

bool Codes(const unsigned char* at, int count, int32_t highest)
{
    for (int i = 0; i < count; ++i) {
        const int32_t v = Get32(at + 4 * i);
        // A stored value with its top bit set reads back negative, so both ends need the test.
        if (v < 0 || v > highest) return false;
    }
    return true;
}

// What is wrong with the record, or null when it is sound.
const char* Fault(const unsigned char* r)
{
    bool terminated = false;
    // The bound is inclusive: a full string of 1,024 units has its zero in the last slot.
    for (int i = 0; i <= kTypedCharacters && !terminated; ++i) terminated = Get16(r + kString + 2 * i) == 0;
    if (!terminated) return "the typed string has no end";
    // The last and current key lie next to each other, so one call covers both; the button and
    // flag checks below span adjacent fields in the same way.
    if (!Codes(r + kLastKey, 2, kKeyCodes - 1)) return "a key code outside 0-255";
    if (!Codes(r + kLastButton, 2 * kPointerDevices, kMouseButtons)) return "a mouse button outside 0-3";
    // The second run is 3 * 15 + 2 * 5 = 55 bytes, from 2868 up to the reserved bytes at 2923.
    // Reserved bytes, the last character and the mouse position are not checked.
    if (!Flags(r + kKeyDown, 3 * kKeyCodes) || !Flags(r + kButtonDown, 3 * kButtonFlags + 2 * kPointerDevices))
        return "a flag that is neither 0 nor 1";
    return nullptr;
}

}  // namespace

void IO_EncodeRecord(const InputState& s, unsigned char (&r)[kInputRecordSize])
{
    std::memset(r, 0, sizeof r);
    Put16(r + kLastChar, s.lastChar);
    for (int i = 0; i <= kTypedCharacters; ++i) Put16(r + kString + 2 * i, s.inputString[i]);
    Put32(r + kLastKey, s.lastKey);
    Put32(r + kCurrentKey, s.currentKey);
    std::memcpy(r + kKeyDown, s.keyDown, kKeyCodes);
    std::memcpy(r + kKeyReleased, s.keyReleased, kKeyCodes);
    std::memcpy(r + kKeyPressed, s.keyPressed, kKeyCodes);
    for (int d = 0; d < kPointerDevices; ++d) {
        Put32(r + kLastButton + 4 * d, s.lastButton[d]);
        Put32(r + kCurrentButton + 4 * d, s.currentButton[d]);
    }
    std::memcpy(r + kButtonDown, s.buttonDown, kButtonFlags);
    std::memcpy(r + kButtonReleased, s.buttonReleased, kButtonFlags);
    std::memcpy(r + kButtonPressed, s.buttonPressed, kButtonFlags);
    std::memcpy(r + kWheelUp, s.wheelUp, kPointerDevices);
    std::memcpy(r + kWheelDown, s.wheelDown, kPointerDevices);
    // kReserved stays zero.
    Put32(r + kMouseX, s.mouseX);
    Put32(r + kMouseY, s.mouseY);
}

bool IO_DecodeRecord(const unsigned char* r, size_t size, InputState& s, const char** why)
{
    // The size is tested first because Fault reads at fixed offsets and would run past a shorter
    // buffer. Nothing is written to the state until both tests pass.
    const char* fault = size != kInputRecordSize ? "a record is 2939 bytes" : Fault(r);
    if (fault != nullptr) {
        if (why != nullptr) *why = fault;
        return false;
    }
    s.lastChar = Get16(r + kLastChar);
    for (int i = 0; i <= kTypedCharacters; ++i) s.inputString[i] = Get16(r + kString + 2 * i);
    // The string ends at its first zero unit, which Fault found.
    int length = 0;
    while (s.inputString[length] != 0) ++length;
    // The count is not stored in the record, so it is derived here. Units after the first zero are
    // copied but not counted.
    s.typedCount = length;
    s.lastKey = Get32(r + kLastKey);
    s.currentKey = Get32(r + kCurrentKey);
    std::memcpy(s.keyDown, r + kKeyDown, kKeyCodes);
    std::memcpy(s.keyReleased, r + kKeyReleased, kKeyCodes);
    std::memcpy(s.keyPressed, r + kKeyPressed, kKeyCodes);
    for (int d = 0; d < kPointerDevices; ++d) {
        s.lastButton[d] = Get32(r + kLastButton + 4 * d);
        s.currentButton[d] = Get32(r + kCurrentButton + 4 * d);
    }
    std::memcpy(s.buttonDown, r + kButtonDown, kButtonFlags);
    std::memcpy(s.buttonReleased, r + kButtonReleased, kButtonFlags);
    std::memcpy(s.buttonPressed, r + kButtonPressed, kButtonFlags);
    std::memcpy(s.wheelUp, r + kWheelUp, kPointerDevices);
    std::memcpy(s.wheelDown, r + kWheelDown, kPointerDevices);
    s.mouseX = Get32(r + kMouseX);
    s.mouseY = Get32(r + kMouseY);
    return true;
}
