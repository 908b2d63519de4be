// The immediate-mode GUI over Dear ImGui 1.86. Each Gui owns its own ImGui context, so
// several engines can live in one process. Input comes from the engine's Input model.
#include "Gui.hpp"

#include "Assets.hpp"
#include "Input.hpp"

#include <imgui.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace ot {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kSmallFont = 16.0f, kLargeFont = 32.0f;
constexpr float kGrowDpi = 118.0f;  // where the small font's capitals (10.3 px) measure 2.2 mm

bool fileExists(const char* p) {
    struct stat st;
    return ::stat(p, &st) == 0;
}

bool validRect(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h) && r.w >= 1 &&
           r.h >= 1;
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
    {ImGuiKey_Tab, Key::Tab},         {ImGuiKey_LeftArrow, Key::Left}, {ImGuiKey_RightArrow, Key::Right},
    {ImGuiKey_UpArrow, Key::Up},      {ImGuiKey_DownArrow, Key::Down}, {ImGuiKey_Home, Key::Home},
    {ImGuiKey_End, Key::End},         {ImGuiKey_Delete, Key::Delete},  {ImGuiKey_Backspace, Key::Backspace},
    {ImGuiKey_Space, Key::Space},     {ImGuiKey_Enter, Key::Return},   {ImGuiKey_Escape, Key::Escape},
};

}  // namespace

Gui::Gui() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ctx_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "ot";
    for (const KeyBinding& k : kKeys) io.KeyMap[k.imgui] = static_cast<int>(k.key);
    font_ = std::make_unique<Texture>();
    font_->name = "gui_font";
    buildFonts();
    ImGui::SetCurrentContext(previous);
}

// The font atlas and the style for the current density. Called outside a pass.
void Gui::buildFonts() {
    if (fontScale_ == scale_) return;
    fontScale_ = scale_;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    fonts_[0] = fonts_[1] = nullptr;
    if (fileExists(kFontPath)) {
        ImFontConfig cfg;
        cfg.OversampleH = 1;
        cfg.PixelSnapH = true;
        static const ImWchar ranges[] = {0x0020, 0x00FF, 0};  // Latin-1: the game's accents
        fonts_[0] = io.Fonts->AddFontFromFileTTF(kFontPath, std::round(kSmallFont * scale_), &cfg, ranges);
        fonts_[1] = io.Fonts->AddFontFromFileTTF(kFontPath, std::round(kLargeFont * scale_), &cfg, ranges);
    }
    if (!fonts_[0]) fonts_[0] = fonts_[1] = io.Fonts->AddFontDefault();
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    font_->width = w;
    font_->height = h;
    font_->rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    font_->hasAlpha = true;
    font_->loaded = true;
    ++font_->version;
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
    st.ScaleAllSizes(scale_);
}

void Gui::setDpi(float dpi) {
    dpi_ = std::isfinite(dpi) && dpi > 0 ? std::min(dpi, 2000.0f) : 96.0f;
    // The sizes of a 96-DPI screen read larger than needed (capitals of 3.1 mm): the GUI
    // grows from there once the density passes the point where they would come under
    // 2.2 mm, and keeps them at that size beyond it.
    scale_ = std::max(1.0f, dpi_ / kGrowDpi);
}

namespace {
float capOf(const ImFont* f) {
    if (!f) return 0;
    const ImFontGlyph* g = f->FindGlyphNoFallback('H');
    return g ? g->Y1 - g->Y0 : f->FontSize * 0.72f;
}
}  // namespace

float Gui::textCapPx() const {
    use();
    return capOf(static_cast<const ImFont*>(fonts_[0]));
}

float Gui::textWidth(std::string_view text) const {
    use();
    const ImFont* f = static_cast<const ImFont*>(fonts_[0]);
    if (!f) return 0;
    return f->CalcTextSizeA(f->FontSize, 1e9f, 0, text.data(), text.data() + text.size()).x;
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
    if (spare_.empty()) records_.emplace_back();
    else {
        records_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
    GuiRecord& g = records_.back();
    g.kind.assign(kind);
    g.rect = r;
    g.picture.assign(picture.data(), picture.size());
    g.value.assign(value.data(), value.size());
    g.textPx = textPx;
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
    const unsigned flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse |
                           ImGuiWindowFlags_NoNav;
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
    // A press and release inside one frame: hold it for this pass, release in the next.
    bool down = input.pointerHeld();
    if (releasePending_) {
        down = false;
        releasePending_ = false;
    } else if (input.pointerPressed() && !input.pointerHeld()) {
        down = true;
        releasePending_ = true;
    }
    io.MouseDown[0] = down;
    for (const KeyBinding& k : kKeys) io.KeysDown[static_cast<int>(k.key)] = input.key(k.key);
    io.KeyShift = input.key(Key::LShift) || input.key(Key::RShift);
    io.KeyCtrl = input.key(Key::LCtrl) || input.key(Key::RCtrl);
    io.KeyAlt = input.key(Key::LAlt) || input.key(Key::RAlt);
    if (!input.text().empty()) io.AddInputCharactersUTF8(input.text().c_str());

    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##screen", nullptr, static_cast<ImGuiWindowFlags>(flags));
    clearRecords();
    changed_ = false;
    idCounter_ = 0;
    inPass_ = true;
}

void Gui::endPass() {
    if (!inPass_) return;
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

// Draws a picture fitted into the rectangle with its own proportions.
void Gui::drawPicture(Texture* t, Rect r, bool centred) {
    if (!t) return;
    if (t->width <= 0 && !t->path.empty()) {
        // Only the size is needed here; the pixels wait for the renderer.
        int w = 0, h = 0, n = 0;
        if (stbi_info(t->path.c_str(), &w, &h, &n)) {
            t->width = w;
            t->height = h;
        }
    }
    float w = r.w, h = r.h;
    if (t->width > 0 && t->height > 0) {
        const float s = std::min(r.w / static_cast<float>(t->width), r.h / static_cast<float>(t->height));
        w = static_cast<float>(t->width) * s;
        h = static_cast<float>(t->height) * s;
    }
    const float x = centred ? r.x + (r.w - w) * 0.5f : r.x;
    const float y = r.y + (r.h - h) * 0.5f;
    ImGui::GetWindowDrawList()->AddImage(static_cast<ImTextureID>(texId(t)), ImVec2(x, y), ImVec2(x + w, y + h));
}

void Gui::label(Rect r, Texture* picture) {
    float capPx = 0;
    if (inPass_ && validRect(r)) {
        use();
        drawPicture(picture, r, false);
        capPx = pictureCapPx(picture, r);
    }
    record("label", r, picture ? std::string_view(picture->name) : std::string_view(), {}, capPx);
}

bool Gui::button(Rect r, Texture* picture) {
    bool clicked = false;
    float capPx = 0;
    if (inPass_ && validRect(r)) {
        use();
        ImGui::PushID(idCounter_++);
        ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
        clicked = ImGui::InvisibleButton("b", ImVec2(r.w, r.h));
        const ImU32 bg = ImGui::GetColorU32(ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
                                            : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                                     : ImGuiCol_Button);
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), bg, 4);
        const float pad = std::min(r.w, r.h) * 0.06f;
        const Rect inner{r.x + pad, r.y + pad, r.w - 2 * pad, r.h - 2 * pad};
        drawPicture(picture, inner, true);
        capPx = pictureCapPx(picture, inner);
        ImGui::PopID();
    }
    record("button", r, picture ? std::string_view(picture->name) : std::string_view(), clicked ? "1" : "0", capPx);
    return clicked;
}

// The click area of a toggle and its tick box at the left; flips v on a click.
float Gui::tickBox(Rect r, bool& v) {
    if (ImGui::InvisibleButton("t", ImVec2(r.w, r.h))) {
        v = !v;
        changed_ = true;
    }
    const bool hot = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float box = tickBoxSize(r.h);
    const ImVec2 b0(r.x, r.y + (r.h - box) * 0.5f), b1(b0.x + box, b0.y + box);
    dl->AddRectFilled(b0, b1, ImGui::GetColorU32(hot ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg), 3);
    if (v) {
        const float s = box;
        dl->AddLine(ImVec2(b0.x + s * 0.2f, b0.y + s * 0.5f), ImVec2(b0.x + s * 0.42f, b0.y + s * 0.75f),
                    ImGui::GetColorU32(ImGuiCol_CheckMark), s * 0.14f);
        dl->AddLine(ImVec2(b0.x + s * 0.42f, b0.y + s * 0.75f), ImVec2(b0.x + s * 0.82f, b0.y + s * 0.25f),
                    ImGui::GetColorU32(ImGuiCol_CheckMark), s * 0.14f);
    }
    return box;
}

bool Gui::toggle(Rect r, bool value, Texture* picture) {
    bool v = value;
    float capPx = 0;
    if (inPass_ && validRect(r)) {
        use();
        ImGui::PushID(idCounter_++);
        ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
        const float box = tickBox(r, v);
        const Rect words{r.x + box + 4 * scale_, r.y, std::max(r.w - box - 4 * scale_, 1.0f), r.h};
        drawPicture(picture, words, false);
        capPx = pictureCapPx(picture, words);
        ImGui::PopID();
    }
    record("toggle", r, picture ? std::string_view(picture->name) : std::string_view(), v ? "true" : "false",
           capPx);
    return v;
}

bool Gui::toggle(Rect r, bool value, std::string_view text) {
    bool v = value;
    float capPx = 0;
    if (inPass_ && validRect(r)) {
        use();
        ImGui::PushID(idCounter_++);
        ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
        const float box = tickBox(r, v);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // A caption beside a tick box: the small font, however tall a finger needs the box.
        ImGui::PushFont(static_cast<ImFont*>(fonts_[0]));
        ImFont* f = ImGui::GetFont();
        capPx = capOf(f);
        const float fs = f->FontSize;
        dl->AddText(f, fs, ImVec2(r.x + box + 2 * scale_, r.y + (r.h - fs) * 0.5f), ImGui::GetColorU32(ImGuiCol_Text),
                    text.data(), text.data() + text.size());
        ImGui::PopFont();
        ImGui::PopID();
    }
    record("toggle", r, text, v ? "true" : "false", capPx);
    return v;
}

float Gui::horizontalSlider(Rect r, float value, float leftValue, float rightValue) {
    const float lo = std::min(leftValue, rightValue), hi = std::max(leftValue, rightValue);
    float v = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
    if (inPass_ && validRect(r)) {
        use();
        ImGui::PushID(idCounter_++);
        setFontFor(r.h);
        const float fs = ImGui::GetFontSize();
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4 * scale_, std::max((r.h - fs) * 0.5f, 0.0f)));
        ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
        ImGui::SetNextItemWidth(r.w);
        // ImGui accepts a minimum above the maximum: the left end then holds the larger value.
        if (ImGui::SliderFloat("##s", &v, leftValue, rightValue, "", ImGuiSliderFlags_NoInput)) changed_ = true;
        ImGui::PopStyleVar();
        ImGui::PopFont();
        ImGui::PopID();
        v = std::clamp(v, lo, hi);
    }
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    record("slider", r, {}, std::string_view(buf, static_cast<size_t>(std::max(n, 0))), 0);
    return v;
}

bool Gui::editText(Rect r, std::string& text, int maxLength) {
    if (maxLength < 0) maxLength = 0;
    bool edited = false;
    float capPx = 0;
    if (inPass_ && validRect(r)) {
        use();
        // Room for maxLength characters of up to four bytes each.
        const size_t need = std::max(static_cast<size_t>(maxLength) * 4 + 1, text.size() + 1);
        if (textBuf_.size() < need) textBuf_.resize(need);
        std::memcpy(textBuf_.data(), text.c_str(), text.size() + 1);
        textMax_ = maxLength;
        ImGui::PushID(idCounter_++);
        setFontFor(r.h);
        capPx = capOf(ImGui::GetFont());
        const float fs = ImGui::GetFontSize();
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4 * scale_, std::max((r.h - fs) * 0.5f, 0.0f)));
        ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
        ImGui::SetNextItemWidth(r.w);
        if (ImGui::InputText("##f", textBuf_.data(), need, ImGuiInputTextFlags_CallbackEdit, limitLength,
                             &textMax_)) {
            const int len = static_cast<int>(std::strlen(textBuf_.data()));
            if (utf8Length(textBuf_.data(), len) <= maxLength &&
                text.compare(0, std::string::npos, textBuf_.data(), static_cast<size_t>(len)) != 0) {
                text.assign(textBuf_.data(), static_cast<size_t>(len));  // reuses the string's room
                changed_ = true;
                edited = true;
            }
        }
        ImGui::PopStyleVar();
        ImGui::PopFont();
        ImGui::PopID();
    }
    record("textfield", r, {}, text, capPx);
    return edited;
}

std::string Gui::textField(Rect r, const std::string& text, int maxLength) {
    std::string out = text;
    editText(r, out, maxLength);
    return out;
}

}  // namespace ot
