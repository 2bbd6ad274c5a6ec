#pragma once
// The journal panel of a room's interface: the progress model (which steps of
// which story thread of each chapter the player has found), derived from the
// solved enigmas and the built-in resource "Data/enigmas", and the screen that
// shows it (zone selectors, thread tabs, step texts).
//
// Nothing of the model is stored: it is rebuilt at every room load and after
// every newly solved enigma. Only the player's reading of step texts is saved
// (GameDataManager::JournalEntryRead). The statics outlive the panel so the
// journal reopens where the player left it, or on the newest entry.
//
// The resource: an object whose members are solved-enigma ids; each holds an
// array of entries {"zone": "01", "enigma": name, "step": n, "main": bool,
// "maxStep": n, "ifPreviousAbsent", "forceTwoPrevious", "forcePrevious"}.
// Entries that cannot be applied (no two-digit zone, a step below 1, a
// missing name or maxStep) are logged once when the resource is read and
// left out; a document that is not JSON reads as empty.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/render/Sprite.h"
#include "engine/scene/FieldTraits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Font.h"

namespace eng {
class Text;
}  // namespace eng
class GameDataManager;
class GameSingleton;
class JournalTab;
class JournalZoneSelector;

// The look of a step text.
struct TextConfig {
    std::shared_ptr<eng::Font> font;
    int fontSize = 14;
    eng::Color color{0, 0, 0, 1};
    static void describe(eng::StructFields<TextConfig>& f) {
        f.field("font", &TextConfig::font).field("fontSize", &TextConfig::fontSize).field("color", &TextConfig::color);
    }
};

// A small map that keeps its keys in first-insertion order (the screen shows
// threads in that order).
template <typename V>
struct InsertionMap {
    std::vector<std::pair<std::string, V>> items;
    V* find(const std::string& k) {
        for (auto& [key, v] : items)
            if (key == k) return &v;
        return nullptr;
    }
    const V* find(const std::string& k) const {
        for (const auto& [key, v] : items)
            if (key == k) return &v;
        return nullptr;
    }
    V& insert(const std::string& k) {
        if (V* v = find(k)) return *v;
        items.emplace_back(k, V{});
        return items.back().second;
    }
    bool empty() const { return items.empty(); }
    size_t size() const { return items.size(); }
};

class JournalController : public eng::Component {
public:
    // A step list: position n - 1 holds step n's text, or null when not revealed.
    using Steps = std::vector<std::optional<std::string>>;
    using Threads = InsertionMap<Steps>;

    // One entry of the resource, checked when it was read.
    struct Entry {
        std::string zone;  // two digits, "01"
        int zoneNumber = 0;
        std::string enigma;
        int step = 1;
        std::string stepText;
        bool main = false;
        int maxStep = 0;
        bool ifPreviousAbsent = false;
        bool forceTwoPrevious = false;
        bool forcePrevious = false;
    };

    // The resource's name among the built-in resources.
    static constexpr const char* kResource = "Data/enigmas";
    // A step beyond this is a content fault: it would make a list that long.
    static constexpr int kMaxStepNumber = 999;

    static inline bool EMPTY = true;
    static inline std::optional<int> lastUpdatedZone;
    static inline std::optional<std::string> lastAddedEnigma;
    static inline std::optional<int> lastSelectedZone;
    static inline std::optional<std::string> lastSelectedEnigma;
    static inline std::optional<nlohmann::json> enigmaData;

    // The parsed resource, read on first need and kept for the run.
    static const nlohmann::json& EnigmaData();
    static void Init();
    // Reads the resource from its text (Init's second half).
    static void Load(const std::string& document);
    static bool IsJournalEnigma(const std::string& id);
    // Forgets the resource and the selection memory (a new run, or a test).
    static void ResetStatics();

    // --- model
    InsertionMap<Threads> zoneProgress;
    InsertionMap<InsertionMap<int>> zoneMaxSteps;

    void InitProgress(const std::vector<std::string>& enigmas);
    void UpdateEnigmas(const std::string& enigmaId);
    bool ZoneEmpty(const std::string& zoneName) const;
    bool EnigmasUnread(const std::string& zoneName) const;
    void InitListener();
    GameDataManager* gameDataManager() const;

    // --- screen (scene values)
    eng::Ref<eng::GameObject> textZone;
    eng::Ref<eng::Text> title;
    TextConfig stepFont;
    TextConfig stepFontRead;
    std::shared_ptr<eng::Sprite> separatorSprite;
    std::shared_ptr<eng::PrefabAsset> tabPrefab;
    eng::Ref<eng::GameObject> tabsZone;
    float tabOffset = 0;
    eng::Ref<JournalTab> activeTab;
    std::vector<eng::Ref<JournalZoneSelector>> zoneSelectors;
    eng::Ref<JournalZoneSelector> activeZoneSelector;
    std::string currentZone = "00";
    bool displayed = false;

    void Open();
    void Close();
    void SelectZone(int n);
    void ClearTabs();
    void ClearTextZone();
    void CheckZoneRead(int zone);

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    static const std::unordered_map<std::string, std::vector<Entry>>& entries();
    // The selector of zone index i (from 0), or null.
    JournalZoneSelector* selectorAt(int i) const;
    void ChangeZone(int number);
    void AddTabs(int zoneIdx, const std::string& zone, bool main);
    void AddEnigma(int zoneIdx, const std::string& zone, int n, bool main, const std::string& name,
                   const Steps& steps, int maxStep);
    void onTabSelected(JournalTab* tab, const std::string& name, const Steps& steps, int zoneNumber);
    void DisplayEnigma(const std::string& name, const Steps& steps);
    bool allRead(const std::string& name, const Steps& steps) const;

    eng::Ref<GameSingleton> gameSingleton;
    bool listening_ = false;
};
