// The fixture folder is what later tests and the run script rely on, so its
// files must be what they claim: sounds that decode, pictures that decode.
#include <gtest/gtest.h>

#include "data/tests/data_test_util.h"
#include "eng/audio/decode.h"
#include "eng/texture_image.h"

namespace {

using namespace cvtest;

using Fixture = FixtureTest;

TEST_F(Fixture, MenuSoundsAndMusicDecode)
{
    // EXPECT below lets the loop go on, so one run reports each sound that fails to decode, with
    // its name and the decoder's error.
    for (const char* name : {"bu4.mp3", "Spent_sp_cash.mp3", "weapon_type_change.mp3",
                             "weapon_change_inven.mp3", "capsule_buy.mp3", "capsule_shake.mp3",
                             "capsule_open.mp3", "capsule_success.mp3", "capsule_fail.mp3",
                             "capsule_listupdown.mp3", "glum.mp3"}) {
        // lower_name folds the name first, so Spent_sp_cash.mp3 is asked for as spent_sp_cash.mp3,
        // the form the library's keys take.
        auto bytes = data.read_named(sound, cv1::data::lower_name(name));
        // A missing entry ends the test here, because the decode below dereferences the bytes.
        ASSERT_TRUE(bytes) << name;
        eng::audio::Pcm pcm;
        std::string error;
        EXPECT_TRUE(eng::audio::decode(bytes->data(), bytes->size(), pcm, &error))
            << name << ": " << error;
    }
}

TEST_F(Fixture, PicturesDecode)
{
    struct Case {
        int library;
        const char* name;
        // The width expected after decoding: a picture that loads with the wrong size fails too,
        // which a plain success check would miss.
        uint32_t width;
    };
    const Case cases[] = {
        {lobby, "sheet_main.png", 64}, {lobby, "cv_m_shanghai.jpg", 16},
        {menu, "load/cv_l_shanghai.jpg", 16}, {weapon, "flare/4.tga", 4},
        {effect, "scope/scope_sniper.tga", 8}, {area, "texture/ground.tga", 8},
    };
    for (const Case& c : cases) {
        auto bytes = data.read_named(c.library, c.name);
        ASSERT_TRUE(bytes) << c.name;
        eng::Image image;
        std::string error;
        ASSERT_TRUE(eng::load_texture_image(bytes->data(), bytes->size(), image, &error))
            << c.name << ": " << error;
        EXPECT_EQ(image.width, c.width) << c.name;
    }
}

} // namespace
