// The icon vertex cache: the triangles the renderer made for an icon at one
// size, stroke width and colour mode, kept in template colours (white for the
// colour, black for colour2) and relative to the icon's centre. A later draw
// of the same icon copies them, choosing each vertex's colour by its template
// and turning it about the new centre, so colour, opacity and rotation never
// split an entry.
//
// GUI thread only: the store is process-wide and unlocked. It is cleared
// whole when it reaches 2048 entries, when it is switched off, when the icon
// registry changes and on request; nothing is evicted piecemeal.
#pragma once

#include <imgui.h>

#include "gui/draw/icons/icons.h"

namespace TlnGui {

// Hashed as these 24 bytes in memory order.
struct IconCacheKey {
    int Id = 0;
    int Mode = 0;
    int Size = 0;        // effective size in pixels x 8, rounded
    int StrokeWidth = 0; // pixels x 16, rounded
    int FringeScale = 0; // the list's fringe scale x 64, rounded
    int Flags = 0;       // the list's anti-aliasing flags
    bool operator==(const IconCacheKey&) const = default;
};

struct IconCacheEntry {
    IconCacheKey Key;
    ImVector<ImVec2> Positions;          // relative to the icon's centre
    ImVector<unsigned char> Alphas;      // each template vertex's alpha
    ImVector<unsigned char> Secondary;   // 1: drawn in colour2
    ImVector<int> Indices;               // relative to the entry's first vertex
};

constexpr int IconCacheCapacity = 2048;

// On at start-up; switching it off also clears the cache.
void SetIconCacheEnabled(bool enabled);
bool IsIconCacheEnabled();
void ClearIconCache();
int GetIconCacheSize();

// The key of an icon drawn into `list`; false when the size or stroke width
// cannot be keyed (beyond what the key's integers hold).
bool MakeIconCacheKey(const ImDrawList* list, int id, IconMode mode, float size, float stroke_width,
                      IconCacheKey* key);
// 32-bit FNV-1a over the key's bytes; never 0.
ImU32 HashIconCacheKey(const IconCacheKey& key);
// The entry stored under the key, or null.
const IconCacheEntry* FindIconCacheEntry(const IconCacheKey& key);

// The three steps of a cached draw:
// copies an entry into the list about `centre`, turned by `rotation`, in the colours;
void ReplayIconCache(ImDrawList* list, const IconCacheEntry& entry, ImVec2 centre, ImU32 colour, ImU32 colour2,
                     float rotation);
// keeps what the renderer appended from `first_vertex` and `first_index` (under the
// command's `vertex_offset`) as a new entry, unless the hash is taken or an index
// falls outside those vertices;
void StoreIconCache(const IconCacheKey& key, const ImDrawList* list, int first_vertex, int first_index,
                    unsigned vertex_offset, ImVec2 centre);
// gives template-coloured vertices from `first_vertex` on their colours and turns them.
void RecolorIconVertices(ImDrawList* list, int first_vertex, ImU32 colour, ImU32 colour2, ImVec2 centre,
                         float rotation);

// DrawIcon's way through the cache: a hit replays, a miss renders in
// template colours, keeps what it can and recolours.
void DrawCachedIcon(ImDrawList* list, const IconDrawCall& call, const IconColors& colors);

} // namespace TlnGui
