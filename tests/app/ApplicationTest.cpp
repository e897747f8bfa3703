#include "app/Application.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/QtTestMain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

using ccp::test::ApplicationMessages;

// An object whose event handler fails, as a handler bound without the
// window's guard would.
class Failing : public QObject {
  public:
    int delivered = 0;

  protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++delivered;
        throw std::runtime_error("Cannot create file /x.pas");
    }
};

// An object that answers every event as it is told.
class Answering : public QObject {
  public:
    explicit Answering(bool answer) : answer_(answer) {}

  protected:
    bool event(QEvent*) override { return answer_; }

  private:
    bool answer_;
};

class ApplicationTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(dynamic_cast<ccp::TApplication*>(QCoreApplication::instance()), nullptr)
            << "the tests run under the program's application object";
        ccp::TApplication::SetTitle("Corvantis Color Picker");
        ApplicationMessages().boxes.clear();
    }
    void TearDown() override { ApplicationMessages().boxes.clear(); }
};

// The last guard: a failure that reaches Qt's event delivery is shown by the
// standard error report and goes no further, whether the event was sent
// directly or came through the event loop; the loop runs on.
TEST_F(ApplicationTest, AFailureInAHandlerIsReportedAndStopsAtTheDelivery) {
    Failing target;
    QEvent sent(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &sent));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    bool later = false;
    QTimer::singleShot(0, [] { throw std::bad_alloc(); });
    QTimer::singleShot(0, [&] { later = true; });
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(target.delivered, 2);
    EXPECT_TRUE(later) << "the event loop carries on";
    ASSERT_EQ(ApplicationMessages().boxes.size(), 3);
    for (const auto& box : ApplicationMessages().boxes) {
        EXPECT_EQ(box.kind, "error");
        EXPECT_EQ(box.caption, "Corvantis Color Picker");
    }
    QStringList texts = ApplicationMessages().Texts();
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Cannot create file /x.pas.", "Cannot create file /x.pas.",
                                  "Out of memory."}));
}

// An event's answer (handled or not) comes back through the guard unchanged:
// Qt passes an unhandled key or wheel event on to the parent by it.
TEST_F(ApplicationTest, AnEventsAnswerPassesThroughTheGuard) {
    for (bool answer : {true, false}) {
        Answering target(answer);
        QEvent e(QEvent::User);
        EXPECT_EQ(QCoreApplication::sendEvent(&target, &e), answer);
    }
    EXPECT_TRUE(ApplicationMessages().boxes.isEmpty());
}

} // namespace
