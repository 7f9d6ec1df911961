// The garage's drives and car swaps, driven by gated loaders the test lets
// finish: the transition table, the drive curve, quick swipes, a swipe
// during the drive-out, synchronous loads over background ones, and the
// environments hung under the car.
#include <gtest/gtest.h>

#include <cmath>

#include "garage_fixture.h"
#include "iphone/microedition/MathExt.h"

namespace {

using garagetest::GarageTest;
using garagetest::gatedLoads;
using garagetest::ONE;

// The position beyond which a car is fully out, 8.0 in 16.16 fixed point (524288). Positions below
// are in the same format.
constexpr int EIGHT = 8 << 16;

// The drive curve: out from 0 to 8.0 x direction, in from -8.0 x direction.
int driveOutAt(int ms, int direction) {
  // Time becomes a 16.16 fraction of the 400 ms drive: 200 ms gives 0.5, squared 0.25, times 8.0
  // is 2.0 units. Squaring makes the car start slowly and leave fast.
  const int t = MathExt::Fdiv(ms << 16, 400 << 16);
  return MathExt::Fmul(MathExt::Fmul(t, t), EIGHT) * direction;
}
// The same parabola run backwards from the remaining time, with the sign turned. With direction -1
// it starts at +8.0, is at +2.0 after 200 ms and reaches 0 at 400 ms, so the car slows as it
// parks.
int driveInAt(int ms, int direction) {
  const int t = MathExt::Fdiv((400 - ms) << 16, 400 << 16);
  return -MathExt::Fmul(MathExt::Fmul(t, t), EIGHT) * direction;
}

// Starts each test with a loaded garage and gated background loaders. A loader made by switchCar
// cannot finish until the test says so, which lets each state in between be checked without
// depending on thread timing. loadCar is synchronous and adds no gate, so gate(0) is the first
// switchCar's loader.
class GarageTransitionTest : public GarageTest {
 protected:
  void SetUp() override {
    GarageTest::SetUp();
    launch();
    garage->load();
    gated();
  }
  // Lets gated loader i finish and the garage collect it.
  void finishLoad(size_t i, int dt = 0) {
    // A fatal assertion here returns only from this helper; the calling test runs on.
    ASSERT_NE(gate(i), nullptr) << i;
    gate(i)->finish();
    // With dt 0 the garage collects the load but the drive-in stays at its first position; a
    // larger dt also moves the drive on in the same update.
    garage->update(dt);
  }
};

TEST_F(GarageTransitionTest, ASwitchDrivesOutLoadsAndDrivesInAlongTheCurve) {
  garage->loadCar(0);
  ASSERT_NE(garage->carModel, nullptr);
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_PARKED);
  CarModel* first = garage->carModel;

  garage->switchCar(1, -1);
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_DRIVING_OUT);
  ASSERT_NE(gate(0), nullptr);
  EXPECT_FALSE(gate(0)->isStarted()) << "the loader waits for the drive-out";

  garage->update(0);
  EXPECT_EQ(garage->carPositionF, driveOutAt(0, -1));
  garage->update(200);
  EXPECT_EQ(garage->carPositionF, driveOutAt(200, -1));
  // The literal value checks the curve apart from the helper: half the time is a quarter of 8.0,
  // towards the negative side.
  EXPECT_EQ(garage->carPositionF, -2 * ONE);
  EXPECT_EQ(garagetest::carZ(first), -2 * ONE);
  EXPECT_EQ(garagetest::carZ(garage->reflectionModel), -2 * ONE);
  // 200 + 199 = 399 ms is one short of the full drive, so the next single millisecond must end it
  // and start the loader.
  garage->update(199);
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_DRIVING_OUT);
  garage->update(1);
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_AWAY);
  EXPECT_TRUE(gate(0)->isStarted());
  EXPECT_EQ(garage->carModel, first) << "the old car stays, hidden, until the new one is collected";

  // Still loading: nothing changes.
  garage->update(33);
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_AWAY);

  finishLoad(0);
  EXPECT_EQ(garage->shownCar, 1);
  EXPECT_NE(garage->carModel, first);
  EXPECT_EQ(garage->carModel, gate(0)->getCarModel());
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_DRIVING_IN);
  EXPECT_EQ(garage->loader, nullptr);
  EXPECT_EQ(garage->carPositionF, driveInAt(0, -1));
  // The old car left towards -8.0, so the new one enters from +8.0 and both travel the same way.
  EXPECT_EQ(garage->carPositionF, EIGHT);
  garage->update(200);
  EXPECT_EQ(garage->carPositionF, driveInAt(200, -1));
  EXPECT_EQ(garage->carPositionF, 2 * ONE);
  EXPECT_EQ(garagetest::carZ(garage->carModel), 2 * ONE);
  garage->update(200);
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_PARKED);
  EXPECT_EQ(garage->carPositionF, 0);
  EXPECT_EQ(garagetest::carZ(garage->carModel), 0);
}

TEST_F(GarageTransitionTest, QuickSwipesShowOnlyTheLastCarAskedFor) {
  garage->loadCar(0);
  garage->switchCar(1, -1);
  // The 100 ms here and the 300 ms after the second swipe add up to one 400 ms drive: a swipe
  // during the drive-out must not restart it.
  garage->update(100);
  // A swipe during the drive-out replaces the waiting loader's car.
  garage->switchCar(2, -1);
  // Still one loader: one that has not started is given the new car index instead of being
  // replaced by another.
  ASSERT_EQ(gatedLoads().size(), 1u);
  EXPECT_EQ(gate(0)->carIndex, 2);
  EXPECT_EQ(garage->requestedCar, 2);
  garage->update(300);
  ASSERT_TRUE(gate(0)->isStarted());
  // Started loaders never change: two more swipes wait in wantedCar.
  garage->switchCar(3, -1);
  garage->switchCar(4, -1);
  EXPECT_EQ(gate(0)->carIndex, 2);
  EXPECT_EQ(garage->wantedCar, 4);

  // One update drops car 2, makes the loader for car 4 and starts it. There is no drive-out to
  // wait for, because the garage is already away.
  finishLoad(0, 33);
  EXPECT_EQ(garage->shownCar, 0) << "car 2 is no longer wanted: never shown";
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_AWAY);
  ASSERT_EQ(gatedLoads().size(), 2u);
  EXPECT_EQ(gate(1)->carIndex, 4);
  EXPECT_TRUE(gate(1)->isStarted()) << "the next loader starts at once";

  finishLoad(1, 33);
  EXPECT_EQ(garage->shownCar, 4);
  EXPECT_EQ(garage->carModel->getCarIndex(), 4);
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_DRIVING_IN);
  EXPECT_EQ(gatedLoads().size(), 2u) << "cars 1 and 3 were never loaded";
}

TEST_F(GarageTransitionTest, ASwipeWhileDrivingInDrivesStraightOutAgain) {
  garage->loadCar(0);
  garage->switchCar(1, 1);
  garage->update(400);
  finishLoad(0);
  ASSERT_EQ(garage->transState, SceneMenuGarage::TRANS_DRIVING_IN);
  garage->switchCar(2, 1);
  ASSERT_EQ(gatedLoads().size(), 2u);
  EXPECT_FALSE(gate(1)->isStarted());
  // The drive-in is played to its end first. Only then does the waiting loader send the car out
  // again, where it would otherwise have parked.
  garage->update(400);
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_DRIVING_OUT) << "a loader waits: out again";
  garage->update(400);
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_AWAY);
  EXPECT_TRUE(gate(1)->isStarted());
  finishLoad(1);
  EXPECT_EQ(garage->shownCar, 2);
}

TEST_F(GarageTransitionTest, ASynchronousLoadDiscardsTheBackgroundResult) {
  garage->loadCar(0);
  garage->switchCar(1, -1);
  garage->update(400);
  ASSERT_TRUE(gate(0)->isStarted());
  garage->loadCar(5);
  EXPECT_EQ(garage->shownCar, 5);
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_DRIVING_IN) << "from away a loaded car drives in";
  CarModel* shown = garage->carModel;
  // The running loader is not stopped; the flag makes the garage drop its result when it finishes.
  EXPECT_TRUE(garage->discardLoad);

  // The 400 ms also complete the drive-in of car 5, so collecting the unwanted result must not
  // disturb a drive in progress.
  finishLoad(0, 400);
  EXPECT_EQ(garage->loader, nullptr);
  EXPECT_EQ(garage->carModel, shown);
  EXPECT_EQ(garage->shownCar, 5);
  EXPECT_EQ(gate(0)->getCarModel()->getRefCount(), 1) << "only the finished loader holds the discarded car";
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_PARKED);
}

TEST_F(GarageTransitionTest, LoadAndDriveInFollowTheTable) {
  struct Case {
    const char* what;
    int state;      // the state set up first
    bool sameCar;   // the call names the car on show
    bool driveIn;   // driveIn, else loadCar
    // transState straight after the call, with no update in between.
    int expected;
  };
  // The states are 0 away, 1 parked, 2 driving out and 3 driving in. A car called while away
  // drives in, and so does the car on show called back during its drive-out; in the other rows the
  // car stands parked at once.
  const Case cases[] = {
      {"loadCar while away", 0, false, false, 3},
      {"driveIn while away", 0, true, true, 3},
      {"loadCar while driving out", 2, false, false, 1},
      {"loadCar while driving in", 3, false, false, 1},
      {"driveIn of the car on show while driving out", 2, true, true, 3},
      {"driveIn of another car while driving out", 2, false, true, 1},
      {"driveIn of another car while driving in", 3, false, true, 1},
      {"loadCar while parked", 1, false, false, 1},
      {"driveIn while parked", 1, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    garage->loadCar(0);
    // Two full drive times let a drive left over from the row before run out, so each row starts
    // parked.
    garage->update(400);
    garage->update(400);
    ASSERT_EQ(garage->transState, SceneMenuGarage::TRANS_PARKED);
    // driveOut alone leaves the garage in state 2 at time 0; the 400 ms that follow for state 0
    // take it to away.
    if (c.state == 0 || c.state == 2) garage->driveOut();
    if (c.state == 0) garage->update(400);
    if (c.state == 3) {
      garage->driveOut();
      garage->update(400);
      garage->driveIn(0);
    }
    ASSERT_EQ(garage->transState, c.state);
    // Car 0 is on show at this point in each row, so 6 always names another car.
    const int car = c.sameCar ? 0 : 6;
    if (c.driveIn)
      garage->driveIn(car);
    else
      garage->loadCar(car);
    EXPECT_EQ(garage->transState, c.expected);
    EXPECT_EQ(garage->shownCar, car);
    EXPECT_TRUE(garage->carModel->getVisibilityAll());
    // Back to car 0, parked.
    garage->loadCar(0);
    garage->update(400);
    garage->update(400);
  }
}

TEST_F(GarageTransitionTest, LoadingTheCarOnShowReloadsNothing) {
  garage->loadCar(3);
  CarModel* shown = garage->carModel;
  garage->driveOut();
  garage->update(400);
  ASSERT_EQ(garage->transState, SceneMenuGarage::TRANS_AWAY);
  garage->loadCar(3);
  EXPECT_EQ(garage->carModel, shown);
  // The model is kept, yet the call still brings the car back from away.
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_DRIVING_IN);
  // In another environment the same car is loaded anew.
  garage->setEnvironment(SceneMenuGarage::ALLEY);
  // The car index alone does not decide whether a model is reused; the environment it was loaded
  // for must match too.
  garage->loadCar(3);
  EXPECT_NE(garage->carModel, shown);
  EXPECT_EQ(garage->shownCarEnvironment, SceneMenuGarage::ALLEY);
}

TEST_F(GarageTransitionTest, NewModelsArePlacedAtThePositionAlreadyStored) {
  garage->loadCar(0);
  garage->setCarPositionF(EIGHT);
  ASSERT_EQ(garagetest::carZ(garage->carModel), EIGHT);
  garagetest::Held<ThreadedMenuCarLoad> load(new ThreadedMenuCarLoad(1, nullptr));
  load->loadCar();
  // Freshly loaded models stand at 0, while the garage already stores 8.0.
  ASSERT_EQ(garagetest::carZ(load->getCarModel()), 0);
  // The position passed equals the stored one. Skipping the placement because the value is
  // unchanged would leave the new models at 0.
  garage->setCarFromLoadObject(load.get(), 1, EIGHT);
  EXPECT_EQ(garage->carPositionF, EIGHT);
  EXPECT_EQ(garagetest::carZ(garage->carModel), EIGHT);
  EXPECT_EQ(garagetest::carZ(garage->reflectionModel), EIGHT);
}

TEST_F(GarageTransitionTest, WheelsTurnEightyDegreesPerUnitOfTravel) {
  garage->loadCar(0);
  m3g::Node* wheel = garage->carModel->getSlot(CarModel::SLOT_WHEEL_FIRST + 1);
  ASSERT_NE(wheel, nullptr);
  // The quaternion's x of a turn about x: sin(angle / 2).
  garage->setCarPositionF(ONE / 2);
  // Orientation components are 16.16, hence the division by 65536. A turn of 40 degrees gives
  // sin(20) = 0.342.
  EXPECT_NEAR(wheel->getOrientationx()[0] / 65536.0, std::sin(20.0 * M_PI / 180.0), 0.002) << "half a unit: 40 degrees";
  garage->setCarPositionF(5 * ONE);
  // 5 units are 400 degrees, which must be reduced to 40 first: the half angle of an unreduced 400
  // would give sin(200) = -0.342.
  EXPECT_NEAR(wheel->getOrientationx()[0] / 65536.0, std::sin(20.0 * M_PI / 180.0), 0.002) << "400 degrees: 40";
  garage->setCarPositionF(ONE);
  EXPECT_NEAR(wheel->getOrientationx()[0] / 65536.0, std::sin(40.0 * M_PI / 180.0), 0.002);
}

TEST_F(GarageTransitionTest, EnvironmentsHangUnderTheCarWithTheirReflection) {
  garage->loadCar(0);
  m3g::Group* set = garage->getRenderGroup();
  SceneMenuGarageEnvironment* g = garage->environments[SceneMenuGarage::GARAGE];
  SceneMenuGarageEnvironment* a = garage->environments[SceneMenuGarage::ALLEY];
  ASSERT_NE(g->root, nullptr);
  ASSERT_NE(a->root, nullptr);
  EXPECT_TRUE(garagetest::hangsIn(g->root, set));
  EXPECT_TRUE(garagetest::hangsIn(garage->reflectionModel->getRenderGroup(), set));
  ASSERT_NE(garage->carModel->reflectionTexture, nullptr);
  EXPECT_EQ(garage->carModel->reflectionTexture->getImage(), g->reflectionImage);

  // -1 selects no environment: both roots leave the render group, while the mirrored car stays in
  // it.
  garage->setEnvironment(-1);
  EXPECT_FALSE(garagetest::hangsIn(g->root, set));
  EXPECT_FALSE(garagetest::hangsIn(a->root, set));
  EXPECT_TRUE(garagetest::hangsIn(garage->reflectionModel->getRenderGroup(), set)) << "the car alone, mirrored";
  EXPECT_EQ(garage->environment(), nullptr);

  garage->setEnvironment(SceneMenuGarage::ALLEY);
  EXPECT_TRUE(garagetest::hangsIn(a->root, set));
  // No car is loaded again here; setEnvironment itself gives the car on show the new environment's
  // reflection image.
  EXPECT_EQ(garage->carModel->reflectionTexture->getImage(), a->reflectionImage);
  garage->setEnvironment(SceneMenuGarage::GARAGE);
  EXPECT_TRUE(garagetest::hangsIn(g->root, set));
  EXPECT_FALSE(garagetest::hangsIn(a->root, set));
  EXPECT_EQ(garage->carModel->reflectionTexture->getImage(), g->reflectionImage);
}

TEST_F(GarageTransitionTest, ALoaderMadeWithoutAnEnvironmentGetsNoImage) {
  garage->loadCar(0);
  garage->setEnvironment(-1);
  garage->switchCar(1, 1);
  ASSERT_NE(gate(0), nullptr);
  // The loader gets its image when switchCar makes it, so the environment must be set before the
  // swipe.
  EXPECT_EQ(gate(0)->reflectionImage, nullptr);
  garage->update(400);
  finishLoad(0);
  EXPECT_EQ(garage->shownCar, 1);
  // The mirrored model exists even without an image; only the reflection texture is left out.
  EXPECT_NE(garage->reflectionModel, nullptr);
  EXPECT_EQ(garage->carModel->reflectionTexture, nullptr);
}

TEST_F(GarageTransitionTest, TheGarageAnimatesItsAddOnAndLoadsOnce) {
  SceneMenuGarageEnvironment* g = garage->environments[SceneMenuGarage::GARAGE];
  ASSERT_NE(g->animPlayer, nullptr);
  EXPECT_EQ(garage->environments[SceneMenuGarage::ALLEY]->animPlayer, nullptr);
  EXPECT_EQ(g->animPlayer->clip, SceneMenuGarage::GARAGE_ADD_ON_CLIP);
  const int before = g->animPlayer->getAnimTime();
  garage->update(500);
  // The clip advances by the milliseconds passed to update, though this test has asked for no car.
  EXPECT_EQ(g->animPlayer->getAnimTime(), before + 500);
  m3g::Node* root = g->root;
  // A second load must keep the existing scene. Scaling the same root by 0.1 again would leave
  // 0.01, which the scale check below would catch.
  garage->load();
  EXPECT_EQ(g->root, root);
  EXPECT_NEAR(root->getScale()[0], 0.1f, 1e-4f);
  // Lamps 54-56 wear appearance 7, the scene 6.
  for (int id : {54, 55, 56}) {
    auto* lamp = m3g::m3g_cast<m3g::Mesh>(root->find(id));
    ASSERT_NE(lamp, nullptr) << id;
    // Compared by pointer: the lamp must use the engine's shared appearance object, not an equal
    // copy.
    EXPECT_EQ(lamp->getAppearance(0), engine->appearanceLibrary[SceneMenuGarage::EXTRA_APPEARANCE]) << id;
  }
}

}  // namespace
