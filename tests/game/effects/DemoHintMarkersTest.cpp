// The demo pack's hint markers: a marker drawn under the object it marks is
// not seen, and without a marker layer of their own markers go to the
// foreground, below the characters' layer. Every object the Hint key marks
// whose pictures lie on the characters' layer names its marker's layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";

void pictureLayers(const nlohmann::json& o, std::set<std::string>& out) {
    for (const auto& c : o.value("components", nlohmann::json::array())) {
        const std::string type = c.value("type", "");
        if (type == "SpriteRenderer" || type == "RigRenderer") out.insert(c.value("sortingLayerName", "Default"));
    }
    for (const auto& child : o.value("children", nlohmann::json::array())) pictureLayers(child, out);
}

void unmarked(const nlohmann::json& o, const std::string& path, std::vector<std::string>& out) {
    std::set<std::string> types;
    for (const auto& c : o.value("components", nlohmann::json::array())) types.insert(c.value("type", ""));
    const std::string name = path + "/" + o.value("name", "?");
    if (types.count("MouseComponent") && !types.count("PortalComponent") && !types.count("MarkerRenderer")) {
        std::set<std::string> layers;
        pictureLayers(o, layers);
        if (layers.count("Character")) out.push_back(name);
    }
    for (const auto& child : o.value("children", nlohmann::json::array())) unmarked(child, name, out);
}

TEST(DemoHintMarkers, ObjectsOnTheCharactersLayerNameTheirMarkersLayer) {
    std::vector<std::string> missing;
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(kDemo + "/bundles")) {
        const auto ext = e.path().extension();
        if (ext != ".scene" && ext != ".prefab") continue;
        std::ifstream in(e.path());
        const nlohmann::json doc = nlohmann::json::parse(in);
        ++files;
        const nlohmann::json roots = doc.contains("objects") ? doc["objects"] : nlohmann::json::array({doc});
        for (const auto& o : roots) unmarked(o, e.path().filename().string(), missing);
    }
    EXPECT_GT(files, 10);
    EXPECT_EQ(missing, std::vector<std::string>{});
}

}  // namespace
