// A shop document as the central service sends it (the "config" member of
// its reply). Whatever an object reads into must be a normalised shop that
// comes back unchanged from its own document; anything else is refused with
// the caller's configuration untouched. A lone capsule is read as well.
#include "game/service/shop_documents.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eng::json::Value v;
    if (!eng::json::parse(reinterpret_cast<const char*>(data), size, v)) return 0;

    (void)tln::capsule_from_json(v);
    tln::ShopConfig c;
    c.coin_price = 1;
    const tln::ShopConfig before = c;
    const bool object = v.kind == eng::json::Kind::object;
    check(tln::shop_config_from_json(v, c) == object);
    if (!object) {
        check(c == before);
        return 0;
    }
    tln::ShopConfig again = c;
    again.normalise();
    check(again == c);

    eng::json::Value doc;
    check(eng::json::parse(tln::shop_config_to_json(c).dump(), doc));
    tln::ShopConfig back;
    check(tln::shop_config_from_json(doc, back));
    check(back == c);
    return 0;
}
