// Access to the table of built-in images.
#include "graphics/rom_disk.h"

#include "graphics/graphics.h"
#include "graphics/image_blob.h"
#include "graphics/texture.h"

const unsigned char* RomDisk::ms_pRomDiskBase = nullptr;

void RomDisk::Init(const unsigned char* table) { ms_pRomDiskBase = table; }

unsigned char* RomDisk::Load(int i)
{
    if (ms_pRomDiskBase == nullptr || i < 0 || static_cast<uint32_t>(i) >= ReadLE32(ms_pRomDiskBase)) return nullptr;
    uint32_t offset = ReadLE32(ms_pRomDiskBase + 4 + 8 * i + 4);
    // The table is read-only data of the program; textures only ever read their blobs.
    return const_cast<unsigned char*>(ms_pRomDiskBase + offset);
}

unsigned RomDisk::Size(int i)
{
    if (ms_pRomDiskBase == nullptr || i < 0 || static_cast<uint32_t>(i) >= ReadLE32(ms_pRomDiskBase)) return 0;
    return ReadLE32(ms_pRomDiskBase + 4 + 8 * i);
}

Texture* RomDisk::LoadTexture(int i)
{
    unsigned char* blob = Load(i);
    if (blob == nullptr) return nullptr;
    ImageInfo info;
    Texture* texture = Graphics::CreateTextureFromFile(blob, Size(i), &info, 0, true);
    texture->ownsBlob = false;
    return texture;
}
