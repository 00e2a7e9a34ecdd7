// Header checks of sound data: the sizes that RIFF chunks, AU headers and Ogg pages
// claim, against what the data holds.
#include "audio/sound_image.h"

#include <algorithm>
#include <cinttypes>

namespace {

uint32_t LittleWord(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint32_t BigWord(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

bool Refuse(std::string* why, const char* what, uint64_t claimed, uint64_t held)
{
    if (why) {
        char text[160];
        std::snprintf(text, sizeof text, "%s claims %" PRIu64 " bytes but %" PRIu64 " remain", what, claimed, held);
        *why = text;
    }
    return false;
}

bool CheckRiff(const uint8_t* data, uint32_t size, std::string* why)
{
    if (size < 12) return Refuse(why, "the RIFF header", 12, size);
    const uint32_t riff = LittleWord(data + 4);
    if (uint64_t(riff) > size - 8) return Refuse(why, "the RIFF header", riff, size - 8);
    // The chunks, each a tag, a size and the data padded to an even length.
    uint64_t at = 12;
    const uint64_t end = 8 + uint64_t(riff);
    // A WAVE decoder reads chunk after chunk until a data chunk that follows the format
    // chunk, past the RIFF's end if need be (taking the memory a chunk claims first): the
    // two must lie inside it.
    const bool wave = std::equal(data + 8, data + 12, "WAVE");
    bool format = false, sound = false;
    while (at < end) {
        if (end - at < 8) return Refuse(why, "a chunk header", 8, end - at);
        const uint32_t chunk = LittleWord(data + at + 4);
        if (chunk > end - at - 8) {
            char what[40];
            std::snprintf(what, sizeof what, "the '%.4s' chunk", reinterpret_cast<const char*>(data + at));
            return Refuse(why, what, chunk, end - at - 8);
        }
        if (std::equal(data + at, data + at + 4, "fmt ")) format = true;
        if (format && std::equal(data + at, data + at + 4, "data")) sound = true;
        at += 8 + uint64_t(chunk) + (chunk & 1);
    }
    if (wave && !sound) {
        if (why) *why = format ? "the WAVE image has no data chunk" : "the WAVE image has no format chunk";
        return false;
    }
    return true;
}

// AU: ".snd", the data offset and the data size (all ones: to the end), big-endian.
bool CheckAu(const uint8_t* data, uint32_t size, std::string* why)
{
    if (size < 24) return Refuse(why, "the AU header", 24, size);
    const uint32_t offset = BigWord(data + 4);
    const uint32_t length = BigWord(data + 8);
    if (offset > size) return Refuse(why, "the AU header", offset, size);
    if (length != 0xFFFFFFFFu && uint64_t(length) > size - offset)
        return Refuse(why, "the AU data", length, size - offset);
    // Data of no stated length runs to the end; the decoder takes its length as what
    // follows the header less the header's size again, a negative size for a short one.
    if (length == 0xFFFFFFFFu && size - offset < offset)
        return Refuse(why, "the AU data's header", offset, size - offset);
    return true;
}

}  // namespace

bool SoundImage_Check(const uint8_t* data, uint32_t size, std::string* why)
{
    if (data == nullptr) return true;
    if (size >= 4 && std::equal(data, data + 4, "RIFF")) return CheckRiff(data, size, why);
    if (size >= 4 && std::equal(data, data + 4, ".snd")) return CheckAu(data, size, why);
    return true;
}

bool OggFile_Check(FILE* file, std::string* why)
{
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return true;
    const long end = std::ftell(file);
    bool ok = true;
    long at = start;
    // Each page: "OggS", version, type, granule (8), serial, sequence, CRC, the segment
    // count and the segment table, then the body of the segments' lengths.
    uint8_t header[27 + 255];
    while (ok && at < end) {
        std::fseek(file, at, SEEK_SET);
        const size_t got = std::fread(header, 1, 27, file);
        if (got < 4 || !std::equal(header, header + 4, "OggS")) break;  // not a page: the decoder decides
        if (got < 27) {
            ok = Refuse(why, "an Ogg page header", 27, uint64_t(end - at));
            break;
        }
        const int segments = header[26];
        if (std::fread(header + 27, 1, size_t(segments), file) < size_t(segments)) {
            ok = Refuse(why, "an Ogg page's segment table", uint64_t(segments), uint64_t(end - at - 27));
            break;
        }
        uint64_t body = 0;
        for (int i = 0; i < segments; ++i) body += header[27 + i];
        const uint64_t held = uint64_t(end - at) - 27 - uint64_t(segments);
        if (body > held) {
            ok = Refuse(why, "an Ogg page", body, held);
            break;
        }
        at += long(27 + segments + body);
    }
    std::fseek(file, start, SEEK_SET);
    return ok;
}
