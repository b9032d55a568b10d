// The shader modules keep the device's conventions in every entry, and the
// one entry that needs OpenGL ES 3.1 builds where the device has it.
#include <GLES3/gl3.h>

#include <string_view>

#include "Game/Render/shaders.h"
#include "Game/Render/tests/render_scene.h"

namespace {

using namespace rendertest;

// Checks the text of the shader entries without a device, then builds one of them on the real one.
// The first test walks both modules and looks for the flip uniform, the version line and, in
// vertex entries, the turn of Y. The second finds its entry by name and compiles it only where the
// context is new enough.
TEST(RenderShaders, EveryEntryDeclaresTheFlipAndVertexEntriesTurnTheirY)
{
    for (const eng::ShaderModule* module : {&tln::world_shader_module(), &tln::post_shader_module()}) {
        ASSERT_GT(module->entry_count, 0u) << module->name;
        for (size_t i = 0; i < module->entry_count; ++i) {
            const eng::ShaderEntry& entry = module->entries[i];
            SCOPED_TRACE(testing::Message() << module->name << " " << entry.name);
            const std::string_view source = entry.source;
            EXPECT_NE(source.find("uniform highp vec4 dev_Flip;"), std::string_view::npos);
            const std::string version = "#version " + std::to_string(entry.version) + " es\n";
            // rfind with position 0 matches only at the start. GLSL ES wants the version directive
            // before anything else, so a match further down would not do.
            EXPECT_EQ(source.rfind(version, 0), 0u);
            if (std::string_view(entry.name).rfind("vs_", 0) == 0) {
                EXPECT_NE(source.find("gl_Position.y *= dev_Flip.x;"), std::string_view::npos);
            }
        }
    }
}

TEST_F(RenderScene, TheMultisampledDepthEntryNeedsAndBuildsOnOpenGlEs31)
{
    const eng::ShaderModule& post = tln::post_shader_module();
    const eng::ShaderEntry* linearize = nullptr;
    for (size_t i = 0; i < post.entry_count; ++i)
        if (std::string_view(post.entries[i].name) == "ps_linearize_ms") linearize = &post.entries[i];
    ASSERT_TRUE(linearize);
    EXPECT_EQ(linearize->version, 310);
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Folds the version into one number: 3.0 gives 30 and is skipped, 3.1 gives 31 and goes on to
    // build.
    if (major * 10 + minor < 31) GTEST_SKIP() << "OpenGL ES " << major << "." << minor;
    std::string error;
    EXPECT_TRUE(device->create_program(post, "vs_quad", "ps_linearize_ms", &error, tln::quad_layout))
        << error;
}

} // namespace
