/*
 * Checks that OpenOutputFile opens only a regular file or a new name, and refuses anything else
 * with descriptor -1 and a reason in words. The parameterized cases plant a link, pipe or folder
 * at the name "report" in a fresh temporary folder, then open it and make sure a neighbouring file
 * kept its text. The other tests cover a pipe with a reader, a device named directly, and new,
 * existing and unreachable files. After a success the test owns the descriptor: it writes through
 * WriteAll and closes it before reading the file back.
 */
#include "base/output_file.h"
#include "base/write_all.h"

#include "tests/support/named_case.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace kelvorin {
namespace {

constexpr std::string_view kReport = "the report\n";
// Neither empty nor equal to kReport, so both emptying and overwriting through a link would show.
constexpr std::string_view kVictim = "root's own file\n";

// A name in a folder that others write into, as something else may have left it.
struct PlantedCase {
    std::string name;
    // Runs after "victim" is written and before the open, and leaves its object at "report".
    std::function<void(const TemporaryFolder&)> plant;
    std::string problem;
};

class OutputFileRefusesTest : public testing::TestWithParam<PlantedCase> {};

TEST_P(OutputFileRefusesTest, WritesNothingAndSaysWhy) {
    const TemporaryFolder folder;
    folder.Write("victim", kVictim);
    GetParam().plant(folder);

    const OutputFile file = OpenOutputFile(folder / "report");

    EXPECT_EQ(file.Descriptor, -1);
    EXPECT_EQ(file.Problem, GetParam().problem);
    EXPECT_EQ(folder.Read("victim"), kVictim);
}

// The target need not exist, which the LinkToNothingYet case uses. gtest's ASSERT macros need a
// function returning void, and a failure leaves only this helper, not the test.
void LinkTo(const TemporaryFolder& folder, const char* target) {
    ASSERT_EQ(::symlink(target, (folder / "report").c_str()), 0);
}

void MakePipe(const TemporaryFolder& folder) {
    ASSERT_EQ(::mkfifo((folder / "report").c_str(), 0666), 0);
}

INSTANTIATE_TEST_SUITE_P(
    PlantedInItsPlace, OutputFileRefusesTest,
    testing::Values(PlantedCase{"LinkToAnotherFile",
                                [](const TemporaryFolder& f) { LinkTo(f, (f / "victim").c_str()); },
                                "it is a symbolic link"},
                    PlantedCase{"LinkToNothingYet",
                                [](const TemporaryFolder& f) { LinkTo(f, (f / "made").c_str()); },
                                "it is a symbolic link"},
                    // A pipe nobody reads would block an ordinary open for ever.
                    PlantedCase{"PipeWithoutReader", MakePipe, "it is not a regular file"},
                    PlantedCase{"Folder",
                                [](const TemporaryFolder& f) {
                                    ASSERT_EQ(::mkdir((f / "report").c_str(), 0777), 0);
                                },
                                "it is not a regular file"},
                    PlantedCase{"Device", [](const TemporaryFolder& f) { LinkTo(f, "/dev/null"); },
                                "it is a symbolic link"}),
    CaseName());

// With a reader present even a non-blocking open for writing would succeed, so the refusal has to
// come from the kind of file.
TEST(OutputFileTest, PipeWithAReaderIsNotWritten) {
    const TemporaryFolder folder;
    MakePipe(folder);
    // O_NONBLOCK lets this open return at once although no writer exists.
    const int reader = ::open((folder / "report").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    const OutputFile file = OpenOutputFile(folder / "report");

    EXPECT_EQ(file.Descriptor, -1);
    EXPECT_EQ(file.Problem, "it is not a regular file");
    char byte = 0;
    // 0 means end of file: no byte is waiting and no writer is still open. A waiting byte would
    // give 1, an open but silent writer -1.
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "something reached the pipe";
    ::close(reader);
}

TEST(OutputFileTest, DeviceItselfIsRefusedUnopened) {
    const OutputFile file = OpenOutputFile("/dev/null");
    EXPECT_EQ(file.Descriptor, -1);
    EXPECT_EQ(file.Problem, "it is not a regular file");
}

TEST(OutputFileTest, NewFileTakesTheWholeText) {
    const TemporaryFolder folder;
    const OutputFile file = OpenOutputFile(folder / "report");
    ASSERT_GE(file.Descriptor, 0) << file.Problem;
    EXPECT_EQ(WriteAll(file.Descriptor, kReport).Error, 0);
    ::close(file.Descriptor);
    EXPECT_EQ(folder.Read("report"), kReport);
}

TEST(OutputFileTest, ExistingFileIsEmptiedFirst) {
    const TemporaryFolder folder;
    // These 32 bytes outlast the 11 of kReport, so without emptying the last 21 would remain
    // behind the new text.
    folder.Write("report", "an older and much longer report\n");
    const OutputFile file = OpenOutputFile(folder / "report");
    ASSERT_GE(file.Descriptor, 0) << file.Problem;
    EXPECT_EQ(WriteAll(file.Descriptor, kReport).Error, 0);
    ::close(file.Descriptor);
    EXPECT_EQ(folder.Read("report"), kReport);
}

TEST(OutputFileTest, MissingFolderGivesTheSystemsWords) {
    const TemporaryFolder folder;
    // Creating a file makes only the last part of a path, so the absent folder "none" fails the
    // open.
    const OutputFile file = OpenOutputFile(folder / "none" / "report");
    EXPECT_EQ(file.Descriptor, -1);
    EXPECT_EQ(file.Problem, "No such file or directory");
}

} // namespace
} // namespace kelvorin
