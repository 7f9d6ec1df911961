// The race's car models: the pools each event and track builds, their
// effects and paint, and the player's car with the career's looks or the
// hot car's.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "field_fixture.h"

using fieldtest::FieldRace;
using fieldtest::models;

namespace {

// Counts the car types that carry flag 8, the traffic ones. The pool test expects two models for
// each, so 3 such types would mean 6 traffic models.
int trafficCarTypes(AppEngine* e) {
  int n = 0;
  for (int c = 0; c < e->getNumCars(); ++c) n += e->getCarFlags(c, 8) ? 1 : 0;
  return n;
}

// The flag-4 placements of the scene's track, and how many are police cars.
int placedCars(SceneGame* s, AppEngine* e, int* police) {
  int n = 0;
  *police = 0;
  // The police count is taken only among placements that pass the flag-4 test, so *police can't
  // exceed the returned total. The caller subtracts it from the number of police cars the event
  // needs.
  for (int p = 0; p < s->placementType.length; ++p) {
    const int t = s->placementType[p];
    if ((e->getObjectFlags(t) & 4) == 0) continue;
    ++n;
    if (e->getObjectCarType(t) == SceneGame::POLICE_CAR) ++*police;
  }
  return n;
}

// A fresh race model of car c, as the pools load it: its default looks.
struct Stock {
  // The member initialiser has already created the model when this body runs. The reference taken
  // here is the one the destructor gives back, so the model lives as long as the Stock and needs
  // no cleanup in the tests.
  explicit Stock(int car) {
    model->_incRef();
    model->loadInGameCar(car);
  }
  ~Stock() { midp::DECREF(model); }
  CarModel* model = new CarModel();
};

}  // namespace

TEST(FieldModels, EachEventBuildsItsPoolsWithTheirEffects) {
  for (int type = 0; type <= 9; ++type) {
    // A new race for each type, so no pool or engine change carries over from the previous event.
    // The type is streamed into the checks because a loop failure would otherwise not tell which
    // event broke.
    FieldRace r(type);
    ASSERT_TRUE(r.s) << "type " << type;
    SceneGame* s = r.s;
    EXPECT_EQ(s->trafficCarModels->size(), 2 * trafficCarTypes(r.e)) << "type " << type;
    for (CarModel* m : models(s->trafficCarModels)) {
      EXPECT_TRUE(r.e->getCarFlags(m->getCarIndex(), 8)) << "type " << type;
      EXPECT_TRUE(m->getSlot(CarModel::SLOT_HEAD_A) && m->getSlot(CarModel::SLOT_BRAKE_A)) << "type " << type;
    }

    // One racer per opponent entry, a car listed twice built twice.
    std::vector<int> listed, built;
    for (int j = 0; j < r.event()->opponentCars.length; ++j) listed.push_back(r.event()->opponentCars[j]);
    for (CarModel* m : models(s->racerCarModels)) built.push_back(m->getCarIndex());
    // Only the expected list is sorted; the pool is compared in the order it was built. Opponents
    // 5, 2, 5 must give models 2, 5, 5, so this checks the pool's order as well as its contents.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(built, listed) << "type " << type << ": by car index, then opponent position";
    for (CarModel* m : models(s->racerCarModels)) {
      EXPECT_TRUE(m->getSlot(CarModel::SLOT_FLAME_A)) << "type " << type;
      // Type 4 swaps the two attachments: its racers get the health bar and no markers, while in
      // the other types they get eight markers and no bar.
      if (type == 4) {
        EXPECT_TRUE(m->getSlot(CarModel::SLOT_HEALTHBAR)) << "a chasedown's racer has a health bar";
        EXPECT_EQ(m->markers.length, 0) << "and no markers";
      } else {
        EXPECT_FALSE(m->getSlot(CarModel::SLOT_HEALTHBAR)) << "type " << type;
        EXPECT_EQ(m->markers.length, 8) << "type " << type;
      }
    }

    // One object car per placed car, and two police cars where the event
    // needs them.
    int police = 0;
    // This call also fills police, so it has to come before the expected size is worked out below.
    const int placed = placedCars(s, r.e, &police);
    const int needed = (type == 3 || type == 5 || type == 6) ? 2 : 0;
    // Only the shortfall is added. A type 3 event with one police car among its placements gets 2
    // - 1 = 1 more; with three placed the difference is -1, and max keeps it from lowering the
    // count.
    EXPECT_EQ(s->objectCarModels->size(), placed + std::max(0, needed - police)) << "type " << type;
    const std::vector<CarModel*> objects = models(s->objectCarModels);
    for (size_t k = 0; k < objects.size(); ++k) {
      CarModel* m = objects[k];
      // The index tells the two kinds apart, which relies on the pool holding the placed cars
      // first and the added police cars after them. A change in that order breaks this branch even
      // when the counts still match.
      if (static_cast<int>(k) >= placed) {
        EXPECT_EQ(m->getCarIndex(), SceneGame::POLICE_CAR) << "type " << type;
        EXPECT_FALSE(m->getSlot(CarModel::SLOT_HEALTHBAR)) << "an added police car has no health bar";
      } else if (type == 5) {
        EXPECT_FALSE(m->getSlot(CarModel::SLOT_HEALTHBAR)) << "hot car's object cars have no health bar";
      } else {
        // The bar must exist before its rendering flag can be read, hence the assert. It is built
        // with the car but starts hidden.
        ASSERT_TRUE(m->getSlot(CarModel::SLOT_HEALTHBAR)) << "type " << type;
        EXPECT_FALSE(m->getSlot(CarModel::SLOT_HEALTHBAR)->isRenderingEnabled()) << "type " << type;
      }
    }

    // The templates: five flames, eight markers in the overlay, hidden.
    ASSERT_EQ(s->nitroTemplates.length, 5);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(s->nitroTemplates[i]) << i;
    ASSERT_EQ(s->carMarkerNodes.length, 8);
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(s->carMarkerNodes[i]) << i;
      EXPECT_FALSE(s->carMarkerNodes[i]->isRenderingEnabled());
      EXPECT_TRUE(s->carMarkerNodes[i]->getParent() != nullptr) << "marker " << i << " is in the overlay";
    }
    EXPECT_TRUE(s->brakeLightsTemplate && s->headlightsTemplate && s->healthbarTemplate);
    EXPECT_TRUE(r.e->quadEffectManager.getMeshVisible(29));
  }
}

TEST(FieldModels, PoliceCarsAreAddedUpToTwoInTheEventsThatNeedThem) {
  struct Case {
    int type;
    std::vector<signed char> placements;
    int models;
  } cases[] = {{3, {}, 2}, {6, {11}, 2}, {5, {12, 7}, 3}, {3, {11, 12, 11}, 3}, {0, {}, 0}, {4, {11}, 1}};
  for (const Case& c : cases) {
    // The placements are replaced through the scene callback, because the pool is built from them
    // while the race is being set up.
    FieldRace r(c.type, {}, [&](SceneGame* s) { fieldtest::setPlacements(s, c.placements); });
    ASSERT_TRUE(r.s);
    EXPECT_EQ(r.s->objectCarModels->size(), c.models) << "type " << c.type << ", " << c.placements.size() << " placed";
  }
}

TEST(FieldModels, MinusOneAndOpaqueBlackKeepTheCarsDefaultPaint) {
  FieldRace r(
      0,
      [](AppEngine* e) {
        // Opaque black in the colour table stands for no colour of its own, so object 7 must come
        // out in its car's default paint. Object 8 has a real colour and must show it unchanged.
        e->objectTable.color[7] = static_cast<int>(0xFF000000u);
        e->objectTable.color[8] = static_cast<int>(0xFF336699u);
      },
      [](SceneGame* s) { fieldtest::setPlacements(s, {7, 8}); });
  ASSERT_TRUE(r.s);
  const std::vector<CarModel*> objects = models(r.s->objectCarModels);
  ASSERT_EQ(objects.size(), 2u);
  // The default paint is read from a freshly loaded model of the same car, so the check doesn't
  // depend on what that colour is.
  Stock parked(r.e->getObjectCarType(7));
  EXPECT_EQ(objects[0]->getCarColor(), parked.model->getCarColor());
  EXPECT_EQ(objects[1]->getCarColor(), static_cast<int>(0xFF336699u));
  // The events give no opponent colours: every racer keeps its car's paint.
  ASSERT_GT(r.s->racerCarModels->size(), 0);
  for (CarModel* m : models(r.s->racerCarModels)) {
    Stock stock(m->getCarIndex());
    EXPECT_EQ(m->getCarColor(), stock.model->getCarColor()) << "car " << m->getCarIndex();
  }
}

namespace {

constexpr int kCar = 2;
constexpr int kPaint = static_cast<int>(0xFF20A040u);
constexpr int kRideHeight = 40000;

// A career whose car 2 has wheel item 2, spoiler item 1, vinyl 2, the body
// kit, a ride height and its own paint.
void tunedCareer(AppEngine* e) {
  e->career.activeCar = kCar;
  // Levels are stored per car, so each one is written at kCar's index. Writing another car's entry
  // would leave the active car stock.
  auto level = [e](int group, int l) {
    e->upgradeTypes[tunershop::TYPE_VISUAL].groups[group].levels[kCar] = static_cast<signed char>(l);
  };
  level(tunershop::GROUP_WHEELS, 2);
  level(tunershop::GROUP_SPOILER, 1);
  level(tunershop::GROUP_VINYL, 2);
  level(tunershop::GROUP_BODY_KIT, 1);
  e->career.carColor[kCar] = kPaint;
  e->career.heightSet[kCar] = true;
  e->career.height[kCar] = kRideHeight;
}

}  // namespace

TEST(FieldModels, ThePlayersCarCarriesTheCareersLooks) {
  FieldRace r(0, tunedCareer);
  ASSERT_TRUE(r.s && r.s->playerCarModel);
  CarModel* m = r.s->playerCarModel;
  EXPECT_EQ(m->getCarIndex(), kCar);
  EXPECT_EQ(m->getCarColor(), kPaint);
  // The wheel and vinyl levels come through as the item numbers themselves, 2 and 2, whereas the
  // spoiler is checked only by its slot being filled.
  EXPECT_EQ(m->wheelItem, 2);
  EXPECT_TRUE(m->getSlot(CarModel::SLOT_SPOILER));
  EXPECT_EQ(m->vinylItem, 2);
  EXPECT_TRUE(m->isBodykitShown());
  EXPECT_EQ(m->getChassisYF(), kRideHeight);
  EXPECT_TRUE(m->getSlot(CarModel::SLOT_BRAKE_A) && m->getSlot(CarModel::SLOT_FLAME_A));
  EXPECT_TRUE(m->reflectionTexture);
  // The effects follow the car; the smoke sits at its rear wheels.
  EXPECT_TRUE(m->getSlot(CarModel::SLOT_SMOKE_FIRST));
  ASSERT_TRUE(r.s->startLightsNode);
  EXPECT_TRUE(r.s->startLightsNode->getParent() != nullptr);
  ASSERT_TRUE(r.s->boostAnim);
}

TEST(FieldModels, TheHotCarKeepsItsOwnLooksWhateverTheCareer) {
  // The same tuned career as in the test above, so any career look that leaks into the hot car
  // event shows up as a difference from the stock model.
  FieldRace r(5, tunedCareer);
  ASSERT_TRUE(r.s && r.s->playerCarModel);
  CarModel* m = r.s->playerCarModel;
  const Event* event = r.event();
  Stock stock(event->playerCar);
  EXPECT_EQ(m->getCarIndex(), event->playerCar);
  // The paint is the one look that comes from the event and not from the stock car.
  EXPECT_EQ(m->getCarColor(), event->playerCarColor);
  EXPECT_EQ(m->wheelItem, 0);
  // The expected values are read from the stock model, not fixed here, because the event's car may
  // come with a body kit or spoiler of its own.
  EXPECT_EQ(m->isBodykitShown(), stock.model->getSlot(CarModel::SLOT_BODYKIT_HIGH) != nullptr);
  EXPECT_EQ(m->getSlot(CarModel::SLOT_SPOILER) != nullptr, stock.model->getSlot(CarModel::SLOT_SPOILER) != nullptr);
  EXPECT_EQ(m->vinylItem, stock.model->vinylItem);
  EXPECT_EQ(m->getChassisYF(), stock.model->getChassisYF());
}

TEST(FieldModels, TheNitroLevelPicksTheFlames) {
  struct Case {
    int installed, flame;
  } cases[] = {{0, 0}, {3, 3}};
  for (const Case& c : cases) {
    FieldRace r(0, [&](AppEngine* e) {
      tunedCareer(e);
      e->upgradeTypes[tunershop::TYPE_PERFORMANCE].groups[tunershop::GROUP_NITRO].levels[kCar] =
          static_cast<signed char>(c.installed);
    });
    ASSERT_TRUE(r.s && r.s->playerCarModel);
    m3g::Node* flame = r.s->playerCarModel->getSlot(CarModel::SLOT_FLAME_A);
    ASSERT_TRUE(flame && r.s->nitroTemplates[c.flame]);
    // The flame in the slot is matched to its template by user ID, not by pointer.
    EXPECT_EQ(flame->m_userID, r.s->nitroTemplates[c.flame]->m_userID) << "installed " << c.installed;
    // If the two templates shared an ID, the comparison above would pass with the wrong flame.
    EXPECT_NE(r.s->nitroTemplates[0]->m_userID, r.s->nitroTemplates[3]->m_userID);
  }
}

TEST(FieldModels, AHotCarOutsideTheCarTableLeavesThePlayerWithoutACar) {
  // The index is changed before the race builds its models. The model object still exists but has
  // nothing loaded, and the race must then start with a null player car and empty gear tables.
  FieldRace r(5, [](AppEngine* e) { e->getCurrentEvent()->playerCar = 99; });
  ASSERT_TRUE(r.s && r.s->playerCarModel);
  EXPECT_FALSE(r.s->playerCarModel->isLoaded());
  EXPECT_TRUE(r.start());
  EXPECT_EQ(r.s->playerCar, nullptr);
  EXPECT_EQ(r.s->gearLowerSpeeds.length, 0);
}
