#include "screens/TelaBoard.hpp"

#include "platform/Engine.hpp"
#include "platform/Gui.hpp"
#include "platform/Input.hpp"
#include "state/DailyState.hpp"
#include "state/GameControles.hpp"
#include "state/Guardados.hpp"

#include <algorithm>

OT_COMPONENT(TelaBoard)

namespace {

int language() { return GameControles::Ingles ? 0 : 1; }
const char* say(const char* en, const char* pt) { return language() == 0 ? en : pt; }

// The board is asked again now and then while the screen shows, so runs of others appear.
constexpr float kRefreshSeconds = 20.0f;

// A name on one line of its column: a long one loses its end to "..." rather than wrapping
// past its row (names are UTF-8: a letter's bytes go together).
std::string fitted(const ot::Gui& g, const std::string& name, float w) {
    if (g.textWidth(name) <= w) return name;
    std::string s = name;
    while (!s.empty() && g.textWidth(s + "...") > w) {
        while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
        if (!s.empty()) s.pop_back();
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s + "...";
}

}  // namespace

std::string TelaBoard::statusLine(int l) {
    const bool en = l == 0;
    switch (DailyState::run) {
        case DailyState::Run::Sending: return en ? "Sending your run..." : "Enviando sua corrida...";
        case DailyState::Run::Pending:
            return en ? "Your run is kept and goes to the board when it answers."
                      : "Sua corrida fica guardada e vai ao placar quando ele responder.";
        case DailyState::Run::Accepted:
            if (DailyState::myRank > 0)
                return (en ? "Your run is verified: #" : "Sua corrida foi verificada: ") +
                       std::to_string(DailyState::myRank) + (en ? "" : "\xC2\xBA") + (en ? " of " : " de ") +
                       std::to_string(std::max(DailyState::runs, DailyState::myRank));
            return en ? "Your run is verified." : "Sua corrida foi verificada.";
        case DailyState::Run::Refused:
            return (en ? "Your run was refused: " : "Sua corrida foi recusada: ") + DailyState::refusal;
        case DailyState::Run::None: break;
    }
    switch (DailyState::board) {
        case DailyState::Board::NoBoard:
            return en ? "No board is set: your runs are kept here."
                      : "Nenhum placar definido: suas corridas ficam aqui.";
        case DailyState::Board::Loading: return en ? "Asking the board..." : "Consultando o placar...";
        case DailyState::Board::Unreachable:
            return en ? "The board does not answer; try again later."
                      : "O placar n\xC3\xA3o responde; tente mais tarde.";
        case DailyState::Board::Ready:
            if (DailyState::top.empty())
                return en ? "No runs yet today: be the first!" : "Nenhuma corrida hoje: seja o primeiro!";
            if (DailyState::myRank > 0)
                return (en ? "Your best run today: #" : "Sua melhor corrida hoje: ") +
                       std::to_string(DailyState::myRank) + (en ? "" : "\xC2\xBA") + (en ? " of " : " de ") +
                       std::to_string(std::max(DailyState::runs, DailyState::myRank));
            return en ? "Everyone drives the same road today." : "Hoje todos correm na mesma pista.";
        case DailyState::Board::Unknown: break;
    }
    return {};
}

std::string TelaBoard::rowText(const BoardRow& r, int l) {
    return std::to_string(r.rank) + ".  " + r.name + "   " + std::to_string(r.distance) + "   " +
           (l == 0 ? "DAY " : "DIA ") + std::to_string(r.day);
}

void TelaBoard::start() {
    GameControles::gamePausado = false;
    engine().time.setTimeScale(1);
    name_ = DailyState::playerName;
    DailyState::ask = DailyState::Ask::Refresh;
    refreshIn_ = kRefreshSeconds;
    gui().setFocus(-1);
}

void TelaBoard::Back() {
    DailyState::justEnded = false;
    loadScene("TelaPlay");
}

void TelaBoard::Race() {
    DailyState::justEnded = false;
    DailyState::ask = DailyState::Ask::Race;
}

void TelaBoard::update() {
    screens::setTexture(fundoTela, screens::pick(txtFundo, language()));
    screens::musicVolume(object(), GameControles::musicVol);
    refreshIn_ -= engine().time.unscaledDeltaTime();
    if (refreshIn_ <= 0) {
        refreshIn_ = kRefreshSeconds;
        if (DailyState::ask == DailyState::Ask::None) DailyState::ask = DailyState::Ask::Refresh;
    }
    if (!editing_ && back_.pressed(input())) Back();
}

ot::GuiNav TelaBoard::keys() const {
    const ot::Input& in = input();
    ot::GuiNav nav;
    nav.prev = in.keyDown(ot::Key::Up) || in.physicalDown(ot::Key::PadUp);
    nav.next = in.keyDown(ot::Key::Down) || in.physicalDown(ot::Key::PadDown) || in.keyDown(ot::Key::Tab);
    nav.activate = in.keyDown(ot::Key::Return) || in.physicalDown(ot::Key::PadA);
    // The name field, edited in place by a pad: the d-pad turns and picks letters, B gives up.
    nav.up = in.physicalKey(ot::Key::PadUp);
    nav.down = in.physicalKey(ot::Key::PadDown);
    nav.dec = in.physicalKey(ot::Key::PadLeft);
    nav.inc = in.physicalKey(ot::Key::PadRight);
    nav.back = in.physicalDown(ot::Key::PadB) || in.physicalDown(ot::Key::Escape);
    nav.pad = in.lastDevice() == ot::InputDevice::Pad;
    return nav;
}

void TelaBoard::onGui() {
    ot::Gui& g = gui();
    const float W = static_cast<float>(g.screenWidth()), H = static_cast<float>(g.screenHeight());
    const int l = language();
    // Every control a finger's size; below the background's title band.
    const float gap = std::max(g.mm(1.5f), 6.0f);
    const float rowH = std::max(g.mm(9.0f), H / 14.0f);
    const float top = std::max(gap, H * 0.17f);
    // Lying down the board's runs stand beside the race and the name; upright, under them.
    const bool beside = W >= H * 1.2f;
    const float cardW = std::min(W - 2 * gap, std::max(g.mm(150.0f), W * 0.8f));
    const float x0 = (W - cardW) * 0.5f;
    const float leftW = beside ? (cardW - gap) * 0.42f : cardW;
    const float listX = beside ? x0 + leftW + gap : x0;
    const float listW = beside ? cardW - leftW - gap : cardW;
    g.backdrop({x0 - gap, top - gap, cardW + 2 * gap, H - top});

    g.navigate(keys(), 0);
    float y = top;
    // While a pad edits the name, how it goes instead.
    const std::string status = g.editingInPlace() ? say("Up, down: the letter. A keeps, B cancels.",
                                                        "Cima, baixo: a letra. A guarda, B cancela.")
                                                  : statusLine(l);
    const float statusH = std::max(rowH * 1.1f, g.textHeight(status, leftW));
    // Where the day's title, the status and the two buttons would not all fit (a small phone
    // lying down), the title is the date alone.
    std::string title = std::string(say("THE ROAD OF ", "A PISTA DE ")) + DailyState::date;
    float titleH = std::max(rowH * 0.9f, g.textHeight(title, leftW, true));
    if (beside && top + titleH + statusH + gap + 2 * (rowH + gap) > H) {
        title = DailyState::date;
        titleH = std::max(rowH * 0.6f, g.textHeight(title, leftW, true));
    }
    g.text({x0, y, leftW, titleH}, title, true, true);
    y += titleH;
    g.text({x0, y, leftW, statusH}, status, true);
    y += statusH + gap;
    // The race first: the first key press lands on it.
    if (g.textButton({x0, y, leftW, rowH}, say("RACE TODAY'S ROAD", "CORRER A PISTA DO DIA"))) Race();
    y += rowH + gap;
    if (g.textButton({x0, y, leftW, rowH}, say("BACK", "VOLTAR"))) Back();
    y += rowH + gap;

    // The name the runs go under, then today's best runs, as many as the screen holds; each
    // can be watched.
    float ly = beside ? top : y;
    const float capW = std::min(listW * 0.3f, g.mm(22.0f));
    g.text({listX, ly, capW, rowH}, say("NAME", "NOME"));
    // Reached by keys (type at once) and pads (in place) too; no longer than the board keeps.
    std::string typed = name_;
    if (g.editText({listX + capW, ly, listW - capW, rowH}, typed, DailyState::kMaxName)) {
        name_ = typed;
        const std::string clean = DailyState::cleanName(name_);
        if (clean != DailyState::playerName) {
            DailyState::playerName = clean;
            guardados::saveSettings(engine());
        }
    }
    editing_ = g.typing();
    // Once left, the field shows the name as the runs go under it (trimmed, cleaned).
    if (!editing_) name_ = DailyState::playerName;
    ly += rowH + gap;
    // WATCH on one line, however large the words are on a small phone.
    const float watchW = std::max(std::min(listW * 0.3f, g.mm(24.0f)), g.textWidth(say("WATCH", "VER")) + 2 * gap);
    // Columns: rank, name, distance, day; the WATCH button at the end of the row.
    const float rankW = listW * 0.1f, distW = listW * 0.14f;
    const float dayW = std::max(listW * 0.16f, g.textWidth(l == 0 ? "DAY 99" : "DIA 99") + gap);  // on one line
    const float nameW = std::max(0.0f, listW - watchW - gap - rankW - distW - dayW);
    // Where the columns leave a name too little room (a small phone), each row takes two
    // lines: the name, then its distance and day.
    const float infoW = std::max(0.0f, listW - watchW - gap - rankW);
    const bool twoLines = nameW < g.textWidth("Jogador...");
    for (const BoardRow& r : DailyState::top) {
        if (ly + rowH > H - gap) break;
        float cx = listX;
        g.text({cx, ly, rankW, rowH}, std::to_string(r.rank) + ".");
        cx += rankW;
        const std::string day = std::string(l == 0 ? "DAY " : "DIA ") + std::to_string(r.day);
        if (twoLines) {
            g.text({cx, ly, infoW, rowH * 0.5f}, fitted(g, r.name, infoW));
            g.text({cx, ly + rowH * 0.5f, infoW, rowH * 0.5f}, std::to_string(r.distance) + "   " + day);
        } else {
            g.text({cx, ly, nameW, rowH}, fitted(g, r.name, nameW));
            cx += nameW;
            g.text({cx, ly, distW, rowH}, std::to_string(r.distance));
            cx += distW;
            g.text({cx, ly, dayW, rowH}, day);
        }
        if (!r.id.empty() && g.textButton({listX + listW - watchW, ly, watchW, rowH}, say("WATCH", "VER"))) {
            DailyState::watchId = r.id;
            DailyState::ask = DailyState::Ask::Watch;
        }
        ly += rowH + gap * 0.5f;
    }
}
