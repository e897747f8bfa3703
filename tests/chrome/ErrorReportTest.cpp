/*
 * Checks how a message gets its closing full stop and how ccp::Guard turns an exception thrown in
 * a handler into one message box. The Guard tests hand it a RecordingMessageBoxes and then read
 * back what was recorded. They set the application title first, since the box's caption is
 * expected to equal it.
 */
#include "chrome/ErrorReport.h"

#include "tests/support/RecordingMessageBoxes.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <stdexcept>

namespace {

using ccp::test::RecordingMessageBoxes;

TEST(ErrorReportTest, AppendsAFullStopAfterCharactersThatSortAfterIt) {
    EXPECT_EQ(ccp::ErrorReportText("File not found"), "File not found.");
    EXPECT_EQ(ccp::ErrorReportText("I/O error 6"), "I/O error 6.");
    EXPECT_EQ(ccp::ErrorReportText("'x' is not a valid integer value"),
              "'x' is not a valid integer value.");
    EXPECT_EQ(ccp::ErrorReportText("Done."), "Done.");
    // The quote is 0x27 and "." is 0x2E, so nothing is added; "6" is 0x36 and gains one.
    EXPECT_EQ(ccp::ErrorReportText("Failed to get data for 'Count'"),
              "Failed to get data for 'Count'"); // "'" sorts before "."
    EXPECT_EQ(ccp::ErrorReportText("(x)"), "(x)");
    EXPECT_EQ(ccp::ErrorReportText(""), "");
}

TEST(ErrorReportTest, RunningOutOfMemoryHasItsOwnText) {
    ccp::test::RecordingMessageBoxes messages;
    ccp::SetApplicationTitle("Corvantis Color Picker");
    ccp::Guard(messages, [] { throw std::bad_alloc(); });
    // ASSERT stops the test here, as boxes[0] below needs an element.
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0].text, "Out of memory.");
    EXPECT_EQ(messages.boxes[0].caption, "Corvantis Color Picker");
}

struct GuardCase {
    const char* name;
    // A plain function pointer, so only lambdas without captures fit.
    void (*fail)();
    QString text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in GuardCase's namespace.
void PrintTo(const GuardCase& c, std::ostream* os) {
    *os << c.name;
}

class GuardFailure : public testing::TestWithParam<GuardCase> {};

// A failing handler ends at the failure, the wait cursor it set is taken
// down, and the failure is shown once, by the standard error report.
TEST_P(GuardFailure, EndsTheHandlerAndShowsTheStandardReport) {
    RecordingMessageBoxes messages;
    ccp::SetApplicationTitle("Corvantis Color Picker");
    bool ranOn = false;
    ccp::Guard(messages, [&] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Qt stacks override cursors: with two set, a single restore would leave one and fail the
        // nullptr check below.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        GetParam().fail();
        ranOn = true;
    });
    EXPECT_FALSE(ranOn);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0].kind, "error");
    EXPECT_EQ(messages.boxes[0].caption, "Corvantis Color Picker");
    EXPECT_EQ(messages.boxes[0].text, GetParam().text);
}

// The int 42 does not derive from std::exception, so it carries no text to show. Names become test
// name suffixes and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Failures, GuardFailure,
    testing::Values(GuardCase{"ProgramText", [] { throw std::runtime_error("File not found"); },
                              "File not found."},
                    GuardCase{"NotAStandardException", [] { throw 42; }, "Unknown error."}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
