#include "game/pack/weapon_stats.h"

namespace tln::pack {

using eng::json::Kind;
using eng::json::Value;

void weapon_stats_to_json(Value& out, const WeaponInfo& w)
{
    // Floats go through double without the integer mark, byte-sized and
    // wider counts with it: the writer then prints 30 for a stored 30.0 and
    // the reader's integer paths (grip, pellets, magazine) see integers.
    auto f = [](float v) { return Value(double(v)); };
    out = Value(Kind::object);
    out["class"] = unsigned(w.weapon_class);
    out["price"] = w.price;
    out["damage"] = f(w.damage);
    out["head"] = f(w.head);
    out["leg"] = f(w.leg);
    out["range"] = f(w.range);
    out["falloff_start"] = f(w.falloff_start);
    out["falloff_min"] = f(w.falloff_min);
    out["rpm"] = f(w.rpm);
    out["automatic"] = w.automatic != 0;
    out["magazine"] = unsigned(w.magazine);
    out["reserve"] = unsigned(w.reserve);
    out["reload"] = f(w.reload);
    out["draw"] = f(w.draw);

    Value spread(Kind::object);
    spread["stand"] = f(w.spread.stand);
    spread["crouch"] = f(w.spread.crouch);
    spread["move"] = f(w.spread.move);
    spread["move_rate"] = f(w.spread.move_rate);
    spread["per_shot"] = f(w.spread.per_shot);
    spread["max"] = f(w.spread.max);
    spread["recover"] = f(w.spread.recover);
    spread["run"] = f(w.spread.run);
    spread["air"] = f(w.spread.air);
    spread["walk"] = f(w.spread.walk);
    out["spread"] = std::move(spread);

    Value recoil(Kind::object);
    recoil["up"] = f(w.recoil.up);
    recoil["up_max"] = f(w.recoil.up_max);
    recoil["side"] = f(w.recoil.side);
    recoil["recover"] = f(w.recoil.recover);
    recoil["side_max"] = f(w.recoil.side_max);
    out["recoil"] = std::move(recoil);

    out["move_speed"] = f(w.move_speed);
    out["grip"] = unsigned(w.grip);
    out["carried"] = w.carried;

    // A stored zoom without the scope flag is no scope: the reader would
    // otherwise give the weapon one.
    Value scope(Kind::object);
    scope["zoom"] = f(w.scoped ? w.zoom : 0.0f);
    scope["image"] = w.image;
    scope["move"] = f(w.scope.move);
    out["scope"] = std::move(scope);

    out["pellets"] = unsigned(w.pellets);
    out["grenade"] = unsigned(w.grenade);
    out["fuse"] = f(w.fuse);
    out["blast_radius"] = f(w.blast_radius);
    out["melee_range"] = f(w.melee_range);
}

} // namespace tln::pack
