// The limit: the game's recorded frame drawn as a hand-written program would draw that
// picture at the least cost, with the same vertex arithmetic so the pixels come out the same.
//   - everything from one static vertex buffer, uploaded once;
//   - opaque geometry unblended, in the game's order (front to back within each mesh and
//     picture; see setUp), with a flat-colour program (no texture fetch)
//     wherever the picture is flat: no texture, or a texture of one colour (folded into the
//     vertex colour);
//   - the back faces of opaque closed meshes culled (found from the meshes themselves);
//   - the colour, one per item, not interpolated across a triangle (flat);
//   - opaque overlays first, nearest on top, each at its own layer in front of the scene, so
//     what they cover is never shaded;
//   - one texture fetch only where the picture is textured, blending only where it is
//     translucent (in the game's order, as blending needs);
//   - the GUI as the game draws it (scissored, blended, in order).
// Needs a current GL 3.3 core context; draws into the bound framebuffer.
#pragma once

#include "platform/gl/FrameRecord.hpp"
#include "platform/gl/Gl.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace limit {

// Where the limit draws: the picture's own framebuffer, or with samples > 1 a multisampled
// one resolved into it after each frame, as the game's offscreen renderer does.
class Target {
public:
    Target(int w, int h, int samples, GLuint picture) : w_(w), h_(h), picture_(picture) {
        if (samples <= 1) return;
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        if (most < 2) return;
        samples = std::min(samples, static_cast<int>(most));
        glGenFramebuffers(1, &ms_);
        glBindFramebuffer(GL_FRAMEBUFFER, ms_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, picture_);
    }
    ~Target() {
        if (!ms_) return;
        glDeleteFramebuffers(1, &ms_);
        glDeleteRenderbuffers(2, rb_);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    void begin() { glBindFramebuffer(GL_FRAMEBUFFER, ms_ ? ms_ : picture_); }
    void end() {
        if (!ms_) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, ms_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture_);
        glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, picture_);
    }
    bool multisampled() const { return ms_ != 0; }

private:
    int w_, h_;
    GLuint picture_, ms_ = 0, rb_[2] = {0, 0};
};

class LimitRenderer {
public:
    struct Stats {
        int draws = 0, triangles = 0, flatTriangles = 0, texturedTriangles = 0, blendedTriangles = 0;
    };

    LimitRenderer() = default;
    LimitRenderer(const LimitRenderer&) = delete;
    LimitRenderer& operator=(const LimitRenderer&) = delete;
    ~LimitRenderer() {
        for (GLuint p : {flat_, tex_, gui_})
            if (p) glDeleteProgram(p);
        if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
        if (white_) glDeleteTextures(1, &white_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
        if (vbo_) glDeleteBuffers(1, &vbo_);
        for (GuiBuffers& g : gui) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ebo);
        }
    }

    // Once per renderer, with the context that will draw current. cullClosed false draws
    // every face (for checking that culling hides nothing that shows).
    bool setUp(const ot::frame::Record& r, std::string& error, bool cullClosed = true) {
        rec_ = &r;
        flat_ = link(kVs, kFlatFs, error);
        tex_ = flat_ ? link(kVs, kTexFs, error) : 0;
        gui_ = tex_ ? link(kGuiVs, kGuiFs, error) : 0;
        if (!gui_) return false;
        for (GLuint p : {flat_, tex_}) {
            glUseProgram(p);
            glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE, r.viewProj);
            glUniform1i(glGetUniformLocation(p, "uTex"), 0);
        }
        glUseProgram(gui_);
        glUniformMatrix4fv(glGetUniformLocation(gui_, "uProj"), 1, GL_FALSE, r.guiProj);
        glUniform1i(glGetUniformLocation(gui_, "uTex"), 0);

        const std::uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Pictures: uploaded as the game does (nearest, clamped); one colour → flat.
        textures_.assign(r.textures.size(), 0);
        flatColour_.assign(r.textures.size(), {-1, 0, 0, 0});
        for (size_t i = 0; i < r.textures.size(); ++i) {
            const auto& t = r.textures[i];
            bool one = !t.rgba.empty();
            for (size_t k = 4; one && k < t.rgba.size(); k += 4)
                one = std::equal(t.rgba.begin() + static_cast<long>(k), t.rgba.begin() + static_cast<long>(k) + 4,
                                 t.rgba.begin());
            if (one) flatColour_[i] = {t.rgba[0] / 255.0f, t.rgba[1] / 255.0f, t.rgba[2] / 255.0f, t.rgba[3] / 255.0f};
            glGenTextures(1, &textures_[i]);
            glBindTexture(GL_TEXTURE_2D, textures_[i]);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }

        // Closed meshes (every edge shared by two triangles running it opposite ways): an
        // opaque one's back faces are always hidden, so they are culled. Which side is the
        // back follows from the winding's signed volume (and the model's handedness).
        closedSign_.assign(r.meshes.size(), 0);
        for (size_t m = 0; m < r.meshes.size() && cullClosed; ++m) closedSign_[m] = closedSign(r.meshes[m]);

        // Classify: overlays (the game draws them with no depth test) get layers in front of
        // the scene, later ones nearer.
        struct Entry {
            int item;
            bool opaque, textured, overlay;
            float layer;
        };
        std::vector<Entry> entries;
        int overlays = 0;
        for (const auto& it : r.items) overlays += (it.flags & ot::frame::kDepthTest) ? 0 : 1;
        int overlayIndex = 0;
        for (size_t i = 0; i < r.items.size(); ++i) {
            const auto& it = r.items[i];
            Entry e{static_cast<int>(i), true, false, false, 2.0f};
            const bool hasTex = it.texture >= 0;
            const bool flatTex = hasTex && flatColour_[static_cast<size_t>(it.texture)][0] >= 0;
            e.textured = hasTex && !flatTex;
            float alpha = it.color[3];
            if (flatTex) alpha *= flatColour_[static_cast<size_t>(it.texture)][3];
            bool texAlpha = false;
            if (e.textured)
                for (size_t k = 3; k < r.textures[static_cast<size_t>(it.texture)].rgba.size() && !texAlpha; k += 4)
                    texAlpha = r.textures[static_cast<size_t>(it.texture)].rgba[k] != 255;
            e.opaque = alpha >= 1.0f && !texAlpha;
            e.overlay = !(it.flags & ot::frame::kDepthTest);
            if (e.overlay) {
                // NDC depth: -1 is the near plane; the last overlay drawn is nearest.
                e.layer = -1.0f + static_cast<float>(overlays - overlayIndex) * (1.0f / 4096.0f);
                ++overlayIndex;
            }
            entries.push_back(e);
        }
        // Draw order: opaque overlays nearest first; opaque scene front to back; then the
        // translucent in the game's order.
        std::vector<Entry> order;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->opaque && it->overlay) order.push_back(*it);
        // Opaque scene geometry in the recorded order, which is front to back within each mesh
        // and picture: sorting it front to back across them all was tried, and where two
        // car parts meet at exactly one depth the order decides the pixel (at 1080p a few
        // pixels came out different).
        for (const Entry& e : entries)
            if (e.opaque && !e.overlay) order.push_back(e);
        const size_t opaqueCount = order.size();
        for (const Entry& e : entries)
            if (!e.opaque) order.push_back(e);

        // One vertex buffer: per vertex position, texture coordinates, model matrix, colour,
        // the picture's place across the mesh and the overlay layer (2: keep the depth).
        std::vector<float> v;
        for (size_t n = 0; n < order.size(); ++n) {
            const Entry& e = order[n];
            const auto& it = r.items[static_cast<size_t>(e.item)];
            float c[4] = {it.color[0], it.color[1], it.color[2], it.color[3]};
            if (it.texture >= 0 && !e.textured)
                for (int k = 0; k < 4; ++k)
                    c[k] *= flatColour_[static_cast<size_t>(it.texture)][static_cast<size_t>(k)];
            const auto& m = r.meshes[static_cast<size_t>(it.mesh)];
            const size_t first = v.size() / kStride;
            for (std::uint32_t idx : m.indices) {
                v.insert(v.end(), m.vertices.begin() + idx * 5, m.vertices.begin() + idx * 5 + 5);
                v.insert(v.end(), it.model, it.model + 16);
                v.insert(v.end(), c, c + 4);
                v.insert(v.end(), it.uv, it.uv + 4);
                v.push_back(e.layer);
            }
            const int count = static_cast<int>(v.size() / kStride - first);
            const int texture = e.textured ? it.texture : -1;
            const bool blended = n >= opaqueCount;
            // Overlays drawn after opaque ones keep the game's no-depth-write state.
            const float* M = it.model;
            const float det = M[0] * (M[5] * M[10] - M[6] * M[9]) - M[4] * (M[1] * M[10] - M[2] * M[9]) +
                              M[8] * (M[1] * M[6] - M[2] * M[5]);
            const int sign = closedSign_[static_cast<size_t>(it.mesh)];
            const GLenum cull = blended || sign == 0 || det == 0 ? GLenum{0}
                                : (sign < 0) == (det > 0)        ? GLenum{GL_BACK}
                                                                 : GLenum{GL_FRONT};
            Run run{blended, texture, e.overlay, static_cast<GLint>(first), count, cull};
            spans_.push_back({e.item, blended, texture, e.overlay, static_cast<GLint>(first), count});
            if (!runs_.empty() && runs_.back().blended == run.blended && runs_.back().texture == run.texture &&
                runs_.back().overlay == run.overlay && runs_.back().cull == run.cull)
                runs_.back().count += count;
            else runs_.push_back(run);
            stats_.triangles += count / 3;
            (e.textured ? stats_.texturedTriangles : stats_.flatTriangles) += count / 3;
            if (blended) stats_.blendedTriangles += count / 3;
        }
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * 4), v.data(), GL_STATIC_DRAW);
        const GLsizei stride = kStride * 4;
        auto attr = [&](GLuint loc, int n, int at) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(static_cast<size_t>(at) * 4));
        };
        attr(0, 3, 0);
        attr(1, 2, 3);
        for (int c = 0; c < 4; ++c) attr(static_cast<GLuint>(2 + c), 4, 5 + 4 * c);
        attr(6, 4, 21);
        attr(7, 4, 25);
        attr(8, 1, 29);

        // The GUI's lists, one buffer each, as ImGui gives them.
        for (const auto& l : r.gui) {
            GuiBuffers g;
            glGenVertexArrays(1, &g.vao);
            glBindVertexArray(g.vao);
            glGenBuffers(1, &g.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(l.vertices.size() * sizeof(ot::frame::GuiVertex)),
                         l.vertices.data(), GL_STATIC_DRAW);
            glGenBuffers(1, &g.ebo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(l.indices.size() * 4), l.indices.data(),
                         GL_STATIC_DRAW);
            const GLsizei gs = sizeof(ot::frame::GuiVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, gs, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, gs, reinterpret_cast<void*>(8));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, gs, reinterpret_cast<void*>(16));
            gui.push_back(g);
        }
        glBindVertexArray(0);
        return glGetError() == GL_NO_ERROR;
    }

    // One frame into the bound framebuffer (viewport set by the caller).
    void draw() {
        const auto& r = *rec_;
        stats_.draws = 0;
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(r.clear[0], r.clear[1], r.clear[2], r.clear[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao_);
        GLuint current = 0;
        GLenum culling = 0;
        for (const Run& run : runs_) {
            if (run.cull != culling) {
                if (run.cull) glCullFace(run.cull);
                if (!run.cull) glDisable(GL_CULL_FACE);
                else if (!culling) glEnable(GL_CULL_FACE);
                culling = run.cull;
            }
            const GLuint p = run.texture >= 0 ? tex_ : flat_;
            if (p != current) glUseProgram(current = p);
            if (run.texture >= 0) glBindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(run.texture)]);
            if (run.blended) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            glDrawArrays(GL_TRIANGLES, run.first, run.count);
            ++stats_.draws;
        }
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        if (!r.gui.empty()) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_SCISSOR_TEST);
            glUseProgram(gui_);
            for (size_t n = 0; n < r.gui.size(); ++n) {
                glBindVertexArray(gui[n].vao);
                for (const auto& c : r.gui[n].commands) {
                    if (c.scissor[2] <= 0 || c.scissor[3] <= 0) continue;
                    glScissor(c.scissor[0], c.scissor[1], c.scissor[2], c.scissor[3]);
                    glBindTexture(GL_TEXTURE_2D, c.texture >= 0 ? textures_[static_cast<size_t>(c.texture)] : white_);
                    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                                   reinterpret_cast<void*>(static_cast<size_t>(c.offset) * 4));
                    ++stats_.draws;
                }
            }
            glDisable(GL_SCISSOR_TEST);
            glEnable(GL_DEPTH_TEST);
        }
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }

    const Stats& stats() const { return stats_; }

    // +1 or -1: the mesh is closed and wound one way throughout (the sign of its volume); 0: not.
    static int closedWinding(const ot::frame::Mesh& m) { return closedSign(m); }

    // Fill of each item, in the limit's draw order: the pixels its triangles cover (no depth
    // test) and the pixels that pass the depth test where it is drawn in the frame (what is
    // shaded). From occlusion queries, one item at a time; for finding where fill goes.
    struct Fill {
        int item;
        bool blended, textured;
        long covered, shaded;
    };
    std::vector<Fill> fill() {
        std::vector<Fill> out;
        GLuint q = 0;
        glGenQueries(1, &q);
        auto count = [&](const Span& s) {
            glBeginQuery(GL_SAMPLES_PASSED, q);
            glDrawArrays(GL_TRIANGLES, s.first, s.count);
            glEndQuery(GL_SAMPLES_PASSED);
            GLuint n = 0;
            glGetQueryObjectuiv(q, GL_QUERY_RESULT, &n);
            return static_cast<long>(n);
        };
        glBindVertexArray(vao_);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_BLEND);
        for (const Span& s : spans_) {
            glUseProgram(s.texture >= 0 ? tex_ : flat_);
            if (s.texture >= 0) glBindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(s.texture)]);
            glClear(GL_DEPTH_BUFFER_BIT);
            glDisable(GL_DEPTH_TEST);
            out.push_back({s.item, s.blended, s.texture >= 0, count(s), 0});
        }
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        for (size_t k = 0; k < spans_.size(); ++k) {
            const Span& s = spans_[k];
            glUseProgram(s.texture >= 0 ? tex_ : flat_);
            if (s.texture >= 0) glBindTexture(GL_TEXTURE_2D, textures_[static_cast<size_t>(s.texture)]);
            if (s.blended) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            out[k].shaded = count(s);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
        glDeleteQueries(1, &q);
        return out;
    }

    // What the game drew, by kind (for the benchmark's notes).
    static void describe(const ot::frame::Record& r) {
        int blended = 0, blendedOpaque = 0, overlays = 0, overlaysOpaque = 0, textured = 0, flatTextured = 0, tris = 0,
            blendedTris = 0;
        std::vector<bool> flat(r.textures.size()), alpha(r.textures.size());
        for (size_t i = 0; i < r.textures.size(); ++i) {
            const auto& t = r.textures[i];
            bool one = true, a = false;
            for (size_t k = 0; k + 4 <= t.rgba.size(); k += 4) {
                one = one && std::equal(t.rgba.begin() + static_cast<long>(k),
                                        t.rgba.begin() + static_cast<long>(k) + 4, t.rgba.begin());
                a = a || t.rgba[k + 3] != 255;
            }
            flat[i] = one;
            alpha[i] = a;
        }
        for (const auto& it : r.items) {
            const int n = static_cast<int>(r.meshes[static_cast<size_t>(it.mesh)].indices.size() / 3);
            tris += n;
            const bool hasTex = it.texture >= 0;
            const bool opaque = it.color[3] >= 1 && !(hasTex && alpha[static_cast<size_t>(it.texture)]);
            if (hasTex) (flat[static_cast<size_t>(it.texture)] ? flatTextured : textured) += n;
            if (it.flags & ot::frame::kBlended) {
                blended += n;
                blendedOpaque += opaque ? n : 0;
            }
            if (!(it.flags & ot::frame::kDepthTest)) {
                overlays += n;
                overlaysOpaque += opaque ? n : 0;
            }
            (void)blendedTris;
        }
        std::printf(
            "{\"items\":%zu,\"triangles\":%d,\"blended\":%d,\"blended_but_opaque\":%d,\"overlay\":%d,"
            "\"overlay_opaque\":%d,\"textured\":%d,\"single_colour_textured\":%d,\"pictures\":%zu}\n",
            r.items.size(), tris, blended, blendedOpaque, overlays, overlaysOpaque, textured, flatTextured,
            r.textures.size());
    }

private:
    static constexpr int kStride = 30;
    struct Run {
        bool blended;
        int texture;
        bool overlay;
        GLint first;
        GLsizei count;
        GLenum cull;  // 0: none
    };
    struct Span {
        int item;
        bool blended;
        int texture;
        bool overlay;
        GLint first;
        GLsizei count;
    };
    struct GuiBuffers {
        GLuint vao = 0, vbo = 0, ebo = 0;
    };

    static constexpr const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aUvRect;
layout(location = 8) in float aLayer;
uniform mat4 uViewProj;
out vec2 vUv;
flat out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vUv = aUvRect.xy + vec2(aUv.x, 1.0 - aUv.y) * aUvRect.zw;
    vColor = aColor;
    gl_Position = uViewProj * model * vec4(aPos, 1.0);
    if (aLayer < 1.5) gl_Position.z = aLayer * gl_Position.w;
}
)";
    static constexpr const char* kFlatFs = R"(#version 330 core
flat in vec4 vColor;
layout(location = 0) out vec4 o;
void main() { o = vColor; }
)";
    static constexpr const char* kTexFs = R"(#version 330 core
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 o;
void main() { o = texture(uTex, vUv) * vColor; }
)";
    static constexpr const char* kGuiVs = R"(#version 330 core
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
    static constexpr const char* kGuiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 o;
void main() { o = vColor * texture(uTex, vUv); }
)";

    // +1 or -1: the mesh is closed and wound one way throughout, with that sign of volume; 0:
    // not closed. Edges are matched by their ends' positions to 1e-4 (a seam repeats a
    // position with other texture coordinates); triangles with two ends at one place (a
    // sphere's poles) have no area and are left out.
    static int closedSign(const ot::frame::Mesh& m) {
        using P = std::array<long, 3>;
        auto at = [&](std::uint32_t i) {
            const float* v = &m.vertices[static_cast<size_t>(i) * 5];
            return P{std::lround(v[0] * 1e4f), std::lround(v[1] * 1e4f), std::lround(v[2] * 1e4f)};
        };
        std::vector<std::pair<P, P>> edges;
        double volume = 0;
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const P p[3] = {at(m.indices[t]), at(m.indices[t + 1]), at(m.indices[t + 2])};
            if (p[0] == p[1] || p[1] == p[2] || p[2] == p[0]) continue;
            for (int k = 0; k < 3; ++k) edges.push_back({p[k], p[(k + 1) % 3]});
            const double a[3] = {double(p[0][0]), double(p[0][1]), double(p[0][2])};
            const double b[3] = {double(p[1][0]), double(p[1][1]), double(p[1][2])};
            const double c[3] = {double(p[2][0]), double(p[2][1]), double(p[2][2])};
            volume += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                      a[2] * (b[0] * c[1] - b[1] * c[0]);
        }
        if (edges.empty()) return 0;
        auto sorted = edges;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return 0;  // an edge run twice one way
        for (const auto& e : edges)
            if (!std::binary_search(sorted.begin(), sorted.end(), std::make_pair(e.second, e.first))) return 0;
        return volume > 0 ? 1 : volume < 0 ? -1 : 0;
    }

    static GLuint link(const char* vs, const char* fs, std::string& error) {
        auto compile = [&](GLenum kind, const char* src) {
            GLuint s = glCreateShader(kind);
            glShaderSource(s, 1, &src, nullptr);
            glCompileShader(s);
            GLint ok = 0;
            glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
            if (!ok) {
                char log[1024] = {};
                glGetShaderInfoLog(s, sizeof log, nullptr, log);
                error = log;
                return 0u;
            }
            return s;
        };
        const GLuint v = compile(GL_VERTEX_SHADER, vs), f = v ? compile(GL_FRAGMENT_SHADER, fs) : 0;
        if (!f) return 0;
        const GLuint p = glCreateProgram();
        glAttachShader(p, v);
        glAttachShader(p, f);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            error = "limit shaders do not link";
            return 0;
        }
        return p;
    }

    const ot::frame::Record* rec_ = nullptr;
    GLuint flat_ = 0, tex_ = 0, gui_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
    std::vector<GLuint> textures_;
    std::vector<std::vector<float>> flatColour_;
    std::vector<Run> runs_;
    std::vector<int> closedSign_;
    std::vector<Span> spans_;
    std::vector<GuiBuffers> gui;
    Stats stats_;
};

}  // namespace limit
