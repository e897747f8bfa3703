/*
 * Plays sounds by default event, by number and by changed Event into a recorder, which must hold
 * 4862, 4270, 46792 and 174, with the out-of-range event 5 leaving no entry.
 */
#include "components/ClickSound.h"

#include "tests/support/RecordingSound.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ccp::test::RecordingSound;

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

} // namespace
