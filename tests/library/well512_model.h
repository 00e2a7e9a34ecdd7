// An independent model of the game's random generator, for checking the
// random built-ins' sequences.
#pragma once

#include <cstdint>

namespace textmath {

// An independent model of the generator: WELL512a seeded through the linear
// congruential sequence, written from the published description.
class Well512Model {
public:
    explicit Well512Model(int32_t seed)
    {
        int32_t x = seed;
        for (uint32_t& word : s_) {
            x = static_cast<int32_t>(static_cast<uint32_t>(x) * 214013u + 2531011u);
            x = (x >> 16) & 0x7FFFFFFF;
            word = static_cast<uint32_t>(x);
        }
    }
    uint32_t Next()
    {
        uint32_t a = s_[i_];
        uint32_t c = s_[(i_ + 13) & 15];
        uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
        c = s_[(i_ + 9) & 15];
        c ^= c >> 11;
        a = s_[i_] = b ^ c;
        uint32_t d = a ^ ((a << 5) & 0xDA442D20u);
        i_ = (i_ + 15) & 15;
        a = s_[i_];
        s_[i_] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
        return s_[i_];
    }
    double Unit() { return Next() * (1.0 / 4294967296.0); }
    uint64_t Draw63()
    {
        uint64_t low = Next();
        uint64_t high = Next() & 0x7FFFFFFF;
        return (high << 32) | low;
    }

private:
    uint32_t s_[16];
    int i_ = 0;
};

}  // namespace textmath
