/*
 * Holds the saved game in memory and keeps three views of it in step: the save record that gets
 * written, plain string lists for quick lookups, and registerById, which finds object records by
 * id. LoadGame must run first, since it creates the record and buildLiveState fills the other two
 * from it; before that the Update methods change nothing and saving fails. The Update methods
 * change the memory only, and SaveGame serialises the record and writes it to disk. Some of them
 * also notify listeners or unlock an achievement when an entry is new.
 */
#include "game/core/GameDataManager.h"

#include <algorithm>
#include <span>
#include <unordered_set>

#include "engine/core/Log.h"
#include "game/core/Migrations.h"
#include "game/core/ProgressIndicator.h"
#include "game/core/PublishWrapperFactory.h"
#include "game/core/SaveFiles.h"
#include "game/core/SaveFormat.h"
#include "game/cutscenes/CutSceneComponent.h"

using Velmor::BaseObjectData;
using Velmor::BaseObjectDataWithId;
using Velmor::SaveGameData;

namespace {

// The completion totals of the progress indicator.
constexpr size_t kTotalRooms = size_t(ProgressIndicator::TotalRooms());
constexpr size_t kTotalCodexEntries = size_t(ProgressIndicator::TotalCodexEntries());

// Rooms of the epilogue, which do not count towards exploring the world.
constexpr const char* kUncountedRooms[] = {"06_01_NEXUS2", "06_02_CLAIRIERE", "06_03_CRYPTE"};

bool holds(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// The pointer leads into the save itself, so it is good only until LoadGame replaces the save or
// the list is reset.
const Velmor::ObjectList* objectsOrLog(const std::unique_ptr<SaveGameData>& save) {
    if (!save || !save->objects) {
        eng::logInfo("There is no objects node in the savefile!");
        return nullptr;
    }
    return &*save->objects;
}

}  // namespace

GameDataManager::GameDataManager(std::string fileName, bool createNew)
    : _fileName(std::move(fileName)), _createNew(createNew) {}

// Returns the level to open, or an empty string when the file was missing or unreadable. In that
// case a new game is already set up in memory, currentLevel is kFirstLevel and loadStatus_ tells
// the two cases apart.
std::string GameDataManager::LoadGame() {
    loadError_.clear();
    currentLevel = kFirstLevel;
    save = std::make_unique<SaveGameData>();
    save->curLevel = kFirstLevel;

    if (_createNew) {
        eng::logInfo("Create NEW!");
        loadStatus_ = LoadStatus::NewGame;
        buildLiveState();
        return currentLevel;
    }

    const std::string path = savefs::file(_fileName);
    eng::logInfo(path);
    if (!savefs::fileExists(path)) {
        // Called before the status is set, because the nested LoadGame sets it to NewGame.
        SetNewGame();
        loadStatus_ = LoadStatus::Missing;
        return std::string();
    }

    std::string why;
    if (auto bytes = savefs::readFile(path, &why)) {
        try {
            SaveGameData loaded =
                Velmor::readSaveGameData(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
            // Checked on a local copy, so a rejected file never replaces the fresh save made
            // above.
            if (acceptable(loaded, why)) {
                save = std::make_unique<SaveGameData>(std::move(loaded));
                loadStatus_ = LoadStatus::Loaded;
                buildLiveState();
                // The migrations receive this manager, so the save and the live lists have to be
                // in place before they run.
                Velmor::Migrations::RunOnLoad(*this);
                return currentLevel;
            }
        } catch (const std::exception& e) {
            why = e.what();
        }
    }

    // Unreadable: keep it out of the way of the next save, then start over
    // in memory as for a missing file.
    damaged(path, why);
    // SetNewGame goes through LoadGame, which clears loadError_; the message is kept here and put
    // back afterwards.
    std::string error = loadError_;
    SetNewGame();
    loadStatus_ = LoadStatus::Damaged;
    loadError_ = std::move(error);
    return std::string();
}

void GameDataManager::SetNewGame() {
    eng::logInfo("File loading problem. Setting new game!");
    // With this set, LoadGame returns before it touches any file, so the nested call ends there.
    // The flag stays set, and a later LoadGame on this manager starts a new game too.
    _createNew = true;
    LoadGame();
}

// Guards what buildLiveState relies on: it dereferences each entry's id and keys registerById by
// it, so a second entry with the same id would hide the first. Null entries pass because the
// readers skip them. On false, `why` holds the reason for the error message.
bool GameDataManager::acceptable(const SaveGameData& s, std::string& why) {
    if (!s.objects) return true;
    std::unordered_set<std::string> ids;
    for (const auto& e : *s.objects) {
        if (!e) continue;
        if (!e->id) {
            why = "an entry of objects has no id";
            return false;
        }
        if (!e->obj) {
            why = "the entry \"" + *e->id + "\" of objects has no object record";
            return false;
        }
        if (!ids.insert(*e->id).second) {
            why = "two entries of objects have the id \"" + *e->id + "\"";
            return false;
        }
    }
    return true;
}

void GameDataManager::damaged(const std::string& path, const std::string& why) {
    std::string moveError;
    auto aside = savefs::moveAside(path, &moveError);
    loadError_ = "the save file " + path + " cannot be read (" + why + ")";
    if (aside) {
        loadError_ += "; it was moved to " + *aside;
    } else {
        loadError_ += "; it could not be moved aside (" + moveError + ") and will not be overwritten";
        // SaveGame refuses to write to this path, so the unreadable file keeps its contents.
        protectedPath_ = path;
    }
    eng::logError(loadError_);
}

// Rebuilds the live state from the save. An absent or empty curLevel leaves currentLevel as
// LoadGame set it, at kFirstLevel.
void GameDataManager::buildLiveState() {
    eng::logInfo("Loading data from save file!");
    if (save->curLevel && !save->curLevel->empty()) {
        eng::logInfo("Setting current level...", *save->curLevel);
        currentLevel = *save->curLevel;
    }

    registerById.clear();
    if (!save->objects) {
        eng::logInfo("There is no objects in the savefile!");
        // Recording into the list later needs one; an empty list is what
        // the record would have had.
        save->objects.emplace();
    }
    // The register shares the records with the list and does not copy them, so a change made
    // through it is also what gets saved.
    for (const auto& e : *save->objects)
        if (e) registerById[*e->id] = e->obj;

    struct Copy {
        std::vector<std::string>& live;
        std::optional<Velmor::TextList>& list;
        const char* absent;
    };
    // Each row pairs a live list with its saved list by reference. An absent saved list is created
    // empty, and null texts stay in the saved list but are left out of the live one.
    Copy copies[] = {{enigmas, save->enigmas, "aucune enigme"},
                     {cutScenes, save->cutscenes, "aucune cutScene"},
                     {codex, save->codex, "aucune element dans le codex"},
                     {rooms, save->rooms, "aucune piece visitée"},
                     {readJournalEntries, save->readJournalEntries, "aucune entrée lue dans le journal"}};
    for (Copy& c : copies) {
        c.live.clear();
        if (!c.list) {
            eng::logInfo(c.absent);
            c.list.emplace();
            continue;
        }
        for (const Velmor::Text& t : *c.list)
            if (t) c.live.push_back(*t);
    }
    eng::logInfo("GameDataManager: EndStage!");
}

bool GameDataManager::SaveGame(const Velmor::Text& level) {
    eng::logInfo("SaveGame");
    if (!save) {
        eng::logError("SaveGame: no saved game is loaded, nothing to write");
        return false;
    }
    // Set before anything can fail, so the level is remembered in memory even when no file is
    // written.
    save->curLevel = level;
    eng::logInfo("Saving current level!!", level.value_or(""));
    eng::logInfo("save.curLevel", level.value_or(""));

    std::vector<uint8_t> bytes;
    // Serialised in full before the file is touched, so a failure here leaves the previous save on
    // disk as it was.
    try {
        bytes = Velmor::writeSaveGameData(*save);
    } catch (const std::exception& e) {
        eng::logError("SaveGame: the saved game could not be serialised: ", e.what());
        return false;
    }

    // During a cutscene nothing is written, yet the call counts as a success. Only the record in
    // memory has the new level until a later save.
    if (CutSceneComponent::InCutscene()) return true;

    // The target is always kSaveFileName, whatever name this manager loaded from.
    const std::string path = savefs::file(kSaveFileName);
    if (!protectedPath_.empty() && path == protectedPath_) {
        eng::logError("SaveGame: ", path, " holds an unreadable save that could not be moved aside; not overwriting it");
        return false;
    }
    eng::logInfo("WRITE ++++++++++++++++++++++++++++++++");
    std::string error;
    if (!savefs::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                 &error)) {
        eng::logError("SaveGame: ", error);
        return false;
    }
    return true;
}

bool GameDataManager::Save() {
    // SaveGame logs the absent save and returns false.
    if (!save) return SaveGame(std::nullopt);
    Velmor::Text level = save->curLevel;
    return SaveGame(level);
}

void GameDataManager::UpdateVersion(int32_t newVersion) {
    if (save) save->version = newVersion;
    Save();
}

// Adds the text to the saved and the live list together, so the two stay in step. Returns true
// only if the text was new, which lets callers react once per entry; a repeat changes nothing.
bool GameDataManager::record(std::vector<std::string>& live, std::optional<Velmor::TextList>& list,
                             const std::string& text) {
    if (holds(live, text) || !save) return false;
    if (!list) list.emplace();
    list->add(text);
    live.push_back(text);
    return true;
}

void GameDataManager::UpdateEnigma(const std::string& enigma) {
    if (!save || !record(enigmas, save->enigmas, enigma)) return;
    // A listener may subscribe, unsubscribe or destroy itself here; the
    // event takes care of that.
    OnEnigmaUpdated.invoke(enigma);
}

// Removes the enigma from both lists. The holds check also guarantees that the find below gives a
// valid position to erase.
void GameDataManager::DeleteEnigma(const std::string& enigma) {
    if (!save || !holds(enigmas, enigma)) return;
    if (save->enigmas) save->enigmas->remove(enigma);
    enigmas.erase(std::find(enigmas.begin(), enigmas.end(), enigma));
}

void GameDataManager::UpdateCutScene(const std::string& cutScene) {
    if (save) record(cutScenes, save->cutscenes, cutScene);
}

void GameDataManager::JournalEntryRead(const std::string& entry) {
    if (save && record(readJournalEntries, save->readJournalEntries, entry)) journalChanged = true;
}

bool GameDataManager::IsJournalEntryRead(const std::string& entry) const { return holds(readJournalEntries, entry); }

void GameDataManager::UpdateCodex(const std::string& codexEntry) {
    if (!save || !record(codex, save->codex, codexEntry)) return;
    // Reached only when an entry is new, so repeating a known one does not report the achievement
    // again.
    if (codex.size() >= kTotalCodexEntries) PublishWrapperFactory::Instance().UnlockAchievement(Achievement::Reader);
}

void GameDataManager::UpdateCodex(const std::vector<std::string>& codexEntries) {
    for (const std::string& e : codexEntries) UpdateCodex(e);
}

void GameDataManager::UpdateRooms(const std::string& current) {
    if (!save || holds(rooms, current)) return;
    eng::logInfo("ADD ROOM: ", current);
    record(rooms, save->rooms, current);
    // Epilogue rooms are recorded like the others but taken off the count: 12 rooms with two of
    // the epilogue among them count as 10.
    size_t counted = rooms.size();
    for (const char* r : kUncountedRooms)
        if (holds(rooms, r)) --counted;
    if (counted >= kTotalRooms) PublishWrapperFactory::Instance().UnlockAchievement(Achievement::Explorator);
}

// Merges records into the save by objectId: a known id has its record overwritten in place, a new
// id gets an entry. Null records are skipped, and one without an id is logged and skipped without
// stopping the rest.
void GameDataManager::UpdateObjects(const std::vector<ObjectRef>& allObjToUpdate) {
    if (!save) return;
    for (const ObjectRef& rec : allObjToUpdate) {
        if (!rec) continue;
        if (!rec->objectId) {
            eng::logError("UpdateObjects: an object record without objectId (", rec->prefabName.value_or(""),
                          ") cannot be saved");
            continue;
        }
        const std::string& id = *rec->objectId;
        if (registerById.count(id)) {
            UpdateObjectData(id, *rec);
            continue;
        }
        if (!save->objects) save->objects.emplace();
        auto entry = std::make_shared<BaseObjectDataWithId>();
        entry->id = id;
        // The caller's record itself goes into the save, not a copy, so later changes the caller
        // makes to it are saved too.
        entry->obj = rec;
        save->objects->add(entry);
        registerById[id] = rec;
    }
}

// Writes the fields into the existing record rather than swapping the pointer, because the saved
// list and the register both hold that record. An unknown id is only logged.
void GameDataManager::UpdateObjectData(const std::string& objId, const BaseObjectData& data) {
    auto it = registerById.find(objId);
    if (it == registerById.end() || !it->second) {
        eng::logWarning("UpdateObjectData: no saved object has the id ", objId);
        return;
    }
    BaseObjectData& target = *it->second;
    // Copy first: `data` may be the registered record itself.
    BaseObjectData copy = data;
    target.className = std::string(BaseObjectData::kTypeName);
    target.objectId = copy.objectId;
    target.prefabName = copy.prefabName;
    target.isKinematic = copy.isKinematic;
    target.isPossessible = copy.isPossessible;
    target.currentLevel = copy.currentLevel;
    target.originLevel = copy.originLevel;
    target.position = copy.position;
    target.rotation = copy.rotation;
}

// Finds the objects now in the level, wherever they came from. The results are the saved records
// themselves, and a record without a currentLevel never matches.
std::vector<GameDataManager::ObjectRef> GameDataManager::GetObjectInLevel(const std::string& levelName) const {
    std::vector<ObjectRef> found;
    if (const auto* list = objectsOrLog(save))
        for (const auto& e : *list)
            if (e && e->obj && e->obj->currentLevel == levelName) found.push_back(e->obj);
    return found;
}

// Finds the objects that began in the level and have left it. One from A now in B is found for A;
// one still in A is not. A record with no currentLevel counts as having left.
std::vector<GameDataManager::ObjectRef> GameDataManager::GetObjectFromLevel(const std::string& levelName) const {
    std::vector<ObjectRef> found;
    if (const auto* list = objectsOrLog(save))
        for (const auto& e : *list)
            if (e && e->obj && e->obj->originLevel == levelName && e->obj->currentLevel != e->obj->originLevel)
                found.push_back(e->obj);
    return found;
}

bool GameDataManager::ObjectExist(const std::string& objectName) const { return getObject(objectName) != nullptr; }

// Matches on prefabName, not on the id that registerById uses. If several objects share the name,
// the first in list order is returned; null means none matched.
GameDataManager::ObjectRef GameDataManager::getObject(const std::string& objectName) const {
    if (const auto* list = objectsOrLog(save))
        for (const auto& e : *list)
            if (e && e->obj && e->obj->prefabName == objectName) return e->obj;
    return nullptr;
}
