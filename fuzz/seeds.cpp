// Seed inputs of the fuzz targets, written with the runner's own writers where it has
// them, so that each target starts from well-formed input of every shape it reads.
// Usage: fuzz_seeds FOLDER   (writes FOLDER/<target>/<n> for every target below; the
// loader's seeds are games packed by gamepack, see scripts/fuzz.sh).
// A new target adds one function here and one row to kTargets.
#include "foundation/memory_manager.h"
#include "graphics/model_3d.h"
#include "library/ds_grid.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_priority.h"
#include "library/ds_queue.h"
#include "library/ds_stack.h"
#include "library/ds_text.h"
#include "network/packet_framing.h"
#include "runtime/input.h"
#include "runtime/input_record.h"
#include "script/rvalue.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Seeds = std::vector<std::string>;

// One seed per kind as the ds_text target reads it: the kind byte with its top bit set,
// then the text; and for a text of hexadecimal digits, the kind byte and the bytes.
Seeds DsTextSeeds()
{
    RValue real(2.5), text = RValue::String("text"), key = RValue::String("key");
    CDS_Stack stack;
    stack.Push(real);
    stack.Push(text);
    CDS_Queue queue;
    queue.Enqueue(text);
    queue.Enqueue(real);
    CDS_List list;
    list.Add(real);
    list.Add(text);
    CDS_Map map;
    map.Add(key, real);
    map.Add(real, text);
    CDS_Priority priority;
    priority.Add(text, real);
    priority.Add(real, real);
    CDS_Grid grid(2, 3);
    grid.Cell_Operation(0, eGridOp_Set, 1, 2, text);
    grid.Cell_Operation(0, eGridOp_Set, 0, 1, real);
    const std::string texts[] = {DS_TextOf(stack), DS_TextOf(queue),    DS_TextOf(list),
                                 DS_TextOf(map),   DS_TextOf(priority), DS_TextOf(grid)};
    Seeds seeds;
    for (char kind = 0; kind < 6; ++kind) {
        const std::string& text = texts[size_t(kind)];
        seeds.push_back(std::string(1, char(0x80 | kind)) + text);
        // The texts of hexadecimal digits also as their bytes (the map's text has its own form).
        if (text.find_first_not_of("0123456789ABCDEF") != std::string::npos) continue;
        std::string bytes(1, kind);
        for (size_t i = 0; i + 1 < text.size(); i += 2) bytes += char(std::stoi(text.substr(i, 2), nullptr, 16));
        seeds.push_back(bytes);
    }
    text.Free();
    key.Free();
    return seeds;
}

Seeds IniSeeds()
{
    return {"[game]\r\nlevel=3\r\nname=Hero\r\nspeed=1.5\r\n\r\n[audio]\r\nvolume = 80 ; loud\r\n",
            "\xEF\xBB\xBF[a]\nk=\"quoted value\"\n[b]\n# comment\nk2=\n",
            "[SYSTEM_COMMAND]\nINI_FILE_FLUSH=NOW\n[x]\ny=z\n"};
}

Seeds JsonSeeds()
{
    return {"{ \"name\": \"hero\", \"level\": 3, \"pos\": [1.5, -2, 1e300], \"flags\": { \"a\": true, \"b\": null } }",
            "[ 1, \"two\", [3, [4]], { \"five\": 5 } ]", "\"just text\"",
            "{ \"dup\": 1, \"dup\": 2, \"\\u00e9\": \"\\n\" }"};
}

// Images of every colour type the decoder turns into RGBA: grey, grey with alpha, RGB,
// RGBA, 16-bit RGBA and a palette.
Seeds PngSeeds()
{
    struct Form {
        png_uint_32 format;
        int channels;
        int bytesPerChannel;
    } forms[] = {{PNG_FORMAT_GRAY, 1, 1},
                 {PNG_FORMAT_GA, 2, 1},
                 {PNG_FORMAT_RGB, 3, 1},
                 {PNG_FORMAT_RGBA, 4, 1},
                 {PNG_FORMAT_LINEAR_RGB_ALPHA, 4, 2},
                 {PNG_FORMAT_RGB_COLORMAP, 1, 1}};
    Seeds seeds;
    for (const Form& form : forms) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = 5;
        image.height = 3;
        image.format = form.format;
        std::vector<uint8_t> pixels(size_t(5 * 3 * form.channels * form.bytesPerChannel));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 37 % 4);
        uint8_t colours[4 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
        if (form.format & PNG_FORMAT_FLAG_COLORMAP) image.colormap_entries = 4;
        png_alloc_size_t size = 0;
        png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, colours);
        std::string bytes(size, '\0');
        if (size && png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, colours))
            seeds.push_back(bytes.substr(0, size));
        png_image_free(&image);
    }
    return seeds;
}

void Word(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }
void Half(std::string& out, uint16_t value) { out.append(reinterpret_cast<const char*>(&value), 2); }

// A WAV image of 8 and of 16 bits, and an AU image (the Ogg files of the tests' games are
// added by scripts/fuzz.sh).
Seeds SoundSeeds()
{
    Seeds seeds;
    for (const uint16_t bits : {8, 16}) {
        const std::string samples(64, char(bits == 8 ? 0x80 : 0x10));
        std::string wav = "RIFF";
        Word(wav, uint32_t(36 + samples.size()));
        wav += "WAVEfmt ";
        Word(wav, 16);
        Half(wav, 1);  // PCM
        Half(wav, 1);  // mono
        Word(wav, 22050);
        Word(wav, 22050 * bits / 8);
        Half(wav, bits / 8);
        Half(wav, bits);
        wav += "data";
        Word(wav, uint32_t(samples.size()));
        seeds.push_back(wav + samples);
    }
    // AU: big-endian words: magic, data offset, data size, encoding (2: 8-bit linear), rate, channels.
    std::string au = ".snd";
    for (const uint32_t word : {24u, 32u, 2u, 8000u, 1u})
        for (int shift = 24; shift >= 0; shift -= 8) au += char(word >> shift);
    seeds.push_back(au + std::string(32, '\x10'));
    return seeds;
}

// A framed packet: its header and the payload.
std::string Framed(const std::string& payload)
{
    std::string out;
    Word(out, kPacketTag);
    Word(out, kPacketHeaderSize);
    Word(out, uint32_t(payload.size()));
    return out + payload;
}

// What a connection receives: framed packets (whole, and two in one read), a debugger
// command and a watch command, each behind the first byte the packet target reads.
Seeds PacketSeeds()
{
    auto packet = Framed;
    std::string command;
    Word(command, 0xbe11c0de);
    Word(command, 44);
    Word(command, 3);
    command += std::string(32, '\0');
    std::string watch;
    Word(watch, 0xbe11c0de);
    Word(watch, 44);
    Word(watch, 9);
    Word(watch, 24);
    Word(watch, 1);
    watch += std::string(28, 'w');
    const std::string stream(1, char(1 | (6 << 2))), link(1, char(3 | (10 << 2))), datagram(1, char(0));
    return {stream + packet("hello") + packet(""), stream + packet(std::string(300, 'x')), datagram + packet("one"),
            link + command + watch, stream + "raw bytes without a header"};
}

// Several clients of a server, as the server target reads them (the count of clients,
// then reads, each a byte naming its client and length): right handshake replies, one
// cut in two, a wrong one, then packets whole, split between reads and interleaved with
// another client's, and a packet too long for the budget that never ends.
Seeds ServerSeeds()
{
    std::string reply;
    Word(reply, kClientWord1);
    Word(reply, kClientWord2);
    Word(reply, kHandshakeReplySize);
    Word(reply, 0);
    auto read = [](int client, const std::string& bytes) {
        if (bytes.size() < 64) return std::string(1, char(client | int(bytes.size() - 1) << 2)) + bytes;
        return std::string(1, char(client | 63 << 2)) + char(bytes.size() & 255) + char(bytes.size() >> 8) + bytes;
    };
    const std::string split = Framed(std::string(40, 's'));
    std::string unfinished;
    Word(unfinished, kPacketTag);
    Word(unfinished, kPacketHeaderSize);
    Word(unfinished, 100000);
    unfinished += std::string(2000, 'u');
    return {
        std::string(1, '\x01') + read(0, reply) + read(1, reply.substr(0, 5)) + read(1, reply.substr(5)) +
            read(0, Framed("one") + Framed("two")) + read(1, split.substr(0, 20)) + read(0, Framed("between")) +
            read(1, split.substr(20)) + read(0, "raw bytes"),
        std::string(1, '\x03') + read(0, reply) + read(1, reply) + read(2, reply) + read(3, "not a reply at all") +
            read(0, unfinished) + read(1, unfinished) + read(2, Framed(std::string(300, 'x'))),
    };
}

// Recordings of one and of three steps, written by the recorder's own encoder: keys held,
// typed text, the mouse and its buttons.
Seeds RecordingSeeds()
{
    InputState state{};
    std::string recording;
    for (int step = 0; step < 3; ++step) {
        state.keyDown['A' + step] = state.keyPressed['A' + step] = 1;
        state.lastKey = state.currentKey = 'A' + step;
        state.inputString[step] = static_cast<uint16_t>(step == 2 ? 0x20AC : 'a' + step);
        state.lastButton[0] = state.currentButton[0] = 1 + step;
        state.buttonDown[0][step] = 1;
        state.mouseX = 10 * step;
        state.mouseY = -step;
        unsigned char record[kInputRecordSize];
        IO_EncodeRecord(state, record);
        recording.append(reinterpret_cast<const char*>(record), sizeof record);
    }
    return {recording.substr(0, kInputRecordSize), recording};
}

// Model files as d3d_model_save writes them: one command of every kind, a primitive of
// vertices, and the same with CR LF line ends and with a count beyond its lines.
Seeds ModelSeeds()
{
    std::vector<C3DModelEntry> every, primitive;
    for (int kind = 0; kind < kModelEntryKinds; ++kind)
        every.push_back({kind, {float(kind), -2.5f, 3, 4, 5, 6, 1, 1, 1, 24}});
    primitive.push_back({0, {5}});
    for (int i = 0; i < 4; ++i) primitive.push_back({9, {float(i), 20, 0, 0, 0, 1, 0.125f, 1, 16711680, 0.5f}});
    primitive.push_back({1, {}});
    auto text = [](const std::vector<C3DModelEntry>& entries) {
        const std::vector<char> bytes = Model_FileText(entries);
        return std::string(bytes.begin(), bytes.end());
    };
    std::string crlf;
    for (char c : text(primitive)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return {text(every), text(primitive), crlf, "100\n2000000000\n6 1 2 3 0 0 1\n"};
}

const struct {
    const char* target;
    Seeds (*make)();
} kTargets[] = {
    {"ds_text", DsTextSeeds}, {"ini", IniSeeds},       {"json", JsonSeeds},           {"png", PngSeeds},
    {"sound", SoundSeeds},    {"packet", PacketSeeds}, {"recording", RecordingSeeds}, {"model", ModelSeeds},
    {"server", ServerSeeds},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    MemoryManager::Init();
    for (const auto& target : kTargets) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / target.target;
        std::filesystem::create_directories(folder);
        const Seeds seeds = target.make();
        for (size_t i = 0; i < seeds.size(); ++i)
            std::ofstream(folder / std::to_string(i), std::ios::binary)
                .write(seeds[i].data(), std::streamsize(seeds[i].size()));
        std::printf("%s: %zu seeds\n", target.target, seeds.size());
    }
    return 0;
}
