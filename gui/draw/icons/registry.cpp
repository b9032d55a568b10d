/*
 * An id is in effect an array index: built-in ids index the overrides directly, and registered ids
 * index the icon list once 1024 is taken off. Registering looks the name up first, which decides
 * between replacing a drawing and appending one, and either way the cached vertices are dropped.
 * Drawing goes from the id to an override, to the built-in routine or to a registered callback.
 * Appended entries keep their place until shutdown empties the list, so their ids hold that long.
 */
#include "gui/draw/icons/registry.h"

#include <cstdio>
#include <cstring>

#include "gui/draw/icons/cache.h"
#include "gui/draw/icons/set.h"

namespace TlnGui {

namespace {

struct Drawing {
    IconCallback Callback = nullptr;
    void* UserData = nullptr;
};

struct RegisteredIcon {
    char Name[48];
    Drawing Draw;
};

struct Registry {
    Drawing Overrides[256];
    ImVector<RegisteredIcon> Icons;
    // Pairs of first and last code point; while the third entry is 0 the list ends after the
    // built-in pair.
    ImWchar GlyphRanges[5] = {0xE000, 0xE0FF, 0, 0, 0};
    char Utf8[256 + MaxRegisteredIcons][4] = {};
};

Registry& registry()
{
    static Registry r;
    return r;
}

bool is_alnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Letters and digits compared case-insensitively; everything else is skipped.
bool same_name(const char* a, const char* b)
{
    for (;;) {
        while (*a && !is_alnum(*a)) ++a;
        while (*b && !is_alnum(*b)) ++b;
        // At least one name has run out of letters and digits. They match if both have:
        // "arrow-left" equals "ArrowLeft", but "Arrow" does not.
        if (!*a || !*b) return !*a && !*b;
        if (fold(*a) != fold(*b)) return false;
        ++a;
        ++b;
    }
}

int registered_index(int id)
{
    if (id < FirstRegisteredIconId) return -1;
    const int k = id - FirstRegisteredIconId;
    return k < registry().Icons.Size ? k : -1;
}

} // namespace

int RegisterIcon(const char* name, IconCallback callback, void* user_data)
{
    if (!name || !*name) return -1;
    const int id = FindIcon(name);
    if (!callback && id < 0) return -1;
    ClearIconCache();
    Registry& r = registry();
    if (id >= 0 && id <= 255) {
        r.Overrides[id] = {callback, user_data};
        return id;
    }
    if (const int k = registered_index(id); k >= 0) {
        // A null callback is stored here as well: the icon then keeps its id and name but draws
        // nothing.
        r.Icons[k].Draw = {callback, user_data};
        return id;
    }
    if (r.Icons.Size >= MaxRegisteredIcons) return -1;
    RegisteredIcon icon;
    std::snprintf(icon.Name, sizeof icon.Name, "%s", name);
    icon.Draw = {callback, user_data};
    r.Icons.push_back(icon);
    r.GlyphRanges[2] = 0xE400;
    r.GlyphRanges[3] = ImWchar(0xE400 + r.Icons.Size - 1);
    return FirstRegisteredIconId + r.Icons.Size - 1;
}

int FindIcon(const char* name)
{
    if (!name || !*name) return -1;
    if (std::strncmp(name, "TlnIcon_", 8) == 0) name += 8;
    for (int i = 0; i < 256; ++i)
        if (same_name(name, BuiltinIconNames[i])) return i;
    const Registry& r = registry();
    for (int k = 0; k < r.Icons.Size; ++k)
        if (same_name(name, r.Icons[k].Name)) return FirstRegisteredIconId + k;
    return -1;
}

const char* GetIconName(int id)
{
    if (id >= 0 && id <= 255) return BuiltinIconNames[id];
    const int k = registered_index(id);
    return k >= 0 ? registry().Icons[k].Name : "";
}

int GetIconCount()
{
    return 256 + registry().Icons.Size;
}

int GetIconIdAt(int index)
{
    if (index < 0) return -1;
    if (index <= 255) return index;
    // The gap between the two id ranges is skipped here: index 256 gives id 1024, index 257 gives
    // 1025.
    return index < GetIconCount() ? index + (FirstRegisteredIconId - 256) : -1;
}

unsigned IconGlyph(int id)
{
    if (id >= 0 && id <= 255) return 0xE000u + unsigned(id);
    const int k = registered_index(id);
    return k >= 0 ? 0xE400u + unsigned(k) : 0u;
}

const char* IconGlyphUtf8(int id)
{
    const unsigned cp = IconGlyph(id);
    if (cp == 0) return "";
    // A non-zero code point means the id is built in or registered, so the slot index is in range.
    // Id 1024 takes slot 256 and gets the bytes EE 90 80 for U+E400.
    char* slot = registry().Utf8[id <= 255 ? id : 256 + (id - FirstRegisteredIconId)];
    // Every icon code point lies in U+E000..U+E7FF: three bytes.
    slot[0] = char(0xE0 | (cp >> 12));
    slot[1] = char(0x80 | ((cp >> 6) & 0x3F));
    slot[2] = char(0x80 | (cp & 0x3F));
    slot[3] = 0;
    return slot;
}

const ImWchar* GetIconGlyphRanges()
{
    return registry().GlyphRanges;
}

bool IsIconId(int id)
{
    return (id >= 0 && id <= 255) || registered_index(id) >= 0;
}

void DrawIconDrawing(const IconCanvas& canvas, int id)
{
    const Registry& r = registry();
    if (id >= 0 && id <= 255) {
        const Drawing& d = r.Overrides[id];
        if (d.Callback)
            d.Callback(canvas, d.UserData);
        else
            DrawBuiltinIcon(canvas, id);
        return;
    }
    const int k = registered_index(id);
    if (k < 0) return;
    // A copy: the callback may register icons and move the list.
    const Drawing d = r.Icons[k].Draw;
    if (d.Callback) d.Callback(canvas, d.UserData);
}

void ShutdownIconRegistry()
{
    Registry& r = registry();
    for (Drawing& d : r.Overrides) d = {};
    r.Icons.clear();
    r.GlyphRanges[2] = 0;
    r.GlyphRanges[3] = 0;
    ClearIconCache();
}

} // namespace TlnGui
