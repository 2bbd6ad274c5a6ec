#pragma once
// The two side bands of cut-scenes. What is here so far is the detaching
// that lets them outlive the next scene load.
#include "engine/scene/Component.h"

namespace Velmor {

class BlackBands : public eng::Component {
public:
    // Makes the bands' object a root object.
    void changeParent();
};

}  // namespace Velmor
