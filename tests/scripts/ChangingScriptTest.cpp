// A script that an editor saves in place, or a sync tool rewrites, while an
// export reads it: the unit must come from one version of the file, never
// from the first half of one and the second half of another.
#include "base/Errors.h"
#include "base/TextFile.h"
#include "scripts/ProgramConstants.h"
#include "scripts/Parser.h"
#include "scripts/PascalUnit.h"
#include "tests/support/NumberedSection.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using ccp::test::TempDir;
namespace fs = std::filesystem;

// A section large enough to take several reads; `shift` changes every value
// and no size.
std::string Palette(int shift) {
    return ccp::test::NumberedSection("Big", 110000, shift);
}

// Writes a script as saved a while ago, so that a change made now shows in
// its times as it would on any user's disk.
void WriteOld(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// Calls `change` at the `at`-th read of `path` (from 1), or at every read
// from it on.
class ChangeWhileRead {
  public:
    ChangeWhileRead(const std::string& path, int at, bool again, std::function<void()> change)
        : path_(path) {
        ccp::SetInputReadHook([=, this](const std::string& read) {
            if (read == path_ && ++reads_ >= at && (again || reads_ == at))
                change();
        });
    }
    ~ChangeWhileRead() { ccp::SetInputReadHook({}); }
    int Reads() const { return reads_; }

  private:
    std::string path_;
    int reads_ = 0;
};

using Export = std::function<void(const std::string& unit, const std::string& script)>;

struct ExportPath {
    const char* name;
    Export run;
};

const ExportPath Paths[] = {
    {"OnePass", [](const std::string& unit,
                   const std::string& script) { ccp::ExportSection(unit, script, "Big"); }},
    {"Kept",
     [](const std::string& unit, const std::string& script) {
         const ccp::SectionValues values(script, "Big");
         ccp::ExportPascalUnit(
             unit, values.Count(), [&](std::size_t i) { return values.Name(i); },
             [&](std::size_t i) { return values.ValueOf(i); });
     }},
};

struct Change {
    const char* name;
    std::function<void(const std::string& path)> apply;
};

const Change Changes[] = {
    {"TruncatedMidSection", [](const std::string& path) { fs::resize_file(path, 1'500'000); }},
    {"RewrittenInPlace",
     [](const std::string& path) {
         std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << Palette(7);
     }},
};

class ChangingScriptTest : public testing::TestWithParam<std::tuple<ExportPath, Change>> {
  protected:
    TempDir dir;
    std::string script = dir / "s.ccs";
    std::string unit = dir / "u.pas";

    // The unit an export of the file as it now is writes.
    std::string UnitOfTheFileNow() {
        TempDir other;
        fs::copy_file(script, other / "s.ccs");
        std::get<0>(GetParam()).run(other / "u.pas", other / "s.ccs");
        return ccp::test::ReadAll(other / "u.pas");
    }
};

// Changed once, at the first read, halfway and at the last: the reading that
// saw the change is thrown away and the unit is the new file's, whole.
TEST_P(ChangingScriptTest, TheUnitIsOneVersionsWhole) {
    const auto& [path, change] = GetParam();
    WriteOld(script, Palette(0));
    int reads;
    {
        ChangeWhileRead count(script, 1 << 30, false, [] {});
        path.run(unit, script);
        reads = count.Reads();
    }
    ASSERT_GE(reads, 4);
    for (int at : {1, reads / 2, reads}) {
        SCOPED_TRACE("changed at read " + std::to_string(at) + " of " + std::to_string(reads));
        WriteOld(script, Palette(0));
        {
            ChangeWhileRead once(script, at, false, [&] { change.apply(script); });
            path.run(unit, script);
        }
        EXPECT_TRUE(ccp::test::ReadAll(unit) == UnitOfTheFileNow());
    }
}

INSTANTIATE_TEST_SUITE_P(Both, ChangingScriptTest,
                         testing::Combine(testing::ValuesIn(Paths), testing::ValuesIn(Changes)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) +
                                    std::get<1>(test.param).name;
                         });

// Each change is given times of its own: two writes within one step of the
// clock that leave the size alone cannot be told apart by any reader.
void Touch(const std::string& path) {
    static int changes = 0;
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(++changes));
}

// A file that changes at every read is given up, and the old unit stays.
TEST(ChangingScriptExportTest, AFileThatNeverSettlesFailsAndKeepsTheOldUnit) {
    for (const ExportPath& path : Paths) {
        SCOPED_TRACE(path.name);
        TempDir dir;
        WriteOld(dir / "s.ccs", Palette(0));
        dir.Write("u.pas", "old unit");
        ChangeWhileRead always(dir / "s.ccs", 1, true, [&] { Touch(dir / "s.ccs"); });
        try {
            path.run(dir / "u.pas", dir / "s.ccs");
            ADD_FAILURE() << "exported a file that never stopped changing";
        } catch (const ccp::EInOutError& e) {
            EXPECT_STREQ(e.what(), "I/O error 32");
        }
        EXPECT_EQ(ccp::test::ReadAll(dir / "u.pas"), "old unit");
    }
}

// The single lookups read the file whole or not at all as well.
TEST(ChangingScriptLookupTest, ALookupThatNeverSeesOneVersionFails) {
    TempDir dir;
    const std::string script = dir / "s.ccs";
    using Lookup = std::int32_t (*)(const std::string&, const std::string&, const std::string&);
    for (Lookup lookup : {Lookup(&ccp::once::GetColorValue), Lookup(&ccp::direct::GetColorValue),
                          Lookup(&ccp::GetColorValue)}) {
        WriteOld(script, Palette(0));
        {
            ChangeWhileRead once(script, 2, false, [&] { fs::resize_file(script, 1000); });
            EXPECT_EQ(lookup(script, "Big", "c000020"), 20);
            EXPECT_EQ(lookup(script, "Big", "c100000"), ccp::ColorNotFound);
        }
        WriteOld(script, Palette(0));
        ChangeWhileRead always(script, 1, true, [&] { Touch(script); });
        EXPECT_THROW(lookup(script, "Big", "c000020"), ccp::EInOutError);
    }
}

// The section list read while an editor renames the sections at both ends:
// both old names or both new ones, never one of each.
TEST(ChangingScriptLookupTest, SectionNamesComeFromOneVersion) {
    TempDir dir;
    const std::string script = dir / "s.ccs";
    const auto named = [](char n) {
        std::string text = Palette(0);
        text.replace(text.find("Big"), 3, std::string("Top") + n);
        return text + "BEGIN_SECTION \"End" + n + "\"\r\nEND_SECTION\r\n";
    };
    WriteOld(script, named('1'));
    ccp::StringList names;
    {
        ChangeWhileRead once(script, 2, false, [&] {
            std::fstream(script, std::ios::in | std::ios::out | std::ios::binary) << named('2');
        });
        ccp::GetSectionNames(script, names);
    }
    EXPECT_EQ(names.Items(), (std::vector<std::string>{"Top2", "End2"}));
}

} // namespace
