// The input recording's reader (-playback FILE): each input becomes a recording file (as
// it is, or as a change to two valid records so that the field checks are reached), which
// is played back step by step until the player stops; every state it reads must stay
// within the input unit's ranges.
#include "fuzz_target.h"
#include "runtime/input.h"
#include "runtime/input_record.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> s_valid;  // two records of a busy state
std::string s_file;            // the recording file every input is written to

void MakeRecords()
{
    InputState busy{};
    const uint16_t typed[] = {'h', 0x20AC, 0};
    std::memcpy(busy.inputString, typed, sizeof typed);
    busy.lastKey = 65;
    busy.currentKey = 255;
    busy.keyDown[65] = busy.keyPressed[255] = 1;
    busy.lastButton[0] = 3;
    busy.buttonDown[0][1] = busy.wheelUp[0] = 1;
    busy.mouseX = -7;
    unsigned char record[kInputRecordSize];
    IO_EncodeRecord(busy, record);
    s_valid.assign(record, record + sizeof record);
    s_valid.insert(s_valid.end(), record, record + sizeof record);
}

void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "recording_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInit();
    MakeRecords();
    char pattern[] = "/tmp/recording_fuzz_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    s_file = pattern;
    g_pIO_RecordFileName = static_cast<char*>(MemoryManager::Alloc(s_file.size() + 1));
    std::memcpy(g_pIO_RecordFileName, s_file.c_str(), s_file.size() + 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * kInputRecordSize) return 0;
    std::vector<uint8_t> bytes;
    if (size >= 5 && data[0] % 2 == 1) {
        // The valid records with the input's bytes written over them at an offset it chooses.
        uint32_t where;
        std::memcpy(&where, data + 1, 4);
        bytes = s_valid;
        const size_t at = where % bytes.size();
        for (size_t i = 5; i < size && at + i - 5 < bytes.size(); ++i) bytes[at + i - 5] = data[i];
    } else {
        bytes.assign(data, data + size);
    }
    FILE* file = std::fopen(s_file.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    g_IO.playback = true;
    IO_Init();
    for (size_t step = 0; step <= bytes.size() / kInputRecordSize + 1; ++step) {
        IO_Start_Step();
        Check(IO_Key_Last_Get() >= 0 && IO_Key_Last_Get() < kKeyCodes, "last key out of range");
        Check(IO_Key_Current_Get() >= 0 && IO_Key_Current_Get() < kKeyCodes, "current key out of range");
        Check(g_IO.typedCount >= 0 && g_IO.typedCount <= kTypedCharacters, "typed count out of range");
        for (int d = 0; d < kPointerDevices; ++d)
            Check(IO_Button_Last_Get(d) >= 0 && IO_Button_Last_Get(d) <= kMouseButtons, "button out of range");
        Check(std::strlen(IO_String_Get()) <= static_cast<size_t>(3 * kTypedCharacters), "typed text too long");
    }
    IO_Quit();
    IO_Reset();
    return 0;
}
