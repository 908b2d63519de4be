/*
 * Draws one frame with OpenGL: the scene seen through its main camera, then ImGui's draw lists
 * over it. The constructor compiles the three programs and uploads the primitive meshes; render()
 * then gathers the scene's objects into opaque and blended items, sorts them, gives overlays their
 * depth layers and draws neighbours that share state as one batch. The item lists and the instance
 * buffer run in parallel, opaque first and blended after, so nothing may reorder the lists between
 * the upload and the draws. With instancing off, the same items are expanded into plain vertices
 * instead. When a capture is pending, the frame is also written out in the FrameRecord layout and
 * the capture ends with that frame.
 */
#include "GlRenderer.hpp"

#include "FrameRecord.hpp"
#include "Gl.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace ot {

namespace {

// [SECTION] Shaders. GLSL 330 core that turns into 300 es by swapping the first line.

#ifdef __EMSCRIPTEN__
constexpr const char* kVersion = "#version 300 es\nprecision highp float;\n";  // WebGL 2
#else
// Handed to glShaderSource ahead of each body, because #version has to come before any other code.
// The bodies below therefore carry no version line.
constexpr const char* kVersion = "#version 330 core\n";
#endif

// Locations 0 and 1 come from the mesh, 2 to 8 from the instance; the constructor, buildMeshes and
// flushBatch use these numbers directly, so they change together. iUv holds an offset and a size:
// with (0.5, 0, 0.5, 1), a mesh corner at u 0, v 1 samples (0.5, 0), the top left of the picture's
// right half. Multiplying the layer by w cancels the later perspective divide, so the layer itself
// becomes the depth.
constexpr const char* kSceneVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iUv;
layout(location = 8) in float iLayer;
uniform mat4 uViewProj;
out vec2 vUv;
// One colour per instance: not interpolated, which on a software rasteriser saves a
// perspective-correct interpolation of four values for every pixel.
flat out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    // Images are stored top row first: v = 1 is the top of the picture.
    vUv = iUv.xy + vec2(aUv.x, 1.0 - aUv.y) * iUv.zw;
    vColor = iColor;
    gl_Position = uViewProj * model * vec4(aPos, 1.0);
    // Overlays sit on layers in front of the whole scene (the later drawn, the nearer).
    if (iLayer < 1.5) gl_Position.z = iLayer * gl_Position.w;
}
)";

// Used for batches with a texture id. vColor has to be flat here too, as the vertex shader
// declares it so and both stages are linked together.
constexpr const char* kSceneFs = R"(
precision mediump float;
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv) * vColor;
}
)";

// Flat-coloured batches (no picture, or a picture of one colour folded into the colour):
// no texture fetch, which on a software rasteriser costs fill time.
constexpr const char* kFlatFs = R"(
precision mediump float;
flat in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Here the colour is interpolated, since each GUI vertex has its own, and v is passed on
// unflipped, unlike in the scene shader. The constant z does no harm because renderGui switches
// the depth test off.
constexpr const char* kGuiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// Commands without a usable picture sample the one-pixel white texture, which leaves the vertex
// colour unchanged, so the GUI needs no flat variant.
constexpr const char* kGuiFs = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTex, vUv);
}
)";

// Returns the shader's name, or 0 with the driver's log in error. A failed shader is deleted here,
// so the caller has nothing to release; the log is cut to what fits in 1024 bytes.
GLuint compile(GLenum type, const char* body, std::string& error) {
    const GLuint s = glCreateShader(type);
    const char* parts[2] = {kVersion, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint okc = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &okc);
    if (!okc) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns a program the caller must delete, or 0 with a reason in error. Each failure path deletes
// what was made before it.
GLuint link(const char* vs, const char* fs, std::string& error) {
    const GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    const GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The program keeps attached shaders alive, so deleting them now only marks them: they go when
    // the program goes, and no one has to remember their names.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint okl = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &okl);
    if (!okl) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shaders do not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// [SECTION] Primitive meshes. Positions and texture coordinates, indexed triangles.

struct Vertex {
    // Five packed floats. The attribute offsets, the copies in meshVerts_ and the steps of five in
    // expandInstances and finishCapture all count on exactly this layout.
    float x, y, z, u, v;
};

// A mesh under construction. Indices have 16 bits, so one mesh can address at most 65536 vertices.
struct MeshData {
    std::vector<Vertex> v;
    std::vector<std::uint16_t> i;
    // Two triangles that share the diagonal from a to c. A second quad starts at base 4 and adds
    // 4, 5, 6, 4, 6, 7. The corner order sets the winding, which decides what culling removes.
    void quad(Vertex a, Vertex b, Vertex c, Vertex d) {
        const auto base = static_cast<std::uint16_t>(v.size());
        v.push_back(a);
        v.push_back(b);
        v.push_back(c);
        v.push_back(d);
        for (int k : {0, 1, 2, 0, 2, 3}) i.push_back(static_cast<std::uint16_t>(base + k));
    }
};

// 10 × 10 in x–z, facing +y.
MeshData makePlane() {
    MeshData m;
    m.quad({-5, 0, -5, 0, 0}, {5, 0, -5, 1, 0}, {5, 0, 5, 1, 1}, {-5, 0, 5, 0, 1});
    return m;
}

// 1 × 1 in x–y, facing −z (towards a camera that looks along +z).
MeshData makeQuad() {
    MeshData m;
    m.quad({-0.5f, -0.5f, 0, 0, 0}, {0.5f, -0.5f, 0, 1, 0}, {0.5f, 0.5f, 0, 1, 1}, {-0.5f, 0.5f, 0, 0, 1});
    return m;
}

// Four vertices a face, 24 in all, rather than 8 shared corners: a corner needs different texture
// coordinates on each face it touches.
MeshData makeCube() {
    MeshData m;
    const float h = 0.5f;
    // Each face seen from outside with u to the right and v up.
    m.quad({-h, -h, -h, 0, 0}, {h, -h, -h, 1, 0}, {h, h, -h, 1, 1}, {-h, h, -h, 0, 1});  // -z (front)
    m.quad({h, -h, h, 0, 0}, {-h, -h, h, 1, 0}, {-h, h, h, 1, 1}, {h, h, h, 0, 1});  // +z
    m.quad({-h, -h, h, 0, 0}, {-h, -h, -h, 1, 0}, {-h, h, -h, 1, 1}, {-h, h, h, 0, 1});  // -x
    m.quad({h, -h, -h, 0, 0}, {h, -h, h, 1, 0}, {h, h, h, 1, 1}, {h, h, -h, 0, 1});  // +x
    m.quad({-h, h, -h, 0, 0}, {h, h, -h, 1, 0}, {h, h, h, 1, 1}, {-h, h, h, 0, 1});  // +y
    m.quad({-h, -h, h, 0, 0}, {h, -h, h, 1, 0}, {h, -h, -h, 1, 1}, {-h, -h, -h, 0, 1});  // -y
    return m;
}

// Diameter 1, height 2 along y, with caps.
MeshData makeCylinder() {
    MeshData m;
    const int n = 24;
    const float pi2 = 6.28318530718f;
    // Each side strip has its own four vertices, and the last one ends at u = 1 instead of sharing
    // the first strip's u = 0, so the picture does not run backwards across the seam.
    for (int k = 0; k < n; ++k) {
        const float a0 = pi2 * k / n, a1 = pi2 * (k + 1) / n;
        const float x0 = 0.5f * std::cos(a0), z0 = 0.5f * std::sin(a0);
        const float x1 = 0.5f * std::cos(a1), z1 = 0.5f * std::sin(a1);
        const float u0 = static_cast<float>(k) / n, u1 = static_cast<float>(k + 1) / n;
        m.quad({x0, -1, z0, u0, 0}, {x1, -1, z1, u1, 0}, {x1, 1, z1, u1, 1}, {x0, 1, z0, u0, 1});
    }
    for (float y : {-1.0f, 1.0f}) {
        const auto centre = static_cast<std::uint16_t>(m.v.size());
        m.v.push_back({0, y, 0, 0.5f, 0.5f});
        // Rim points run from 0 to n inclusive, the last repeating the first position, so segment
        // k can use points k and k + 1 without wrapping. Rim point k sits at centre + 1 + k; hence
        // the offsets 1 and 2 below, swapped between the caps to turn the winding round.
        for (int k = 0; k <= n; ++k) {
            const float a = pi2 * k / n;
            m.v.push_back(
                {0.5f * std::cos(a), y, 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        // Both caps wound to face outwards, as the sides are, so back faces can be culled.
        const int near = y < 0 ? 2 : 1, far = y < 0 ? 1 : 2;
        for (int k = 0; k < n; ++k) {
            m.i.push_back(centre);
            m.i.push_back(static_cast<std::uint16_t>(centre + near + k));
            m.i.push_back(static_cast<std::uint16_t>(centre + far + k));
        }
    }
    return m;
}

// Diameter 1.
MeshData makeSphere() {
    MeshData m;
    const int rings = 12, segs = 24;
    const float pi = 3.14159265359f;
    // Rings run from the bottom pole (y = -0.5, v = 0) to the top. Each holds 25 points for 24
    // segments, because the seam needs both u = 0 and u = 1; that makes 13 × 25 = 325 vertices.
    for (int r = 0; r <= rings; ++r) {
        const float phi = pi * r / rings;
        for (int s = 0; s <= segs; ++s) {
            const float th = 2 * pi * s / segs;
            m.v.push_back({0.5f * std::sin(phi) * std::cos(th), -0.5f * std::cos(phi),
                           0.5f * std::sin(phi) * std::sin(th), static_cast<float>(s) / segs,
                           static_cast<float>(r) / rings});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segs; ++s) {
            // a is a point on the lower ring and b the one above it. For r = 1, s = 2 they are 27
            // and 52, giving the triangles 27, 28, 52 and 28, 53, 52. At the poles one triangle of
            // each pair collapses to no area.
            const int a = r * (segs + 1) + s, b = a + segs + 1;
            // Wound to face outwards, as the cube and the cylinder are.
            for (int k : {a, a + 1, b, a + 1, b + 1, b}) m.i.push_back(static_cast<std::uint16_t>(k));
        }
    return m;
}

// Left-handed world (camera looks along +z) to GL's eye space (camera looks along −z).
Mat4 viewMatrix(const Node& camera) {
    // Built from position and rotation only, without a scale. The z flip comes last, after the
    // inverse: a point 5 ahead of an unturned camera lands at eye z = -5. The flip also mirrors
    // the winding, which is why the meshes' outward faces come out counter-clockwise on screen, as
    // drawItems declares them.
    const Mat4 camWorld = glm::translate(Mat4(1), camera.position()) * glm::mat4_cast(camera.rotation());
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camWorld);
}

}  // namespace

// [SECTION] Set-up

GlRenderer::GlRenderer(std::string& error) {
    // Needs a current GL context. Each link runs only if the one before succeeded, so error keeps
    // the first failure's text. On failure the constructor returns before the buffers are made and
    // before ok_ is set at the end.
    program_ = link(kSceneVs, kSceneFs, error);
    flatProgram_ = program_ ? link(kSceneVs, kFlatFs, error) : 0;
    guiProgram_ = flatProgram_ ? link(kGuiVs, kGuiFs, error) : 0;
    if (!program_ || !flatProgram_ || !guiProgram_) return;
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uTex_ = glGetUniformLocation(program_, "uTex");
    uFlatViewProj_ = glGetUniformLocation(flatProgram_, "uViewProj");
    uGuiProj_ = glGetUniformLocation(guiProgram_, "uProj");
    uGuiTex_ = glGetUniformLocation(guiProgram_, "uTex");

    glGenBuffers(1, &instanceVbo_);
    buildMeshes();

    // Multiplying by white changes nothing, so this stands in wherever the GUI has no picture. The
    // nearest filter is needed as well as cheap: GL's default shrinking filter expects mipmaps,
    // and without them the texture would count as incomplete.
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &guiVao_);
    glGenBuffers(1, &guiVbo_);
    glGenBuffers(1, &guiEbo_);
    // The vertex array remembers the index buffer bound while it is bound, and each attribute
    // pointer remembers the array buffer current at that moment. Both buffers must therefore be
    // bound before the pointers are set.
    glBindVertexArray(guiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, guiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, guiEbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    // GL_TRUE scales the colour bytes from 0–255 to 0–1, as the shader expects.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);

    // Instancing off: the same attributes, each vertex carrying its instance's numbers.
    glGenVertexArrays(1, &expandedVao_);
    glGenBuffers(1, &expandedVbo_);
    glGenBuffers(1, &expandedEbo_);
    glBindVertexArray(expandedVao_);
    glBindBuffer(GL_ARRAY_BUFFER, expandedVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, expandedEbo_);
    // One expanded vertex is a Vertex followed by a whole Instance. The offsets below take model
    // to be Instance's first member, and expandInstances copies the struct as a run of floats, so
    // it may hold nothing but floats.
    constexpr GLsizei stride = sizeof(Vertex) + sizeof(Instance);
    const auto at = [](size_t bytes) { return reinterpret_cast<void*>(bytes); };
    for (int a = 0; a <= 8; ++a) glEnableVertexAttribArray(static_cast<GLuint>(a));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(3 * sizeof(float)));
    // A mat4 does not fit in one attribute; its four columns take locations 2 to 5, each 16 bytes
    // after the last.
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(static_cast<GLuint>(2 + c), 4, GL_FLOAT, GL_FALSE, stride,
                              at(sizeof(Vertex) + static_cast<size_t>(c) * 4 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(sizeof(Vertex) + offsetof(Instance, color)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(sizeof(Vertex) + offsetof(Instance, uv)));
    glVertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, stride, at(sizeof(Vertex) + offsetof(Instance, layer)));
    glBindVertexArray(0);

    opaque_.reserve(512);
    blended_.reserve(256);
    front_.reserve(256);
    instances_.reserve(768);
    ok_ = glGetError() == GL_NO_ERROR;
    if (!ok_) error = "OpenGL reported an error while setting up the renderer";
}

// The place in this array is the number gatherItems gets by casting a Mesh value, so a new shape
// must take the same place in both. Slot 0 gets no buffers, and flushBatch passes over a mesh
// without a vertex array. The count 6 is repeated in finishCapture.
void GlRenderer::buildMeshes() {
    const MeshData data[6] = {MeshData{}, makePlane(), makeCube(), makeQuad(), makeCylinder(), makeSphere()};
    for (int k = 1; k < 6; ++k) {
        MeshBuffers& mb = meshes_[k];
        glGenVertexArrays(1, &mb.vao);
        glGenBuffers(1, &mb.vbo);
        glGenBuffers(1, &mb.ebo);
        glBindVertexArray(mb.vao);
        glBindBuffer(GL_ARRAY_BUFFER, mb.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[k].v.size() * sizeof(Vertex)), data[k].v.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mb.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[k].i.size() * 2), data[k].i.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
        // Per-instance model matrix and colour; pointers are set per batch.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Divisor 1 moves these attributes on once per instance instead of once per vertex. The
        // vertex array keeps it, so flushBatch has only the pointers to set.
        for (int a = 2; a <= 8; ++a) {
            glEnableVertexAttribArray(static_cast<GLuint>(a));
            glVertexAttribDivisor(static_cast<GLuint>(a), 1);
        }
        mb.indexCount = static_cast<int>(data[k].i.size());
        // Copies kept in memory after the upload: expandInstances builds its vertices from them,
        // and finishCapture writes them out.
        for (const Vertex& v : data[k].v) meshVerts_[k].insert(meshVerts_[k].end(), {v.x, v.y, v.z, v.u, v.v});
        meshIndex_[k] = data[k].i;
    }
    glBindVertexArray(0);
}

// The GL context must still be current here. After a failed set-up some names are still 0, hence
// the checks.
GlRenderer::~GlRenderer() {
    // Entries for missing pictures hold id 0, which glDeleteTextures ignores.
    for (auto& [t, info] : textures_) glDeleteTextures(1, &info.id);
    for (MeshBuffers& mb : meshes_) {
        if (mb.vao) glDeleteVertexArrays(1, &mb.vao);
        if (mb.vbo) glDeleteBuffers(1, &mb.vbo);
        if (mb.ebo) glDeleteBuffers(1, &mb.ebo);
    }
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (white_) glDeleteTextures(1, &white_);
    if (guiVao_) glDeleteVertexArrays(1, &guiVao_);
    if (guiVbo_) glDeleteBuffers(1, &guiVbo_);
    if (guiEbo_) glDeleteBuffers(1, &guiEbo_);
    if (expandedVao_) glDeleteVertexArrays(1, &expandedVao_);
    if (expandedVbo_) glDeleteBuffers(1, &expandedVbo_);
    if (expandedEbo_) glDeleteBuffers(1, &expandedEbo_);
    if (program_) glDeleteProgram(program_);
    if (flatProgram_) glDeleteProgram(flatProgram_);
    if (guiProgram_) glDeleteProgram(guiProgram_);
}

// The next textureFor call uploads each picture again. References it returned earlier, and texture
// ids already copied into items, are stale after this, so it must not run in the middle of a
// frame.
void GlRenderer::forgetTextures() {
    for (auto& [t, info] : textures_) glDeleteTextures(1, &info.id);
    textures_.clear();
}

// A texture's GL copy, uploaded on first use, and what the pictures are like: with
// transparency, or all one colour (the "white" asset under flat colours, plain plates).
// Missing or broken pictures draw as white.
const GlRenderer::TextureInfo& GlRenderer::textureFor(Texture* t) {
    // No GL texture, no transparency, one colour, white: what an object without a picture gets,
    // which sends it to the flat program.
    static const TextureInfo kWhite{0, false, true, Color(1), 0, 0};
    if (!t) return kWhite;
    auto it = textures_.find(t);
    if (it != textures_.end() && it->second.version == t->version && it->second.serial == t->serial) return it->second;
    if (it != textures_.end()) {
        // New pixels (the GUI font rebuilt for another density), or another texture at a freed
        // one's address: upload them again.
        glDeleteTextures(1, &it->second.id);
        textures_.erase(it);
    }
    // Starts out as plain white and is stored even when the picture cannot be used. A broken
    // picture is therefore not loaded again each frame, only once its version or serial changes or
    // the cache is emptied.
    TextureInfo info{0, false, true, Color(1), t->version, t->serial};
    ++uploads_;
    // load() runs only for a picture not yet loaded. The size test keeps GL from reading past the
    // pixels: a 4 × 2 picture must have at least 32 bytes.
    if ((t->loaded || t->load()) && t->width > 0 && t->height > 0 &&
        t->rgba.size() >= static_cast<size_t>(t->width) * t->height * 4) {
        glGenTextures(1, &info.id);
        glBindTexture(GL_TEXTURE_2D, info.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
        // Nearest both ways and no mipmaps: crisp pixels, and the cheapest sampling for a
        // software rasteriser (linear shrinking cost up to twice the fill time on two cores).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const std::uint8_t* px = t->rgba.data();
        const size_t n = static_cast<size_t>(t->width) * t->height * 4;
        info.alpha = t->hasAlpha;
        // Compares each pixel with the first and stops at the first difference, so varied pictures
        // cost little. A 1 × 1 picture skips the loop and stays flat.
        for (size_t k = 4; info.flat && k < n; k += 4) info.flat = std::equal(px + k, px + k + 4, px);
        // The colour keeps its alpha: a one-colour translucent picture is then recognised by
        // gatherItems through the item's colour, not through info.alpha.
        if (info.flat) info.colour = Color(px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f);
    }
    return textures_.emplace(t, info).first->second;
}

// [SECTION] Frame

void GlRenderer::render(Scene& scene, Gui* gui) {
    drawCalls_ = 0;
    if (capture_) {
        sceneRecord_.clear();
        guiRecord_.clear();
        capturedPictures_.clear();
    }
    // A window of size 0 counts as one pixel, so the aspect ratio below does not divide by zero.
    const int w = std::max(vw_, 1), h = std::max(vh_, 1);
    glViewport(0, 0, w, h);
    // glClear obeys both the scissor box and the depth mask. Left over from earlier drawing, they
    // would keep part of the old picture or the old depths.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const Color cc = scene.clearColor;
    glClearColor(cc.r, cc.g, cc.b, cc.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Camera* cam = scene.mainCamera();
    if (cam && cam->object) {
        const Mat4 view = viewMatrix(cam->object->node);
        const float aspect = static_cast<float>(w) / static_cast<float>(h);
        // Planes that make no sense are replaced: near 0 becomes 0.01, and a far plane not beyond
        // the near one becomes near + 1000.
        const float nearP = cam->nearPlane > 0 ? cam->nearPlane : 0.01f;
        const float farP = cam->farPlane > nearP ? cam->farPlane : nearP + 1000.0f;
        // The right-handed form suits viewMatrix's flipped z, and its depth range of -1 to 1 is
        // the one layOverlays counts its layers in.
        const Mat4 proj = glm::perspectiveRH_NO(glm::radians(cam->verticalFov(aspect)), aspect, nearP, farP);
        const Mat4 viewProj = proj * view;
        gatherItems(scene, view);
        sortItems();
        // The frame as drawn before the overlays' layers are worked out: what it shows.
        if (capture_) captureScene(viewProj, cc);
        // Must follow the sort, whose order it turns into layers, and the capture, since it moves
        // items from blended_ to opaque_.
        layOverlays();
        drawItems(viewProj);
    }
    if (gui) renderGui(*gui);
    // Runs without a camera or a GUI too; finishCapture fills in the sections that were not
    // recorded.
    if (capture_) finishCapture(w, h, cc);
}

// The scene's drawn objects as items, opaque and blended apart.
void GlRenderer::gatherItems(Scene& scene, const Mat4& view) {
    opaque_.clear();
    blended_.clear();
    int seq = 0;
    for (SceneObject* o : scene.objects()) {
        Renderer* r = o->renderer.get();
        if (!r || !r->enabled || r->mesh == Mesh::None || o->removed() || !o->activeInHierarchy()) continue;
        const TextureInfo& ti = textureFor(r->material.texture);
        Item it;
        it.model = o->node.worldMatrix();
        // base keeps the material's own colour for the capture, while color may take in the
        // picture's colour just below.
        it.color = it.base = r->material.color;
        it.uv = r->uvRect;
        // A picture of one colour is that colour: drawn flat, with no texture fetch.
        if (ti.flat && r->material.texture) it.color *= ti.colour;
        it.picture = ti.id ? r->material.texture : nullptr;
        // model[3] is the object's origin, so sorting goes by origins, not by nearest points. Eye
        // space looks along −z; the sign change makes depth grow with distance in front of the
        // camera.
        const Vec4 eye = view * it.model[3];
        it.depth = -eye.z;
        it.order = r->order;
        it.mesh = static_cast<int>(r->mesh);
        // Id 0 makes flushBatch choose the flat program, and lets objects with different
        // one-colour pictures share a batch.
        it.tex = ti.flat ? 0 : ti.id;
        it.overlay = r->overlay;
        it.seq = seq++;
        it.alpha = !ti.flat && ti.alpha;
        // A flat picture's transparency is already in it.color.a, so the alpha flag is asked only
        // of pictures with several colours.
        if (r->transparent || r->overlay || (!ti.flat && ti.alpha) || it.color.a < 1.0f) {
            blended_.push_back(it);
            continue;
        }
        // An opaque cube, cylinder or sphere is closed and wound outwards: its back faces are
        // always behind its front faces, and skipping them saves the rasteriser their setup.
        // A mirrored or flattened one keeps them.
        if (r->mesh == Mesh::Cube || r->mesh == Mesh::Cylinder || r->mesh == Mesh::Sphere)
            it.cull = glm::determinant(glm::mat3(it.model)) > 0.0f;
        opaque_.push_back(it);
    }
}

void GlRenderer::sortItems() {
    // Opaque: batched by mesh and texture, nearer batches first.
    std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        // The cull flag is GL state and splits a batch, so items that share it are kept together.
        if (a.cull != b.cull) return a.cull;
        if (a.tex != b.tex) return a.tex < b.tex;
        // Within one batch the nearer instances come first, so the depth test can reject what they
        // cover.
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.seq < b.seq;
    });
    // Blended: by draw order, then far to near (scene order breaks ties, so the sort is
    // stable without the buffer std::stable_sort would allocate each frame).
    std::sort(blended_.begin(), blended_.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        // At equal order the depth-tested items come before the overlays, which are drawn on top
        // of them.
        if (a.overlay != b.overlay) return !a.overlay;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.seq < b.seq;
    });
}

void GlRenderer::layOverlays() {
    // Overlays get layers in front of the scene, the later drawn the nearer, so they can
    // keep the depth test. Opaque overlays after the last depth-tested blended item are
    // drawn first, with depth writes: nothing they cover is shaded, the rest as before.
    size_t lastTested = 0;
    // lastTested ends one past the last item that is not an overlay. Take A, O1, B, O2, O3, with A
    // and B depth-tested, O1 and O2 opaque overlays and O3 a translucent one: lastTested is 3 and
    // overlays is 3.
    int overlays = 0;
    for (size_t k = 0; k < blended_.size(); ++k) {
        if (!blended_[k].overlay) lastTested = k + 1;
        else ++overlays;
    }
    front_.clear();
    {
        // In that example O1, O2 and O3 get -1 + 3/4096, -1 + 2/4096 and -1 + 1/4096, the last
        // being nearest. Only O2 moves to front_: O1 comes before B, which must still draw over
        // it, and O3 has to blend. Up to 8192 overlays fit the depth range of -1 to 1.
        int layer = 0;
        size_t keep = 0;
        for (size_t k = 0; k < blended_.size(); ++k) {
            // A copy, because the kept items are packed towards the front of the same vector; keep
            // never passes k, so no unread item is overwritten.
            Item it = blended_[k];
            if (it.overlay) it.layer = -1.0f + static_cast<float>(overlays - layer++) * (1.0f / 4096.0f);
            const bool opaque = it.overlay && k >= lastTested && it.color.a >= 1.0f && !it.alpha;
            if (opaque) front_.push_back(it);
            else blended_[keep++] = it;
        }
        blended_.resize(keep);
    }
    // Front overlays nearest first, before the opaque batches.
    std::reverse(front_.begin(), front_.end());
    // From here opaque_ also counts the moved overlays. drawItems takes its size after this, so
    // the blended instances' offsets still match.
    opaque_.insert(opaque_.begin(), front_.begin(), front_.end());
}

// The items' instances uploaded in one buffer, then the opaque batches and the blended ones.
void GlRenderer::drawItems(const Mat4& viewProj) {
    instances_.clear();
    auto put = [&](const Item& it) {
        Instance in;
        const float* m = glm::value_ptr(it.model);
        std::copy(m, m + 16, in.model);
        in.color[0] = it.color.r;
        in.color[1] = it.color.g;
        in.color[2] = it.color.b;
        in.color[3] = it.color.a;
        in.uv[0] = it.uv.x;
        in.uv[1] = it.uv.y;
        in.uv[2] = it.uv.z;
        in.uv[3] = it.uv.w;
        in.layer = it.layer;
        instances_.push_back(in);
    };
    // Instance k belongs to item k of opaque_ followed by blended_. drawBatches and
    // expandInstances both rely on this order.
    for (const Item& it : opaque_) put(it);
    for (const Item& it : blended_) put(it);
    if (instances_.empty()) return;
    if (instanced_) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const size_t bytes = instances_.size() * sizeof(Instance);
        // Capacity is in bytes and at least doubles: 1200 needed against 1000 held gives 2000. A
        // growing scene thus reallocates seldom, and a smaller one reuses the buffer.
        if (bytes > instanceCapacity_) {
            instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
    } else {
        expandInstances();
    }

    // Uniforms belong to a program, so both need the matrix. program_ is left in use, and
    // currentProgram_ must say so, or flushBatch would skip a switch it needs.
    glUseProgram(flatProgram_);
    glUniformMatrix4fv(uFlatViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(uTex_, 0);
    currentProgram_ = program_;
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    // Mirrors GL's culling switch so that flushBatch can leave out repeated calls; it has to be
    // set wherever the switch is.
    culling_ = false;

    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so of two surfaces at the same depth the later drawn one shows.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    drawBatches(opaque_.data(), opaque_.size(), 0);

    glEnable(GL_BLEND);
    // Alpha has its own factors so that the frame stays opaque: half-transparent over alpha 1
    // gives 0.5 + 1 × 0.5 = 1. With the colour factors it would be 0.25 + 0.5 = 0.75, and a page
    // behind the canvas could show through.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended items are still tested against the opaque ones but do not hide each other; their
    // sorted order alone decides what lies on top.
    glDepthMask(GL_FALSE);
    drawBatches(blended_.data(), blended_.size(), opaque_.size());
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    culling_ = false;
    glBindVertexArray(0);
}

// The captured frame written out, and the capture ended.
void GlRenderer::finishCapture(int w, int h, const Color& cc) {
    // Header, pictures and meshes go first: the pictures are known only now.
    capture_->clear();
    frame::Writer out(*capture_);
    out.putBytes("OTFR", 4);
    // frame::read refuses any version but 2, so a change of layout has to change the number in
    // both places.
    out.put(std::uint32_t{2});
    out.put(std::int32_t{w});
    out.put(std::int32_t{h});
    out.putBytes(&cc, 16);
    out.put(static_cast<std::int32_t>(capturedPictures_.size()));
    // Written in the order captureTexture numbered them, since items and GUI commands refer to
    // pictures by that position.
    for (const Texture* t : capturedPictures_) {
        out.put(std::int32_t{t->width});
        out.put(std::int32_t{t->height});
        out.putBytes(t->rgba.data(), static_cast<size_t>(t->width) * t->height * 4);
    }
    // The empty slot 0 is written as well, so an item's mesh number indexes the file's list
    // directly.
    out.put(std::int32_t{6});
    for (int k = 0; k < 6; ++k) {
        out.put(static_cast<std::int32_t>(meshVerts_[k].size() / 5));
        out.putBytes(meshVerts_[k].data(), meshVerts_[k].size() * 4);
        out.put(static_cast<std::int32_t>(meshIndex_[k].size()));
        // Widened one by one: the file holds 32-bit indices, the meshes 16-bit ones.
        for (std::uint16_t i : meshIndex_[k]) out.put(std::uint32_t{i});
    }
    const Mat4 none(1);
    // Nothing was recorded without a camera. An identity matrix and a count of 0 stand in, because
    // the reader expects these 68 bytes in any case.
    if (sceneRecord_.empty()) {
        out.putBytes(glm::value_ptr(none), 64);
        out.put(std::int32_t{0});
    }
    out.putBytes(sceneRecord_.data(), sceneRecord_.size());
    // Likewise when there was no GUI or renderGui returned before recording.
    if (guiRecord_.empty()) {
        out.putBytes(glm::value_ptr(none), 64);
        out.put(std::int32_t{0});
    }
    out.putBytes(guiRecord_.data(), guiRecord_.size());
    // One request captures one frame; the caller's buffer is not touched again after this.
    capture_ = nullptr;
    capturedPictures_.clear();
    sceneRecord_.clear();
    guiRecord_.clear();
}

int GlRenderer::captureTexture(const Texture* t) {
    // -1 means no picture. The size test also guarantees that finishCapture can copy width ×
    // height × 4 bytes from each picture listed.
    if (!t || t->width <= 0 || t->height <= 0 || t->rgba.size() < static_cast<size_t>(t->width) * t->height * 4)
        return -1;
    // A picture used by several items is stored once and keeps its first number.
    for (size_t i = 0; i < capturedPictures_.size(); ++i)
        if (capturedPictures_[i] == t) return static_cast<int>(i);
    capturedPictures_.push_back(t);
    return static_cast<int>(capturedPictures_.size() - 1);
}

// The scene's items in draw order (opaque, then blended), appended to the capture.
void GlRenderer::captureScene(const Mat4& viewProj, const Color&) {
    frame::Writer out(sceneRecord_);
    out.putBytes(glm::value_ptr(viewProj), 64);
    out.put(static_cast<std::int32_t>(opaque_.size() + blended_.size()));
    for (int pass = 0; pass < 2; ++pass)
        for (const Item& it : pass == 0 ? opaque_ : blended_) {
            out.put(std::int32_t{it.mesh});
            out.put(std::int32_t{captureTexture(it.picture)});
            std::uint32_t flags = pass == 1 ? std::uint32_t{frame::kBlended} : 0u;
            // Opaque items are depth-tested, and blended ones too unless they are overlays, which
            // the file marks by leaving the flag out instead of by a layer.
            if (pass == 0 || !it.overlay) flags |= frame::kDepthTest;
            out.put(flags);
            out.putBytes(glm::value_ptr(it.model), 64);
            // The colour before folding, because the picture is written too. With a one-colour
            // picture of 0.5 under white, the folded 0.5 times the picture would give 0.25.
            out.putBytes(&it.base, 16);
            out.putBytes(&it.uv, 16);
            out.put(it.depth);
        }
}

// Cuts the items into runs of equal state and draws each run with one call. base is where the list
// begins in the instance buffer: 0 for the opaque items, their count for the blended ones.
void GlRenderer::drawBatches(const Item* items, size_t count, size_t base) {
    size_t start = 0;
    // k goes one past the end so that the last run is drawn as well. Textures 7, 7, 9 give a run
    // of two from 0 and a run of one from 2; an empty list never enters the loop.
    for (size_t k = 1; k <= count; ++k) {
        const Item& s = items[start];
        // Plain vertices need no mesh of their own: neighbours with one picture go together.
        const bool same =
            k < count && items[k].tex == s.tex && items[k].cull == s.cull && (!instanced_ || items[k].mesh == s.mesh);
        if (same) continue;
        flushBatch(s.mesh, s.tex, s.cull, base + start, k - start);
        start = k;
    }
}

// Instancing off: the instances' vertices and indices for this frame, in instance order,
// uploaded whole (a fresh buffer each frame, so no draw waits on the last frame's).
void GlRenderer::expandInstances() {
    // Needs instances_ already filled by drawItems, in the same order as the two lists.
    expandedVerts_.clear();
    expandedIndex_.clear();
    expandedStart_.clear();
    constexpr size_t perVertex = (sizeof(Vertex) + sizeof(Instance)) / sizeof(float);
    const size_t count = opaque_.size() + blended_.size();
    for (size_t k = 0; k < count; ++k) {
        const Item& it = k < opaque_.size() ? opaque_[k] : blended_[k - opaque_.size()];
        // Where this instance's indices begin, which is how flushBatch finds a batch's range.
        expandedStart_.push_back(static_cast<std::uint32_t>(expandedIndex_.size()));
        const std::vector<float>& mv = meshVerts_[it.mesh];
        // Counted in vertices, not floats, and in 32 bits: 202 spheres of 325 vertices already
        // make 65650, more than 16-bit indices reach.
        const auto base = static_cast<std::uint32_t>(expandedVerts_.size() / perVertex);
        const float* in = reinterpret_cast<const float*>(&instances_[k]);
        for (size_t v = 0; v + 5 <= mv.size(); v += 5) {
            expandedVerts_.insert(expandedVerts_.end(), mv.begin() + static_cast<std::ptrdiff_t>(v),
                                  mv.begin() + static_cast<std::ptrdiff_t>(v + 5));
            expandedVerts_.insert(expandedVerts_.end(), in, in + sizeof(Instance) / sizeof(float));
        }
        for (std::uint16_t i : meshIndex_[it.mesh]) expandedIndex_.push_back(base + i);
    }
    // One extra entry marks the end, so the last batch can look up first + count. A quad, a cube
    // and a quad give 0, 6, 42, 48; the batch of the last two runs from 6 to 48.
    expandedStart_.push_back(static_cast<std::uint32_t>(expandedIndex_.size()));
    // The index buffer's binding belongs to the vertex array, so binding that is what directs the
    // second upload below to expandedEbo_.
    glBindVertexArray(expandedVao_);
    glBindBuffer(GL_ARRAY_BUFFER, expandedVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(expandedVerts_.size() * sizeof(float)), expandedVerts_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(expandedIndex_.size() * sizeof(std::uint32_t)),
                 expandedIndex_.data(), GL_STREAM_DRAW);
    glBindVertexArray(0);
}

// Draws count instances beginning at first, counted over the whole instance buffer. GL calls for
// culling and program are made only when they differ from what culling_ and currentProgram_
// remember.
void GlRenderer::flushBatch(int mesh, unsigned tex, bool cull, size_t first, size_t count) {
    const MeshBuffers& mb = meshes_[mesh];
    if (!mb.vao || count == 0) return;
    if (cull != culling_) {
        if (cull) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        culling_ = cull;
    }
    const unsigned program = tex ? program_ : flatProgram_;
    if (program != currentProgram_) glUseProgram(currentProgram_ = program);
    if (!instanced_) {
        // With instancing off a batch may mix meshes, so its length comes from the index ranges
        // and not from mesh.
        const std::uint32_t from = expandedStart_[first], to = expandedStart_[first + count];
        glBindVertexArray(expandedVao_);
        if (tex) glBindTexture(GL_TEXTURE_2D, tex);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(to - from), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(from) * sizeof(std::uint32_t)));
        ++drawCalls_;
        return;
    }
    glBindVertexArray(mb.vao);
    // glVertexAttribPointer records the array buffer bound at the call, so this has to come before
    // the pointers below.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // No base-instance draws in ES 3.0: point the instance attributes at this batch.
    const size_t off = first * sizeof(Instance);
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(static_cast<GLuint>(2 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(off + static_cast<size_t>(c) * 4 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(off + offsetof(Instance, color)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(off + offsetof(Instance, uv)));
    glVertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(off + offsetof(Instance, layer)));
    if (tex) glBindTexture(GL_TEXTURE_2D, tex);
    // The indices are read from the start of the mesh's own buffer, which its vertex array holds,
    // as the 16-bit values MeshData stores.
    glDrawElementsInstanced(GL_TRIANGLES, mb.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
    ++drawCalls_;
}

// [SECTION] GUI: ImGui's draw lists; texture ids are Texture pointers.

void GlRenderer::renderGui(Gui& gui) {
    ImDrawData* dd = gui.drawData();
    // With nothing to draw or a display without area, this returns before any GL state changes and
    // before the scale below would divide by zero.
    if (!dd || dd->CmdListsCount == 0 || dd->DisplaySize.x <= 0 || dd->DisplaySize.y <= 0) return;
    const int w = std::max(vw_, 1), h = std::max(vh_, 1);
    // From ImGui's units to pixels: a display 800 wide on a 1600-pixel viewport gives 2.
    const float sx = static_cast<float>(w) / dd->DisplaySize.x, sy = static_cast<float>(h) / dd->DisplaySize.y;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(guiProgram_);
    const float l = dd->DisplayPos.x, r = dd->DisplayPos.x + dd->DisplaySize.x;
    const float t = dd->DisplayPos.y, b = dd->DisplayPos.y + dd->DisplaySize.y;
    // Bottom is passed as the larger y, which turns the picture over so that y grows downwards, as
    // in ImGui's coordinates.
    const Mat4 proj = glm::ortho(l, r, b, t);
    glUniformMatrix4fv(uGuiProj_, 1, GL_FALSE, glm::value_ptr(proj));
    glUniform1i(uGuiTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(guiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, guiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, guiEbo_);
    if (capture_) captureGui(dd, proj, sx, sy);
    for (int n = 0; n < dd->CmdListsCount; ++n) {
        const ImDrawList* cl = dd->CmdLists[n];
        // Each list replaces the contents of the same two buffers. Draws already issued keep the
        // data they were given.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cl->VtxBuffer.Size * sizeof(ImDrawVert)),
                     cl->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cl->IdxBuffer.Size * sizeof(ImDrawIdx)),
                     cl->IdxBuffer.Data, GL_STREAM_DRAW);
        for (int c = 0; c < cl->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = cl->CmdBuffer[c];
            // Callback commands are skipped, not run. captureGui filters by the same test, so the
            // two must change together.
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            const float x0 = (cmd.ClipRect.x - l) * sx, y0 = (cmd.ClipRect.y - t) * sy;
            const float x1 = (cmd.ClipRect.z - l) * sx, y1 = (cmd.ClipRect.w - t) * sy;
            if (x1 <= x0 || y1 <= y0) continue;
            // GL counts the scissor box from the bottom edge, ImGui from the top: in a viewport
            // 600 high, a clip ending at y1 = 100 starts at 500.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(h) - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            // Looked up before the bind, because an upload inside textureFor changes the bound
            // texture. Pictures of one colour are sampled here like the others; only those without
            // a GL copy fall back to white.
            const unsigned id = textureFor(static_cast<Texture*>(cmd.GetTexID())).id;
            glBindTexture(GL_TEXTURE_2D, id ? id : white_);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<size_t>(cmd.IdxOffset) * sizeof(ImDrawIdx)));
            ++drawCalls_;
        }
    }
    // The scene pass starts from these settings; a scissor box left on would cut whatever is drawn
    // next.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

void GlRenderer::captureGui(const ImDrawData* dd, const Mat4& proj, float sx, float sy) {
    frame::Writer out(guiRecord_);
    const int h = std::max(vh_, 1);
    const float l = dd->DisplayPos.x, t = dd->DisplayPos.y;
    out.putBytes(glm::value_ptr(proj), 64);
    out.put(std::int32_t{dd->CmdListsCount});
    for (int n = 0; n < dd->CmdListsCount; ++n) {
        const ImDrawList* cl = dd->CmdLists[n];
        out.put(std::int32_t{cl->VtxBuffer.Size});
        // Copied field by field, so the file's layout does not depend on how ImDrawVert is
        // arranged.
        for (const ImDrawVert& v : cl->VtxBuffer) {
            const frame::GuiVertex g{v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col};
            out.put(g);
        }
        out.put(std::int32_t{cl->IdxBuffer.Size});
        for (ImDrawIdx i : cl->IdxBuffer) out.put(static_cast<std::uint32_t>(i));
        // The count precedes the commands in the file, so they are counted first. Both loops must
        // use the same test, or the reader would lose its place.
        std::int32_t kept = 0;
        for (const ImDrawCmd& cmd : cl->CmdBuffer) kept += (!cmd.UserCallback && cmd.ElemCount > 0) ? 1 : 0;
        out.put(kept);
        for (const ImDrawCmd& cmd : cl->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            const float x0 = (cmd.ClipRect.x - l) * sx, y0 = (cmd.ClipRect.y - t) * sy;
            const float x1 = (cmd.ClipRect.z - l) * sx, y1 = (cmd.ClipRect.w - t) * sy;
            // The same box as in renderGui. A command clipped to nothing is kept with its size
            // held at 0 rather than dropped, as it is already part of the count.
            const std::int32_t sc[4] = {static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(h) - y1),
                                        std::max(0, static_cast<GLsizei>(x1 - x0)),
                                        std::max(0, static_cast<GLsizei>(y1 - y0))};
            out.put(std::int32_t{captureTexture(static_cast<const Texture*>(cmd.GetTexID()))});
            out.putBytes(sc, 16);
            out.put(std::uint32_t{cmd.IdxOffset});
            out.put(std::uint32_t{cmd.ElemCount});
        }
    }
}

}  // namespace ot
