// The immediate-mode GUI over Dear ImGui 1.86. Each Gui owns its own ImGui context, so
// several engines can live in one process. Input comes from the engine's Input model.
#include "Gui.hpp"

#include "Assets.hpp"
#include "FontFile.hpp"
#include "Input.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ot {

namespace {

constexpr float kSmallFont = 16.0f, kLargeFont = 32.0f;
constexpr float kGrowDpi = 100.0f;  // the small font's capitals (10.3 px) measure 2.5 mm a little below it
constexpr float kMaxFont = 96.0f;  // capitals of 2.5 mm up to about 630 DPI

bool validRect(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h) && r.w >= 1 && r.h >= 1;
}

// Characters (not bytes) in UTF-8 text.
int utf8Length(const char* s, int bytes) {
    int n = 0;
    for (int i = 0; i < bytes; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// Cuts the text in the field's buffer back to its maximum number of characters.
int limitLength(ImGuiInputTextCallbackData* d) {
    const int max = *static_cast<int*>(d->UserData);
    int chars = 0;
    for (int i = 0; i < d->BufTextLen; ++i) {
        if ((static_cast<unsigned char>(d->Buf[i]) & 0xC0) != 0x80) {
            if (chars == max) {
                d->DeleteChars(i, d->BufTextLen - i);
                break;
            }
            ++chars;
        }
    }
    return 0;
}

struct KeyBinding {
    ImGuiKey imgui;
    Key key;
};
constexpr KeyBinding kKeys[] = {
    {ImGuiKey_Tab, Key::Tab},     {ImGuiKey_LeftArrow, Key::Left}, {ImGuiKey_RightArrow, Key::Right},
    {ImGuiKey_UpArrow, Key::Up},  {ImGuiKey_DownArrow, Key::Down}, {ImGuiKey_Home, Key::Home},
    {ImGuiKey_End, Key::End},     {ImGuiKey_Delete, Key::Delete},  {ImGuiKey_Backspace, Key::Backspace},
    {ImGuiKey_Space, Key::Space}, {ImGuiKey_Enter, Key::Return},   {ImGuiKey_Escape, Key::Escape},
};

}  // namespace

Gui::Gui(const std::string& fontFile) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ctx_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "ot";
    for (const KeyBinding& k : kKeys) io.KeyMap[k.imgui] = static_cast<int>(k.key);
    // The game's own font from its data; without it (or with a broken file) the GUI
    // library's built-in font, and one message.
    std::vector<unsigned char> ttf;
    if (!fontFile.empty() && loadFontFile(fontFile, ttf, fontMessage_)) fontData_ = std::move(ttf);
    else if (!fontFile.empty()) fontMessage_ += ": the GUI uses its built-in font";
    font_ = std::make_unique<Texture>();
    font_->name = "gui_font";
    // The atlas is built at the first pass, for the screen's density by then: building it
    // here cost a few ms before a window could open, and again once a dense screen was seen.
    ImGui::SetCurrentContext(previous);
}

void Gui::ensureFonts() const {
    if (fontScale_ != 0) return;
    use();
    const_cast<Gui*>(this)->buildFonts();
}

void Gui::prepareFonts() {
    use();
    buildFonts();
}

Texture* Gui::fontTexture() const {
    ensureFonts();
    return font_.get();
}

// The font atlas and the style for the current density. Called outside a pass.
void Gui::buildFonts() {
    if (fontScale_ == scale_) return;
    fontScale_ = scale_;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    fonts_[0] = fonts_[1] = nullptr;
    if (!fontData_.empty()) {
        ImFontConfig cfg;
        cfg.OversampleH = 1;
        cfg.PixelSnapH = true;
        cfg.FontDataOwnedByAtlas = false;  // both sizes share the one copy kept here
        static const ImWchar ranges[] = {0x0020, 0x00FF, 0};  // Latin-1: the game's accents
        void* bytes = fontData_.data();
        const int n = static_cast<int>(fontData_.size());
        // Past kMaxFont pixels the atlas would grow by tens of megabytes for screens few
        // players hold; the large font (tall text fields only) stops there first.
        const float small = std::min(std::ceil(kSmallFont * scale_), kMaxFont);
        const float large = std::min(std::round(kLargeFont * scale_), std::max(small, kMaxFont * 0.75f));
        fonts_[0] = io.Fonts->AddFontFromMemoryTTF(bytes, n, small, &cfg, ranges);
        fonts_[1] = io.Fonts->AddFontFromMemoryTTF(bytes, n, large, &cfg, ranges);
    }
    if (!fonts_[0]) {
        ImFontConfig cfg;
        cfg.SizePixels = std::round(13.0f * scale_);
        fonts_[0] = fonts_[1] = io.Fonts->AddFontDefault(&cfg);
    }
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    font_->width = w;
    font_->height = h;
    font_->rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    font_->hasAlpha = true;
    font_->loaded = true;
    ++font_->version;  // the renderer uploads the new atlas
    io.Fonts->SetTexID(static_cast<ImTextureID>(font_.get()));

    ImGuiStyle& st = ImGui::GetStyle();
    st = ImGuiStyle();
    ImGui::StyleColorsDark(&st);
    st.WindowPadding = ImVec2(0, 0);
    st.WindowBorderSize = 0;
    st.FrameRounding = 4;
    st.GrabRounding = 4;
    st.GrabMinSize = 18;
    st.AntiAliasedFill = true;
    // The game's one window has no title bar and no resize grip; the library's own fallback
    // window, begun every pass and never shown, then lays out no collapse button and draws
    // no grip either (a tenth of the pass).
    st.WindowMenuButtonPosition = ImGuiDir_None;
    for (ImGuiCol c : {ImGuiCol_ResizeGrip, ImGuiCol_ResizeGripHovered, ImGuiCol_ResizeGripActive}) st.Colors[c].w = 0;
    st.ScaleAllSizes(scale_);
}

Rect Gui::safeArea() const {
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    if (!(safe_.w > 0 && safe_.h > 0)) return Rect{0, 0, w, h};
    const float x0 = std::clamp(safe_.x, 0.0f, w), y0 = std::clamp(safe_.y, 0.0f, h);
    const float x1 = std::clamp(safe_.x + safe_.w, x0, w), y1 = std::clamp(safe_.y + safe_.h, y0, h);
    // Insets that leave less than half the screen are a host's mistake: the whole screen.
    if (x1 - x0 < w * 0.5f || y1 - y0 < h * 0.5f) return Rect{0, 0, w, h};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

void Gui::setDpi(float dpi) {
    dpi_ = std::isfinite(dpi) && dpi > 0 ? std::min(dpi, 2000.0f) : 96.0f;
    // The sizes of a 96-DPI screen read larger than needed (capitals of 2.7 mm): the GUI
    // grows from there once the density passes the point where they would come under
    // 2.5 mm, and keeps them at that size beyond it.
    scale_ = std::max(1.0f, dpi_ / kGrowDpi);
}

namespace {
float capOf(const ImFont* f) {
    if (!f) return 0;
    const ImFontGlyph* g = f->FindGlyphNoFallback('H');
    return g ? g->Y1 - g->Y0 : f->FontSize * 0.72f;
}

// How words go into a width: the large font only where they fit it on one line, then
// wrapped if still too long; what they cover.
struct WordsFit {
    ImFont* font;
    bool wrap;
    ImVec2 size;
};
WordsFit fitWords(ImFont* small, ImFont* f, const char* b, const char* e, float width) {
    if (f != small && f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, b, e).x > width) f = small;
    const bool wrap = f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, b, e).x > width;
    return {f, wrap, f->CalcTextSizeA(f->FontSize, FLT_MAX, wrap ? width : 0, b, e)};
}
}  // namespace

float Gui::textCapPx() const {
    ensureFonts();
    use();
    return capOf(static_cast<const ImFont*>(fonts_[0]));
}

float Gui::textWidth(std::string_view text) const {
    ensureFonts();
    use();
    const ImFont* f = static_cast<const ImFont*>(fonts_[0]);
    if (!f) return 0;
    return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

float Gui::textHeight(std::string_view words, float width, bool large) const {
    ensureFonts();
    use();
    ImFont* small = static_cast<ImFont*>(fonts_[0]);
    ImFont* f = static_cast<ImFont*>(fonts_[large ? 1 : 0]);
    if (!f || !small) return 0;
    return fitWords(small, f, words.data(), words.data() + words.size(), width).size.y;
}

float Gui::pictureCapPx(const Texture* t, Rect r) {
    if (!t || t->textCap <= 0 || t->width <= 0 || t->height <= 0) return 0;
    const float s = std::min(r.w / static_cast<float>(t->width), r.h / static_cast<float>(t->height));
    return t->textCap * s;
}

Gui::~Gui() {
    if (ctx_) ImGui::DestroyContext(ctx_);
}

void Gui::use() const { ImGui::SetCurrentContext(ctx_); }

void Gui::clearRecords() {
    for (auto& r : records_) spare_.push_back(std::move(r));
    records_.clear();
}

void Gui::record(const char* kind, Rect r, std::string_view picture, std::string_view value, float textPx) {
    record(kind, r, Rect{}, picture, value, textPx);
}

void Gui::record(const char* kind, Rect r, Rect hit, std::string_view picture, std::string_view value, float textPx) {
    if (spare_.empty()) records_.emplace_back();
    else {
        records_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
    GuiRecord& g = records_.back();
    g.kind.assign(kind);
    g.rect = r;
    g.hit = hit;
    g.picture.assign(picture.data(), picture.size());
    g.value.assign(value.data(), value.size());
    g.textPx = textPx;
    g.words = {};
}

void* Gui::texId(Texture* t) {
    if (!t) return nullptr;
    if (textureId) {
        void* out = nullptr;
        textureId(t, &out);
        return out;
    }
    return t;
}

void Gui::beginPass(const Input& input, float dt) {
    if (inPass_) endPass();
    use();
    buildFonts();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(std::max(width_, 1)), static_cast<float>(std::max(height_, 1)));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    const Vec2 p = input.pointerPosition();
    // The engine's pointer counts from the bottom left; ImGui from the top left.
    io.MousePos = ImVec2(p.x, static_cast<float>(height_) - p.y);
    const unsigned flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                           ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav;
    if (!hadFrame_) {
        // ImGui drops a click in the frame that creates the window: run one idle frame first.
        io.MouseDown[0] = false;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("##screen", nullptr, static_cast<ImGuiWindowFlags>(flags));
        ImGui::End();
        ImGui::EndFrame();
        hadFrame_ = true;
    }
    // A press that began while taps were held back stays away from the controls until it
    // is let go.
    if (input.pointerPressed() && tapHold_ > 0) pressHeldBack_ = true;
    if (!input.pointerHeld() && !input.pointerPressed()) pressHeldBack_ = false;
    tapHold_ = std::max(0.0f, tapHold_ - (dt > 0 ? dt : 1.0f / 60.0f));
    // A press and release inside one frame: hold it for this pass, release in the next.
    bool down = input.pointerHeld();
    if (releasePending_) {
        down = false;
        releasePending_ = false;
    } else if (input.pointerPressed() && !input.pointerHeld()) {
        down = true;
        releasePending_ = true;
    }
    if (input.pointerCancelled()) {
        // A cancelled touch lets go somewhere no control is: nothing counts it as a click.
        down = false;
        releasePending_ = false;
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }
    if (pressHeldBack_) {
        // Away from every control: neither a drag nor a click.
        down = false;
        releasePending_ = false;
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }
    pointerDown_ = input.pointerHeld();
    io.MouseDown[0] = down;
    // The keys themselves: Escape's bindings (P, the pad's Start) would leave a field a name
    // with a P is typed into.
    for (const KeyBinding& k : kKeys) io.KeysDown[static_cast<int>(k.key)] = input.physicalKey(k.key);
    io.KeyShift = input.key(Key::LShift) || input.key(Key::RShift);
    io.KeyCtrl = input.key(Key::LCtrl) || input.key(Key::RCtrl);
    io.KeyAlt = input.key(Key::LAlt) || input.key(Key::RAlt);
    if (!input.text().empty()) io.AddInputCharactersUTF8(input.text().c_str());

    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##screen", nullptr, static_cast<ImGuiWindowFlags>(flags));
    clearRecords();
    prevBasis_.swap(basis_);
    basis_.clear();
    changed_ = false;
    idCounter_ = 0;
    focusIndex_ = 0;
    nav_ = GuiNav{};
    decFire_ = incFire_ = stepFirst_ = false;
    focusMoved_ = false;
    unseen_ = false;
    letterStep_ = 0;
    typingSeen_ = padEdit_.seen = outside_.seen = false;
    touchPointer_ = input.lastDevice() == InputDevice::Touch;
    spotsNext_.clear();
    dt_ = io.DeltaTime;
    inPass_ = true;
}

void Gui::endPass() {
    if (!inPass_) return;
    lastFocusable_ = focusIndex_;
    if (focus_ >= lastFocusable_) focus_ = -1;
    // A field not drawn in this pass is no longer edited.
    if (!typingSeen_) typingIn_ = -1;
    if (!padEdit_.seen) padEdit_ = PadEdit{};
    if (!outside_.seen) outside_ = OutsideEdit{};
    spots_.swap(spotsNext_);
    use();
    if (notice_) {
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        dl->AddRectFilled(ImVec2(0, 0), ImVec2(w, h), IM_COL32(0, 0, 0, 215));
        const float side = std::min(w, h) * 0.6f;
        dl->AddImage(static_cast<ImTextureID>(texId(notice_)), ImVec2((w - side) * 0.5f, (h - side) * 0.5f),
                     ImVec2((w + side) * 0.5f, (h + side) * 0.5f));
    }
    ImGui::End();
    ImGui::Render();
    inPass_ = false;
}

ImDrawData* Gui::drawData() {
    use();
    ImDrawData* d = ImGui::GetDrawData();
    return d && d->Valid ? d : nullptr;
}

void Gui::setFontFor(float height) {
    ImGui::PushFont(static_cast<ImFont*>(height < 34 * scale_ ? fonts_[0] : fonts_[1]));
}

// Where a picture lands when fitted into the rectangle with its own proportions.
Rect Gui::fitPicture(Texture* t, Rect r, bool centred) {
    if (!t) return Rect{r.x, r.y, 0, 0};
    if (t->width <= 0 && !t->path.empty()) {
        // Only the size is needed here; the pixels wait for the renderer.
        t->probe();
    }
    float w = r.w, h = r.h;
    if (t->width > 0 && t->height > 0) {
        const float s = std::min(r.w / static_cast<float>(t->width), r.h / static_cast<float>(t->height));
        w = static_cast<float>(t->width) * s;
        h = static_cast<float>(t->height) * s;
    }
    const float x = centred ? r.x + (r.w - w) * 0.5f : r.x;
    const float y = r.y + (r.h - h) * 0.5f;
    return Rect{x, y, w, h};
}

void Gui::drawPicture(Texture* t, Rect r, bool centred) {
    if (!t) return;
    const Rect p = fitPicture(t, r, centred);
    ImGui::GetWindowDrawList()->AddImage(static_cast<ImTextureID>(texId(t)), ImVec2(p.x, p.y),
                                         ImVec2(p.x + p.w, p.y + p.h));
}

void Gui::label(Rect r, Texture* picture, bool centred) {
    float capPx = 0;
    if (inPass_ && validRect(r)) {
        use();
        drawPicture(picture, r, centred);
        capPx = pictureCapPx(picture, r);
    }
    record("label", r, picture ? std::string_view(picture->name) : std::string_view(), {}, capPx);
}

void Gui::shade(Rect r, float alpha) {
    if (!inPass_ || !validRect(r)) return;
    use();
    const int a = static_cast<int>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), IM_COL32(4, 6, 14, a));
}

// [SECTION] Hit areas and keyboard focus

namespace {
bool overlaps(const Rect& a, const Rect& b) {
    return std::min(a.x + a.w, b.x + b.w) > std::max(a.x, b.x) && std::min(a.y + a.h, b.y + b.h) > std::max(a.y, b.y);
}
bool inside(const Rect& r, float x, float y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }
Rect unite(const Rect& a, const Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return Rect{x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}
// Key repeat of a held slider key: a step at once, then steadily after a pause.
constexpr float kRepeatDelay = 0.35f, kRepeatEvery = 0.06f;
constexpr float kLetterEvery = 0.11f;  // a held pad turning a field's letter: slow enough to stop on one
const ImU32 kFocusColour = IM_COL32(255, 214, 64, 255);
}  // namespace

Rect Gui::separate(Rect basis) {
    float x0 = basis.x, y0 = basis.y, x1 = basis.x + basis.w, y1 = basis.y + basis.h;
    // A control drawn later lies on top: it keeps the overlap, and the one under it gives it
    // up, cut back along the overlap's thinner side (stacked controls then meet at an edge).
    auto under = [&](const Rect& o) {
        if (o == basis || !overlaps(basis, o)) return;
        const float ox = std::min(basis.x + basis.w, o.x + o.w) - std::max(basis.x, o.x);
        const float oy = std::min(basis.y + basis.h, o.y + o.h) - std::max(basis.y, o.y);
        if (oy <= ox) {
            if (basis.y + basis.h * 0.5f <= o.y + o.h * 0.5f) y1 = std::min(y1, o.y);
            else y0 = std::max(y0, o.y + o.h);
        } else {
            if (basis.x + basis.w * 0.5f <= o.x + o.w * 0.5f) x1 = std::min(x1, o.x);
            else x0 = std::max(x0, o.x + o.w);
        }
    };
    // The controls still to come in this pass are known from the last one.
    const auto self = std::find(prevBasis_.begin(), prevBasis_.end(), basis);
    if (self != prevBasis_.end())
        for (auto it = self + 1; it != prevBasis_.end(); ++it) under(*it);
    basis_.push_back(basis);
    return Rect{x0, y0, std::max(x1 - x0, 1.0f), std::max(y1 - y0, 1.0f)};
}

bool Gui::pointsAtControl(Vec2 pointer) const {
    const float x = pointer.x, y = static_cast<float>(height_) - pointer.y;
    for (const GuiRecord& r : records_)
        if (r.kind != "label" && inside(r.hit, x, y)) return true;
    return false;
}

void Gui::navigate(const GuiNav& nav, int firstFocus) {
    nav_ = nav;
    const bool stepping = nav.dec || nav.inc;
    // Enter in a field typed into is the field's (it leaves it), not a press of the button
    // the keys' focus was left on.
    if (typingIn_ >= 0 && typingIn_ != focus_) nav_.activate = false;
    if (padEdit_.field >= 0 && padEdit_.field == focus_) {
        // A field edited in place holds the pad: no focus moves, the letters turn instead.
        nav_.prev = nav_.next = false;
        const int dir = nav.up ? 1 : nav.down ? -1 : 0;
        if (dir == 0) {
            letterHeld_ = false;
        } else if (!letterHeld_) {
            letterHeld_ = true;
            letterWait_ = kRepeatDelay;
            letterStep_ = dir;
        } else if ((letterWait_ -= dt_) <= 0) {
            letterWait_ = kLetterEvery;
            letterStep_ = dir;
        }
    } else if (focus_ < 0 || focus_ >= lastFocusable_) {
        const bool any = nav.prev || nav.next || nav.activate || (stepping && !stepHeld_);
        if (any && lastFocusable_ > 0 && firstFocus >= 0) {
            focus_ = std::min(firstFocus, lastFocusable_ - 1);
            focusMoved_ = true;
        }
        nav_ = GuiNav{};  // the first key only shows where the focus is
        nav_.pad = nav.pad;
        stepHeld_ = stepping;
        return;
    } else {
        const int n = lastFocusable_, was = focus_;
        if (nav.next) focus_ = (focus_ + 1) % n;
        if (nav.prev) focus_ = (focus_ + n - 1) % n;
        focusMoved_ = focus_ != was;
    }
    if (stepping) {
        bool fire = true;
        if (!stepHeld_) {
            stepFirst_ = true;
            stepWait_ = kRepeatDelay;
        } else if ((stepWait_ -= dt_) <= 0) {
            stepWait_ = kRepeatEvery;
        } else {
            fire = false;
        }
        decFire_ = fire && nav.dec;
        incFire_ = fire && nav.inc;
    }
    stepHeld_ = stepping;
}

bool Gui::focusNext() { return focusIndex_++ == focus_; }

void Gui::drawFocus(Rect r) {
    ImGui::GetWindowDrawList()->AddRect(ImVec2(r.x - 3, r.y - 3), ImVec2(r.x + r.w + 3, r.y + r.h + 3), kFocusColour, 6,
                                        0, 3);
}

// [SECTION] Controls

// What every button shares: its touch area, its focus and its background. It opens the
// button's ID scope, which the caller closes (PopID) once it has drawn what the button shows.
bool Gui::buttonFrame(Rect r, Rect& hit, bool& focused) {
    hit = separate(r);
    focused = focusNext();
    ImGui::PushID(idCounter_++);
    ImGui::SetCursorScreenPos(ImVec2(hit.x, hit.y));
    bool clicked = ImGui::InvisibleButton("b", ImVec2(hit.w, hit.h));
    if (focused && nav_.activate) clicked = true;
    const ImU32 bg = ImGui::GetColorU32(ImGui::IsItemActive()               ? ImGuiCol_ButtonActive
                                        : ImGui::IsItemHovered() || focused ? ImGuiCol_ButtonHovered
                                                                            : ImGuiCol_Button);
    if (!unseen_) ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), bg, 4);
    return clicked;
}

bool Gui::button(Rect r, Texture* picture) {
    bool clicked = false;
    Rect hit = r;
    float capPx = 0;
    if (inPass_ && validRect(r)) {
        use();
        bool focused = false;
        clicked = buttonFrame(r, hit, focused);
        const float pad = std::min(r.w, r.h) * 0.06f;
        const Rect inner{r.x + pad, r.y + pad, r.w - 2 * pad, r.h - 2 * pad};
        if (!unseen_) {
            drawPicture(picture, inner, true);
            capPx = pictureCapPx(picture, inner);
            if (focused) drawFocus(r);
        }
        ImGui::PopID();
    }
    record("button", r, hit, picture && !unseen_ ? std::string_view(picture->name) : std::string_view(),
           clicked ? "1" : "0", capPx);
    return clicked;
}

// Words in a rectangle, upright in its middle: in the large font when asked and when they
// fit its width, else the small one; wrapped onto more lines when they still do not fit.
// Returns the capital height.
float Gui::drawWords(Rect r, std::string_view words, bool centred, bool large, Rect* drawn) {
    ImFont* small = static_cast<ImFont*>(fonts_[0]);
    ImFont* f = static_cast<ImFont*>(fonts_[large ? 1 : 0]);
    if (!f || !small) return 0;
    const char* b = words.data();
    const char* e = words.data() + words.size();
    const WordsFit fit = fitWords(small, f, b, e, r.w);
    f = fit.font;
    const float fs = f->FontSize;
    const bool wrap = fit.wrap;
    const ImVec2 size = fit.size;
    const ImVec4 clip(r.x, r.y, r.x + r.w, r.y + r.h);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float top = r.y + std::max(0.0f, (r.h - size.y) * 0.5f);
    if (drawn) *drawn = {centred ? r.x + std::max(0.0f, (r.w - size.x) * 0.5f) : r.x, top, size.x, size.y};
    if (!wrap) {
        const float x = centred ? r.x + std::max(0.0f, (r.w - size.x) * 0.5f) : r.x;
        dl->AddText(f, fs, ImVec2(x, top), ImGui::GetColorU32(ImGuiCol_Text), b, e, 0, &clip);
    } else {
        // Line by line, so each can be centred.
        const char* line = b;
        float y = top;
        while (line < e) {
            const char* end = f->CalcWordWrapPositionA(1.0f, line, e, r.w);
            if (end == line) end = line + 1;
            const ImVec2 ls = f->CalcTextSizeA(fs, FLT_MAX, 0, line, end);
            const float x = centred ? r.x + std::max(0.0f, (r.w - ls.x) * 0.5f) : r.x;
            dl->AddText(f, fs, ImVec2(x, y), ImGui::GetColorU32(ImGuiCol_Text), line, end, 0, &clip);
            y += fs;
            line = end;
            while (line < e && *line == ' ') ++line;
        }
    }
    return capOf(f);
}

void Gui::backdrop(Rect r) {
    if (!inPass_ || !validRect(r)) return;
    use();
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), IM_COL32(8, 12, 32, 215),
                                              10 * scale_);
}

void Gui::text(Rect r, std::string_view words, bool centred, bool large) {
    float capPx = 0;
    Rect drawn{};
    if (inPass_ && validRect(r)) {
        use();
        capPx = drawWords(r, words, centred, large, &drawn);
    }
    record("label", r, Rect{}, words, {}, capPx);
    records_.back().words = drawn;
}

bool Gui::textButton(Rect r, std::string_view words) {
    bool clicked = false;
    Rect hit = r, drawn{};
    float capPx = 0;
    if (inPass_ && validRect(r)) {
        use();
        bool focused = false;
        clicked = buttonFrame(r, hit, focused);
        capPx = drawWords(r, words, true, false, &drawn);
        if (focused) drawFocus(r);
        ImGui::PopID();
    }
    record("button", r, hit, words, clicked ? "1" : "0", capPx);
    records_.back().words = drawn;
    return clicked;
}

// A toggle's tick box; the click area is the box and its word, nowhere else. Flips v on a
// click, a press of the activate key or of a step key.
bool Gui::tickBox(Rect box, Rect hit, bool& v) {
    const bool focused = focusNext();
    ImGui::SetCursorScreenPos(ImVec2(hit.x, hit.y));
    bool flip = ImGui::InvisibleButton("t", ImVec2(hit.w, hit.h));
    if (focused && (nav_.activate || stepFirst_)) flip = true;
    if (flip) {
        v = !v;
        changed_ = true;
    }
    const bool hot = ImGui::IsItemHovered() || focused;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The whole place a finger reaches it is drawn, the box and its word as one.
    dl->AddRectFilled(ImVec2(hit.x, hit.y), ImVec2(hit.x + hit.w, hit.y + hit.h),
                      IM_COL32(255, 255, 255, hot ? 40 : 22), ImGui::GetStyle().FrameRounding);
    const ImVec2 b0(box.x, box.y), b1(box.x + box.w, box.y + box.h);
    dl->AddRectFilled(b0, b1, ImGui::GetColorU32(hot ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg), 3);
    if (v) {
        const float s = box.w;
        dl->AddLine(ImVec2(b0.x + s * 0.2f, b0.y + s * 0.5f), ImVec2(b0.x + s * 0.42f, b0.y + s * 0.75f),
                    ImGui::GetColorU32(ImGuiCol_CheckMark), s * 0.14f);
        dl->AddLine(ImVec2(b0.x + s * 0.42f, b0.y + s * 0.75f), ImVec2(b0.x + s * 0.82f, b0.y + s * 0.25f),
                    ImGui::GetColorU32(ImGuiCol_CheckMark), s * 0.14f);
    }
    if (focused) drawFocus(hit);
    return flip;
}

namespace {
Rect tickBoxOf(Rect r, float box) { return Rect{r.x, r.y + (r.h - box) * 0.5f, box, box}; }
}  // namespace

bool Gui::toggle(Rect r, bool value, Texture* picture, float wordHeight) {
    bool v = value;
    Rect hit = r;
    float capPx = 0;
    if (inPass_ && validRect(r)) {
        use();
        const Rect box = tickBoxOf(r, tickBoxSize(r.h));
        const float wh = wordHeight > 0 ? std::min(wordHeight, r.h) : r.h;
        const Rect space{r.x + box.w + 4 * scale_, r.y + (r.h - wh) * 0.5f, std::max(r.w - box.w - 4 * scale_, 1.0f),
                         wh};
        const Rect word = fitPicture(picture, space, false);
        capPx = pictureCapPx(picture, space);
        // The click area is as tall as the toggle, whatever the height of its word.
        hit = separate(unite(box, Rect{word.x, r.y, word.w, r.h}));
        ImGui::PushID(idCounter_++);
        tickBox(box, hit, v);
        drawPicture(picture, word, false);
        ImGui::PopID();
    }
    record("toggle", r, hit, picture ? std::string_view(picture->name) : std::string_view(), v ? "true" : "false",
           capPx);
    return v;
}

bool Gui::toggle(Rect r, bool value, std::string_view text) {
    bool v = value;
    Rect hit = r, drawn{};
    float capPx = 0;
    if (inPass_ && validRect(r)) {
        use();
        const Rect box = tickBoxOf(r, tickBoxSize(r.h));
        // A caption beside a tick box: the small font, however tall a finger needs the box;
        // on more lines where one is longer than the room beside the box.
        ImGui::PushFont(static_cast<ImFont*>(fonts_[0]));
        ImFont* f = ImGui::GetFont();
        const float fs = f->FontSize;
        capPx = capOf(f);
        const float gap = 2 * scale_, room = std::max(r.w - box.w - gap, 1.0f);
        const char* const e = text.data() + text.size();
        const char* b = text.data();
        while (b < e && *b == ' ') ++b;  // leading spaces: a gap before every line
        const float lead = f->CalcTextSizeA(fs, FLT_MAX, 0, text.data(), b).x;
        struct Line {
            const char *b, *e;
        };
        Line lines[4];
        int n = 0;
        float wide = 0;
        // Half a pixel of slack: a toggle laid out as wide as its words keeps them on one line.
        const float wrapAt = std::max(room - lead + 0.5f, 1.0f);
        for (const char* line = b; line < e && n < 4; ++n) {
            const char* end = n == 3 ? e : f->CalcWordWrapPositionA(1.0f, line, e, wrapAt);
            if (end <= line) end = e;
            lines[n] = {line, end};
            wide = std::max(wide, f->CalcTextSizeA(fs, FLT_MAX, 0, line, end).x);
            line = end;
            while (line < e && *line == ' ') ++line;
        }
        const float tall = fs * static_cast<float>(std::max(n, 1));
        const Rect word{r.x + box.w + gap + lead, r.y + (r.h - tall) * 0.5f, wide, tall};
        drawn = word;
        // The click area is as tall as the toggle, whatever the height of its words.
        hit = separate(unite(box, Rect{word.x, r.y, std::min(word.w, wrapAt), r.h}));
        ImGui::PushID(idCounter_++);
        tickBox(box, hit, v);
        for (int i = 0; i < n; ++i)
            ImGui::GetWindowDrawList()->AddText(f, fs, ImVec2(word.x, word.y + fs * static_cast<float>(i)),
                                                ImGui::GetColorU32(ImGuiCol_Text), lines[i].b, lines[i].e);
        ImGui::PopFont();
        ImGui::PopID();
    }
    record("toggle", r, hit, text, v ? "true" : "false", capPx);
    records_.back().words = drawn;
    return v;
}

// A slider dragged to the place t along its run (kept within 0 to 1).
void Gui::dragSlider(float& v, float t, float start, float span, float lo, float hi) {
    const float nv = std::clamp(start + std::clamp(t, 0.0f, 1.0f) * span, lo, hi);
    if (nv != v) {
        v = nv;
        changed_ = true;
    }
}

// One key or pad step of a focused slider: its own step, else a twentieth of the range.
void Gui::stepSlider(float& v, float span, float navStep, float lo, float hi) {
    if (!decFire_ && !incFire_) return;
    const float step = (navStep > 0 ? navStep : std::abs(span) / 20.0f) * (span < 0 ? -1.0f : 1.0f);
    const float nv = std::clamp(v + (incFire_ ? step : -step), lo, hi);
    if (nv != v) {
        v = nv;
        changed_ = true;
    }
}

void Gui::drawSliderFrame(ImDrawList* dl, Rect r, bool active, bool lit) {
    dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h),
                      ImGui::GetColorU32(active ? ImGuiCol_FrameBgActive
                                         : lit  ? ImGuiCol_FrameBgHovered
                                                : ImGuiCol_FrameBg),
                      ImGui::GetStyle().FrameRounding);
}

float Gui::horizontalSlider(Rect r, float value, float leftValue, float rightValue, float navStep) {
    const float lo = std::min(leftValue, rightValue), hi = std::max(leftValue, rightValue);
    float v = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
    Rect hit = r;
    if (inPass_ && validRect(r)) {
        use();
        hit = separate(r);
        const bool focused = focusNext();
        ImGui::PushID(idCounter_++);
        ImGui::SetCursorScreenPos(ImVec2(hit.x, hit.y));
        ImGui::InvisibleButton("s", ImVec2(hit.w, hit.h));
        const bool active = ImGui::IsItemActive(), hot = ImGui::IsItemHovered();
        const ImGuiStyle& st = ImGui::GetStyle();
        // Drawn and read as ImGui draws its own slider: the grab's centre runs between the
        // ends of the frame less half a grab and the grab padding.
        const float pad = 2 * scale_, grab = std::min(st.GrabMinSize, r.w - 2 * pad);
        const float run = std::max(r.w - 2 * pad - grab, 1.0f);
        const float span = rightValue - leftValue;
        if (active && ImGui::IsMousePosValid())
            dragSlider(v, (ImGui::GetIO().MousePos.x - (r.x + pad + grab * 0.5f)) / run, leftValue, span, lo, hi);
        if (focused) stepSlider(v, span, navStep, lo, hi);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        drawSliderFrame(dl, r, active, hot || focused);
        const float t = span != 0 ? (v - leftValue) / span : 0.0f;
        const float gx = r.x + pad + t * run;
        dl->AddRectFilled(ImVec2(gx, r.y + pad), ImVec2(gx + grab, r.y + r.h - pad),
                          ImGui::GetColorU32(active ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab),
                          st.GrabRounding);
        if (focused) drawFocus(r);
        ImGui::PopID();
    }
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    record("slider", r, hit, {}, std::string_view(buf, static_cast<size_t>(std::max(n, 0))));
    return v;
}

float Gui::verticalSlider(Rect r, float value, float topValue, float bottomValue, float navStep, float grabShare) {
    const float lo = std::min(topValue, bottomValue), hi = std::max(topValue, bottomValue);
    float v = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
    Rect hit = r;
    if (inPass_ && validRect(r)) {
        use();
        hit = separate(r);
        const bool focused = focusNext();
        ImGui::PushID(idCounter_++);
        ImGui::SetCursorScreenPos(ImVec2(hit.x, hit.y));
        ImGui::InvisibleButton("v", ImVec2(hit.w, hit.h));
        const bool active = ImGui::IsItemActive(), hot = ImGui::IsItemHovered();
        const ImGuiStyle& st = ImGui::GetStyle();
        const float pad = 2 * scale_;
        const float square = std::max(st.GrabMinSize, r.w - 2 * pad);
        const float grab = std::min(std::max(square, grabShare * (r.h - 2 * pad)), r.h - 2 * pad);
        const float run = std::max(r.h - 2 * pad - grab, 1.0f);
        const float span = bottomValue - topValue;
        if (active && ImGui::IsMousePosValid())
            dragSlider(v, (ImGui::GetIO().MousePos.y - (r.y + pad + grab * 0.5f)) / run, topValue, span, lo, hi);
        if (focused) stepSlider(v, span, navStep, lo, hi);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        drawSliderFrame(dl, r, active, hot || focused);
        const float t = span != 0 ? (v - topValue) / span : 0.0f;
        const float gy = r.y + pad + t * run;
        dl->AddRectFilled(ImVec2(r.x + pad, gy), ImVec2(r.x + r.w - pad, gy + grab),
                          ImGui::GetColorU32(active ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab),
                          st.GrabRounding);
        if (focused) drawFocus(r);
        ImGui::PopID();
    }
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    record("slider", r, hit, {}, std::string_view(buf, static_cast<size_t>(std::max(n, 0))));
    return v;
}

bool Gui::typing() const { return typingIn_ >= 0 || padEdit_.field >= 0 || outside_.field >= 0; }

const Gui::TextSpot* Gui::fieldAt(Vec2 pointer) const {
    const float x = pointer.x, y = static_cast<float>(height_) - pointer.y;
    for (const TextSpot& t : spots_)
        if (inside(t.r, x, y)) return &t;
    return nullptr;
}

bool Gui::beginOutsideEdit(Vec2 pointer) {
    const TextSpot* t = fieldAt(pointer);
    if (!t) return false;
    outside_ = OutsideEdit{t->index, t->text, t->text, true};
    // The GUI's own keyboard edit of it (a click that reached it too) gives way.
    padEdit_ = PadEdit{};
    if (typingIn_ >= 0) {
        use();
        ImGui::ClearActiveID();
        typingIn_ = -1;
    }
    return true;
}

void Gui::outsideText(std::string_view text) {
    if (outside_.field >= 0) outside_.text.assign(text.data(), text.size());
}

void Gui::endOutsideEdit(bool keep) {
    if (outside_.field < 0) return;
    if (!keep) outside_.text = outside_.before;
    // The text reaches the field in its next pass, then the edit is over.
    outside_.before = outside_.text;
    outside_.field = -(outside_.field + 2);
}

namespace {

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
        size_t j = i + 1;
        for (; j < s.size() && j <= i + static_cast<size_t>(extra); ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3Fu);
        out += cp;
        i = j;
    }
    return out;
}

std::string encodeUtf8(const std::u32string& s) {
    std::string out;
    for (const char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The letter a pad's step turns c into (+1 onward, -1 back) through the pad's letters.
char32_t turnLetter(char32_t c, int step) {
    const std::string_view letters = Gui::kPadLetters;
    const int n = static_cast<int>(letters.size());
    if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
    const size_t at = c < 0x80 ? letters.find(static_cast<char>(c)) : std::string_view::npos;
    const int i = at == std::string_view::npos ? 0 : static_cast<int>(at);  // the rest as a space
    return static_cast<char32_t>(letters[static_cast<size_t>(((i + step) % n + n) % n)]);
}

}  // namespace

bool Gui::editText(Rect r, std::string& text, int maxLength) {
    if (maxLength < 0) maxLength = 0;
    bool edited = false;
    float capPx = 0;
    std::string shown;
    // The screen put the focus elsewhere meanwhile: the edit is given up.
    if (padEdit_.field >= 0 && padEdit_.field == focusIndex_ && focus_ != focusIndex_) padEdit_ = PadEdit{};
    const bool inPlace = padEdit_.field >= 0 && padEdit_.field == focusIndex_;
    const int spot = focusIndex_;
    const bool outside = outside_.field == focusIndex_ || outside_.field == -(focusIndex_ + 2);
    if (inPass_ && validRect(r) && outside) {
        edited = drawOutsideEdit(r, text, maxLength);
        capPx = capOf(ImGui::GetFont());
        ImGui::PopFont();
        shown = text;
    } else if (inPass_ && validRect(r) && inPlace) {
        edited = editInPlace(r, text, maxLength);
        capPx = capOf(ImGui::GetFont());
        ImGui::PopFont();
        shown = padEdit_.field >= 0 ? encodeUtf8(padEdit_.letters) : text;
    } else if (inPass_ && validRect(r)) {
        use();
        const int index = focusIndex_;
        const bool focused = focusNext();
        // Room for maxLength characters of up to four bytes each.
        const size_t need = std::max(static_cast<size_t>(maxLength) * 4 + 1, text.size() + 1);
        if (textBuf_.size() < need) textBuf_.resize(need);
        std::memcpy(textBuf_.data(), text.c_str(), text.size() + 1);
        textMax_ = maxLength;
        ImGui::PushID(idCounter_++);
        const ImGuiID id = ImGui::GetID("##f");
        const bool wasTyping = ImGui::GetActiveID() == id;
        if (focused && !wasTyping && nav_.activate && nav_.pad) {
            // The pad edits it in place from the next pass on, from its first letter.
            padEdit_ = PadEdit{index, decodeUtf8(text), 0, true};
            letterHeld_ = stepHeld_ = true;  // a direction already held waits for its next press
            letterWait_ = stepWait_ = FLT_MAX;
        } else if (focused && !wasTyping && !nav_.pad && (focusMoved_ || nav_.activate)) {
            // Keys: the field reached takes them at once, its text selected (typing replaces it).
            GImGui->NavActivateInputId = id;
        }
        // The words' own size, as the labels beside it: a name in the large font is cut
        // after a few letters on a phone.
        ImGui::PushFont(static_cast<ImFont*>(fonts_[0]));
        capPx = capOf(ImGui::GetFont());
        const float fs = ImGui::GetFontSize();
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4 * scale_, std::max((r.h - fs) * 0.5f, 0.0f)));
        ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
        ImGui::SetNextItemWidth(r.w);
        if (ImGui::InputText("##f", textBuf_.data(), need, ImGuiInputTextFlags_CallbackEdit, limitLength, &textMax_)) {
            const int len = static_cast<int>(std::strlen(textBuf_.data()));
            if (utf8Length(textBuf_.data(), len) <= maxLength &&
                text.compare(0, std::string::npos, textBuf_.data(), static_cast<size_t>(len)) != 0) {
                text.assign(textBuf_.data(), static_cast<size_t>(len));  // reuses the string's room
                changed_ = true;
                edited = true;
            }
        }
        bool typingNow = ImGui::IsItemActive();
        // The keys moved the focus off it: what was typed stays, the keyboard goes.
        if (typingNow && !focused && focusMoved_) {
            ImGui::ClearActiveID();
            typingNow = false;
        }
        if (typingNow) {
            if (typingIn_ != index) typingByTouch_ = touchPointer_;
            typingIn_ = index;
            typingSeen_ = true;
        } else if (typingIn_ == index) {
            typingIn_ = -1;
        }
        ImGui::PopStyleVar();
        ImGui::PopFont();
        if (focused) drawFocus(r);
        ImGui::PopID();
        shown = text;
    } else {
        shown = text;
    }
    if (inPass_ && validRect(r)) spotsNext_.push_back(TextSpot{r, spot, text, maxLength});
    record("textfield", r, r, {}, shown, capPx);
    return edited;
}

// One pass of a field typed into from outside: the text given so far (cut to the field's
// length) into the field, drawn as a field being typed into with the caret at its end. True
// when it changed the text. Leaves the field's font pushed.
bool Gui::drawOutsideEdit(Rect r, std::string& text, int maxLength) {
    use();
    focusNext();
    ++idCounter_;  // the ids of the controls after it stay as when it is typed into
    const bool ending = outside_.field < -1;
    std::u32string letters = decodeUtf8(ending ? outside_.before : outside_.text);
    if (ending) outside_ = OutsideEdit{};  // this pass hands the text over, the next is the GUI's own
    else outside_.seen = true;
    if (letters.size() > static_cast<size_t>(std::max(maxLength, 0))) letters.resize(static_cast<size_t>(maxLength));
    bool edited = false;
    const std::string now = encodeUtf8(letters);
    if (now != text) {
        text = now;
        changed_ = true;
        edited = true;
    }
    setFontFor(r.h);
    ImFont* f = ImGui::GetFont();
    // A long name is drawn smaller (down to 0.6 of the field's size), then scrolled so its end
    // and the caret stay in sight as they are typed.
    const float pad = 4 * scale_, caret = std::max(scale_, 1.0f), room = std::max(r.w - 2 * pad - 2 * caret, 1.0f);
    float fs = ImGui::GetFontSize();
    float wide = f->CalcTextSizeA(fs, FLT_MAX, 0, text.c_str()).x;
    if (wide > room) {
        fs = std::max(fs * 0.6f, fs * room / wide);
        wide = f->CalcTextSizeA(fs, FLT_MAX, 0, text.c_str()).x;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h),
                      ImGui::GetColorU32(ending ? ImGuiCol_FrameBg : ImGuiCol_FrameBgActive),
                      ImGui::GetStyle().FrameRounding);
    const float x0 = r.x + pad - std::max(0.0f, wide - room), y0 = r.y + std::max((r.h - fs) * 0.5f, 0.0f);
    const ImVec4 clip(r.x + pad * 0.5f, r.y, r.x + r.w - pad * 0.5f, r.y + r.h);
    dl->AddText(f, fs, ImVec2(x0, y0), ImGui::GetColorU32(ImGuiCol_Text), text.c_str(), nullptr, 0, &clip);
    if (!ending) {
        const float cx = x0 + wide + caret;
        dl->AddLine(ImVec2(cx, y0), ImVec2(cx, y0 + fs), ImGui::GetColorU32(ImGuiCol_Text), caret);
    }
    return edited;
}

// One pass of a field a pad edits in place: its letters drawn with the cursor's lit, the
// pad's moves applied. True when the edit was kept and changed the text. Leaves the field's
// font pushed.
bool Gui::editInPlace(Rect r, std::string& text, int maxLength) {
    use();
    focusNext();
    ++idCounter_;  // the ids of the controls after it stay as when it is typed into
    padEdit_.seen = true;
    PadEdit& e = padEdit_;
    bool edited = false;
    const size_t max = static_cast<size_t>(maxLength);
    if (e.letters.size() > max) e.letters.resize(max);
    if (letterStep_ != 0 && max > 0) {
        if (e.cursor == e.letters.size()) e.letters += U' ';  // the slot after the text
        e.letters[e.cursor] = turnLetter(e.letters[e.cursor], letterStep_);
    }
    // The cursor reaches the slot after the text, within the field's length.
    if (decFire_ && e.cursor > 0) --e.cursor;
    if (incFire_ && e.cursor < e.letters.size() && e.cursor + 1 < max) ++e.cursor;
    if (nav_.activate || nav_.back) {
        if (nav_.activate) {
            const std::string kept = encodeUtf8(e.letters);
            if (kept != text) {
                text = kept;
                changed_ = true;
                edited = true;
            }
        }
        padEdit_ = PadEdit{};
        padEdit_.seen = true;
    }

    // Drawn as the field is drawn, the letter under the cursor lit.
    setFontFor(r.h);
    ImFont* f = ImGui::GetFont();
    const float fs = ImGui::GetFontSize();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), ImGui::GetColorU32(ImGuiCol_FrameBgActive),
                      ImGui::GetStyle().FrameRounding);
    const std::string words = encodeUtf8(padEdit_.field >= 0 ? e.letters : decodeUtf8(text));
    const float x0 = r.x + 4 * scale_, y0 = r.y + std::max((r.h - fs) * 0.5f, 0.0f);
    const ImVec4 clip(r.x, r.y, r.x + r.w, r.y + r.h);
    if (padEdit_.field >= 0) {
        const std::string before = encodeUtf8(e.letters.substr(0, e.cursor));
        const std::string under = e.cursor < e.letters.size() && e.letters[e.cursor] != U' '
                                      ? encodeUtf8(e.letters.substr(e.cursor, 1))
                                      : std::string("M");  // an empty slot is a letter wide
        const float cx = x0 + f->CalcTextSizeA(fs, FLT_MAX, 0, before.c_str()).x;
        const float cw = f->CalcTextSizeA(fs, FLT_MAX, 0, under.c_str()).x;
        const float pad = 2 * scale_;
        dl->AddRectFilled(ImVec2(cx - pad, r.y + r.h * 0.12f), ImVec2(cx + cw + pad, r.y + r.h * 0.88f), kFocusColour,
                          3 * scale_);
    }
    dl->AddText(f, fs, ImVec2(x0, y0), ImGui::GetColorU32(ImGuiCol_Text), words.c_str(), nullptr, 0, &clip);
    if (padEdit_.field >= 0 && e.cursor < e.letters.size()) {
        // The lit letter dark on its light, so it reads.
        const std::string before = encodeUtf8(e.letters.substr(0, e.cursor));
        const std::string under = encodeUtf8(e.letters.substr(e.cursor, 1));
        const float cx = x0 + f->CalcTextSizeA(fs, FLT_MAX, 0, before.c_str()).x;
        dl->AddText(f, fs, ImVec2(cx, y0), IM_COL32(8, 12, 32, 255), under.c_str(), nullptr, 0, &clip);
    }
    drawFocus(r);
    return edited;
}

std::string Gui::textField(Rect r, const std::string& text, int maxLength) {
    std::string out = text;
    editText(r, out, maxLength);
    return out;
}

}  // namespace ot
