/*
 * Exercises the GL texture an ImageIPhone makes on its first bindTexture call, and the queue that
 * takes its name when the image dies. Images come from rgbImage; deleting one only queues the
 * name, and glesDeleteRemovedTextures later frees it on the thread with the GL context. The tests
 * share that one queue, so they empty it around their work to keep counts exact.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "iphone/microedition/iphone/ImageIPhone.h"
#include "iphone/microedition/iphone/TextureDeletion.h"
#include "support/GLTestContext.h"

namespace {

using midp::Image;
using midp::ImageIPhone;

// Builds an opaque image from w * h array elements; the caller owns it and must delete it.
ImageIPhone* rgbImage(int w, int h) {
  midp::array<int> rgb(w * h);
  return static_cast<ImageIPhone*>(Image::createRGBImage(rgb, w, h, false));
}

// Texture size, offsets and the unpack alignment of the first upload.
TEST(ImageTexture, FirstBindUploadsAtPowerOfTwoSize) {
  REQUIRE_GL();
  // Heights are expected negated: 17 rounds up to 32 and is stored as -32, with the Y offset at
  // the image's own 17. The alignment is the largest of 1, 2 and 4 that divides the width, so 3
  // gives 1, 6 gives 2 and 300 gives 4.
  struct Case {
    int w, h;
    int textureWidth, textureHeight, alignment;
  } cases[] = {
      {3, 2, 4, -2, 1}, {1, 1, 1, -1, 1}, {300, 17, 512, -32, 4}, {6, 5, 8, -8, 2}, {8, 3, 8, -4, 4},
  };
  for (const Case& c : cases) {
    ImageIPhone* img = rgbImage(c.w, c.h);
    // GL never hands out name 0, so it can stand for "no texture yet".
    EXPECT_EQ(img->getTextureName(), 0u);
    img->bindTexture();
    EXPECT_NE(img->getTextureName(), 0u);
    EXPECT_EQ(img->getTextureWidth(), c.textureWidth) << c.w;
    EXPECT_EQ(img->getTextureHeight(), c.textureHeight) << c.h;
    EXPECT_EQ(img->getTextureOffsetX(), 0);
    EXPECT_EQ(img->getTextureOffsetY(), c.h);
    GLint alignment = 0, bound = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(alignment, c.alignment) << c.w;
    EXPECT_EQ(static_cast<unsigned int>(bound), img->getTextureName());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    delete img;
  }
  m3g::glesDeleteRemovedTextures();
}

TEST(ImageTexture, LaterBindsReuseTheTexture) {
  REQUIRE_GL();
  ImageIPhone* img = rgbImage(2, 2);
  img->bindTexture();
  unsigned int name = img->getTextureName();
  // Unbinding first makes the second bindTexture prove that it binds again; otherwise the old
  // binding would satisfy the check.
  glBindTexture(GL_TEXTURE_2D, 0);
  img->bindTexture();
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(img->getTextureName(), name);
  EXPECT_EQ(static_cast<unsigned int>(bound), name);
  delete img;
  m3g::glesDeleteRemovedTextures();
}

// A drawn image's texture outlives the image until the GL thread empties the
// queue.
TEST(ImageTexture, DestroyedImageQueuesItsTexture) {
  REQUIRE_GL();
  m3g::glesDeleteRemovedTextures();
  ImageIPhone* img = rgbImage(4, 4);
  img->bindTexture();
  GLuint name = img->getTextureName();
  // The new thread has no current GL context, so the delete can't free the texture itself. Joining
  // ensures the name is queued before the count is read.
  std::thread([img] { delete img; }).join();  // images die on any thread
  EXPECT_EQ(m3g::glesRemovedTextureCount(), 1);
  EXPECT_TRUE(glIsTexture(name));
  m3g::glesDeleteRemovedTextures();
  EXPECT_EQ(m3g::glesRemovedTextureCount(), 0);
  EXPECT_FALSE(glIsTexture(name));
}

// Far more than 64 names queued from several threads while the GL thread
// keeps emptying: none is lost, none deleted twice.
TEST(ImageTexture, QueueGrowsAndTakesNamesFromManyThreads) {
  REQUIRE_GL();
  m3g::glesDeleteRemovedTextures();
  const int perThread = 100, threads = 4;
  std::vector<GLuint> names(perThread * threads);
  glGenTextures(static_cast<GLsizei>(names.size()), names.data());
  for (GLuint n : names) {
    glBindTexture(GL_TEXTURE_2D, n);  // a texture object exists once bound
  }
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // Captures t by value because the loop changes it; thread 2 queues names[200] to names[299].
    workers.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i) m3g::glesRemoveTexture(static_cast<int>(names[t * perThread + i]));
      done.fetch_add(1);
    });
  }
  while (done.load() < threads) m3g::glesDeleteRemovedTextures();
  for (auto& w : workers) w.join();
  // Names queued after the loop's last emptying but before its final look at done are still
  // waiting here.
  m3g::glesDeleteRemovedTextures();
  EXPECT_EQ(m3g::glesRemovedTextureCount(), 0);
  for (GLuint n : names) EXPECT_FALSE(glIsTexture(n)) << n;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
