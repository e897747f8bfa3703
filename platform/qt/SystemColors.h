#pragma once

#include <QColor>

#include <cstdint>

namespace ccp {

// The desktop's colours for the 31 classic system-colour indices.
class SystemColors {
  public:
    virtual ~SystemColors() = default;
    // Black for an index outside the table.
    virtual QColor Color(int index) const = 0;
};

// A colour value in the $00BBGGRR layout as a Qt colour; a value with the high
// byte $80 is the system colour its low byte names.
QColor TColorToQColor(std::int32_t value, const SystemColors& system);

} // namespace ccp
