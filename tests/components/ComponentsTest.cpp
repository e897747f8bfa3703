#include "components/ClickSound.h"
#include "components/HintStyler.h"
#include "components/StyledButton.h"

#include "platform/Wave.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingSound.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using ccp::TStyledButton;
using ccp::test::RecordingSound;

// ---- styled push button -------------------------------------------------

struct FaceCase {
    const char* name;
    bool hot;
    bool pressed;
    QColor face;
    QColor topLeft;     // the edge pixel at the top-left corner
    QColor bottomRight; // and at the bottom-right one
};

class StyledButtonFace : public testing::TestWithParam<FaceCase> {};

TEST_P(StyledButtonFace, FaceAndEdgeFollowThePointerAndThePress) {
    const FaceCase& c = GetParam();
    TStyledButton button;
    button.resize(65, 25);
    button.setText("Co&py");
    button.setAttribute(Qt::WA_UnderMouse, c.hot);
    button.setDown(c.pressed);
    const QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(4, 4), c.face);
    EXPECT_EQ(image.pixelColor(0, 0), c.topLeft);
    EXPECT_EQ(image.pixelColor(0, 23), c.topLeft);
    EXPECT_EQ(image.pixelColor(63, 0), c.topLeft);
    EXPECT_EQ(image.pixelColor(64, 24), c.bottomRight);
    EXPECT_EQ(image.pixelColor(64, 1), c.bottomRight);
    EXPECT_EQ(image.pixelColor(1, 24), c.bottomRight);
}

const QColor Face{239, 233, 224}, Down{210, 210, 193}, Border{160, 150, 131};

INSTANTIATE_TEST_SUITE_P(
    States, StyledButtonFace,
    testing::Values(FaceCase{"Idle", false, false, Face, Border, Border},
                    FaceCase{"UnderThePointer", true, false, Face, Qt::white, Qt::black},
                    FaceCase{"Pressed", true, true, Down, Qt::black, Qt::white}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- sounds -------------------------------------------------------------

struct WaveCase {
    const char* resource;
    std::uint32_t rate;
    std::uint32_t dataBytes;
    std::vector<std::string> chunks;
};

class SoundResource : public testing::TestWithParam<WaveCase> {};

TEST_P(SoundResource, IsACompleteWaveFileOfItsFormat) {
    const WaveCase& c = GetParam();
    QFile file(QString(":/WAVE/") + c.resource);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto wave = ccp::ParseWave({bytes.constData(), std::size_t(bytes.size())});
    ASSERT_TRUE(wave);
    std::uint32_t riffSize = 0;
    std::memcpy(&riffSize, bytes.constData() + 4, 4);
    EXPECT_EQ(riffSize + 8, std::uint32_t(bytes.size())) << "the RIFF size covers the file";
    EXPECT_EQ(wave->formatTag, 1) << "PCM";
    EXPECT_EQ(wave->channels, 1);
    EXPECT_EQ(wave->bitsPerSample, 16);
    EXPECT_EQ(wave->sampleRate, c.rate);
    EXPECT_EQ(wave->data.size(), c.dataBytes);
    std::vector<std::string> ids;
    for (const auto& chunk : wave->chunks)
        ids.push_back(chunk.id);
    EXPECT_EQ(ids, c.chunks);
    // "fact" holds the number of samples.
    const qsizetype fact = bytes.indexOf("fact");
    std::uint32_t samples = 0;
    std::memcpy(&samples, bytes.constData() + fact + 8, 4);
    EXPECT_EQ(samples, c.dataBytes / 2);
}

const std::vector<std::string> Plain{"fmt ", "fact", "data"};

INSTANTIATE_TEST_SUITE_P(
    Resources, SoundResource,
    testing::Values(WaveCase{"ENC_001", 22050, 4862, Plain},
                    WaveCase{"ENC_002", 22050, 4270, Plain},
                    WaveCase{"ENC_003", 22050, 14776, Plain},
                    WaveCase{"ENC_004", 22050, 174, Plain},
                    WaveCase{"ENC_005", 44100, 46792, {"fmt ", "fact", "data", "LIST"}}),
    [](const auto& p) { return std::string(p.param.resource); });

TEST(ClickSoundTest, PlaysTheEventsResourceAndNothingOutsideTheTable) {
    RecordingSound sound;
    ccp::TClickSound click(sound);
    EXPECT_EQ(click.Event, ccp::seBtnClick);
    click.Play();
    click.PlayEvent(ccp::seMenu);
    click.PlayEvent(ccp::sePanelExpand);
    click.PlayEvent(static_cast<ccp::TSoundEvent>(5));
    click.Event = ccp::seMoveIntoBtn;
    click.Play();
    EXPECT_EQ(sound.played, (std::vector<std::size_t>{4862, 4270, 46792, 174}));
}

// ---- hints --------------------------------------------------------------

class HintTest : public testing::Test {
  protected:
    QWidget window;
    TStyledButton* copy = new TStyledButton(&window);
    TStyledButton* exportBtn = new TStyledButton(&window);
    QWidget* plain = new QWidget(&window);
    ccp::THintStyler* styler = new ccp::THintStyler(&window);
    ccp::THintManager& hints = ccp::THintManager::Instance();

    void SetUp() override {
        window.resize(300, 100);
        copy->setGeometry(10, 10, 65, 25);
        copy->setToolTip("Copy selected color constant to Clipboard");
        exportBtn->setGeometry(10, 40, 65, 25);
        exportBtn->setToolTip(
            "Export the current section to an external file which can be used by Delphi");
        plain->setGeometry(100, 10, 50, 50);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { hints.CancelHint(); }

    static void Enter(QWidget* w) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &e);
    }
    static void Leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
    ccp::THintWindow& Hint() { return hints.HintWindow(); }
};

TEST_F(HintTest, TheComponentSetsTheLookAndTheApplicationsTiming) {
    hints.HintPause = hints.HintShortPause = hints.HintHidePause = 1;
    ccp::THintStyler another(&window);
    EXPECT_EQ(hints.HintPause, 500);
    EXPECT_EQ(hints.HintShortPause, 25);
    EXPECT_EQ(hints.HintHidePause, 5000);
    EXPECT_EQ(Hint().ColorBackground, QColor(Qt::white));
    EXPECT_EQ(Hint().ColorBorder, QColor(Qt::black));
    EXPECT_EQ(Hint().ColorArrowBackground, QColor(255, 210, 83));
    EXPECT_EQ(Hint().ColorArrow, QColor(Qt::black));
    EXPECT_EQ(Hint().MaxHintWidth, 200);
    EXPECT_EQ(Hint().font().pixelSize(), 11);
}

TEST_F(HintTest, ShowsAfterThePauseWrappedAndHidesByItself) {
    hints.HintPause = 40;
    hints.HintHidePause = 150;
    Enter(exportBtn);
    EXPECT_FALSE(Hint().isVisible()) << "not before the pause";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    EXPECT_EQ(Hint().Text(), exportBtn->toolTip());
    EXPECT_LE(Hint().width(), 200);
    EXPECT_GT(Hint().height(), 2 * Hint().fontMetrics().height()) << "the long hint wraps";

    const QImage image = Hint().grab().toImage();
    const int w = image.width(), h = image.height();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(w - 1, h - 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(2, h - 3), QColor(255, 210, 83)) << "the arrow field";
    EXPECT_EQ(image.pixelColor(w - 2, h - 2), QColor(Qt::white));
    const int cx = 1 + ccp::THintWindow::ArrowFieldWidth / 2;
    EXPECT_EQ(image.pixelColor(cx, 6), QColor(Qt::black)) << "the arrow";

    EXPECT_TRUE(QTest::qWaitFor([&] { return !Hint().isVisible(); }, 5000));
    QTest::qWait(100);
    EXPECT_FALSE(Hint().isVisible()) << "a timed-out hint stays away until the pointer moves on";
}

TEST_F(HintTest, TheNextHintFollowsQuicklyWhileOneShows) {
    hints.HintPause = 10;
    hints.HintShortPause = 10;
    Enter(copy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    hints.HintPause = 60000; // from here only the short pause can bring a hint
    Leave(copy);
    Enter(exportBtn);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Hint().isVisible() && Hint().Text() == exportBtn->toolTip(); }, 5000));
}

TEST_F(HintTest, NoHintOverAPlainControlAndAPressCancels) {
    hints.HintPause = 10;
    Enter(plain);
    QTest::qWait(60);
    EXPECT_FALSE(Hint().isVisible());
    Leave(plain);
    Enter(copy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    QTest::mousePress(copy, Qt::LeftButton);
    EXPECT_FALSE(Hint().isVisible());
    QTest::mouseRelease(copy, Qt::LeftButton);
}

TEST_F(HintTest, QtsOwnTooltipNeverShows) {
    QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), copy->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(copy, &e);
    EXPECT_FALSE(QToolTip::isVisible());
}

} // namespace
