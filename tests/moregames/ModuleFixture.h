// What the module's tests share: a pool, recorded fatal alerts, log lines
// and host events, a temporary bundle, and the demo's "moregames/" folder
// written by the bundle generator.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Areas.h"
#include "MoreGames/Source/App/MoreGames_Events.h"
#include "MoreGames/Source/App/MoreGames_Resources.h"
#include "MoreGames/Source/Core/Core_Fatal.h"
#include "MoreGames/Source/Core/Core_Memory.h"
#include "MoreGames/Source/Core/Core_Strings.h"
#include "MoreGames/Source/OpenGLSupport/Core_OpenGL.h"
#include "support/AppFolders.h"
#include "support/TempFolder.h"

namespace mgtest {

inline std::vector<std::string>& fatals() {
  static std::vector<std::string> list;
  return list;
}
inline std::vector<std::string>& logLines() {
  static std::vector<std::string> list;
  return list;
}
inline std::vector<int>& events() {
  static std::vector<int> list;
  return list;
}

inline void recordFatal(const char* text) { fatals().push_back(text); }
inline void recordLog(const char* line) { logLines().push_back(line); }
inline void recordEvent(moregames::MoreGames_EventID event, void*) { events().push_back(event); }

// Reads a whole file of the demo's module folder.
inline testsupport::Bytes demoFile(const std::string& bundle, const std::string& name) {
  auto bytes = testsupport::readFile(bundle + "/moregames/" + name);
  return bytes ? *bytes : testsupport::Bytes();
}

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fatals().clear();
    logLines().clear();
    events().clear();
    previousFatal = moregames::Core_SetFatalHandler(recordFatal);
    previousLog = moregames::Core_SetLogSink(recordLog);
    moregames::Core_SetSystemLanguageOverride("en");
    moregames::Core_MemoryInit(moregames::kCore_MemoryBudget);
    moregames::MoreGames_Events_SetCallback(recordEvent, nullptr);
  }
  void TearDown() override {
    moregames::MoreGames_UnloadResources();
    moregames::Core_Rendering_Cleanup();
    moregames::Core_Strings_Cleanup();
    if (moregames::gCrs_MemMgr) {
      EXPECT_EQ(moregames::gCrs_MemMgr->inUse(), 0u) << "pool blocks left";
    }
    moregames::Core_MemoryClose();
    moregames::MoreGames_Events_SetCallback(nullptr, nullptr);
    moregames::Core_SetSystemLanguageOverride(nullptr);
    moregames::Core_SetLogSink(previousLog);
    moregames::Core_SetFatalHandler(previousFatal);
    EXPECT_TRUE(fatals().empty()) << "fatal: " << (fatals().empty() ? "" : fatals().front());
  }

  // Writes the demo's module folder into the temporary bundle.
  void writeDemo() { ASSERT_TRUE(demodata::writeMoreGames(demodata::Bundle(folders.bundle))); }
  // Writes (or replaces) a file of the module folder.
  void put(const std::string& name, const testsupport::Bytes& bytes) {
    ASSERT_TRUE(testsupport::writeFile(folders.bundle + "/moregames/" + name, bytes));
  }
  void remove(const std::string& name) { std::remove((folders.bundle + "/moregames/" + name).c_str()); }

  testsupport::AppFolders folders;
  moregames::Core_FatalHandler previousFatal = nullptr;
  moregames::Core_LogSink previousLog = nullptr;
};

}  // namespace mgtest
