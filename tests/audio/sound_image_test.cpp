// Header checks of sound data: images whose headers claim more than they hold are
// refused with the reason; whole images and the kinds left to the decoder pass.
#include "audio/sound_image.h"

#include "audio_fixture.h"

#include <cstring>

namespace {

void Word(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

TEST(SoundImage, HeadersThatClaimMoreThanTheImageHoldsAreRefused)
{
    const std::vector<uint8_t> wav = MakeWav(100);  // RIFF, "fmt " at 12, "data" at 36
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* why;  // null: accepted
    };
    std::vector<Case> cases = {
        {"a whole WAV", wav, nullptr},
        {"a RIFF size past the end", wav, "the RIFF header claims 1000 bytes but 236 remain"},
        {"a data chunk past the end", wav, "the 'data' chunk claims 4096 bytes but 200 remain"},
        {"a fmt chunk past the end", wav, "the 'fmt ' chunk claims 65536 bytes but 224 remain"},
        {"a cut image", std::vector<uint8_t>(wav.begin(), wav.begin() + 40), "the RIFF header claims 236"},
        {"a RIFF header alone", {'R', 'I', 'F', 'F', 4, 0}, "the RIFF header claims 12 bytes but 6 remain"},
        {"an odd chunk without its pad byte at the end", {}, nullptr},
        {"an AU image",
         {'.', 's', 'n', 'd', 0, 0, 0, 24, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0x1F, 0x40, 0, 0, 0, 1, 1, 2, 3, 4},
         nullptr},
        {"an AU image claiming more",
         {'.', 's', 'n', 'd', 0, 0, 0, 24, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0x1F, 0x40, 0, 0, 0, 1, 1, 2, 3, 4},
         "the AU data claims 9 bytes but 4 remain"},
        {"an AU image of no stated length",
         {'.', 's', 'n', 'd', 0,    0,    0, 24, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,
          0,   3,   0,   0,   0x1F, 0x40, 0, 0,  0,    1,    1,    2,    3, 4},
         "the AU data's header claims 24 bytes but 4 remain"},
        {"something else", {'O', 'g', 'g', 'S', 0}, nullptr},
        // A decoder would read on past the RIFF's end for the data chunk, taking what the
        // bytes there claim.
        {"the data chunk beyond the RIFF's end", wav, "the WAVE image has no data chunk"},
        {"no format chunk", wav, "the WAVE image has no format chunk"},
    };
    Word(cases[11].bytes, 4, 28);  // the RIFF holds "WAVE" and the format chunk only
    std::memcpy(&cases[12].bytes[12], "junk", 4);
    Word(cases[1].bytes, 4, 1000);
    Word(cases[2].bytes, 40, 4096);
    Word(cases[3].bytes, 16, 65536);
    cases[6].bytes = MakeWav(3, 22050, 1, 8);  // 3 data bytes, the last chunk of the image
    for (const Case& c : cases) {
        std::string why;
        const bool ok = SoundImage_Check(c.bytes.data(), uint32_t(c.bytes.size()), &why);
        EXPECT_EQ(ok, c.why == nullptr) << c.what << ": " << why;
        if (c.why) {
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.what << ": " << why;
        }
    }
}

}  // namespace
