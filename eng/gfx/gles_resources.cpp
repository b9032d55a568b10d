// The OpenGL ES device's resources: textures (with software BC decoding when
// the GPU cannot sample BC), plain and streamed buffers, and programs built
// from shader modules with the cross-compiler's names bound to slots.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "eng/gfx/bc_decode.h"
#include "eng/gfx/gles_device.h"
#include "eng/log.h"
#include "eng/text.h"

namespace eng {

namespace {

// Zero upload fields mark the BC rows: compressed uploads pass the internal format itself and need
// no separate format or type.
struct FormatGL {
    GLenum internal, upload_format, upload_type;
};

// Indexed by int(PixelFormat), so the rows must stay in the order of that enum. The texel_bytes
// table in min_row_bytes follows the same order and has to change with it.
const FormatGL format_table[pixel_format_count] = {
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
    {GL_R16F, GL_RED, GL_HALF_FLOAT},
    {GL_RG16F, GL_RG, GL_HALF_FLOAT},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
    {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
    {GL_R32F, GL_RED, GL_FLOAT},
    {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
    {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
};

bool is_bc(PixelFormat f)
{
    return f == PixelFormat::bc1 || f == PixelFormat::bc2 || f == PixelFormat::bc3;
}

// Bytes of one row of texels (or of 4 x 4 blocks) at the given width.
uint64_t min_row_bytes(PixelFormat f, int32_t w)
{
    // Partial blocks count as whole ones: a width of 5 gives (5 + 3) / 4 = 2 blocks. BC formats
    // return here, so their zeros in the table below are not read.
    if (is_bc(f)) return (uint64_t(w) + 3) / 4 * bc_block_bytes(int(f));
    static constexpr uint32_t texel_bytes[pixel_format_count] = {4, 1, 2, 4, 8, 4,
                                                                 4, 0, 0, 0, 4, 4};
    return uint64_t(w) * texel_bytes[int(f)];
}

// Length of the full mip chain, counting halvings of the larger side down to 1. A 256 x 64 texture
// halves 8 times from 256, so it may have 9 levels.
int max_levels(int32_t w, int32_t h)
{
    int levels = 1;
    for (int32_t s = std::max(w, h); s > 1; s /= 2)
        ++levels;
    return levels;
}

} // namespace

// The device is reached through the shared link. When that no longer leads to a device, GL is not
// called at all. The device forgets the texture before the name is deleted, because GL may hand
// the same name to a later texture. An external name is left alone.
TextureGL::~TextureGL()
{
    DeviceGLES* d = link ? link->device : nullptr;
    if (!d) return;
    d->forget_texture(this);
    if (!external && gl) glDeleteTextures(1, &gl);
}

// The kind is tested before the sample count. create_texture refuses multisampling for cubes and
// arrays, so the order loses nothing for the textures it makes.
GLenum TextureGL::target() const
{
    if (desc.kind == texture_cube) return GL_TEXTURE_CUBE_MAP;
    if (desc.kind == texture_array) return GL_TEXTURE_2D_ARRAY;
    return desc.samples >= 2 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
}

// A streamed buffer, or one made without a context, has no GL name, so only the device's record of
// it is dropped.
BufferGL::~BufferGL()
{
    DeviceGLES* d = link ? link->device : nullptr;
    if (!d) return;
    d->forget_buffer(this);
    if (gl) glDeleteBuffers(1, &gl);
}

// Only the program goes. Its shaders were detached after linking and stay in the device's shader
// cache for other programs.
ProgramGL::~ProgramGL()
{
    DeviceGLES* d = link ? link->device : nullptr;
    if (!d) return;
    d->forget_program(this);
    if (gl) glDeleteProgram(gl);
}

// [SECTION] Textures

std::shared_ptr<Texture> DeviceGLES::create_texture(const TextureDesc& in,
                                                    const SubresourceData* data, uint32_t count)
{
    if (egl_context == EGL_NO_CONTEXT) return nullptr;
    TextureDesc desc = in;
    // Every check that the data fits is made before GL sees anything.
    if (int(desc.format) >= pixel_format_count || desc.kind > texture_cube) {
        log_message(2, "OpenGL ES: texture format %d kind %d is not one the device knows",
                    int(desc.format), int(desc.kind));
        return nullptr;
    }
    // Zero or negative sizes and counts become 1, which the shifts, divisions and modulo below
    // rely on. A cube gets six layers whatever the caller asked for.
    desc.width = std::max(desc.width, 1);
    desc.height = std::max(desc.height, 1);
    desc.levels = std::max(desc.levels, 1);
    desc.samples = std::max(desc.samples, 1);
    desc.layers = desc.kind == texture_cube ? 6 : std::max(desc.layers, 1);
    // From here given describes the caller's bytes and desc.format what GL stores. They differ
    // only when BC data is decoded to rgba8, so pitch checks use given while the GL calls use
    // desc.format.
    const PixelFormat given = desc.format;
    const bool decode = is_bc(given) && !s3tc;
    if (decode) desc.format = PixelFormat::rgba8;
    const uint32_t layers = uint32_t(desc.layers), levels = uint32_t(desc.levels);
    // No data at all is allowed and only allocates storage. Otherwise there must be one entry for
    // each level of each layer: a cube with 3 levels needs 18. The product is taken in 64 bits so
    // that it cannot wrap to a matching count.
    if (count != 0 && uint64_t(count) != uint64_t(layers) * levels) return nullptr;
    if (count != 0 && !data) return nullptr;
    if (desc.levels > max_levels(desc.width, desc.height)) {
        log_message(2, "OpenGL ES: texture %dx%d cannot have %d levels", desc.width, desc.height,
                    desc.levels);
        return nullptr;
    }
    // Multisampled storage has a single level and takes no uploads from memory, so both are
    // refused here.
    if (desc.samples >= 2 && (desc.kind != texture_2d || count != 0 || desc.levels != 1))
        return nullptr;
    if (desc.kind == texture_cube && desc.width != desc.height) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        // Data is ordered layer by layer, with all levels of one layer together. With 3 levels,
        // entry 7 is layer 2, level 1.
        int32_t level = int32_t(i % levels);
        int32_t w = std::max(desc.width >> level, 1);
        const SubresourceData& s = data[i];
        // GL takes the row length in texels, so an uncompressed pitch must be a whole number of
        // them. For rgba8 at width 100 the least pitch is 400; 402 is refused, and 404 passes as a
        // row length of 101.
        if (!s.pixels || s.row_pitch < min_row_bytes(given, w) ||
            (!is_bc(given) && s.row_pitch % bytes_per_pixel(given) != 0)) {
            log_message(2, "OpenGL ES: texture %dx%d format %d level %d: row pitch %u does not fit",
                        desc.width, desc.height, int(given), level, s.row_pitch);
            return nullptr;
        }
    }

    auto t = std::make_shared<TextureGL>();
    t->desc = desc;
    // The GL calls and byte_size use the six faces of a cube, but the stored description keeps the
    // layer count the caller gave.
    t->desc.layers = desc.kind == texture_cube ? in.layers : desc.layers;
    t->desc.format = desc.format;
    t->byte_size = texture_byte_size(desc);
    t->id = next_texture_id++;
    t->link = link;
    // Depth formats, and r32f without the float_linear capability, cannot be sampled with linear
    // filters. The filter choice below depends on this flag.
    t->filterable =
        !(desc.format == PixelFormat::depth24_stencil8 || desc.format == PixelFormat::depth32f ||
          (desc.format == PixelFormat::r32f && !float_linear));
    // The entry point can be absent, so this is settled before a GL name is generated.
    if (desc.samples >= 2 && !tex_storage_2d_multisample) return nullptr;

    GLenum target = t->target();
    const FormatGL& f = format_table[int(desc.format)];
    // Errors left by earlier calls are drained first, so the check at the end reports only what
    // this texture caused.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &t->gl);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, t->gl);
    // Unit 0 now holds the new texture, and the device's record of applied bindings must say so,
    // or a later bind could be wrongly skipped.
    applied_texture[0] = t->gl;
    applied_texture_target[0] = target;
    if (desc.samples >= 2) {
        tex_storage_2d_multisample(target, desc.samples, f.internal, desc.width, desc.height,
                                   GL_TRUE);
    } else if (desc.kind == texture_array) {
        glTexStorage3D(target, desc.levels, f.internal, desc.width, desc.height, desc.layers);
    } else {
        glTexStorage2D(target, desc.levels, f.internal, desc.width, desc.height);
    }
    // Multisampled targets have no sampler state, and setting these parameters on them is a GL
    // error.
    if (desc.samples < 2) {
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, desc.levels - 1);
        // A linear filter on a format that cannot be filtered would make the texture incomplete,
        // and a mipmap filter is of use only when there is more than one level.
        GLint min =
            t->filterable ? (desc.levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR) : GL_NEAREST;
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, t->filterable ? GL_LINEAR : GL_NEAREST);
    }
    // Shared by all uploads in the loop, for decoded texels as well as repacked blocks. GL reads
    // the memory during the call, so the next round may overwrite it.
    std::vector<uint8_t> decoded;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t layer = int32_t(i / levels), level = int32_t(i % levels);
        int32_t w = std::max(desc.width >> level, 1), h = std::max(desc.height >> level, 1);
        const SubresourceData& s = data[i];
        // The six face targets are consecutive enum values starting at positive X, so the layer
        // number is added directly. Other kinds use the texture's own target.
        GLenum face =
            desc.kind == texture_cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + layer) : target;
        const void* pixels = s.pixels;
        if (decode) {
            // The pitch check above makes the blocks' extent known.
            size_t bytes = bc_level_bytes(int(given), s.row_pitch, h);
            decode_bc(int(given), static_cast<const uint8_t*>(s.pixels), bytes, s.row_pitch, w, h,
                      decoded);
            pixels = decoded.data();
        }
        if (is_bc(given) && !decode) {
            // Compressed uploads have no row length: a loose pitch is packed.
            uint32_t tight = uint32_t(min_row_bytes(given, w));
            // Heights round up to whole blocks too: a level 10 texels high has 3 rows of blocks,
            // and one 1 texel high still has 1.
            uint32_t rows = uint32_t(h + 3) / 4;
            if (s.row_pitch != tight) {
                decoded.resize(size_t(tight) * rows);
                for (uint32_t r = 0; r < rows; ++r)
                    std::memcpy(&decoded[size_t(r) * tight],
                                static_cast<const uint8_t*>(s.pixels) + size_t(r) * s.row_pitch,
                                tight);
                pixels = decoded.data();
            }
            // GL rejects a compressed upload whose byte count is not exactly that of the level's
            // blocks, so padding from the pitch must not be counted.
            GLsizei bytes = GLsizei(size_t(tight) * rows);
            if (desc.kind == texture_array)
                glCompressedTexSubImage3D(target, level, 0, 0, layer, w, h, 1, f.internal, bytes,
                                          pixels);
            else
                glCompressedTexSubImage2D(face, level, 0, 0, w, h, f.internal, bytes, pixels);
            continue;
        }
        // Decoded rows are tightly packed, and a row length of 0 tells GL to use the upload width.
        // Otherwise the caller's pitch is converted from bytes to texels.
        GLint row_length = decode ? 0 : GLint(s.row_pitch / bytes_per_pixel(given));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
        if (desc.kind == texture_array)
            glTexSubImage3D(target, level, 0, 0, layer, w, h, 1, f.upload_format, f.upload_type,
                            pixels);
        else
            glTexSubImage2D(face, level, 0, 0, w, h, f.upload_format, f.upload_type, pixels);
        // The row length is context state and would skew any later upload that expects tight rows,
        // so it goes back to 0 at once.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    // Storage and upload failures both end up here. Returning drops the only reference, and the
    // destructor then deletes the GL name.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        log_message(2, "OpenGL ES: texture %dx%d format %d failed (0x%x)", desc.width, desc.height,
                    int(desc.format), unsigned(e));
        return nullptr;
    }
    return t;
}

// Replaces the whole of level 0 of a plain 2D texture; other levels keep their contents. Arrays,
// cubes, multisampled and BC textures, null pixels and a pitch below one row are ignored without a
// message.
void DeviceGLES::update_texture(Texture* texture, const void* pixels, uint32_t row_pitch)
{
    auto* t = static_cast<TextureGL*>(texture);
    if (!t || !t->gl || t->desc.kind != texture_2d || t->desc.samples >= 2 || !pixels ||
        is_bc(t->desc.format))
        return;
    if (row_pitch < min_row_bytes(t->desc.format, t->desc.width)) return;
    const FormatGL& f = format_table[int(t->desc.format)];
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t->gl);
    // Clearing the record for unit 0 makes it match no real texture, so the binding is made afresh
    // when next needed.
    applied_texture[0] = 0;
    applied_texture_target[0] = 0;
    GLint row_length = GLint(row_pitch / std::max(bytes_per_pixel(t->desc.format), 1u));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->desc.width, t->desc.height, f.upload_format,
                    f.upload_type, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// [SECTION] Buffers

std::shared_ptr<Buffer> DeviceGLES::create_buffer(BufferKind kind, const void* data, uint64_t size,
                                                  bool dynamic)
{
    auto b = std::make_shared<BufferGL>();
    b->kind = kind;
    b->size = size;
    b->dynamic = dynamic;
    b->link = link;
    b->target = kind == BufferKind::index     ? GL_ELEMENT_ARRAY_BUFFER
                : kind == BufferKind::uniform ? GL_UNIFORM_BUFFER
                                              : GL_ARRAY_BUFFER;
    // Small dynamic uniform buffers live in memory and get no GL name. This needs the ring to be
    // mapped and the contents to fit one slice of it; without initial data the copy starts as
    // zeros.
    if (kind == BufferKind::uniform && dynamic && ring_map && size <= ring_slice_size) {
        b->streamed = true;
        b->copy.assign(size_t(size), 0);
        if (data) std::memcpy(b->copy.data(), data, size_t(size));
        return b;
    }
    // Without a context the caller still gets a buffer object, but it has no storage and
    // update_buffer leaves it untouched.
    if (egl_context == EGL_NO_CONTEXT) return b;
    glGenBuffers(1, &b->gl);
    // Through the copy-write point, so no binding the flush knows changes.
    glBindBuffer(GL_COPY_WRITE_BUFFER, b->gl);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(size), data,
                 dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return b;
}

void DeviceGLES::update_buffer(Buffer* buffer, const void* data, uint64_t length)
{
    auto* b = static_cast<BufferGL*>(buffer);
    if (!b || !data) return;
    // A longer update is cut to the buffer's size, which keeps the copy below within its
    // allocation.
    uint64_t n = std::min(length, b->size);
    if (b->streamed) {
        std::memcpy(b->copy.data(), data, size_t(n));
        // The version changes with each write, so a reader of the copy can tell that it holds new
        // contents.
        ++b->version;
        return;
    }
    if (!b->gl) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, b->gl);
    // Respecifying the storage with null lets the driver supply fresh memory instead of waiting
    // for draws that still read the old. Bytes past n are then undefined, whereas a streamed copy
    // keeps its old tail.
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(b->size), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(n), data);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// [SECTION] Programs

namespace {

const ShaderEntry* find_entry(const ShaderModule& m, const char* name)
{
    if (!name) return nullptr;
    for (size_t i = 0; i < m.entry_count; ++i)
        if (m.entries[i].name && std::strcmp(m.entries[i].name, name) == 0) return &m.entries[i];
    return nullptr;
}

struct Binding {
    char kind; // 't', 's' or 'b' for every other letter
    std::string name;
    int slot;
};

// Reads groups split by semicolons, each a kind letter, a colon and name=slot pairs. For example
// "t:albedo=0,normal=1;s:linear=2" gives two 't' bindings and one 's'. Null text gives an empty
// list; groups with nothing after the colon and pairs without '=' are skipped.
std::vector<Binding> parse_bindings(const char* text)
{
    std::vector<Binding> out;
    if (!text) return out;
    for (std::string_view item : split(text, ';', true)) {
        if (item.size() <= 2 || item[1] != ':') continue;
        char kind = item[0] == 't' || item[0] == 's' ? item[0] : 'b';
        for (std::string_view pair : split(item.substr(2), ',', true)) {
            size_t eq = pair.find('=');
            if (eq == std::string_view::npos) continue;
            // strtol needs a terminated string, which a view into the larger text does not
            // provide. Text that is not a number yields slot 0.
            std::string slot_text(pair.substr(eq + 1));
            out.push_back({kind, std::string(pair.substr(0, eq)),
                           int(std::strtol(slot_text.c_str(), nullptr, 10))});
        }
    }
    return out;
}

const char* semantic_name(uint8_t s)
{
    static const char* const names[] = {"POSITION", "NORMAL",       "TEXCOORD",
                                        "COLOR",    "BLENDINDICES", "BLENDWEIGHT"};
    return s < 6 ? names[s] : nullptr;
}

// Size of one vertex attribute, used to find where the attributes end. An unknown format counts as
// 0 bytes and so adds nothing past its offset.
uint32_t attribute_bytes(uint8_t format)
{
    switch (format) {
    case 0:
        return 8;
    case 1:
        return 12;
    case 2:
        return 16;
    case 3:
    case 4:
        return 4;
    default:
        return 0;
    }
}

// The buffer holds at most 4095 characters and a terminator, so longer logs are cut. The clamp
// guards the string's length against an odd count from the driver.
std::string info_log(GLuint object, bool program)
{
    char buffer[4096] = {};
    GLsizei n = 0;
    if (program)
        glGetProgramInfoLog(object, sizeof buffer, &n, buffer);
    else
        glGetShaderInfoLog(object, sizeof buffer, &n, buffer);
    return std::string(buffer, size_t(std::clamp(n, GLsizei(0), GLsizei(sizeof buffer))));
}

} // namespace

// Compiles one entry point, or returns the shader made earlier for the same module, entry name and
// version. The cache owns the shader, so callers must not delete it. Failure returns 0 and fills
// error if given.
GLuint DeviceGLES::compile_entry(const ShaderModule& module, const char* entry_name, GLenum stage,
                                 int version, std::string* error)
{
    const ShaderEntry* entry = find_entry(module, entry_name);
    if (entry) version = std::max(version, entry->version);
    // The key holds the module's address, not its contents, so a module must stay in place while
    // its shaders are cached. The version is part of the key because one entry may be compiled at
    // several, such as "main@300" and "main@310".
    std::pair<const ShaderModule*, std::string> key{
        &module, format("%s@%d", entry_name ? entry_name : "", version)};
    if (auto it = shaders.find(key); it != shaders.end()) return it->second;
    const char* module_name = module.name ? module.name : "";
    if (!entry || !entry->source) {
        std::string text = format("no GLSL for %s %s", module_name, entry_name ? entry_name : "");
        log_message(3, "Shader %s", text.c_str());
        if (error) *error = text;
        return 0;
    }
    // An ES 3.0 context accepts GLSL ES only up to 300, so the compile is not attempted.
    if (gl_major == 3 && gl_minor == 0 && version > 300) {
        if (error) *error = "needs OpenGL ES 3.1";
        return 0;
    }
    std::string source = entry->source;
    // The version can only have been raised here, to match the other stage. Just the directive is
    // replaced, up to but not including its newline, so "#version 300 es" becomes "#version 310
    // es" and line numbers in the log stay the same.
    if (version != entry->version) {
        size_t at = source.find("#version ");
        if (at != std::string::npos) {
            size_t end = source.find('\n', at);
            source.replace(at, end == std::string::npos ? std::string::npos : end - at,
                           format("#version %d es", version));
        }
    }
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A failed shader is deleted and not cached, so asking for it again compiles and logs again.
    if (!ok) {
        std::string log = info_log(shader, false);
        log_message(3, "Shader %s %s: %s", module_name, entry_name, log.c_str());
        if (error) *error = log;
        glDeleteShader(shader);
        return 0;
    }
    shaders[key] = shader;
    return shader;
}

std::shared_ptr<Program> DeviceGLES::create_program(const ShaderModule& module,
                                                    const char* vertex_entry,
                                                    const char* fragment_entry, std::string* error,
                                                    std::span<const VertexElement> elements)
{
    if (egl_context == EGL_NO_CONTEXT) {
        if (error) *error = "no graphics context";
        return nullptr;
    }
    const char* module_name = module.name ? module.name : "";
    const ShaderEntry* ve = find_entry(module, vertex_entry);
    const ShaderEntry* fe = find_entry(module, fragment_entry);
    // GLSL ES stages must share a version to link, so both are compiled at the higher one: 300
    // with 310 gives 310 for both. A missing entry counts as 300 here and is reported by
    // compile_entry.
    int version = std::max(ve ? ve->version : 300, fe ? fe->version : 300);
    GLuint vs = compile_entry(module, vertex_entry, GL_VERTEX_SHADER, version, error);
    if (!vs) return nullptr;
    GLuint fs = compile_entry(module, fragment_entry, GL_FRAGMENT_SHADER, version, error);
    if (!fs) return nullptr;

    auto p = std::make_shared<ProgramGL>();
    p->link = link;
    p->gl = glCreateProgram();
    glAttachShader(p->gl, vs);
    glAttachShader(p->gl, fs);
    glLinkProgram(p->gl);
    GLint ok = GL_FALSE;
    glGetProgramiv(p->gl, GL_LINK_STATUS, &ok);
    // Detached whether or not linking worked, since the cached shaders outlive this program and
    // may be attached to others.
    glDetachShader(p->gl, vs);
    glDetachShader(p->gl, fs);
    if (!ok) {
        std::string log = info_log(p->gl, true);
        log_message(3, "Program %s %s/%s: %s", module_name, vertex_entry, fragment_entry,
                    log.c_str());
        if (error) *error = log;
        return nullptr;
    }

    for (const VertexElement& e : elements) {
        const char* semantic = semantic_name(e.semantic);
        if (!semantic) continue;
        // Inputs are found by name: semantic 2 with index 1 looks up "in_var_TEXCOORD1". Index 0
        // may also be written without its digit, hence the second try below.
        GLint loc = glGetAttribLocation(
            p->gl, format("in_var_%s%u", semantic, unsigned(e.semantic_index)).c_str());
        if (loc < 0 && e.semantic_index == 0)
            loc = glGetAttribLocation(p->gl, format("in_var_%s", semantic).c_str());
        // An input the shader does not use has location -1 and is left out, as are locations from
        // 16 up.
        if (loc < 0 || loc >= 16) continue;
        p->attributes.push_back({loc, e.format, e.offset});
        // Tracks the furthest byte read from a vertex: format 1 at offset 12 ends at 24.
        p->attribute_end = std::max(p->attribute_end, e.offset + attribute_bytes(e.format));
    }

    std::vector<Binding> bindings = parse_bindings(module.bindings);
    for (const Binding& b : bindings) {
        if (b.kind != 'b') continue;
        GLuint index = glGetUniformBlockIndex(p->gl, b.name.c_str());
        // A block the linker removed has no index, and its binding is passed over.
        if (index != GL_INVALID_INDEX && b.slot >= 0)
            glUniformBlockBinding(p->gl, index, GLuint(b.slot));
    }

    // glUniform1i below writes to the program in use, so this one must be current. The device's
    // record is cleared because the bind bypassed it.
    glUseProgram(p->gl);
    applied_program = nullptr;
    GLint uniforms = 0;
    glGetProgramiv(p->gl, GL_ACTIVE_UNIFORMS, &uniforms);
    static constexpr std::string_view combined = "SPIRV_Cross_Combined";
    static constexpr std::string_view dummy = "SPIRV_Cross_DummySampler";
    for (GLint i = 0; i < uniforms; ++i) {
        char raw[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p->gl, GLuint(i), sizeof raw, &length, &size, &type, raw);
        std::string_view uname(raw,
                               size_t(std::clamp(length, GLsizei(0), GLsizei(sizeof raw - 1))));
        if (uname == "dev_Flip") {
            p->flip_location = glGetUniformLocation(p->gl, raw);
            continue;
        }
        if (!uname.starts_with(combined)) continue;
        std::string_view rest = uname.substr(combined.size());
        int texture_slot = -1, sampler_slot = -1;
        size_t best = 0;
        // A combined name is texture and sampler run together with no separator, so several splits
        // may fit, and the longest texture name wins. With textures "shadow" and "shadowMap" and
        // samplers "MapLinear" and "Linear", "shadowMapLinear" becomes "shadowMap" with "Linear".
        for (const Binding& t : bindings) {
            if (t.kind != 't' || t.name.size() <= best || !rest.starts_with(t.name)) continue;
            std::string_view remainder = rest.substr(t.name.size());
            // -2 means the rest of the name is no known sampler, so this split is rejected. -1 is
            // a valid match for a texture read without a sampler, marked by the dummy name.
            int found = -2;
            if (remainder == dummy) found = -1;
            for (const Binding& s : bindings)
                if (s.kind == 's' && remainder == s.name) found = s.slot;
            if (found == -2) continue;
            best = t.name.size();
            texture_slot = t.slot;
            sampler_slot = found;
        }
        if (texture_slot < 0 || p->units.size() >= 32) {
            log_message(2, "Program %s: sampler %s matches no register", module_name, raw);
            continue;
        }
        // Texture units are given out in order of discovery, so the position in units is the GL
        // unit, and the entry there tells which texture and sampler slots feed it.
        glUniform1i(glGetUniformLocation(p->gl, raw), GLint(p->units.size()));
        p->units.push_back({texture_slot, sampler_slot});
    }
    applied_program = nullptr;
    layout_valid = false;
    return p;
}

} // namespace eng
