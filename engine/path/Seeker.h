#pragma once
// The path requester of one agent. A request is answered once,
// on the main thread, by the PathSystem: after the fixed step it was made in
// (after the physics), or after the frame's late updates when it was made
// outside a fixed step. So the caller never hears back from inside its own
// call, and a request made in a physics step is ready for the next one.
//
// A new request replaces the one still waiting (whose callback is then not
// called); a destroyed seeker is never called back.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/path/Path.h"
#include "engine/scene/Component.h"

namespace eng {

class Seeker : public Component {
public:
    void startPath(Vec3 start, Vec3 end, PathCallback callback);
    // Drops the waiting request, if any.
    void cancelPath();
    // No request is waiting.
    bool isDone() const { return pending_ == 0; }
    // The last path delivered (null before the first).
    const PathPtr& lastPath() const { return last_; }

    void onDestroy() override;

private:
    friend class PathSystem;
    uint64_t pending_ = 0;  // id of the waiting request, 0: none
    PathPtr last_;
};

}  // namespace eng
