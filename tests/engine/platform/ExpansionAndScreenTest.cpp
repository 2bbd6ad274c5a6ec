/*
 * Checks two static services, one that derives paths from the open asset pack and one that holds
 * the screen size and mode. Both rest on state that lasts for the whole process, so each test
 * closes or resets it at the start and again at the end.
 */
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/ExpansionFiles.h"
#include "engine/platform/Screen.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace eng {
namespace {

TEST(ExpansionFiles, TheDataPathNamesTheExpansionFileOnceThePackIsOpen) {
    test::LogCapture log;
    Assets::instance().close();
    EXPECT_EQ(ExpansionFiles::dataPath(), "");
    EXPECT_FALSE(ExpansionFiles::mainFile());
    EXPECT_FALSE(ExpansionFiles::requestDownload());

    test::TempFolder pack;
    std::string err;
    ASSERT_TRUE(Assets::instance().openPack(pack.path(), err)) << err;
    EXPECT_NE(ExpansionFiles::dataPath().find("velmor.obb"), std::string::npos);
    EXPECT_EQ(ExpansionFiles::folder(), Assets::instance().packDir());
    EXPECT_TRUE(ExpansionFiles::requestDownload());
    // The request refused before the pack was open counts as well: one false and one true answer
    // make 2.
    EXPECT_EQ(ExpansionFiles::downloadRequests(), 2);
    EXPECT_EQ(streamingAssetsPath(), Assets::instance().packDir() + "/streaming");
    Assets::instance().close();
}

TEST(Screen, ResolutionChangesGoThroughTheBackEnd) {
    Screen::reset();
    Screen::setResolutions({{1920, 1080, 60}, {640, 480, 60}, {1280, 720, 60}});
    // 1920 was given first, so 640 at the front shows that the list is put in order.
    EXPECT_EQ(Screen::resolutions().front(), (Resolution{640, 480, 60}));

    // Headless: no handler, the values follow the request.
    EXPECT_TRUE(Screen::setResolution(800, 600, true));
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_TRUE(Screen::fullScreen());
    // A width of zero is refused before anything is stored, so the width stays 800.
    EXPECT_FALSE(Screen::setResolution(0, 600, false));
    EXPECT_EQ(Screen::width(), 800);

    std::vector<Resolution> asked;
    Screen::setChangeHandler([&](const Resolution& r, bool) {
        asked.push_back(r);
        // The handler's answer decides: 1280 is taken, 4096 is refused and leaves the current size
        // alone. Both requests reach it, hence two entries in asked.
        return r.width <= 1280;
    });
    EXPECT_TRUE(Screen::setResolution(1280, 720, false));
    EXPECT_FALSE(Screen::setResolution(4096, 2160, false));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(Screen::currentResolution(), (Resolution{1280, 720, 0}));
    EXPECT_FALSE(Screen::fullScreen());
    Screen::reset();
}

}  // namespace
}  // namespace eng
