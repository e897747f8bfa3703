#include "platform/qt/SystemColors.h"

#include <QApplication>
#include <QPalette>

#include <array>
#include <optional>

namespace ccp {

namespace {

struct Entry {
    QRgb classic;
    std::optional<QPalette::ColorRole> role;
};

// Index order is the platform's: scroll bar, desktop, active caption, ...
const std::array<Entry, 31> Table{{
    {qRgb(212, 208, 200), std::nullopt},              // ScrollBar
    {qRgb(58, 110, 165), std::nullopt},               // Background
    {qRgb(10, 36, 106), std::nullopt},                // ActiveCaption
    {qRgb(128, 128, 128), std::nullopt},              // InactiveCaption
    {qRgb(212, 208, 200), QPalette::Window},          // Menu
    {qRgb(255, 255, 255), QPalette::Base},            // Window
    {qRgb(0, 0, 0), std::nullopt},                    // WindowFrame
    {qRgb(0, 0, 0), QPalette::WindowText},            // MenuText
    {qRgb(0, 0, 0), QPalette::Text},                  // WindowText
    {qRgb(255, 255, 255), std::nullopt},              // CaptionText
    {qRgb(212, 208, 200), std::nullopt},              // ActiveBorder
    {qRgb(212, 208, 200), std::nullopt},              // InactiveBorder
    {qRgb(128, 128, 128), std::nullopt},              // AppWorkSpace
    {qRgb(10, 36, 106), QPalette::Highlight},         // Highlight
    {qRgb(255, 255, 255), QPalette::HighlightedText}, // HighlightText
    {qRgb(212, 208, 200), QPalette::Button},          // BtnFace
    {qRgb(128, 128, 128), QPalette::Dark},            // BtnShadow
    {qRgb(128, 128, 128), QPalette::PlaceholderText}, // GrayText
    {qRgb(0, 0, 0), QPalette::ButtonText},            // BtnText
    {qRgb(212, 208, 200), std::nullopt},              // InactiveCaptionText
    {qRgb(255, 255, 255), QPalette::Light},           // BtnHighlight
    {qRgb(64, 64, 64), QPalette::Shadow},             // 3DDkShadow
    {qRgb(212, 208, 200), QPalette::Midlight},        // 3DLight
    {qRgb(0, 0, 0), QPalette::ToolTipText},           // InfoText
    {qRgb(255, 255, 225), QPalette::ToolTipBase},     // InfoBk
    {qRgb(181, 181, 181), std::nullopt},              // (unnamed)
    {qRgb(0, 0, 128), QPalette::Link},                // HotLight
    {qRgb(166, 202, 240), std::nullopt},              // GradientActiveCaption
    {qRgb(192, 192, 192), std::nullopt},              // GradientInactiveCaption
    {qRgb(10, 36, 106), std::nullopt},                // MenuHighlight
    {qRgb(212, 208, 200), std::nullopt},              // MenuBar
}};

// The classic table, with the entries Qt's palette has a role for taken from
// the application's current palette.
class PaletteSystemColors : public SystemColors {
  public:
    QColor Color(int index) const override {
        if (index < 0 || index >= static_cast<int>(Table.size()))
            return Qt::black;
        const Entry& e = Table[static_cast<std::size_t>(index)];
        if (e.role)
            return QApplication::palette().color(QPalette::Active, *e.role);
        return QColor(e.classic);
    }
};

} // namespace

std::unique_ptr<SystemColors> CreateSystemColors() {
    return std::make_unique<PaletteSystemColors>();
}

} // namespace ccp
