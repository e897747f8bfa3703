#pragma once

#include "platform/qt/WindowSystem.h"

#include <QList>
#include <QWindow>

namespace ccp::test {

// A window system that may or may not let the program place its windows and
// records the drags handed to it; installed for as long as it lives.
class FakeWindowSystem : public WindowSystem {
  public:
    explicit FakeWindowSystem(bool placesWindows, bool takesDrags = true)
        : canPlace(placesWindows), takesMoves(takesDrags) {
        Install(this);
    }
    ~FakeWindowSystem() override { Install(nullptr); }
    FakeWindowSystem(const FakeWindowSystem&) = delete;
    FakeWindowSystem& operator=(const FakeWindowSystem&) = delete;

    bool CanPlaceWindows() const override { return canPlace; }
    bool StartSystemMove(QWindow& window) override {
        moves.append(&window);
        return takesMoves;
    }

    bool canPlace;
    bool takesMoves;
    QList<QWindow*> moves;
};

} // namespace ccp::test
