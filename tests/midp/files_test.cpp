/*
 * Checks how named resources are found and read, and how saved files are written, using real files
 * in a temporary folder tree. The tests put files into bundle and documents, go through
 * getResourceAsStream or the stream classes, and compare bytes or paths. Lookups try the bundle
 * before documents, while output goes to documents. Written bytes show up in the file at close, so
 * a test must close the stream before it reads the file back; the result of close also tells
 * whether the saving worked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "iphone/microedition/DataInputStream.h"
#include "iphone/microedition/DataOutputStream.h"
#include "iphone/microedition/iphone/FileInputStreamIPhone.h"
#include "iphone/microedition/iphone/FileOutputStreamIPhone.h"
#include "platform/fs/FileSystem.h"
#include "support/AppFolders.h"
#include "support/TrackedString.h"

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::TrackedString;
using testsupport::writeFile;

namespace {

// Each test runs on a fresh object of this class, so paths are built from the members bundle,
// documents and tmp and not from fixed names.
class Files : public testing::Test, public testsupport::AppFolders {
 protected:
  // The whole content of the stream that getResourceAsStream gives, or
  // "null" when it gives none.
  static std::string lookUp(const char* name) {
    // The new string starts with no reference; the call takes one and drops it, which deletes the
    // string. The stream belongs to the caller, hence the delete below.
    midp::InputStream* in = midp::Class::getResourceAsStream(new midp::String(name));
    if (!in) return "null";
    std::string s;
    // c has to be an int: byte 0xFF arrives as 255 and the end as -1, and a char could not tell
    // them apart.
    for (int c; (c = in->read()) != -1;) s.push_back(static_cast<char>(c));
    delete in;
    return s;
  }
};

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

TEST_F(Files, LookupBundleFirstThenDocuments) {
  ASSERT_TRUE(writeFile(bundle + "/cars.bin", text("bundle cars")));
  ASSERT_TRUE(writeFile(bundle + "/both", text("bundle both")));
  ASSERT_TRUE(writeFile(bundle + "/sub/deep.bin", text("bundle deep")));
  ASSERT_TRUE(writeFile(documents + "/both", text("documents both")));
  ASSERT_TRUE(writeFile(documents + "/gamedata", text("documents gamedata")));
  // Sits one level above the files in documents, so from there ../secret names a file that really
  // exists, and null shows that the name was refused.
  ASSERT_TRUE(writeFile(tmp / "app/secret", text("outside")));
  std::filesystem::create_directories(documents + "/folder");
  struct Case {
    const char* name;
    const char* content;
  };
  // The name both exists in two folders and must come from the bundle; gamedata is found by
  // falling back to documents. One leading slash makes no difference. A folder, an empty name and
  // a bare slash give no stream. Names with .. are refused even if they would stay inside:
  // sub/../cars.bin leads to the existing cars.bin and still gives null.
  const Case cases[] = {
      {"cars.bin", "bundle cars"},
      {"/cars.bin", "bundle cars"},
      {"both", "bundle both"},
      {"gamedata", "documents gamedata"},
      {"/gamedata", "documents gamedata"},
      {"sub/deep.bin", "bundle deep"},
      {"missing", "null"},
      {"folder", "null"},
      {"", "null"},
      {"/", "null"},
      {"../secret", "null"},
      {"../Documents/gamedata", "null"},
      {"sub/../cars.bin", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lookUp(c.name), c.content);
  }
  // With the extra slash, dropping one leading slash still leaves the full path of an existing
  // file, which must not be opened either.
  std::string absolute = "/" + (tmp / "app/secret");
  EXPECT_EQ(lookUp(absolute.c_str()), "null");
  EXPECT_EQ(midp::Class::getResourceAsStream(nullptr), nullptr);
}

TEST_F(Files, NamesAreReferencedForTheCall) {
  ASSERT_TRUE(writeFile(bundle + "/a", text("x")));
  for (const char* name : {"a", "not-there"}) {
    SCOPED_TRACE(name);
    bool destroyed;
    // The count goes from 0 to 1 and back within the call, so the name is gone on return, whether
    // or not the file was found.
    midp::InputStream* in = midp::Class::getResourceAsStream(new TrackedString(name, &destroyed));
    EXPECT_TRUE(destroyed);
    delete in;

    auto* held = new TrackedString(name, &destroyed);
    // With this reference the count goes 1, 2, 1 in both calls below, so the name lives until the
    // final DECREF.
    held->_incRef();
    delete midp::Class::getResourceAsStream(held);
    delete midp::FileOutputStreamIPhone::getPathToPersistantFile(held);
    EXPECT_EQ(held->getRefCount(), 1);
    EXPECT_FALSE(destroyed);
    midp::DECREF(held);
    EXPECT_TRUE(destroyed);
  }
}

TEST_F(Files, Paths) {
  ASSERT_TRUE(writeFile(bundle + "/cars.bin", {}));
  midp::String cars("/cars.bin"), none("none");
  midp::String* asset = midp::FileInputStreamIPhone::getPathToAssetFile(&cars);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(std::string(asset->c_str()), bundle + "/cars.bin");
  delete asset;
  EXPECT_EQ(midp::FileInputStreamIPhone::getPathToAssetFile(&none), nullptr);

  // Both spellings give one path. The file need not exist, unlike for an asset path, where a
  // missing file gives null.
  for (const char* name : {"gamedata", "/gamedata"}) {
    midp::String* path = midp::FileOutputStreamIPhone::getPathToPersistantFile(new midp::String(name));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path->c_str()), tmp / "app/Documents/gamedata");
    delete path;
  }
  EXPECT_EQ(midp::FileOutputStreamIPhone::getPathToPersistantFile(new midp::String("../x")), nullptr);

  std::string part(80, 'n');  // the whole path is longer than any fixed buffer
  // Four parts and three slashes make 323 characters; the split keeps each part under the 255
  // bytes that common file systems allow for one name.
  std::string longName = part + "/" + part + "/" + part + "/" + part;
  ASSERT_TRUE(writeFile(documents + "/" + longName, text("long")));
  EXPECT_EQ(lookUp(longName.c_str()), "long");
}

TEST_F(Files, InputStreamReadsMarksAndCloses) {
  // The last byte is 0xFF so that reading it as 255 can be told from the -1 that means the end.
  const Bytes ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF};
  std::string path = bundle + "/ten";
  ASSERT_TRUE(writeFile(path, ten));

  midp::FileInputStreamIPhone in(path.c_str());
  EXPECT_TRUE(in.markSupported());
  EXPECT_EQ(in.available(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(in.read(), ten[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(in.available(), 0);
  EXPECT_EQ(in.read(), -1);

  midp::FileInputStreamIPhone block(path.c_str());
  signed char buf[8];
  // Of ten bytes, eight are read first and then the last two, although four are asked for. A zero
  // or negative length gives 0 and moves nothing. The end is reported by the read after the short
  // one.
  EXPECT_EQ(block.read(buf, 8), 8);
  EXPECT_EQ(block.read(buf, 0), 0);
  EXPECT_EQ(block.read(buf, -5), 0);
  EXPECT_EQ(block.read(buf, 4), 2);
  EXPECT_EQ(buf[1], -1);
  EXPECT_EQ(block.read(buf, 4), -1);

  midp::FileInputStreamIPhone marked(path.c_str());
  EXPECT_EQ(marked.skip(3), 3);
  // Marks position 3 with a limit of 0. The limit is not enforced: reset still works after seven
  // more bytes, and it also clears the end state.
  marked.mark(0);
  EXPECT_EQ(marked.skip(100), 7);
  EXPECT_EQ(marked.read(), -1);
  marked.reset();
  EXPECT_EQ(marked.available(), 7);
  EXPECT_EQ(marked.read(), 3);
  marked.close();
  EXPECT_EQ(marked.read(), -1);
  EXPECT_EQ(marked.read(buf, 4), -1);
  EXPECT_EQ(marked.available(), 0);
  EXPECT_FALSE(marked.markSupported());
  marked.close();

  midp::FileInputStreamIPhone missing((bundle + "/none").c_str());
  // A file that cannot be opened acts like a stream at its end, so callers get -1 and 0.
  EXPECT_EQ(missing.m_file, nullptr);
  EXPECT_TRUE(missing.m_eof);
  EXPECT_EQ(missing.read(), -1);
  EXPECT_EQ(missing.available(), 0);
  EXPECT_FALSE(missing.markSupported());
}

TEST_F(Files, DataStreamsOverFiles) {
  {
    midp::DataOutputStream out(new midp::FileOutputStreamIPhone(new midp::String("/values")));
    out.writeInt(-2);
    out.writeFloat(1.0f);
    out.writeBoolean(true);
    EXPECT_TRUE(out.close());
  }
  // Values are stored high byte first: -2 is FF FF FF FE, 1.0f is 3F 80 00 00 and true is 01, nine
  // bytes in all.
  EXPECT_EQ(readFile(documents + "/values"), (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0x3F, 0x80, 0, 0, 1}));
  midp::DataInputStream in(midp::Class::getResourceAsStream(new midp::String("values")));
  EXPECT_EQ(in.readInt(), -2);
  EXPECT_EQ(in.readFloat(), 1.0f);
  EXPECT_TRUE(in.readBoolean());
  EXPECT_FALSE(in.m_error);
  // The nine bytes are used up, so this read fails, and m_error is where that shows.
  in.readInt();
  EXPECT_TRUE(in.m_error);
}

TEST_F(Files, OutputStreamSavesOnClose) {
  EXPECT_FALSE(std::filesystem::exists(documents));
  ASSERT_TRUE(writeFile(documents + "/.keep", {}));  // documents exist from here on

  auto* out = new midp::FileOutputStreamIPhone(new midp::String("save"));
  out->write(static_cast<unsigned char>('a'));
  out->write("bc", 2);
  midp::array<signed char> a(2);
  a[0] = 'd', a[1] = 'e';
  out->write(a);
  EXPECT_FALSE(std::filesystem::exists(documents + "/save"));
  EXPECT_TRUE(out->close());
  // A repeated close gives the first result again: true here, false for a stream that failed.
  EXPECT_TRUE(out->close());
  out->write(static_cast<unsigned char>('z'));  // dropped after close
  delete out;
  EXPECT_EQ(readFile(documents + "/save"), text("abcde"));

  // Opening truncates even when nothing is written.
  delete new midp::FileOutputStreamIPhone(new midp::String("save"));
  EXPECT_EQ(readFile(documents + "/save"), Bytes{});
}

TEST_F(Files, OutputStreamCreatesTheDocumentsFolder) {
  ASSERT_FALSE(std::filesystem::exists(documents));
  midp::FileOutputStreamIPhone out(new midp::String("first"));
  out.write("1", 1);
  EXPECT_TRUE(out.close());
  EXPECT_EQ(readFile(documents + "/first"), text("1"));
}

TEST_F(Files, OutputStreamFailuresAreReported) {
  ASSERT_TRUE(writeFile(tmp / "file", {}));
  struct Case {
    const char* what;
    std::string documents;
    const char* name;
  };
  // The first folder would lie under tmp/file, which is a plain file, so it cannot be created. The
  // second case has a usable folder, but its name would lead to tmp/app/escape.
  const Case cases[] = {
      {"documents cannot be made", tmp / "file/Documents", "save"},
      {"name leaves the folder", documents, "../escape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::fs::setDocumentsFolder(c.documents);
    midp::FileOutputStreamIPhone out(new midp::String(c.name));
    // The write gives no sign of the failure, so a caller has to look at the result of close.
    out.write("data", 4);
    EXPECT_FALSE(out.close());
    EXPECT_FALSE(out.close());
  }
  EXPECT_FALSE(std::filesystem::exists(tmp / "app/escape"));
}
