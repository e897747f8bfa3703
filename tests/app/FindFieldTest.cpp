#include "app/ColorListView.h"
#include "app/Main.h"

#include "scripts/Parser.h"
#include "tests/support/Child.h"
#include "tests/support/FakeServices.h"
#include "tests/support/Run.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ccp::test::Child;

// Three files; the third repeats the first's section name, so it is hidden.
class FindFieldTest : public testing::Test {
  protected:
    ccp::test::TempDir dir;
    ccp::test::FakeServices services;
    std::string a = dir.Write("a.ccs", "BEGIN_SECTION \"Warm\"\r\n"
                                       "COLOR \"clDustyRose\" \"$007A73C0\"\r\n"
                                       "COLOR \"clRed\" \"$0000FF\"\r\n"
                                       "COLOR \"clRoseGold\" \"$0078B7E0\"\r\n"
                                       "END_SECTION\r\n");
    std::string b = dir.Write("b.ccs", "BEGIN_SECTION \"Cold\"\r\n"
                                       "COLOR \"clBlue\" \"$FF0000\"\r\n"
                                       "COLOR \"clIceRose\" \"$00F0E0FF\"\r\n"
                                       "COLOR \"clWindow\" \"$80000005\"\r\n"
                                       "END_SECTION\r\n");
    std::string c = dir.Write("c.ccs", "BEGIN_SECTION \"warm\"\r\n"
                                       "COLOR \"clRoseHidden\" \"$00000001\"\r\n"
                                       "END_SECTION\r\n");
    std::unique_ptr<ccp::TChromaForm> form;

    void SetUp() override {
        ccp::test::SetInstalledScripts(services.registry.hive, {a, b, c});
        form = std::make_unique<ccp::TChromaForm>(services.Get());
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    QLineEdit* Edit() { return Child<QLineEdit>(*form, "FindEdit"); }
    QString Status() { return Child<QLabel>(*form, "FindStatus")->text(); }
    // "Section/colour" of the selection.
    std::string Selected() {
        const auto* list = Child<ccp::TColorListView>(*form, "ListBox");
        const QModelIndex item = list->currentIndex();
        if (!item.isValid() || !list->selectionModel()->isSelected(item))
            return "none";
        return form->SelectorText() + "/" + form->ListItems().NameBytes(item.row());
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

TEST_F(FindFieldTest, TypingFindsNamesAcrossTheVisibleSectionsAndStepsRound) {
    auto* list = Child<ccp::TColorListView>(*form, "ListBox");
    const int rowsClosed = list->viewport()->height();
    list->setFocus();
    Key(Qt::Key_Slash);
    ASSERT_TRUE(Edit()->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), Edit());
    EXPECT_EQ(list->viewport()->height(), rowsClosed - 21);

    QTest::keyClicks(Edit(), "rose");
    EXPECT_EQ(Selected(), "Warm/clDustyRose");
    const char* forward[] = {"Warm/clRoseGold", "Cold/clIceRose", "Warm/clDustyRose"};
    for (const char* expected : forward) {
        Key(Qt::Key_F3);
        EXPECT_EQ(Selected(), expected);
    }
    Key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "Cold/clIceRose");
    Key(Qt::Key_Return);
    EXPECT_EQ(Selected(), "Warm/clDustyRose");

    // The constants' prefix stands for a name's start; no match leaves the
    // selection where it was and says so.
    Edit()->setText("clIce");
    EXPECT_EQ(Selected(), "Cold/clIceRose");
    Edit()->setText("roseh");
    EXPECT_EQ(Selected(), "Cold/clIceRose");
    EXPECT_EQ(Status(), "not found");

    // Typing goes on from where the user has put the selection meanwhile.
    auto* selector = Child<QComboBox>(*form, "ColorType");
    selector->setCurrentIndex(0);
    form->ColorTypeChange();
    Edit()->setText("ros");
    EXPECT_EQ(Selected(), "Warm/clDustyRose");
    selector->setCurrentIndex(1);
    form->ColorTypeChange();
    Edit()->setText("rose");
    EXPECT_EQ(Selected(), "Cold/clIceRose");

    // Escape closes it also once the focus has gone elsewhere.
    Child<QComboBox>(*form, "ColorType")->setFocus();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Edit()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->viewport()->height(), rowsClosed);
    EXPECT_EQ(Selected(), "Cold/clIceRose");
}

TEST_F(FindFieldTest, AColourSelectsTheNearestAndShowsItsDifference) {
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Edit()->isVisible());
    const struct {
        const char* typed;
        const char* selected;
        const char* status;
    } cases[] = {
        // The differences as an independent implementation (culori's
        // differenceCiede2000) gives them.
        {"#c0737a", "Warm/clDustyRose", "ΔE 0.00"},    {"#c0737b", "Warm/clDustyRose", "ΔE 0.37"},
        {"rgb(0, 0, 250)", "Cold/clBlue", "ΔE 0.64"},  {"#c07", "Warm/clDustyRose", "ΔE 19.73"},
        {"#c073", "Warm/clDustyRose", "not a colour"},
    };
    for (const auto& row : cases) {
        Edit()->setText(row.typed);
        EXPECT_EQ(Selected(), row.selected) << row.typed;
        EXPECT_EQ(Status().toStdString(), row.status) << row.typed;
    }
    // A system colour is compared as the desktop shows it (the fakes' colour
    // of index i is RGB(i, i, i)).
    Edit()->setText("#050505");
    EXPECT_EQ(Selected(), "Cold/clWindow");
    EXPECT_EQ(Status().toStdString(), "ΔE 0.00");
    // F3 steps to the next nearest.
    Key(Qt::Key_F3);
    EXPECT_EQ(Selected(), "Cold/clBlue");
}

// Rows named clNAME0 .. clNAME{count-1}, then the given lines.
std::string Section(const std::string& name, int count, const std::string& then) {
    std::string text = "BEGIN_SECTION \"" + name + "\"\r\n";
    for (int i = 0; i < count; ++i)
        text += "COLOR \"cl" + name + std::to_string(i) + "\" \"$00808080\"\r\n";
    return text + then + "END_SECTION\r\n";
}

TEST_F(FindFieldTest, AMatchInALongerSectionIsScrolledIntoSight) {
    // From a section of three rows to one whose match lies pages down.
    const std::string deep =
        dir.Write("deep.ccs", Section("Deep", 60, "COLOR \"clBottom\" \"$00563412\"\r\n"));
    ccp::test::SetInstalledScripts(services.registry.hive, {a, deep});
    form = std::make_unique<ccp::TChromaForm>(services.Get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto* list = Child<ccp::TColorListView>(*form, "ListBox");
    for (const char* typed : {"bottom", "#123456"}) {
        form->OpenFind();
        Edit()->setText(typed);
        ASSERT_EQ(Selected(), "Deep/clBottom") << typed;
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex())))
            << typed;
        form->CloseFind();
        Child<QComboBox>(*form, "ColorType")->setCurrentIndex(0);
        form->ColorTypeChange();
    }
}

TEST_F(FindFieldTest, AFileChangedWhileTheFieldIsOpenIsFoundAsItNowIs) {
    const std::string then = "COLOR \"clTarget\" \"$00563412\"\r\n";
    const std::string z = dir.Write("z.ccs", Section("Z", 10, then));
    ccp::test::SetInstalledScripts(services.registry.hive, {a, z});
    form = std::make_unique<ccp::TChromaForm>(services.Get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    for (const char* typed : {"target", "#123456"}) {
        form->OpenFind();
        Edit()->setText("nothing"); // every section read
        // The target moves down two rows; where it was, another colour now is.
        dir.Write("z.ccs", Section("Z", 12, then));
        Edit()->setText(typed);
        EXPECT_EQ(Selected(), "Z/clTarget") << typed;
        dir.Write("z.ccs", Section("Z", 10, then));
        form->CloseFind();
    }
}

// However many sections a find looks through, what it has read stays within
// the kept reading's budget, besides the section the list shows and the one
// being looked at: twelve sections of one script, each about a quarter of the
// budget, looked through by name and by colour for what none holds.
TEST_F(FindFieldTest, WhatAFindReadsStaysWithinTheKeptReadingsBudget) {
    constexpr std::size_t Budget = 512 * 1024;
    ccp::SetKeptScriptBudget(Budget);
    std::string text;
    for (int s = 0; s < 12; ++s)
        text += Section("S" + std::to_string(s), 3000, "");
    ccp::test::SetInstalledScripts(services.registry.hive, {dir.Write("many.ccs", text)});
    form = std::make_unique<ccp::TChromaForm>(services.Get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const std::size_t shown = ccp::KeptScriptBytes(); // the index and the first section
    ASSERT_GT(shown * 12, Budget * 2) << "the sections are too small to show it";
    form->OpenFind();
    for (const char* typed : {"nowhere", "#123457", "elsewhere"}) {
        Edit()->setText(typed);
        QApplication::processEvents();
        EXPECT_LE(ccp::KeptScriptBytes(), Budget + 2 * shown) << typed;
    }
    form.reset();
    ccp::SetKeptScriptBudget(ccp::DefaultKeptScriptBudget);
}

TEST_F(FindFieldTest, ASectionHiddenByAnEarlierFileSaysWhoseColoursItShows) {
    auto* selector = Child<QComboBox>(*form, "ColorType");
    ASSERT_EQ(selector->count(), 3);
    EXPECT_EQ(selector->toolTip(), "");
    selector->setCurrentIndex(2);
    form->ColorTypeChange();
    EXPECT_EQ(selector->toolTip().toStdString(),
              "Colours of " + a + ", whose section of this name hides the one in " + c);
    EXPECT_EQ(form->ListItems().NameBytes(0), "clDustyRose");
    selector->setCurrentIndex(1);
    form->ColorTypeChange();
    EXPECT_EQ(selector->toolTip(), "");
}

} // namespace
