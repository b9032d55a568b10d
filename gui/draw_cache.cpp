// [SECTION] Registry
// [SECTION] Style hash
// [SECTION] Draw cache
// [SECTION] Lazy and animated-height regions
// [SECTION] Glyph preloading
// [SECTION] Screenshots
#include "gui/draw_cache.h"

#include <imgui_internal.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "gui/draw/image.h"
#include "gui/draw/png.h"
#include "gui/draw/raster.h"
#include "gui/motion.h"

namespace TlnGui {

// [SECTION] Registry

namespace {

// Nesting levels of BeginDrawCache that get a Capture slot. Deeper levels still draw and still
// count in Depth, so that their EndDrawCache calls stay matched.
constexpr int max_captures = 8;
constexpr int max_regions_deep = 16;
constexpr int sweep_every = 64;
constexpr int unused_limit = 120;
// Frames for which a region goes on being drawn live after the mouse was last over it: hovered at
// frame 100, it can be replayed again from frame 131.
constexpr int hover_hold = 31;

// Xored into a region's id to give one label several slots in the window's state storage. The bare
// id holds the last measured height, and the tagged ids hold the width, the height before that one
// and the tween's own key.
constexpr ImGuiID tag_width = 0x57494454;    // "WIDT"
constexpr ImGuiID tag_previous = 0x50524556; // "PREV"
constexpr ImGuiID tag_height = 0x48474854;   // "HGHT"

// A copy of one draw command and the vertices it uses. Regions hold these by pointer because
// ImVector runs no destructors on its elements, and each record owns two buffers.
struct CommandRecord {
    ImTextureRef Texture;
    ImVec4 Clip;
    ImVector<ImDrawVert> Vertices;
    ImVector<ImU32> Indices; // from the first recorded vertex
};

// One cached label. List, Position, Clip and StyleHash describe the conditions of the last live
// drawing and must match before Commands may be replayed. Valid is set only after a complete
// recording, which may be an empty one.
struct Region {
    ImGuiID Id = 0;
    int LastUsed = -1;
    // Far enough in the past that a new region does not count as recently hovered.
    int LastHovered = -1000;
    ImDrawList* List = nullptr;
    ImVec2 Position;
    ImVec2 Size;
    ImVec4 Clip;
    ImU32 StyleHash = 0;
    bool Valid = false;
    ImVector<CommandRecord*> Commands;
};

struct Capture {
    Region* Owner = nullptr; // null once the cache was cleared under it
    ImDrawList* List = nullptr;
    int FirstCommand = 0;
    int FirstIndex = 0;
    ImVec2 Cursor;
    ImVec4 Clip;
};

void free_commands(Region& r)
{
    for (CommandRecord* c : r.Commands) IM_DELETE(c);
    r.Commands.clear();
}

struct Registry {
    ImGuiContext* Context = nullptr;
    ImVector<Region*> Regions;
    ImGuiStorage Index; // region id -> 1 + its place in Regions
    Capture Captures[max_captures];
    int Depth = 0; // counts levels past the recorded ones too
    int FrameSeen = -1;
    int Replays = 0;
    int HashFrame = -1;
    ImU32 Hash = 0;

    // Depth is left as it is, so that pending EndDrawCache calls still close their groups; the
    // null owners tell them that there is no region left to fill.
    void clear()
    {
        for (Region* r : Regions) {
            free_commands(*r);
            IM_DELETE(r);
        }
        Regions.clear();
        Index.Clear();
        for (Capture& c : Captures) c.Owner = nullptr;
    }
    ~Registry() { clear(); }
};

Registry registry;

// Regions refer to draw lists and textures of the context they were drawn in, so a change of
// context drops them all, together with any open levels.
void adopt_context()
{
    ImGuiContext* now = ImGui::GetCurrentContext();
    if (registry.Context == now) return;
    registry.clear();
    registry.Depth = 0;
    registry.FrameSeen = -1;
    registry.Replays = 0;
    registry.HashFrame = -1;
    registry.Context = now;
}

// Fills the gap with the last region instead of shifting the rest, so the order of Regions means
// nothing. Removing place 0 of A, B, C leaves C, B, and C's index entry changes from 3 to 1.
void remove_region(int at)
{
    Region* r = registry.Regions[at];
    registry.Index.SetInt(r->Id, 0);
    free_commands(*r);
    IM_DELETE(r);
    const int last = registry.Regions.Size - 1;
    if (at != last) {
        registry.Regions[at] = registry.Regions[last];
        registry.Index.SetInt(registry.Regions[at]->Id, at + 1);
    }
    registry.Regions.pop_back();
}

// With sweeps at frames 64, 128 and 192, a region last used at frame 10 survives the one at 128
// (118 frames unused) and goes at 192. After a removal another region sits at i, so i moves on
// only when nothing was removed.
void sweep(int now)
{
    for (int i = 0; i < registry.Regions.Size;)
        if (now - registry.Regions[i]->LastUsed > unused_limit)
            remove_region(i);
        else
            ++i;
}

// [SECTION] Style hash

struct Fnv {
    ImU32 H = 2166136261u;
    void add(const void* p, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) H = (H ^ b[i]) * 16777619u;
    }
    // Hashes the raw bytes of the value, so T must have no padding. 0.0 and -0.0 hash differently,
    // which costs no more than a new recording.
    template <typename T> void field(const T& v) { add(&v, sizeof v); }
};

// Field by field, so the record's padding never counts.
void hash_style(Fnv& h, const ImGuiStyle& s)
{
    // The hash is the only thing a replay checks about the style, so a field that affects drawing
    // has to appear in this list for its changes to be noticed.
    h.field(s.FontSizeBase);
    h.field(s.FontScaleMain);
    h.field(s.FontScaleDpi);
    h.field(s.Alpha);
    h.field(s.DisabledAlpha);
    h.field(s.WindowPadding);
    h.field(s.WindowRounding);
    h.field(s.WindowBorderSize);
    h.field(s.WindowBorderHoverPadding);
    h.field(s.WindowMinSize);
    h.field(s.WindowTitleAlign);
    h.field(s.WindowMenuButtonPosition);
    h.field(s.ChildRounding);
    h.field(s.ChildBorderSize);
    h.field(s.PopupRounding);
    h.field(s.PopupBorderSize);
    h.field(s.FramePadding);
    h.field(s.FrameRounding);
    h.field(s.FrameBorderSize);
    h.field(s.ItemSpacing);
    h.field(s.ItemInnerSpacing);
    h.field(s.CellPadding);
    h.field(s.TouchExtraPadding);
    h.field(s.IndentSpacing);
    h.field(s.ColumnsMinSpacing);
    h.field(s.ScrollbarSize);
    h.field(s.ScrollbarRounding);
    h.field(s.ScrollbarPadding);
    h.field(s.GrabMinSize);
    h.field(s.GrabRounding);
    h.field(s.LogSliderDeadzone);
    h.field(s.ImageRounding);
    h.field(s.ImageBorderSize);
    h.field(s.TabRounding);
    h.field(s.TabBorderSize);
    h.field(s.TabMinWidthBase);
    h.field(s.TabMinWidthShrink);
    h.field(s.TabCloseButtonMinWidthSelected);
    h.field(s.TabCloseButtonMinWidthUnselected);
    h.field(s.TabBarBorderSize);
    h.field(s.TabBarOverlineSize);
    h.field(s.TableAngledHeadersAngle);
    h.field(s.TableAngledHeadersTextAlign);
    h.field(s.TreeLinesFlags);
    h.field(s.TreeLinesSize);
    h.field(s.TreeLinesRounding);
    h.field(s.DragDropTargetRounding);
    h.field(s.DragDropTargetBorderSize);
    h.field(s.DragDropTargetPadding);
    h.field(s.ColorMarkerSize);
    h.field(s.ColorButtonPosition);
    h.field(s.ButtonTextAlign);
    h.field(s.SelectableTextAlign);
    h.field(s.InputTextCursorSize);
    h.field(s.SeparatorSize);
    h.field(s.SeparatorTextBorderSize);
    h.field(s.SeparatorTextAlign);
    h.field(s.SeparatorTextPadding);
    h.field(s.DisplayWindowPadding);
    h.field(s.DisplaySafeAreaPadding);
    h.field(s.MouseCursorScale);
    h.field(s.AntiAliasedLines);
    h.field(s.AntiAliasedLinesUseTex);
    h.field(s.AntiAliasedFill);
    h.field(s.CurveTessellationTol);
    h.field(s.CircleTessellationMaxError);
    h.field(s.Colors); // an array of float quadruples: no padding
    h.field(s.HoverStationaryDelay);
    h.field(s.HoverDelayShort);
    h.field(s.HoverDelayNormal);
    h.field(s.HoverFlagsForTooltipMouse);
    h.field(s.HoverFlagsForTooltipNav);
    h.field(s._MainScale);
    h.field(s._NextFrameFontSizeBase);
}

// Adds what else shapes the recorded vertices: the font, its size, the atlas texture and the
// framebuffer scale. Recorded texture coordinates point into the atlas as it was, so a replaced or
// resized atlas has to give another hash.
ImU32 frame_style_hash()
{
    ImGuiContext& g = *ImGui::GetCurrentContext();
    Fnv h;
    hash_style(h, g.Style);
    const ImFont* font = ImGui::GetFont();
    const float font_size = ImGui::GetFontSize();
    h.field(font);
    h.field(font_size);
    const ImTextureData* tex = g.IO.Fonts ? g.IO.Fonts->TexData : nullptr;
    h.field(tex);
    if (tex) {
        h.field(tex->UniqueID);
        h.field(tex->Width);
        h.field(tex->Height);
    }
    h.field(g.IO.DisplayFramebufferScale);
    return h.H;
}

// [SECTION] Draw cache

bool same(const ImVec2& a, const ImVec2& b) { return a.x == b.x && a.y == b.y; }
bool same(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Copies the recorded geometry into the list, then has a Dummy of the recorded size take the
// region's place in the layout. No widget code runs, so a replayed region has no items inside it
// that could react to input.
void replay(Region& r, ImDrawList* list)
{
    for (const CommandRecord* c : r.Commands) {
        // The recorded rectangle is already the final one in screen coordinates, so it is not
        // intersected with the current clip again.
        list->PushClipRect(ImVec2(c->Clip.x, c->Clip.y), ImVec2(c->Clip.z, c->Clip.w), false);
        list->PushTexture(c->Texture);
        const int vertex_count = c->Vertices.Size, index_count = c->Indices.Size;
        // Reserves exact counts and adds the indices to the current command. The write pointers
        // and the vertex index below must advance by these same counts, or the next primitive
        // would land in the wrong place.
        list->PrimReserve(index_count, vertex_count);
        // Read after the reserve: it may have started a new vertex offset.
        const unsigned base = list->_VtxCurrentIdx;
        std::memcpy(list->_VtxWritePtr, c->Vertices.Data, size_t(vertex_count) * sizeof(ImDrawVert));
        for (int k = 0; k < index_count; ++k) list->_IdxWritePtr[k] = ImDrawIdx(base + c->Indices[k]);
        list->_VtxWritePtr += vertex_count;
        list->_IdxWritePtr += index_count;
        list->_VtxCurrentIdx += unsigned(vertex_count);
        list->PopTexture();
        list->PopClipRect();
    }
    ImGui::SetCursorScreenPos(r.Position);
    ImGui::Dummy(r.Size);
}

// The commands drawn since the capture began; false when a callback came
// among them.
bool record(Region& r, const Capture& cap)
{
    const ImDrawList& list = *cap.List;
    const int vertex_total = list.VtxBuffer.Size;
    // Starts at the command that was open when the capture began, since drawing with the same
    // texture and clip extends it. FirstIndex cuts off the earlier part: a command with offset 0
    // and 30 elements, captured from index 18, yields indices 18 to 29.
    for (int i = cap.FirstCommand > 0 ? cap.FirstCommand : 0; i < list.CmdBuffer.Size; ++i) {
        const ImDrawCmd& cmd = list.CmdBuffer[i];
        if (cmd.UserCallback) {
            // A callback cannot be kept as vertices, so one inside the region leaves it without a
            // record and it is drawn live. One from before the capture does not matter.
            if (cmd.IdxOffset >= unsigned(cap.FirstIndex)) return false;
            continue;
        }
        const unsigned from = cmd.IdxOffset > unsigned(cap.FirstIndex) ? cmd.IdxOffset : unsigned(cap.FirstIndex);
        const unsigned to = cmd.IdxOffset + cmd.ElemCount;
        if (from >= to || to > unsigned(list.IdxBuffer.Size)) continue;
        // Finds the lowest and highest vertex in use; everything between them is copied as one
        // block.
        unsigned lo = UINT32_MAX, hi = 0;
        for (unsigned k = from; k < to; ++k) {
            const unsigned v = cmd.VtxOffset + list.IdxBuffer[int(k)];
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        // Copying up to such a vertex would read past the buffer, so the command is left out.
        if (hi >= unsigned(vertex_total)) continue;
        CommandRecord* c = IM_NEW(CommandRecord)();
        c->Texture = cmd.TexRef;
        c->Clip = cmd.ClipRect;
        c->Vertices.resize(int(hi - lo + 1));
        std::memcpy(c->Vertices.Data, list.VtxBuffer.Data + lo, size_t(hi - lo + 1) * sizeof(ImDrawVert));
        c->Indices.resize(int(to - from));
        // Indices are rebased to the lowest vertex. With VtxOffset 0 and a lowest vertex of 100,
        // index 103 is stored as 3, and a replay whose base is 40 writes 43.
        for (unsigned k = from; k < to; ++k) c->Indices[int(k - from)] = cmd.VtxOffset + list.IdxBuffer[int(k)] - lo;
        r.Commands.push_back(c);
    }
    return true;
}

} // namespace

// True means that the caller draws the contents and then calls EndDrawCache; false means that the
// record was replayed and the caller must do neither. The contents themselves are not compared, so
// a caller whose data has changed passes force.
bool BeginDrawCache(const char* label, bool force)
{
    adopt_context();
    const int now = ImGui::GetFrameCount();
    if (registry.FrameSeen != now) {
        registry.FrameSeen = now;
        registry.Replays = 0;
        // A capture never spans frames: one left open is abandoned.
        registry.Depth = 0;
        // Depth is 0 at this point, so no capture in use can own a region that the sweep frees.
        if (now % sweep_every == 0) sweep(now);
    }
    const ImGuiID id = ImGui::GetID(label);
    // Places are stored from 1, which lets 0 stand for an unknown id.
    const int slot = registry.Index.GetInt(id, 0);
    Region* r = nullptr;
    if (slot > 0 && slot <= registry.Regions.Size) {
        r = registry.Regions[slot - 1];
    } else {
        r = IM_NEW(Region)();
        r->Id = id;
        registry.Regions.push_back(r);
        registry.Index.SetInt(id, registry.Regions.Size);
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImVec4 clip = list->_ClipRectStack.Size ? list->_ClipRectStack.back() : list->_CmdHeader.ClipRect;
    // One hash a frame, taken at the first call, serves all regions of that frame.
    if (registry.HashFrame != now) {
        registry.HashFrame = now;
        registry.Hash = frame_style_hash();
    }
    // Tests the rectangle of the last recording, without clipping it to the current clip
    // rectangle.
    if (r->Valid && ImGui::IsMouseHoveringRect(r->Position, ImVec2(r->Position.x + r->Size.x, r->Position.y + r->Size.y), false)) r->LastHovered = now;

    const ImGuiIO& io = ImGui::GetIO();
    // Recorded vertices hold absolute screen positions, so the cursor and clip must be exactly
    // equal, not just close. Hovering or visible keyboard navigation needs real widgets, and a
    // region inside another capture is drawn live. The region must also have been used in the
    // previous frame, so one that was hidden for a while is recorded afresh.
    if (!force && r->Valid && r->LastUsed == now - 1 && r->List == list && same(r->Position, cursor) &&
        same(r->Clip, clip) && r->StyleHash == registry.Hash && now - r->LastHovered >= hover_hold &&
        !(io.NavActive && io.NavVisible) && registry.Depth == 0) {
        r->LastUsed = now;
        replay(*r, list);
        ++registry.Replays;
        return false;
    }
    r->LastUsed = now;
    if (registry.Depth < max_captures) {
        Capture& c = registry.Captures[registry.Depth];
        c.Owner = r;
        c.List = list;
        // The last command, not the next one, because the region's first primitives may be merged
        // into it.
        c.FirstCommand = list->CmdBuffer.Size - 1;
        c.FirstIndex = list->IdxBuffer.Size;
        c.Cursor = cursor;
        c.Clip = clip;
        r->StyleHash = registry.Hash;
    } else {
        // Without a Capture, EndDrawCache cannot refresh this region, so its older record is
        // withdrawn.
        r->Valid = false;
    }
    ++registry.Depth;
    // The group turns everything the caller draws into a single item, whose size EndDrawCache
    // reads.
    ImGui::BeginGroup();
    return true;
}

// Closes the group before anything else, because this is due at any depth and makes the region the
// last item for GetItemRectSize. The old record is freed before the early return below, so a
// nested region ends up with none.
void EndDrawCache()
{
    if (registry.Depth == 0 || registry.Context != ImGui::GetCurrentContext()) return;
    ImGui::EndGroup();
    --registry.Depth;
    if (registry.Depth >= max_captures) return;
    const Capture& cap = registry.Captures[registry.Depth];
    if (!cap.Owner) return;
    Region& r = *cap.Owner;
    free_commands(r);
    r.Valid = false;
    r.List = cap.List;
    r.Position = cap.Cursor;
    r.Clip = cap.Clip;
    r.Size = ImGui::GetItemRectSize();
    // What a nested region drew belongs to its outermost region's record.
    if (registry.Depth > 0 || ImGui::GetWindowDrawList() != cap.List) return;
    if (record(r, cap))
        r.Valid = true;
    else
        free_commands(r);
}

void ClearDrawCache()
{
    adopt_context();
    registry.clear();
}

// Either pointer may be null. The replay counter is reset by a frame's first BeginDrawCache, so
// until then it belongs to an earlier frame and 0 is reported.
void GetDrawCacheStats(int* region_count, int* replays_this_frame)
{
    adopt_context();
    if (region_count) *region_count = registry.Regions.Size;
    if (replays_this_frame)
        *replays_this_frame = registry.Context && registry.FrameSeen == ImGui::GetFrameCount() ? registry.Replays : 0;
}

// [SECTION] Lazy and animated-height regions

namespace {

// One open lazy or animated region. A negative Current means that no height has been measured yet,
// and Clipped records that a clip rectangle was pushed and has to be popped.
struct HeightLevel {
    ImGuiID Id = 0;
    ImVec2 Cursor;
    float Current = -1.0f;
    bool Clipped = false;
};

struct HeightStack {
    HeightLevel Levels[max_regions_deep];
    int Depth = 0; // counts levels past the recorded ones too
};

HeightStack lazy_stack, animated_stack;

} // namespace

// Returns false, with a placeholder already laid out, when the region is far from view; EndLazy is
// called only after true. Until a first measurement the height is the estimate, or one frame
// height if that is not positive, and the width is 0.
bool BeginLazy(const char* label, float estimated_height)
{
    const ImGuiID id = ImGui::GetID(label);
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const float h = storage->GetFloat(id, estimated_height > 0.0f ? estimated_height : ImGui::GetFrameHeight());
    const float w = storage->GetFloat(id ^ tag_width, 0.0f);
    const ImDrawList* list = ImGui::GetWindowDrawList();
    const float top = list->GetClipRectMin().y, bottom = list->GetClipRectMax().y;
    const float margin = 0.5f * (bottom - top);
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    // Half the visible height is added on both sides, so contents are ready shortly before they
    // scroll in. With a clip from 100 to 500 the margin is 200, and a region is skipped if it ends
    // above -100 or starts below 700.
    if (cursor.y + h < top - margin || cursor.y > bottom + margin) {
        // Takes the space the contents took when last drawn, which keeps the scroll range steady.
        ImGui::Dummy(ImVec2(w, h));
        return false;
    }
    if (lazy_stack.Depth < max_regions_deep) {
        HeightLevel& l = lazy_stack.Levels[lazy_stack.Depth];
        l.Id = id;
        l.Cursor = cursor;
    }
    ++lazy_stack.Depth;
    ImGui::BeginGroup();
    return true;
}

// Saves the measured size for frames in which the region is out of view. State storage belongs to
// the current window, so this must run in the window that BeginLazy ran in.
void EndLazy()
{
    if (lazy_stack.Depth == 0) return;
    ImGui::EndGroup();
    --lazy_stack.Depth;
    if (lazy_stack.Depth >= max_regions_deep) return;
    const HeightLevel& l = lazy_stack.Levels[lazy_stack.Depth];
    const ImVec2 size = ImGui::GetItemRectSize();
    ImGuiStorage* storage = ImGui::GetStateStorage();
    storage->SetFloat(l.Id, size.y);
    storage->SetFloat(l.Id ^ tag_width, size.x);
}

// Unlike the lazy pair, this one draws its contents in every call, and EndAnimatedHeight is always
// due. The height shown comes from measurements made in earlier calls.
void BeginAnimatedHeight(const char* label, float duration)
{
    const ImGuiID id = ImGui::GetID(label);
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const float target = storage->GetFloat(id, -1.0f);
    const float previous = storage->GetFloat(id ^ tag_previous, target);
    HeightLevel level;
    level.Id = id;
    level.Cursor = ImGui::GetCursorScreenPos();
    // The first call has no measurement and draws at full height without a clip.
    if (target >= 0.0f) {
        level.Current =
            TweenFloatFromTo(id ^ tag_height, EasingCubicOut, target, previous, MotionDuration(false, duration));
        if (level.Current >= 0.0f) {
            const ImVec2 p = level.Cursor;
            // The clip hides what lies below the animated height but does not affect layout, so
            // the group is still measured at its full height.
            ImGui::PushClipRect(p, ImVec2(p.x + ImGui::GetContentRegionAvail().x + 1.0f, p.y + level.Current), true);
            level.Clipped = true;
        }
    }
    if (animated_stack.Depth < max_regions_deep) animated_stack.Levels[animated_stack.Depth] = level;
    ++animated_stack.Depth;
    ImGui::BeginGroup();
}

void EndAnimatedHeight()
{
    if (animated_stack.Depth == 0) return;
    ImGui::EndGroup();
    --animated_stack.Depth;
    if (animated_stack.Depth >= max_regions_deep) return;
    const HeightLevel& l = animated_stack.Levels[animated_stack.Depth];
    const ImVec2 size = ImGui::GetItemRectSize();
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The order matters: the old height has to move to the previous slot before it is overwritten.
    // If the contents grow from 100 to 200, the next call reads target 200 and previous 100, and
    // the one after reads 200 for both.
    storage->SetFloat(l.Id ^ tag_previous, storage->GetFloat(l.Id, size.y));
    storage->SetFloat(l.Id, size.y);
    // Goes back to the region's start and lays out a Dummy of the animated height, so that what
    // follows moves with the animation instead of jumping to the full height.
    if (l.Clipped) {
        ImGui::PopClipRect();
        ImGui::SetCursorScreenPos(l.Cursor);
        ImGui::Dummy(ImVec2(size.x, l.Current));
    }
}

// [SECTION] Glyph preloading

namespace {

// Null without a context or a font; a size of 0 or below means the current font size.
ImFontBaked* baked_of(ImFont* font, float size)
{
    if (!ImGui::GetCurrentContext()) return nullptr;
    if (!font) font = ImGui::GetFont();
    if (!font) return nullptr;
    return font->GetFontBaked(size > 0.0f ? size : ImGui::GetFontSize());
}

inline bool continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

} // namespace

// Decodes UTF-8 and looks up each character, which makes the font bake it now instead of during a
// later frame. Returns how many glyphs that added, so a second call with the same text normally
// gives 0.
int PreloadGlyphs(const char* text, ImFont* font, float size)
{
    if (!text) return 0;
    ImFontBaked* baked = baked_of(font, size);
    if (!baked) return 0;
    const int before = baked->Glyphs.Size;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char lead = *p;
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        unsigned cp = 0xFFFD;
        int used = 1;
        if (length == 1) {
            cp = lead < 0x80 ? lead : 0xFFFD; // a stray continuation byte
        } else {
            static const unsigned char lead_mask[5] = {0, 0, 0x1F, 0x0F, 0x07};
            // Takes the payload bits of the lead byte; each continuation byte then adds six more.
            // E2 82 AC gives 2, then 0x82, then 0x20AC. The terminating zero is not a continuation
            // byte, so a sequence cut short at the end of the text stops there.
            cp = lead & lead_mask[length];
            int k = 1;
            // A missing or bad continuation byte resumes decoding at it.
            for (; k < length && continuation(p[k]); ++k) cp = (cp << 6) | (p[k] & 0x3Fu);
            if (k == length) {
                used = length;
            } else {
                cp = 0xFFFD;
                used = k;
            }
        }
        p += used;
        // Control characters and code points above 0xFFFF are passed over, the latter because they
        // would not fit a 16-bit ImWchar.
        if (cp >= 32 && cp <= 0xFFFF) baked->FindGlyph(ImWchar(cp));
    }
    return baked->Glyphs.Size - before;
}

// Both ends are included, and last is cut to 0xFFFF. The counter is a full unsigned int, since a
// 16-bit one would wrap to 0 after 0xFFFF and the loop would not end.
int PreloadGlyphRange(unsigned int first, unsigned int last, ImFont* font, float size)
{
    if (last < first || first >= 0x10000) return 0;
    ImFontBaked* baked = baked_of(font, size);
    if (!baked) return 0;
    const int before = baked->Glyphs.Size;
    const unsigned int end = last < 0xFFFF ? last : 0xFFFF;
    for (unsigned int c = first; c <= end; ++c) baked->FindGlyphNoFallback(ImWchar(c));
    return baked->Glyphs.Size - before;
}

// [SECTION] Screenshots

namespace {

float scale_of(const ImDrawData& data) { return data.FramebufferScale.x > 0.0f ? data.FramebufferScale.x : 1.0f; }

// Child windows are named after their parent with a slash between, so "Main" matches "Main/list"
// but not "Main2". The length must be that of name; the prefix match guarantees that owner has at
// least as many characters.
bool is_window_or_child(const char* owner, const char* name, size_t length)
{
    return owner && std::strncmp(owner, name, length) == 0 && (owner[length] == 0 || owner[length] == '/');
}

} // namespace

// Works on the draw data of the last rendered frame. The crop box comes from the window's own draw
// list alone, while the picture also includes its children, so a child's drawing outside that box
// is cut off.
bool SaveWindowScreenshot(const char* window_name, const char* path, ImU32 clear_colour)
{
    if (!ImGui::GetCurrentContext() || !window_name || !path) return false;
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->CmdListsCount == 0) return false;
    float bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
    for (const ImDrawList* list : data->CmdLists) {
        if (!list || !list->_OwnerName || std::strcmp(list->_OwnerName, window_name) != 0) continue;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            // Added in 64 bits so that a large offset and count cannot wrap around and pass the
            // test.
            if (uint64_t(cmd.IdxOffset) + cmd.ElemCount > uint64_t(list->IdxBuffer.Size)) continue;
            float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
            for (unsigned k = 0; k < cmd.ElemCount; ++k) {
                const unsigned v = cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + k)];
                if (v >= unsigned(list->VtxBuffer.Size)) continue;
                const ImDrawVert& d = list->VtxBuffer[int(v)];
                // Fully transparent vertices are ignored, otherwise invisible geometry would widen
                // the crop.
                if ((d.col & IM_COL32_A_MASK) == 0) continue;
                x0 = std::fmin(x0, d.pos.x);
                y0 = std::fmin(y0, d.pos.y);
                x1 = std::fmax(x1, d.pos.x);
                y1 = std::fmax(y1, d.pos.y);
            }
            x0 = std::fmax(x0, cmd.ClipRect.x);
            y0 = std::fmax(y0, cmd.ClipRect.y);
            x1 = std::fmin(x1, cmd.ClipRect.z);
            y1 = std::fmin(y1, cmd.ClipRect.w);
            // Also rejects a command without any visible vertex, whose box is still infinite and
            // inverted.
            if (!(x0 < x1 && y0 < y1)) continue;
            bx0 = std::fmin(bx0, x0);
            by0 = std::fmin(by0, y0);
            bx1 = std::fmax(bx1, x1);
            by1 = std::fmax(by1, y1);
        }
    }
    if (!(bx0 < bx1 && by0 < by1)) return false;
    const float s = scale_of(*data);
    TlnImage frame;
    frame.Resize(int(data->DisplaySize.x * data->FramebufferScale.x), int(data->DisplaySize.y * data->FramebufferScale.y),
                 clear_colour);
    if (frame.Width < 1 || frame.Height < 1) return false;
    RasterizeOptions options;
    options.ClearColor = clear_colour;
    const size_t length = std::strlen(window_name);
    for (const ImDrawList* list : data->CmdLists)
        if (list && is_window_or_child(list->_OwnerName, window_name, length))
            RasterizeDrawList(list, frame, data->DisplayPos, options, s);
    // The box is held inside the frame before it becomes pixels.
    auto pixel = [](float v, float limit) { return int(std::fmin(std::fmax(v, -1.0f), limit + 1.0f)); };
    // Rounding the start down and the end up keeps partly covered pixels: at scale 2, 10.3 to 20.2
    // becomes 20 to 41. The clamp comes before the conversion because turning an out-of-range
    // float into an int is undefined.
    const int x0 = pixel(std::floor((bx0 - data->DisplayPos.x) * s), float(frame.Width));
    const int y0 = pixel(std::floor((by0 - data->DisplayPos.y) * s), float(frame.Height));
    const int x1 = pixel(std::ceil((bx1 - data->DisplayPos.x) * s), float(frame.Width));
    const int y1 = pixel(std::ceil((by1 - data->DisplayPos.y) * s), float(frame.Height));
    TlnImage cropped;
    frame.Crop(x0, y0, x1 - x0, y1 - y0, cropped);
    if (cropped.Width < 1 || cropped.Height < 1) return false;
    return SavePng(path, cropped);
}

// Saves the whole frame, with no window filter and no crop.
bool SaveFrameScreenshot(const char* path, ImU32 clear_colour)
{
    if (!path) return false;
    TlnImage image;
    RasterizeOptions options;
    options.ClearColor = clear_colour;
    options.Clear = true;
    if (!RasterizeDrawData(image, options)) return false;
    return SavePng(path, image);
}

} // namespace TlnGui
