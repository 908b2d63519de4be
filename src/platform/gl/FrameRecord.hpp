// A rendered frame written down, for a program of another kind to draw the same picture
// from (the benchmarks' limit program). Plain data, no engine types.
//
//   "OTFR" version width height clear[4]
//   textures:  count, then per texture w h rgba[w*h*4]
//   meshes:    6, then per mesh nv vertices[nv]{x y z u v} ni indices[ni] (u32)
//   scene:     viewProj[16] count, then per item mesh texture(-1 none) flags model[16] color[4]
//              uv[4] (offset and size of the picture across the mesh) depth
//   gui:       proj[16] count, then per list nv vertices[nv]{x y u v rgba8} ni indices[ni] (u32)
//              ncmd, then per command texture scissor[4] (GL: x y w h) offset count
// Numbers are 32 bits, in the machine's byte order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ot::frame {

enum ItemFlags : std::uint32_t { kBlended = 1, kDepthTest = 2 };

struct Texture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
};
struct Mesh {
    std::vector<float> vertices;  // x y z u v
    std::vector<std::uint32_t> indices;
};
struct Item {
    int mesh = 0, texture = -1;
    std::uint32_t flags = 0;
    float model[16];
    float color[4];
    float uv[4];
    float depth;  // along the view direction
};
struct GuiVertex {
    float x, y, u, v;
    std::uint32_t rgba;
};
struct GuiCommand {
    int texture;
    int scissor[4];
    std::uint32_t offset, count;
};
struct GuiList {
    std::vector<GuiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<GuiCommand> commands;
};
struct Record {
    int width = 0, height = 0;
    float clear[4] = {};
    std::vector<Texture> textures;
    std::vector<Mesh> meshes;
    float viewProj[16] = {};
    std::vector<Item> items;
    float guiProj[16] = {};
    std::vector<GuiList> gui;
};

class Writer {
public:
    explicit Writer(std::vector<unsigned char>& out) : out_(out) {}
    template <class T> void put(const T& v) { putBytes(&v, sizeof v); }
    void putBytes(const void* p, size_t n) {
        if (n == 0) return;
        const size_t at = out_.size();
        out_.resize(at + n);
        std::memcpy(out_.data() + at, p, n);
    }

private:
    std::vector<unsigned char>& out_;
};

// False on a short or foreign file.
inline bool read(const std::vector<unsigned char>& in, Record& r) {
    size_t at = 0;
    auto get = [&](void* p, size_t n) {
        if (at + n > in.size()) return false;
        if (n == 0) return true;  // an empty list's data() may be null: memcpy forbids it
        std::memcpy(p, in.data() + at, n);
        at += n;
        return true;
    };
    auto i32 = [&](int& v) { return get(&v, 4); };
    char magic[4];
    std::uint32_t version = 0;
    if (!get(magic, 4) || std::memcmp(magic, "OTFR", 4) != 0 || !get(&version, 4) || version != 2) return false;
    if (!i32(r.width) || !i32(r.height) || !get(r.clear, 16)) return false;
    int n = 0;
    if (!i32(n) || n < 0) return false;
    r.textures.resize(static_cast<size_t>(n));
    for (Texture& t : r.textures) {
        if (!i32(t.w) || !i32(t.h) || t.w < 0 || t.h < 0) return false;
        t.rgba.resize(static_cast<size_t>(t.w) * t.h * 4);
        if (!get(t.rgba.data(), t.rgba.size())) return false;
    }
    if (!i32(n) || n < 0) return false;
    r.meshes.resize(static_cast<size_t>(n));
    for (Mesh& m : r.meshes) {
        int nv = 0, ni = 0;
        if (!i32(nv) || nv < 0) return false;
        m.vertices.resize(static_cast<size_t>(nv) * 5);
        if (!get(m.vertices.data(), m.vertices.size() * 4) || !i32(ni) || ni < 0) return false;
        m.indices.resize(static_cast<size_t>(ni));
        if (!get(m.indices.data(), m.indices.size() * 4)) return false;
    }
    if (!get(r.viewProj, 64) || !i32(n) || n < 0) return false;
    r.items.resize(static_cast<size_t>(n));
    for (Item& it : r.items)
        if (!i32(it.mesh) || !i32(it.texture) || !get(&it.flags, 4) || !get(it.model, 64) || !get(it.color, 16) ||
            !get(it.uv, 16) || !get(&it.depth, 4))
            return false;
    if (!get(r.guiProj, 64) || !i32(n) || n < 0) return false;
    r.gui.resize(static_cast<size_t>(n));
    for (GuiList& l : r.gui) {
        int nv = 0, ni = 0, nc = 0;
        if (!i32(nv) || nv < 0) return false;
        l.vertices.resize(static_cast<size_t>(nv));
        if (!get(l.vertices.data(), l.vertices.size() * sizeof(GuiVertex)) || !i32(ni) || ni < 0) return false;
        l.indices.resize(static_cast<size_t>(ni));
        if (!get(l.indices.data(), l.indices.size() * 4) || !i32(nc) || nc < 0) return false;
        l.commands.resize(static_cast<size_t>(nc));
        for (GuiCommand& c : l.commands)
            if (!i32(c.texture) || !get(c.scissor, 16) || !get(&c.offset, 4) || !get(&c.count, 4)) return false;
    }
    return at == in.size();
}

}  // namespace ot::frame
