/*
 * Opens asset packs from disk and checks what can be loaded from them, by bundle and path, by
 * resource name and as scenes. Most tests share a fixture that opens the basic fixture pack on the
 * one Assets instance and closes it afterwards; the others open packs of their own. Direct loads
 * answer at once with a pointer or null, while requests are looked at again after a frame has run.
 * Failures are followed through the returned error text, the log and the state of the request.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/assets/Assets.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace {

// VELMOR_SOURCE_DIR has to be defined by the build as a string literal; it makes the path
// independent of the working directory.
const std::string kPack = std::string(VELMOR_SOURCE_DIR) + "/tests/fixtures/pack-basic";

struct AssetsTest : ::testing::Test {
    eng::test::TestWorld t;
    eng::Assets& assets = eng::Assets::instance();
    void SetUp() override {
        std::string err;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a pack
        // that did not open.
        ASSERT_TRUE(assets.openPack(kPack, err)) << err;
    }
    // Assets is a single instance that outlives the fixture, so an open pack would carry over into
    // the next test.
    void TearDown() override { assets.close(); }
};

TEST_F(AssetsTest, TheManifestListsBundlesAndBadNamesAreRefused) {
    EXPECT_TRUE(assets.hasBundle("common"));
    EXPECT_TRUE(assets.hasBundle("scenes/main/start"));
    EXPECT_FALSE(assets.hasBundle("../outside"));
    // Being listed in the manifest is not enough: the bundle's folder must exist too. The pack
    // still opens, and the gap is told in the log.
    EXPECT_FALSE(assets.hasBundle("missing-folder"));
    EXPECT_TRUE(t.log.contains("bad bundle name"));
    EXPECT_TRUE(t.log.contains("\"missing-folder\" is listed in the manifest but has no folder"));
    EXPECT_EQ(assets.builtInScenes(), (std::vector<std::string>{"first"}));
}

TEST_F(AssetsTest, TypedLoadsByBundleAndPathAreCachedAndCaseBlind) {
    auto text = assets.load<eng::TextAsset>("common", "Assets/notes.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "hello bundle\n");
    EXPECT_EQ(text->name, "notes");
    // Comparing the pointers shows that the second load returned the same object, although the
    // path differs in case.
    EXPECT_EQ(assets.load<eng::TextAsset>("common", "assets/NOTES.txt"), text);

    auto prefab = assets.load<eng::PrefabAsset>("common", "Assets/Prefabs/Marker.prefab");
    ASSERT_NE(prefab, nullptr);
    auto* copy = eng::instantiate(*prefab);
    EXPECT_EQ(copy->name(), "Marker(Clone)");
    EXPECT_EQ(copy->tag(), "Respawn");

    // Resource names carry neither a bundle nor a file ending; the requested type narrows down
    // what is meant.
    auto json = assets.loadResource<eng::JsonAsset>("Data/enigmas");
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(json->json["steps"].size(), 3u);
    EXPECT_NE(assets.loadResource<eng::TextAsset>("English"), nullptr);
}

TEST_F(AssetsTest, MissingThingsAreReportedAndNeverLeaveARequestHanging) {
    std::string err;
    EXPECT_EQ(assets.load<eng::TextAsset>("nope", "Assets/notes.txt", &err), nullptr);
    EXPECT_NE(err.find("no bundle named \"nope\""), std::string::npos);
    EXPECT_EQ(assets.load<eng::TextAsset>("common", "Assets/none.txt", &err), nullptr);
    EXPECT_NE(err.find("has no asset"), std::string::npos);
    // Request text is a key, never a path: climbing out finds nothing.
    EXPECT_EQ(assets.load<eng::TextAsset>("common", "../../pack.json", &err), nullptr);
    EXPECT_EQ(assets.loadResource<eng::TextAsset>("../pack"), nullptr);

    // Five requests that must fail, made together before one frame runs. A request has to become
    // done even when it fails, or code that waits for it would wait forever.
    auto r1 = assets.loadAsync(typeid(eng::TextAsset), "common", "Assets/none.txt");
    auto r2 = assets.loadSceneFromBundle("scenes/main/start", "NoScene");
    auto r3 = assets.loadSceneFromBundle("no/bundle", "Start");
    auto r4 = assets.loadSceneFromBundle("scenes/main/start", "Broken");
    auto r5 = assets.initializeManifest("iOS");
    t.frames(1);
    for (auto& r : {r1, r2, r3, r4, r5}) {
        EXPECT_TRUE(r->isDone());
        EXPECT_TRUE(r->failed());
    }
    EXPECT_TRUE(t.log.contains("not valid JSON"));
    EXPECT_TRUE(t.world.activeScene().name.empty()) << "failed loads leave the current scene";
}

TEST_F(AssetsTest, ASceneFromABundleReplacesTheCurrentOneAtTheFrameEnd) {
    auto* keep = t.world.createObject("Keep");
    // Marks the object to survive the scene change; "Old" has no such mark and must be gone
    // afterwards.
    eng::dontDestroyOnLoad(keep);
    t.world.createObject("Old");
    auto req = assets.loadSceneFromBundle("scenes/main/start", "Start");
    // Not failed and not done means the request is still pending, since the old scene stays in
    // place until the frame runs.
    EXPECT_FALSE(req->failed());
    EXPECT_FALSE(req->isDone());
    EXPECT_NE(eng::find("Old"), nullptr) << "the change waits for the end of the frame";
    t.frames(1);
    EXPECT_TRUE(req->isDone());
    EXPECT_EQ(t.world.activeScene().name, "Start");
    EXPECT_EQ(t.world.activeScene().bundle, "scenes/main/start");
    EXPECT_EQ(eng::find("Old"), nullptr);
    EXPECT_NE(eng::find("Keep"), nullptr);
    EXPECT_NE(eng::find("StartRoot/bottomLeft"), nullptr);
    EXPECT_TRUE(t.log.contains("Scene \"Start\" loaded from bundle \"scenes/main/start\""));

    // A built-in scene is asked for by its name alone and goes through the same wait of one frame.
    auto builtIn = assets.loadScene("first");
    t.frames(1);
    EXPECT_TRUE(builtIn->isDone());
    EXPECT_NE(eng::find("First"), nullptr);
}

// A decoder that throws on what it reads fails that one load, named.
struct Touchy : eng::Asset {};

TEST_F(AssetsTest, ADecoderThatThrowsFailsItsLoadOnly) {
    // The type is registered for ".touchy" but asked for with a ".txt" path below, so a full path
    // reaches the decoder of the requested type whatever its ending. The exception's text becomes
    // the last part of the error, after bundle and path.
    eng::Assets::registerType(typeid(Touchy), {".touchy"}, [](const std::string&, const std::string&, std::string&)
                                  -> std::shared_ptr<eng::Asset> { throw std::runtime_error("odd bytes"); });
    std::string err;
    EXPECT_EQ(assets.load<Touchy>("common", "Assets/notes.txt", &err), nullptr);
    EXPECT_EQ(err, "common:Assets/notes.txt: odd bytes");
    EXPECT_TRUE(t.log.contains("Asset load failed: common:Assets/notes.txt: odd bytes"));
    // The same file still loads as text, so the failure is not remembered against the path.
    EXPECT_NE(assets.load<eng::TextAsset>("common", "Assets/notes.txt"), nullptr);
}

TEST(AssetsPack, ContentNestedTooDeepIsRefused) {
    // 5000 arrays inside each other, correctly closed, so depth is the fault rather than syntax.
    // The fine.json file, two levels deep, shows that nesting as such is accepted.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    eng::test::TempFolder pack;
    pack.write("bundles/Android", R"({"bundles": ["data"]})");
    pack.write("bundles/data/Assets/deep.json", deep);
    pack.write("bundles/data/Assets/fine.json", "[[1]]");
    eng::test::TestWorld t;
    std::string err;
    ASSERT_TRUE(eng::Assets::instance().openPack(pack.path(), err)) << err;
    EXPECT_EQ(eng::Assets::instance().load<eng::JsonAsset>("data", "Assets/deep.json", &err), nullptr);
    EXPECT_EQ(err, "data:Assets/deep.json: values are nested too deep");
    EXPECT_NE(eng::Assets::instance().load<eng::JsonAsset>("data", "Assets/fine.json"), nullptr);
    // Written after the first opening, which therefore succeeded without this text. Here the depth
    // sits in the pack's own description, so the opening itself fails instead of a single load.
    pack.write("pack.json", "{\"scenes\": " + deep + "}");
    EXPECT_FALSE(eng::Assets::instance().openPack(pack.path(), err));
    EXPECT_NE(err.find("pack.json: not a JSON object, or nested too deep"), std::string::npos) << err;
    eng::Assets::instance().close();
}

TEST(AssetsPack, AFolderThatIsNoPackIsAnError) {
    std::string err;
    EXPECT_FALSE(eng::Assets::instance().openPack("/nonexistent/pack", err));
    EXPECT_NE(err.find("is not a folder"), std::string::npos);
}

}  // namespace
