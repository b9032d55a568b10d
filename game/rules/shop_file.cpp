// The shop file ("shop.cfg"): a comment header (LF line ends) and then the
// configuration text of eng/ini.h (CR LF line ends):
//
//   (leading section)  marquee = text
//                      coin_price = n
//                      gift_discount = n              only when not 0
//   [entry]  ...       ware = <kind word> <code>      weapon A006, force delta,
//                      name = display name              item B3892, spray E131
//                      listed = true|false              (name is never read back)
//                      giftable = false               only when not giftable
//                      offer = <days> <price>         one per offer, 0 days: for good
//   [capsule] ...      id, name, picture, coins, listed, prize lines
//   [bag] ...          id, name, picture, price, listed, prize lines
//                      prize = <keyword> <code> <days> <lo> <hi> <weight>
//                        keyword weapon|boost|spray|sp|coin; code "-" for none
//
// The file holds only what differs from the catalogue. Reading is lenient:
// a section or line naming nothing known is skipped (and logged), numbers are
// read as unsigned counts and cut, and normalise() applies every limit; only
// text that is not configuration text at all is refused.
#include <algorithm>
#include <cstdlib>

#include "eng/ini.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/rules/shop.h"

namespace tln {

namespace {

// Turns a ShopConfig into the shop file's text and back, both ways through an eng::ini document.
// Writing lays out the root keys, then entries, capsules and bags in the order held. Reading
// parses the whole text first, starts from defaults(), and lets read_entry and read_capsule add
// what the sections name, with split_fields and parse_count taking the lines apart. What cannot be
// read goes to one SkipLog, and normalise applies the limits before the result replaces the
// caller's configuration.
constexpr const char* file_header =
    "# Tessaline shop. Written by the server; a Game Master edits it in the game (F9, Shop).\n"
    "# [entry]: a thing whose sale differs from the game's own catalog (offer = days price; "
    "0 days: for good).\n"
    "# The shop notes say what each line means.\n";

// Indexed by PrizeKind for writing and searched in step with it by read_prize, so the order must
// match the enum's.
constexpr const char* prize_keywords[] = {"weapon", "boost", "spray", "sp", "coin"};

// A file of many thousand bad lines must not flood the log: the first few
// are named, the rest counted.
constexpr int skips_named_max = 20;

// One log serves one read. Its destructor reports the rest, so the total is logged when from_text
// returns; 25 skips give 20 named lines and then "5 more".
struct SkipLog {
    int count = 0;

    void skip(const char* section, int line, const char* what, std::string_view value)
    {
        if (++count > skips_named_max) return;
        const std::string shown = eng::clean_text(value, 60);
        eng::log_message(2, "Shop: [%s] at line %d: %s \"%s\" is skipped", section, line, what,
                         shown.c_str());
    }

    ~SkipLog()
    {
        if (count > skips_named_max)
            eng::log_message(2, "Shop: %d more lines were skipped", count - skips_named_max);
    }
};

// The "-" holds the place of a code: the fields are split at blanks, so an empty one would move
// the numbers one field to the left.
std::string prize_code(const CapsulePrize& p)
{
    switch (p.kind) {
    case prize_boost:
        return ware_code(shop_item, p.item);
    case prize_spray:
        return p.item == 0 ? "-" : ware_code(shop_spray, p.item);
    case prize_sp:
    case prize_coin:
        return "-";
    default:
        return ware_code(shop_weapon, p.item);
    }
}

void write_capsule(eng::ini::Document& doc, const ShopCapsule& c, bool bag)
{
    eng::ini::Section& s = doc.sections.emplace_back();
    s.name = bag ? "bag" : "capsule";
    s.entries.emplace_back("id", eng::format("%u", unsigned(c.id)));
    s.entries.emplace_back("name", c.name);
    s.entries.emplace_back("picture", c.picture);
    if (bag)
        s.entries.emplace_back("price", eng::format("%u", unsigned(c.price)));
    else
        s.entries.emplace_back("coins", eng::format("%u", unsigned(c.coins)));
    s.entries.emplace_back("listed", c.listed ? "true" : "false");
    for (const CapsulePrize& p : c.prizes) {
        const char* keyword = p.kind <= prize_coin ? prize_keywords[p.kind] : "weapon";
        s.entries.emplace_back("prize",
                               eng::format("%s %s %u %u %u %u", keyword, prize_code(p).c_str(),
                                           unsigned(p.days), unsigned(p.lo), unsigned(p.hi),
                                           unsigned(p.weight)));
    }
}

bool kind_from_word(std::string_view word, uint8_t& kind)
{
    for (uint8_t k = shop_weapon; k <= shop_spray; ++k) {
        if (eng::equals_nocase(word, shop_kind_name(k))) {
            kind = k;
            return true;
        }
    }
    return false;
}

void read_entry(const eng::ini::Section& s, ShopConfig& c, SkipLog& log)
{
    const std::string_view ware = s.get("ware");
    // Always two fields, empty if absent, so an entry without a ware fails at the kind and is
    // skipped.
    const std::vector<std::string_view> f = split_fields(ware, 2);
    ShopEntry e;
    if (!kind_from_word(f[0], e.kind)) {
        log.skip("entry", s.line, "a ware of the kind", f[0]);
        return;
    }
    if (!ware_id_from_code(e.kind, f[1], e.item)) {
        log.skip("entry", s.line, "the ware", ware);
        return;
    }
    e.listed = s.get_bool("listed", true);
    e.giftable = s.get_bool("giftable", true);
    for (std::string_view line : s.get_list("offer")) {
        const std::vector<std::string_view> o = split_fields(line, 2);
        // Cut before the cast: 65536 days would otherwise become 0, which means for good.
        // normalise later brings it to its own limit.
        const uint32_t days = std::min<uint32_t>(parse_count(o[0]), 65535);
        e.offers.push_back({uint16_t(days), parse_count(o[1])});
    }
    c.entries.push_back(std::move(e));
}

// On false p may be half filled; read_capsule then drops it. "sp - 0 500 1500 13" gives days 0,
// amounts 500..1500 and weight 13. Numbers left out at the end read as 0, and the weight as 1.
bool read_prize(std::string_view line, CapsulePrize& p)
{
    const std::vector<std::string_view> f = split_fields(line, 6);
    uint8_t kind = 0;
    while (kind <= prize_coin && !eng::equals_nocase(f[0], prize_keywords[kind]))
        ++kind;
    if (kind > prize_coin) return false;
    p.kind = kind;
    p.item = 0;
    // A spray without a code keeps item 0; a weapon or boost needs one. For sp and coin the field
    // is not looked at, but must be there to keep the numbers in place.
    const bool none = f[1].empty() || f[1] == "-";
    switch (kind) {
    case prize_weapon:
        if (none || !ware_id_from_code(shop_weapon, f[1], p.item)) return false;
        break;
    case prize_boost:
        if (none || !ware_id_from_code(shop_item, f[1], p.item)) return false;
        break;
    case prize_spray:
        if (!none && !ware_id_from_code(shop_spray, f[1], p.item)) return false;
        break;
    }
    p.days = uint16_t(std::min<uint32_t>(parse_count(f[2]), prize_days_max));
    p.lo = parse_count(f[3]);
    p.hi = parse_count(f[4]);
    p.weight = uint16_t(std::clamp<uint32_t>(parse_count(f[5]), 1, prize_weight_max));
    return true;
}

void read_capsule(const eng::ini::Section& s, std::vector<ShopCapsule>& list, bool bag,
                  SkipLog& log)
{
    ShopCapsule c;
    const int id = s.get_int("id", 0);
    // 0 asks for a fresh id, which normalise_capsules hands out; any id below 1 becomes that.
    c.id = id < 1 ? 0 : uint16_t(uint32_t(id));
    c.name = s.get_string("name");
    c.picture = s.get_string("picture");
    c.coins = uint8_t(std::clamp(s.get_int("coins", 1), 1, int(capsule_coins_max)));
    c.listed = s.get_bool("listed", true);
    c.price = bag ? parse_count(s.get("price")) : 0;
    // A bad prize costs only its own line; the capsule stays. The log gets the line of the
    // section, not of the prize.
    for (std::string_view line : s.get_list("prize")) {
        CapsulePrize p;
        if (read_prize(line, p))
            c.prizes.push_back(p);
        else
            log.skip(bag ? "bag" : "capsule", s.line, "the prize", line);
    }
    list.push_back(std::move(c));
}

} // namespace

// The copy gives strtoull the closing null that a view may lack. "12x" reads as 12, "x" as 0, and
// 5000000000 is cut to 4294967295 instead of wrapping. "-1" comes out as that largest count too,
// since strtoull negates it as unsigned.
uint32_t parse_count(std::string_view text)
{
    const std::string t(eng::trim(text));
    const unsigned long long v = std::strtoull(t.c_str(), nullptr, 10);
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v);
}

// Always gives n fields, so callers index without a check; those missing are empty, and text past
// the nth is dropped: "weapon A006 x" with n = 2 gives "weapon" and "A006". The fields are views
// into text, which must outlive them.
std::vector<std::string_view> split_fields(std::string_view text, size_t n)
{
    std::vector<std::string_view> out;
    out.reserve(n);
    std::string_view rest = eng::trim(text);
    while (out.size() < n) {
        size_t end = rest.find_first_of(" \t");
        if (end == std::string_view::npos) end = rest.size();
        out.push_back(rest.substr(0, end));
        rest = eng::trim(rest.substr(end));
    }
    return out;
}

std::string ShopConfig::to_text() const
{
    eng::ini::Document doc;
    eng::ini::Section& root = doc.sections.emplace_back();
    root.entries.emplace_back("marquee", marquee);
    root.entries.emplace_back("coin_price", eng::format("%u", unsigned(coin_price)));
    // Left out when 0, which is also what defaults() gives the reader.
    if (gift_discount != 0)
        root.entries.emplace_back("gift_discount", eng::format("%u", unsigned(gift_discount)));

    for (const ShopEntry& e : entries) {
        const std::string code = ware_code(e.kind, e.item);
        if (code.empty()) continue;
        eng::ini::Section& s = doc.sections.emplace_back();
        s.name = "entry";
        s.entries.emplace_back("ware", std::string(shop_kind_name(e.kind)) + " " + code);
        s.entries.emplace_back("name", ware_display_name(e.kind, e.item));
        s.entries.emplace_back("listed", e.listed ? "true" : "false");
        if (!e.giftable) s.entries.emplace_back("giftable", "false");
        for (const ShopOffer& o : e.offers)
            s.entries.emplace_back("offer",
                                   eng::format("%u %u", unsigned(o.days), unsigned(o.price)));
    }
    for (const ShopCapsule& c : capsules)
        write_capsule(doc, c, false);
    for (const ShopCapsule& b : bags)
        write_capsule(doc, b, true);
    return file_header + eng::ini::write(doc);
}

bool ShopConfig::from_text(const char* text, size_t length, ShopConfig& out, std::string* error)
{
    eng::ini::Document doc;
    std::string parse_error;
    if (!eng::ini::parse(std::string_view(text ? text : "", text ? length : 0), doc,
                         &parse_error)) {
        if (error) *error = parse_error;
        return false;
    }

    // Root keys absent from the file keep these built-in values, hence the has() checks below. A
    // key that is there but unreadable counts as 0, so coin_price = x gives 0 and normalise lifts
    // it to 1.
    ShopConfig c = defaults();
    SkipLog log;
    const eng::ini::Section& root = doc.root();
    if (root.has("marquee")) c.marquee = root.get_string("marquee");
    if (root.has("coin_price")) c.coin_price = parse_count(root.get("coin_price"));
    if (root.has("gift_discount"))
        c.gift_discount = uint8_t(
            std::min<uint32_t>(parse_count(root.get("gift_discount")), shop_gift_discount_max));

    bool any_capsule = false;
    for (const eng::ini::Section& s : doc.sections) {
        if (s.name == "entry") read_entry(s, c, log);
        any_capsule = any_capsule || s.name == "capsule";
    }
    // One [capsule] section is enough to replace all the built-in capsules, so they are cleared
    // before any is read; a file with none keeps them. Bags need no clearing, as defaults() has
    // none.
    if (any_capsule) c.capsules.clear();
    for (const eng::ini::Section& s : doc.sections)
        if (s.name == "capsule") read_capsule(s, c.capsules, false, log);
    for (const eng::ini::Section& s : doc.sections)
        if (s.name == "bag") read_capsule(s, c.bags, true, log);

    // Counted before normalise, which cuts the lists and would hide the loss.
    if (c.capsules.size() > shop_capsules_max)
        eng::log_message(2, "Shop: only the first %zu of %zu capsules are kept", shop_capsules_max,
                         c.capsules.size());
    if (c.bags.size() > shop_capsules_max)
        eng::log_message(2, "Shop: only the first %zu of %zu bags are kept", shop_capsules_max,
                         c.bags.size());

    c.normalise();
    out = std::move(c);
    return true;
}

} // namespace tln
