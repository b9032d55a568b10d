// The motion engine's slots, tweens, springs, loops and per-frame update.
//
// Index
//   [SECTION] Engine state and slot pools
//   [SECTION] Motion settings
//   [SECTION] Timed tweens
//   [SECTION] Springs and counters
//   [SECTION] Clock and loops
//   [SECTION] Keyframes
//   [SECTION] Per-frame update
//
// Slots live in two pools of fixed-size records (scalar and vector), each
// with a free list, so that a GUI running steady allocates nothing. The id
// map is the GUI library's sorted id-to-int storage: 1 + a scalar index, or
// (1 + a vector index) with the top bit set; 0 is no slot. A binary search
// of thousands of ids is a chain of dependent loads, so a direct-mapped
// cache of map entries, twice the pools' size, sits in front of it; a cached
// entry counts only while its slot is live under the same id.
#include "gui/motion.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "gui/blocks.h"
#include "gui/frame_pacing.h"

namespace TlnGui {

// [SECTION] Engine state and slot pools
namespace {

enum Kind : uint32_t {
    KindFloat = 1,
    KindSpring = 2,
    KindColour = 3,
    KindVector = 4,
    KindSpring2 = 5,
    KindCounter = 6,
};

constexpr uint32_t stamp_mask = 0xFFFFFFu;
constexpr uint32_t vector_bit = 0x80000000u;

struct ScalarSlot {
    ImGuiID id;
    uint32_t header; // kind << 24 | frame stamp; 0 when free
    float delay;
    float elapsed;
    float from;
    float current;
    float to;
    float extra; // a tween's duration factor, a spring's velocity
};

struct VectorSlot {
    ImGuiID id;
    uint32_t header;
    float delay;
    float elapsed;
    float factor;
    float from[4];
    float current[4];
    float to[4];
    float velocity[4];
};

uint32_t kind_of(uint32_t header)
{
    return header >> 24;
}

uint32_t stamp_of(uint32_t header)
{
    return header & stamp_mask;
}

template <typename Slot>
struct Pool {
    std::vector<Slot> slots;
    std::vector<int> free_list;

    int in_use() const { return static_cast<int>(slots.size() - free_list.size()); }

    int allocate()
    {
        if (!free_list.empty()) {
            int index = free_list.back();
            free_list.pop_back();
            return index;
        }
        if (slots.size() == slots.capacity()) {
            size_t grown = slots.capacity() + slots.capacity() / 2;
            slots.reserve(grown < 8 ? 8 : grown);
            free_list.reserve(slots.capacity());
        }
        slots.emplace_back();
        return static_cast<int>(slots.size() - 1);
    }

    void release(int index)
    {
        slots[static_cast<size_t>(index)].header = 0;
        free_list.push_back(index);
    }

    void clear()
    {
        std::vector<Slot>().swap(slots);
        std::vector<int>().swap(free_list);
    }
};

struct Engine {
    ImGuiContext* context = nullptr;
    uint32_t frame = 0;
    int expiry_frames = 60;
    float delta_override = -1.0f;
    float unscaled_dt = 0.0f;
    float scaled_dt = 0.0f;
    double clock = 0.0;
    bool animating = false;
    bool animating_last = false;
    int system_hint = -1;
    float follow_countdown = 0.0f;
    Pool<ScalarSlot> scalars;
    Pool<VectorSlot> vectors;
    ImGuiStorage map;
    std::vector<uint32_t> cache; // map entries by a hash of the id; 0 unknown
    uint32_t cache_shift = 32;
};

Engine engine;
MotionSettings settings;

void reset_engine()
{
    engine.scalars.clear();
    engine.vectors.clear();
    engine.map.Data.clear();
    std::vector<uint32_t>().swap(engine.cache);
    engine.cache_shift = 32;
    engine.frame = 0;
    engine.animating = false;
    engine.animating_last = false;
    engine.clock = 0.0;
    engine.unscaled_dt = 0.0f;
    engine.scaled_dt = 0.0f;
}

// Slots belong to one GUI context; another one starts from nothing.
void check_context()
{
    ImGuiContext* current = ImGui::GetCurrentContext();
    if (current == engine.context) return;
    reset_engine();
    engine.context = current;
}

uint32_t header(uint32_t kind, uint32_t stamp)
{
    return kind << 24 | (stamp & stamp_mask);
}

uint32_t previous_frame()
{
    return (engine.frame - 1u) & stamp_mask;
}

uint32_t& cache_line(ImGuiID id)
{
    return engine.cache[(id * 0x9E3779B1u) >> engine.cache_shift];
}

bool cached_entry_holds(uint32_t entry, ImGuiID id)
{
    if (entry == 0) return false;
    size_t index = (entry & ~vector_bit) - 1;
    if (entry & vector_bit)
        return index < engine.vectors.slots.size() && engine.vectors.slots[index].header != 0 &&
               engine.vectors.slots[index].id == id;
    return index < engine.scalars.slots.size() && engine.scalars.slots[index].header != 0 &&
           engine.scalars.slots[index].id == id;
}

// Called when a pool may have grown: keeps the cache at least twice the
// pools' capacity (a power of two), starting it empty when it grows.
void size_cache()
{
    size_t wanted = 2 * (engine.scalars.slots.capacity() + engine.vectors.slots.capacity());
    if (engine.cache.size() >= wanted) return;
    size_t size = 256;
    uint32_t shift = 24;
    while (size < wanted) {
        size *= 2;
        --shift;
    }
    engine.cache.assign(size, 0u);
    engine.cache_shift = shift;
}

// The storage's own lookup branches at every halving, which the hardware
// cannot predict for hashed ids; this one moves by conditional selects over
// the same sorted pairs.
uint32_t search_map(ImGuiID id)
{
    const ImGuiStoragePair* base = engine.map.Data.Data;
    int n = engine.map.Data.Size;
    if (n == 0) return 0;
    while (n > 1) {
        int half = n / 2;
        base = base[half - 1].key < id ? base + half : base;
        n -= half;
    }
    return base->key == id ? static_cast<uint32_t>(base->val_i) : 0u;
}

uint32_t map_entry(ImGuiID id)
{
    if (engine.cache.empty()) return search_map(id);
    uint32_t& line = cache_line(id);
    if (cached_entry_holds(line, id)) return line;
    uint32_t entry = search_map(id);
    if (entry != 0) line = entry;
    return entry;
}

void set_map_entry(ImGuiID id, uint32_t value)
{
    engine.map.SetInt(id, static_cast<int>(value));
    if (!engine.cache.empty()) cache_line(id) = value;
}

ScalarSlot* scalar_at(uint32_t entry)
{
    if (entry == 0 || (entry & vector_bit)) return nullptr;
    return &engine.scalars.slots[entry - 1];
}

VectorSlot* vector_at(uint32_t entry)
{
    if (!(entry & vector_bit)) return nullptr;
    return &engine.vectors.slots[(entry & ~vector_bit) - 1];
}

void free_slot(ImGuiID id)
{
    uint32_t entry = map_entry(id);
    if (entry == 0) return;
    if (entry & vector_bit)
        engine.vectors.release(static_cast<int>((entry & ~vector_bit) - 1));
    else
        engine.scalars.release(static_cast<int>(entry - 1));
    set_map_entry(id, 0);
}

ScalarSlot* find_scalar(ImGuiID id)
{
    return scalar_at(map_entry(id));
}

VectorSlot* find_vector(ImGuiID id)
{
    return vector_at(map_entry(id));
}

// The id's scalar slot of `kind`: converted in place from another scalar
// kind, made anew (after freeing a vector slot of the id) when absent.
// `created` says which; a new slot is zeroed and stamped with this frame.
ScalarSlot* scalar_slot(ImGuiID id, uint32_t kind, bool& created)
{
    created = false;
    uint32_t entry = map_entry(id);
    if (ScalarSlot* slot = scalar_at(entry)) {
        if (kind_of(slot->header) != kind) {
            slot->header = header(kind, stamp_of(slot->header));
            slot->delay = 0.0f;
            slot->elapsed = 0.0f;
            slot->from = slot->current;
            slot->to = slot->current;
            slot->extra = kind == KindFloat ? 1.0f : 0.0f;
        }
        return slot;
    }
    if (entry != 0) free_slot(id);
    int index = engine.scalars.allocate();
    size_cache();
    ScalarSlot& slot = engine.scalars.slots[static_cast<size_t>(index)];
    slot = ScalarSlot{};
    slot.id = id;
    slot.header = header(kind, engine.frame);
    slot.extra = kind == KindFloat ? 1.0f : 0.0f;
    set_map_entry(id, static_cast<uint32_t>(index + 1));
    created = true;
    return &slot;
}

VectorSlot* vector_slot(ImGuiID id, uint32_t kind, bool& created)
{
    created = false;
    uint32_t entry = map_entry(id);
    if (VectorSlot* slot = vector_at(entry)) {
        if (kind_of(slot->header) != kind) {
            slot->header = header(kind, stamp_of(slot->header));
            slot->delay = 0.0f;
            slot->elapsed = 0.0f;
            slot->factor = 1.0f;
            for (int i = 0; i < 4; ++i) {
                slot->from[i] = slot->current[i];
                slot->to[i] = slot->current[i];
                slot->velocity[i] = 0.0f;
            }
        }
        return slot;
    }
    if (entry != 0) free_slot(id);
    int index = engine.vectors.allocate();
    size_cache();
    VectorSlot& slot = engine.vectors.slots[static_cast<size_t>(index)];
    slot = VectorSlot{};
    slot.id = id;
    slot.header = header(kind, engine.frame);
    slot.factor = 1.0f;
    set_map_entry(id, static_cast<uint32_t>(index + 1) | vector_bit);
    created = true;
    return &slot;
}

// Marks the slot as used this frame; false when it already was.
bool take_frame(uint32_t& slot_header)
{
    if (stamp_of(slot_header) == engine.frame) return false;
    slot_header = header(kind_of(slot_header), engine.frame);
    return true;
}

bool finite(float v)
{
    return std::isfinite(v);
}

// A frame time or duration from outside: NaN, infinite and negative count
// as 0.
float sane_time(float seconds)
{
    return seconds > 0.0f && finite(seconds) ? seconds : 0.0f;
}

} // namespace

// [SECTION] Motion settings

MotionSettings* GetMotionSettings()
{
    return &settings;
}

bool IsMotionOff()
{
    return !(settings.duration_scale > 0.0f) || settings.reduced_motion;
}

float MotionDuration(bool absolute, float d)
{
    if (absolute) return d;
    if (IsMotionOff()) return 0.0f;
    return d * settings.duration_scale;
}

float MotionDurationSoft(bool absolute, float d)
{
    if (absolute) return d;
    if (!(settings.duration_scale > 0.0f)) return 0.0f;
    float scaled = d * settings.duration_scale;
    return settings.reduced_motion ? scaled * 0.5f : scaled;
}

void SetSystemReducedMotion(int value)
{
    engine.system_hint = value;
    engine.follow_countdown = 0.0f;
}

bool GetSystemReducedMotion()
{
    return engine.system_hint > 0;
}

// [SECTION] Timed tweens
namespace {

// One timed tween of n components, advanced once per frame.
struct Timed {
    float* from;
    float* current;
    float* to;
    float* delay;
    float* elapsed;
    float* factor;
    int n;
};

// The duration factor of a retarget in flight: the distance left over the
// old span, so a short hop near the end does not crawl over a full run.
float retarget_factor(const Timed& t, const float* target)
{
    float left = 0.0f, span = 0.0f;
    for (int i = 0; i < t.n; ++i) {
        left = std::fmax(left, std::fabs(target[i] - t.current[i]));
        span = std::fmax(span, std::fabs(t.to[i] - t.from[i]));
    }
    if (!(span > 1e-6f)) return 1.0f;
    float factor = left / span;
    if (!(factor >= 0.2f)) return factor < 0.2f ? 0.2f : 1.0f; // NaN: full run
    return factor > 1.0f ? 1.0f : factor;
}

void advance_timed(const Timed& t, const float* target, const TweenSpec& spec, float duration,
                   float step, ColorMixSpace colour_space, bool colour)
{
    bool retarget = false;
    for (int i = 0; i < t.n; ++i)
        if (!(target[i] == t.to[i])) retarget = true;
    if (retarget) {
        bool at_rest = true, broken = false;
        for (int i = 0; i < t.n; ++i) {
            if (!(t.current[i] == t.to[i])) at_rest = false;
            if (!finite(t.current[i])) broken = true;
        }
        // A value spoilt by an earlier NaN target restarts at the new one.
        if (broken)
            for (int i = 0; i < t.n; ++i) t.current[i] = target[i];
        *t.factor = at_rest || spec.keep_duration || broken ? 1.0f : retarget_factor(t, target);
        for (int i = 0; i < t.n; ++i) {
            t.from[i] = t.current[i];
            t.to[i] = target[i];
        }
        *t.elapsed = 0.0f;
        *t.delay = at_rest ? sane_time(spec.delay) : 0.0f;
    }
    if (*t.delay > 0.0f) {
        *t.delay -= step;
        if (*t.delay > 0.0f) {
            MarkAnimating();
            return;
        }
        step = -*t.delay;
        *t.delay = 0.0f;
    }
    *t.elapsed += step;
    float run = duration * *t.factor;
    float progress = run > 0.0f ? *t.elapsed / run : 1.0f;
    float eased = EaseSpec(spec, progress < 1.0f ? progress : 1.0f);
    if (colour && colour_space != ColorMixSrgb) {
        ImVec4 mixed = MixColors(ImVec4(t.from[0], t.from[1], t.from[2], t.from[3]),
                                 ImVec4(t.to[0], t.to[1], t.to[2], t.to[3]), colour_space, eased);
        t.current[0] = mixed.x;
        t.current[1] = mixed.y;
        t.current[2] = mixed.z;
        t.current[3] = mixed.w;
    } else {
        for (int i = 0; i < t.n; ++i) t.current[i] = t.from[i] + (t.to[i] - t.from[i]) * eased;
    }
    if (progress >= 1.0f) {
        for (int i = 0; i < t.n; ++i) t.current[i] = t.to[i];
    } else {
        MarkAnimating();
    }
}

Timed timed(ScalarSlot& s)
{
    return Timed{&s.from, &s.current, &s.to, &s.delay, &s.elapsed, &s.extra, 1};
}

Timed timed(VectorSlot& s, int n)
{
    return Timed{s.from, s.current, s.to, &s.delay, &s.elapsed, &s.factor, n};
}

// The duration of a timed tween under the settings; the soft callers get
// half under reduced motion instead of none.
float timed_duration(const TweenSpec& spec, bool soft)
{
    float d = sane_time(spec.duration);
    return soft ? MotionDurationSoft(spec.absolute, d) : MotionDuration(spec.absolute, d);
}

float time_step(bool absolute)
{
    return absolute ? engine.unscaled_dt : engine.scaled_dt;
}

float tween_scalar(ImGuiID id, const TweenSpec& spec, float target, float duration, float step)
{
    check_context();
    bool created = false;
    ScalarSlot* slot = scalar_slot(id, KindFloat, created);
    if (created) {
        if (!spec.has_start) {
            slot->from = slot->current = slot->to = target;
            return target;
        }
        slot->from = slot->current = slot->to = spec.start[0];
        slot->header = header(KindFloat, previous_frame());
    }
    if (!take_frame(slot->header)) return slot->current;
    advance_timed(timed(*slot), &target, spec, duration, step, ColorMixSrgb, false);
    return slot->current;
}

// A vector or colour tween of n components; the result is in `out`.
void tween_vector(ImGuiID id, uint32_t kind, const TweenSpec& spec, const float* target, int n,
                  float duration, float step, const float* start, float* out)
{
    check_context();
    bool created = false;
    VectorSlot* slot = vector_slot(id, kind, created);
    if (created) {
        const float* first = spec.has_start ? start : target;
        for (int i = 0; i < 4; ++i)
            slot->from[i] = slot->current[i] = slot->to[i] = i < n ? first[i] : 0.0f;
        if (spec.has_start) slot->header = header(kind, previous_frame());
    }
    if (take_frame(slot->header))
        advance_timed(timed(*slot, n), target, spec, duration, step, spec.mix_space,
                      kind == KindColour);
    for (int i = 0; i < n; ++i) out[i] = slot->current[i];
}

float clamp_unit(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

ImVec4 clamp_colour(const float* c)
{
    return ImVec4(clamp_unit(c[0]), clamp_unit(c[1]), clamp_unit(c[2]), clamp_unit(c[3]));
}

bool same_colour(const ImVec4& a, const ImVec4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

} // namespace

float EaseSpec(const TweenSpec& spec, float t)
{
    if (spec.easing == EasingSteps) return EaseSteps(spec.steps, t);
    if (spec.easing == EasingCubicBezier)
        return EaseCubicBezier(spec.bezier[0], spec.bezier[1], spec.bezier[2], spec.bezier[3], t);
    return Ease(spec.easing, t);
}

float TweenFloat(ImGuiID id, const TweenSpec& spec, float target)
{
    return tween_scalar(id, spec, target, timed_duration(spec, false), time_step(spec.absolute));
}

float TweenBool(ImGuiID id, bool on, const TweenSpec& spec)
{
    float v = tween_scalar(id, spec, on ? 1.0f : 0.0f, timed_duration(spec, true),
                           time_step(spec.absolute));
    return clamp_unit(v);
}

Visibility TweenVisibility(ImGuiID id, bool visible, const TweenSpec& spec)
{
    check_context();
    if (!visible && map_entry(id) == 0) return Visibility{0.0f, false};
    TweenSpec fade = spec;
    fade.has_start = true;
    fade.start[0] = 0.0f;
    float alpha = clamp_unit(tween_scalar(id, fade, visible ? 1.0f : 0.0f,
                                          timed_duration(fade, true), time_step(fade.absolute)));
    if (visible) return Visibility{alpha, true};
    if (alpha > 0.0f) return Visibility{alpha, true};
    free_slot(id);
    return Visibility{0.0f, false};
}

float TweenFloatFromTo(ImGuiID id, Easing easing, float to, float from, float duration)
{
    check_context();
    if (!(sane_time(duration) > 0.0f)) {
        free_slot(id);
        return to;
    }
    if (!find_scalar(id) && to == from) return to;
    TweenSpec spec;
    spec.duration = duration;
    spec.easing = easing;
    spec.has_start = true;
    spec.start[0] = from;
    float v = tween_scalar(id, spec, to, duration, engine.scaled_dt);
    if (to == from && v == to) free_slot(id);
    return v;
}

ImVec2 TweenVec2(ImGuiID id, const TweenSpec& spec, ImVec2 target)
{
    const float t[2] = {target.x, target.y};
    float out[2];
    tween_vector(id, KindVector, spec, t, 2, timed_duration(spec, false),
                 time_step(spec.absolute), spec.start, out);
    return ImVec2(out[0], out[1]);
}

ImVec4 TweenVec4(ImGuiID id, const TweenSpec& spec, ImVec4 target)
{
    const float t[4] = {target.x, target.y, target.z, target.w};
    float out[4];
    tween_vector(id, KindVector, spec, t, 4, timed_duration(spec, false),
                 time_step(spec.absolute), spec.start, out);
    return ImVec4(out[0], out[1], out[2], out[3]);
}

ImVec4 TweenColorWithSpec(ImGuiID id, const TweenSpec& spec, ImVec4 target)
{
    const float t[4] = {target.x, target.y, target.z, target.w};
    float start[4] = {spec.start[0], spec.start[1], spec.start[2], spec.start[3]};
    if (start[0] == 0.0f && start[1] == 0.0f && start[2] == 0.0f && start[3] == 0.0f) {
        start[0] = t[0];
        start[1] = t[1];
        start[2] = t[2];
    }
    float out[4];
    tween_vector(id, KindColour, spec, t, 4, timed_duration(spec, true),
                 time_step(spec.absolute), start, out);
    return clamp_colour(out);
}

ImVec4 TweenColor(ImGuiID id, ImVec4 target, ImVec4 base, float duration)
{
    check_context();
    if (!(sane_time(duration) > 0.0f)) {
        free_slot(id);
        return target;
    }
    bool settling = same_colour(target, base);
    if (!find_vector(id) && settling) return target;
    TweenSpec spec;
    spec.duration = duration;
    spec.has_start = true;
    const float t[4] = {target.x, target.y, target.z, target.w};
    const float start[4] = {base.x, base.y, base.z, base.w};
    float out[4];
    tween_vector(id, KindColour, spec, t, 4, duration, engine.scaled_dt, start, out);
    ImVec4 v = clamp_colour(out);
    if (settling && same_colour(ImVec4(out[0], out[1], out[2], out[3]), target)) free_slot(id);
    return v;
}

void ResetTween(ImGuiID id)
{
    check_context();
    free_slot(id);
}

// [SECTION] Springs and counters
namespace {

constexpr float spring_substep = 1.0f / 240.0f;

// The spring's time this frame; false when it snaps to its target instead.
bool spring_time(const SpringSpec& spec, float& dt)
{
    dt = spec.unscaled_time ? engine.unscaled_dt : engine.scaled_dt;
    if (dt > 0.1f) dt = 0.1f;
    if (!spec.unscaled_time) {
        if (IsMotionOff()) return false;
        dt /= settings.duration_scale;
    }
    return dt >= 0.0f && finite(dt);
}

int substeps(float dt)
{
    float n = std::ceil(dt / spring_substep);
    if (!(n >= 1.0f)) return 1;
    return n > 64.0f ? 64 : static_cast<int>(n);
}

void integrate(float& x, float& v, float target, const SpringSpec& spec, float h, int n)
{
    float mass = spec.mass < 0.0001f ? 0.0001f : spec.mass;
    for (int i = 0; i < n; ++i) {
        v += h * (-spec.stiffness * (x - target) - spec.damping * v) / mass;
        x += h * v;
    }
}

// True when the axis still moves; a resting one (or one spoilt by a NaN)
// snaps to its target.
bool settle(float& x, float& v, float target, const SpringSpec& spec)
{
    if (!finite(x) || !finite(v) ||
        (spec.rest_threshold > std::fabs(x - target) && spec.rest_threshold > std::fabs(v))) {
        x = target;
        v = 0.0f;
        return false;
    }
    return true;
}

} // namespace

float SpringFloat(ImGuiID id, const SpringSpec& spec, float target)
{
    check_context();
    bool created = false;
    ScalarSlot* slot = scalar_slot(id, KindSpring, created);
    if (created) {
        slot->extra = 0.0f;
        if (!spec.has_start) {
            slot->from = slot->current = slot->to = target;
            return target;
        }
        slot->from = slot->current = slot->to = spec.start[0];
        slot->header = header(KindSpring, previous_frame());
    }
    if (!take_frame(slot->header)) return slot->current;
    slot->to = target;
    float dt = 0.0f;
    if (!spring_time(spec, dt)) {
        slot->current = target;
        slot->extra = 0.0f;
        return target;
    }
    int n = substeps(dt);
    integrate(slot->current, slot->extra, target, spec, dt / static_cast<float>(n), n);
    if (settle(slot->current, slot->extra, target, spec)) MarkAnimating();
    return slot->current;
}

ImVec2 SpringVec2(ImGuiID id, const SpringSpec& spec, ImVec2 target)
{
    check_context();
    bool created = false;
    VectorSlot* slot = vector_slot(id, KindSpring2, created);
    const float t[2] = {target.x, target.y};
    if (created) {
        const float* first = spec.has_start ? spec.start : t;
        for (int i = 0; i < 2; ++i) slot->from[i] = slot->current[i] = slot->to[i] = first[i];
        if (!spec.has_start) return target;
        slot->header = header(KindSpring2, previous_frame());
    }
    if (!take_frame(slot->header)) return ImVec2(slot->current[0], slot->current[1]);
    float dt = 0.0f;
    bool moving = false;
    if (!spring_time(spec, dt)) {
        for (int i = 0; i < 2; ++i) {
            slot->to[i] = slot->current[i] = t[i];
            slot->velocity[i] = 0.0f;
        }
        return target;
    }
    int n = substeps(dt);
    float h = dt / static_cast<float>(n);
    for (int i = 0; i < 2; ++i) {
        slot->to[i] = t[i];
        integrate(slot->current[i], slot->velocity[i], t[i], spec, h, n);
        if (settle(slot->current[i], slot->velocity[i], t[i], spec)) moving = true;
    }
    if (moving) MarkAnimating();
    return ImVec2(slot->current[0], slot->current[1]);
}

void AddTweenVelocity(ImGuiID id, float v)
{
    AddTweenVelocity2(id, ImVec2(v, 0.0f));
}

void AddTweenVelocity2(ImGuiID id, ImVec2 impulse)
{
    check_context();
    uint32_t entry = map_entry(id);
    if (entry == 0) return;
    if (ScalarSlot* s = scalar_at(entry)) {
        if (kind_of(s->header) == KindSpring) s->extra += impulse.x;
    } else if (VectorSlot* s = vector_at(entry)) {
        if (kind_of(s->header) == KindSpring2) {
            s->velocity[0] += impulse.x;
            s->velocity[1] += impulse.y;
        }
    }
    MarkAnimating();
}

ImVec2 GetTweenVelocity(ImGuiID id)
{
    check_context();
    uint32_t entry = map_entry(id);
    if (ScalarSlot* s = scalar_at(entry))
        if (kind_of(s->header) == KindSpring) return ImVec2(s->extra, 0.0f);
    if (VectorSlot* s = vector_at(entry))
        if (kind_of(s->header) == KindSpring2) return ImVec2(s->velocity[0], s->velocity[1]);
    return ImVec2(0.0f, 0.0f);
}

float TweenCounter(ImGuiID id, bool running, bool reset, float rate)
{
    check_context();
    bool created = false;
    ScalarSlot* slot = scalar_slot(id, KindCounter, created);
    if (created) {
        slot->current = 0.0f;
        if (running) MarkAnimating();
    }
    if (reset) slot->current = 0.0f;
    if (take_frame(slot->header) && running && !created) {
        slot->current += rate * engine.scaled_dt;
        MarkAnimating();
    }
    return slot->current;
}

// [SECTION] Clock and loops

double GetAnimationTime()
{
    return engine.clock;
}

float GetMotionDeltaTime()
{
    return engine.scaled_dt;
}

namespace {

double frac(double v)
{
    return v - std::floor(v);
}

void mark_if_clock_runs()
{
    if (settings.time_scale > 0.0f) MarkAnimating();
}

} // namespace

float LoopPhase(bool respect_motion, float period, float offset)
{
    if (!(period > 0.0f)) return 0.0f;
    if (respect_motion && IsMotionOff()) return static_cast<float>(frac(offset));
    mark_if_clock_runs();
    return static_cast<float>(frac(static_cast<double>(offset) + engine.clock / period));
}

float LoopEase(int mode, Easing easing, bool respect_motion, float period)
{
    float p = 0.0f;
    if (period > 0.0f && !(respect_motion && IsMotionOff())) {
        p = static_cast<float>(frac(engine.clock / period));
        mark_if_clock_runs();
    }
    if (mode == 2) p = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
    return Ease(easing, p);
}

// [SECTION] Keyframes

float EvalKeyframes(const Keyframe* keys, int count, int loop, float t)
{
    if (!keys || count <= 0) return 0.0f;
    if (count == 1) return keys[0].value;
    float first = keys[0].time, last = keys[count - 1].time;
    float span = last - first;
    if (loop != 0 && t > first && span > 0.0f) {
        float u = std::fmod(t - first, loop == 2 ? 2.0f * span : span);
        if (loop == 2 && u > span) u = 2.0f * span - u;
        t = first + u;
    }
    if (!(t > first)) return keys[0].value; // NaN holds the start
    if (t >= last) return keys[count - 1].value;
    int next = 1;
    while (next < count - 1 && !(keys[next].time > t)) ++next;
    const Keyframe& a = keys[next - 1];
    const Keyframe& b = keys[next];
    float gap = b.time - a.time;
    float u = gap > 0.0f ? (t - a.time) / gap : 1.0f;
    return a.value + (b.value - a.value) * Ease(a.easing, u);
}

float PlayKeyframes(ImGuiID id, const Keyframe* keys, int count, bool playing, int loop)
{
    check_context();
    bool run = playing;
    if (run && loop == 0 && keys && count > 0) {
        ScalarSlot* slot = find_scalar(id);
        if (slot && kind_of(slot->header) == KindCounter && slot->current > keys[count - 1].time)
            run = false;
    }
    float at = TweenCounter(id, run, false, 1.0f);
    return EvalKeyframes(keys, count, loop, at);
}

bool IsKeyframesPlaying(ImGuiID id, const Keyframe* keys, int count)
{
    if (!keys || count <= 0) return false;
    check_context();
    ScalarSlot* slot = find_scalar(id);
    if (!slot || kind_of(slot->header) != KindCounter) return true;
    return keys[count - 1].time > slot->current;
}

// [SECTION] Per-frame update

void MarkAnimating()
{
    engine.animating = true;
}

bool IsAnimating()
{
    return engine.animating || engine.animating_last;
}

void SetTweenExpiryFrames(int frames)
{
    engine.expiry_frames = frames < 2 ? 1 : frames;
}

void SetMotionDeltaTimeOverride(float seconds)
{
    engine.delta_override = seconds;
}

int CountActiveTweens()
{
    return engine.scalars.in_use() + engine.vectors.in_use();
}

int GetTweenPoolSize()
{
    return static_cast<int>(engine.scalars.slots.size() + engine.vectors.slots.size());
}

void ShutdownMotion()
{
    reset_engine();
    ResetBlocks();
    engine.context = nullptr;
}

namespace {

template <typename Slot>
void expire(Pool<Slot>& pool)
{
    uint32_t threshold = static_cast<uint32_t>(engine.expiry_frames);
    for (size_t i = 0; i < pool.slots.size(); ++i) {
        Slot& slot = pool.slots[i];
        if (slot.header == 0) continue;
        if (((engine.frame - stamp_of(slot.header)) & stamp_mask) < threshold) continue;
        set_map_entry(slot.id, 0);
        pool.release(static_cast<int>(i));
    }
}

// Drops the map's dead entries once they outnumber the live slots; the
// sorted order stays, so no re-sort is needed.
void compact_map()
{
    ImVector<ImGuiStoragePair>& data = engine.map.Data;
    int live = CountActiveTweens();
    if (data.Size < 64 || data.Size <= 2 * live + 32) return;
    int kept = 0;
    for (int i = 0; i < data.Size; ++i)
        if (data[i].val_i != 0) data[kept++] = data[i];
    data.resize(kept);
}

} // namespace

void UpdateMotion()
{
    check_context();
    engine.animating_last = engine.animating;
    engine.animating = false;
    engine.frame = (engine.frame + 1u) & stamp_mask;

    float dt = engine.delta_override;
    if (!(dt >= 0.0f)) dt = engine.context ? ImGui::GetIO().DeltaTime : 0.0f;
    dt = sane_time(dt);
    float time_scale = settings.time_scale > 0.0f && finite(settings.time_scale)
                           ? settings.time_scale
                           : 0.0f;
    engine.unscaled_dt = dt;
    engine.scaled_dt = dt * time_scale;
    engine.clock += engine.scaled_dt;

    if (settings.follow_system) {
        engine.follow_countdown -= dt;
        // Frame times summed in float fall a hair short of the second (60
        // frames of 1/60 s leave 2.8e-7 s): that much still counts as up.
        if (engine.follow_countdown <= 1e-4f) {
            engine.follow_countdown = 1.0f;
            settings.reduced_motion = engine.system_hint > 0;
        }
    } else {
        engine.follow_countdown = 0.0f;
    }

    UpdateBlocks();

    UpdateFramePacing(dt);

    expire(engine.scalars);
    expire(engine.vectors);
    compact_map();
}

} // namespace TlnGui
