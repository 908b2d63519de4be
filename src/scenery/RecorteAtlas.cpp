/*
 * Works the cut out once, at start, for every node's renderer.
 */
#include "scenery/RecorteAtlas.hpp"

#include "platform/Verbs.hpp"

OT_COMPONENT(RecorteAtlas)

ot::Vec4 RecorteAtlas::uv(ot::Vec4 cut, float colunas, float linhas) {
    // On a 4 by 2 grid, cut (1, 1, 2, 1) gives (0.25, 0.5, 0.5, 0.5).
    const float cw = colunas > 0 ? 1.0f / colunas : 1.0f, ch = linhas > 0 ? 1.0f / linhas : 1.0f;
    return {cut.x * cw, cut.y * ch, cut.z * cw, cut.w * ch};
}

void RecorteAtlas::start() {
    const ot::Vec4 r = uv(recorte, colunas, linhas);
    for (ot::Node* n : nos)
        if (ot::Renderer* rr = ot::rendererOf(n)) rr->uvRect = r;
}
