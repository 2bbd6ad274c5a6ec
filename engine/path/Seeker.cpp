/*
 * Passes requests to the world's PathSystem and keeps only the id of the newest, so an older one
 * still queued no longer matches and is dropped.
 */
#include "engine/path/Seeker.h"

#include "engine/core/Log.h"
#include "engine/path/PathSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

void Seeker::startPath(Vec3 start, Vec3 end, PathCallback callback) {
    PathSystem* system = PathSystem::of(gameObject()->world());
    if (!system) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            logError("Seeker on \"", gameObject()->path(), "\": no PathSystem in this world; paths fail");
        }
        // With no system to queue on, the failed path is delivered before this call returns.
        pending_ = 0;
        auto p = std::make_shared<Path>();
        p->start = start;
        p->end = end;
        p->error = true;
        p->errorLog = "no path system";
        last_ = p;
        if (callback) callback(p);
        return;
    }
    pending_ = system->request(this, start, end, std::move(callback));
}

// The request stays queued; deliver() skips it, as no id is 0.
void Seeker::cancelPath() { pending_ = 0; }

void Seeker::onDestroy() { pending_ = 0; }

VELMOR_COMPONENT(Seeker, "Seeker", "Component") {}

}  // namespace eng
