// Packs images onto texture pages for the texture and texture-page chunks.
#pragma once

#include "project.h"

#include <vector>

namespace gamepack {

struct PagePlacement {
    int page = 0;
    int x = 0, y = 0;
};

struct PackedPages {
    std::vector<Image> pages;
    std::vector<PagePlacement> placements;  // one per input image, in input order
};

// Shelf packing, tallest first, one pixel between images. An image larger than the
// page size gets a page of its own size.
PackedPages PackImages(const std::vector<const Image*>& images, int pageSize);

}  // namespace gamepack
