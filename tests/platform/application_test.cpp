/*
 * Checks the application shell from outside: launch and activity changes, touch routing, frame
 * requests, scripted input, launcher options and the opening of links. Cases with an application
 * build the fake main loop first, then host, delegate and application. Delegate and views append
 * text to logs that are compared whole, so a missing, extra or misordered call fails. Results that
 * arrive through the loop are checked after the test pumps or advances it by hand.
 */
#include "platform/app/Application.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Host.h"
#include "platform/app/OpenURL.h"
#include "platform/launcher/Options.h"
#include "platform/window/HeadlessHost.h"
#include "platform/window/Script.h"
#include "platform/window/Window.h"
#include "support/FakeMainLoop.h"
#include "support/TempFolder.h"

namespace {

using platform::Application;
using platform::Touch;
using platform::TouchPhase;
using platform::TouchSet;
using Log = std::vector<std::string>;

struct RecordingDelegate : platform::ApplicationDelegate {
  Log log;
  // A negative value lets the application go on; zero or more is passed to exitWithStatus from
  // inside the launch callback.
  int exitAtLaunch = -1;
  void applicationDidFinishLaunching(Application* app) override {
    log.push_back("launched");
    if (exitAtLaunch >= 0) app->exitWithStatus(exitAtLaunch);
  }
  void applicationDidBecomeActive(Application*) override { log.push_back("active"); }
  void applicationWillResignActive(Application*) override { log.push_back("resign"); }
  void applicationWillTerminate(Application*) override { log.push_back("terminate"); }
  void applicationDidReceiveMemoryWarning(Application*) override { log.push_back("memory"); }
};

struct RecordingView : platform::View {
  explicit RecordingView(Log& log) : platform::View(platform::mainScreenBounds()), log(log) {}
  void record(const char* phase, const TouchSet& set) {
    for (const Touch& t : set) {
      std::ostringstream s;
      s << phase << " " << t.location.x << "," << t.location.y << " from " << t.previousLocation.x << ","
        << t.previousLocation.y << " taps " << t.tapCount;
      log.push_back(s.str());
    }
  }
  void layoutSubviews() override { log.push_back("layout"); }
  void touchesBegan(const TouchSet& s) override { record("began", s); }
  void touchesMoved(const TouchSet& s) override { record("moved", s); }
  void touchesEnded(const TouchSet& s) override { record("ended", s); }
  void touchesCancelled(const TouchSet& s) override { record("cancelled", s); }
  // Refers to the test's own log, so two views can write to one list in call order. The log has to
  // outlive the view.
  Log& log;
};

// Both positions start out equal, so a "from" that differs in a log must come from code that
// tracked the finger in between.
Touch finger(uint64_t id, double x, double y) {
  Touch t;
  t.id = id;
  t.location = t.previousLocation = {x, y};
  return t;
}

TEST(ApplicationTest, DelegateHearsEachChangeOnce) {
  testsupport::FakeMainLoop loop;
  platform::HeadlessHost host;
  RecordingDelegate d;
  Application app(host, d);
  EXPECT_EQ(Application::shared(), &app);
  app.becomeActive();  // not launched yet
  app.launch();
  app.launch();
  app.becomeActive();
  app.resignActive();
  app.resignActive();
  app.becomeActive();
  app.receiveMemoryWarning();
  EXPECT_EQ(app.finish(), 0);
  EXPECT_EQ(app.finish(), 0);
  app.resignActive();
  // Calls that change nothing leave no entry: activation before launch, the second launch, the
  // second resign, the second finish, and the resign after finish.
  EXPECT_EQ(d.log, (Log{"launched", "active", "resign", "active", "memory", "terminate"}));
}

TEST(ApplicationTest, ExitAtLaunchStopsWithItsStatus) {
  testsupport::FakeMainLoop loop;
  platform::HeadlessHost host;
  RecordingDelegate d;
  d.exitAtLaunch = 3;
  Application app(host, d);
  app.launch();
  app.run();  // returns at once
  EXPECT_TRUE(app.hasExited());
  EXPECT_EQ(app.finish(), 3);
  // An exit requested in the launch callback suppresses both the activation and the terminate
  // message, while finish still returns the 3.
  EXPECT_EQ(d.log, (Log{"launched"}));
}

TEST(ApplicationTest, WindowGivesTouchesToItsFrontViewAndOneFingerToAViewWithoutMultipleTouch) {
  testsupport::FakeMainLoop loop;
  platform::HeadlessHost host;
  RecordingDelegate d;
  Application app(host, d);
  Log log;
  platform::Window* w = platform::Window::create(platform::mainScreenBounds());
  ASSERT_NE(w, nullptr);
  auto* back = new RecordingView(log);
  auto* front = new RecordingView(log);
  // front is added first so that bringSubviewToFront has an order to change. The log does not name
  // the view, but enabling multiple touch on front alone later lets two fingers through, which
  // shows that front is the one being hit.
  w->addSubview(front);
  w->addSubview(back);
  w->bringSubviewToFront(front);
  app.sendTouches(TouchPhase::Began, {finger(1, 1, 1)});  // no key window yet
  w->makeKeyAndVisible();
  // One layout for each view as the window is shown, and no trace of the touch sent before there
  // was a key window.
  EXPECT_EQ(log, (Log{"layout", "layout"}));
  log.clear();

  // Finger 1 takes the view, so finger 2 is dropped, and so is its later move. Once finger 1
  // lifts, the view is free again and finger 3 may begin, although finger 2 never ended.
  app.sendTouches(TouchPhase::Began, {finger(1, 10, 20), finger(2, 30, 40)});
  app.sendTouches(TouchPhase::Moved, {finger(2, 31, 41)});
  app.sendTouches(TouchPhase::Ended, {finger(1, 11, 21)});
  app.sendTouches(TouchPhase::Began, {finger(3, 50, 60)});
  EXPECT_EQ(log, (Log{"began 10,20 from 10,20 taps 1", "ended 11,21 from 11,21 taps 1", "began 50,60 from 50,60 taps 1"}));

  log.clear();
  front->setMultipleTouchEnabled(true);
  // Finger 3 is still down here, so a view limited to one finger would have received neither of
  // these.
  app.sendTouches(TouchPhase::Began, {finger(4, 1, 2), finger(5, 3, 4)});
  EXPECT_EQ(log, (Log{"began 1,2 from 1,2 taps 1", "began 3,4 from 3,4 taps 1"}));
  app.finish();
}

// A host whose frames come from the test.
struct TestHost : platform::Host {
  bool openURL(const std::string&) override { return true; }
  bool isHeadless() const override { return true; }
};

// The marker goes into the red byte of a single pixel, which lets a test tell which frame it was
// handed. It has to fit in 0 to 255.
platform::gl::Frame frameOf(int marker) {
  platform::gl::Frame f;
  f.width = 1;
  f.height = 1;
  f.rgba = {static_cast<unsigned char>(marker), 0, 0, 255};
  return f;
}

TEST(HostTest, FreshFrameIsTheSecondPresentAfterTheRequest) {
  testsupport::FakeMainLoop loop;
  TestHost host;
  host.presentFrame(frameOf(1));
  std::vector<int> got;
  // A null frame means that the wait timed out. It is recorded as -1, a value that no marker byte
  // can have.
  host.whenFreshFrame(5.0, [&](const platform::gl::Frame* f) { got.push_back(f ? f->rgba[0] : -1); });
  // Presents arrive on the frame thread.
  std::thread([&] { host.presentFrame(frameOf(2)); }).join();
  loop.pump();
  EXPECT_TRUE(got.empty());  // its drawing may have begun before the request
  // Both presents happen before the loop is pumped, so the callback must receive the frame that
  // met the request, 3, and not the latest one, 4.
  std::thread([&] {
    host.presentFrame(frameOf(3));
    host.presentFrame(frameOf(4));
  }).join();
  loop.pump();
  EXPECT_EQ(got, (std::vector<int>{3}));
  EXPECT_EQ(host.frameCount(), 4u);

  // Without frames the wait ends with nothing at its timeout.
  host.whenFreshFrame(5.0, [&](const platform::gl::Frame* f) { got.push_back(f ? f->rgba[0] : -1); });
  // The 5.0 s timeout is 5000 ms: after 4999 the callback is still waiting, and one more
  // millisecond ends it.
  loop.advance(4999);
  EXPECT_EQ(got.size(), 1u);
  loop.advance(1);
  EXPECT_EQ(got, (std::vector<int>{3, -1}));
}

TEST(ScriptTest, ReadsEveryCommandAndNamesTheFirstBadLine) {
  using Kind = platform::ScriptCommand::Kind;
  std::vector<platform::ScriptCommand> cmds;
  std::string error;
  ASSERT_TRUE(platform::parseScript(
      "# comment\n\n"
      "wait 250\n"
      "down 1 10.5 20 2\n"
      "move 1 11 21  # trailing comment\n"
      "up 1\n"
      "up 2 5 6\n"
      "cancel 3\n"
      "tilt -12.5\n"
      "accel 0 -1 0\n"
      "resign\nactivate\ninterrupt begin\ninterrupt end\n"
      "frame shot-1\nframe b.png\nquit\n",
      cmds, error))
      << error;
  const std::vector<Kind> kinds = {Kind::Wait,   Kind::Down,     Kind::Move,           Kind::Up,
                                   Kind::Up,     Kind::Cancel,   Kind::Tilt,           Kind::Accel,
                                   Kind::Resign, Kind::Activate, Kind::InterruptBegin, Kind::InterruptEnd,
                                   Kind::Frame,  Kind::Frame,    Kind::Quit};
  // An assertion that stops the test, because the loop and the fixed indexes below would otherwise
  // read past a short list.
  ASSERT_EQ(cmds.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(cmds[i].kind, kinds[i]) << i;
  EXPECT_EQ(cmds[0].millis, 250.0);
  EXPECT_EQ(cmds[1].line, 4);
  EXPECT_EQ(cmds[1].x, 10.5);
  EXPECT_EQ(cmds[1].taps, 2);
  EXPECT_FALSE(cmds[3].hasPosition);
  EXPECT_TRUE(cmds[4].hasPosition);
  EXPECT_EQ(cmds[6].x, -12.5);
  EXPECT_EQ(cmds[12].name, "shot-1.png");
  EXPECT_EQ(cmds[13].name, "b.png");

  // Among the rules broken here: a missing, negative or non-numeric value, a tap count of 0, half
  // a position, a frame name with a slash or a leading dot, an unknown command, a surplus word and
  // a fractional finger id.
  const char* bad[] = {"wait", "wait -1", "wait soon", "down 1 2", "down 1 2 3 0", "up 1 2", "tilt",
                       "interrupt now", "frame ../x", "frame a/b", "frame .hidden", "jump 3", "quit now",
                       "down 1.5 2 3"};
  for (const char* line : bad) {
    EXPECT_FALSE(platform::parseScript(std::string("wait 1\n") + line + "\n", cmds, error)) << line;
    EXPECT_EQ(error.rfind("script line 2:", 0), 0u) << error;
  }
}

// A script position x,y reaches the view as 320 - y,x. So 100,50 becomes 270,100, then 110,60
// becomes 260,110, and 0,0 becomes 320,0.
TEST(ScriptTest, PlayerTouchesInScreenPositionsAndDrivesTheApplication) {
  testsupport::FakeMainLoop loop;
  TestHost host;
  RecordingDelegate d;
  Application app(host, d);
  Log log;
  platform::Window* w = platform::Window::create(platform::mainScreenBounds());
  auto* view = new RecordingView(log);
  view->setMultipleTouchEnabled(true);
  w->addSubview(view);
  w->makeKeyAndVisible();
  app.launch();
  log.clear();

  std::vector<platform::ScriptCommand> cmds;
  std::string error;
  ASSERT_TRUE(platform::parseScript("down 1 100 50 2\nwait 100\nmove 1 110 60\nup 1\n"
                                    "down 2 0 0\ncancel 2\nresign\nactivate\nwait 50\nquit\n",
                                    cmds, error));
  platform::ScriptPlayer player(app, host, cmds, "frames", false);
  player.start();
  loop.pump();
  EXPECT_EQ(log, (Log{"began 270,100 from 270,100 taps 2"}));
  // Start-up is not script time: the first wait begins at the first frame.
  loop.advance(1000);
  EXPECT_EQ(log, (Log{"began 270,100 from 270,100 taps 2"}));
  host.presentFrame(frameOf(1));
  host.presentFrame(frameOf(2));
  loop.pump();
  // The 1000 ms advanced before any frame count for nothing. From here 99 ms leave the log as it
  // was, and the hundredth runs all commands up to the next wait.
  loop.advance(99);
  EXPECT_EQ(log, (Log{"began 270,100 from 270,100 taps 2"}));
  loop.advance(1);
  // The two taps belong to the down alone; move and up report 1. The up has no coordinates, so it
  // ends at the finger's last position, 260,110.
  EXPECT_EQ(log, (Log{"began 270,100 from 270,100 taps 2", "moved 260,110 from 270,100 taps 1",
                      "ended 260,110 from 260,110 taps 1", "began 320,0 from 320,0 taps 1",
                      "cancelled 320,0 from 320,0 taps 1"}));
  EXPECT_EQ(d.log, (Log{"launched", "active", "resign", "active"}));
  EXPECT_FALSE(player.finished());
  loop.advance(50);
  EXPECT_TRUE(player.finished());
  app.finish();
}

TEST(LaunchOptionsTest, ReadsTheLauncherOptions) {
  using Mode = platform::LaunchOptions::Mode;
  // On a refused command line only ok and a non-empty error are checked; the other fields then
  // play no part.
  struct Case {
    std::vector<const char*> args;
    bool ok;
    Mode mode;
    std::string script, frames, bundle;
    bool help;
  };
  // A value may be the next argument or follow an equals sign. An option that lacks its value, a
  // switch that is given one, and a bare word are refused.
  const Case cases[] = {
      {{}, true, Mode::Automatic, "", "", "", false},
      {{"--window"}, true, Mode::Window, "", "", "", false},
      {{"--headless", "--script", "s.txt", "--frames=out", "--bundle", "b"}, true, Mode::Headless, "s.txt", "out",
       "b", false},
      {{"--help"}, true, Mode::Automatic, "", "", "", true},
      {{"-h"}, true, Mode::Automatic, "", "", "", true},
      {{"--script"}, false, Mode::Automatic, "", "", "", false},
      {{"--frames="}, false, Mode::Automatic, "", "", "", false},
      {{"--window=yes"}, false, Mode::Automatic, "", "", "", false},
      {{"level3"}, false, Mode::Automatic, "", "", "", false},
  };
  for (const Case& c : cases) {
    // The program name takes the first slot, as in main. The casts only satisfy the char* type:
    // these are string literals, so the parser must not write to them.
    std::vector<char*> argv = {const_cast<char*>("streetracer")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    platform::LaunchOptions o;
    std::string error;
    const bool ok = platform::parseLaunchOptions(static_cast<int>(argv.size()), argv.data(), o, error);
    ASSERT_EQ(ok, c.ok) << (c.args.empty() ? "" : c.args[0]) << " " << error;
    if (!ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(o.mode, c.mode);
    EXPECT_EQ(o.script, c.script);
    EXPECT_EQ(o.framesFolder, c.frames);
    EXPECT_EQ(o.bundleFolder, c.bundle);
    EXPECT_EQ(o.help, c.help);
  }
  const std::string usage = platform::launchUsage("/usr/bin/streetracer");
  for (const char* option : {"--window", "--headless", "--script FILE", "--frames DIR", "--bundle DIR", "--help"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST(OpenURLTest, OnlyWebLinksAreOpened) {
  struct Case {
    const char* url;
    bool web;
  };
  // The scheme matches in either case, but a host must follow it, and a space or newline refuses
  // the link. Refusing a leading dash matters because the opener gets the link as an argument and
  // could take it for an option.
  const Case cases[] = {
      {"http://example.com", true},   {"https://example.com/a?b=c&d", true}, {"HTTPS://EXAMPLE.COM", true},
      {"https://", false},            {"ftp://example.com", false},          {"file:///etc/passwd", false},
      {"javascript:alert(1)", false}, {"-https://x", false},                 {"https://a b", false},
      {"https://a\nb", false},        {"", false},                           {"httpx://a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::isWebLink(c.url), c.web) << c.url;
}

TEST(OpenURLTest, OpenerGetsTheLinkAsItsOnlyArgumentWithoutAShell) {
  testsupport::TempFolder dir;
  const std::string opener = dir / "opener", out = dir / "args";
  {
    // The inner block closes the stream before the script is run, which flushes it; Linux also
    // refuses to execute a file that is still open for writing.
    std::ofstream f(opener);
    // The script writes its argument count and first argument to a temporary name, then renames
    // it. The polling loop below therefore sees either no file or the complete text.
    f << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << out << ".tmp\" && mv \"" << out << ".tmp\" \"" << out
      << "\"\n";
  }
  ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
  // A shell would run the $(...) and backquoted parts and split at the semicolon. Arriving
  // unchanged as one argument shows that none took part.
  const std::string link = "https://example.com/?q=$(touch pwned);x=`id` 'a'";
  ASSERT_TRUE(platform::spawnLinkOpener(opener, link));
  std::string text;
  for (int i = 0; i < 20000 && text.empty(); ++i) {  // the opener runs on its own
    std::ifstream f(out);
    std::ostringstream s;
    s << f.rdbuf();
    text = s.str();
    if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(text, "1\n" + link + "\n");
  // A program that cannot be started is reported through the return value, not just lost in the
  // child process.
  EXPECT_FALSE(platform::spawnLinkOpener(dir / "no-such-program", link));
}

}  // namespace
