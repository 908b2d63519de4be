// A fingerprint of the picture a refresh would draw: everything the GL renderer reads from
// the scene and the GUI (the drawn objects' places, meshes, colours, pictures and their
// versions, the camera, the clear colour, the GUI's draw lists) and the drawable's size.
// Two refreshes with the same key draw the same pixels. A new input of the renderer
// belongs here too.
#pragma once

#include <cstdint>

namespace ot {

class Scene;
class Gui;

std::uint64_t pictureKey(Scene& scene, Gui* gui, int width, int height);

}  // namespace ot
