/*
 * Sets the volume each frame, held within 0 to 1 whatever the share.
 */
#include "scenery/VolumeMusica.hpp"

#include "state/GameControles.hpp"

#include <algorithm>

OT_COMPONENT(VolumeMusica)

void VolumeMusica::update() {
    if (object().audio) object().audio->volume = std::clamp(GameControles::musicVol * parte, 0.0f, 1.0f);
}
