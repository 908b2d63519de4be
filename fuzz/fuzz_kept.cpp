// Fuzzes the readers of the kept settings and records files. Whatever they accept must
// come back unchanged through the writer: reading what was written gives the same text.
#include "platform/Input.hpp"
#include "state/GameControles.hpp"
#include "state/Guardados.hpp"
#include "state/Recordes.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameControles::resetDefaults();
    ot::Input in;
    std::string why, notes;
    if (guardados::readSettings(text, in, why, notes)) {
        const std::string once = guardados::settingsText(in);
        ot::Input again;
        if (!guardados::readSettings(once, again, why, notes) || guardados::settingsText(again) != once) std::abort();
    }
    if (guardados::readRecords(text, why, notes)) {
        const std::string once = guardados::recordsText();
        if (!guardados::readRecords(once, why, notes) || guardados::recordsText() != once) std::abort();
    }
    return 0;
}
