#include "game/core/PublishWrapperFactory.h"

#include <memory>

#include "engine/core/Log.h"

namespace {

// Until the game-service layer is in place, an unlock is only logged.
class LoggingWrapper : public PublishWrapper {
public:
    std::string GetLanguage() override { return "English"; }
    void UnlockAchievement(Achievement a) override { eng::logInfo("Achievement done did it: ", achievementName(a)); }
};

}  // namespace

PublishWrapper& PublishWrapperFactory::Instance() {
    static std::unique_ptr<PublishWrapper> instance;
    if (!instance) instance = std::make_unique<LoggingWrapper>();
    return *instance;
}
