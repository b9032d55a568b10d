// Teammates' code names over their heads, so the local player tells his side
// apart at a glance. Enemies never get one: a tag would show through smoke
// and at the edge of the picture what the player has not yet made out.
// Rebuilt every frame from the soldiers; the list is kept only for its room.
#include <algorithm>

#include <imgui.h>

#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "game/rules/modes.h"
#include "game/rules/movement.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace tln {
namespace {

// Above the top of the head, clear of the hair of a tall model.
constexpr float above_head = 20.0f; // cm

} // namespace

void GameWorld::name_tags(std::vector<NameTag>& out) const
{
    out.clear();
    if (scoped || mode_info(settings.mode).teams == 0 || !is_team_side(team)) return;
    for (const auto& [id, s] : soldiers) {
        if (id == own_id || !s.alive || s.hidden || s.out_of_mode || s.team != team ||
            s.name.empty())
            continue;
        const uint8_t stance = uint8_t(s.flags);
        const eng::Vec3 eyes{s.position.x, s.position.y + Stance::height(tuning, stance),
                             s.position.z};
        const float distance = vec::length(vec::sub(eyes, camera.eye));
        if (!(distance < name_tag_reach)) continue;
        const float fade = std::clamp((name_tag_reach - distance) / name_tag_fade, 0.0f, 1.0f);
        const uint32_t colour = ui::team_colour(s.team).packed(fade);
        if ((colour >> 24) == 0) continue;
        float x = 0, y = 0;
        const eng::Vec3 anchor{
            s.position.x, s.position.y + stance_height(tuning, stance) + above_head, s.position.z};
        if (!project_to_screen(anchor, x, y) || !in_sight(eyes)) continue;
        out.push_back({id, s.name, x, y - name_tag_size, distance, colour});
    }
    std::sort(out.begin(), out.end(), [](const NameTag& a, const NameTag& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.player < b.player;
    });
}

void GameWorld::draw_name_tags()
{
    name_tags(name_tag_buffer);
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    for (const NameTag& tag : name_tag_buffer)
        ui::draw_text(list, ui::font_bold(), tag.colour, tag.name, ui::AlignCentre, name_tag_size,
                      tag.x, tag.y, true);
}

} // namespace tln
