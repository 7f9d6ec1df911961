/*
 * Writes small files into the bundle and documents folders supplied by the fixture, then loads
 * them back through ResourceManager as raw bytes, streams, images and M3G objects. The files must
 * exist before the manager is constructed wherever the static size table is checked, because the
 * table is a snapshot taken at that point. M3G loading is redirected to fakem3g::load, which reads
 * a short text listing of objects and counts live objects and opened files, so ownership can be
 * checked exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "FakeM3G.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/DataInputStream.h"
#include "support/AppFolders.h"
#include "support/ByteArrays.h"
#include "support/PngBuilder.h"

using testsupport::Bytes;
using testsupport::bytesOf;
using testsupport::writeFile;

namespace {

// g_live is not reset in SetUp, so an object leaked by one test also fails the tests that follow
// it. g_opens starts from zero for each test.
class Resources : public testing::Test, public testsupport::AppFolders {
 protected:
  void SetUp() override { fakem3g::g_opens = 0; }
  void TearDown() override { EXPECT_EQ(fakem3g::g_live, 0) << "loaded objects left alive"; }

  std::string inBundle(int id) const { return bundle + "/" + ResourceManager::RESOURCE_FILENAMES_LIST[id]; }
  std::string inDocuments(int id) const { return documents + "/" + ResourceManager::RESOURCE_FILENAMES_LIST[id]; }
  static Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
  // Bytes step by 7 and wrap at 256, so seed 1 gives 1, 8, 15 and so on. Different seeds tell
  // apart files that could be confused.
  static Bytes filled(size_t n, unsigned char seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(seed + i * 7);
    return b;
  }
};

}  // namespace

TEST_F(Resources, SizeTableFollowsTheFilesPresent) {
  ASSERT_TRUE(writeFile(inBundle(0), filled(7, 1)));
  ASSERT_TRUE(writeFile(inBundle(41), filled(402, 2)));
  ASSERT_TRUE(writeFile(inBundle(537), filled(58, 3)));
  ASSERT_TRUE(writeFile(inBundle(2), Bytes()));
  ASSERT_TRUE(writeFile(inDocuments(61), filled(300, 4)));  // found in the documents folder
  ASSERT_TRUE(writeFile(inBundle(64), filled(20, 5)));
  ASSERT_TRUE(writeFile(inDocuments(64), filled(90, 6)));  // the bundle's copy wins
  ResourceManager rm;
  struct Case {
    int id;
    int size;
  } cases[] = {{0, 7}, {41, 402}, {537, 58}, {2, 0}, {61, 300}, {64, 20}, {1, 0}, {555, 0}};
  // Ids 1 and 555 have no file and id 2 has an empty one; the table gives 0 for both situations.
  for (const Case& c : cases) EXPECT_EQ(ResourceManager::RESOURCE_FILESIZE_LIST[c.id], c.size) << c.id;

  // A file that changes after start-up is still read whole, as it is now.
  Bytes grown = filled(5000, 9);
  ASSERT_TRUE(writeFile(inBundle(41), grown));
  // The table still says 402 while the file holds 5000 bytes, so a load that sized its buffer from
  // the table would cut the data short. The shrunk file below checks the opposite case, 10 bytes
  // against a recorded 402.
  EXPECT_EQ(ResourceManager::RESOURCE_FILESIZE_LIST[41], 402);
  EXPECT_EQ(bytesOf(rm.loadFileBytes(41)), grown);
  Bytes shrunk = filled(10, 8);
  ASSERT_TRUE(writeFile(inBundle(41), shrunk));
  EXPECT_EQ(bytesOf(rm.loadFileBytes(41)), shrunk);
  EXPECT_EQ(bytesOf(rm.loadFileBytes(61)), filled(300, 4));
  // An empty file, a missing file and a negative id all give a zero-length array.
  EXPECT_EQ(rm.loadFileBytes(2).length, 0);
  EXPECT_EQ(rm.loadFileBytes(1).length, 0);
  EXPECT_EQ(rm.loadFileBytes(-5).length, 0);

  ResourceManager::buildFileSizeList();
  EXPECT_EQ(ResourceManager::RESOURCE_FILESIZE_LIST[41], 10);
}

TEST_F(Resources, BinaryFilesAndImages) {
  ASSERT_TRUE(writeFile(inBundle(537), Bytes{0x12, 0x34, 0xFF}));
  ASSERT_TRUE(writeFile(inBundle(328), testsupport::rgbaPng({{0xFF0000FF, 0x00FF00FF, 0x0000FFFF}})));
  ResourceManager rm;

  midp::InputStream* in = rm.loadBinaryFile(537);  // "hdr": a name without an extension
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->getRefCount(), 0);
  auto* data = new midp::DataInputStream(in);
  data->_incRef();
  // The short is read high byte first, 0x12 then 0x34, and the byte is signed, so 0xFF becomes -1.
  // The three reads' bytes use up the file exactly, which must not set the error flag.
  EXPECT_EQ(data->readShort(), 0x1234);
  EXPECT_EQ(data->readByte(), -1);
  EXPECT_FALSE(data->m_error);
  midp::DECREF(data);
  for (int id : {1, -1, 556}) EXPECT_EQ(rm.loadBinaryFile(id), nullptr) << id;

  // loadImage returns an object even when there is nothing to load: id 55 has no file and 9999 is
  // out of range, and both give a 0 by 0 image.
  struct Case {
    int id;
    int width, height;
  } cases[] = {{328, 3, 1}, {55, 0, 0}, {9999, 0, 0}};
  for (const Case& c : cases) {
    midp::Image* image = rm.loadImage(c.id);
    ASSERT_NE(image, nullptr) << c.id;
    EXPECT_EQ(image->getRefCount(), 0);
    EXPECT_EQ(image->getWidth(), c.width) << c.id;
    EXPECT_EQ(image->getHeight(), c.height) << c.id;
    delete image;
  }
}

TEST_F(Resources, FirstObjectLoaders) {
  struct Case {
    const char* file;  // null: missing
    bool asNode;
    int resultId;    // user id of the result, -1 for null
    int aliveAfter;  // loaded objects still alive while the result is held
  } cases[] = {
      {"G1 G2 G3", true, 1, 1},  {"G1 C2 G3", true, 1, 2},  // a child of the kept node survives with it
      {"I1 G2", true, -1, 0},                               // the first root is not a node
      {"B1", true, -1, 0},       {"G1 I2", false, -1, 0},   // the first root is not an image
      {"I1 I2 G3", false, 1, 1}, {"", true, -1, 0},         // no root objects
      {"", false, -1, 0},        {nullptr, true, -1, 0},   {nullptr, false, -1, 0},
  };
  ResourceManager rm;
  rm.setM3GLoadFunction(&fakem3g::load);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "missing") + (c.asNode ? " as node" : " as image"));
    // Drops the previous case's file; without this the null cases would load stale content.
    std::remove(inBundle(9).c_str());
    if (c.file) {
      ASSERT_TRUE(writeFile(inBundle(9), text(c.file)));
    }
    m3g::Object3D* result =
        c.asNode ? static_cast<m3g::Object3D*>(rm.loadM3GNode(9)) : static_cast<m3g::Object3D*>(rm.loadM3GImage2D(9));
    // Checked before the null test because a rejected load must free its objects too. For "G1 C2
    // G3" the roots are 1 and 3: root 3 is freed, while 1 and its child 2 stay, giving 2.
    EXPECT_EQ(fakem3g::g_live, c.aliveAfter);
    if (c.resultId < 0) {
      EXPECT_EQ(result, nullptr);
      continue;
    }
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->m_userID, c.resultId);
    // A count of one makes the DECREF below destroy the result, and any child it holds goes with
    // it.
    EXPECT_EQ(result->getRefCount(), 1) << "exactly the caller's reference";
    EXPECT_TRUE(midp::DECREF(result));
    EXPECT_EQ(fakem3g::g_live, 0);
  }
}

TEST_F(Resources, WholeFileLoadHandsOverEveryRoot) {
  ASSERT_TRUE(writeFile(inBundle(57), text("G1 I2 B3")));
  ResourceManager rm;
  rm.setM3GLoadFunction(&fakem3g::load);
  midp::array<m3g::Object3D*> roots = rm.loadM3GFile(57);
  ASSERT_EQ(roots.length, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(roots[i]->m_userID, i + 1);
    EXPECT_EQ(roots[i]->getRefCount(), 1);
    midp::DECREF(roots[i]);
  }
  EXPECT_EQ(rm.loadM3GFile(58).length, 0);
  EXPECT_EQ(fakem3g::g_opens, 1) << "a missing file opens nothing";
}
