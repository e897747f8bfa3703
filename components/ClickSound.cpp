#include "components/ClickSound.h"

#include "platform/Sound.h"

#include <QFile>
#include <QString>

#include <array>
#include <string>

namespace ccp {

namespace {

// The resources never change while the program runs, so each is read once.
const std::string& Resource(int index) {
    static std::array<std::string, 5> waves;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        for (int i = 0; i < 5; ++i) {
            QFile f(QString(":/WAVE/ENC_%1").arg(i + 1, 3, 10, QChar('0')));
            if (f.open(QIODevice::ReadOnly))
                waves[static_cast<std::size_t>(i)] = f.readAll().toStdString();
        }
    }
    return waves[static_cast<std::size_t>(index)];
}

} // namespace

void TClickSound::PlayEvent(TSoundEvent event) {
    const int index = static_cast<int>(event);
    if (index < seBtnClick || index > sePanelExpand)
        return;
    static constexpr const char* Names[] = {"ENC_001", "ENC_002", "ENC_003", "ENC_004", "ENC_005"};
    sound_.PlayResource(Names[index], Resource(index));
}

} // namespace ccp
