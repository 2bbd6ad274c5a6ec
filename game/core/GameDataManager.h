#pragma once
// The live saved game of the running game: made once per started game by the
// level singleton, it reads the save file into a SaveGameData, keeps live
// lists of solved enigmas, seen cut-scenes, codex entries, visited rooms and
// read journal steps and a register of saved objects by id, announces each
// newly solved enigma through OnEnigmaUpdated, and writes the save file.
//
// Recording changes memory only; only SaveGame writes the file, and never
// while a cut-scene runs. The live lists are handed out by reference for
// reading; they are never to be changed by callers.
//
// A save file that exists but cannot be read is not played from: it is moved
// aside ("USER_saveFile.json.damaged") before anything can overwrite it,
// LoadGame answers as for a missing file (a new game in memory, an empty
// result) and LastLoadStatus() / LastLoadError() tell the caller why. A save
// of an older release's layout is migrated, and saved, as soon as it was
// read (Migrations.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/core/SStringEvent.h"
#include "game/core/SaveGameData.h"

class GameDataManager {
public:
    static constexpr const char* kSaveFileName = "USER_saveFile.json";
    static constexpr const char* kFirstLevel = "00_01_depart";

    enum class LoadStatus {
        NotLoaded,  // LoadGame has not run
        Loaded,     // the file was read
        NewGame,    // a new game was asked for
        Missing,    // there was no file: a new game
        Damaged,    // the file could not be read: moved aside, a new game
    };

    // Stores both and creates the event; loads nothing.
    GameDataManager(std::string fileName, bool createNew);
    GameDataManager(const GameDataManager&) = delete;
    GameDataManager& operator=(const GameDataManager&) = delete;

    // Raised with the enigma id when an enigma is newly solved, inside
    // UpdateEnigma, after both lists hold it.
    SStringEvent OnEnigmaUpdated;
    // Scene name the last load settled on.
    std::string currentLevel;
    // Visited rooms, live.
    std::vector<std::string> rooms;
    // Set when a journal step is first read; the back-key handler saves and
    // clears it.
    bool journalChanged = false;

    // The level to resume, "00_01_depart" for a new game, or an empty text
    // when the file was missing or unreadable.
    std::string LoadGame();
    void SetNewGame();
    // Records the level and writes the file. True when written, or when the
    // write was held back by a running cut-scene; false (logged) when the
    // record could not be serialised or the file not written.
    bool SaveGame(const Velmor::Text& currentLevel);
    // SaveGame with the record's own curLevel.
    bool Save();
    void UpdateVersion(int32_t newVersion);

    void UpdateEnigma(const std::string& enigma);
    void DeleteEnigma(const std::string& enigma);
    void UpdateCutScene(const std::string& cutScene);
    void JournalEntryRead(const std::string& journal_entry);
    bool IsJournalEntryRead(const std::string& journal_entry) const;
    void UpdateCodex(const std::string& codexEntry);
    void UpdateCodex(const std::vector<std::string>& codexEntries);
    void UpdateRooms(const std::string& current);

    using ObjectRef = std::shared_ptr<Velmor::BaseObjectData>;
    void UpdateObjects(const std::vector<ObjectRef>& allObjToUpdate);
    void UpdateObjectData(const std::string& objId, const Velmor::BaseObjectData& data);
    std::vector<ObjectRef> GetObjectInLevel(const std::string& levelName) const;
    std::vector<ObjectRef> GetObjectFromLevel(const std::string& levelName) const;
    bool ObjectExist(const std::string& objectName) const;
    // The live record: callers may change it and pass it to UpdateObjects.
    ObjectRef getObject(const std::string& objectName) const;
    static ObjectRef SerializeToObjectData(const Velmor::BaseObjectDataWithId& obj) { return obj.obj; }
    // The record (null before LoadGame).
    Velmor::SaveGameData* GetSaveGameData() { return save.get(); }

    const std::vector<std::string>& Enigmas() const { return enigmas; }
    const std::vector<std::string>& CutScenes() const { return cutScenes; }
    const std::vector<std::string>& Codex() const { return codex; }
    const std::vector<std::string>& ReadJournalEntries() const { return readJournalEntries; }

    LoadStatus LastLoadStatus() const { return loadStatus_; }
    // Why the last load found the file unreadable, and where it was moved.
    const std::string& LastLoadError() const { return loadError_; }

private:
    std::string load();
    // Checks what the loaded record must satisfy before a game runs on it.
    static bool acceptable(const Velmor::SaveGameData& s, std::string& why);
    void buildLiveState();
    void damaged(const std::string& path, const std::string& why);
    bool record(std::vector<std::string>& live, std::optional<Velmor::TextList>& list, const std::string& text);

    std::string _fileName;
    bool _createNew;
    std::unordered_map<std::string, ObjectRef> registerById;
    std::vector<std::string> enigmas;
    std::vector<std::string> readJournalEntries;
    std::vector<std::string> cutScenes;
    std::vector<std::string> codex;
    std::unique_ptr<Velmor::SaveGameData> save;

    LoadStatus loadStatus_ = LoadStatus::NotLoaded;
    std::string loadError_;
    // A file that could not be read nor moved aside must not be overwritten.
    std::string protectedPath_;
};
