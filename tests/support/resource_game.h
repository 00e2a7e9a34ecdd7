// Pictures made in memory for game files that carry sprites, backgrounds and fonts, and
// the loading of such a game without running it.
#pragma once

#include "support/game_loading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace resfix {

// A w x h picture whose pixel (x, y) is the word 0xAABBGGRR that pixel gives.
inline gamepack::Image Picture(int w, int h, const std::function<uint32_t(int, int)>& pixel)
{
    gamepack::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            uint8_t* out = &image.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            out[0] = uint8_t(p), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p >> 16), out[3] = uint8_t(p >> 24);
        }
    return image;
}

// Opaque where the text has '#', transparent elsewhere; one string per row.
inline gamepack::Image Stencil(const std::vector<std::string>& rows, uint32_t colour = 0xFFFFFFFF)
{
    return Picture(int(rows[0].size()), int(rows.size()),
                   [&](int x, int y) { return rows[size_t(y)][size_t(x)] == '#' ? colour : 0u; });
}

inline gamepack::Sprite SpriteOf(const std::string& name, std::vector<gamepack::Image> frames, int xorigin = 0,
                                 int yorigin = 0, bool precise = false)
{
    gamepack::Sprite s;
    s.name = name;
    s.frames = std::move(frames);
    s.xorigin = xorigin;
    s.yorigin = yorigin;
    s.precise = precise;
    s.transparent = true;
    return s;
}

// A game with a room and nothing else, plus what the caller adds.
inline gamepack::Project Game()
{
    gamepack::Project p;
    p.name = "resources";
    gamepack::Room room;
    room.name = "room0";
    room.width = 320;
    room.height = 240;
    p.rooms.push_back(room);
    return p;
}

// Loads the project as the runner does (header pass and chunk walk), failing the test
// when it does not load.
inline void Load(const gamepack::Project& project)
{
    const GameLoad load = LoadGameBytes(PackGame(project), false);
    ASSERT_TRUE(load.header && load.walk) << load.console;
}

}  // namespace resfix
