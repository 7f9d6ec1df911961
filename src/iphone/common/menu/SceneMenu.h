// The menu scene, scene 0. For now a stand-in: it loads its 2D images, draws
// its backdrop and the version line, logs its lifecycle, fades in when it
// starts, and a released touch fades it out and asks for the race scene.
// It loads the interface sounds and resumes the music; in place of the icon
// menu, a tap on the box at the top left opens the options (the volume
// sliders; a tap on the box again closes them and saves the settings), and
// a tap on the box at the top right plays the movie of event (0, 0). Its
// main screen is the engine's title bar and icon menu (see below); a tap
// away from the widgets still starts the race.
#pragma once

#include "iphone/common/engine/Scene.h"
#include "iphone/microedition/array.h"

class SceneMenu : public Scene {
 public:
  static constexpr int BACKDROP = 0x203060;
  static constexpr int BAND = 0x5070B0;
  // Image groups loaded while the menu runs; group 4 goes when it ends.
  static constexpr unsigned long long IMAGE_GROUPS = 2 | 4;
  static constexpr unsigned long long IMAGE_GROUP_UNLOADED = 4;
  // The version line (text 34): small white, centred above the bottom.
  static constexpr int VERSION_FONT = 1;
  static constexpr int VERSION_BOTTOM_MARGIN = 24;
  static constexpr int VERSION_ANCHOR = 2 | 8;

  // The stand-in entries: the options box (top left), the movie box (top
  // right), BOX x BOX_HEIGHT pixels, BOX_MARGIN from the edges.
  static constexpr int OPTIONS_BOX = 0x40A040;
  static constexpr int MOVIE_BOX = 0xC04040;
  static constexpr int BOX = 64;
  static constexpr int BOX_HEIGHT = 48;
  static constexpr int BOX_MARGIN = 8;
  // The movie entry plays cut-scene 1 of event (0, 0).
  static constexpr int MOVIE_CUTSCENE = 1;
  // The main screen: a title bar and an icon menu of four entries (race,
  // cars, help, messages) on row ICON_ROW; race asks first, cars opens the
  // carousel over the dealer's cars (a chosen car's price in a message
  // box), help a paged text and messages event (0, 0)'s text messages. The
  // soft keys come with them: 1 goes back, 2 turns the page.
  static constexpr int TITLE_TEXT = 427;
  static constexpr int SUBTITLE_TEXT = 428;
  static constexpr int ITEM_RACE = 429;
  static constexpr int ITEM_CARS = 430;
  static constexpr int ITEM_HELP = 431;
  static constexpr int ITEM_MESSAGES = 432;
  static constexpr int CAR_PRICE_TEXT = 433;
  static constexpr int DEALER_TITLE_TEXT = 434;
  static constexpr int HELP_TEXT = 425;
  static constexpr int RACE_QUESTION_TEXT = 426;
  static constexpr int ICON_ROW = 280;
  static constexpr int CONFIRM_Y = 60;
  static constexpr int CONFIRM_HEIGHT = 200;
  static constexpr int MESSAGES_CUTSCENE = 0;
  static constexpr int KEY_BACK = 1;
  static constexpr int KEY_NEXT = 2;

  explicit SceneMenu(AppEngine* engine);
  MIDP_OBJECT_CLASS

  void start(int param) override;
  void pause() override;
  void resume() override;
  void end() override;
  void render(midp::Graphics* g) override;
  void processKeys(int, int) override {}
  void pointerDragged(int x, int y, int pointer) override;
  void pointerPressed(int x, int y, int pointer, int taps) override;
  void pointerReleased(int x, int y, int pointer) override;
  void update(int dt) override;

  // A release started the fade-out towards the race scene.
  bool leaving;
  // The menu state a race handed back (-1 after a cold start).
  int raceReturnState = -1;
  // Sets the current event's race up in the engine, as a career race.
  void setUpRace();
  // The options overlay is shown (and, once closed, slides out).
  bool options = false;
  bool optionsClosing = false;
  // The main screen's widgets.
  midp::array<short> menuItems;
  midp::array<int> menuIcons;
  midp::array<short> carItems;
  // A window is up: the race question waits for its answer.
  bool windowUp = false;
  bool raceAsked = false;
  bool carScreen = false;
  bool carClosing = false;
  bool helpPending = false;

  void openMainMenu();
  void openWindow();
  void chooseItem(int item);

 private:
  // Whether (x, y) is on the entry box at the left or the right.
  bool onBox(int x, int y, bool right) const;
};

MIDP_METACLASS(SceneMenuClass)
