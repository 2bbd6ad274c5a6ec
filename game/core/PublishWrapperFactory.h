#pragma once
// The platform wrapper through which the game unlocks its achievements.
// Game code never talks to the game service itself: it asks
// PublishWrapperFactory::Instance() to unlock an Achievement.
#include <memory>
#include <string>

enum class Achievement {
    Malphas = 0,
    Banish = 1,
    Freed = 2,
    Eldwitch = 3,
    Catacombs = 4,
    Oakmarsh = 5,
    Labyrinth = 6,
    Family = 7,
    Vision = 8,
    Force = 9,
    Ferryman = 10,
    Explorator = 11,
    FallOfBlackwood = 12,
    Epilogue = 13,
    Reader = 14,
    Curiosity = 15,
};

// The achievement's name ("Reader"); "" for a value outside the sixteen.
const char* achievementName(Achievement a);

class PublishWrapper {
public:
    virtual ~PublishWrapper() = default;
    virtual std::string GetLanguage() = 0;
    virtual void UnlockAchievement(Achievement a) = 0;
};

class PublishWrapperFactory {
public:
    // The one wrapper, made on first use.
    static PublishWrapper& Instance();
};
