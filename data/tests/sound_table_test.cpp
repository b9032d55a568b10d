/*
 * Loads the sound table from the fixture folder and checks the ways into it: a definition by name,
 * its files by material, and a weapon's row by sound file or by simplified name. The tests that
 * alter the folder call set_root before they load, so that the data object takes in the change.
 * The Xml tests at the end try the parser on strings alone and need no fixture.
 */
#include "data/sound_table.h"

#include <gtest/gtest.h>

#include "data/tests/data_test_util.h"
#include "data/xml.h"

namespace {

using namespace cv1::data;
using namespace cvtest;

using SoundTables = FixtureTest;

TEST_F(SoundTables, DefinitionsEntriesAndVariantsOfTheFixture)
{
    SoundTable table;
    std::string error;
    ASSERT_TRUE(table.load(data, &error)) << error;

    const SoundDefinition* walk = table.find("Walk");
    ASSERT_TRUE(walk);
    // Comparing pointers shows that a name in other case leads to the same definition and not to a
    // second one like it.
    EXPECT_EQ(table.find("walk"), walk);
    EXPECT_FLOAT_EQ(walk->near, 2.0f);
    EXPECT_FLOAT_EQ(walk->far, 30.0f);
    EXPECT_FLOAT_EQ(walk->volume, 0.8f);
    EXPECT_EQ(walk->positional, 1);
    ASSERT_EQ(walk->entries.size(), 4u); // listable for the preload

    // A material can list several files, and they are expected in the order of the table. A known
    // sound without the material and an unknown sound both give null.
    const auto* soil = table.find_material("Walk", "Soil");
    ASSERT_TRUE(soil);
    EXPECT_EQ(*soil, (std::vector<std::string>{"walk/soil1.wav", "walk/soil2.wav"}));
    const auto* metal = table.find_material("WALK", "metal");
    ASSERT_TRUE(metal);
    EXPECT_EQ(*metal, std::vector<std::string>{"walk/metal1.wav"});
    EXPECT_EQ(table.find_material("Walk", "Glass"), nullptr);
    EXPECT_EQ(table.find_material("Run", "Soil"), nullptr);

    const SoundDefinition* op = table.find("Operation");
    ASSERT_TRUE(op);
    EXPECT_EQ(op->positional, 0);
    EXPECT_FLOAT_EQ(op->near, 0.0f);
    // The material column also carries plain event names, looked up in the same way.
    ASSERT_TRUE(table.find_material("Operation", "FireEmptyGun"));
    EXPECT_EQ(table.find_material("Operation", "FireEmptyGun")->at(0), "weapon/empty.wav");
}

TEST_F(SoundTables, WeaponRowsByModelSoundFileAndByNormalisedName)
{
    SoundTable table;
    ASSERT_TRUE(table.load(data, nullptr));
    // The model's sound file decides here, as the weapon name matches nothing. The second lookup
    // drops the blank from "ak 47" and reaches the same row.
    const WeaponSoundRow* by_model = weapon_sound_files(table, "whatever", "AK47");
    const WeaponSoundRow* by_name = normalise_sound_name(table, "ak 47");
    ASSERT_TRUE(by_model);
    EXPECT_EQ(by_model, by_name);
    EXPECT_EQ(by_model->fire.file, "weapon/ak47_fire.wav");
    EXPECT_FLOAT_EQ(by_model->fire.far, 80.0f);
    EXPECT_FLOAT_EQ(by_model->end.volume, 0.7f);
    EXPECT_EQ(by_model->extra, "weapon/ak47_shell.wav");
    ASSERT_EQ(by_model->timed.size(), 2u);
    EXPECT_EQ(by_model->timed[1].file, "weapon/ak47_in.wav");

    // Without a matching sound file the weapon name "AK-47" finds no row, so this function does
    // not simplify names by itself.
    EXPECT_EQ(weapon_sound_files(table, "AK-47", ""), nullptr);
    EXPECT_EQ(weapon_sound_files(table, "AK-47", "m4a1"), nullptr);
    EXPECT_EQ(normalise_sound_name(table, "M4A1"), nullptr);
    // Nothing is left of "--" once the punctuation is gone, and an empty key must not match a row.
    EXPECT_EQ(normalise_sound_name(table, "--"), nullptr);
    EXPECT_EQ(sound_name_key("AK-47 Gold"), "ak47gold");
}

TEST_F(SoundTables, MissingEmptyOrBrokenTablesFailWithTheirText)
{
    struct Case {
        const char* content; // null: no file at all
        const char* error;
    };
    const Case cases[] = {
        {nullptr, "cvsound.xml is missing"},
        {"", "cvsound.xml is empty"},
        {"<cvsound><event name=\"a\"></cvsound>", "cvsound.xml: parse error at line 1"},
    };
    // The case without a file has to come first in the table, since the later cases write the file
    // and nothing removes it again.
    std::filesystem::remove(folder + "/sound/cvsound.xml");
    for (const Case& c : cases) {
        if (c.content) {
            ASSERT_TRUE(write_file(folder + "/sound/cvsound.xml", c.content));
        }
        ASSERT_TRUE(data.set_root(folder));
        SoundTable table;
        std::string error;
        EXPECT_FALSE(table.load(data, &error));
        EXPECT_EQ(error, c.error);
        // After a failed load the table answers like an empty one, so callers may go on asking it.
        EXPECT_EQ(table.find("Walk"), nullptr);
    }
}

TEST_F(SoundTables, ATableBesideTheLibrariesIsReadWhenTheSoundLibraryHasNone)
{
    // The file moves from the sound library up to the root, where the loader is expected to look
    // next.
    std::filesystem::rename(folder + "/sound/cvsound.xml", folder + "/cvsound.xml");
    ASSERT_TRUE(data.set_root(folder));
    SoundTable table;
    EXPECT_TRUE(table.load(data, nullptr));
    EXPECT_TRUE(table.find("Walk"));
}

TEST(Xml, ElementsAttributesTextAndReferences)
{
    auto root = parse_xml("\xEF\xBB\xBF<?xml version='1.0'?><!DOCTYPE x><!-- c -->"
                          "<a k='1 &amp; 2' q=\"&#65;&#x42;&lt;\">  text &gt; <b/><![CDATA[<raw>]]>"
                          "<c n=\"&bogus;\">x</c></a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "a");
    ASSERT_TRUE(root->attribute("K"));
    EXPECT_EQ(*root->attribute("k"), "1 & 2");
    EXPECT_EQ(*root->attribute("q"), "AB<");
    // The text on both sides of child b is joined and trimmed, and the CDATA part is taken
    // literally. The x inside c belongs to the child and does not appear here.
    EXPECT_EQ(root->text, "text ><raw>");
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0].name, "b");
    // An unknown reference is kept as written and does not fail the document.
    EXPECT_EQ(*root->children[1].attribute("n"), "&bogus;");
    EXPECT_EQ(root->children[1].text, "x");
}

TEST(Xml, BrokenDocumentsFailWithTheirLine)
{
    struct Case {
        std::string text;
        int line;
    };
    std::string deep;
    // The loop runs once more than the limit, so the nesting is one level too deep.
    for (int i = 0; i <= xml_max_depth; ++i)
        deep += "<e>";
    const Case cases[] = {
        {"", 1},         {"<a>\n<b></a>", 2}, {"<a>\n\n<b x=1/></a>", 3},
        {"<a/><b/>", 1}, {"<a", 1},           {"<a><!-- never closed", 1},
        {deep, 1},
    };
    for (const Case& c : cases) {
        int line = 0;
        EXPECT_FALSE(parse_xml(c.text, &line)) << c.text.substr(0, 20);
        EXPECT_EQ(line, c.line) << c.text.substr(0, 20);
    }
}

} // namespace
