// Immediate-mode GUI for components, over Dear ImGui. Rectangles in pixels with the
// origin at the top left. It reads the engine's own input model, never SDL, so the window,
// the headless driver and later backends drive it the same way.
#pragma once

#include "Math.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ImGuiContext;
struct ImDrawData;
struct ImDrawList;

namespace ot {

class Input;
class Texture;

// One control drawn in a GUI pass, for the state dump and tests.
struct GuiRecord {
    std::string kind;  // label, button, toggle, slider, textfield
    Rect rect;
    Rect hit;  // where a click or touch reaches it (labels: none)
    std::string picture;  // texture name, or the text shown
    std::string value;  // current value as text
    float textPx = 0;  // height of the capitals of its words on screen, pixels (0: no words)
    // Where its words of text are drawn, whole, before any clip (empty: none; a picture's
    // words are fitted into its rectangle).
    Rect words;
};

// Keyboard and pad moves for the controls of a pass, given by the screen before its controls.
// A text field the focus reaches by keys takes the keyboard at once (Enter, Escape or a focus
// move leaves it; Escape puts back what it held). With a pad it edits in place, arcade
// style, once activated: up and down turn the letter under its cursor, left and right
// (dec, inc) move the cursor, activate keeps the name and back gives the edit up.
struct GuiNav {
    bool prev = false, next = false;  // pressed this frame: the focus moves
    bool dec = false, inc = false;  // held: the focused slider moves toward its left or right end
    bool up = false, down = false;  // held: a field edited in place turns the letter under its cursor
    bool activate = false;  // this frame: the focused button is clicked, a toggle flips, a field is edited
    bool back = false;  // this frame: a field edited in place gives its edit up
    bool pad = false;  // the moves came from a pad
};

class Gui {
public:
    // fontFile: the TrueType font of the GUI's text (empty: the built-in font).
    explicit Gui(const std::string& fontFile = {});
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // Controls (inside a pass).
    void label(Rect r, Texture* picture, bool centred = false);
    // A dark veil over a part of the screen, under the controls drawn after it (alpha 0 to
    // 1). Not a control: nothing is recorded.
    void shade(Rect r, float alpha);
    bool button(Rect r, Texture* picture);
    // Picture buttons from here on take clicks, touches and keys as ever but draw nothing,
    // until set back or the pass ends (a recorded run's taps land where its driver saw
    // them, unseen by whoever watches it).
    void setUnseen(bool on) { unseen_ = on; }
    // wordHeight: the height its word picture is drawn at (0: the toggle's own height).
    bool toggle(Rect r, bool value, Texture* picture, float wordHeight = 0);
    bool toggle(Rect r, bool value, std::string_view text);
    // The left end may hold the larger value. navStep: how far one key step moves it
    // (0: a twentieth of the range).
    float horizontalSlider(Rect r, float value, float leftValue, float rightValue, float navStep = 0);
    // The same upright: the top end holds topValue. grabShare: the grab's share of the
    // length (a scroll bar's grab is as long as the part in view), 0 for a square grab.
    float verticalSlider(Rect r, float value, float topValue, float bottomValue, float navStep = 0,
                         float grabShare = 0);
    // Words given at run time (names from a board): drawn as plain text, never read as a
    // format or markup. large: the GUI's large font.
    void text(Rect r, std::string_view words, bool centred = false, bool large = false);
    // A dark card behind a group of controls, so they read over any background (not a control).
    void backdrop(Rect r);
    // A button with words instead of a picture.
    bool textButton(Rect r, std::string_view words);
    std::string textField(Rect r, const std::string& text, int maxLength);
    // The same, editing text in place (no copy per pass); true when it changed. A focusable
    // control (see GuiNav).
    bool editText(Rect r, std::string& text, int maxLength);
    // A text field has the keyboard or the pad (keys type there, a pad turns its letters):
    // Escape or the pad's B belong to the field, not to the screen.
    bool typing() const;
    // ... and it is a pad's edit in place (the screen may say how it goes).
    bool editingInPlace() const { return padEdit_.field >= 0; }
    // ... and the keyboard was taken by a touch: a phone's own keyboard is wanted on screen.
    bool wantsScreenKeyboard() const { return typingIn_ >= 0 && typingByTouch_; }

    // A text field typed into from outside the GUI: a browser's own text box, the only way
    // to bring a phone's keyboard up there. fieldAt gives the text field of the last pass
    // under a point (pixels from the bottom left, as the pointer), nullptr where none is;
    // beginOutsideEdit makes it the edited one (its text then follows outsideText from the
    // next pass on) and endOutsideEdit leaves it, keeping the text or putting back what it
    // held. The edit ends too when the field is no longer drawn.
    struct TextSpot {
        Rect r;  // from the top left
        int index = -1;  // its focus index
        std::string text;
        int maxLength = 0;
    };
    const TextSpot* fieldAt(Vec2 pointer) const;
    bool beginOutsideEdit(Vec2 pointer);
    void outsideText(std::string_view text);
    void endOutsideEdit(bool keep);
    bool editedFromOutside() const { return outside_.field >= 0; }
    // What a pad turns a letter through, in order (a small letter turns on from its capital,
    // any other character and the slot after the text from the space).
    static constexpr std::string_view kPadLetters = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_!?";
    // A control changed its value in this pass.
    bool changed() const { return changed_; }
    // The engine clears the flag before each component's pass, so one component's
    // change is not seen by the next.
    void resetChanged() { changed_ = false; }
    // Focus for keys and pads: the controls that take input, counted in pass order from 0.
    // The first move of a pass without focus puts it on firstFocus and does nothing else
    // (firstFocus < 0: keys never take the focus; the screen sets it).
    void navigate(const GuiNav& nav, int firstFocus = 0);
    int focus() const { return focus_; }
    void setFocus(int index) { focus_ = index; }
    int focusableCount() const { return lastFocusable_; }  // in the last finished pass
    // A pointer (bottom-left pixels) over a control of the last pass: a press there is the GUI's.
    bool pointsAtControl(Vec2 pointer) const;
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    // Screen density in dots per inch. The GUI's own sizes (font, tick boxes, slider grabs)
    // grow with it, so their millimetres stay; they never shrink below the 96-DPI sizes.
    float dpi() const { return dpi_; }
    float scale() const { return scale_; }
    // A length in millimetres as screen pixels at this density.
    float mm(float millimetres) const { return millimetres * dpi_ / 25.4f; }
    // The short side of a control a finger uses: 9 mm, and never less than the host's floor
    // (a page's 48 CSS pixels).
    static constexpr float kFingerMm = 9.0f;
    float fingerPx() const { return std::max(mm(kFingerMm), fingerFloor_); }
    void setFingerFloor(float px) { fingerFloor_ = std::isfinite(px) && px > 0 ? px : 0; }
    // Capital height of the GUI font on screen, pixels.
    float textCapPx() const;
    // Width of text as a text toggle draws it, and the size of a toggle's tick box.
    float textWidth(std::string_view text) const;
    // Height of words as text() draws them into a rectangle this wide (wrapped where long).
    float textHeight(std::string_view words, float width, bool large = false) const;
    // A tick box grows with a finger's row, to 60 % of it.
    float tickBoxSize(float height) const {
        return std::min(height, std::max(24.0f * scale_, std::min(height, fingerPx()) * 0.6f));
    }
    // Capital height of the words of a picture drawn into a rectangle (0 without words).
    static float pictureCapPx(const Texture* t, Rect r);

    // Engine side. A screen that changes size or turns under a finger ends what the finger
    // was doing: a dragged slider stays at its value, and nothing is clicked.
    void setScreenSize(int w, int h) {
        if ((w != width_ || h != height_) && pointerDown_) takePress();
        width_ = w;
        height_ = h;
    }
    // The press now down leaves the controls alone from the next pass on, as if let go
    // away from them (a screen's swipe that scrolls, a resize): it clicks nothing.
    void takePress() { pressHeldBack_ = true; }
    // A bad value (zero, negative, not a number) means 96.
    void setDpi(float dpi);
    // Where controls a finger uses may go (pixels from the top left): the screen less its
    // notches and rounded corners and less the system's gesture strips. The whole screen
    // unless the host knows better; kept inside the screen.
    void setSafeArea(Rect r) { safe_ = r; }
    Rect safeArea() const;
    // A screen just shown ignores taps and clicks for a moment, so a quick second tap meant
    // for the screen before lands on nothing: a press that begins within these seconds
    // (real time) presses no control, here or among the 3D buttons, until it is let go.
    static constexpr float kTapGuard = 0.3f;
    void holdTaps(float seconds = kTapGuard) { tapHold_ = std::max(tapHold_, seconds); }
    // A press beginning now would be held back.
    bool tapsHeld() const { return tapHold_ > 0; }
    // The press now down began while taps were held back.
    bool pressHeldBack() const { return pressHeldBack_; }
    // A picture shown over everything, on a darkened screen, while set (the desktop's
    // rotate hint). Not a control: nothing is recorded.
    void setNotice(Texture* picture) { notice_ = picture; }
    Texture* notice() const { return notice_; }
    void beginPass(const Input& input, float dt);
    void endPass();
    ImDrawData* drawData();  // for the renderer, after endPass
    // The controls of the latest pass (beginPass starts a fresh list).
    const std::vector<GuiRecord>& records() const { return records_; }
    void clearRecords();
    // How a texture becomes an ImGui texture id. Without a hook the id is the Texture*
    // itself (the GL backend resolves it); the font atlas is fontTexture().
    void (*textureId)(Texture*, void** out) = nullptr;
    Texture* fontTexture() const;
    // Builds the font atlas for the current density now rather than at the next pass. A host
    // may call it on a thread of its own while nothing else uses the GUI.
    void prepareFonts();
    bool active() const { return inPass_; }
    // Why the font file was not used (empty when it was, or when none was given).
    const std::string& fontMessage() const { return fontMessage_; }

private:
    void* texId(Texture* t);
    void record(const char* kind, Rect r, std::string_view picture, std::string_view value, float textPx = 0);
    void record(const char* kind, Rect r, Rect hit, std::string_view picture, std::string_view value, float textPx = 0);
    void use() const;
    void drawPicture(Texture* t, Rect r, bool centred);
    // Returns the capital height; drawn: where the words land, unclipped.
    float drawWords(Rect r, std::string_view words, bool centred, bool large, Rect* drawn = nullptr);
    bool buttonFrame(Rect r, Rect& hit, bool& focused);
    Rect fitPicture(Texture* t, Rect r, bool centred);
    // Where rectangles of controls overlap, the control drawn on top keeps the overlap and
    // the one under it gives it up, so one touch reaches one control; the drawing keeps the
    // full rectangles.
    Rect separate(Rect basis);
    bool focusNext();  // this control has the keyboard focus (counts the control)
    void drawFocus(Rect r);
    void dragSlider(float& v, float t, float start, float span, float lo, float hi);
    bool editInPlace(Rect r, std::string& text, int maxLength);
    void stepSlider(float& v, float span, float navStep, float lo, float hi);
    void drawSliderFrame(ImDrawList* dl, Rect r, bool active, bool lit);
    bool tickBox(Rect box, Rect hit, bool& v);
    void setFontFor(float height);
    void buildFonts();
    void ensureFonts() const;  // the first atlas, for a caller before the first pass
    std::unique_ptr<Texture> font_;
    std::vector<GuiRecord> spare_;  // records kept for reuse, so a pass allocates nothing
    std::vector<char> textBuf_;
    int textMax_ = 0;
    bool releasePending_ = false;
    float tapHold_ = 0;
    bool pressHeldBack_ = false;
    bool pointerDown_ = false;  // as of the last pass
    void* fonts_[2] = {nullptr, nullptr};
    std::vector<unsigned char> fontData_;  // the atlas reads it while building
    std::string fontMessage_;
    ImGuiContext* ctx_ = nullptr;
    int width_ = 1280, height_ = 720;
    Rect safe_{0, 0, 0, 0};  // empty: the whole screen
    float dpi_ = 96, scale_ = 1;
    float fingerFloor_ = 0;
    float fontScale_ = 0;  // the scale the font atlas was built for
    Texture* notice_ = nullptr;
    bool changed_ = false;
    bool inPass_ = false;
    int idCounter_ = 0;
    std::vector<GuiRecord> records_;
    std::vector<Rect> basis_, prevBasis_;  // the interactive rectangles of this and the last pass
    bool hadFrame_ = false;
    int focus_ = -1, focusIndex_ = 0, lastFocusable_ = 0;
    bool focusMoved_ = false;  // keys or a pad moved the focus in this pass
    bool unseen_ = false;
    int typingIn_ = -1;  // the text field being typed into (its focus index), -1 none
    bool typingByTouch_ = false;  // ... its keyboard taken by a touch
    bool touchPointer_ = false;  // the pointer of this pass is a finger
    std::vector<TextSpot> spots_, spotsNext_;  // the text fields of the last pass, of this one
    struct OutsideEdit {
        int field = -1;  // its focus index, -1 none
        std::string text, before;
        bool seen = false;  // drawn in this pass
    } outside_;
    bool drawOutsideEdit(Rect r, std::string& text, int maxLength);
    bool typingSeen_ = false;  // ... drawn in this pass
    // A text field a pad edits in place: its focus index (-1 none), letters and cursor.
    struct PadEdit {
        int field = -1;
        std::u32string letters;
        size_t cursor = 0;
        bool seen = false;  // drawn in this pass
    } padEdit_;
    bool letterHeld_ = false;
    float letterWait_ = 0;
    int letterStep_ = 0;  // this pass: +1 up, -1 down
    GuiNav nav_;
    bool decFire_ = false, incFire_ = false, stepFirst_ = false, stepHeld_ = false;
    float stepWait_ = 0, dt_ = 1.0f / 60.0f;
};

}  // namespace ot
