// The Windows services behind the platform interfaces: memory status, the
// system colours and the sounds compiled into the executable.
#include "platform/MemoryStatus.h"
#include "platform/Sound.h"
#include "platform/win/SysColor.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <chrono>
#include <fstream>
#include <sstream>

namespace {

// The host's own figure, when Wine shows its /proc as drive Z:.
std::uint64_t HostMemTotal() {
    std::ifstream in("Z:\\proc\\meminfo");
    std::string key;
    std::uint64_t kb = 0;
    while (in >> key >> kb)
        if (key == "MemTotal:")
            return kb * 1024;
        else
            in.ignore(1 << 10, '\n');
    return 0;
}

TEST(WindowsServicesTest, MemoryIsTheMachinesUnderWindowsName) {
    auto memory = ccp::CreateMemoryStatus();
    EXPECT_EQ(memory->SystemName(), "Windows");
    const std::uint64_t host = HostMemTotal();
    if (host == 0)
        GTEST_SKIP() << "not under Wine: no host figure to compare with";
    const std::uint64_t total = memory->TotalPhys();
    EXPECT_GT(total, host / 100 * 99);
    EXPECT_LT(total, host / 100 * 101);
}

// Each index gives the colour the desktop has for it now, in the $00BBGGRR
// layout: set to colours of their own, every one reads back as set, and an
// index outside the table is black.
TEST(WindowsServicesTest, SystemColoursAreTheDesktopsOwn) {
    constexpr int n = ccp::SysColorCount;
    std::array<INT, n> indices{};
    std::array<COLORREF, n> saved{}, distinct{};
    for (int i = 0; i < n; ++i) {
        indices[i] = i;
        saved[i] = ::GetSysColor(i);
        distinct[i] = RGB(i + 1, 100 + i, 200 + i);
    }
    ASSERT_TRUE(::SetSysColors(n, indices.data(), distinct.data()));
    std::array<std::uint32_t, n> read{};
    for (int i = 0; i < n; ++i)
        read[i] = ccp::SysColor(i);
    ::SetSysColors(n, indices.data(), saved.data());
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(read[i], 0x00C86401u + 0x010101u * static_cast<std::uint32_t>(i))
            << "index " << i;
    EXPECT_EQ(ccp::SysColor(-1), 0u);
    EXPECT_EQ(ccp::SysColor(n), 0u);
}

// The five sounds are resources of the executable, named as the click
// component asks for them, holding the files' bytes.
TEST(WindowsServicesTest, TheSoundsAreResourcesOfTheProgram) {
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "ENC_00" + std::to_string(i);
        SCOPED_TRACE(name);
        HRSRC found = ::FindResourceA(nullptr, name.c_str(), "WAVE");
        ASSERT_NE(found, nullptr);
        const auto* bytes =
            static_cast<const char*>(::LockResource(::LoadResource(nullptr, found)));
        const std::string resource(bytes, ::SizeofResource(nullptr, found));
        EXPECT_EQ(resource, ccp::test::ReadAll(CCP_SOUNDS_DIR "/" + name + ".wav"));
    }
}

int bytesAsked = 0;
std::string_view CountingReader(const char*) {
    ++bytesAsked;
    return {};
}

// Without a sound device (Wine's driver is off here) playing returns at once,
// whether by name or from memory, and a name the program does not carry
// plays no default sound in its place. Played by name, a resource's bytes are
// never read.
TEST(WindowsServicesTest, PlayingWithoutADeviceReturnsAtOnce) {
    auto sound = ccp::CreateSystemSound();
    const std::string click = ccp::test::ReadAll(CCP_SOUNDS_DIR "/ENC_001.wav");
    const auto start = std::chrono::steady_clock::now();
    sound->PlayResource("ENC_001", CountingReader);
    sound->PlayResource("NO_SUCH_SOUND", CountingReader);
    sound->PlayWave(click);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(bytesAsked, 0);
}

} // namespace
