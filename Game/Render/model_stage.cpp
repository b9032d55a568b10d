// [SECTION] Start and stop
// [SECTION] The worker
// [SECTION] Pictures
#include "Game/Render/model_stage.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "data/assets.h"
#include "data/game_data.h"
#include "eng/log.h"
#include "game/pack/registry.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"

namespace tln {

namespace {

// A steady clock, so the soldiers' motion does not jump when the system time is set.
double seconds_now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Changes only A to Z, whatever the locale; other bytes pass through as they are.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The character a force is drawn with: a pack force's model folder, else
// the built-in force's code.
std::string character_of(int force_id)
{
    // The low byte decides: 0x85 is looked up in the pack registry, 0x05 among the built-in
    // forces. An unknown force gives an empty name, which the worker turns into a failed entry.
    if ((force_id & 0xFF) >= 0x80) {
        if (const pack::PackForce* f = pack::registry_force(force_id))
            return lower(f->model.empty() ? f->code : f->model);
        return {};
    }
    const ForceInfo* f = force_by_id(force_id);
    return f && f->code ? lower(f->code) : std::string();
}

} // namespace

// [SECTION] Start and stop

ModelStage::~ModelStage()
{
    stop();
}

// May be called again: the old worker is joined before the device and data it uses are replaced.
// Without data no worker runs, and state_of then queues nothing.
void ModelStage::start(eng::Device* device, cv1::data::GameData* data)
{
    stop();
    device_ = device;
    data_ = data;
    if (!clock) clock = seconds_now;
    clock_start_ = clock();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared before the thread starts, or work would return at its first test.
        stopping_ = false;
    }
    if (data_) worker_ = std::thread([this] { work(); });
}

void ModelStage::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the worker cannot miss the wake between testing its condition
        // and going to sleep. The lock is given up again before the join, because the worker needs
        // it to finish.
        stopping_ = true;
    }
    wake_.notify_all();
    // The worker looks at stopping_ only before and after a model, so this can wait for a whole
    // load. Clearing comes after it, when nothing else can add entries.
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    built_.clear();
    drawn_.clear();
    renderer_.reset();
    renderer_failed_ = false;
}

// [SECTION] The worker

void ModelStage::work()
{
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            request = std::move(queue_.front());
            queue_.erase(queue_.begin());
        }
        Built built;
        // Starts as failed, so only the path that assembles a model has to change it.
        built.state = State::failed;
        std::string error;
        std::vector<cv::CharacterAsset> assets =
            request.character.empty() ? std::vector<cv::CharacterAsset>{}
                                      : cv::character_asset_paths(*data_, request.character);
        if (assets.empty()) {
            error = (request.character.empty() ? std::string("force ") + std::to_string(request.key.force)
                                               : request.character) +
                    ": no such character";
        } else if (std::optional<cv::Model> model = cv::assemble_character(
                       *data_, assets[0], "", request.part_models, &error)) {
            // A motion that cannot be loaded gives null and does not fail the model; draw leaves
            // out that half's motion.
            auto motion = [&](const char* name) -> std::shared_ptr<const cv::ModelAnimation> {
                std::optional<cv::ModelAnimation> m = cv::load_character_motions(*data_, *model, name);
                return m ? std::make_shared<const cv::ModelAnimation>(std::move(*m)) : nullptr;
            };
            built.legs = motion("l_us");
            built.upper = motion("u_05_wait");
            // Has to follow both motions, which read the model that is moved away here.
            built.model = std::make_shared<const cv::Model>(std::move(*model));
            built.state = State::ready;
        }
        if (built.state == State::failed) eng::log_message(2, "Model stage: %s", error.c_str());
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        built_[request.key] = std::move(built);
    }
}

// Sorts the parts and drops repeats, so the same outfit in any order finds one entry: {7, 3, 7}
// becomes {3, 7}. The cut to stage_part_limit comes first and goes by the caller's order.
ModelStage::Key ModelStage::make_key(int force_id, const uint16_t* parts, size_t count)
{
    Key key;
    key.force = force_id & 0xFF;
    if (parts) key.parts.assign(parts, parts + std::min(count, stage_part_limit));
    std::sort(key.parts.begin(), key.parts.end());
    key.parts.erase(std::unique(key.parts.begin(), key.parts.end()), key.parts.end());
    return key;
}

// Returns the stored state, or queues the model when ask is set. known turns false when there is
// no entry and none could be made; the failed returned with it says nothing about the model. A
// model that did fail keeps its entry and is not tried again while that entry lasts.
ModelStage::State ModelStage::state_of(const Key& key, bool ask, bool* known)
{
    std::lock_guard<std::mutex> lock(mutex_);
    *known = true;
    if (auto it = built_.find(key); it != built_.end()) return it->second.state;
    if (!ask || !worker_.joinable() || stopping_) {
        *known = false;
        return State::failed;
    }
    // A full store drops its finished entries together with their pictures and keeps the queued
    // ones, whose results are still to come. A Drawn pointer is therefore good only until the next
    // state_of call that asks.
    if (built_.size() >= stage_entry_limit) {
        for (auto it = built_.begin(); it != built_.end();)
            if (it->second.state != State::queued) {
                drawn_.erase(it->first);
                it = built_.erase(it);
            } else {
                ++it;
            }
        if (built_.size() >= stage_entry_limit) {
            *known = false;
            return State::failed;
        }
    }
    // The catalogue is read here, on the main thread, so the worker touches
    // nothing but the data root.
    Request request;
    request.key = key;
    request.character = character_of(key.force);
    for (uint16_t id : key.parts) {
        const ItemInfo* item = item_by_id(id);
        // Skips parts that are unknown, have a usable value other than 0 or name no model; below,
        // a force of 255 fits all forces.
        if (!item || item->usable != 0 || !item->model || !*item->model) continue;
        if (item->force != 255 && item->force != key.force) continue;
        request.part_models.push_back(lower(item->model));
    }
    // Entered under the same lock as the request, so asking again finds this entry and does not
    // queue the model twice.
    built_[key] = Built{};
    queue_.push_back(std::move(request));
    wake_.notify_one();
    return State::queued;
}

bool ModelStage::loading(int force_id, const uint16_t* parts, size_t count, bool ask)
{
    bool known = false;
    // The call has to stand to the left of known, which it sets.
    return state_of(make_key(force_id, parts, count), ask, &known) == State::queued && known;
}

// [SECTION] Pictures

bool ModelStage::start_renderer()
{
    if (renderer_) return true;
    // A failed setup is remembered until stop, so it is not repeated and logged for each picture.
    if (renderer_failed_ || !device_) return false;
    renderer_ = std::make_unique<WorldRenderer>();
    if (!renderer_->init(device_)) {
        eng::log_message(3, "Model stage: the renderer could not be set up: no soldier pictures");
        renderer_.reset();
        renderer_failed_ = true;
        return false;
    }
    renderer_->textures.init(device_, data_);
    return true;
}

// Copies the finished entry out under the lock and uploads it after letting go, on the caller's
// thread, because the worker does not use the device. Null means not ready or no renderer.
ModelStage::Drawn* ModelStage::drawn_for(const Key& key)
{
    if (auto it = drawn_.find(key); it != drawn_.end()) return &it->second;
    Built built;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = built_.find(key);
        if (it == built_.end() || it->second.state != State::ready) return nullptr;
        built = it->second;
    }
    if (!start_renderer()) return nullptr;
    // Added only once the renderer is there; an empty entry left by a failure would be taken for a
    // finished one by the search above.
    Drawn& d = drawn_[key];
    d.model = built.model;
    d.legs = built.legs;
    d.upper = built.upper;
    const cv::Model* model = d.model.get();
    d.handle = renderer_->upload_model(*model, 2);
    split_upper_body(*model, d.upper_set, d.lower_set);
    return &d;
}

// Poses the model, fits a camera to the pose and draws it into the still or the moving pair of
// targets, which are made at first use and then kept.
bool ModelStage::draw(Drawn& d, bool moving, float turn, double time)
{
    const int32_t w = moving ? soldier_picture_width : force_picture_width;
    const int32_t h = moving ? soldier_picture_height : force_picture_height;
    std::shared_ptr<eng::Texture>& colour = moving ? d.moving_colour : d.still_colour;
    std::shared_ptr<eng::Texture>& depth = moving ? d.moving_depth : d.still_depth;
    if (!colour) {
        eng::TextureDesc desc;
        desc.width = w;
        desc.height = h;
        desc.render_target = true;
        colour = device_->create_texture(desc, nullptr, 0);
        desc.format = eng::PixelFormat::depth24_stencil8;
        depth = device_->create_texture(desc, nullptr, 0);
        if (!colour || !depth) {
            // Both go, since the test above looks at colour alone and would take half a pair for a
            // whole one.
            colour.reset();
            depth.reset();
            return false;
        }
    }
    const cv::Model& model = *d.model;
    // The bind pose comes first, so joints that no motion drives keep a valid place; the legs and
    // upper motions then each change only their own set.
    cv::Model::bind_pose(model, d.pose);
    // Wrapped each hour, before the time becomes a float, to keep the steps between frames fine:
    // 7205 seconds become 5.
    float t = moving ? static_cast<float>(std::fmod(time, 3600.0)) : 0.0f;
    if (d.legs) cv::Model::pose(model, *d.legs, t, true, d.pose, &d.lower_set);
    if (d.upper) cv::Model::pose(model, *d.upper, t, true, d.pose, &d.upper_set);
    cv::Model::world_matrices(model, d.pose, d.world);
    cv::Model::skin_matrices(model, d.world, d.palette);

    // Frame the posed skeleton, with room for the flesh around the bones.
    cv::Box box;
    for (const eng::Mat4& m : d.world)
        if (m.finite()) box.add(m.translation());
    if (!box.valid()) return false;
    const float pad = 18.0f;
    float height = (box.max.y - box.min.y) + pad * 2.0f;
    // The larger of the two horizontal extents counts, because turning him brings either one
    // across the picture.
    float half_width = std::max({box.max.x - box.min.x, box.max.z - box.min.z, 1.0f}) * 0.5f + pad;
    eng::Vec3 centre{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                     (box.min.z + box.max.z) * 0.5f};
    Camera camera;
    camera.fov = 30.0f;
    camera.yaw = 180.0f; // looking along -Z at a soldier who faces +Z
    // The first update only supplies the tangents for the distance. They do not depend on the eye,
    // so the second one, after the eye and distances are set, leaves them the same and makes the
    // final matrices.
    Camera::update(camera, float(w) / float(h));
    // The height and the width each ask for a distance, and the larger wins with 5 percent to
    // spare: a height of 200 with tan_half_y 0.4 asks for 250 and gives 262.5.
    float distance = std::max(height * 0.5f / camera.tan_half_y, half_width / camera.tan_half_x) * 1.05f;
    camera.eye = {centre.x, centre.y, centre.z + distance + half_width};
    camera.near_distance = 5.0f;
    camera.far_distance = distance * 4.0f + 1000.0f;
    Camera::update(camera, float(w) / float(h));
    // Turned about his own middle; yaw 0 faces +Z (the soldier faces +X in
    // his model, so his world turn is the yaw less 90 degrees).
    const float yaw = std::isfinite(turn) ? turn : 0.0f;
    // With row vectors this reads from left to right: move his middle onto the axis, turn, move
    // back.
    const eng::Mat4 place = eng::Mat4::translation({-centre.x, 0, -centre.z}) *
                            eng::Mat4::rotation_y(yaw - 90.0f) *
                            eng::Mat4::translation({centre.x, 0, centre.z});

    const float clear[4] = {0, 0, 0, 0};
    eng::TargetView view{colour.get(), 0};
    device_->set_targets(&view, 1, depth.get(), 0);
    device_->clear_color(colour.get(), 0, clear);
    device_->clear_depth(depth.get(), 0, 1.0f);
    renderer_->set_frame_targets(colour.get(), depth.get(), w, h);
    LightRecord light;
    light.sun = {-0.35f, -0.7f, -0.6f}; // from the front, above and to one side
    renderer_->begin_frame(camera, light, time);
    renderer_->draw_model(d.handle.get(), place, &d.palette, Rgba{});
    device_->finish_texture(colour.get());
    // The renderer was given plain pointers, so they are taken back before the textures can be
    // dropped.
    renderer_->set_frame_targets(nullptr, nullptr, 0, 0);
    return true;
}

// Gives an empty picture until the model is ready, so callers ask again. The still is drawn once
// and then reused; a draw that fails is tried again at the next call.
StagePicture ModelStage::force_picture(int force_id)
{
    StagePicture picture;
    bool known = false;
    const Key key = make_key(force_id, nullptr, 0);
    if (state_of(key, true, &known) != State::ready) return picture;
    Drawn* d = drawn_for(key);
    if (!d) return picture;
    if (!d->still_drawn) d->still_drawn = draw(*d, false, 0.0f, 0.0);
    if (!d->still_drawn) return picture;
    picture.texture = d->still_colour;
    picture.width = force_picture_width;
    picture.height = force_picture_height;
    return picture;
}

StagePicture ModelStage::soldier_picture(int force_id, const uint16_t* parts, size_t count,
                                         float turn)
{
    StagePicture picture;
    bool known = false;
    Key key = make_key(force_id, parts, count);
    if (state_of(key, true, &known) != State::ready) {
        // While the equipped soldier is loading or has failed, the same force without parts is
        // shown. This is the key force_picture uses, so the two share one model but keep separate
        // targets.
        key.parts.clear();
        if (state_of(key, true, &known) != State::ready) return picture;
    }
    Drawn* d = drawn_for(key);
    // Drawn again at each call, as the turn and the time since start change.
    if (!d || !clock || !draw(*d, true, turn, clock() - clock_start_)) return picture;
    picture.texture = d->moving_colour;
    picture.width = soldier_picture_width;
    picture.height = soldier_picture_height;
    return picture;
}

} // namespace tln
