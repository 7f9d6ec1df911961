// The loaders and the cache on real .m3g files (written by M3GWriter, read
// by m3g::Loader).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "support/AppFolders.h"

namespace {

// Small scenes are built in memory, written as .m3g files into the test bundle under the names
// ResourceManager looks up by id, and loaded back through ResourceManager. User IDs survive the
// round trip, so they tell which object came back. Reference counts are checked after each kind of
// load, because they show who owns the result: the plain loaders and the node cache hand over one
// reference, while the image cache keeps its own.
m3g::Group* group(int userID) {
  auto* g = new m3g::Group();
  g->m_userID = userID;
  return g;
}

m3g::Image2D* image(int userID, int width, int height) {
  auto* image = new m3g::Image2D();
  image->m_userID = userID;
  image->set(m3g::Image2D::RGB, width, height);
  // The size of the pixel buffer depends on the format and dimensions, so set has to come before
  // getCommitSourceSize.
  std::vector<unsigned char> pixels(static_cast<size_t>(image->getCommitSourceSize()), 0x40);
  image->commit(pixels.data());
  return image;
}

// Writes the roots as one file and releases them.
void writeRoots(const std::string& path, std::initializer_list<m3g::Object3D*> roots) {
  midp::array<m3g::Object3D*> list(static_cast<int>(roots.size()));
  int n = 0;
  for (m3g::Object3D* o : roots) {
    // The list needs its own reference to each root; the loop after the write gives it back.
    o->_incRef();
    list[n++] = o;
  }
  midp::array<signed char> bytes = m3g::M3GWriter::write(list);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.elements());
  ASSERT_TRUE(testsupport::writeFile(path, testsupport::Bytes(p, p + bytes.length)));
  for (int i = 0; i < list.length; ++i) midp::DECREF(list[i]);
}

class M3GFiles : public testing::Test, public testsupport::AppFolders {
 protected:
  std::string path(int id) const { return bundle + "/" + ResourceManager::RESOURCE_FILENAMES_LIST[id]; }
};

}  // namespace

TEST_F(M3GFiles, FirstObjectOfMultiRootAndWrongTypeFiles) {
  // The child with ID 2 is not a root, so three roots are expected from this file, not four.
  m3g::Group* car = group(1);
  car->addChild(group(2));
  writeRoots(path(9), {car, image(3, 4, 2), group(4)});
  writeRoots(path(68), {image(5, 8, 4), group(6)});
  ASSERT_TRUE(testsupport::writeFile(path(10), testsupport::Bytes{'n', 'o', 't', ' ', 'm', '3', 'g'}));
  ResourceManager rm;

  midp::array<m3g::Object3D*> roots = rm.loadM3GFile(9);
  ASSERT_EQ(roots.length, 3);
  for (int i = 0; i < roots.length; ++i) {
    EXPECT_EQ(roots[i]->getRefCount(), 1);
    midp::DECREF(roots[i]);
  }

  m3g::Node* node = rm.loadM3GNode(9);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_userID, 1);
  EXPECT_EQ(node->getRefCount(), 1);
  m3g::Group* g = m3g::m3g_cast<m3g::Group>(node);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->getChildCount(), 1);
  EXPECT_EQ(g->getChild(0)->m_userID, 2);
  midp::DECREF(node);

  m3g::Image2D* img = rm.loadM3GImage2D(68);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->m_userID, 5);
  EXPECT_EQ(img->getWidth(), 8);
  EXPECT_EQ(img->getHeight(), 4);
  EXPECT_EQ(img->getRefCount(), 1);
  midp::DECREF(img);

  // Only the first root counts: file 9 does hold an image, but as its second root.
  EXPECT_EQ(rm.loadM3GImage2D(9), nullptr) << "a node comes first";
  EXPECT_EQ(rm.loadM3GNode(68), nullptr) << "an image comes first";
  EXPECT_EQ(rm.loadM3GNode(10), nullptr) << "not an M3G file";
  EXPECT_EQ(rm.loadM3GFile(10).length, 0);
  EXPECT_EQ(rm.loadM3GNode(11), nullptr) << "missing";
}

TEST_F(M3GFiles, CacheDuplicatesNodesAndLendsImages) {
  writeRoots(path(57), {group(100), group(101), image(102, 2, 2)});
  writeRoots(path(326), {image(7, 4, 4)});
  ResourceManager rm;

  // 0x101 gives the second root, ID 101, and 0x102 points at the third, an image, so the node
  // loader returns null.
  m3g::Node* a = rm.cachedLoadMergedM3GNode(0x101);
  m3g::Node* b = rm.cachedLoadMergedM3GNode(0x101);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->m_userID, 101);
  EXPECT_EQ(rm.cachedLoadMergedM3GNode(0x102), nullptr);
  m3g::Image2D* lent = rm.cachedLoadM3GImage2D(326);
  ASSERT_NE(lent, nullptr);
  // The single reference is the cache's, so the test never releases this image and does not touch
  // it after the clears below.
  EXPECT_EQ(lent->getRefCount(), 1);
  EXPECT_EQ(rm.cachedLoadM3GImage2D(326), lent);

  rm.cacheClear(0);
  rm.cacheClear(3);
  EXPECT_EQ(a->getRefCount(), 1) << "duplicates outlive the cache";
  midp::DECREF(a);
  midp::DECREF(b);
}
