/*
 * Checks how an object is possessed, carried and released, by running a lantern, a ghost and a
 * possessor frame by frame. RunPosses starts the taking and RemovePossessor the letting go; each
 * sets an anim flag while the ghost changes size, then a finAnim flag that is finished off one
 * frame later. On the way the object adds itself to the shared caller sets in Utils, and a release
 * has to empty them again. Other tests cover what the object does each frame: limits on speed and
 * place, leaning, landing sounds and room zones. Work done inside a call is checked before the
 * next frame is run, so the order of steps and checks matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "game/core/LevelInfo.h"
#include "game/core/SoundComponents.h"
#include "game/player/MouseComponent.h"
#include "tests/game/player/PossessionTestSupport.h"

namespace {

using possessiontest::PossessionWorld;
using Material = PosessibleComponent::ObjectMaterialSound;
using Strings = std::vector<std::string>;

// Stands for a running mini-game: records the modes of "enableDisable".
struct RecordingMiniGame : eng::Component {
    // Kept in the order of the calls, because the test cares which mode came first.
    std::vector<int> modes;
    void enableDisable(int mode) { modes.push_back(mode); }
};
// Binding the method under its text name lets it be reached by a caller that knows the name but
// not this test-only type.
VELMOR_COMPONENT(RecordingMiniGame, "RecordingMiniGame", "Component") {
    c.method("enableDisable", &RecordingMiniGame::enableDisable);
}

struct PosessibleTest : PossessionWorld {
    eng::Collider2D* ownCollider() const { return lantern->gameObject()->getComponent<eng::Collider2D>(); }
    // A second possessable object, without children.
    PosessibleComponent* makeBook() {
        // Placed under "Stuff", the same parent the lantern goes back to when it is released.
        eng::GameObject* go = t.world.createObject("book", t.find("Stuff")->transform());
        go->transform()->setPosition({-3, -2, 0});
        // Without gravity the book stays where a test puts it while frames run.
        go->addComponent<eng::Rigidbody2D>()->setGravityScale(0);
        // A circle and not a box: the room zone test needs an object with no BoxCollider2D, so
        // that the one it finds later was added by the component.
        go->addComponent<eng::CircleCollider2D>();
        auto* vc = go->addComponent<VelmorComponent>();
        // Both ids equal the object's name, so the refusal message reads "book" whichever of them
        // it is built from.
        vc->objectId = vc->prefabName = "book";
        // Tests run a frame after this call, which gives the component its start, where the
        // missing box is added.
        return go->addComponent<PosessibleComponent>();
    }
};

// Walks through one whole possession and release. Every block first checks what the call or frame
// has just changed, and also what must not have changed yet.
TEST_F(PosessibleTest, ThePhasesRunInOrderTakingAndReleasingTheirLocks) {
    using Utils = ::Utils;
    // No frame runs until the next block, so the checks below see what the call does by itself.
    lantern->RunPosses();
    EXPECT_TRUE(lantern->animPossess);
    EXPECT_EQ(lantern->Possessor(), possessor);
    EXPECT_EQ(possessor->Possessed(), lantern);
    EXPECT_TRUE(possessor->isPossesing);
    EXPECT_TRUE(ghost->isTargetLocked);
    EXPECT_EQ(ghost->Target(), (eng::Vec3{3, -2, -4})) << "the ghost flies into the object";
    EXPECT_EQ(ghost->distArret, 0);
    EXPECT_FALSE(ghost->Astar);
    EXPECT_EQ(voices, Strings{"ghostie 3 0.50"});
    EXPECT_EQ(sortingLayerOf("ObjSprite"), "Foreground");
    EXPECT_EQ(sortingLayerOf("Glow"), "Foreground");
    EXPECT_EQ(layerOf("Glow"), PosessibleComponent::kGlowLayerCarried);
    EXPECT_FALSE(ghostShown());
    EXPECT_TRUE(holds(Utils::callersObject));
    EXPECT_TRUE(holds(Utils::callersPortal));
    // The object and portal locks are taken in the call, but the scroll lock only by the first
    // frame of the animation.
    EXPECT_FALSE(holds(Utils::callersScroll));

    // Possessing: the ghost shrinks from the room's scale to nothing in 2 s.
    t.frames(1);
    EXPECT_TRUE(holds(Utils::callersScroll));
    // Kinematic and out of the simulation, the body can't fall or be pushed while the ghost enters
    // it.
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(body->simulated());
    // A frame lasts 0.02 s, a hundredth of the 2 s shrink, so one frame takes the scale from 1 to
    // 0.99.
    EXPECT_NEAR(lantern->echelle, 0.99f, 1e-5);
    EXPECT_NEAR(ghostObj->transform()->localScale().x, 0.99f, 1e-5);
    // The 1 added is the frame already run above. 2 s at 0.02 s a frame makes 100, with one frame
    // of slack for rounding.
    const int frames = 1 + runUntil([&] { return !lantern->animPossess; });
    EXPECT_NEAR(frames, 100, 1);
    EXPECT_TRUE(lantern->finAnimPossess);
    // Compared exactly, so the scale has to end on 0 and not a little above or below it.
    EXPECT_EQ(lantern->echelle, 0);
    EXPECT_TRUE(holds(Utils::callersObject)) << "held until the end is finished off";

    // The end of possession, one frame later.
    t.frames(1);
    EXPECT_FALSE(lantern->finAnimPossess);
    EXPECT_FALSE(holds(Utils::callersObject));
    EXPECT_FALSE(holds(Utils::callersPortal));
    EXPECT_FALSE(holds(Utils::callersScroll));
    // The collider stays off for as long as the object is carried; the release turns it on again.
    EXPECT_FALSE(ownCollider()->enabled());
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(body->simulated());
    // Continuous while carried, and back to Discrete once released, as checked at the end.
    EXPECT_EQ(body->collisionDetection(), eng::CollisionDetectionMode2D::Continuous);
    // The VelmorComponent has a flag of its own, which stays false although the body is kinematic
    // at this point.
    EXPECT_FALSE(lantern->gameObject()->getComponent<VelmorComponent>()->isKinematic);
    EXPECT_FALSE(ghost->isTargetLocked);
    EXPECT_TRUE(ghost->Astar);
    EXPECT_EQ(ghostObj->transform()->position(), lantern->transform()->position());
    // The name in the middle of this text, tutoPosessible, is the one the release later uses to
    // close the hint.
    EXPECT_EQ(tutorials, Strings{"tuto_possess1@-9000,9000 tutoPosessible tap-closes"});

    // Releasing: the ghost stops, regrows in 50 frames, then lets go.
    lantern->RemovePossessor();
    // The call alone stops the player and puts the lantern back under its old parent; the locks on
    // objects, portals and scrolling follow in the next frame.
    EXPECT_TRUE(lantern->animUnPossess);
    EXPECT_TRUE(holds(Utils::callersPlayer));
    EXPECT_TRUE(ghost->disabled);
    EXPECT_EQ(lantern->transform()->parent(), t.find("Stuff")->transform());
    t.frames(1);
    EXPECT_EQ(voices.back(), "ghostie 4 0.05");
    EXPECT_TRUE(holds(Utils::callersObject));
    EXPECT_TRUE(holds(Utils::callersPortal));
    EXPECT_TRUE(holds(Utils::callersScroll));
    EXPECT_TRUE(body->isKinematic());
    // Simulated again but still kinematic, so gravity doesn't move it before the ghost has left.
    EXPECT_TRUE(body->simulated());
    // Counts the frame run above as well. Regrowing takes 50 frames, or 1 s, half the time of the
    // shrink.
    const int regrow = 1 + runUntil([&] { return !lantern->animUnPossess; });
    EXPECT_NEAR(regrow, 50, 1);
    EXPECT_TRUE(lantern->finAnimUnPossess);
    EXPECT_EQ(possessor->Possessed(), lantern) << "carried until the end is finished off";

    t.frames(1);
    EXPECT_FALSE(lantern->finAnimUnPossess);
    // Asks for empty sets, so a lock left behind by any caller at all would fail here.
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_FALSE(ghost->disabled);
    EXPECT_TRUE(ownCollider()->enabled());
    EXPECT_EQ(sortingLayerOf("ObjSprite"), "Character");
    EXPECT_EQ(layerOf("Glow"), PosessibleComponent::kGlowLayerFree);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->simulated());
    EXPECT_EQ(body->collisionDetection(), eng::CollisionDetectionMode2D::Discrete);
    // The link is cut on both sides: the possessor forgets the object and the object its
    // possessor.
    EXPECT_EQ(possessor->Possessed(), nullptr);
    EXPECT_EQ(lantern->Possessor(), nullptr);
    EXPECT_FALSE(possessor->isPossesing);
    EXPECT_TRUE(ghostShown());
    EXPECT_EQ(closed, Strings{"tutoPosessible"});
}

// A pad lets go by a key, not by the double tap: the first possession's hint
// in pad play is the one that says so.
TEST_F(PosessibleTest, TheFirstPossessionsHintInPadPlayNamesThePadsKey) {
    // Set before the lantern is carried, because the hint's text is chosen when the possession
    // ends.
    manager->setInputDevice(InputManager::InputDevice::Gamepad);
    carryLantern();
    EXPECT_EQ(tutorials, Strings{"tuto_possess1_pad@-9000,9000 tutoPosessible tap-closes"});
}

// On a carried object RunPosses acts as a release, and one without animation: no frame is run
// before the checks, so all of it has to be done within the call.
TEST_F(PosessibleTest, ThePossessCommandOnTheCarriedObjectLetsGoOfItWholly) {
    carryLantern();
    lantern->RunPosses();
    EXPECT_EQ(possessor->Possessed(), nullptr);
    EXPECT_EQ(lantern->Possessor(), nullptr);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->simulated());
    EXPECT_TRUE(ownCollider()->enabled());
    EXPECT_EQ(sortingLayerOf("ObjSprite"), "Character");
    EXPECT_EQ(sortingLayerOf("Glow"), "Character");
    EXPECT_EQ(layerOf("Glow"), PosessibleComponent::kGlowLayerFree);
    EXPECT_TRUE(ghostShown());
    // Possession had shrunk the ghost to 0 and no regrowing follows here, so the call must put the
    // scale back itself.
    EXPECT_FLOAT_EQ(ghostObj->transform()->localScale().x, 1) << "the ghost back at the room's scale";
    EXPECT_FLOAT_EQ(lantern->echelle, 1);
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    // A phase flag left set would let the next frame go on with an animation that no longer has a
    // possessor.
    EXPECT_FALSE(lantern->animPossess || lantern->finAnimPossess || lantern->animUnPossess || lantern->finAnimUnPossess);
    // Free again, it can be possessed again.
    carryLantern();
}

TEST_F(PosessibleTest, ASecondObjectIsRefusedWhileOneIsCarried) {
    PosessibleComponent* book = makeBook();
    t.frames(1);
    carryLantern();
    book->RunPosses();
    EXPECT_TRUE(t.log.contains("\"book\" cannot be possessed while \"lantern\" is carried"));
    EXPECT_FALSE(book->animPossess);
    EXPECT_EQ(book->Possessor(), nullptr);
    // The possessor refuses too when asked directly, not just through the object's own command.
    EXPECT_FALSE(possessor->Possess(book));
    EXPECT_EQ(possessor->Possessed(), lantern);
    EXPECT_FALSE(lantern->animUnPossess) << "the carried object is not let go of";
}

TEST_F(PosessibleTest, ABlockedObjectSpeaksUntilItsEnigmaIsSolved) {
    auto* mouse = lantern->gameObject()->addComponent<MouseComponent>();
    // Both flags are set, since solving the enigma has to clear both.
    lantern->possesBlocked = lantern->possesDisabled = true;
    lantern->idMess = "depart_lantern";
    lantern->nomEnigmaPrereq = "00_01_depart_E01";
    lantern->RunPosses();
    // The refused attempt still shows the message, recorded as the object's name and the message
    // id.
    EXPECT_EQ(messages, Strings{"lantern:depart_lantern"});
    EXPECT_EQ(lantern->Possessor(), nullptr);
    // A frame with the enigma unsolved must leave the block in place.
    t.frames(1);
    EXPECT_TRUE(lantern->possesBlocked);

    // The object isn't told of the solution directly; it gets one frame to notice it in the game
    // data.
    gs->GameDataManager()->UpdateEnigma("00_01_depart_E01");
    t.frames(1);
    EXPECT_FALSE(lantern->possesBlocked);
    EXPECT_FALSE(lantern->possesDisabled);
    EXPECT_EQ(mouse->pointerName, "cursor_action");
    carryLantern();
    EXPECT_EQ(messages, (Strings{"lantern:depart_lantern", "lantern:depart_lantern"})) << "and speaks once carried";
}

// The limit holds for each axis by itself, not for the length of the velocity: {12, -20} becomes
// {8, -8}, which is about 11.3 long, while {-3, 5} passes unchanged.
TEST_F(PosessibleTest, AFreeBodyIsHeldToEightAUnitASecondAndInsideTheRoom) {
    struct Case {
        eng::Vec2 thrown, kept;
    } cases[] = {{{12, -20}, {8, -8}}, {{-3, 5}, {-3, 5}}, {{-9, 8.5f}, {-8, 8}}};
    for (const Case& c : cases) {
        body->setVelocity(c.thrown);
        t.frames(1);
        EXPECT_EQ(body->velocity(), c.kept);
        // Stops the body and puts it back, so that the drift of one throw doesn't reach the next
        // case.
        body->setVelocity({});
        lantern->transform()->setPosition({3, -2, 0});
        t.frames(1);
    }
    // Dropped outside the room, it comes back to the camera's x and y.
    for (eng::Vec3 out : {eng::Vec3{15, 2, 0.5f}, eng::Vec3{0, -7, 0.5f}}) {
        // The first point lies far out in x, the second in y. Either way both coordinates are
        // reset, so the 2 in {15, 2} becomes 0 as well.
        lantern->transform()->setPosition(out);
        t.frames(1);
        const eng::Vec3 p = lantern->transform()->position();
        EXPECT_NEAR(p.x, 0, 1e-4);
        EXPECT_NEAR(p.y, 0, 1e-4);
        EXPECT_FLOAT_EQ(p.z, 0.5f) << "its depth kept";
    }
    // Carried, it goes where the ghost goes.
    carryLantern();
    lantern->transform()->setPosition({15, 2, 0});
    // With the ghost's pull blocked nothing else moves the lantern, so an x still at 15 shows that
    // a carried object isn't called back into the room.
    ghost->blockTranslate = true;
    t.frames(1);
    EXPECT_FLOAT_EQ(lantern->transform()->position().x, 15);
}

TEST_F(PosessibleTest, CollisionSoundsAreNamedByMaterialAndSurface) {
    const std::string dir = "Assets/sounds/Sounds FX/Interactions/";
    struct Case {
        Material material;
        const char* surface;
        std::string clip;
    } cases[] = {
        {Material::Book, "WOOD", dir + "Book_WOOD.wav"},
        {Material::ScrewDriver, "TILE", dir + "ScrewDriver_TILE.wav"},
        {Material::Metal, "GRASS", dir + "GRASS.wav"},
        {Material::Book, "GRASS", dir + "GRASS.wav"},
        {Material::Tin, "GRAVEL", dir + "GRAVEL.wav"},
        {Material::None, "GRASS", ""},
        {Material::Book, "", ""},
    };
    // On wood and tile the material is part of the file name; on grass and gravel it is dropped,
    // so Book and Metal share GRASS.wav. No material or no surface gives an empty path.
    for (const Case& c : cases) {
        lantern->materialSound = c.material;
        EXPECT_EQ(lantern->collisionClipPath(c.surface), c.clip) << c.surface;
    }
}

TEST_F(PosessibleTest, LandingOnASoundingGroundPlaysItsClipAtMostEveryHalfSecond) {
    std::string err;
    ASSERT_TRUE(eng::Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/tests/fixtures/pack-objects", err))
        << err;
    auto* source = lantern->Audio();
    ASSERT_NE(source, nullptr);
    auto* ground = t.world.createObject("lawn");
    ground->setTag("SoundDetection");
    // Starts far from the lantern at (3, -2), so there is no contact until land() moves it.
    ground->transform()->setPosition({20, 0, 0});
    // A trigger reports the contact without pushing the lantern away.
    ground->addComponent<eng::BoxCollider2D>()->setTrigger(true);
    ground->addComponent<GroundSoundComponent>()->materialSound = GroundSoundComponent::ObjectMaterialSound::Grass;
    // Longer than the half second between sounds, so nothing from the set-up can hold back the
    // first landing.
    t.runFor(0.6f);
    // The ground is moved to the lantern, not the lantern to the ground, which keeps the lantern's
    // own limits and speed out of the test.
    auto land = [&] {
        ground->transform()->setPosition({3, -2, 0});
        t.frames(2);
    };
    // Ends the contact, so that the next land() counts as a new one.
    auto lift = [&] {
        ground->transform()->setPosition({20, 0, 0});
        t.frames(2);
    };

    land();
    ASSERT_NE(source->clip, nullptr);
    EXPECT_EQ(source->clip->path, "Assets/sounds/Sounds FX/Interactions/GRASS.wav");
    EXPECT_TRUE(source->isPlaying());
    source->stop();
    // Emptied by hand: if the next landing played anything, the clip would be set again. Lifting
    // and landing take 4 frames, or 0.08 s, well under the half second.
    source->clip = nullptr;
    lift();
    land();
    EXPECT_EQ(source->clip, nullptr) << "within half a second of the last sound";

    lift();
    // The wait is over this time, so the silence can only be due to the material.
    t.runFor(0.6f);
    lantern->materialSound = Material::None;
    land();
    EXPECT_EQ(source->clip, nullptr) << "a silent material";

    lift();
    t.runFor(0.6f);
    lantern->materialSound = Material::Metal;
    ground->getComponent<GroundSoundComponent>()->materialSound = GroundSoundComponent::ObjectMaterialSound::Wood;
    land();
    EXPECT_EQ(source->clip, nullptr) << "Metal_WOOD.wav is not in the bundle: nothing plays";
    // The asset store is one shared instance, so the pack is closed before other tests use it.
    eng::Assets::instance().close();
}

TEST_F(PosessibleTest, TheCarriedObjectLeansAgainstItsWayAndAPausedFrameChangesNothing) {
    carryLantern();
    auto* cursor = t.find("Cursor");
    // Far to the right at the lantern's height, so the ghost carries it sideways.
    cursor->transform()->setPosition({9, -2, -1});
    t.frames(25);
    // Angles run from 0 to 360, so a lean of -45 degrees reads as 315, just inside the bounds
    // below.
    const float leaning = lantern->TargetAngle();
    EXPECT_GT(leaning, 300) << "to the right it leans right, towards -45 degrees";
    EXPECT_LT(leaning, 316);
    const float z = lantern->transform()->rotation().eulerAngles().z;
    // The real rotation follows the target angle, so it is only asked to lie on the same side of
    // upright.
    EXPECT_GT(z, 270);
    EXPECT_LT(z, 360);

    // With the time scale at 0 a frame lasts no time. A speed worked out as distance over time
    // would become NaN, and the frame after the pause would show it.
    eng::Time::setTimeScale(0);
    t.frames(3);
    EXPECT_FLOAT_EQ(lantern->TargetAngle(), leaning);
    eng::Time::setTimeScale(1);
    t.frames(1);
    EXPECT_FALSE(std::isnan(lantern->TargetAngle()));
    EXPECT_FALSE(std::isnan(lantern->transform()->rotation().w));

    // Standing still it rights itself.
    cursor->transform()->setPosition(ghostObj->transform()->position());
    t.runFor(6);
    EXPECT_LT(std::fabs(lantern->TargetAngle()), 1);
    // Close to upright can read as 0.5 or as 359.5, so both ends of the circle are accepted.
    const float upright = lantern->transform()->rotation().eulerAngles().z;
    EXPECT_TRUE(upright < 1 || upright > 359) << upright;
}

TEST_F(PosessibleTest, AnObjectWithoutABoxOfItsOwnGetsOneInsideARoomZone) {
    PosessibleComponent* book = makeBook();
    t.frames(1);
    auto* box = book->gameObject()->getComponent<eng::BoxCollider2D>();
    ASSERT_NE(box, nullptr) << "a box is added at start";
    EXPECT_FALSE(box->enabled());
    auto* info = t.find("_controller")->getComponent<LevelInfo>();
    // Read as centre and size, this covers x from 4 to 6 and y from -1 to 1. It is flat at z -1
    // while the book is at z 0, so depth can't count.
    const eng::Bounds zone({5, 0, -1}, {2, 2, 0});
    info->boundy.push_back(zone);

    book->transform()->setPosition({5.5f, 0.5f, 0});
    t.frames(1);
    EXPECT_TRUE(box->enabled());
    EXPECT_EQ(box->size(), (eng::Vec2{1, 1}));
    EXPECT_EQ(book->Zone(), zone);
    // Another point of the same zone, nearer its edge: moving about inside must not turn the box
    // off.
    book->transform()->setPosition({5.8f, -0.8f, 0});
    t.frames(1);
    EXPECT_TRUE(box->enabled()) << "still inside";
    book->transform()->setPosition({0, 0, 0});
    t.frames(1);
    EXPECT_FALSE(box->enabled());
    // Leaving the zone also resets the remembered one to the default Bounds.
    EXPECT_EQ(book->Zone(), eng::Bounds{});

    // An object with a box of its own keeps it as it is.
    lantern->transform()->setPosition({5.5f, 0.5f, 0});
    t.frames(1);
    // The point that gave the book a zone gives the lantern none, so zones are followed only where
    // the box was added by the component.
    EXPECT_EQ(lantern->Zone(), eng::Bounds{});
}

TEST_F(PosessibleTest, LettingGoTellsARunningMiniGameToReleaseAndTakeItsLocksAgain) {
    auto* game = t.world.createObject("keypad");
    game->setTag("MiniGame");
    auto* recorder = game->addComponent<RecordingMiniGame>();
    carryLantern();
    // Taking the object sends the game nothing; both calls belong to the release.
    EXPECT_TRUE(recorder->modes.empty());
    lantern->RemovePossessor();
    runUntil([&] { return lantern->Possessor() == nullptr; });
    // The order counts: with 2 before 1 the game would end up without its locks.
    EXPECT_EQ(recorder->modes, (std::vector<int>{1, 2}));
}

TEST_F(PosessibleTest, TheFirstPossessionTutorialShowsOnceAndItsReleaseClosesIt) {
    // Without the interface canvas there is no tutorial, and it stays unplayed.
    eng::destroy(t.find("Canvas_UI"));
    // Lets the destroyed canvas leave the world before the lantern looks for it.
    t.frames(1);
    carryLantern();
    // Releases at once, without the animation, so the lantern can be carried again straight away.
    lantern->directUnpossess();
    EXPECT_TRUE(tutorials.empty());
    // Held as a reference, so the count after the second possession sees the entry added by then.
    const auto& played = gs->GameDataManager()->CutScenes();
    // Not recorded as played, or the hint would be lost for a player who has never seen it.
    EXPECT_EQ(std::count(played.begin(), played.end(), "tutoPosessible"), 0);

    recordTutorials(t.world.createObject("Canvas_UI"));
    carryLantern();
    EXPECT_EQ(tutorials.size(), 1u);
    EXPECT_EQ(std::count(played.begin(), played.end(), "tutoPosessible"), 1);
    EXPECT_NE(lantern->TutoBox(), nullptr);
    lantern->RemovePossessor();
    runUntil([&] { return lantern->Possessor() == nullptr; });
    EXPECT_EQ(closed, Strings{"tutoPosessible"});

    carryLantern();
    EXPECT_EQ(tutorials.size(), 1u) << "once per saved game";
}

TEST_F(PosessibleTest, ReleasingDuringThePossessionAnimationDoesNothing) {
    lantern->RunPosses();
    // 10 of about 100 frames, so the call comes well inside the animation.
    t.frames(10);
    lantern->RemovePossessor();
    EXPECT_FALSE(lantern->animUnPossess);
    EXPECT_TRUE(Utils::callersPlayer.empty());
    // Waits for both flags, as finAnimPossess is still set in the frame where animPossess ends.
    runUntil([&] { return !lantern->animPossess && !lantern->finAnimPossess; });
    EXPECT_EQ(possessor->Possessed(), lantern);
    // A free object has nothing to let go of.
    lantern->directUnpossess();
    lantern->RemovePossessor();
    EXPECT_FALSE(lantern->animUnPossess);
    EXPECT_TRUE(Utils::callersPlayer.empty());
}

}  // namespace
