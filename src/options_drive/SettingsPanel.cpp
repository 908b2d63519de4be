/*
 * Works out the rectangles of the settings controls from the screen size alone; nothing is kept
 * between calls. settingsPanelLayout() places them all but gives the two language toggles widths
 * that overlap. separateLanguageToggles() then trims those two in place, so it runs second and
 * takes the same screen width.
 */
#include "options_drive/SettingsPanel.hpp"

#include <algorithm>

SettingsPanelLayout settingsPanelLayout(int screenWidth, int screenHeight) {
    // Float steps in the written order, so the pixels match on every platform.
    const float w = static_cast<float>(screenWidth / 2);
    const float h = static_cast<float>(screenHeight / 2);
    const float labelW = 0.25f * w + 0.125f * w;
    const float sliderX = 0.125f * w;
    const float sliderW = (0.125f * w + (0.5f * w + 0.25f * w)) - 0.125f * w;
    const float toggleW = 0.5f * w + 0.25f * w;

    SettingsPanelLayout L;
    L.musicLabel = {w / 12.0f, h - h / 6.0f - h / 6.0f - h / 10.0f, labelW, 50};
    L.musicSlider = {sliderX, h - h / 6.0f - h / 6.0f, sliderW, 40};
    L.soundLabel = {w / 12.0f, h - h / 6.0f - h / 10.0f, labelW, 50};
    L.soundSlider = {sliderX, h - h / 6.0f, sliderW, 40};
    L.curvesLabel = {0.25f * w + 0.125f * w, h - 0.125f * h, 0.25f * w, 50};
    L.curvesSlider = {sliderX, h, sliderW, 40};
    L.autoCurves = {w - 0.0625f * w, h - 0.03125f * h, 120, 30};
    L.english = {w + 0.0625f * w, h - 0.25f * h - 0.125f * h, toggleW, 50};
    L.portugues = {w + 0.5f * w, h - 0.25f * h - 0.125f * h, toggleW, 50};
    L.inertiaLabel = {w / 12.0f, h + 0.0625f * h, labelW, 36};
    L.inertiaSlider = {sliderX, h + h / 6.0f, sliderW, 40};
    L.steeringLabel = {w / 12.0f, h / 13.0f + (h + h / 6.0f), labelW, 50};
    L.steeringSlider = {sliderX, h / 6.0f + (h + h / 6.0f), sliderW, 40};
    return L;
}

void separateLanguageToggles(SettingsPanelLayout& L, int screenWidth) {
    constexpr float kGap = 12;  // between the English word and the Portuguese tick box
    constexpr float kEdge = 8;  // kept free at the right edge of the screen
    const float right = static_cast<float>(screenWidth) - kEdge;
    // Only the widths shrink; the left edges stay. At 1280 wide the Portuguese toggle starts at
    // 960 and goes from 480 to 312, the English one starts at 680 and goes from 480 to 268. The
    // floor of 1 keeps a width positive on a very narrow screen.
    L.portugues.w = std::max(std::min(L.portugues.w, right - L.portugues.x), 1.0f);
    L.english.w = std::max(std::min(L.english.w, L.portugues.x - kGap - L.english.x), 1.0f);
}
