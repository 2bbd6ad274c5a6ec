#pragma once
// The sorting layers renderers are drawn in, back to front. Four always
// exist: "Background" (id 1), "Default" (id 0), "Foreground" (id 2) and
// "Character" (id 3), drawn in that order unless content orders them
// itself. A content pack declares its layers in pack.json:
//
//   "sortingLayers": ["Background", "Default", "Water", {"name": "UI", "id": 20}]
//
// The list is the draw order. A layer may fix its id; other new layers take
// the lowest unused id from 4 up, so ids that scenes store stay the same when
// a layer is added at the end. Standard layers the list leaves out are drawn
// first (behind it), in their usual order.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

struct SortingLayer {
    std::string name;
    int id = 0;
    bool operator==(const SortingLayer&) const = default;
};

class SortingLayers {
public:
    static constexpr int kDefaultId = 0;

    // Back to front.
    static const std::vector<SortingLayer>& all();
    // -1 when no layer has that name.
    static int idFromName(std::string_view name);
    // Empty when no layer has that id.
    static std::string nameFromId(int id);
    static bool exists(int id);
    // Place in the draw order (0 is drawn first). An id that no layer has
    // draws with "Default".
    static int rank(int id);

    // Takes the layers of a pack's settings (the whole pack.json object).
    // Bad entries are logged and skipped. No "sortingLayers" keeps the four
    // standard ones.
    static void configure(const nlohmann::json& packSettings);
    // Back to the four standard layers.
    static void reset();
};

}  // namespace eng
