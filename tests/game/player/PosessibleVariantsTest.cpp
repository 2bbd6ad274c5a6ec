// The possessable variants: the heavy object a weak ghost is thrown out of,
// the rooted branch, the object that hands another to the ghost, and the
// power shrine.
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Transform.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/EnigmaWatch.h"
#include "game/player/CursorScript.h"
#include "game/player/PosessibleVariants.h"
#include "tests/game/player/PossessionTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using Strings = std::vector<std::string>;

// The lantern of the possession room made into another kind of object, and
// a jar, an ordinary object, beside it.
class VariantWorld : public possessiontest::PossessionWorld {
protected:
    // Edits the text of the possession room before it is loaded: the lantern's plain component is
    // swapped for the one under test. If that exact text were no longer in kRoom, replace would
    // throw, not quietly test the wrong component.
    std::string room() const override {
        std::string r = possessiontest::kRoom;
        const std::string plain = R"({"type": "PosessibleComponent", "materialSound": 1})";
        r.replace(r.find(plain), plain.size(), lanternComponent());
        const std::string stuff = R"({"name": "Stuff", "children": [)";
        // Goes in right after the opening bracket of the children, which is why the inserted text
        // ends with a comma.
        r.insert(r.find(stuff) + stuff.size(), R"(
    {"name": "jar", "tag": "Posessible", "position": [-3, -2, 0],
     "components": [{"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D", "size": [0.5, 1]},
                    {"type": "VelmorComponent", "objectId": "jar", "prefabName": "jar", "ISPOS": true},
                    {"type": "PosessibleComponent"}]},)");
        return r;
    }
    // The JSON put in place of the lantern's component. It may hold several components separated
    // by commas, as the object maker's does.
    virtual std::string lanternComponent() const = 0;

    // Runs frames until done() holds and returns the game time that took, at 0.02 s a frame. If it
    // never holds, the result is about max and nothing fails, so a caller has to check the outcome
    // itself.
    template <typename F>
    float secondsUntil(F done, float max = 10) {
        float s = 0;
        while (!done() && s < max) {
            t.frames(1);
            s += 0.02f;
        }
        return s;
    }
};

// --- BigPosessibleComponent

class HeavyTest : public VariantWorld {
protected:
    std::string lanternComponent() const override {
        return R"({"type": "BigPosessibleComponent", "idMessageSoul": "heavy_inside", "idMessageSoulLess": "heavy_too_weak"})";
    }
};

// The ghost isn't strong by default, so this follows the whole throw-out: possession, half a
// second inside, release, half a second more, then the second message.
TEST_F(HeavyTest, AWeakGhostIsThrownOutWithItsMessagesAndCarriesAgainAfterwards) {
    // Set so that the check after RunPosses can show the block being lifted.
    lantern->possesBlocked = true;
    lantern->RunPosses();
    EXPECT_FALSE(lantern->possesBlocked) << "a heavy object can always be entered";
    EXPECT_TRUE(ghost->blockTranslate) << "the object stays where it is";
    runUntil([&] { return !lantern->animPossess && !lantern->finAnimPossess; });
    EXPECT_EQ(messages, Strings{"lantern:heavy_inside"});

    // Timed from the end of the possession, so about 25 frames are expected.
    const float held = secondsUntil([&] { return lantern->animUnPossess; });
    EXPECT_NEAR(held, 0.5f, 0.05f) << "thrown out half a second after the possession";
    runUntil([&] { return !lantern->animUnPossess && !lantern->finAnimUnPossess; });
    EXPECT_FALSE(ghost->blockTranslate);
    EXPECT_EQ(possessor->Possessed(), nullptr);
    // Still one message: the second doesn't come with the release but half a second later.
    EXPECT_EQ(messages.size(), 1u);
    const float later = secondsUntil([&] { return messages.size() == 2; });
    EXPECT_NEAR(later, 0.5f, 0.05f);
    EXPECT_EQ(messages.back(), "lantern:heavy_too_weak");

    // The jar is an ordinary object, so it shows that nothing of the throw-out stays behind on the
    // ghost.
    auto* jar = t.find("jar")->getComponent<PosessibleComponent>();
    jar->RunPosses();
    runUntil([&] { return !jar->animPossess && !jar->finAnimPossess; });
    EXPECT_EQ(possessor->Possessed(), jar) << "the weak ghost carries other objects again";
}

// blockTranslate belongs to the ghost and outlives the object. If it stayed set, the next object
// carried wouldn't follow.
TEST_F(HeavyTest, DestroyedWithAWeakGhostInsideItLetsTheNextObjectFollowTheGhost) {
    lantern->RunPosses();
    secondsUntil([&] { return !lantern->animPossess && !lantern->finAnimPossess; }, 5);
    // Without this the check after the destruction would pass even if nothing had been cleaned up.
    ASSERT_TRUE(ghost->blockTranslate);
    // Comes before the half second is over, so the normal throw-out can't have released the ghost.
    eng::destroy(lantern->gameObject());
    t.frames(2);
    EXPECT_FALSE(ghost->blockTranslate);
    EXPECT_TRUE(ghostShown());
    EXPECT_TRUE(Utils::callersObject.empty() && Utils::callersPortal.empty() && Utils::callersScroll.empty());
}

TEST_F(HeavyTest, AStrongGhostCarriesIt) {
    // Set before the possession, so that the ghost is already strong when it enters.
    ghost->strongSoul = true;
    carryLantern();
    // Twice the half second after which a weak ghost is thrown out.
    t.runFor(1);
    EXPECT_EQ(possessor->Possessed(), lantern) << "strong: carried like any other";
    EXPECT_FALSE(ghost->blockTranslate);
}

TEST_F(HeavyTest, WithoutAMessageTheThrowOutStillGivesTheGhostBack) {
    // The cast holds because this fixture's room gives the lantern a BigPosessibleComponent.
    static_cast<BigPosessibleComponent*>(lantern)->idMessageSoulLess.clear();
    lantern->RunPosses();
    runUntil([&] { return !lantern->animPossess && !lantern->finAnimPossess; });
    // Covers the half second inside and the 1 s in which the ghost regrows, with about half a
    // second left over.
    t.runFor(2);
    EXPECT_EQ(possessor->Possessed(), nullptr);
    EXPECT_FALSE(ghost->blockTranslate);
}

// --- PosessibleBranchComponent

class BranchTest : public VariantWorld {
protected:
    std::string lanternComponent() const override {
        return R"({"type": "PosessibleBranchComponent", "enigmaBranchOut": "00_01_depart_E05"})";
    }
    PosessibleBranchComponent* branch() { return static_cast<PosessibleBranchComponent*>(lantern); }
};

TEST_F(BranchTest, AWeakGhostsBranchIsPinned) {
    // A push that would move a free body: the branch must cancel the velocity as well as put back
    // the position.
    body->setVelocity({3, 1});
    t.frames(1);
    EXPECT_EQ(lantern->transform()->position(), PosessibleBranchComponent::kHeldPosition);
    EXPECT_EQ(body->velocity(), (eng::Vec2{0, 0}));
}

// For a branch still in its own room two things are needed, distance and time, and the cursor
// supplies the distance by drawing the ghost 7 units to the left.
TEST_F(BranchTest, PulledSevenUnitsAwayAfterASecondItIsTornOut) {
    ghost->strongSoul = true;
    // The same room as the one in the enigma's name. The last branch test uses another room and
    // needs no pulling.
    lantern->gameObject()->getComponent<VelmorComponent>()->originLevel = "00_01_depart";
    // The lantern's own x and y, so the distance pulled starts from zero.
    branch()->originPosition = {3, -2, -4};
    carryLantern();
    EXPECT_TRUE(ghost->disabled) << "the ghost stays in the branch";
    EXPECT_TRUE(branch()->HoldsStuffAround());
    eng::GameObject* cursor = CursorScript::Instance()->gameObject();
    const eng::Vec3 at = lantern->transform()->position();
    cursor->transform()->setPosition({at.x - 7, at.y, -1});
    t.runFor(0.5f);
    EXPECT_FALSE(Velmor::isSolved(*gs->GameDataManager(), "00_01_depart_E05")) << "not before a second";
    // 1.2 s in all with the wait above, safely past the one second.
    t.runFor(0.7f);
    EXPECT_FALSE(ghost->disabled) << "freed";
    EXPECT_FALSE(branch()->GoDistance());
}

// A held branch keeps the ghost disabled and the portals shut, and both outlast the object.
// Destroying it has to undo that, or the player would be stuck in the room.
TEST_F(BranchTest, DestroyedWhileItHoldsTheGhostItLetsTheGhostAndTheRoomGo) {
    ghost->strongSoul = true;
    lantern->gameObject()->getComponent<VelmorComponent>()->originLevel = "00_01_depart";
    branch()->originPosition = {3, -2, -4};
    carryLantern();
    // This and the next check make sure there is something to let go of before the branch is
    // destroyed.
    ASSERT_TRUE(ghost->disabled);
    ASSERT_TRUE(branch()->HoldsStuffAround());
    eng::destroy(lantern->gameObject());
    t.frames(2);
    EXPECT_FALSE(ghost->disabled);
    EXPECT_FALSE(ghost->disableWandering);
    EXPECT_TRUE(ghostShown());
    EXPECT_EQ(possessor->Possessed(), nullptr);
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
    // Both portal boxes are looked at, the open one and the closed one, as the branch had switched
    // off what was around it.
    EXPECT_TRUE(portalBox("portalOpen")->enabled());
    EXPECT_TRUE(portalBox("portalClosed")->enabled());
}

TEST_F(BranchTest, InAnotherRoomTheBranchIsRecordedTornOut) {
    ghost->strongSoul = true;
    // Not the room being played, so the branch counts as already carried away: the cursor isn't
    // moved, and time alone is enough.
    lantern->gameObject()->getComponent<VelmorComponent>()->originLevel = "01_01_hall";
    carryLantern();
    t.runFor(1.2f);
    EXPECT_TRUE(Velmor::isSolved(*gs->GameDataManager(), "00_01_depart_E05"));
    EXPECT_FALSE(ghost->disabled);
    EXPECT_FALSE(branch()->HoldsStuffAround());
}

// --- PosesCreateObjComponent

// The lantern makes a cup from the template "cup" of a content pack written
// for the test.
class CreateObjTest : public VariantWorld {
protected:
    // Two components in one piece of text, joined by the comma between them. The enigma needs
    // "00_01_depart_E02" solved first, and noEnigma is false so that the maker works.
    std::string lanternComponent() const override {
        return R"({"type": "EnigmaComponent", "nomsTriggerPrereq": ["00_01_depart_E02"]},
                  {"type": "PosesCreateObjComponent", "noEnigma": false, "objToInstantiate": "cup", "objPosition": [5, 1, -4]})";
    }
    // The pack is opened before the base set-up, so the template is at hand once the room exists;
    // lantern is filled in by that set-up, so the cast has to come after it.
    void SetUp() override {
        // The list names the bundle "common", and the prefab is written under the folder of that
        // name.
        pack.write("bundles/Android", R"({"bundles": ["common"]})");
        pack.write("bundles/common/Assets/Prefabs/graphic/stuff/cup.prefab", R"({"name": "cup", "tag": "Posessible",
            "components": [{"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D", "size": [0.5, 0.5]},
                           {"type": "VelmorComponent", "objectId": "cup", "prefabName": "cup", "ISPOS": true},
                           {"type": "PosessibleComponent"}]})");
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(pack.path(), err)) << err;
        VariantWorld::SetUp();
        maker = static_cast<PosesCreateObjComponent*>(lantern);
    }
    // The reverse of SetUp: the world is taken down while the pack is still open.
    void TearDown() override {
        VariantWorld::TearDown();
        eng::Assets::instance().close();
    }
    // The lantern and the jar carry the same tag, so the name decides. Only its beginning is
    // compared, which allows for a suffix on the copy's name.
    eng::GameObject* cup() const {
        for (eng::GameObject* o : t.world.findGameObjectsWithTag("Posessible"))
            if (o->name().starts_with("cup")) return o;
        return nullptr;
    }
    bool solved() const { return lantern->gameObject()->getComponent<EnigmaComponent>()->trigger; }

    eng::test::TempFolder pack;
    PosesCreateObjComponent* maker = nullptr;
};

// The maker is never carried itself: the call solves the enigma, makes the cup and starts the
// possession of the cup in its place.
TEST_F(CreateObjTest, PossessingItSolvesItsEnigmaAndHandsTheGhostTheNewObject) {
    gs->GameDataManager()->UpdateEnigma("00_01_depart_E02");
    maker->RunPosses();
    EXPECT_TRUE(solved());
    eng::GameObject* made = cup();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transform()->position(), (eng::Vec3{5, 1, -4}));
    // Already kinematic when the call returns, so the new object doesn't fall before the ghost
    // reaches it.
    EXPECT_TRUE(made->getComponent<eng::Rigidbody2D>()->isKinematic());
    auto* carried = made->getComponent<PosessibleComponent>();
    // The phases are those of the cup, so its flags are watched and not the maker's.
    runUntil([&] { return !carried->animPossess && !carried->finAnimPossess; });
    EXPECT_EQ(possessor->Possessed(), carried) << "the ghost carries the new object, not the maker";
    EXPECT_EQ(maker->Possessor(), nullptr);
}

// The prerequisite holds back only the enigma, not the making of the object.
TEST_F(CreateObjTest, WithoutItsPrerequisitesItStillMakesTheObjectButSolvesNothing) {
    maker->RunPosses();
    EXPECT_FALSE(solved());
    EXPECT_NE(cup(), nullptr);
}

TEST_F(CreateObjTest, NothingHappensWhileItHasNoEnigmaOrIsBlocked) {
    // One reason at a time: the first round has no enigma but isn't blocked, the second has one
    // and is blocked.
    for (int blocked = 0; blocked < 2; ++blocked) {
        maker->noEnigma = !blocked;
        maker->possesBlocked = blocked;
        maker->RunPosses();
        t.frames(1);
        EXPECT_FALSE(solved());
        EXPECT_EQ(cup(), nullptr);
        EXPECT_EQ(possessor->Possessed(), nullptr);
    }
}

TEST_F(CreateObjTest, AnUnknownTemplateIsLoggedAndNothingIsMade) {
    // The pack holds no template of this name, so the lookup fails and the log has to name it.
    maker->objToInstantiate = "saucer";
    maker->RunPosses();
    EXPECT_EQ(cup(), nullptr);
    EXPECT_TRUE(t.log.contains("saucer"));
    EXPECT_EQ(possessor->Possessed(), nullptr);
}

// The prerequisite is solved first, so a missing cup and an unsolved enigma can only come from the
// object being carried already.
TEST_F(CreateObjTest, AlreadyCarriedItIsLetGoWhollyAndMakesNothing) {
    gs->GameDataManager()->UpdateEnigma("00_01_depart_E02");
    // Puts the lantern in the ghost's hands without the animation, which is why the locks are
    // taken by hand on the next line.
    possessor->runPossesfromGhost("lantern");
    lantern->enableDisable(0);  // the locks a possession holds
    ASSERT_EQ(possessor->Possessed(), lantern);
    ASSERT_TRUE(holds(Utils::callersObject));
    maker->RunPosses();
    EXPECT_EQ(possessor->Possessed(), nullptr);
    EXPECT_EQ(maker->Possessor(), nullptr) << "the object forgets the ghost too";
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->simulated()) << "its body falls again";
    EXPECT_FALSE(holds(Utils::callersObject) || holds(Utils::callersPortal)) << "the locks it took are released";
    EXPECT_EQ(layerOf("Glow"), PosessibleComponent::kGlowLayerFree);
    EXPECT_EQ(sortingLayerOf("ObjSprite"), "Character");
    EXPECT_EQ(cup(), nullptr);
    EXPECT_FALSE(solved());
}

// --- PosessiblePowerComponent

class ShrineTest : public VariantWorld {
protected:
    // The enigma name comes from a virtual method, so a derived fixture can try another name with
    // the same shrine.
    std::string lanternComponent() const override {
        return std::string(R"({"type": "PosessiblePowerComponent", "enigmaName": ")") + enigma() +
               R"(", "idMessDescriptionPouvoir": "power_vision_desc", "achievementUnlocked": 8})";
    }
    virtual std::string enigma() const { return GhostieComponent::ENIGMA_NAME_VISION; }
    void SetUp() override {
        VariantWorld::SetUp();
        // Makes the recorder create a "tutoBubble" object for each description. It stands for the
        // open box, and destroying it is how the tests close the description.
        t.find("Canvas_UI")->getComponent<RecordingTuto>()->makesBubble = true;
    }
    // Starts the possession and waits up to 5 s for the description. It returns even if none came,
    // which the test with a box already open relies on.
    void possessShrine() {
        auto* bar = t.world.createObject("bar");
        bar->setTag("ActionBar");
        lantern->RunPosses();
        t.frames(1);
        EXPECT_EQ(t.find("bar"), nullptr) << "the action bar goes at once";
        secondsUntil([&] { return !tutorials.empty(); }, 5);
    }
};

TEST_F(ShrineTest, ThePowerIsGrantedOnlyOnceItsDescriptionCloses) {
    auto* box = t.world.createObject("bubble");
    // The tag marks it as a message box that is open.
    box->setTag("MessageBox");
    possessShrine();
    EXPECT_TRUE(tutorials.empty()) << "a box open: the shrine waits";
    eng::destroy(box);
    secondsUntil([&] { return !tutorials.empty(); }, 5);
    ASSERT_EQ(tutorials, Strings{"power_vision_desc@0,0 tutoPower centred tap-closes"});
    t.runFor(0.5f);
    EXPECT_FALSE(ghost->vision) << "not while the description is open";
    // Stands for the player closing the description; the two frames after it let the shrine notice
    // and grant the power.
    eng::destroy(t.find("tutoBubble"));
    t.frames(2);
    EXPECT_TRUE(ghost->vision);
    EXPECT_TRUE(Velmor::isSolved(*gs->GameDataManager(), GhostieComponent::ENIGMA_NAME_VISION));
    EXPECT_EQ(possessor->Possessed(), nullptr);
    // A little more than the 3 s fade, after which the object is gone.
    t.runFor(3.2f);
    EXPECT_EQ(t.find("lantern"), nullptr) << "faded away";
}

TEST_F(ShrineTest, ItsLightAndSoundFadeOutOverThreeSecondsOnceThePowerIsGranted) {
    auto* glow = t.world.createObject("Light");
    // Light and halo sit on a child, so the fade has to reach below the shrine's own object.
    glow->transform()->setParent(lantern->transform());
    auto* light = glow->addComponent<eng::Light2D>();
    light->intensity = 0.8f;
    auto* halo = glow->addComponent<eng::SpriteRenderer>();
    halo->color = {1, 1, 1, 0.9f};
    auto* audio = lantern->gameObject()->getComponent<eng::AudioSource>();
    // Light, halo and sound start at 0.8, 0.9 and 0.4, so the fade must scale each from its own
    // value and not from 1.
    audio->volume = 0.4f;
    possessShrine();
    eng::destroy(t.find("tutoBubble"));
    t.frames(2);
    ASSERT_TRUE(ghost->vision);
    EXPECT_NEAR(light->intensity, 0.8f, 0.02f) << "full when the fade begins";
    // Half of the 3 s, so each value is halved: 0.8 to 0.4, 0.9 to 0.45 and 0.4 to 0.2.
    t.runFor(1.5f);
    EXPECT_NEAR(light->intensity, 0.4f, 0.03f);
    EXPECT_NEAR(halo->color.a, 0.45f, 0.03f);
    EXPECT_NEAR(audio->volume, 0.2f, 0.02f);
    // 3.1 s in all, just past the end of the fade.
    t.runFor(1.6f);
    EXPECT_EQ(t.find("lantern"), nullptr);
}

TEST_F(ShrineTest, FadingOutItCannotBePossessedAgain) {
    possessShrine();
    eng::destroy(t.find("tutoBubble"));
    t.frames(2);
    ASSERT_TRUE(ghost->vision);
    EXPECT_TRUE(lantern->possesDisabled) << "the action bar offers no Possess";
    // Tried during the fade: a ghost taken in now would be inside an object about to disappear.
    lantern->RunPosses();
    t.frames(1);
    EXPECT_EQ(possessor->Possessed(), nullptr);
    EXPECT_TRUE(ghostShown());
    EXPECT_EQ(lantern->Possessor(), nullptr);
    t.runFor(3.2f);
    ASSERT_EQ(t.find("lantern"), nullptr) << "faded away";
    EXPECT_TRUE(ghostShown());
    // A ghost still locked on a target would be bound to an object that no longer exists.
    EXPECT_FALSE(ghost->isTargetLocked);
    EXPECT_TRUE(portalBox("portalClosed")->enabled()) << "the trapdoor's way is open";
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
}

class UnknownShrineTest : public ShrineTest {
protected:
    // Has the form of an enigma name but matches none of the ghost's powers.
    std::string enigma() const override { return "00_01_depart_E09-S-"; }
};

TEST_F(UnknownShrineTest, AnUnknownPowerSolvesButGrantsNothing) {
    possessShrine();
    // The description opens for an unknown power too, and closing it is what solves the enigma.
    ASSERT_NE(t.find("tutoBubble"), nullptr);
    eng::destroy(t.find("tutoBubble"));
    t.frames(2);
    EXPECT_TRUE(Velmor::isSolved(*gs->GameDataManager(), "00_01_depart_E09-S-"));
    EXPECT_FALSE(ghost->vision || ghost->strongSoul || ghost->passer);
    EXPECT_TRUE(t.log.contains("grants no power"));
}

// Calls the table directly, without a possession. Powers add up on the same ghost, and a name it
// doesn't know returns false and leaves the flags alone.
TEST_F(UnknownShrineTest, TheTableGivesEachPowerItsFlag) {
    EXPECT_TRUE(PosessiblePowerComponent::grantPower(*ghost, GhostieComponent::ENIGMA_NAME_STRONGSOUL));
    EXPECT_TRUE(PosessiblePowerComponent::grantPower(*ghost, GhostieComponent::ENIGMA_NAME_PASSER));
    EXPECT_FALSE(PosessiblePowerComponent::grantPower(*ghost, "01_01_hall_E01"));
    EXPECT_TRUE(ghost->strongSoul && ghost->passer && !ghost->vision);
}

}  // namespace
