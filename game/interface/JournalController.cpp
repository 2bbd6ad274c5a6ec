/*
 * Turns the JSON journal resource and the player's enigma ids into a per-zone model of steps, and
 * draws that model as tabs and step texts. Load checks the resource into entries held in statics;
 * InitProgress keeps those whose id the GameDataManager lists and fills zoneProgress, which the
 * read marks and the drawing both use. Choosing a zone runs SelectZone, ChangeZone, AddTabs and
 * AddEnigma; a selected tab runs onTabSelected, which draws its steps and marks them read. An
 * enigma update rebuilds the model and leaves its zone and name in statics for the next Open.
 * InitListener must find the GameDataManager first, so awake tries it and start tries again.
 */
#include "game/interface/JournalController.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameSingleton.h"
#include "game/core/Localization.h"
#include "game/interface/JournalTabs.h"

VELMOR_COMPONENT(JournalController, "JournalController", "Component") {
    c.field("textZone", &JournalController::textZone);
    c.field("title", &JournalController::title);
    c.field("stepFont", &JournalController::stepFont);
    c.field("stepFontRead", &JournalController::stepFontRead);
    c.field("separatorSprite", &JournalController::separatorSprite);
    c.field("tabPrefab", &JournalController::tabPrefab);
    c.field("tabsZone", &JournalController::tabsZone);
    c.field("zoneSelectors", &JournalController::zoneSelectors);
    c.method("Open", &JournalController::Open);
    c.method("Close", &JournalController::Close);
    c.method("SelectZone", &JournalController::SelectZone);
}

namespace {

using EntryMap = std::unordered_map<std::string, std::vector<JournalController::Entry>>;
// The checked entries by enigma id, filled by Load beside enigmaData. Both are static, so they
// must be cleared and filled together, as Init, Load and ResetStatics do. Being local to the
// function, the map is built on first use.
EntryMap& entryMap() {
    static EntryMap m;
    return m;
}

// A missing flag counts as false, and so does one that is not a JSON boolean: "main": 1 gives a
// secondary entry.
bool flag(const nlohmann::json& e, const char* name) {
    auto it = e.find(name);
    return it != e.end() && it->is_boolean() && it->get<bool>();
}

// Checks one entry of the resource; a fault is logged and the entry left out.
std::optional<JournalController::Entry> readEntry(const std::string& id, size_t i, const nlohmann::json& e) {
    // Logs the reason and yields nullopt, so each check below can leave with a single return.
    auto fault = [&](const std::string& why) {
        eng::logError("Journal: entry ", i, " of \"", id, "\" in \"", JournalController::kResource, "\" ", why,
                      "; it is left out");
        return std::nullopt;
    };
    if (!e.is_object()) return fault("is not an object");
    JournalController::Entry out;
    auto zone = e.find("zone");
    if (zone == e.end() || !zone->is_string()) return fault("has no \"zone\" text");
    out.zone = zone->get<std::string>();
    // The text is checked before std::stoi, which therefore cannot throw here. It is also kept as
    // written, because the model's keys begin with it: "03" gives "03_main".
    if (out.zone.size() != 2 || !std::isdigit((unsigned char)out.zone[0]) || !std::isdigit((unsigned char)out.zone[1]) ||
        out.zone == "00")
        return fault("has the zone \"" + out.zone + "\", not two digits from \"01\"");
    out.zoneNumber = std::stoi(out.zone);
    auto name = e.find("enigma");
    if (name == e.end() || !name->is_string() || name->get<std::string>().empty())
        return fault("has no \"enigma\" name");
    out.enigma = name->get<std::string>();
    auto step = e.find("step");
    if (step == e.end() || !step->is_number_integer()) return fault("has no integer \"step\"");
    // Read as long long so that the range is checked before narrowing to int; the step later sizes
    // a vector, which the upper limit keeps bounded.
    const long long s = step->get<long long>();
    if (s < 1 || s > JournalController::kMaxStepNumber)
        return fault("has the step " + std::to_string(s) + ", outside 1.." +
                     std::to_string(JournalController::kMaxStepNumber));
    out.step = int(s);
    out.stepText = std::to_string(s);
    auto maxStep = e.find("maxStep");
    if (maxStep == e.end() || !maxStep->is_number_integer()) return fault("has no integer \"maxStep\"");
    // Unlike a bad step, a maxStep out of range does not reject the entry: -2 becomes 0, and a
    // value that is too large becomes kMaxStepNumber.
    out.maxStep = int(std::clamp<long long>(maxStep->get<long long>(), 0, JournalController::kMaxStepNumber));
    out.main = flag(e, "main");
    out.ifPreviousAbsent = flag(e, "ifPreviousAbsent");
    out.forceTwoPrevious = flag(e, "forceTwoPrevious");
    out.forcePrevious = flag(e, "forcePrevious");
    return out;
}

// A step slot that was never filled and one holding empty text are both gaps, skipped when drawing
// and when checking what was read.
bool blank(const std::optional<std::string>& s) { return !s || s->empty(); }

// One key serves both as the localization key of the step's text and as its read mark in the
// GameDataManager: enigma "well", step "2" gives "journal_well_step2".
std::string stepKey(const std::string& name, const std::string& step) { return "journal_" + name + "_step" + step; }

}  // namespace

// --- the resource

void JournalController::Init() {
    // An empty object rather than an unset value: after a failed load EnigmaData finds something
    // here and does not try, and log, again on each call.
    enigmaData = nlohmann::json::object();
    entryMap().clear();
    std::string err;
    auto text = eng::Assets::instance().loadResource<eng::TextAsset>(kResource, &err);
    if (!text) {
        eng::logError("Journal: no resource \"", kResource, "\": ", err, "; the journal stays empty");
        return;
    }
    Load(text->text);
}

// Replaces all entries with those of `document`. A faulty entry costs only itself, while a
// document that does not parse to an object leaves the journal empty.
void JournalController::Load(const std::string& document) {
    enigmaData = nlohmann::json::object();
    entryMap().clear();
    // With false as the last argument the parser does not throw on bad JSON; it returns a
    // discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(document, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        eng::logError("Journal: \"", kResource, "\" is not a JSON object; the journal stays empty");
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // The list is created before the array test, so an id whose value is faulty, or whose
        // entries are all rejected, still counts for IsJournalEnigma, with no entries.
        auto& list = entryMap()[it.key()];
        if (!it->is_array()) {
            eng::logError("Journal: \"", it.key(), "\" in \"", kResource, "\" is not an array of entries");
            continue;
        }
        for (size_t i = 0; i < it->size(); ++i)
            if (auto e = readEntry(it.key(), i, (*it)[i])) list.push_back(std::move(*e));
    }
    enigmaData = std::move(doc);
}

// Loads on first use; an unset enigmaData is the sign that nothing was loaded since the start or
// the last ResetStatics.
const nlohmann::json& JournalController::EnigmaData() {
    if (!enigmaData) Init();
    return *enigmaData;
}

const EntryMap& JournalController::entries() {
    // Called for its effect: it makes sure the map is filled before it is handed out.
    EnigmaData();
    return entryMap();
}

bool JournalController::IsJournalEnigma(const std::string& id) { return entries().count(id) != 0; }

void JournalController::ResetStatics() {
    EMPTY = true;
    lastUpdatedZone.reset();
    lastAddedEnigma.reset();
    lastSelectedZone.reset();
    lastSelectedEnigma.reset();
    enigmaData.reset();
    entryMap().clear();
}

// --- the model

GameDataManager* JournalController::gameDataManager() const {
    GameSingleton* gs = gameSingleton.get();
    return gs ? gs->GameDataManager() : nullptr;
}

// Rebuilds the whole model from the ids in `enigmas`; ids without journal entries are passed over.
// It also clears the tabs and texts and draws nothing itself, so the screen stays blank until a
// zone is selected again.
void JournalController::InitProgress(const std::vector<std::string>& enigmas) {
    ClearTabs();
    ClearTextZone();
    zoneProgress = {};
    zoneMaxSteps = {};
    const EntryMap& data = entries();
    const int zones = int(zoneSelectors.size());
    for (const std::string& id : enigmas) {
        auto found = data.find(id);
        if (found == data.end()) continue;
        for (const Entry& e : found->second) {
            // Without a screen (a panel with no selectors) every zone counts.
            if (zones > 0 && e.zoneNumber > zones) {
                eng::logWarning("Journal: \"", id, "\" names the zone ", e.zone, " but the journal has ", zones,
                                " zones; the entry is left out");
                continue;
            }
            const std::string key = e.zone + (e.main ? "_main" : "_secondary");
            Threads& threads = zoneProgress.insert(key);
            InsertionMap<int>& maxSteps = zoneMaxSteps.insert(key);
            Steps* steps = threads.find(e.enigma);
            if (!steps) {
                // The first entry met for a thread fixes its maxStep; the values of later entries
                // for the same zone, group and enigma are ignored.
                steps = &threads.insert(e.enigma);
                maxSteps.insert(e.enigma) = e.maxStep;
            }
            // The list only grows, and its size is the highest step number met. Step 4 arriving
            // first gives four slots, with the first three still gaps.
            if (int(steps->size()) < e.step) steps->resize(e.step);
            const int s = e.step;
            // Step s lives in slot s - 1. With ifPreviousAbsent, step 3 is written only while slot
            // 1 (step 2) is blank, so the result can depend on the order of the ids. For step 1
            // there is no previous slot and the flag has no effect.
            if (!(s >= 2 && e.ifPreviousAbsent) || blank((*steps)[s - 2])) (*steps)[s - 1] = e.stepText;
            // The force flags fill earlier steps the player never got: step 3 with
            // forceTwoPrevious also writes "2" and "1". At step 2 that flag is passed over and
            // forcePrevious, if set, fills step 1.
            if (s >= 3 && e.forceTwoPrevious) {
                (*steps)[s - 2] = std::to_string(s - 1);
                (*steps)[s - 3] = std::to_string(s - 2);
            } else if (s >= 2 && e.forcePrevious) {
                (*steps)[s - 2] = std::to_string(s - 1);
            }
            // Only ever turned off here; awake and ResetStatics turn it back on.
            EMPTY = false;
        }
    }
}

// Runs for each enigma the GameDataManager reports. When the id has several entries, the last one
// decides which zone and tab the next Open goes to. The statics are zero-based for the zone, while
// the entry's number starts at 1.
void JournalController::UpdateEnigmas(const std::string& enigmaId) {
    const EntryMap& data = entries();
    auto found = data.find(enigmaId);
    if (found == data.end()) return;
    for (const Entry& e : found->second) {
        if (JournalZoneSelector* z = selectorAt(e.zoneNumber - 1)) {
            z->setRead(false);
            z->setEmpty(false);
        }
        lastUpdatedZone = e.zoneNumber - 1;
        lastAddedEnigma = e.enigma;
    }
    if (GameDataManager* gdm = gameDataManager()) InitProgress(gdm->Enigmas());
}

// `zoneName` is a model key with its group, such as "01_main", not the bare zone number.
bool JournalController::ZoneEmpty(const std::string& zoneName) const {
    const Threads* t = zoneProgress.find(zoneName);
    return !t || t->empty();
}

// Gaps do not count, so a thread without any filled step is read. Without a GameDataManager a
// filled step counts as unread.
bool JournalController::allRead(const std::string& name, const Steps& steps) const {
    GameDataManager* gdm = gameDataManager();
    for (const auto& s : steps)
        if (!blank(s) && !(gdm && gdm->IsJournalEntryRead(stepKey(name, *s)))) return false;
    return true;
}

bool JournalController::EnigmasUnread(const std::string& zoneName) const {
    const Threads* t = zoneProgress.find(zoneName);
    if (!t) return false;
    for (const auto& [name, steps] : t->items)
        if (!allRead(name, steps)) return true;
    return false;
}

// May be called again: the listening_ flag keeps the controller from subscribing twice, while the
// model is rebuilt each time. With no "LevelHelper" or no data manager it returns without changing
// anything.
void JournalController::InitListener() {
    eng::GameObject* helper = eng::find("LevelHelper");
    GameSingleton* gs = helper ? helper->getComponent<GameSingleton>() : nullptr;
    GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    if (!gdm) return;
    gameSingleton = gs;
    InitProgress(gdm->Enigmas());
    if (!listening_) {
        gdm->OnEnigmaUpdated.add([this](const std::string& id) { UpdateEnigmas(id); }, this);
        listening_ = true;
    }
}

void JournalController::awake() {
    EMPTY = true;
    InitListener();
}

void JournalController::start() {
    EnigmaData();
    displayed = false;
    tabOffset = 0;
    if (!gameDataManager()) InitListener();
    for (size_t n = 0; n < zoneSelectors.size(); ++n) {
        JournalZoneSelector* z = zoneSelectors[n].get();
        if (!z) continue;
        z->OnSelect.addListener([this, n] { SelectZone(int(n)); }, this);
        z->UnSelect();
        CheckZoneRead(int(n) + 1);
    }
    const int w = eng::Screen::width(), h = eng::Screen::height();
    // Wide screens get the larger scale: 16:9 is about 1.78 and gives 0.9, while 16:10 (1.6) and
    // 4:3 (1.33) give 0.8. The depth scale is kept.
    const float s = (h > 0 && float(w) / float(h) > 1.65f) ? 0.9f : 0.8f;
    const eng::Vec3 scale = transform()->localScale();
    transform()->setLocalScale({s, s, scale.z});
}

void JournalController::onDestroy() {
    // The subscription captures `this`, so it has to go before the controller does.
    if (GameDataManager* gdm = gameDataManager()) gdm->OnEnigmaUpdated.removeOwner(this);
    listening_ = false;
}

// --- the screen

JournalZoneSelector* JournalController::selectorAt(int i) const {
    if (i < 0 || i >= int(zoneSelectors.size())) return nullptr;
    return zoneSelectors[i].get();
}

// `zone` counts from 1. A zone with neither main nor secondary threads is marked empty and also
// read, so that it does not announce anything new; otherwise one unread step in either group makes
// it unread.
void JournalController::CheckZoneRead(int zone) {
    JournalZoneSelector* z = selectorAt(zone - 1);
    if (!z) return;
    const std::string stem = "0" + std::to_string(zone);
    const std::string mainKey = stem + "_main", secondaryKey = stem + "_secondary";
    if (ZoneEmpty(mainKey) && ZoneEmpty(secondaryKey)) {
        z->setEmpty(true);
        z->setRead(true);
    } else {
        z->setEmpty(false);
        z->setRead(!(EnigmasUnread(mainKey) || EnigmasUnread(secondaryKey)));
    }
}

// Tries the zone of the newest entry, then the zone last selected, then the one matching the
// level. Each attempt counts only if the selector accepts it.
void JournalController::Open() {
    const int zones = int(zoneSelectors.size());
    bool chosen = false;
    if (lastUpdatedZone) {
        if (JournalZoneSelector* z = selectorAt(*lastUpdatedZone); z && z->TrySelect()) {
            // Cleared after the selection, not before, because AddEnigma consults it to hold the
            // choice for the new enigma's tab. A refused selection keeps it for a later Open.
            lastUpdatedZone.reset();
            chosen = true;
        }
    }
    if (!chosen && lastSelectedZone) {
        if (JournalZoneSelector* z = selectorAt(*lastSelectedZone); z && z->TrySelect()) chosen = true;
    }
    if (!chosen && zones > 0) {
        int chapter = 0;
        if (GameSingleton* gs = gameSingleton.get()) {
            const std::string& level = gs->CurrentLevelName();
            const std::string head = level.substr(0, level.find('_'));
            // The chapter is the level name's leading number: "03_12_ecurie" gives 3. At most
            // three digits are accepted, which keeps std::stoi in range; other names leave 0,
            // which the clamp turns into the first zone.
            if (!head.empty() && head.size() <= 3 && std::all_of(head.begin(), head.end(), ::isdigit))
                chapter = std::stoi(head);
        }
        chapter = std::clamp(chapter, 1, zones);
        if (JournalZoneSelector* z = selectorAt(chapter - 1)) z->TrySelect();
    }
    // Set last, so that tab changes made while opening do not mark the tab being left as read.
    displayed = true;
}

void JournalController::Close() { displayed = false; }

void JournalController::SelectZone(int n) {
    // The remembered enigma belongs to one zone. Moving to another forgets it, so the first tab
    // can be picked there; selecting the same zone again returns to it.
    if (!lastSelectedZone || *lastSelectedZone != n) {
        lastSelectedZone = n;
        lastSelectedEnigma.reset();
    }
    ChangeZone(n + 1);
}

void JournalController::ChangeZone(int number) {
    if (number == 0) number = 1;
    JournalZoneSelector* next = selectorAt(number - 1);
    if (JournalZoneSelector* active = activeZoneSelector.get(); active && active != next) {
        // currentZone still names the zone being left, so its mark is refreshed before the name is
        // overwritten below.
        CheckZoneRead(std::atoi(currentZone.c_str()));
        active->UnSelect();
    }
    currentZone = "0" + std::to_string(number);
    activeZoneSelector = next;
    ClearTabs();
    ClearTextZone();
    AddTabs(number - 1, currentZone, true);
    // Sets the secondary tabs apart from the main ones. With two main tabs 150 wide the offset is
    // 300, and the secondary group starts at 400.
    tabOffset += 100;
    AddTabs(number - 1, currentZone, false);
    if (auto* menu = gameObject()->getComponent<JournalMenuController>()) menu->SelectZone(number - 1);
}

void JournalController::ClearTabs() {
    tabOffset = 0;
    // Forgotten together with the tabs, so that the next selection does not try to unselect one of
    // the old ones, and AddEnigma sees that none is chosen yet.
    activeTab = nullptr;
    if (eng::GameObject* tabs = tabsZone.get())
        for (eng::Transform* c : tabs->transform()->children()) eng::destroy(c->gameObject());
}

void JournalController::ClearTextZone() {
    if (eng::GameObject* zone = textZone.get())
        for (eng::Transform* c : zone->transform()->children()) eng::destroy(c->gameObject());
    if (eng::Text* t = title.get()) t->setText("");
}

void JournalController::AddTabs(int zoneIdx, const std::string& zone, bool main) {
    const std::string key = zone + (main ? "_main" : "_secondary");
    const Threads* threads = zoneProgress.find(key);
    if (!threads) return;
    const InsertionMap<int>* maxSteps = zoneMaxSteps.find(key);
    int n = 0;
    for (const auto& [name, steps] : threads->items) {
        const int* max = maxSteps ? maxSteps->find(name) : nullptr;
        AddEnigma(zoneIdx, zone, n++, main, name, steps, max ? *max : 0);
    }
}

void JournalController::AddEnigma(int zoneIdx, const std::string& zone, int n, bool main, const std::string& name,
                                  const Steps& steps, int maxStep) {
    eng::GameObject* tabs = tabsZone.get();
    if (!tabPrefab || !tabs) {
        eng::logWarning("JournalController: \"", gameObject()->path(), "\" has no tab template or tab container");
        return;
    }
    eng::GameObject* go = eng::instantiate(*tabPrefab, tabs->transform());
    JournalTab* tab = go->getComponent<JournalTab>();
    if (!tab) {
        eng::logError("JournalController: the tab template has no JournalTab");
        eng::destroy(go);
        return;
    }
    // The size is the highest step reached, not the number of filled steps: with a maxStep of 4,
    // holding step 4 completes the thread even if step 2 is a gap.
    if (int(steps.size()) == maxStep) {
        tab->isComplete = true;
        if (eng::Transform* tick = go->transform()->find("Tick"))
            if (auto* img = tick->gameObject()->getComponent<eng::Image>()) img->setColor({1, 1, 1, 1});
        if (eng::Image* img = tab->image()) {
            eng::Color c = img->color();
            img->setColor({c.r, c.g, c.b, 0.4f});
        }
    }
    if (auto* rt = go->getComponent<eng::RectTransform>()) {
        const eng::Vec2 at = rt->anchoredPosition();
        // Tabs are laid out left to right from the template's own x; each one moves the offset on
        // by its width.
        rt->setAnchoredPosition({at.x + tabOffset, at.y});
        tabOffset += rt->size().x;
    }
    tab->index = n;
    tab->isMain = main;
    const int zoneNumber = std::atoi(zone.c_str());
    // The step list is copied: a rebuild replaces the model under a live tab.
    eng::Ref<JournalTab> self = tab;
    // The tab is held through a Ref, so a selection arriving after its destruction finds null and
    // does nothing.
    tab->OnSelect.addListener([this, self, name, steps, zoneNumber] {
        if (JournalTab* t = self.get()) onTabSelected(t, name, steps, zoneNumber);
    }, this);
    // Taken before the tab may be selected below, since drawing its steps marks them read.
    tab->setRead(allRead(name, steps));

    // The newly added enigma wins, then the one last selected, then the first tab built. That last
    // case is held back while the updated zone still awaits its new enigma: if that is the third
    // tab, the first two are not picked on the way.
    const bool pick = (lastAddedEnigma && *lastAddedEnigma == name) ||
                      (!lastAddedEnigma && lastSelectedEnigma && *lastSelectedEnigma == name) ||
                      (!activeTab.get() && !lastSelectedEnigma &&
                       !(lastUpdatedZone && *lastUpdatedZone == zoneIdx && lastAddedEnigma));
    if (pick) {
        // Used up by this one choice; later builds fall back on the enigma last selected.
        if (lastAddedEnigma && *lastAddedEnigma == name) lastAddedEnigma.reset();
        tab->Select();
        activeTab = tab;
    } else {
        tab->UnSelect();
    }
}

void JournalController::onTabSelected(JournalTab* tab, const std::string& name, const Steps& steps, int zoneNumber) {
    if (JournalTab* active = activeTab.get(); active && active != tab) {
        // A tab takes its read look when the player leaves it, and only while the journal is open.
        if (displayed) active->setRead(true);
        active->UnSelect();
    }
    // Runs before DisplayEnigma marks the new tab's steps, so the zone stays unread while its last
    // unread enigma is first shown; the mark changes at the next tab or zone change.
    CheckZoneRead(zoneNumber);
    lastSelectedEnigma = name;
    activeTab = tab;
    ClearTextZone();
    DisplayEnigma(name, steps);
}

void JournalController::DisplayEnigma(const std::string& name, const Steps& steps) {
    if (eng::Text* t = title.get()) t->setText(Velmor::TextUtils::GetLocalization("journal_" + name + "-title"));
    eng::GameObject* zone = textZone.get();
    if (!zone) return;
    GameDataManager* gdm = gameDataManager();
    // The running top edge of the next item, measured from the top of the zone; it goes negative
    // downwards.
    float y = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (blank(steps[i])) continue;
        const std::string key = stepKey(name, *steps[i]);
        eng::GameObject* go = gameObject()->world()->createObject("Enigma Step", zone->transform());
        auto* rt = go->addComponent<eng::RectTransform>();
        rt->setAnchors({0.5f, 1}, {0.5f, 1});
        rt->setPivot({0.5f, 1});
        rt->setAnchoredPosition({0, y});
        rt->setSizeDelta({911.12f, 5});
        auto* text = go->addComponent<eng::Text>();
        text->setText(Velmor::TextUtils::GetLocalization(key));
        // Asked before the step is marked below, so a new step is drawn once in stepFont and from
        // the next drawing on in stepFontRead.
        const bool read = gdm && gdm->IsJournalEntryRead(key);
        const TextConfig& look = read ? stepFontRead : stepFont;
        if (look.font) text->setFont(look.font);
        text->setColor(look.color);
        text->setFontSize(look.fontSize);
        if (!read && gdm) gdm->JournalEntryRead(key);
        float h = rt->size().y;
        // Measured after text, font and size are set, as the wrapped height depends on them. The
        // initial 5 is the least height a step takes.
        const float preferred = text->preferredHeightFor(rt->size().x);
        if (preferred > h) {
            h = preferred;
            rt->setSizeDelta({911.12f, h});
        }
        y -= h + 12;
        if (i + 1 < steps.size()) {
            eng::GameObject* sep = gameObject()->world()->createObject("Separator", zone->transform());
            auto* srt = sep->addComponent<eng::RectTransform>();
            srt->setAnchors({0.5f, 1}, {0.5f, 1});
            srt->setPivot({0.5f, 1});
            srt->setSizeDelta({184, 17});
            srt->setAnchoredPosition({0, y - 17});
            sep->addComponent<eng::Image>()->setSprite(separatorSprite);
            // The separator takes four times its height: one above it, its own, and two below.
            // After a text 60 high y is -72, the separator sits at -89 and the next step starts at
            // -140.
            y -= 4 * 17;
        }
    }
    if (auto* rt = zone->getComponent<eng::RectTransform>()) {
        float parentH = 0;
        if (eng::Transform* p = zone->transform()->parent())
            if (auto* prt = p->gameObject()->getComponent<eng::RectTransform>()) parentH = std::abs(prt->size().y);
        // Axis 1 is the height. The zone is never shorter than its parent: content 140 high in a
        // parent of 500 gives 500, and longer content gives its own height.
        rt->setSizeWithCurrentAnchors(1, std::max(-y, parentH));
        zone->transform()->setLocalPosition({0, 50000, 0});
    }
}
