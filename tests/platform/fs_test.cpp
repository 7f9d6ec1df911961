/*
 * Exercises the file layer on real files in temporary folders: where the bundle and documents
 * folders lie, which names become paths, what queries say, and how a file is replaced in one step.
 * The two folders are settings of the whole process, so their defaults are checked in a child
 * process. The replacement tests write, then commit or abandon, and afterwards read the target
 * back and list its folder to catch leftovers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace fs = platform::fs;
using testsupport::Bytes;
using testsupport::FileSizeLimit;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// On Linux this link names the running executable. If it cannot be read, the error code overload
// gives an empty path instead of throwing, and the result is an empty string.
std::string exeFolder() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

// Runs in the death test's child process and reports through the exit code, 0 for a match. The
// folders go to stderr, which the death test captures and shows when the exit code is wrong.
void checkDefaultsAndExit() {
  std::string dir = exeFolder();
  std::string bundle = fs::bundleFolder();
  std::string documents = fs::documentsFolder();
  std::cerr << bundle << " " << documents;
  std::exit(bundle == dir + "/bundle" && documents == dir + "/Documents" ? 0 : 1);
}

// Sorted because a directory iterator promises no order. A folder that cannot be opened gives an
// empty list.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(FsFolders, DefaultsBesideTheExecutable) {
  // Re-run in a fresh process: other tests of this program set the folders.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(checkDefaultsAndExit(), testing::ExitedWithCode(0), "");
}

TEST(FsFolders, DocumentsFollowTheBundleUnlessSet) {
  TempFolder tmp;
  fs::setBundleFolder(tmp / "game/bundle/");
  EXPECT_EQ(fs::bundleFolder(), tmp / "game/bundle");
  EXPECT_EQ(fs::documentsFolder(), tmp / "game/Documents");
  fs::setDocumentsFolder(tmp / "saves");
  EXPECT_EQ(fs::documentsFolder(), tmp / "saves");
  EXPECT_EQ(fs::bundleFolder(), tmp / "game/bundle");
  // Setting the bundle again drops the documents folder chosen above in favour of the new bundle's
  // sibling. A caller who wants its own documents folder therefore has to set it after the bundle.
  fs::setBundleFolder(tmp / "other/b");
  EXPECT_EQ(fs::documentsFolder(), tmp / "other/Documents");

  std::string cwd = std::filesystem::current_path().string();
  fs::setBundleFolder("rel/./bundle");
  EXPECT_EQ(fs::bundleFolder(), cwd + "/rel/bundle");
  EXPECT_EQ(fs::documentsFolder(), cwd + "/rel/Documents");
}

TEST(FsPaths, NamesStayInsideTheFolder) {
  struct Case {
    const char* name;
    const char* path;  // "" when refused
  };
  // The check looks at whole path components. "..x", "x.." and "a/..b/c" merely contain dots and
  // pass, while a component that is exactly ".." is refused even in "a/../b", which would end
  // inside the folder. Accepted names are joined unchanged, so "./x" keeps its dot.
  const Case cases[] = {
      {"cars.bin", "/f/cars.bin"},
      {"sub/x.bin", "/f/sub/x.bin"},
      {"./x", "/f/./x"},
      {"..x", "/f/..x"},
      {"x..", "/f/x.."},
      {"a/..b/c", "/f/a/..b/c"},
      {"", ""},
      {"/etc/passwd", ""},
      {"..", ""},
      {"../x", ""},
      {"a/../../x", ""},
      {"a/..", ""},
      {"a/../b", ""},
      {"../Documents/gamedata", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::pathInFolder("/f", c.name), c.path);
  }
  EXPECT_EQ(fs::pathInFolder("/f/", "x"), "/f/x");
}

TEST(FsFiles, QueriesAndOpening) {
  TempFolder tmp;
  ASSERT_TRUE(writeFile(tmp / "ten", Bytes(10, 7)));
  ASSERT_TRUE(writeFile(tmp / "empty", {}));
  std::filesystem::create_directory(tmp / "dir");
  struct Case {
    std::string path;
    bool file;
    long long size;
  };
  // A folder answers like a missing path: no file, size -1, no stream. Size 0 is kept for a file
  // that exists and is empty.
  const Case cases[] = {
      {tmp / "ten", true, 10},   {tmp / "empty", true, 0}, {tmp / "dir", false, -1},
      {tmp / "none", false, -1}, {"", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fs::isFile(c.path), c.file);
    EXPECT_EQ(fs::fileSize(c.path), c.size);
    FILE* f = fs::openForReading(c.path);
    EXPECT_EQ(f != nullptr, c.file);
    if (f) fclose(f);
  }
  EXPECT_TRUE(fs::createFolders(tmp / "a/b/c"));
  // Folders that already exist count as success; below, "ten" is a regular file and so cannot hold
  // a subfolder.
  EXPECT_TRUE(fs::createFolders(tmp / "a/b/c"));
  EXPECT_FALSE(fs::createFolders(tmp / "ten/sub"));
}

TEST(FsReplacement, CommitReplacesWholeAndLeavesNoTemporaryFile) {
  TempFolder tmp;
  std::string target = tmp / "docs/save";
  {
    fs::FileReplacement r;
    ASSERT_TRUE(r.open(target));  // creates the folder
    r.write("abc", 3);
    r.put('d');
    EXPECT_FALSE(fs::isFile(target));  // nothing visible before the commit
    EXPECT_TRUE(r.commit());
    EXPECT_FALSE(r.isOpen());
    // The first commit closed the replacement, so a second has nothing left to put in place.
    EXPECT_FALSE(r.commit());
  }
  EXPECT_EQ(readFile(target), (Bytes{'a', 'b', 'c', 'd'}));
  {
    fs::FileReplacement r;
    ASSERT_TRUE(r.open(target));
    r.write("zz", 2);
    EXPECT_EQ(readFile(target), (Bytes{'a', 'b', 'c', 'd'}));
    EXPECT_TRUE(r.commit());
  }
  EXPECT_EQ(readFile(target), (Bytes{'z', 'z'}));
  {
    // Leaving the block destroys the replacement uncommitted, which must discard both the bytes
    // and the temporary file.
    fs::FileReplacement r;
    ASSERT_TRUE(r.open(target));
    r.write("lost", 4);
  }  // never committed
  EXPECT_EQ(readFile(target), (Bytes{'z', 'z'}));
  EXPECT_EQ(entries(tmp / "docs"), std::vector<std::string>{"save"});
}

TEST(FsReplacement, FailuresKeepTheOldFile) {
  TempFolder tmp;
  std::string target = tmp / "save";
  const Bytes old(100, 0x11);
  ASSERT_TRUE(writeFile(target, old));

  {  // a write error: the file system refuses to grow the file
    fs::FileReplacement r;
    ASSERT_TRUE(r.open(target));
    Bytes big(5000, 0x22);
    FileSizeLimit limit(1000);
    // 5000 bytes cannot fit under the limit of 1000. The failure is not looked at here; commit()
    // has to report it and leave the target alone.
    r.write(big.data(), big.size());
    EXPECT_FALSE(r.commit());
  }
  EXPECT_EQ(readFile(target), old);
  EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"save"});

  {  // the target's folder cannot be made
    fs::FileReplacement r;
    EXPECT_FALSE(r.open(tmp / "save/inside"));
    // Writing after a failed open is tolerated, and commit() still answers false.
    r.write("x", 1);
    EXPECT_FALSE(r.commit());
  }
  EXPECT_EQ(readFile(target), old);

  {  // the rename cannot replace a folder
    std::filesystem::create_directories(tmp / "folder/child");
    fs::FileReplacement r;
    // Opening succeeds although the target is a folder; the conflict shows only at the commit,
    // which must then remove its temporary file.
    ASSERT_TRUE(r.open(tmp / "folder"));
    r.write("x", 1);
    EXPECT_FALSE(r.commit());
  }
  EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"folder", "save"}));
}
