// The menu model stage: soldiers of the forces, in their outfits, drawn
// into pictures for the shop, the lobby, the room and the ID card.
//
// A worker thread builds the soldier models (the force's character with
// the worn parts, and its standing motions "l_us" for the legs and
// "u_05_wait" for the upper body) from a queue under a mutex and a
// condition variable. Everything else runs on the main thread: the render
// copies, and the pictures, drawn by the stage's own world renderer, which
// starts on the first picture asked for. A picture's background is clear,
// so a page lays it over its own.
//
// Outfits are keyed by force and the sorted part ids. A force or outfit
// that cannot be built is logged once ("Model stage: ...") and stays
// unknown to the pictures: the bare force is shown instead, or nothing.
// The stage keeps at most `stage_entry_limit` outfits; beyond, the ones
// not being built are forgotten and made again when asked for.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Game/Render/world_renderer.h"
#include "data/model.h"
#include "eng/gfx/device.h"

namespace cv1::data {
class GameData;
}

namespace tln {

class App;

struct StagePicture {
    std::shared_ptr<eng::Texture> texture; // empty until drawn
    int32_t width = 0;
    int32_t height = 0;
};

inline constexpr int32_t force_picture_width = 256, force_picture_height = 384;
inline constexpr int32_t soldier_picture_width = 512, soldier_picture_height = 768;
inline constexpr size_t stage_entry_limit = 64;
inline constexpr size_t stage_part_limit = 32; // worn parts of one outfit

class ModelStage {
public:
    // Seconds, for the soldiers' breathing; a steady clock unless replaced
    // (before start).
    std::function<double()> clock;

    ModelStage() = default;
    ModelStage(const ModelStage&) = delete;
    ModelStage& operator=(const ModelStage&) = delete;
    ~ModelStage();

    // The application's form, defined with the application: it hands over
    // its graphics device and data root.
    void start(App& app);
    // Sets the stage up and starts its worker.
    void start(eng::Device* device, cv1::data::GameData* data);
    // Wakes and joins the worker, frees the queue, the models and the
    // pictures. Safe before start and twice.
    void stop();

    // The force's soldier standing, 256 x 384; empty until drawn.
    StagePicture force_picture(int force_id);
    // The soldier in the outfit, turned by `turn` degrees and breathing with
    // the stage's clock, 512 x 768; the bare force until the outfit is
    // built, empty before anything is.
    StagePicture soldier_picture(int force_id, const uint16_t* parts, size_t count, float turn);
    // True while the picture of that force in that outfit is being made.
    // With `ask`, an outfit the stage does not know yet is queued (and true
    // returned); without, it only reports.
    bool loading(int force_id, const uint16_t* parts, size_t count, bool ask = true);

private:
    struct Key {
        int force = 0;
        std::vector<uint16_t> parts; // sorted
        bool operator<(const Key& other) const
        {
            return force != other.force ? force < other.force : parts < other.parts;
        }
    };
    enum class State : uint8_t { queued, ready, failed };
    struct Built {
        State state = State::queued;
        std::shared_ptr<const cv::Model> model;
        std::shared_ptr<const cv::ModelAnimation> legs, upper;
    };
    struct Request {
        Key key;
        std::string character;
        std::vector<std::string> part_models;
    };
    // Main thread only: what was made of a built entry.
    struct Drawn {
        std::shared_ptr<const cv::Model> model;
        std::shared_ptr<const cv::ModelAnimation> legs, upper;
        RenderHandle handle;
        std::vector<bool> upper_set, lower_set;
        std::vector<eng::Mat4> pose, world, palette;
        std::shared_ptr<eng::Texture> still_colour, still_depth; // force pictures
        bool still_drawn = false;
        std::shared_ptr<eng::Texture> moving_colour, moving_depth;
    };

    static Key make_key(int force_id, const uint16_t* parts, size_t count);
    // Ready, failed or queued; queues it when unknown and `ask` is set.
    State state_of(const Key& key, bool ask, bool* known);
    Drawn* drawn_for(const Key& key);
    bool start_renderer();
    bool draw(Drawn& drawn, bool moving, float turn, double time);
    void work();

    eng::Device* device_ = nullptr;
    cv1::data::GameData* data_ = nullptr;
    std::unique_ptr<WorldRenderer> renderer_;
    bool renderer_failed_ = false;
    std::map<Key, Drawn> drawn_;
    double clock_start_ = 0.0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Request> queue_;
    std::map<Key, Built> built_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace tln
