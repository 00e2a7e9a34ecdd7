// The virtual-key table, its options, hit-testing and drawing.
#include "runtime/virtual_keys.h"

#include "foundation/ini_file.h"
#include "foundation/memory_manager.h"
#include "gamedata/loader.h"
#include "graphics/display.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/render_device.h"
#include "runtime/input.h"
#include "runtime/room_draw.h"
#include "script/builtin_args.h"
#include "script/constants.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Separate bits: a slot can be in use and take touches without being drawn.
constexpr uint16_t kInUse = 1, kVisible = 2;

SVirtualKeyDef* FreeSlot()
{
    if (g_IO.virtualKeys == nullptr) return nullptr;
    // Flags of 0 are the only mark of a free slot. The lowest one is taken first, so a deleted
    // key's handle is given out again.
    for (int i = 0; i < kVirtualKeySlots; ++i)
        if (g_IO.virtualKeys[i].flags == 0) return &g_IO.virtualKeys[i];
    return nullptr;
}

SVirtualKeyDef* Slot(int handle)
{
    // Handles are one above the slot number, which leaves 0 to mean failure: handle 1 is slot 0
    // and 128 is slot 127.
    if (g_IO.virtualKeys == nullptr || handle < 1 || handle > kVirtualKeySlots) return nullptr;
    return &g_IO.virtualKeys[handle - 1];
}

void Place(SVirtualKeyDef& key, int x, int y, int w, int h)
{
    key.x = x;
    key.y = y;
    key.w = w;
    key.h = h;
    // Any numbers a script gives: the far edges are clamped to the 32-bit range.
    auto edge = [](int from, int size) {
        // The sum is formed in 64 bits first: x = 2147483647 with w = 10 stops at 2147483647
        // instead of wrapping to a negative edge.
        return static_cast<int>(std::clamp<int64_t>(int64_t(from) + size, INT32_MIN, INT32_MAX));
    };
    key.right = edge(x, w);
    key.bottom = edge(y, h);
}

// A built-in constant named by the text, ignoring case: its value's low 8 bits, else 0.
int ConstantCode(const char* text)
{
    const RValue* value = Code_Constant_Find_IgnoreCase(text);
    // Unknown names and constants that are not numbers both give 0, which callers read as no key
    // or button. The mask would turn 300 into 44.
    if (value == nullptr || !value->IsReal()) return 0;
    return Trunc_Int32(value->real) & 0xFF;
}

// A negative GUI size means none was set, and the device's size stands in.
int GuiWidth() { return g_GUI_Width < 0 ? g_Display.g_DeviceWidth : g_GUI_Width; }
int GuiHeight() { return g_GUI_Height < 0 ? g_Display.g_DeviceHeight : g_GUI_Height; }

// Pressed in the step a hit begins, down while it lasts, released in the step it ends;
// ORed into what the capture delivered.
void Apply(unsigned char& down, unsigned char& pressed, unsigned char& released, bool now, bool changed)
{
    pressed |= static_cast<unsigned char>(now && changed);
    down |= static_cast<unsigned char>(now && !changed);
    released |= static_cast<unsigned char>(!now && changed);
}

}  // namespace

void MakeVirtualKeyTable()
{
    // An existing table is kept with its keys, so options reading and VirtualKey_Add can both call
    // this freely.
    if (g_IO.virtualKeys != nullptr) return;
    // Nothing below clears the flags, so the slots are free only because the memory arrives
    // zeroed.
    g_IO.virtualKeys = static_cast<SVirtualKeyDef*>(
        MemoryManager::Alloc(sizeof(SVirtualKeyDef) * kVirtualKeySlots, __FILE__, __LINE__, true));
    // The index is written once here. Deleting a key clears only its flags, so VirtualKey_Add can
    // build a handle from it later.
    for (int i = 0; i < kVirtualKeySlots; ++i) g_IO.virtualKeys[i].index = static_cast<uint16_t>(i);
    g_IO.lastVirtualKeys = 0;
}

void FreeVirtualKeyTable()
{
    MemoryManager::Free(g_IO.virtualKeys);
    // The null pointer is what the other functions test for, and it lets MakeVirtualKeyTable build
    // a new table.
    g_IO.virtualKeys = nullptr;
    MemoryManager::Free(g_IO.virtualKeyTexture);
    g_IO.virtualKeyTexture = nullptr;
}

void DeleteAllVirtualKeys()
{
    if (g_IO.virtualKeys == nullptr) return;
    for (int i = 0; i < kVirtualKeySlots; ++i) g_IO.virtualKeys[i].flags = 0;
}

int ValueToKey(const char* text)
{
    if (text == nullptr || text[0] == '\0') return 0;
    // "VK_" texts go through the constants, while "MB_" texts give 0 so the key does not hide the
    // button. Otherwise the first character counts: "A" gives 65, and a leading space gives 0.
    if (std::strncmp(text, "VK_", 3) == 0) return ConstantCode(text);
    if (std::strncmp(text, "MB_", 3) == 0) return 0;
    // isspace is undefined for negative values other than EOF, which a plain char above 127 could
    // be.
    const auto first = static_cast<unsigned char>(text[0]);
    return std::isspace(first) ? 0 : first;
}

int ValueToButton(const char* text)
{
    return text != nullptr && std::strncmp(text, "MB_", 3) == 0 ? ConstantCode(text) : 0;
}

void ReadVirtualKeyOptions(IniFile* options)
{
    // Made even without options, so the table exists for later callers.
    MakeVirtualKeyTable();
    if (options == nullptr) return;
    const int count = options->ReadInt("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
    // The null default tells a missing entry from a present one, and a missing one leaves the
    // current name in place. The copy's length includes the terminating zero.
    if (const char* texture = options->ReadString("IO_VIRTUAL_BUTTONS", "TEXTURE", nullptr)) {
        MemoryManager::Free(g_IO.virtualKeyTexture);
        const size_t n = std::strlen(texture) + 1;
        g_IO.virtualKeyTexture = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
        std::memcpy(g_IO.virtualKeyTexture, texture, n);
    }
    // n numbers the sections, not the slots: keys already in the table stay, and new ones fill the
    // gaps. A missing section still takes a slot, with no size and so no hits.
    for (int n = 0; n < count; ++n) {
        SVirtualKeyDef* key = FreeSlot();
        if (key == nullptr) break;  // a full table takes no more
        char section[32];
        std::snprintf(section, sizeof section, "IO_BUTTON_%d", n);
        Place(*key, options->ReadInt(section, "X", 0), options->ReadInt(section, "Y", 0),
              options->ReadInt(section, "W", 0), options->ReadInt(section, "H", 0));
        key->u = options->ReadInt(section, "U", 0);
        key->v = options->ReadInt(section, "V", 0);
        key->key = ValueToKey(options->ReadString(section, "KEY", nullptr)) & 0xFF;
        key->button = ValueToButton(options->ReadString(section, "BUTTON", nullptr)) & 0xFF;
        // The key reacts to touches at once but is not drawn until VirtualKey_Show sets the other
        // bit.
        key->flags = kInUse;
    }
}

void ProcessVirtualKeys()
{
    SVirtualKeyDef* keys = g_IO.virtualKeys;
    if (keys == nullptr) return;
    const int guiW = GuiWidth(), guiH = GuiHeight();
    // A device size of zero or less becomes 1, which keeps the divisions below valid.
    const int64_t deviceW = g_Display.g_DeviceWidth > 0 ? g_Display.g_DeviceWidth : 1,
                  deviceH = g_Display.g_DeviceHeight > 0 ? g_Display.g_DeviceHeight : 1;
    uint32_t hits = 0;
    for (SInputEvent& touch : g_IO.inputEvents) {
        // Only negative flags mark a touch to test. They are cleared after the test, so a touch
        // counts once and has to be marked again for a hold to go on.
        if (touch.flags >= 0) continue;
        // Keys are placed in GUI units: a touch at 960 on a device 1920 wide, with a GUI 640 wide,
        // is tested at 320.
        const auto gx = static_cast<int32_t>(touch.x * int64_t{guiW} / deviceW);
        const auto gy = static_cast<int32_t>(touch.y * int64_t{guiH} / deviceH);
        for (int j = 0; j < kHitTestedVirtualKeys; ++j) {
            const SVirtualKeyDef& key = keys[j];
            // The far edges are excluded, so keys side by side never share a touch; overlapping
            // keys are all hit. Visibility is not asked.
            if ((key.flags & kInUse) && key.x <= gx && gx < key.right && key.y <= gy && gy < key.bottom)
                hits |= 1u << j;
        }
        touch.flags = 0;
    }
    // The bits that differ from the last step. Last hits 001 and new hits 011 give 010: slot 1 has
    // just begun, while slot 0 is being held.
    const uint32_t changedMask = hits ^ g_IO.lastVirtualKeys;
    for (int j = 0; j < kHitTestedVirtualKeys; ++j) {
        const SVirtualKeyDef& key = keys[j];
        if (!(key.flags & kInUse)) continue;
        const bool now = (hits >> j) & 1, changed = (changedMask >> j) & 1;
        // A key code wins over a button. Buttons count from 1 in the table but from 0 in the input
        // arrays, and they act as pointer device 0.
        if (key.key >= 1 && key.key <= 255) {
            Apply(g_IO.keyDown[key.key], g_IO.keyPressed[key.key], g_IO.keyReleased[key.key], now, changed);
        } else if (key.key == 0 && key.button >= 1 && key.button <= kMouseButtons) {
            const int b = key.button - 1;
            Apply(g_IO.buttonDown[0][b], g_IO.buttonPressed[0][b], g_IO.buttonReleased[0][b], now, changed);
        }
    }
    // Stored even when nothing was hit, so the next step can tell a new press from a hold.
    g_IO.lastVirtualKeys = hits;
}

void RenderVirtualKeys()
{
    const SVirtualKeyDef* keys = g_IO.virtualKeys;
    if (keys == nullptr) return;
    int visible = 0;
    // Counted first because the vertices are allocated in one block: three visible keys need 18.
    // The drawing loop must use the same test.
    for (int i = 0; i < kVirtualKeySlots; ++i)
        if (keys[i].flags & kVisible) ++visible;
    if (visible == 0) return;
    // Drawn in the window's pixels over everything else of the frame.
    const float deviceW = static_cast<float>(g_Display.g_DeviceWidth),
                deviceH = static_cast<float>(g_Display.g_DeviceHeight);
    const float sx = deviceW / static_cast<float>(GuiWidth()), sy = deviceH / static_cast<float>(GuiHeight());
    const bool was3D = g_3D.GR_3DMode;
    GR_3D_Set_Mode(false);
    // Sends what was queued before the view changes, so earlier drawing is not moved by the new
    // one.
    Graphics::Flush();
    GR_Device_Set_View_Port(0, 0, g_Display.g_DeviceWidth, g_Display.g_DeviceHeight);
    GR_Device_Set_View_Area(0, 0, deviceW, deviceH, 0);
    auto* v = static_cast<SVertex_Float*>(
        Graphics::AllocVerts(ePrimType_TriangleList, nullptr, sizeof(SVertex_Float), 6 * visible));
    for (int i = 0; i < kVirtualKeySlots; ++i) {
        const SVirtualKeyDef& key = keys[i];
        if (!(key.flags & kVisible)) continue;
        const float l = static_cast<float>(key.x) * sx, t = static_cast<float>(key.y) * sy;
        const float r = static_cast<float>(key.right) * sx, b = static_cast<float>(key.bottom) * sy;
        // Two triangles that share the diagonal from top left to bottom right.
        const float corners[6][2] = {{l, t}, {r, t}, {r, b}, {r, b}, {l, b}, {l, t}};
        for (const auto& c : corners) *v++ = {c[0], c[1], 0.5f, 0xFFFFFFFFu, 0, 0};
    }
    // The rectangles must go out before the caller's 3D mode is put back.
    Graphics::Flush();
    GR_3D_Set_Mode(was3D);
}

int VirtualKey_Add(int x, int y, int w, int h, int key)
{
    MakeVirtualKeyTable();
    SVirtualKeyDef* slot = FreeSlot();
    if (slot == nullptr) return 0;
    Place(*slot, x, y, w, h);
    slot->u = slot->v = 0;
    slot->key = key & 0xFF;
    slot->button = 0;
    slot->flags = kInUse;
    return slot->index + 1;
}

void VirtualKey_Delete(int handle)
{
    // Clearing all flags also hides the key; a handle outside the range is ignored.
    if (SVirtualKeyDef* slot = Slot(handle)) slot->flags = 0;
}

void VirtualKey_Show(int handle, bool visible)
{
    SVirtualKeyDef* slot = Slot(handle);
    if (slot == nullptr) return;
    // Only the visible bit changes, so hiding a key leaves it in use and still open to touches.
    slot->flags = static_cast<uint16_t>(visible ? slot->flags | kVisible : slot->flags & ~kVisible);
}

void IO_Setup(IniFile* options)
{
    // The virtual keys are read before the rest of the input's settings, from the same options.
    ReadVirtualKeyOptions(options);
    IO_SetupM(options);
}

namespace {
// The loader reads options.ini; the input's settings in it come here. Every program with
// input links this file, so the reader is installed before any game loads.
struct InputSetUpInstaller {
    InputSetUpInstaller() { Loader_SetInputSetUp(IO_Setup); }
} g_installInputSetUp;
}  // namespace

void IO_Render() { RenderVirtualKeys(); }
