// Tests that fill the process-wide pack registry derive their fixture from
// RegistryTest, which empties it again after every test so that no other
// test sees what one of them added.
#pragma once

#include <gtest/gtest.h>

#include "game/pack/registry.h"

namespace tln::pack {

class RegistryTest : public ::testing::Test {
protected:
    void TearDown() override { registry() = Registry{}; }
};

} // namespace tln::pack
