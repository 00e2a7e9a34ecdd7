// Shelf packer for texture pages.
#include "texture_pages.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace gamepack {

// Takes the images by falling height, puts each on the first page with room, then sizes the pages
// to what they hold and copies the pixels in. Placements are stored by input position, whatever
// the packing order.
PackedPages PackImages(const std::vector<const Image*>& images, int pageSize)
{
    PackedPages out;
    out.placements.resize(images.size());
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), 0);
    // Falling height means the first image of a shelf is its tallest, so later ones cannot outgrow
    // it; the stable sort keeps equal heights in input order, which makes the result repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return images[a]->height > images[b]->height; });

    struct Page {
        int shelfY = 0, shelfH = 0, x = 0, usedW = 0, usedH = 0;
        int limitW, limitH;
    };
    std::vector<Page> pages;
    for (size_t i : order) {
        const Image& im = *images[i];
        int placed = -1;
        for (size_t p = 0; p < pages.size() && placed < 0; ++p) {
            Page& pg = pages[p];
            if (pg.x + im.width <= pg.limitW && pg.shelfY + im.height <= pg.limitH) {
                placed = int(p);
            } else if (pg.shelfY + pg.shelfH + 1 + im.height <= pg.limitH && im.width <= pg.limitW) {
                // The next shelf starts one pixel below: a shelf at 0 that is 32 high puts it at
                // 33.
                pg.shelfY += pg.shelfH + 1;
                pg.shelfH = 0;
                pg.x = 0;
                placed = int(p);
            }
        }
        if (placed < 0) {
            // With pageSize 1024, an image 1500 wide and 40 high opens a page limited to 1500 by
            // 1024.
            pages.push_back(Page{0, 0, 0, 0, 0, std::max(pageSize, im.width), std::max(pageSize, im.height)});
            placed = int(pages.size() - 1);
        }
        Page& pg = pages[placed];
        out.placements[i] = {placed, pg.x, pg.shelfY};
        pg.x += im.width + 1;
        pg.shelfH = std::max(pg.shelfH, im.height);
        pg.usedW = std::max(pg.usedW, out.placements[i].x + im.width);
        pg.usedH = std::max(pg.usedH, pg.shelfY + im.height);
    }

    // Pages shrink to the used area, at least one pixel each way, and gaps stay transparent.
    for (const Page& pg : pages) {
        Image page;
        page.width = std::max(pg.usedW, 1);
        page.height = std::max(pg.usedH, 1);
        page.rgba.assign(size_t(page.width) * page.height * 4, 0);
        out.pages.push_back(std::move(page));
    }
    for (size_t i = 0; i < images.size(); ++i) {
        const Image& im = *images[i];
        Image& page = out.pages[out.placements[i].page];
        for (int row = 0; row < im.height; ++row)
            std::memcpy(&page.rgba[(size_t(out.placements[i].y + row) * page.width + out.placements[i].x) * 4],
                        &im.rgba[size_t(row) * im.width * 4], size_t(im.width) * 4);
    }
    return out;
}

}  // namespace gamepack
