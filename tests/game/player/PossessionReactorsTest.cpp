// The components that fit objects to possession and powers: the vision
// sign's fades, the passer's sprite, the collider on while carrying, the
// object held in its container.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Transform.h"
#include "game/core/VelmorComponent.h"
#include "game/player/PossessionReactors.h"
#include "tests/game/player/PossessionTestSupport.h"

namespace {

class ReactorsWorld : public possessiontest::PossessionWorld {
protected:
    std::string room() const override {
        std::string r = possessiontest::kRoom;
        r.insert(r.rfind(']'), R"(,
  {"name": "sign", "position": [6, 3, 0],
   "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]}, {"type": "BoxCollider2D", "enabled": false},
                  {"type": "showSpriteVisionComponent", "objNameReq": "lant"}]},
  {"name": "ferry", "active": false},
  {"name": "boatman", "position": [-6, 3, 0],
   "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider2D", "enabled": false},
                  {"type": "showSpritePasserComponent", "ferrymanSprite": "ferry"}]},
  {"name": "gate", "components": [{"type": "BoxCollider2D"}, {"type": "DisableColliderIfPossessing"}]},
  {"name": "chest-coin", "tag": "Posessible", "position": [-4, 2, 0],
   "components": [{"type": "VelmorComponent", "objectId": "coin", "prefabName": "coin", "ISPOS": false},
                  {"type": "PosessibleComponent"},
                  {"type": "ObjectInContainerComponent", "tempoLayer": "Background", "tempoOrderSprite": 3, "tempoOrderGlow": 4}],
   "children": [{"name": "ObjSprite", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Character", "sortingOrder": 1}]},
                {"name": "Glow", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Character", "sortingOrder": 2}]}]}
)");
        return r;
    }
    eng::SpriteRenderer* sprite(const char* path) { return t.find(path)->getComponent<eng::SpriteRenderer>(); }
    eng::Collider2D* collider(const char* path) { return t.find(path)->getComponent<eng::Collider2D>(); }
};

TEST_F(ReactorsWorld, TheVisionSignFadesInWhileTheObjectIsCarriedAndOutWhenDropped) {
    carryLantern();
    t.runFor(1);
    EXPECT_EQ(sprite("sign")->color.a, 0) << "no vision: nothing shows";
    ghost->vision = true;
    t.runFor(1);
    EXPECT_NEAR(sprite("sign")->color.a, 0.5f, 0.03f);
    EXPECT_TRUE(collider("sign")->enabled());
    t.runFor(1.05f);
    EXPECT_EQ(sprite("sign")->color.a, 1) << "fully visible after two seconds";
    lantern->directUnpossess();
    t.runFor(1);
    EXPECT_NEAR(sprite("sign")->color.a, 0.5f, 0.03f) << "dropped: it fades out again";
    EXPECT_FALSE(collider("sign")->enabled());
}

TEST_F(ReactorsWorld, ThePassersSpriteShowsToAnyGhostWithThePowerWhenNothingIsRequired) {
    t.frames(2);
    EXPECT_FALSE(t.world.find("ferry") != nullptr) << "hidden without the power";
    ghost->passer = true;
    t.frames(1);
    ASSERT_NE(t.find("ferry"), nullptr);
    EXPECT_TRUE(collider("boatman")->enabled());
}

TEST_F(ReactorsWorld, TheGatesColliderIsOnWhileTheGhostCarries) {
    t.frames(1);
    EXPECT_FALSE(collider("gate")->enabled());
    lantern->RunPosses();
    t.frames(1);
    EXPECT_TRUE(collider("gate")->enabled()) << "from the first frame of the possession animation";
    runUntil([&] { return !lantern->animPossess && !lantern->finAnimPossess; });
    lantern->RemovePossessor();
    t.frames(1);
    EXPECT_TRUE(collider("gate")->enabled()) << "until the release ends";
    runUntil([&] { return !lantern->animUnPossess && !lantern->finAnimUnPossess; });
    t.frames(1);
    EXPECT_FALSE(collider("gate")->enabled());
}

TEST_F(ReactorsWorld, AnObjectInItsContainerGetsItsSortingBackOnceItCanBePossessed) {
    t.frames(1);
    EXPECT_EQ(sprite("chest-coin/ObjSprite")->sortingLayerName(), "Background");
    EXPECT_EQ(sprite("chest-coin/ObjSprite")->sortingOrder, 3);
    EXPECT_EQ(sprite("chest-coin/Glow")->sortingOrder, 4);
    EXPECT_TRUE(t.find("chest-coin")->getComponent<PosessibleComponent>()->disablePutGlowInFront);
    t.find("chest-coin")->getComponent<VelmorComponent>()->ISPOS = true;
    t.frames(1);
    EXPECT_EQ(sprite("chest-coin/ObjSprite")->sortingLayerName(), "Character");
    EXPECT_EQ(sprite("chest-coin/ObjSprite")->sortingOrder, 1);
    EXPECT_EQ(sprite("chest-coin/Glow")->sortingOrder, 2);
    EXPECT_FALSE(t.find("chest-coin")->getComponent<PosessibleComponent>()->disablePutGlowInFront);
    EXPECT_EQ(t.find("chest-coin")->getComponent<ObjectInContainerComponent>(), nullptr);
}

}  // namespace
