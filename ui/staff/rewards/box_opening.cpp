// The box-opening window: the box shakes, a burst of rays reveals the prize,
// and the player opens another of the same kind or closes it. The window
// lives as long as the session's box result; every way out clears the
// result and the start time, so each result is shown from its beginning.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "client/art.h"
#include "eng/text.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/staff/rewards/rewards.h"

namespace tln {

namespace {

// The two `_rgb` values carry no alpha and go through with_alpha, because they fade; the `_colour`
// values are complete.
constexpr uint32_t burst_rgb = 0x60C8EC;
constexpr uint32_t amount_rgb = 0x8CE6FF;
constexpr uint32_t unit_colour = 0xFF60C8EC;
constexpr uint32_t line_colour = 0xFFE8ECEC;
constexpr uint32_t opening_colour = 0xFF848C8C;
constexpr uint32_t error_colour = 0xFFC8CECE;
constexpr int lobby_library = 3;

// Out-of-range alphas are held to 0 to 255 so that they cannot spill or wrap: 0x60C8EC with 300
// gives 0xFF60C8EC, and with -5 it is fully transparent.
uint32_t with_alpha(uint32_t rgb, int alpha)
{
    return uint32_t(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0xFFFFFF);
}

// The prize's picture, or none when this PC does not know the item or
// weapon, or the prize is an amount.
ui::Picture prize_picture(App& app, const OpenBoxReply& result)
{
    // `result.item` is read by kind: an item id, a weapon id or a box kind. A prize that is an
    // amount has no picture and takes the default.
    switch (BoxPrizeKind(result.kind)) {
    case BoxPrizeKind::Boost:
    case BoxPrizeKind::Part:
        if (const ItemInfo* item = item_by_id(result.item); item && item->picture && *item->picture)
            return ui::image(app.sheets, lobby_library, item->picture);
        return {};
    case BoxPrizeKind::Weapon:
        if (const WeaponInfo* weapon = weapon_by_id(result.item))
            return load_weapon_category_art(app, *weapon);
        return {};
    case BoxPrizeKind::Box:
        return ui::image(app.sheets, lobby_library, box_kind_info(result.item).picture);
    default: return {};
    }
}

void reveal(App& app, const OpenBoxReply& result, const BoxOpeningLook& look)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 centre = ui::classic_to_screen(512, 320);
    // Lengths are scaled by the vertical factor for both axes, so the burst stays round when the
    // window's proportions differ from the classic ones.
    const float inner = ui::classic_scaled_y(look.ray_inner);
    const float outer = ui::classic_scaled_y(look.ray_outer);
    const float thickness = ui::classic_scaled_y(3);
    const uint32_t ray = with_alpha(burst_rgb, look.ray_alpha);
    for (int k = 0; k < 16; ++k) {
        // 0.3927 is a sixteenth of a full turn in radians, so the 16 rays are evenly spaced;
        // `ray_turn` rotates them together.
        const float a = 0.3927f * float(k) + look.ray_turn;
        const ImVec2 d(std::cos(a), std::sin(a));
        list->AddLine(ImVec2(centre.x + inner * d.x, centre.y + inner * d.y),
                      ImVec2(centre.x + outer * d.x, centre.y + outer * d.y), ray, thickness);
    }
    list->AddCircleFilled(centre, ui::classic_scaled_y(look.circle_radius),
                          with_alpha(burst_rgb, look.circle_alpha), 48);

    const ui::Picture picture = prize_picture(app, result);
    // The picture grows from the centre of the burst: at 0.5 it covers 472 to 552 by 295 to 345,
    // and at 1 it is 160 by 100 units.
    const float j = look.reveal;
    if (picture.id) {
        ui::classic_image(picture, 0xFFFFFFFF, true, 512 - 80 * j, 320 - 50 * j, 512 + 80 * j,
                          320 + 50 * j);
    } else {
        ui::classic_text(eng::group_thousands(result.amount), with_alpha(amount_rgb, look.amount_alpha),
                         1, false, 312, 296, 712, 340, 34);
        ui::classic_text(BoxPrizeKind(result.kind) == BoxPrizeKind::Xp ? "XP" : "SP", unit_colour, 1,
                         false, 312, 340, 712, 360, 14);
    }
    ui::classic_text("You got " + result.text + ".", line_colour, 1, false, 328, 396, 696, 422, 14);
}

// The two are reset together. A start time left behind would make the next result begin part-way
// through its animation; -1 means not started.
void forget_result(App& app)
{
    app.session.box_result.reset();
    app.ui->box_opened_at = -1.0;
}

} // namespace

void box_opening_modal(App& app)
{
    if (!app.session.box_result || !ImGui::GetCurrentContext()) return;
    UiState& u = *app.ui;
    // Set on the first frame that sees the result, so the animation starts at 0 however long the
    // reply took.
    if (u.box_opened_at < 0) u.box_opened_at = app.frame_time;
    const double t = app.frame_time - u.box_opened_at;
    // A copy: the buttons below clear the session's result.
    const OpenBoxReply result = *app.session.box_result;

    bool open = true;
    const char* title = result.ok ? box_kind_info(result.box).display_name : "BOX";
    // A failed begin also counts as a way out: the result is dropped and there is no modal to end.
    if (!ui::begin_classic_modal("Box opened", title, &open, 312, 200, 712, 520)) {
        forget_result(app);
        return;
    }
    if (!result.ok) {
        ui::classic_text(result.text, error_colour, 1, false, 332, 320, 692, 350, 13);
    } else {
        // The look depends on the elapsed time alone, so no animation state is kept between
        // frames. While shaking, `shift` moves both sides of the box equally, sliding it without
        // stretching.
        const BoxOpeningLook look = box_opening_look(t);
        if (look.shaking) {
            const float d = look.shift;
            ui::classic_image(ui::image(app.sheets, lobby_library, box_kind_info(result.box).picture),
                              0xFFFFFFFF, true, 402 + d, 270, 622 + d, 380);
            ui::classic_text("Opening...", opening_colour, 1, false, 312, 400, 712, 422, 13);
        } else {
            reveal(app, result, look);
        }
    }

    const OpenAnotherButton another = open_another_button(app.session, result, t);
    if (ui::classic_text_button(9950, another.label, another.enabled, nullptr, 332, 478, 502, 504)) {
        // Forgetting comes first, so that it cannot wipe anything the new request sets. The box
        // kind is still at hand in the copy. This path closes and ends the modal itself and
        // returns, so that the end call below does not run a second time.
        forget_result(app);
        app.session.open_box(result.box);
        ui::close_current_modal();
        ui::end_classic_modal();
        return;
    }
    const bool closed = ui::classic_kit_button(9951, "close_1", true, nullptr, 3, 621, 470, 694, 511);
    if (closed || !open) {
        forget_result(app);
        // Needed for the button drawn here; when the modal's own close cleared `open`, no second
        // close is requested.
        if (closed) ui::close_current_modal();
    }
    ui::end_classic_modal();
}

} // namespace tln
