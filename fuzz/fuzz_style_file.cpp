// Style file texts from outside through the reader, then the writer over
// whatever the reader stored: neither reads past the given bytes, and the
// written text always stays within the writer's bound and says the length
// it claims.
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gui/style/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ImGuiContext* context = ImGui::CreateContext();
    (void)context;
    ImGui::GetStyle() = ImGuiStyle();
    // A copy of exactly the input's size, so any read past it is caught.
    char* text = static_cast<char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(text, data, size);
    if (!TlnGui::LoadStyleFromMemory(text, size)) std::abort();
    std::free(text);

    size_t n = 0;
    char* saved = TlnGui::SaveStyleToMemory(&n);
    if (!saved || n >= 65536 || std::strlen(saved) != n) std::abort();
    ImGui::MemFree(saved);
    return 0;
}
