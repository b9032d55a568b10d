// Appear, page transition and layout glide blocks.
//
// Every block derives two keys from its id: one for its record, one for its
// tween, each the lowbias32 hash of the id mixed with a four-character tag,
// so the blocks' tweens never meet the widgets' own slots. Records live in
// a small pool found through a sorted id map; the motion update sweeps it.
#include "gui/blocks.h"

#include <imgui_internal.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gui/motion.h"

namespace TlnGui {
namespace {

constexpr uint32_t tag_appear = 0x41505052;       // APPR
constexpr uint32_t tag_appear_tween = 0x41505054; // APPT
constexpr uint32_t tag_page = 0x54524E53;         // TRNS
constexpr uint32_t tag_page_tween = 0x54524E54;   // TRNT
constexpr uint32_t tag_glide = 0x474C444D;        // GLDM
constexpr uint32_t tag_glide_tween = 0x474C4454;  // GLDT

constexpr int max_depth = 32;
constexpr uint32_t record_lifetime = 240;
constexpr uint32_t sweep_interval = 64;

enum Kind { KindAppear = 1, KindPage = 2, KindGlide = 3 };

struct Record {
    ImGuiID key;
    uint32_t frame; // last used
    float value[2]; // a transition's direction, a glide's last position
    int page;       // a transition's page; for a glide, whether it runs
};

struct Open {
    ImDrawList* list;
    int first_vertex;
    ImVec2 offset;
    bool alpha_pushed;
    int kind;
};

struct Blocks {
    ImGuiContext* context = nullptr;
    uint32_t frame = 0;
    std::vector<Record> records;
    ImGuiStorage map; // key -> 1 + record index
    Open open[max_depth];
    int depth = 0;
};

Blocks blocks;

uint32_t lowbias32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

ImGuiID key_of(ImGuiID id, uint32_t tag)
{
    return id == tag ? 1u : lowbias32(id ^ tag);
}

void check_context()
{
    ImGuiContext* current = ImGui::GetCurrentContext();
    if (current == blocks.context) return;
    ResetBlocks();
    blocks.context = current;
}

// The key's record; `fresh` tells whether it was made now.
Record& record_of(ImGuiID key, bool& fresh)
{
    const int at = blocks.map.GetInt(key, 0);
    fresh = at == 0;
    if (!fresh) return blocks.records[size_t(at - 1)];
    blocks.records.push_back(Record{key, blocks.frame, {0.0f, 0.0f}, 0});
    blocks.map.SetInt(key, int(blocks.records.size()));
    return blocks.records.back();
}

uint32_t frames_since(const Record& r)
{
    return blocks.frame - r.frame;
}

float duration_of(const AppearSpec& spec)
{
    return MotionDurationSoft(false, spec.duration);
}

float sane(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

ImVec2 start_offset(const AppearSpec& spec, ImVec2 fallback)
{
    const ImVec2 d(sane(spec.dx), sane(spec.dy));
    return d.x == 0.0f && d.y == 0.0f ? fallback : d;
}

float whole(float v)
{
    const float r = std::floor(v + 0.5f);
    return std::isfinite(r) ? r : 0.0f;
}

void push(int kind, ImVec2 offset, bool fade, float p)
{
    const int at = blocks.depth++;
    if (at >= max_depth) return;
    Open& o = blocks.open[at];
    ImGuiWindow* window = ImGui::GetCurrentContext() ? ImGui::GetCurrentWindowRead() : nullptr;
    o.list = window ? window->DrawList : nullptr;
    o.first_vertex = o.list ? o.list->VtxBuffer.Size : 0;
    o.offset = ImVec2(whole(offset.x), whole(offset.y));
    o.kind = kind;
    o.alpha_pushed = false;
    if (!o.list) return;
    if (fade && p < 1.0f) {
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * ImMax(p, 0.0f));
        o.alpha_pushed = true;
        MarkAnimating();
    }
    if (o.offset.x != 0.0f || o.offset.y != 0.0f) MarkAnimating();
}

void end_block()
{
    if (blocks.depth <= 0) return;
    const int at = --blocks.depth;
    if (at >= max_depth) return;
    const Open& o = blocks.open[at];
    if (!o.list) return;
    if (o.alpha_pushed) ImGui::PopStyleVar();
    if (o.offset.x == 0.0f && o.offset.y == 0.0f) return;
    ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    if (!window || window->DrawList != o.list) return;
    ImDrawList* list = o.list;
    for (int i = o.first_vertex; i < list->VtxBuffer.Size; ++i) {
        list->VtxBuffer[i].pos.x += o.offset.x;
        list->VtxBuffer[i].pos.y += o.offset.y;
    }
}

const AppearSpec& spec_or_default(const AppearSpec* spec)
{
    static const AppearSpec defaults;
    return spec ? *spec : defaults;
}

// The record under the tag's key; `stale` when it is new or was last used
// more than 30 frames ago, so its block starts over.
Record& block_record(ImGuiID id, uint32_t tag, bool& stale)
{
    bool fresh = false;
    Record& r = record_of(key_of(id, tag), fresh);
    stale = fresh || frames_since(r) > 30;
    return r;
}

} // namespace

void BeginAppear(ImGuiID id, const AppearSpec* given)
{
    check_context();
    const AppearSpec& spec = spec_or_default(given);
    const ImGuiID tween = key_of(id, tag_appear_tween);
    bool stale = false;
    Record& r = block_record(id, tag_appear, stale);
    float start = 1.0f;
    if (stale) {
        ResetTween(tween);
        start = 0.0f;
    }
    r.frame = blocks.frame;
    const float p = TweenFloatFromTo(tween, spec.easing, 1.0f, start, duration_of(spec));
    const float remaining = IsMotionOff() ? 0.0f : 1.0f - p;
    const ImVec2 d = start_offset(spec, ImVec2(0.0f, 8.0f));
    push(KindAppear, ImVec2(d.x * remaining, d.y * remaining), spec.fade, p);
}

void BeginPageTransition(ImGuiID id, int page, const AppearSpec* given)
{
    check_context();
    const AppearSpec& spec = spec_or_default(given);
    const ImGuiID tween = key_of(id, tag_page_tween);
    bool stale = false;
    Record& r = block_record(id, tag_page, stale);
    float p = 1.0f;
    if (stale) {
        r.page = page;
        r.value[0] = 0.0f;
        ResetTween(tween);
    } else if (r.page == page) {
        p = TweenFloatFromTo(tween, spec.easing, 1.0f, 1.0f, duration_of(spec));
    } else {
        r.value[0] = r.page < page ? 1.0f : -1.0f;
        r.page = page;
        ResetTween(tween);
        p = TweenFloatFromTo(tween, spec.easing, 1.0f, 0.0f, duration_of(spec));
    }
    r.frame = blocks.frame;
    const float f = IsMotionOff() ? 0.0f : (1.0f - p) * r.value[0];
    const ImVec2 d = start_offset(spec, ImVec2(16.0f, 0.0f));
    push(KindPage, ImVec2(d.x * f, d.y * f), spec.fade, p);
}

void BeginLayoutGlide(ImGuiID id, float duration)
{
    check_context();
    ImGuiContext* g = ImGui::GetCurrentContext();
    const ImVec2 at = g && g->CurrentWindow ? ImGui::GetCursorScreenPos() : ImVec2(0.0f, 0.0f);
    const ImGuiID tween = key_of(id, tag_glide_tween);
    bool fresh = false;
    Record& r = record_of(key_of(id, tag_glide), fresh);
    const bool continuous = !fresh && frames_since(r) <= 2;
    const MotionSettings& settings = *GetMotionSettings();
    const bool moves = settings.duration_scale > 0.0f && !settings.reduced_motion &&
                       std::isfinite(duration) && duration > 0.0f;
    const ImVec2 last(r.value[0], r.value[1]);
    bool running = r.page != 0 && continuous;
    if (moves && !running && continuous &&
        (std::fabs(at.x - last.x) > 0.5f || std::fabs(at.y - last.y) > 0.5f))
        running = true;
    ImVec2 offset(0.0f, 0.0f);
    if (moves && running) {
        TweenSpec spec;
        spec.duration = duration; // the engine applies the duration scale
        spec.easing = EasingCubicOut;
        spec.has_start = true;
        spec.start[0] = last.x;
        spec.start[1] = last.y;
        const ImVec2 now = TweenVec2(tween, spec, at);
        if (now.x == at.x && now.y == at.y) {
            ResetTween(tween);
            running = false;
        } else {
            offset = ImVec2(now.x - at.x, now.y - at.y);
        }
    } else {
        if (r.page != 0) ResetTween(tween);
        running = false;
    }
    r.page = running ? 1 : 0;
    r.value[0] = at.x;
    r.value[1] = at.y;
    r.frame = blocks.frame;
    push(KindGlide, offset, false, 1.0f);
}

void EndAppear()
{
    end_block();
}

void EndPageTransition()
{
    end_block();
}

void EndLayoutGlide()
{
    end_block();
}

void UpdateBlocks()
{
    check_context();
    blocks.depth = 0;
    ++blocks.frame;
    if (blocks.frame % sweep_interval != 0 || blocks.records.empty()) return;
    size_t kept = 0;
    for (size_t i = 0; i < blocks.records.size(); ++i) {
        const Record& r = blocks.records[i];
        if (frames_since(r) > record_lifetime) continue;
        blocks.records[kept++] = r;
    }
    if (kept == blocks.records.size()) return;
    blocks.records.resize(kept);
    blocks.map.Data.clear();
    for (size_t i = 0; i < kept; ++i) blocks.map.Data.push_back(ImGuiStoragePair(blocks.records[i].key, int(i + 1)));
    blocks.map.BuildSortByKey();
}

void ResetBlocks()
{
    std::vector<Record>().swap(blocks.records);
    blocks.map.Data.clear();
    blocks.depth = 0;
    blocks.frame = 0;
    blocks.context = nullptr;
}

} // namespace TlnGui
