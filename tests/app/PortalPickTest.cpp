// Picking through the desktop portal, as on Wayland: the main window with the
// portal picker on a private session bus of the test's own, where a stand-in
// portal answers (or none does).
#include "app/ColorListView.h"
#include "app/Main.h"
#include "platform/qt/PortalScreenPicker.h"

#include "tests/support/Child.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ccp::test::Child;

// Handles events in steps of 10 ms until `ready` holds or five seconds have passed; a portal's
// answer can only arrive while events are handled. `ready` is called many times, and once more at
// the end so that a last-moment change counts, so it must have no side effects.
bool WaitFor(const std::function<bool()>& ready) {
    QElapsedTimer waited;
    waited.start();
    while (!ready() && waited.elapsed() < 5000)
        QTest::qWait(10);
    return ready();
}

// A session bus of the test's own: it starts no service of the machine's, so
// no real portal can answer on it.
class PrivateBus {
  public:
    // Leaves `address` empty if the daemon does not start or prints nothing in time. A constructor
    // cannot use fatal assertions, so whoever creates a bus checks the address.
    explicit PrivateBus(const ccp::test::TempDir& dir) {
        // The socket lies in the test's own folder, and no service directory is named, so the bus
        // has nothing it could start by itself.
        const std::string config = dir.Write(
            "bus.conf", "<busconfig><type>session</type><listen>unix:tmpdir=" + dir.Path() +
                            "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                            "<allow send_destination=\"*\"/><allow eavesdrop=\"true\"/>"
                            "<allow own=\"*\"/></policy></busconfig>");
        // Without forking, the daemon stays the child of this QProcess and can be killed by it;
        // the address it prints is the first line of its output.
        daemon_.start(
            QStandardPaths::findExecutable("dbus-daemon"),
            {"--nofork", "--print-address", "--config-file=" + QString::fromStdString(config)});
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead(5000))
            address = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        // The portal goes first, as a client of the bus. Waiting keeps a QProcess from being
        // destroyed while its program runs; one that was never started passes through at once.
        for (QProcess* p : {&portal_, &daemon_}) {
            p->kill();
            p->waitForFinished();
        }
    }

    // A stand-in portal that answers as `how` says (tests/support/QtStandInPortal.cpp).
    bool StartPortal(const QStringList& how) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        portal_.setProcessEnvironment(env);
        portal_.start(STANDIN_PORTAL_PATH, how);
        // Waits for the program's own word, so that no window opens before it is ready to answer.
        return portal_.waitForReadyRead(5000) && portal_.readLine().trimmed() == "ready";
    }

    QString address;

  private:
    QProcess daemon_, portal_;
};

// A test needs the bus first, then the portal if there is one, then Open. SetUp makes the first
// bus; tests that loop over cases replace it with NewBus.
class PortalPickTest : public testing::Test {
  protected:
    ccp::test::TempDir dir;
    ccp::test::FakeServices fakes;
    std::string a = dir.Write("a.ccs", "BEGIN_SECTION \"Warm\"\r\n"
                                       "COLOR \"clDustyRose\" \"$007A73C0\"\r\n"
                                       "COLOR \"clBlack\" \"$00000000\"\r\n"
                                       "END_SECTION\r\n");
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<ccp::PortalScreenPicker> picker;
    std::unique_ptr<ccp::TChromaForm> form;

    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown still runs, so Close has to
        // cope with nothing having been created.
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            GTEST_SKIP() << "needs dbus-daemon";
        bus = std::make_unique<PrivateBus>(dir);
        ASSERT_FALSE(bus->address.isEmpty());
        ccp::test::SetInstalledScripts(fakes.registry.hive, {a});
    }
    void TearDown() override { Close(); }

    // The window, the picker and their connection go before the bus does.
    void Close() {
        // The form was given a reference to the picker, so it must go first.
        form.reset();
        picker.reset();
        if (!connection.isEmpty())
            QDBusConnection::disconnectFromBus(connection);
        // With the name cleared and the pointers null, a second Close does nothing, as when NewBus
        // is followed by TearDown.
        connection.clear();
        bus.reset();
    }
    void NewBus() {
        Close();
        bus = std::make_unique<PrivateBus>(dir);
        ASSERT_FALSE(bus->address.isEmpty());
    }
    QString connection;

    // The main window, picking through the portal on the private bus.
    void Open() {
        // Qt hands back an existing connection when a name is reused, so each window gets a fresh
        // name and cannot end up on an earlier bus.
        static int connections = 0;
        connection = QStringLiteral("ccp-portal-test-%1").arg(++connections);
        picker = std::make_unique<ccp::PortalScreenPicker>(
            QDBusConnection::connectToBus(bus->address, connection));
        ccp::Services s = fakes.Get();
        form = std::make_unique<ccp::TChromaForm>(ccp::Services{
            s.registry, s.messages, s.fileDialogs, s.systemColors, s.sound, s.memory, *picker});
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    QLineEdit* Edit() { return Child<QLineEdit>(*form, "FindEdit"); }
    QToolButton* PickButton() { return Child<QToolButton>(*form, "PickBtn"); }
    // Gives section and colour, as in "Warm/clBlack". The current row need not be selected, so
    // both are checked before a name is given.
    std::string Selected() {
        const auto* list = Child<ccp::TColorListView>(*form, "ListBox");
        const QModelIndex item = list->currentIndex();
        if (!item.isValid() || !list->selectionModel()->isSelected(item))
            return "none";
        return form->SelectorText() + "/" + form->ListItems().NameBytes(item.row());
    }
};

TEST_F(PortalPickTest, ThePortalsColourIsFoundAsTypedOne) {
    // The portal answers in fractions of 1: 0.7529 × 255 is 192, or C0, and the other two give 73
    // and 7A. That is clDustyRose, whose $007A73C0 holds the same bytes as blue, green, red.
    ASSERT_TRUE(bus->StartPortal({"pick", "0.7529411765", "0.4509803922", "0.4784313725"}));
    Open();
    Child<QComboBox>(*form, "ColorType")->setCurrentIndex(0);
    form->OpenFind();
    EXPECT_TRUE(PickButton()->isEnabled());
    QTest::mouseClick(PickButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !form->Picking(); }));
    EXPECT_EQ(Edit()->text(), "#c0737a");
    EXPECT_EQ(Selected(), "Warm/clDustyRose");
    EXPECT_EQ(Child<QLabel>(*form, "FindStatus")->text(), QString::fromUtf8("ΔE 0.00"));
}

TEST_F(PortalPickTest, ACancelOrAFailureLeavesTheSelection) {
    // The placeholder serves twice: as the expected text and, when not empty, as the sign that the
    // field must have opened.
    const struct {
        const char* how;
        const char* placeholder;
    } cases[] = {{"cancel", ""}, {"fail", "The desktop portal could not pick a colour"}};
    for (const auto& c : cases) {
        NewBus();
        ASSERT_TRUE(bus->StartPortal({c.how}));
        Open();
        auto* list = Child<ccp::TColorListView>(*form, "ListBox");
        // Row 1 and not 0, so a selection that jumped to the top would show up as clDustyRose.
        list->setCurrentIndex(form->ListItems().index(1));
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
        // Makes sure a pick began; otherwise the wait below would succeed at once without testing
        // anything.
        ASSERT_TRUE(form->Picking()) << c.how;
        ASSERT_TRUE(WaitFor([&] { return !form->Picking(); })) << c.how;
        EXPECT_EQ(Selected(), "Warm/clBlack") << c.how;
        EXPECT_EQ(Edit()->text(), "") << c.how;
        EXPECT_EQ(Edit()->placeholderText(), c.placeholder) << c.how;
        // A cancel does not even open the field.
        EXPECT_EQ(Edit()->isVisible(), *c.placeholder != 0) << c.how;
    }
}

TEST_F(PortalPickTest, WithoutAPortalThatPicksTheButtonAndCtrlESayWhy) {
    const struct {
        const char* how; // nullptr: no portal at all
        const char* why;
    } cases[] = {{nullptr, "No desktop portal runs to pick colours"},
                 {"old", "The desktop portal cannot pick colours"}};
    for (const auto& c : cases) {
        // A new bus for each case, so that no portal from the case before can answer.
        NewBus();
        if (c.how) {
            ASSERT_TRUE(bus->StartPortal({c.how}));
        }
        Open();
        form->OpenFind();
        EXPECT_FALSE(PickButton()->isEnabled()) << c.why;
        EXPECT_EQ(PickButton()->toolTip(), c.why);
        // Closed again so that the visible field checked below is the work of Ctrl+E and not of
        // OpenFind.
        form->CloseFind();
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
        // Checked without waiting: the pick is refused at once, and the reason the tooltip gave
        // now stands in the field.
        EXPECT_FALSE(form->Picking());
        EXPECT_TRUE(Edit()->isVisible());
        EXPECT_EQ(Edit()->placeholderText(), c.why);
    }
}

} // namespace
