#include <gtest/gtest.h>

#include "game/pack/registry.h"
#include "game/tests/registry_fixture.h"

namespace tln::pack {
namespace {

class PackMaps : public RegistryTest {
protected:
    static void add(const char* id, const char* title, bool night) {
        PackMap m;
        m.id = id;
        m.title = title;
        m.night = night;
        registry().maps.push_back(m);
    }
};

TEST_F(PackMaps, FoundByTheirExactIdOnly) {
    EXPECT_EQ(registry_map_by_name("x-dunes-dunes"), nullptr);
    add("x-dunes-dunes", "Dunes", false);
    add("x-crypt-crypt", "Crypt", true);
    add("x-dunes-dunes", "Second Dunes", true);

    const PackMap* dunes = registry_map_by_name("x-dunes-dunes");
    ASSERT_NE(dunes, nullptr);
    EXPECT_EQ(dunes->title, "Dunes");  // the first of two with one id
    EXPECT_FALSE(dunes->night);
    ASSERT_NE(registry_map_by_name("x-crypt-crypt"), nullptr);
    EXPECT_TRUE(registry_map_by_name("x-crypt-crypt")->night);

    for (const char* other : {"X-Crypt-Crypt", "x-crypt-crypt ", "x-crypt", "crypt", ""})
        EXPECT_EQ(registry_map_by_name(other), nullptr) << '"' << other << '"';
}

} // namespace
} // namespace tln::pack
