// The match's sounds over the fixture's sound table and archives, through
// the real sound bank and a mixer without output: what plays is read from
// the voices the mixer started (each compared by the decoded sound it
// holds), fades from the mixer's own voice state as it advances.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/sound_bank.h"
#include "client/world/sounds.h"
#include "data/game_data.h"
#include "data/map.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/collision.h"
#include "eng/tests/temp_folder.h"

namespace {

using tln::MatchSounds;

constexpr uint16_t pistol = 39; // the fixture's weapon row with four timed sounds
// Rows of the fixture's grenades. The explosion test sends each through play_explosion: rgd5 and
// m67 add a sound of the ground, while smoke and gas share one file.
constexpr uint16_t rgd5 = 52, m67 = 51, flashbang = 50, smoke = 49, gas = 53;

// Members are destroyed in reverse order, so the MatchSounds goes before the bank it was built on,
// and the bank before the mixer and data it points to.
struct Sounds : testing::Test {
    engtest::TempFolder tmp{"match-sounds"};
    cv1::data::GameData data;
    eng::audio::Mixer mixer;
    tln::SoundBank bank;
    std::unique_ptr<MatchSounds> sounds;

    // The order matters: the files must exist before the data takes the folder as its root, and
    // the bank needs its data pointer and its table before MatchSounds plays through it.
    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(data.set_root(tmp.path));
        bank.data = &data;
        bank.mixer = &mixer;
        std::string error;
        ASSERT_TRUE(bank.sound_table.load(data, &error)) << error;
        sounds = std::make_unique<MatchSounds>(bank, "eng", 0x2545F491u);
    }
    // The files of the voices started since `from`, in order.
    std::vector<std::string> started(size_t from = 0)
    {
        // Turns voices back into file names by finding the bank entry that holds the same decoded
        // sound. A voice whose sound no entry holds shows as "?", so a comparison fails instead of
        // passing over it.
        std::vector<std::string> files;
        for (size_t i = from; i < mixer.voices.size(); ++i) {
            std::string name = "?";
            for (const auto& [key, pcm] : bank.sounds)
                if (pcm && pcm == mixer.voices[i].sound) name = key;
            files.push_back(name);
        }
        return files;
    }
    // Gives a pointer into the mixer's own list, or null once the voice has left it. Look the
    // voice up again after anything that starts or drops voices, as the tests do, instead of
    // keeping the pointer.
    const eng::audio::Voice* voice(uint32_t id)
    {
        for (const eng::audio::Voice& v : mixer.voices)
            if (v.id == id) return &v;
        return nullptr;
    }
    // Counts the voices, runs the action and names what was added after that count. The action
    // must not advance the mixer: a voice dropped from the list would shift the later ones below
    // the count.
    std::vector<std::string> heard(const std::function<void()>& action)
    {
        const size_t before = mixer.voices.size();
        action();
        return started(before);
    }
    using Files = std::vector<std::string>;
};

TEST_F(Sounds, AThirdShotFadesTheFirstOverSixHundredthsOfASecond)
{
    const eng::Vec3 far_away{5000, 0, 0};
    sounds->play_fire(1, pistol, nullptr);
    sounds->play_fire(1, pistol, nullptr);
    sounds->play_fire(2, pistol, &far_away); // another shooter's count is his own
    ASSERT_EQ(sounds->fire_voices[1].size(), 2u);
    const uint32_t first = sounds->fire_voices[1][0];
    const uint32_t second = sounds->fire_voices[1][1];
    EXPECT_EQ(voice(first)->gain, 0.5f); // own fire: half its volume
    // A shooter keeps two fire voices. The third shot marks the oldest as stopping and takes it
    // off the list, so the second moves to the front and the new one follows it.
    sounds->play_fire(1, pistol, nullptr);
    ASSERT_TRUE(voice(first));
    EXPECT_EQ(voice(first)->stopping, 1);
    EXPECT_EQ(voice(second)->stopping, 0);
    EXPECT_EQ(sounds->fire_voices[1].size(), 2u);
    EXPECT_EQ(sounds->fire_voices[1][0], second);
    // The mixer's clock moves by hand here: 0.05 s is still inside the 0.06 s fade, and the
    // further 0.02 s makes 0.07 s, by which time the voice is gone.
    mixer.advance(0.05);
    EXPECT_TRUE(voice(first)) << "still fading";
    mixer.advance(0.02);
    EXPECT_FALSE(voice(first));
    EXPECT_TRUE(mixer.is_playing(second));
    EXPECT_TRUE(mixer.is_playing(sounds->fire_voices[2][0]));
    // Four shots were fired, but the first voice has left the mixer. What remains is player 1's
    // second shot, player 2's shot and player 1's third.
    EXPECT_EQ(started(), (Files{"weapon/beretta_fire.wav", "weapon/beretta_fire.wav",
                                "weapon/beretta_fire.wav"}));
}

TEST_F(Sounds, TheEndOfFireFadesTheLastTailAndForgetsAWeaponWithoutOne)
{
    sounds->end_fire(1, pistol, nullptr);
    const uint32_t tail = sounds->end_voices.at(1);
    ASSERT_TRUE(voice(tail));
    EXPECT_FLOAT_EQ(voice(tail)->gain, 0.7f * 0.7f);
    sounds->end_fire(1, pistol, nullptr);
    EXPECT_EQ(voice(tail)->stopping, 1);
    EXPECT_NE(sounds->end_voices.at(1), tail);
    // The unknown weapon starts no voice and also removes the player's entry, so no old tail stays
    // recorded for him.
    sounds->end_fire(1, 60000, nullptr); // no such weapon: no tail
    EXPECT_EQ(sounds->end_voices.count(1), 0u);
    // Both tails are listed although the first is stopping, because the mixer has not been
    // advanced and a fading voice stays in its list until the fade ends.
    EXPECT_EQ(started(), (Files{"weapon/beretta_end.wav", "weapon/beretta_end.wav"}));
}

TEST_F(Sounds, TimedSoundsSpreadOverMostOfTheDurationAndARequeueDropsTheRest)
{
    // queue_weapon_sounds takes no time of its own, so the last update sets the moment the
    // sequence starts from. The first sound plays at once, within the call.
    sounds->update(10.0);
    sounds->queue_weapon_sounds(7, pistol, nullptr, 2.0f);
    EXPECT_EQ(started(), Files{"weapon/beretta_t1.wav"});
    EXPECT_FLOAT_EQ(mixer.voices.back().gain, 0.5f * 0.85f);
    // The spacing is 2.0 s x 0.85 / 4 sounds = 0.425 s, which puts the starts at 10, 10.425, 10.85
    // and 11.275. Each start is checked a millisecond before and at its time, and the step at 20
    // shows that nothing repeats.
    struct Step {
        double at;
        size_t voices;
    } steps[] = {{10.424, 1}, {10.425, 2}, {10.849, 2}, {10.85, 3}, {11.274, 3}, {11.275, 4},
                 {20.0, 4}};
    for (const Step& s : steps) {
        // The tiny addition keeps rounding of sums such as 10 + 0.425 from deciding the exact
        // boundary; it is far too small to carry 10.424 over to 10.425.
        sounds->update(s.at + 1e-9);
        EXPECT_EQ(mixer.voices.size(), s.voices) << s.at;
    }
    EXPECT_EQ(started(), (Files{"weapon/beretta_t1.wav", "weapon/beretta_t2.wav",
                                "weapon/beretta_t3.wav", "weapon/beretta_t4.wav"}));

    // Positional entries play at their place; a new sequence drops the old.
    const eng::Vec3 there{100, 0, 0};
    sounds->queue_weapon_sounds(7, pistol, &there, 2.0f);
    sounds->queue_weapon_sounds(8, pistol, nullptr, 2.0f);
    sounds->queue_weapon_sounds(7, -1, nullptr, 0); // a weapon change: nothing pending
    // Each of the two new sequences played its first sound at once and left three waiting. The
    // call with weapon -1 dropped player 7's three and left player 8's alone.
    ASSERT_EQ(sounds->pending.size(), 3u);
    for (const MatchSounds::Timed& t : sounds->pending) EXPECT_EQ(t.player, 8u);
    sounds->update(30.0);
    // Nine voices: four from the first sequence, one each from the starts for players 7 and 8, and
    // the three that were pending for player 8, all due well before 30.
    EXPECT_EQ(mixer.voices.size(), 4u + 1 + 1 + 3);
}

TEST_F(Sounds, KillCallsTakeTheFirstFlagInTheirOrder)
{
    // A call is chosen by rank, not by whether it has a sound: 0x0401 holds the headshot bit too,
    // yet stays silent because the higher-ranked 0x0400 has no file and the search does not go on.
    struct Case {
        uint16_t flags;
        Files files;
    } cases[] = {
        {0x0011, {"kill/double.wav"}}, // a double kill by a headshot
        {0x0001, {"kill/head.wav"}},
        {0x0101, {"kill/head.wav"}},
        {0x0401, {}}, // the captain's call comes first; the table has none
        {0x0008, {}},
        {0x0000, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(heard([&] { sounds->play_kill_call(c.flags); }), c.files) << std::hex << c.flags;
    EXPECT_EQ(heard([&] { sounds->play_special_point(); }), Files{"kill/point.wav"});
    EXPECT_EQ(heard([&] { sounds->play_empty_click(); }), Files{"weapon/empty.wav"});
}

TEST_F(Sounds, StepsEveryMetreAndAHalfLandingsAfterThreeTenths)
{
    // Speed is passed in separately and not worked out from the positions, so the same 150 cm
    // gives a step at 200 and none at 100.
    const eng::Vec3 run{200, 0, 0}, creep{100, 0, 0};
    struct Move {
        float x, y;
        bool ground, ladder, quiet;
        double at;
        const eng::Vec3* velocity;
        // What play_footstep returns: 0 for no sound, otherwise the material in the top byte (8
        // Concret, 1 Metal) with 0x1 for a step, 0x100 for a landing or 0x10000 for a ladder below
        // it.
        uint32_t result;
    };
    // Distance adds up between calls, so 100 + 50 makes a step. A quiet move cuts the stored 140
    // to 75; 74 more makes 149 and is silent, and one more centimetre makes 150. Moves of 301 cm
    // on the ground or 400 cm on a ladder at once count as jumps and give nothing.
    struct Case {
        const char* what;
        std::vector<Move> moves;
        Files files;
    } cases[] = {
        {"149 cm", {{0, 0, true, false, false, 0, &run, 0}, {149, 0, true, false, false, 0.1, &run, 0}}, {}},
        {"150 cm",
         {{0, 0, true, false, false, 0, &run, 0}, {150, 0, true, false, false, 0.1, &run, 0x08000001}},
         {"walk/concret1.wav"}},
        {"100 + 50 cm",
         {{0, 0, true, false, false, 0, &run, 0},
          {100, 0, true, false, false, 0.1, &run, 0},
          {150, 0, true, false, false, 0.2, &run, 0x08000001}},
         {"walk/concret1.wav"}},
        {"too slow", {{0, 0, true, false, false, 0, &creep, 0}, {150, 0, true, false, false, 0.1, &creep, 0}}, {}},
        {"a jump of position", {{0, 0, true, false, false, 0, &run, 0}, {301, 0, true, false, false, 0.1, &run, 0}}, {}},
        {"quiet, capped at 75",
         {{0, 0, true, false, false, 0, &run, 0},
          {140, 0, true, false, false, 0.1, &run, 0},
          {140, 0, true, false, true, 0.2, &run, 0},
          {214, 0, true, false, false, 0.3, &run, 0}, // 75 + 74
          {215, 0, true, false, false, 0.4, &run, 0x08000001}},
         {"walk/concret1.wav"}},
        {"a landing 0.25 s after take-off",
         {{0, 0, true, false, false, 1.0, &run, 0},
          {0, 50, false, false, false, 1.0, &run, 0},
          {0, 0, true, false, false, 1.25, &run, 0}},
         {}},
        {"a landing 0.31 s after take-off",
         {{0, 0, true, false, false, 1.0, &run, 0},
          {0, 50, false, false, false, 1.0, &run, 0},
          {0, 0, true, false, false, 1.31, &run, 0x08000100}},
         {"jump/concret.wav"}},
        {"a ladder, 110 cm up",
         {{0, 0, false, true, false, 0, &run, 0}, {0, 110, false, true, false, 0.1, &run, 0x01010000}},
         {"walk/metal1.wav", "walk/metal1.wav"}},
        {"a ladder, 400 cm at once", {{0, 0, false, true, false, 0, &run, 0}, {0, 400, false, true, false, 0.1, &run, 0}}, {}},
    };
    uint32_t player = 100;
    for (const Case& c : cases) {
        // A new player for each case, since the distance walked and the take-off time are kept per
        // player and would carry over into the next case.
        ++player;
        const size_t before = mixer.voices.size();
        for (const Move& m : c.moves)
            EXPECT_EQ(sounds->play_footstep(player, {m.x, m.y, 0}, *m.velocity, m.ground, m.ladder,
                                            m.quiet, m.at, true),
                      m.result)
                << c.what << " at " << m.x;
        EXPECT_EQ(started(before), c.files) << c.what;
    }
}

TEST_F(Sounds, OwnStepsAreQuieterAndOthersPlayWhereTheyAre)
{
    const eng::Vec3 run{200, 0, 0};
    // The listener stands at the origin and the steps sound at x = 150, so a positional voice must
    // be panned while the player's own stays in the centre.
    bank.set_listener({0, 0, 0}, 0);
    // The first call for a player just records where he stands; the second completes the 150 cm
    // and makes the sound. The last argument tells the player's own steps from those of others.
    sounds->play_footstep(1, {0, 0, 0}, run, true, false, false, 0, true);
    sounds->play_footstep(1, {150, 0, 0}, run, true, false, false, 0.1, true);
    sounds->play_footstep(2, {0, 0, 0}, run, true, false, false, 0, false);
    sounds->play_footstep(2, {150, 0, 0}, run, true, false, false, 0.1, false);
    ASSERT_EQ(mixer.voices.size(), 2u);
    EXPECT_FLOAT_EQ(mixer.voices[0].gain, 0.45f * 0.8f); // own: 0.45 of the event's 0.8
    EXPECT_FLOAT_EQ(mixer.voices[0].pitch, 1.03f);       // the foot changed
    EXPECT_EQ(mixer.voices[0].pan, 0.0f);
    EXPECT_NE(mixer.voices[1].pan, 0.0f); // to the side of the listener
}

TEST_F(Sounds, VoiceLinesInThePlayersLanguage)
{
    // The rewriting works on the name alone: "radio_eng" becomes "radio_" plus the language, with
    // case respected, and "radio_en.wav" does not match. It does not ask whether the file exists,
    // so "radio_kor_x" comes back as it is.
    struct Name {
        const char* language;
        const char* file;
        const char* local;
    } names[] = {
        {"ger", "radio_eng_go.wav", "radio_ger_go.wav"},
        {"ger", "radio_en.wav", "radio_en.wav"},
        {"ger", "radio_eng", "radio_ger"},
        {"ger", "radio_ENG_go.wav", "radio_ENG_go.wav"},
        {"kor", "radio_eng_x", "radio_kor_x"},
        {"eng", "radio_eng_go.wav", "radio_eng_go.wav"},
    };
    for (const Name& n : names) {
        sounds->language = n.language;
        EXPECT_EQ(sounds->localise_voice_path(n.file), n.local) << n.language << " " << n.file;
    }
    // Here the file does matter: the German version is played because the fixture has it, and the
    // Korean player hears the English file. The female line has no "radio_eng" in its name and
    // stays the same.
    struct Line {
        const char* language;
        bool female;
        Files files;
    } lines[] = {
        {"ger", false, {"radio_ger_go.wav"}},
        {"ger", true, {"radio_en.wav"}},
        {"kor", false, {"radio_eng_go.wav"}}, // no Korean file: the line as written
        {"eng", false, {"radio_eng_go.wav"}},
    };
    for (const Line& l : lines) {
        sounds->language = l.language;
        EXPECT_EQ(heard([&] { EXPECT_NE(sounds->play_voice(0, 0, l.female), 0u); }), l.files)
            << l.language;
    }
    // Where there is no such line, play_voice returns 0 and starts no voice; otherwise it returns
    // a value other than 0.
    EXPECT_EQ(heard([&] { EXPECT_EQ(sounds->play_voice(0, 1, false), 0u); }), Files{});
    EXPECT_EQ(heard([&] { EXPECT_EQ(sounds->play_voice(9, 0, false), 0u); }), Files{});
}

// A floor of three materials: Metal at x < 0, Grass at 0 < x < 1000, and a
// layer byte beyond the names at x > 1000.
cv::Map three_floors()
{
    cv::Map map;
    cv::MapGeometry& g = map.geometry;
    for (float x0 : {-1000.0f, 0.0f, 1000.0f}) {
        // Indices count from the floor's own first vertex. For the second floor base is 4, giving
        // the triangles 4, 6, 5 and 4, 7, 6, both wound so that their normals point up.
        const uint32_t base = uint32_t(g.vertices.size());
        g.vertices.insert(g.vertices.end(),
                          {{x0, 0, -500}, {x0 + 1000, 0, -500}, {x0 + 1000, 0, 500}, {x0, 0, 500}});
        g.indices.insert(g.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    // One byte per triangle, so two for each floor, in the order the triangles were added.
    g.layers = {1, 1, 2, 2, 200, 200};
    auto tree = std::make_shared<eng::CollisionTree>();
    // Built last, because the tree is made from the vertices and indices filled in above.
    cv::MapGeometry::build_collision(g, *tree);
    map.collision = tree;
    return map;
}

TEST_F(Sounds, MaterialsComeFromTheMapsLayerByteAndConcretWithoutOne)
{
    const eng::Vec3 down{0, -1, 0};
    // No tree yet: every lookup is Concret.
    EXPECT_EQ(sounds->material_below({-500, 10, 0}), 8);
    EXPECT_EQ(heard([&] { sounds->play_impact({-500, 0, 0}, down, false); }),
              Files{"impact/concret.wav"});

    const cv::Map map = three_floors();
    sounds->preload(map, {});
    ASSERT_TRUE(sounds->has_materials);
    struct Case {
        float x, y;
        int below;
    } cases[] = {{-500, 10, 1}, {500, 10, 2}, {1500, 10, 8}, {500, 100, 8}, {5000, 10, 8}};
    // The search down is short: 10 cm above the grass finds it, 100 cm above does not. A miss, a
    // place with no floor at all (x = 5000) and the unnamed layer 200 all end as Concret.
    for (const Case& c : cases) EXPECT_EQ(sounds->material_below({c.x, c.y, 0}), c.below) << c.x;
    // A point lying on the surface itself still finds its material, as an impact point does. From
    // 30 cm up, the reach of 25 cm ends before the floor.
    EXPECT_EQ(sounds->material_along({500, 0, 0}, down), 2);
    EXPECT_EQ(sounds->material_along({500, 30, 0}, down), 8); // the ray stops 5 cm short

    EXPECT_EQ(heard([&] { sounds->play_impact({-500, 0, 0}, down, false); }),
              Files{"impact/metal.wav"});
    // The last argument chooses the knife's set of sounds over the bullet's; the material is
    // looked up in the same way for both.
    EXPECT_EQ(heard([&] { sounds->play_impact({1500, 0, 0}, down, true); }),
              Files{"knife/concret.wav"});
    EXPECT_EQ(heard([&] { sounds->play_grenade_bounce({1500, 0, 0}, down); }),
              Files{"grenade/concret.wav"});
    const eng::Vec3 run{200, 0, 0};
    sounds->play_footstep(3, {300, 0, 0}, run, true, false, false, 0, true);
    // 300 to 450 is one full step on the grass, so the top byte is now 2 where it was 8 without a
    // map.
    EXPECT_EQ(sounds->play_footstep(3, {450, 0, 0}, run, true, false, false, 0.1, true),
              0x02000001u);
    EXPECT_EQ(started().back(), "walk/grass1.wav");

    // Preloading a map without geometry must also drop the materials of the one before, or the old
    // floor would go on answering at the same coordinates.
    sounds->preload(cv::Map{}, {}); // a map without geometry
    EXPECT_FALSE(sounds->has_materials);
    EXPECT_EQ(sounds->material_below({-500, 10, 0}), 8);
}

TEST_F(Sounds, BodyHitsExplosionsByGrenadeKind)
{
    const eng::Vec3 p{0, 0, 0};
    // Each hit gives two sounds, the blow first and then the body's by sex. A knife replaces the
    // blow's sound even in zone 1, where a bullet gives the head sound.
    struct Hit {
        uint8_t zone;
        bool own, female, knife;
        Files files;
    } hits[] = {
        {1, true, false, false, {"general/cv_h_ric_head.mp3", "body/man.wav"}},
        {1, false, true, false, {"general/cv_h_ric_head.mp3", "body/woman.wav"}},
        {2, false, false, false, {"body/center.wav", "body/man.wav"}},
        {1, false, false, true, {"knife/fabric.wav", "body/man.wav"}},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(heard([&] { sounds->play_body_hit(p, h.zone, h.own, h.female, h.knife); }),
                  h.files)
            << int(h.zone) << h.knife;
    // The second sound of rgd5 and m67 depends on the ground, which is Concret here because no map
    // was preloaded. Flash and smoke have none, and an unknown weapon or -1 gives silence.
    struct Blast {
        int32_t weapon;
        Files files;
    } blasts[] = {
        {rgd5, {"explosion/rgd5.wav", "explosion/concret.wav"}},
        {m67, {"explosion/m69.wav", "explosion/concret.wav"}},
        {flashbang, {"explosion/flash.wav"}},
        {smoke, {"explosion/smoke.wav"}},
        {gas, {"explosion/smoke.wav"}},
        {60000, {}},
        {-1, {}},
    };
    for (const Blast& b : blasts)
        EXPECT_EQ(heard([&] { sounds->play_explosion(b.weapon, p); }), b.files) << b.weapon;
}

TEST_F(Sounds, EverNewPlayersDoNotGrowThePerPlayerState)
{
    const eng::Vec3 run{200, 0, 0};
    // Each id touches all three per-player tables once, with the time rising along with the id, so
    // player 5000 is the newest in each.
    for (uint32_t id = 1; id <= 5000; ++id) {
        sounds->play_footstep(id, {0, 0, 0}, run, true, false, false, id * 0.01, false);
        sounds->play_fire(id, pistol, nullptr);
        sounds->end_fire(id, pistol, nullptr);
    }
    EXPECT_LE(sounds->footing.size(), MatchSounds::players_kept);
    EXPECT_LE(sounds->fire_voices.size(), MatchSounds::players_kept);
    EXPECT_LE(sounds->end_voices.size(), MatchSounds::players_kept);
    EXPECT_EQ(sounds->footing.count(5000), 1u); // the newest are kept
    sounds->forget_footsteps(5000);
    EXPECT_EQ(sounds->footing.count(5000), 0u);
}

TEST_F(Sounds, EmptyTableOrNoFilesIsSilence)
{
    // The table is emptied after SetUp has loaded it, so the MatchSounds under test meets the
    // empty table through the bank it already uses.
    bank.sound_table.clear();
    bank.forget_weapon_sounds();
    const eng::Vec3 p{0, 0, 0}, run{200, 0, 0};
    sounds->play_fire(1, pistol, nullptr);
    sounds->queue_weapon_sounds(1, pistol, nullptr, 1);
    sounds->play_kill_call(0x11);
    sounds->play_explosion(rgd5, p);
    sounds->play_voice(0, 0, false);
    sounds->play_footstep(1, p, run, true, false, false, 0, false);
    // This completes a full 150 cm step, so the silence comes from the missing sounds and not from
    // too short a distance.
    sounds->play_footstep(1, {150, 0, 0}, run, true, false, false, 0.1, false);
    EXPECT_TRUE(mixer.voices.empty());
}

// The match loader thread preloads while the main thread plays through the
// same bank.
TEST_F(Sounds, PreloadOnTheLoaderThread)
{
    // Set before the thread starts, since the loader reads the language to choose the voice files.
    sounds->language = "ger";
    cv::Map map = three_floors();
    // The loader works on the local map by reference, so the map must live until the join. The
    // list includes a weapon that does not exist, which preload has to pass over.
    std::thread loader([&] { sounds->preload(map, {pistol, rgd5, 60000}); });
    // These plays use the bank while the loader is filling it, so both threads reach its sounds at
    // the same time.
    for (int i = 0; i < 50; ++i) bank.play_own("walk/soil1.wav", 1, 1);
    // The join comes before has_materials is read, because that flag is read without a lock.
    loader.join();
    EXPECT_TRUE(sounds->has_materials);
    // The explosions of m67, the flashbang and smoke are expected although just the pistol and
    // rgd5 were asked for: the common sounds are loaded whatever the weapon list holds.
    for (const char* file :
         {"weapon/beretta_fire.wav", "weapon/beretta_end.wav", "weapon/beretta_shell.wav",
          "weapon/beretta_t4.wav", "walk/grass1.wav", "jump/concret.wav", "impact/metal.wav",
          "knife/fabric.wav", "grenade/concret.wav", "body/center.wav", "body/woman.wav",
          "explosion/m69.wav", "explosion/flash.wav", "explosion/smoke.wav", "weapon/empty.wav",
          "kill/point.wav", "radio_ger_go.wav", "radio_en.wav", "general/cv_h_ric_head.mp3"}) {
        // Held for one pass of the loop and released at its end. The lock after the loop takes the
        // same mutex, which a thread must not lock twice.
        std::lock_guard<std::mutex> lock(bank.mutex);
        const auto it = bank.sounds.find(file);
        ASSERT_NE(it, bank.sounds.end()) << file;
        // Being listed is not enough: an entry can be null, and a sound that is ready to play has
        // decoded data behind it.
        EXPECT_TRUE(it->second) << file;
    }
    std::lock_guard<std::mutex> lock(bank.mutex);
    EXPECT_EQ(bank.sounds.count("radio_eng_go.wav"), 0u); // loaded in the player's language
}

} // namespace
