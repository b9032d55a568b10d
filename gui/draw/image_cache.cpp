/*
 * Keeps one table of pictures keyed by path hash and takes each entry from Pending to Made or
 * Failed. GetImage inserts the entry and starts the load; make_texture, run inline or as a
 * completion, finds the entry again by its hash and fills it in. Evicted and cleared textures go
 * through the Retired list, which TrimImageCache drains as the backend lets go of them. All
 * functions share one file-wide cache bound to a single ImGui context: GetImage rebinds it when
 * the current context differs, and a shutdown hook frees what that context still holds.
 */
#include "gui/draw/image_cache.h"

#include <imgui_internal.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "gui/busy.h"
#include "gui/draw/png.h"
#include "gui/draw/workers.h"
#include "gui/motion.h"

namespace TlnGui {

namespace {

// Failed is final for an entry: the file is tried again only after the entry was evicted or
// cleared and the path is requested anew.
enum : ImU32 { Pending = 0, Made = 1, Failed = 2 };

struct ImageCacheEntry {
    ImU32 PathHash = 0;
    char* Path = nullptr;             // ImGui::MemAlloc
    ImTextureData* Texture = nullptr; // owned
    int LastUsedFrame = 0;
    ImU32 State = Pending;
};

struct ImageCache {
    ImGuiContext* Context = nullptr;
    ImGuiID ShutdownHook = 0;
    ImVector<ImageCacheEntry> Entries;
    ImVector<ImTextureData*> Retired; // waiting for the backend to destroy them
    int LastTrimFrame = -1;
};

ImageCache cache;

// FNV-1a: xor the byte in first, then multiply. "a" gives (2166136261 ^ 97) * 16777619 mod 2^32 =
// 0xE40C292C. A result of 0 becomes 1, so no stored entry carries the default PathHash.
ImU32 path_hash(const char* path)
{
    ImU32 h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        h ^= *p;
        h *= 16777619u;
    }
    return h ? h : 1;
}

// The pointer leads into the vector's storage, so it is good only until entries are added or
// compacted.
ImageCacheEntry* find(ImU32 hash)
{
    for (ImageCacheEntry& e : cache.Entries)
        if (e.PathHash == hash) return &e;
    return nullptr;
}

// The context lists registered textures by pointer, so the texture is unregistered before it is
// deleted; the other order would leave a dangling pointer there.
void free_texture(ImTextureData* tex)
{
    ImGui::UnregisterUserTexture(tex);
    tex->DestroyPixels();
    tex->Updates.clear();
    IM_DELETE(tex);
}

// The texture outlives its entry, because draw commands already recorded this frame may refer to
// it.
void retire(ImTextureData* tex)
{
    tex->WantDestroyNextFrame = true;
    cache.Retired.push_back(tex);
}

// The GUI library asks its backend to destroy only the atlas textures it
// marked; a user texture is asked here, the frame after it was retired, the
// same way. One the backend never made is freed at once.
bool retired_texture_done(ImTextureData* tex)
{
    if (tex->Status == ImTextureStatus_Destroyed) return true;
    if (tex->TexID == ImTextureID_Invalid && tex->BackendUserData == nullptr) return true;
    if (tex->Status != ImTextureStatus_WantDestroy) {
        tex->SetStatus(ImTextureStatus_WantDestroy);
        // The stock backends destroy a WantDestroy texture only once its UnusedFrames is above 0.
        tex->UnusedFrames = 1;
    }
    return false;
}

// Frees the path copies but no texture. A caller that wants the textures gone must free them
// first, as on_context_shutdown does.
void drop_entries()
{
    for (ImageCacheEntry& e : cache.Entries) ImGui::MemFree(e.Path);
    cache.Entries.clear();
    cache.Retired.clear();
}

// The context is going away with its backend already shut down: what the
// cache made for it can only be freed now.
void on_context_shutdown(ImGuiContext* ctx, ImGuiContextHook*)
{
    if (ctx != cache.Context) return;
    for (ImageCacheEntry& e : cache.Entries)
        if (e.Texture) free_texture(e.Texture);
    for (ImTextureData* tex : cache.Retired) free_texture(tex);
    drop_entries();
    cache.Context = nullptr;
    cache.ShutdownHook = 0;
    cache.LastTrimFrame = -1;
}

// The textures of another context stay with it: it may still draw them.
void adopt(ImGuiContext* ctx)
{
    // Removing the hook keeps a context that is adopted again later from carrying two of them.
    if (cache.Context && cache.ShutdownHook) ImGui::RemoveContextHook(cache.Context, cache.ShutdownHook);
    drop_entries();
    cache.Context = ctx;
    cache.LastTrimFrame = -1;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = on_context_shutdown;
    cache.ShutdownHook = ImGui::AddContextHook(ctx, &hook);
}

// Takes the hash and not an entry pointer, since by the time a worker is done the entry may have
// moved, been evicted or given way to another context's. Without a Pending entry the pixels are
// just dropped, so when a path was cleared and requested again during its load, the first result
// wins.
void make_texture(ImU32 hash, TlnImage& image)
{
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    ImageCacheEntry* e = ctx && ctx == cache.Context ? find(hash) : nullptr;
    if (e && e->State == Pending) {
        if (image.Width < 1 || image.Height < 1) {
            e->State = Failed;
        } else {
            ImTextureData* tex = IM_NEW(ImTextureData)();
            tex->Create(ImTextureFormat_RGBA32, image.Width, image.Height);
            // Widened before multiplying: 30000 x 30000 x 4 bytes is 3.6 billion, more than an int
            // holds.
            std::memcpy(tex->Pixels, image.Pixels.Data, size_t(image.Width) * size_t(image.Height) * 4);
            tex->UseColors = true;
            ImGui::RegisterUserTexture(tex);
            e->Texture = tex;
            e->State = Made;
        }
    }
    image.Pixels.clear();
    image.Width = image.Height = 0;
}

} // namespace

TlnImage LoadImageFile(const char* path)
{
    TlnImage image;
    LoadPng(path, image); // a failure leaves it empty
    return image;
}

void Async(std::function<TlnImage()> work, std::function<void(TlnImage&)> done)
{
    // The job moves `done` out of its own capture, hence mutable, and can run only once.
    SubmitWork([work = std::move(work), done = std::move(done)]() mutable {
        // The picture travels by swap: copying one costs the main thread as
        // much as making its texture.
        auto result = std::make_shared<TlnImage>();
        TlnImage image = work();
        result->Width = image.Width;
        result->Height = image.Height;
        result->Pixels.swap(image.Pixels);
        PostCompletion([done = std::move(done), result]() { done(*result); });
    });
}

void TrimImageCache()
{
    if (!ImGui::GetCurrentContext()) return;
    const int frame = ImGui::GetFrameCount();
    // GetImage calls this for each picture, but only the first call in a frame does the work.
    if (frame == cache.LastTrimFrame) return;
    cache.LastTrimFrame = frame;

    // Compacts in place: `kept` never passes the element being read, so a write lands on a slot
    // already visited.
    int kept = 0;
    for (ImTextureData* tex : cache.Retired) {
        if (retired_texture_done(tex))
            free_texture(tex);
        else
            cache.Retired[kept++] = tex;
    }
    cache.Retired.resize(kept);

    if (frame % 64 != 0) return;
    const float rate = ImGui::GetIO().Framerate;
    // At 60 fps the limit is 600 frames. An entry last used in frame 100 is 540 old at frame 640
    // and stays; at frame 704 it is 604 old and goes.
    const int largest_age = rate > 1.0f ? int(10.0f * rate) : 600;
    kept = 0;
    for (ImageCacheEntry& e : cache.Entries) {
        if (frame - e.LastUsedFrame > largest_age) {
            if (e.Texture) retire(e.Texture);
            ImGui::MemFree(e.Path);
            continue;
        }
        // A plain copy that hands Path and Texture to the new slot. ImVector runs no destructors,
        // so cutting the tail frees nothing twice.
        cache.Entries[kept++] = e;
    }
    cache.Entries.resize(kept);
}

// The retired textures are freed by later trims, so TrimImageCache or GetImage must go on being
// called.
void ClearImageCache()
{
    for (ImageCacheEntry& e : cache.Entries) {
        if (e.Texture) retire(e.Texture);
        ImGui::MemFree(e.Path);
    }
    cache.Entries.clear();
}

int ImageCacheSize()
{
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (!ctx || ctx != cache.Context) return 0;
    TrimImageCache();
    return cache.Entries.Size;
}

ImageHandle GetImage(const char* path)
{
    ImageHandle handle;
    if (!path || !*path) {
        handle.Failed = true;
        return handle;
    }
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (ctx != cache.Context) adopt(ctx);
    TrimImageCache();

    const ImU32 hash = path_hash(path);
    const int frame = ImGui::GetFrameCount();
    // The entry is stored before the load starts: the inline path needs make_texture to find it,
    // and further requests during the load must not start another.
    if (!find(hash)) {
        ImageCacheEntry entry;
        entry.PathHash = hash;
        const size_t length = std::strlen(path) + 1;
        entry.Path = static_cast<char*>(ImGui::MemAlloc(length));
        std::memcpy(entry.Path, path, length);
        entry.LastUsedFrame = frame;
        cache.Entries.push_back(entry);
        if (WorkersRunning()) {
            Async([copy = std::string(path)] { return LoadImageFile(copy.c_str()); },
                  [hash](TlnImage& image) { make_texture(hash, image); });
        } else {
            TlnImage image = LoadImageFile(path);
            make_texture(hash, image);
        }
    }
    // Looked up afresh, as push_back may have moved the entries. It cannot be null, because
    // nothing since the insertion removes one.
    ImageCacheEntry* e = find(hash);
    e->LastUsedFrame = frame;
    handle.Failed = e->State == Failed;
    if (e->Texture) {
        handle.Texture = e->Texture->GetTexRef();
        handle.Size = ImVec2(float(e->Texture->Width), float(e->Texture->Height));
        handle.Ready = e->Texture->Status == ImTextureStatus_OK;
        if (handle.Ready) return handle;
    }
    // Reached by pictures still loading and by those whose texture the backend has yet to create.
    // A failed one will not change, so it is left out.
    if (e->State != Failed) MarkAnimating();
    return handle;
}

bool Image(const char* path, const ImVec2& requested, float rounding)
{
    const ImageHandle h = GetImage(path);
    ImVec2 size = requested;
    // The size is known as soon as the texture exists, before it is Ready, so the skeleton already
    // takes the final size. A 200 x 100 picture requested at (50, 0) becomes 50 x floor(100 * 50 /
    // 200) = 50 x 25.
    if (h.Size.x > 0 && h.Size.y > 0) {
        if (size.x <= 0 && size.y <= 0)
            size = h.Size;
        else if (size.x <= 0)
            size.x = std::floor(h.Size.x * size.y / h.Size.y);
        else if (size.y <= 0)
            size.y = std::floor(h.Size.y * size.x / h.Size.x);
    }
    if (size.x <= 0) size.x = 4.0f * ImGui::GetFontSize();
    if (size.y <= 0) size.y = 4.0f * ImGui::GetFontSize();
    if (!h.Ready) {
        Skeleton(size, rounding > 0 ? rounding : 4.0f);
        return false;
    }
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(size);
    // Dummy has taken the layout space either way; only the draw call is saved for a picture
    // scrolled out of view.
    if (ImGui::IsItemVisible())
        ImGui::GetWindowDrawList()->AddImageRounded(h.Texture, at, ImVec2(at.x + size.x, at.y + size.y), ImVec2(0, 0),
                                                    ImVec2(1, 1), ImGui::GetColorU32(ImVec4(1, 1, 1, 1)), rounding,
                                                    ImDrawFlags_None);
    return true;
}

} // namespace TlnGui
