// `cmake --install` of this build into a temporary prefix: one program
// folder with the binary and every data file it reads beside itself, the
// launcher in bin, the desktop entry, the icons and the device rules.
#include "tools/testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(InstallTest, LaysOutTheProgramFolderAndTheDesktopFiles) {
    QuillonTesting::TempDir prefix;
    const std::string command = std::string("\"") + QUILLON_CMAKE_COMMAND + "\" --install \"" +
                                QUILLON_BUILD_DIR + "\" --prefix \"" + prefix.Path().string() +
                                "\" > \"" + (prefix.Path() / "install.log").string() + "\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const fs::path program = prefix.Path() / "lib/quillon";
    for (const char* file : {"quillon", "config.xml", "layouts/Q400.xml", "language/1033.lan",
                             "language/2052.lan", "language/1046.lan", "skins/theme1/Quillon.ico",
                             "skins/theme1/bk_prompt.png", "driver/quillon-driver"})
        EXPECT_TRUE(fs::is_regular_file(program / file)) << file;
    EXPECT_NE(fs::status(program / "quillon").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    EXPECT_NE(fs::status(program / "driver/quillon-driver").permissions() & fs::perms::owner_exec,
              fs::perms::none);

    // The launcher leads to the binary in the program folder, which finds
    // its files through its real path.
    const fs::path launcher = prefix.Path() / "bin/quillon";
    ASSERT_TRUE(fs::is_symlink(launcher));
    EXPECT_EQ(fs::canonical(launcher), fs::canonical(program / "quillon"));

    EXPECT_TRUE(fs::is_regular_file(prefix.Path() / "share/applications/quillon.desktop"));
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const fs::path icon = prefix.Path() / "share/icons/hicolor" /
                              (std::to_string(size) + "x" + std::to_string(size)) /
                              "apps/quillon.png";
        EXPECT_GT(fs::exists(icon) ? fs::file_size(icon) : 0, 0u) << icon;
    }

    std::ifstream rules(prefix.Path() / "lib/udev/rules.d/70-quillon.rules");
    std::string text((std::istreambuf_iterator<char>(rules)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("SUBSYSTEM==\"hidraw\", KERNELS==\"*:37F1:4A01.*\", TAG+=\"uaccess\""),
              std::string::npos)
        << text;
}

} // namespace
