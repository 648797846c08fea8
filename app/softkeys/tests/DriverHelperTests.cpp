// The driver helper script as shipped beside the program, installing into a
// temporary root folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/softkeys/DriverSetup.h"
#include "tools/testing/TestEnvironment.h"

namespace {

using namespace Quillon;
namespace fs = std::filesystem;

// Relative to the --root folder the helper installs into.
const char* const kRules = "etc/udev/rules.d/70-quillon.rules";
const char* const kModules = "etc/modules-load.d/quillon-uinput.conf";

std::string Helper() {
    return (QuillonTesting::RuntimeDir() / "driver" / "quillon-driver").string();
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the script through /bin/sh, so it needs no execute bit. The output collects what the script
// prints and goes into failure messages.
int RunHelper(const std::vector<std::string>& args, std::string& output) {
    std::vector<std::string> argv = {"/bin/sh", Helper()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunHelperProcess(argv, output);
}

TEST(DriverHelper, InstallsRulesForTheShippedKeyboardIdsAndIsIdempotent) {
    QuillonTesting::TempDir root;
    const std::string config = (QuillonTesting::RuntimeDir() / "config.xml").string();
    std::string output;
    ASSERT_EQ(RunHelper({"install", "--root", root.Path().string(), "--config", config}, output), 0)
        << output;
    const std::string rules = ReadAll(root.Path() / kRules);
    EXPECT_NE(rules.find("KERNEL==\"uinput\", SUBSYSTEM==\"misc\", TAG+=\"uaccess\""),
              std::string::npos);
    // The ids expected from the shipped configuration. Each id needs both a hidraw access line and
    // an input event line.
    for (const char* id : {"37F1:4A01", "37F1:4A02", "37F1:4A03"}) {
        const std::string match = std::string("KERNELS==\"*:") + id + ".*\"";
        EXPECT_NE(rules.find("SUBSYSTEM==\"hidraw\", " + match + ", TAG+=\"uaccess\""),
                  std::string::npos)
            << id;
        EXPECT_NE(rules.find("SUBSYSTEM==\"input\", KERNEL==\"event*\", " + match),
                  std::string::npos)
            << id;
    }
    EXPECT_EQ(ReadAll(root.Path() / kModules), "uinput\n");

    // A second install with the same inputs must keep the content and the modification time, and
    // must print "unchanged".
    const auto written = fs::last_write_time(root.Path() / kRules);
    ASSERT_EQ(RunHelper({"install", "--root", root.Path().string(), "--config", config}, output),
              0);
    EXPECT_EQ(ReadAll(root.Path() / kRules), rules);
    EXPECT_EQ(fs::last_write_time(root.Path() / kRules), written);
    EXPECT_NE(output.find("unchanged"), std::string::npos) << output;
}

TEST(DriverHelper, IdsAreReadFromTheGivenConfiguration) {
    QuillonTesting::TempDir dir;
    // Lower-case ids and a short pid must come out the same as "1A2B:003C", so the two modes give
    // one id. The mode with no ids adds nothing.
    const fs::path config =
        dir.WriteFile("config.xml", "<config><device.info><keyboard name=\"K\">\n"
                                    "<mode value=\"0\" vid=\"1a2b\" pid=\"3c\"/>\n"
                                    "<mode value=\"1\" vid=\"1A2B\" pid=\"003C\"/>\n"
                                    "<mode value=\"2\" desc=\"no ids\"/>\n"
                                    "</keyboard></device.info></config>\n");
    std::string output;
    ASSERT_EQ(RunHelper({"install", "--root", (dir.Path() / "root").string(), "--config",
                         config.string()},
                        output),
              0)
        << output;
    const std::string rules = ReadAll(dir.Path() / "root" / kRules);
    std::size_t lines = 0;
    for (std::size_t at = rules.find("1A2B:003C"); at != std::string::npos;
         at = rules.find("1A2B:003C", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 2u) << rules; // one hidraw and one event line, not repeated
}

TEST(DriverHelper, FailuresAreReportedClearly) {
    QuillonTesting::TempDir dir;
    // A file named etc inside blocked makes it impossible to create the etc folders under that
    // root.
    const fs::path blocked = dir.WriteFile("blocked/etc", "a file where a folder must go");
    const fs::path config = (QuillonTesting::RuntimeDir() / "config.xml");
    const fs::path noIds = dir.WriteFile("empty.xml", "<config/>\n");
    // Each case gives arguments, the exit status (1 for a failed install, 2 for an unknown
    // command) and a phrase the output must contain.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"install", "--root", (dir.Path() / "blocked").string(), "--config", config.string()},
         1,
         "cannot create the folder"},
        {{"install", "--root", dir.Path().string(), "--config", (dir.Path() / "none.xml").string()},
         1,
         "cannot read"},
        {{"install", "--root", dir.Path().string(), "--config", noIds.string()}, 1, "no keyboard"},
        {{"frobnicate"}, 2, "usage"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(RunHelper(c.args, output), c.status) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
    }
    // The second and third cases use dir as the root, so this checks that their failures wrote no
    // rules file.
    EXPECT_FALSE(fs::exists(dir.Path() / kRules));
}

TEST(DriverHelper, RemoveTakesBothFilesAway) {
    QuillonTesting::TempDir root;
    const std::string config = (QuillonTesting::RuntimeDir() / "config.xml").string();
    std::string output;
    // Install first, so that remove has both files to delete.
    ASSERT_EQ(RunHelper({"install", "--root", root.Path().string(), "--config", config}, output),
              0);
    ASSERT_EQ(RunHelper({"remove", "--root", root.Path().string()}, output), 0) << output;
    EXPECT_FALSE(fs::exists(root.Path() / kRules));
    EXPECT_FALSE(fs::exists(root.Path() / kModules));
}

} // namespace
