#pragma once
// The platform wrapper through which the game unlocks its achievements.
// Game code never talks to the game service itself: it asks
// PublishWrapperFactory::Instance() to unlock an Achievement.
#include <string>

#include "game/core/Achievement.h"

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
