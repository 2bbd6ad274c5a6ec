#pragma once
// The platform wrapper through which the game unlocks its achievements.
// Game code never talks to the game service itself: it asks
// PublishWrapperFactory::Instance() to unlock an Achievement.
#include <string>
#include <string_view>

#include "game/core/Achievement.h"

class PublishWrapper {
public:
    virtual ~PublishWrapper() = default;
    virtual std::string GetLanguage() = 0;
    virtual void UnlockAchievement(Achievement a) = 0;
};

// The one wrapper the game has: it reports through the platform's game
// service, as everything else does.
class SteamWrapper : public PublishWrapper {
public:
    std::string GetLanguage() override { return "English"; }
    // Logs, stores the achievement's identifier under its name in the
    // preferences and reports it with progress 100 (again at each call).
    void UnlockAchievement(Achievement a) override;

    // The service identifier of an achievement name; empty for an unknown name.
    static std::string identifierOf(std::string_view name);
};

class PublishWrapperFactory {
public:
    // The one wrapper, made on first use.
    static PublishWrapper& Instance();
};
