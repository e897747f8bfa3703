#include "platform/qt/SystemColors.h"

#include "platform/win/SysColor.h"

namespace ccp {

namespace {

// The colours Windows itself paints with, which a user's theme or contrast
// setting may have changed; Qt's palette has a role for only some of them.
class Win32SystemColors : public SystemColors {
  public:
    QColor Color(int index) const override {
        const std::uint32_t c = SysColor(index);
        return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                      static_cast<int>((c >> 16) & 0xFF));
    }
};

} // namespace

std::unique_ptr<SystemColors> CreateSystemColors() {
    return std::make_unique<Win32SystemColors>();
}

} // namespace ccp
