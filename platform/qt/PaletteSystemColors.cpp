#include "platform/qt/SystemColors.h"

#include "platform/SysColors.h"

#include <QApplication>
#include <QPalette>

#include <array>
#include <optional>

namespace ccp {

namespace {

// The palette's role for each index, where it has one.
const std::array<std::optional<QPalette::ColorRole>, ClassicSysColors.size()> Roles{{
    std::nullopt,              // ScrollBar
    std::nullopt,              // Background
    std::nullopt,              // ActiveCaption
    std::nullopt,              // InactiveCaption
    QPalette::Window,          // Menu
    QPalette::Base,            // Window
    std::nullopt,              // WindowFrame
    QPalette::WindowText,      // MenuText
    QPalette::Text,            // WindowText
    std::nullopt,              // CaptionText
    std::nullopt,              // ActiveBorder
    std::nullopt,              // InactiveBorder
    std::nullopt,              // AppWorkSpace
    QPalette::Highlight,       // Highlight
    QPalette::HighlightedText, // HighlightText
    QPalette::Button,          // BtnFace
    QPalette::Dark,            // BtnShadow
    QPalette::PlaceholderText, // GrayText
    QPalette::ButtonText,      // BtnText
    std::nullopt,              // InactiveCaptionText
    QPalette::Light,           // BtnHighlight
    QPalette::Shadow,          // 3DDkShadow
    QPalette::Midlight,        // 3DLight
    QPalette::ToolTipText,     // InfoText
    QPalette::ToolTipBase,     // InfoBk
    std::nullopt,              // (unnamed)
    QPalette::Link,            // HotLight
    std::nullopt,              // GradientActiveCaption
    std::nullopt,              // GradientInactiveCaption
    std::nullopt,              // MenuHighlight
    std::nullopt,              // MenuBar
}};

// The classic table, with the entries Qt's palette has a role for taken from
// the application's current palette.
class PaletteSystemColors : public SystemColors {
  public:
    QColor Color(int index) const override {
        if (index < 0 || index >= static_cast<int>(Roles.size()))
            return Qt::black;
        const auto i = static_cast<std::size_t>(index);
        if (Roles[i])
            return QApplication::palette().color(QPalette::Active, *Roles[i]);
        const std::uint32_t c = ClassicSysColors[i];
        return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                      static_cast<int>((c >> 16) & 0xFF));
    }
};

} // namespace

std::unique_ptr<SystemColors> CreateSystemColors() {
    return std::make_unique<PaletteSystemColors>();
}

} // namespace ccp
