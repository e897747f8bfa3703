#pragma once

#include <QColor>

#include <cstdint>
#include <memory>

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

// This desktop's system colours: on Windows the system's own, elsewhere the
// classic table with the entries Qt's palette has a role for taken from it.
std::unique_ptr<SystemColors> CreateSystemColors();

} // namespace ccp
