// A match world on an application without a window or a server: a flat
// floor with one wall, the local soldier standing alive on it, the default
// key table, and a frame clock the test advances. Inputs are set between
// frames as the window's event pump would set them.
#pragma once

#include <memory>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/collision.h"

namespace playtest {

// A floor of 100 m by 100 m at y = 0 and a wall across z = -300 facing +z.
inline std::shared_ptr<eng::CollisionTree> floor_and_wall()
{
    const std::vector<eng::Vec3> v = {
        {-5000, 0, -5000}, {5000, 0, -5000}, {5000, 0, 5000},  {-5000, 0, 5000},
        {-5000, 0, -300},  {5000, 0, -300},  {5000, 1000, -300}, {-5000, 1000, -300},
    };
    const std::vector<uint32_t> i = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7};
    auto tree = std::make_shared<eng::CollisionTree>();
    tree->build(v, i, {});
    return tree;
}

struct Rig {
    tln::App app;
    tln::GameWorld w{app};

    Rig()
    {
        // The blood toggle saves the settings file: no test may write it.
        app.settings.keys[size_t(tln::action::blood)] = 0;
        w.collision = floor_and_wall();
        w.own_id = 7;
        w.alive = true;
        w.health = 100;
        place({0, 50, 0});
        app.frame_time = 100.0;
    }

    // On the ground below the point, as a spawn places him.
    void place(eng::Vec3 point)
    {
        w.move = {};
        w.move.pos = tln::ground_below(w.tuning, *w.collision, point);
        w.move.on_ground = 1;
        w.move_prev = w.move;
    }
    void frame(float dt)
    {
        app.frame_time += dt;
        w.update_local(dt);
        w.update_weapon(dt);
        app.window.input.end_frame();
    }
    void key(int code, bool down)
    {
        if (code >= eng::input::key_mouse1)
            app.window.input.set_mouse_button(code - eng::input::key_mouse1, down);
        else
            app.window.input.set_key(code, down);
    }
    void action(int index, bool down) { key(app.settings.keys[size_t(index)], down); }
    void tap(int index, float dt = 1.0f / 60.0f)
    {
        action(index, true);
        frame(dt);
        action(index, false);
        frame(dt);
    }
};

} // namespace playtest
