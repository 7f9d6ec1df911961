// The garage's background loads on real threads (run under the thread
// sanitizer too): a car loads while frames render, no image of it has a GL
// texture before the garage collects it, the first frame after uploads
// them, and a garage destroyed mid-load waits for its loader.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "garage_fixture.h"

namespace {

using garagetest::GarageTest;

int texturedImages(m3g::Node* n, int* total = nullptr) {
  std::vector<m3g::Image2D*> images;
  garagetest::imagesBelow(n, images);
  int named = 0;
  for (m3g::Image2D* i : images) named += i->getPlatformData()->textureName != 0 ? 1 : 0;
  if (total) *total = static_cast<int>(images.size());
  return named;
}

TEST_F(GarageTest, ACarLoadsOnItsThreadWhileFramesRender) {
  REQUIRE_GL();
  launch();
  garage->load();
  garage->switchCar(3, -1);
  ThreadedMenuCarLoad* loader = garage->loader;
  ASSERT_NE(loader, nullptr);
  loader->_incRef();
  int frames = 0;
  // Frames run on this thread, the frame thread, while the loader works.
  while (loader->getStatus() != ThreadedMenuCarLoad::STATUS_FINISHED && frames < 2000) {
    garage->update(33);
    draw(-68812, 13107, 0, 0, 6553, 0);
    ++frames;
  }
  ASSERT_EQ(loader->getStatus(), ThreadedMenuCarLoad::STATUS_FINISHED);
  EXPECT_GE(frames, 13) << "the drive-out runs first";
  EXPECT_EQ(garage->shownCar, -1) << "not collected yet";

  int total = 0;
  EXPECT_EQ(texturedImages(loader->getCarModel()->getRenderGroup(), &total), 0);
  EXPECT_GT(total, 3);

  garage->update(33);
  EXPECT_EQ(garage->shownCar, 3);
  EXPECT_EQ(garage->carModel, loader->getCarModel());
  draw(-68812, 13107, 0, 0, 6553, 0);
  EXPECT_GT(texturedImages(garage->carModel->getSlot(CarModel::SLOT_HIGH_BODY)), 0);
  int bodyImages = 0;
  EXPECT_EQ(texturedImages(garage->carModel->getSlot(CarModel::SLOT_HIGH_BODY), &bodyImages), bodyImages)
      << "every image of the shown body is uploaded by the first frame";
  loader->join();
  midp::DECREF(loader);

  // Parked after the drive-in, frames rendering on.
  for (int i = 0; i < 14; ++i) {
    garage->update(33);
    draw(-68812, 13107, 0, 0, 6553, 0);
  }
  EXPECT_EQ(garage->transState, SceneMenuGarage::TRANS_PARKED);
}

TEST_F(GarageTest, AGarageDestroyedMidLoadWaitsForItsLoader) {
  launch();
  gated();
  garage->load();
  garage->switchCar(2, 1);
  garage->update(400);
  garagetest::GatedLoad* load = gate(0);
  ASSERT_NE(load, nullptr);
  ASSERT_TRUE(load->isStarted());

  std::atomic<bool> gone{false};
  std::thread end([&] {
    garage.reset();
    gone = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_FALSE(gone.load()) << "the garage waits for the running load";
  load->release();
  end.join();
  EXPECT_TRUE(gone.load());
  EXPECT_FALSE(load->isAlive());
  EXPECT_EQ(load->getStatus(), ThreadedMenuCarLoad::STATUS_FINISHED);
  // Only the loader (and through it this test) holds the models now.
  EXPECT_EQ(load->getCarModel()->getRefCount(), 1);
  EXPECT_EQ(load->getReflectionCarModel()->getRefCount(), 1);
  EXPECT_EQ(load->getRefCount(), 1);
}

TEST_F(GarageTest, ALoaderThatWasNeverStartedIsReleasedAtOnce) {
  launch();
  gated();
  garage->load();
  garage->loadCar(0);
  garage->switchCar(1, 1);
  ASSERT_NE(gate(0), nullptr);
  ASSERT_FALSE(gate(0)->isStarted());
  garage.reset();
  EXPECT_EQ(gate(0)->getRefCount(), 1);
  EXPECT_EQ(gate(0)->getStatus(), ThreadedMenuCarLoad::STATUS_CREATED);
}

}  // namespace
