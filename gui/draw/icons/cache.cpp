// [SECTION] Store
// [SECTION] Keys
// [SECTION] Replay, store and recolour
// [SECTION] Cached draw
#include "gui/draw/icons/cache.h"

#include <cmath>
#include <cstring>

namespace TlnGui {

// [SECTION] Store

namespace {

// Owns the entries through raw pointers. Index holds position + 1 so that its default of 0 can
// mean "absent". Entries are appended and freed all together, not removed singly, so a stored
// position stays right until the next clear.
struct Store {
    ImVector<IconCacheEntry*> Entries; // in insertion order
    ImGuiStorage Index;                // key hash -> entry position + 1
    bool Enabled = true;
    ~Store() { clear(); }
    void clear()
    {
        // ImVector frees its own array but not what its pointers refer to, so the entries go
        // first. Index must be emptied in the same step, or its positions would refer to entries
        // that are gone.
        for (IconCacheEntry* e : Entries) IM_DELETE(e);
        Entries.clear();
        Index.Clear();
    }
};

Store& store()
{
    static Store s;
    return s;
}

// The template colours the renderer draws a cached icon in: a vertex whose
// red byte has its top bit set was drawn in the colour.
constexpr ImU32 template_colour = 0xFFFFFFFFu;
constexpr ImU32 template_colour2 = 0xFF000000u;

bool is_secondary(ImU32 col)
{
    return (col & 0xFFu) < 0x80u;
}

// Replaces the alpha and keeps the other three channels. The template is drawn at alpha 255, so
// its vertex alpha is a fraction to scale by: alpha 128 under template alpha 128 gives 64.25,
// rounded to 64.
ImU32 scaled_colour(ImU32 colour, unsigned template_alpha)
{
    const float a = float(colour >> IM_COL32_A_SHIFT);
    const float k = template_alpha >= 255u ? 1.0f : float(template_alpha) / 255.0f;
    const ImU32 alpha = ImU32(std::floor(a * k + 0.5f));
    return (colour & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
}

// A number of steps the key can hold, or -1.
int key_steps(float value, float steps)
{
    // Adding 0.5 before truncation rounds to the nearest step: size 20.3 at 8 steps gives 162.9,
    // so 162. The upper bound is the largest float below 2^31, which keeps the cast in range, and
    // NaN fails the comparison and gives -1.
    const float v = value * steps + 0.5f;
    return v >= 0.0f && v < 2147483520.0f ? int(v) : -1;
}

} // namespace

void SetIconCacheEnabled(bool enabled)
{
    // The cached draw below does not read this flag, so choosing between it and a plain render is
    // up to the caller.
    store().Enabled = enabled;
    if (!enabled) ClearIconCache();
}

bool IsIconCacheEnabled()
{
    return store().Enabled;
}

// Frees the entries, so a pointer obtained from FindIconCacheEntry must not be used after this.
void ClearIconCache()
{
    store().clear();
}

int GetIconCacheSize()
{
    return store().Entries.Size;
}

// [SECTION] Keys

bool MakeIconCacheKey(const ImDrawList* list, int id, IconMode mode, float size, float stroke_width,
                      IconCacheKey* key)
{
    key->Id = id;
    key->Mode = mode;
    // Sizes that round to the same eighth of a pixel share an entry: 20.0 and 20.05 both give 160,
    // and both replay whichever was drawn first.
    key->Size = key_steps(size, 8.0f);
    key->StrokeWidth = key_steps(stroke_width, 16.0f);
    key->FringeScale = key_steps(list->_FringeScale, 64.0f);
    // Masking keeps unrelated list flags from splitting entries that hold the same triangles.
    key->Flags = list->Flags & (ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill);
    return key->Size >= 0 && key->StrokeWidth >= 0 && key->FringeScale >= 0;
}

ImU32 HashIconCacheKey(const IconCacheKey& key)
{
    static_assert(sizeof(IconCacheKey) == 24, "the key is hashed as its six fields");
    unsigned char bytes[24];
    std::memcpy(bytes, &key, sizeof bytes);
    ImU32 h = 0x811C9DC5u;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 16777619u;
    }
    return h != 0 ? h : 1u;
}

const IconCacheEntry* FindIconCacheEntry(const IconCacheKey& key)
{
    const Store& s = store();
    const int at = s.Index.GetInt(HashIconCacheKey(key), 0);
    if (at < 1 || at > s.Entries.Size) return nullptr;
    const IconCacheEntry* e = s.Entries[at - 1];
    // The index knows only the hash, so the whole key is compared. A different key with the same
    // hash counts as a miss instead of replaying the wrong icon.
    return e->Key == key ? e : nullptr;
}

// [SECTION] Replay, store and recolour

void ReplayIconCache(ImDrawList* list, const IconCacheEntry& entry, ImVec2 centre, ImU32 colour, ImU32 colour2,
                     float rotation)
{
    const int vertices = entry.Positions.Size, indices = entry.Indices.Size;
    if (vertices == 0 || indices == 0) return;
    list->PrimReserve(indices, vertices);
    const float cs = std::cos(rotation), sn = std::sin(rotation);
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    ImDrawVert* v = list->_VtxWritePtr;
    for (int i = 0; i < vertices; ++i) {
        const ImVec2 d = entry.Positions[i];
        // With y pointing down a positive rotation turns clockwise: at a quarter turn the offset
        // (1, 0) becomes (0, 1), below the centre.
        v[i].pos = ImVec2(centre.x + d.x * cs - d.y * sn, centre.y + d.x * sn + d.y * cs);
        v[i].uv = uv;
        v[i].col = scaled_colour(entry.Secondary[i] ? colour2 : colour, entry.Alphas[i]);
    }
    ImDrawIdx* ix = list->_IdxWritePtr;
    // Read after PrimReserve, which may start a new vertex offset for 16-bit indices and restart
    // the current index at 0.
    const unsigned base = list->_VtxCurrentIdx;
    for (int i = 0; i < indices; ++i) ix[i] = ImDrawIdx(base + unsigned(entry.Indices[i]));
    // PrimReserve grows the buffers but leaves these three to the writer. They must advance by
    // just what was reserved, or the next primitive would overwrite this icon.
    list->_VtxWritePtr += vertices;
    list->_IdxWritePtr += indices;
    list->_VtxCurrentIdx += unsigned(vertices);
}

void StoreIconCache(const IconCacheKey& key, const ImDrawList* list, int first_vertex, int first_index,
                    unsigned vertex_offset, ImVec2 centre)
{
    Store& s = store();
    const ImU32 hash = HashIconCacheKey(key);
    // Two keys with one hash: the second icon is simply never cached.
    if (s.Index.GetInt(hash, 0) != 0) return;
    const int vertex_count = list->VtxBuffer.Size;
    IconCacheEntry* e = IM_NEW(IconCacheEntry)();
    e->Key = key;
    // Takes everything up to the end of the list, so it must run right after the render, while the
    // vertices are unturned and still in template colours.
    const int n = vertex_count - first_vertex;
    e->Positions.resize(n);
    e->Alphas.resize(n);
    e->Secondary.resize(n);
    for (int i = 0; i < n; ++i) {
        const ImDrawVert& d = list->VtxBuffer[first_vertex + i];
        e->Positions[i] = ImVec2(d.pos.x - centre.x, d.pos.y - centre.y);
        e->Alphas[i] = (unsigned char)(d.col >> IM_COL32_A_SHIFT);
        e->Secondary[i] = is_secondary(d.col) ? 1 : 0;
    }
    const int m = list->IdxBuffer.Size - first_index;
    e->Indices.resize(m);
    for (int i = 0; i < m; ++i) {
        // List indices count from the command's vertex offset: index 10 under offset 70000 is
        // vertex 70010, stored as 6 when the icon began at 70004. The 64-bit sum cannot wrap.
        const int64_t at = int64_t(list->IdxBuffer[first_index + i]) + int64_t(vertex_offset);
        if (at >= vertex_count || at < first_vertex) {
            IM_DELETE(e);
            return;
        }
        e->Indices[i] = int(at - first_vertex);
    }
    // No partial eviction: a full cache starts again.
    if (s.Entries.Size >= IconCacheCapacity) ClearIconCache();
    s.Entries.push_back(e);
    // Set after the push, so the size is the new entry's position + 1.
    s.Index.SetInt(hash, s.Entries.Size);
}

void RecolorIconVertices(ImDrawList* list, int first_vertex, ImU32 colour, ImU32 colour2, ImVec2 centre,
                         float rotation)
{
    const bool turn = rotation != 0.0f;
    const float cs = std::cos(rotation), sn = std::sin(rotation);
    for (int i = first_vertex; i < list->VtxBuffer.Size; ++i) {
        ImDrawVert& v = list->VtxBuffer[i];
        // The old colour is read as a template, so this may run just once on a vertex: afterwards
        // its red byte no longer tells the two colours apart.
        v.col = scaled_colour(is_secondary(v.col) ? colour2 : colour, v.col >> IM_COL32_A_SHIFT);
        if (turn) {
            const float dx = v.pos.x - centre.x, dy = v.pos.y - centre.y;
            v.pos = ImVec2(centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs);
        }
    }
}

// [SECTION] Cached draw

void DrawCachedIcon(ImDrawList* list, const IconDrawCall& call, const IconColors& colors)
{
    IconCacheKey key;
    if (!MakeIconCacheKey(list, call.Id, colors.Mode, call.Size, call.StrokeWidth, &key)) {
        RenderIcon(list, call, colors);
        return;
    }
    if (const IconCacheEntry* hit = FindIconCacheEntry(key)) {
        ReplayIconCache(list, *hit, call.Centre, colors.Color, colors.Color2, call.Rotation);
        return;
    }
    // These marks are taken before rendering, to tell afterwards what was appended and whether it
    // stayed within one command.
    const int commands = list->CmdBuffer.Size;
    const int first_index = list->IdxBuffer.Size;
    const int first_vertex = list->VtxBuffer.Size;
    const unsigned vertex_offset = list->_CmdHeader.VtxOffset;
    IconDrawCall plain = call;
    plain.Rotation = 0.0f;
    IconColors templ = colors;
    templ.Color = template_colour;
    templ.Color2 = template_colour2;
    RenderIcon(list, plain, templ);
    // A new command or vertex offset would leave the appended indices without one common base, so
    // such a draw is not stored, though it is still recoloured below.
    if (list->CmdBuffer.Size == commands && list->_CmdHeader.VtxOffset == vertex_offset &&
        list->VtxBuffer.Size > first_vertex)
        StoreIconCache(key, list, first_vertex, first_index, vertex_offset, call.Centre);
    // Comes after the store, which needs the template colours and upright positions, and runs
    // whether or not anything was stored, as the list still holds template colours.
    RecolorIconVertices(list, first_vertex, colors.Color, colors.Color2, call.Centre, call.Rotation);
}

} // namespace TlnGui
