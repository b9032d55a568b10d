// Loading a match: the loader thread reads the map, the soldiers' models,
// the weapons, the spent cases, the cannon, the motions, the undead and the
// sounds from the data folder and hands them over under the load mutex; the
// main thread then uploads the map's textures (12 ms a frame), the models and
// the pictures, marks the world ready and tells the server (LoadDone).
//
// The loader reads catalogue records of content packs only under the pack
// registry's read lock, and only for as long as it looks them up or copies
// them: this PC's server starting or stopping installs and clears the
// registry from another thread. Main-thread lookups need no lock (the main
// thread is the registry's only writer).
#include <algorithm>
#include <cstring>

#include "client/app.h"
#include "client/world/scene/animation.h"
#include "client/world/world.h"
#include "data/game_data.h"
#include "data/names.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/maps.h"
#include "ui/kit/images.h"

namespace tln {

// What start_loading hands to the loader thread. The thread owns this copy of the description, and
// the brightness is a snapshot, so later changes to the settings on the main thread do not reach a
// load in progress. The world is a plain pointer and has to outlive the thread.
struct GameWorld::LoaderArgument {
    GameWorld* world = nullptr;
    proto::MatchSetup description;
    float brightness = 1.0f; // the setting when loading began
};

namespace {

constexpr int weapon_library = int(cv1::data::LibraryId::weapon);

// [SECTION] Motion names

const std::vector<std::string>& soldier_motion_names()
{
    // Built on the first call and shared from then on; C++ lets one thread build a local static
    // while others wait. The fixed part gives 140 names: 9 for "l_", 7 and 3 for "a_", and 11
    // groups times 11 actions for "u_".
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out = {"l_us",     "l_ud",     "l_ds",    "l_uwf_01", "l_urf_01",
                                        "l_urb_01", "l_dwf_01", "l_uj_00", "l_uj_01"};
        for (int i = 0; i <= 6; ++i) out.push_back(eng::format("a_ud_%02d", i));
        for (int i = 0; i <= 2; ++i) out.push_back(eng::format("a_dd_%02d", i));
        static const char* const groups[] = {"01", "02", "04", "05", "06", "08",
                                             "09", "10", "11", "12", "13"};
        static const char* const actions[] = {"wait",    "take",         "shoot00",
                                              "shoot00_stop", "shoot",   "shoot_stop",
                                              "shoot01", "shoot01_stop", "shoot_r",
                                              "reload00", "reload"};
        for (const char* g : groups)
            for (const char* a : actions) out.push_back(std::string("u_") + g + "_" + a);
        // Rows of the melee table may share a hold or a strike, and the fixed list may already
        // have the name. A name listed twice would be loaded twice for each model.
        auto add = [&out](std::string name) {
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
        };
        for (const MeleeMotion& m : melee_motion_table()) {
            add(std::string("u_01_wait_") + m.hold);
            add(std::string("u_01_take_") + m.hold);
            add(std::string("u_01_shoot_") + m.strike);
        }
        return out;
    }();
    return names;
}

// The undead's own name for a soldier motion; empty when it has none.
std::string undead_motion(const std::string& name)
{
    // rfind with position 0 is a "starts with" test. Four of these names lose their second
    // underscore, so "l_urf_01" becomes "l_urf01"; the rest pass unchanged.
    if (name.rfind("l_", 0) == 0) {
        static const char* const renamed[][2] = {{"l_uwf_01", "l_uwf01"},
                                                 {"l_urf_01", "l_urf01"},
                                                 {"l_urb_01", "l_urb01"},
                                                 {"l_dwf_01", "l_dwf01"}};
        for (const auto& r : renamed)
            if (name == r[0]) return r[1];
        return name;
    }
    if (name.rfind("a_", 0) == 0) return name;
    if (name.size() >= 6 && name.rfind("u_", 0) == 0) {
        // Cuts the "u_", the two-digit group and the underscore after it: "u_05_shoot00" leaves
        // "shoot00" and gives "u_01_shoot". The group is lost on purpose of the mapping, so every
        // weapon group ends in the same few motions.
        const std::string action = name.substr(5);
        if (action == "shoot00" || action == "shoot_r" || action == "shoot") return "u_01_shoot";
        if (action == "shoot01") return "u_01_shoot01";
        if (action == "wait" || action == "take") return "u_01_wait";
    }
    // Reloads, the "_stop" actions and the melee names with a suffix end here. The loader takes
    // the empty string as "skip this motion".
    return {};
}

// [SECTION] Records read under the registry lock

std::optional<WeaponInfo> weapon_copy(uint16_t id)
{
    // The record is copied while the lock is held. A pointer into the registry could dangle as
    // soon as the lock is released, and the loader uses the record for much longer than that.
    const auto lock = pack::registry_read_lock();
    const WeaponInfo* w = weapon_by_id(id);
    return w ? std::optional<WeaponInfo>(*w) : std::nullopt;
}

// The character assets of the data folder, shared by every world of the
// process and listed again when the packs change.
struct CharacterList {
    // Held while load_forces checks, rebuilds and searches the list, since the loaders of two
    // worlds may get there together.
    std::mutex mutex;
    bool built = false;
    // The value of app->pack_generation the list was made for; a different value makes load_forces
    // list the assets again.
    uint32_t generation = 0;
    std::vector<cv::CharacterAsset> assets;
};

CharacterList& character_list()
{
    static CharacterList list;
    return list;
}

} // namespace

// [SECTION] Start

void GameWorld::start_loading(const proto::MatchSetup& description, bool watch)
{
    settings = description.room;
    watch_only = watch;
    own_id = uint32_t(description.you);
    seed = description.seed;
    world_rng().seed(seed ^ world_rng_match_mix);
    third_person = false;

    // The soldiers are entered before the thread starts, because load() walks this map to learn
    // which looks to build. An id that came twice would keep its last entry.
    for (const proto::MatchPlayer& p : description.players) {
        Soldier s;
        s.id = uint32_t(p.id);
        s.name = p.name;
        s.team = p.team;
        s.force = p.force;
        s.loadout = p.loadout.weapons;
        s.worn = p.worn;
        s.xp = uint32_t(p.xp);
        s.name_colour = p.name_colour;
        s.spray = uint16_t(p.spray);
        s.marks = p.marks;
        s.look_key = look_key(p.force, p.worn);
        s.shown_weapons = s.loadout;
        s.saved_weapons = s.loadout;
        // The player's own four loadout members start out equal; they are separate copies, so
        // changing one leaves the others as they were.
        if (s.id == own_id) {
            team = p.team;
            loadout = s.loadout;
            rearmed = s.loadout;
            match_loadout = s.loadout;
        }
        soldiers[s.id] = std::move(s);
    }

    auto argument = std::make_unique<LoaderArgument>();
    argument->world = this;
    argument->description = description;
    argument->brightness = app->settings.brightness;
    // The loader preloads the voice lines, so it must find the player's
    // language already chosen; set here, before the thread exists, it is
    // never written while the loader reads it.
    sounds->language = std::string(Settings::language_code(app->settings.radio_voice));
    // loader_main takes nothing but the argument, whose ownership moves into the thread. From here
    // on the loader runs beside the main thread, so whatever it reads has to be set above this
    // line.
    loader = std::thread(&GameWorld::loader_main, std::move(argument));
}

void GameWorld::loader_main(std::unique_ptr<LoaderArgument> argument)
{
    argument->world->light.exposure = argument->brightness;
    argument->world->load(argument->description);
}

// [SECTION] The loader

void GameWorld::load(const proto::MatchSetup& description)
{
    // Reports a step from the loader thread. The text is a string and needs the mutex, while the
    // progress is atomic. The callback runs on this thread after the mutex is released, so it may
    // call load_status without locking itself out.
    auto publish = [this](const std::string& text, float progress) {
        {
            std::lock_guard<std::mutex> lock(load_mutex);
            status_text = text;
        }
        read_progress.store(progress);
        if (on_load_step) on_load_step(text, progress);
    };
    cv1::data::GameData& data = app->data;
    const std::string map_name = settings.map;

    std::string title;
    {
        const auto lock = pack::registry_read_lock();
        title = app->map_title(map_name);
    }
    publish("Reading " + title, 0.02f);
    std::string error;
    std::optional<cv::Map> loaded = cv::load_map(data, map_name, 7, &error);
    if (!loaded) {
        eng::log_message(3, "Map %s: %s", map_name.c_str(), error.c_str());
        publish("The map could not be read: " + error, 1.0f);
        // The failure is stored before read_done. finish_loading tests them in the opposite order,
        // so once it sees the reading done it also sees the failure and does not go on to use a
        // map that was not handed over.
        load_failed.store(true);
        read_done.store(true);
        return;
    }
    auto new_map = std::make_unique<cv::Map>(std::move(*loaded));

    publish("Building the collision", 0.35f);
    // The map reader built the tree from the collision vertices, triangles
    // and layer bytes; the world shares it.
    std::shared_ptr<const eng::CollisionTree> tree = new_map->collision;
    build_radar_floorplan(*this, *new_map);
    light.sun = new_map->sun;
    std::copy(std::begin(new_map->light), std::end(new_map->light), light.values);

    bool horror = false;
    {
        const auto lock = pack::registry_read_lock();
        horror = is_horror_map(map_name);
    }
    // Horror maps are made at night, the others by day: only a match at
    // another hour measures the map.
    if ((settings.night != 1) == horror) {
        publish("Setting the hour", 0.4f);
        map_brightness = cv::load_map_textures(data, *new_map);
    }

    publish("Dressing the soldiers", 0.5f);
    struct Look {
        uint8_t force;
        std::vector<uint16_t> worn;
    };
    // Keyed by look, so soldiers of the same force wearing the same things share one model: ten
    // alike cost one build. emplace keeps the first entry of a key.
    std::map<std::string, Look> looks;
    for (auto& [id, s] : soldiers) {
        // A soldier without a look key is dressed as his plain force, with no worn items.
        const std::string key = s.look_key.empty() ? look_key(s.force, {}) : s.look_key;
        looks.emplace(key, Look{s.force, s.look_key.empty() ? std::vector<uint16_t>{} : s.worn});
    }
    std::map<std::string, std::shared_ptr<const cv::Model>> new_soldier_models;
    // A look that cannot be built is left out of the map rather than stored as null, and the load
    // goes on without it.
    for (const auto& [key, look] : looks)
        if (std::shared_ptr<const cv::Model> m = load_forces(look.force, look.worn))
            new_soldier_models[key] = std::move(m);

    publish("Checking the weapons", 0.65f);
    const std::vector<cv::CarriedAsset> assets = cv::carried_asset_paths(data);
    // The own loadout comes first with all its weapons; of the players' loadouts only the first
    // two slots are added, and an id already listed is passed over.
    std::vector<uint16_t> weapon_list(loadout.begin(), loadout.end());
    for (const proto::MatchPlayer& p : description.players)
        for (int s = 0; s < 2; ++s) {
            const uint16_t id = p.loadout.weapons[size_t(s)];
            if (std::find(weapon_list.begin(), weapon_list.end(), id) == weapon_list.end())
                weapon_list.push_back(id);
        }
    std::map<uint16_t, std::shared_ptr<const cv::CarriedModel>> new_carried;
    for (size_t i = 0; i < weapon_list.size(); ++i) {
        const std::optional<WeaponInfo> record = weapon_copy(weapon_list[i]);
        // The weapons share the stretch from 0.65 to 0.85: the sixth of ten (i = 5) shows 0.75.
        // The division needs no check for zero, as the loop does not run on an empty list.
        publish(record ? "Checking the " + record->name : std::string("Checking the weapons"),
                0.65f + 0.2f * float(i) / float(weapon_list.size()));
        if (!record) continue;
        for (const cv::CarriedAsset& asset : assets) {
            if (asset.name != record->code) continue;
            std::string why;
            std::optional<cv::CarriedModel> built = cv::CarriedModel::build(data, asset, &why);
            if (!built) {
                eng::log_message(2, "Weapon %s: %s", record->code.c_str(), why.c_str());
                // Goes on to the next asset of the same name. A weapon with no buildable asset
                // stays out of the map, and finish_loading makes no view model for it.
                continue;
            }
            // The skin has to go on before the next statement, which moves the model into a shared
            // const object.
            if (!record->skin.empty()) apply_skin(data, built->model, record->skin);
            new_carried[weapon_list[i]] =
                std::make_shared<const cv::CarriedModel>(std::move(*built));
        }
    }

    publish("Arming the soldiers", 0.86f);
    std::map<std::string, std::shared_ptr<const cv::Model>> new_attachments;
    // Unlike the models above, the attachment points are read for all slots of each player. They
    // are filed by the carried name, so weapons sharing that name are read once.
    for (const proto::MatchPlayer& p : description.players)
        for (uint16_t id : p.loadout.weapons) {
            const std::optional<WeaponInfo> record = weapon_copy(id);
            if (!record || record->carried.empty() || new_attachments.count(record->carried))
                continue;
            std::string why;
            std::optional<cv::Model> m = cv::load_attachment_points(data, record->carried, &why);
            if (!m) eng::log_message(2, "Carried %s: %s", record->carried.c_str(), why.c_str());
            // A failed read is stored as null on purpose of the count test: the loop above and
            // carried_model both find the key and do not try the data folder again.
            new_attachments[record->carried] =
                m ? std::make_shared<const cv::Model>(std::move(*m)) : nullptr;
        }

    // Turns an optional model into a shared one, or logs and gives null. The error text comes by
    // reference, so the load call in the same argument list has already filled it when this body
    // runs.
    auto single = [](std::optional<cv::Model> m, const char* what,
                     const std::string& why) -> std::shared_ptr<const cv::Model> {
        if (!m) {
            eng::log_message(2, "%s: %s", what, why.c_str());
            return nullptr;
        }
        return std::make_shared<const cv::Model>(std::move(*m));
    };
    std::string why;
    std::shared_ptr<const cv::Model> cartridge =
        single(cv::load_cartridge(data, "cartridge", &why), "Cartridge", why);
    // The text is used again for the next load; clearing it keeps an earlier error out of a later
    // log line.
    why.clear();
    std::shared_ptr<const cv::Model> shotgun_cartridge =
        single(cv::load_cartridge(data, "cartridge_sg", &why), "Cartridge", why);
    std::shared_ptr<const cv::Model> cannon, cannon_ball;
    // Both cannon models stay null outside mode 11 and on maps that list no cannons.
    if (settings.mode == 11 && !map_cannons(map_name).empty()) {
        why.clear();
        cannon = single(cv::load_model_geometry(data, "weapon/cv_c_cannon_body",
                                                "weapon/cv_c_cannon_bone", &why),
                        "Cannon", why);
        why.clear();
        cannon_ball =
            single(cv::load_model_geometry(data, "weapon/cv_a_cannon_bullet", "", &why),
                   "Cannon ball", why);
    }

    publish("Teaching the soldiers to move", 0.9f);
    // Filed as motion name, "|", look key. Motions are read against each model, so two looks get
    // separate entries for the same name. A motion that is not found has no entry.
    std::map<std::string, std::shared_ptr<const cv::ModelAnimation>> new_motions;
    for (const auto& [key, model] : new_soldier_models)
        for (const std::string& name : soldier_motion_names())
            if (std::optional<cv::ModelAnimation> m = cv::load_character_motions(data, *model, name))
                new_motions[name + "|" + key] = std::make_shared<const cv::ModelAnimation>(std::move(*m));

    if (settings.mode == 6 || settings.mode == 10) {
        publish("Raising the dead", 0.92f);
        const std::vector<uint32_t> classes =
            settings.mode == 6 ? std::vector<uint32_t>{1, 2} : std::vector<uint32_t>{3, 4, 5, 6};
        // Runs after the soldiers' motions, since the loop above takes each model in
        // new_soldier_models for a soldier and would read character motions for the undead too.
        for (uint32_t c : classes) {
            const HorrorClassInfo& info = horror_class_info(c);
            std::string folder_error;
            std::optional<cv::Model> m = cv::build_folder_model(data, info.code, &folder_error);
            if (!m) {
                eng::log_message(2, "Undead %s: %s", info.code, folder_error.c_str());
                continue;
            }
            auto model = std::make_shared<const cv::Model>(std::move(*m));
            const std::string key = std::string("undead:") + info.code;
            for (const std::string& name : soldier_motion_names()) {
                const std::string own = undead_motion(name);
                if (own.empty()) continue;
                // Read by the undead's own name but filed under the soldier's. A search for
                // "u_05_shoot00" with an undead key therefore finds that model's "u_01_shoot", and
                // the caller need not know who is being animated.
                if (std::optional<cv::ModelAnimation> motion = cv::load_motions(data, info.model, own))
                    new_motions[name + "|" + key] =
                        std::make_shared<const cv::ModelAnimation>(std::move(*motion));
            }
            new_soldier_models[key] = std::move(model);
        }
    }

    publish("Tuning the sounds", 0.95f);
    std::vector<uint16_t> sound_weapons(loadout.begin(), loadout.end());
    for (const proto::MatchPlayer& p : description.players)
        sound_weapons.insert(sound_weapons.end(), p.loadout.weapons.begin(), p.loadout.weapons.end());
    // std::unique drops only neighbouring duplicates, so the list must be sorted first.
    std::sort(sound_weapons.begin(), sound_weapons.end());
    sound_weapons.erase(std::unique(sound_weapons.begin(), sound_weapons.end()), sound_weapons.end());
    // Has to come before the hand-over below, which moves new_map away and leaves it null.
    sounds->preload(*new_map, sound_weapons);

    {
        // The slow reading is done into locals and the lock is held just for these moves. A reader
        // under the mutex, such as loading_picture_name, sees either no map or the finished one.
        std::lock_guard<std::mutex> lock(load_mutex);
        map = std::move(new_map);
        collision = std::move(tree);
        soldier_models = std::move(new_soldier_models);
        carried_by_weapon = std::move(new_carried);
        attachment_models = std::move(new_attachments);
        motions = std::move(new_motions);
        cartridge_model = std::move(cartridge);
        shotgun_cartridge_model = std::move(shotgun_cartridge);
        cannon_model = std::move(cannon);
        cannon_ball_model = std::move(cannon_ball);
        status_text = "Putting the textures on the card";
    }
    read_progress.store(1.0f);
    if (on_load_step) on_load_step("Putting the textures on the card", 1.0f);
    // Must stay the last statement: it lets finish_loading join this thread on the main thread,
    // and with no work left here that join does not hold up a frame.
    read_done.store(true);
}

// Gives the meshes named "gun:..." the skin's picture. The texture entry is copied and appended
// instead of changed, so other meshes on the same entry keep theirs: with three textures, the
// first skinned mesh moves to index 3. Meshes without a valid texture, or a skin missing from the
// library, change nothing.
void GameWorld::apply_skin(cv1::data::GameData& data, cv::Model& model, const std::string& skin)
{
    const std::string name = "bhw/cv_a_texture/" + skin + ".jpg";
    for (cv::ModelMesh& mesh : model.meshes) {
        if (mesh.name.rfind("gun:", 0) != 0 || mesh.texture < 0 ||
            size_t(mesh.texture) >= model.textures.size())
            continue;
        const auto entry = data.find_any_extension(weapon_library, name);
        if (!entry) continue;
        // A copy, not a reference: push_back may move the vector's storage and would leave a
        // reference into it dangling.
        cv::ModelTexture texture = model.textures[size_t(mesh.texture)];
        texture.library = weapon_library;
        texture.key = data.entry_name(weapon_library, *entry);
        model.textures.push_back(std::move(texture));
        mesh.texture = int32_t(model.textures.size() - 1);
    }
}

// Builds the model of a force with its worn parts, or gives null when the asset is missing or
// cannot be assembled. It first copies the names under the registry lock, then finds the asset
// under the list's own mutex, and does the slow assembly holding neither.
std::shared_ptr<const cv::Model> GameWorld::load_forces(uint8_t force,
                                                        const std::vector<uint16_t>& worn)
{
    std::string model_name, display_name;
    std::vector<std::string> parts;
    {
        const auto lock = pack::registry_read_lock();
        const ForceInfo* record = force_by_id(force);
        // An unknown force falls back to the first one. The item test below uses the fallback's
        // id, so items made for another force drop out.
        if (!record) record = &forces()[0];
        model_name = record->code ? record->code : "";
        display_name = record->name ? record->name : "";
        for (uint16_t id : worn) {
            const ItemInfo* item = item_by_id(id);
            // A worn item becomes a part only if it is not a usable one, belongs to this force and
            // names a model.
            if (item && item->usable == 0 && item->force == record->id && item->model)
                parts.push_back(cv1::data::lower_name(item->model));
        }
    }

    cv1::data::GameData& data = app->data;
    std::optional<cv::CharacterAsset> asset;
    {
        CharacterList& list = character_list();
        std::lock_guard<std::mutex> lock(list.mutex);
        // Read before the listing. If the packs change while the assets are being listed, the
        // older number is stored and the next call lists them again.
        const uint32_t generation = app->pack_generation.load();
        if (!list.built || list.generation != generation) {
            list.assets = cv::character_asset_paths(data);
            list.generation = generation;
            list.built = true;
        }
        for (const cv::CharacterAsset& a : list.assets)
            if (a.name == model_name) {
                // Copied, because another loader may replace the list once the mutex is released.
                asset = a;
                break;
            }
    }
    if (!asset) return nullptr;
    std::string error;
    std::optional<cv::Model> m = cv::assemble_character(data, *asset, "", parts, &error);
    if (!m) {
        eng::log_message(2, "Force %s: %s", display_name.c_str(), error.c_str());
        return nullptr;
    }
    return std::make_shared<const cv::Model>(std::move(*m));
}

// [SECTION] The upload

bool GameWorld::finish_loading(float)
{
    // Called again and again until it returns true. It gives false while the loader reads and
    // while textures are left to upload, and for good after a failure. Nothing here tests
    // is_ready, so the caller must stop after true or LoadDone would be sent again.
    if (!read_done.load() || load_failed.load()) return false;
    if (!upload_started) {
        upload_started = true;
        // After the join the loader's writes are visible here and nobody else writes them, so the
        // rest of this method reads the models without the mutex.
        if (loader.joinable()) loader.join();
        renderer_ok = renderer.init(app->device);
        renderer.textures.init(app->device, &app->data);
        if (!renderer_ok) {
            load_failed.store(true);
            return false;
        }
        renderer.set_map(*map, level);
        renderer.set_time_of_day(settings.night, is_horror_map(map->name), map_brightness);
        // Without a sheet set, or with an empty radar picture, the radar gets no texture.
        if (ui::SheetSet* sheets = ui::sheets(); sheets && radar_image.width > 0)
            radar_texture = ui::image_from_pixels(*sheets, "radar", radar_image);
    }
    if (!renderer.upload_step(12.0)) return false;

    for (const auto& [key, model] : soldier_models)
        if (model && !soldier_render_models.count(key))
            soldier_render_models[key] = renderer.upload_model(*model, 2);
    for (const auto& [id, carried] : carried_by_weapon) {
        if (!carried || view_models.count(id)) continue;
        ViewModel& entry = view_models[id];
        entry.carried = carried;
        entry.render = renderer.upload_model(carried->model, 1);
        for (const cv::ModelNode& node : carried->model.nodes) {
            // Nodes without a valid box are left out of the unions. The "hands:" nodes make up one
            // box; the "gun:" and "wr:" nodes together make up the other.
            if (!node.box.valid()) continue;
            if (node.name.size() > 5 && node.name.rfind("hands:", 0) == 0) entry.hands.add(node.box);
            if (node.name.rfind("gun:", 0) == 0 || node.name.rfind("wr:", 0) == 0)
                entry.gun.add(node.box);
        }
    }
    // Prepares the carried models whose points the loader has read, so that later calls find them
    // in the cache. The other weapons are left for carried_model to read when first asked for.
    for (const WeaponInfo& w : weapons())
        if (!w.carried.empty() && attachment_models.count(w.carried)) carried_model(w.id);

    static const char* const flashes[3] = {"flare/4.tga", "flare/5.tga", "flare/6.tga"};
    for (int i = 0; i < 3; ++i) flash_pictures[i] = renderer.textures.load(weapon_library, flashes[i]);
    flash_streak_picture = renderer.textures.load(weapon_library, "flare/cv_muzzle.tga");
    point_flash_picture = renderer.textures.load(weapon_library, "flare/cv_point_fire01.tga");
    tracer_picture = renderer.textures.load(weapon_library, "flare/tail.bmp");
    load_effect_art();

    for (auto& [id, s] : soldiers) {
        if (s.look_key.empty()) s.look_key = look_key(s.force, s.worn);
        const auto found = soldier_models.find(s.look_key);
        if (found != soldier_models.end()) s.model = found->second;
    }
    is_ready = true;
    eng::log_message(1, "Match world ready: %s, %zu textures, %zu carried models", map->name.c_str(),
                     renderer.textures.count(), carried_weapons.size());
    // A recording or a watcher reports nothing to the server.
    if (!showing_recording && !watch_only) app->session.send_load_done();
    return true;
}

// The third-person model of a weapon, made on first use and cached by its carried name, which
// several weapons may share. Null means there is nothing to draw. It uploads to the card, so it
// belongs to the main thread.
GameWorld::CarriedWeapon* GameWorld::carried_model(uint16_t weapon)
{
    const WeaponInfo* record = weapon_by_id(weapon);
    if (!record || record->carried.empty()) return nullptr;
    const std::string& key = record->carried;
    if (auto found = carried_weapons.find(key); found != carried_weapons.end())
        return found->second.render ? &found->second : nullptr;
    if (!attachment_models.count(key)) {
        std::string error;
        std::optional<cv::Model> m = cv::load_attachment_points(app->data, key, &error);
        if (!m) eng::log_message(2, "Carried %s: %s", key.c_str(), error.c_str());
        attachment_models[key] = m ? std::make_shared<const cv::Model>(std::move(*m)) : nullptr;
    }
    // The entry is made before the checks. If they fail it stays without a render model, and the
    // next call ends at the cache lookup above instead of trying again.
    CarriedWeapon& entry = carried_weapons[key];
    const std::shared_ptr<const cv::Model>& model = attachment_models[key];
    if (!model || !renderer_ok) return nullptr;

    entry.model = model;
    entry.render = renderer.upload_model(*model, 2);
    std::vector<eng::Mat4> bind;
    cv::Model::bind_pose(*model, bind);
    cv::Model::world_matrices(*model, bind, entry.rest);
    // Looks up a named point and notes its node with that node's rest matrix. A missing point, or
    // one whose node lies outside the skeleton, leaves both at their defaults.
    auto point = [&](const char* name, int32_t& node, eng::Mat4& matrix) {
        const cv::ModelPoint* p = cv::Model::find_point(*model, name);
        if (!p || p->node >= entry.rest.size()) return;
        node = int32_t(p->node);
        matrix = entry.rest[p->node];
    };
    point("flame", entry.flame_node, entry.flame);
    point("cartridge", entry.cartridge_node, entry.cartridge);
    const cv::Box bounds = cv::Model::bounds(*model);
    eng::Vec3 size{1, 1, 1};
    if (bounds.valid()) {
        entry.centre = {(bounds.min.x + bounds.max.x) * 0.5f, (bounds.min.y + bounds.max.y) * 0.5f,
                        (bounds.min.z + bounds.max.z) * 0.5f};
        size = {bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y,
                bounds.max.z - bounds.min.z};
    }
    // Scales the longest side to 11 units: a model 44 long gets 0.25. The 0.001 guards the
    // division against a flat or empty box, and without valid bounds the size of 1 gives a scale
    // of 11.
    entry.scale = 11.0f / std::max({size.x, size.y, size.z, 0.001f});
    return entry.render ? &entry : nullptr;
}

// [SECTION] The loading queries

float GameWorld::load_progress() const
{
    // Reading fills the first 70 % of the bar and the upload the rest: reading at 0.5 shows 0.35,
    // the upload at 0.5 shows 0.85.
    if (!read_done.load()) return read_progress.load() * 0.7f;
    if (is_ready) return 1.0f;
    return 0.7f + 0.3f * renderer.upload_progress();
}

std::string GameWorld::load_status() const
{
    std::lock_guard<std::mutex> lock(load_mutex);
    return status_text;
}

std::string GameWorld::loading_picture_name() const
{
    // The map is null until the loader hands it over, and until then the name is empty.
    std::lock_guard<std::mutex> lock(load_mutex);
    return map ? map->loading_picture : std::string();
}

} // namespace tln
