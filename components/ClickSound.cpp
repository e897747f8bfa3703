#include "components/ClickSound.h"

#include "platform/Sound.h"

#include <QFile>
#include <QString>

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace ccp {

namespace {

constexpr std::array<const char*, 5> Names{"ENC_001", "ENC_002", "ENC_003", "ENC_004", "ENC_005"};

// Read on first use, only by a sound output that plays from memory, and kept:
// the resources never change while the program runs.
std::string_view ResourceBytes(const char* name) {
    static std::array<std::optional<std::string>, Names.size()> read;
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (std::strcmp(Names[i], name) != 0)
            continue;
        if (!read[i]) {
            QFile f(QStringLiteral(":/WAVE/") + QLatin1String(name));
            read[i] = f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
        }
        return *read[i];
    }
    return {};
}

} // namespace

void TClickSound::PlayEvent(TSoundEvent event) {
    const int index = static_cast<int>(event);
    if (index < seBtnClick || index > sePanelExpand)
        return;
    sound_.PlayResource(Names[static_cast<std::size_t>(index)], ResourceBytes);
}

} // namespace ccp
