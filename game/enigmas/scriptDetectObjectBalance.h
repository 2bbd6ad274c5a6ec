#pragma once
// The weighing scale. Its trigger collider is the pan: a possessable object
// let go on it (its "Glow" child back on the free layer) is laid on the pan
// and counted; one carried over it, or taken up again, is not. Every frame
// the needle turns one degree toward the reading of what lies there, each
// object adding floor(weight x step) degrees, so two weights of 18 read 6
// where one of 36 reads 7. The scale solves its enigma as soon as the raw
// weights add up to weightToPut exactly, whether or not the needle has
// arrived.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Collider2D;
class Transform;
}  // namespace eng

// The weight of an object that can be laid on a scale, set on its template.
class WeightObject : public eng::Component {
public:
    int weight = 0;
};

class scriptDetectObjectBalance : public eng::Component {
public:
    // Degrees of the needle per weight unit; the scene's value is replaced.
    static constexpr float kStep = 0.19444445f;

    // The object whose EnigmaComponent the scale solves.
    std::string enigma;
    float weightToPut = 0;
    eng::Ref<eng::Transform> aiguille;
    std::vector<eng::Ref<eng::GameObject>> listObject;
    // The needle's reading in degrees.
    float currentWeight = 0;
    // The reading of the empty pan.
    float weightEmpty = 0;
    // The needle's angle at reading 0.
    float initialNiddleRotation = 10;
    float maxWeight = 360;
    float step = kStep;

    // The degrees the objects on the pan add to the empty reading.
    int sumSteps() const;
    // The raw weights of the objects on the pan.
    int totalWeight() const;

    void start() override;
    void update() override;
    void onTriggerStay2D(eng::Collider2D* other) override;
    void onTriggerExit2D(eng::Collider2D* other) override;

private:
    bool contains(const eng::GameObject* go) const;
    void remove(const eng::GameObject* go);
    void forgetTakenObjects();
    bool warnedNoEnigma_ = false;
};
