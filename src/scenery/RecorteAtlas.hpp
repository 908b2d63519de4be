// Shows one cut of a sheet of pictures on each of its nodes: several looks share one
// picture, so the renderer draws them together. Cells are counted on a grid of
// `colunas` × `linhas`; a cut is (column, row, width, height) in cells, row 0 at the top.
#pragma once

#include "platform/Component.hpp"

#include <vector>

class RecorteAtlas : public ot::ComponentT<RecorteAtlas> {
public:
    static constexpr const char* kType = "RecorteAtlas";

    std::vector<ot::Node*> nos;
    ot::Vec4 recorte{0, 0, 1, 1};
    float colunas = 1, linhas = 1;

    template <class V> void fields(V& v) {
        v("nos", nos);
        v("recorte", recorte);
        v("colunas", colunas);
        v("linhas", linhas);
    }

    // The texture rectangle (u, v, width, height) of a cut on a grid.
    static ot::Vec4 uv(ot::Vec4 cut, float colunas, float linhas);

    void start() override;
};
