#pragma once

#include "platform/qt/SystemColors.h"

namespace ccp {

// The classic table, with the entries Qt's palette has a role for taken from
// the application's current palette.
class PaletteSystemColors : public SystemColors {
  public:
    QColor Color(int index) const override;
};

} // namespace ccp
