// The text bank (one 8-bit English language with its character map; the
// header strings and one chunk of strings) and the game's bitmap fonts:
// glyph pages and descriptors rendered from DejaVu Sans.
#include <map>
#include <string>
#include <vector>

#include "Areas.h"
#include "GameTables.h"
#include "MenuShop.h"
#include "MenuArt.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/generic/ResourceManager.h"
#include "tools/text/FontWriter.h"
#include "tools/text/TextBankWriter.h"

namespace demodata {

namespace {

using eventdata::eventName;

// Texts of the sectors, in sector order.
// Texts the engine and the scenes name.
// Text 24 names the options: the main menu's item, the options' title and
// the subtitle of the pages under them (volumes, about).
constexpr int kVolumeTitle = 87, kOptions = 24, kSoundLabel = 454, kMusicLabel = 455;
// The first-car message the menu shows after the first run's prologue.
constexpr int kFirstCarMessage = 432;
// The start-up question after a race left unfinished, and the event
// select's row of a cop takeout's cop count.
constexpr int kResumeQuestion = 425, kCopCount = 431;
constexpr int kMovieNotice = 424, kUnits = 466, kPage = 110, kPageOf = 111, kHighlightedItem = 29;

const char* const kSectorNames[] = {"Hillside", "Dockside", "Bayside", "Drift", "Training", ""};

const char* const kCarMakes[] = {
    "Arrow GT",     "Brisa S",      "Corvane R",   "Dynamo 8",    "Ember Coupe", "Falcata RS",  "Gale Turbo",
    "Harrier V6",   "Ion Sport",    "Jaguna GTR",  "Kestrel Z",   "Lumen SR",    "Mistral V8",  "Nova Strada",
    "Onyx RT",      "Pulsar GTS",   "Quasar X",    "Raptor S",    "Solano R8",   "Tempest GT",  "Patrol Unit",
    "City Hatch",   "Cargo Lorry",  "Family Sedan", "Trail SUV",  "City Taxi",   "Delivery Van", "Estate Wagon"};

// The sport cars' descriptions, as their statistics have them, and the one
// of the police car and the civilians.
const char* const kCarDescriptions[] = {
    "A light coupe that forgives every mistake.",   "Small, nimble and quick off the line.",
    "A sharp handler with a lively rear.",          "A heavy cruiser, slow to start, strong at speed.",
    "Eight cylinders of honest pull.",              "Built for tight corners and short straights.",
    "Turbocharged and happiest above 5000 rpm.",    "A balanced all-rounder for the docks.",
    "Electric-quick and eerily quiet.",             "Grip for days and a brutal launch.",
    "Low, wide and stable at speed.",               "A track car that tolerates the street.",
    "Big power, bigger noise.",                     "An Italian-styled sprinter.",
    "Black paint, blacker reputation.",             "A grand tourer with teeth.",
    "Wild aero and a twitchy tail.",                "Raw, loud and unfiltered.",
    "A mid-engined weapon for the bay.",            "The fastest car in the city."};
const char* const kTrafficDescription = "One of the city's own cars, not for sale.";

// The loading-screen tips; 410-415 and 417-419 are the tutorial's lessons
// in its order too.
const std::map<int, const char*> kTips = {
    {410, "Touch and hold the screen to brake. Brake before a corner, not in it."},
    {411, "Tilt the device left and right to steer."},
    {412, "Weave through the traffic: passing close earns style points."},
    {413, "Swipe down to slow time with the speedbreaker."},
    {414, "The speedbreaker's gauge fills again while you drive."},
    {415, "Flick the device at a corner to drift, then tilt to hold the needle."},
    {416, "Tilt the device gently: small moves keep the car straight."},
    {417, "Follow close behind the car ahead to slipstream it."},
    {418, "Swipe up to fire the nitro, best on a straight."},
    {419, "Drifts and slipstreams fill the nitro. You are ready to race!"},
    {443, "Upgrade your engine in the tuner shop to reach new top speeds."},
    {444, "Win events to unlock new cars at the dealer."},
    {445, "Long drifts build style points; chain them for more."},
    {446, "Bounty events pay for every car you wreck."},
};

// The help page's text, one line each.
const char* const kHelpLines[] = {
    "HOW TO PLAY", "", "Steering", "Tilt the device left and right to steer.", "Small moves keep the car straight.",
    "", "Speed", "The car accelerates by itself.", "Touch the brake to slow down before a corner.",
    "Touch nitro on a straight for a burst of speed.", "", "Races", "Circuits run over several laps.",
    "Sprints run from one point to another.", "In a knockout the last car at each line is out.",
    "Cop takeouts end when the police cars are wrecked.", "", "Money", "Every win pays a purse.",
    "A repeated win pays a quarter of it.", "Spend your money at the dealer and the tuner shop.", "",
    "Style", "Drifts and near misses earn style points.", "Style points unlock new cars.", "",
    "Good luck on the streets."};

// Messages of the cut-scenes, handed out in order to their text ids.
const char* const kMessages[] = {
    "You made it. Welcome to the streets.|Let's see what you can do.",
    "The crews here don't wait for anyone.",
    "Win a few races and people will start to notice.",
    "Careful: the police are out in force tonight.",
    "I heard you were fast. Prove it.",
    "Nice driving. The next crew won't be so easy.",
    "Meet me at the docks after midnight.",
    "Somebody wants that car delivered without a scratch.",
    "Your name is all over the scanner. Keep moving.",
    "That was close. Too close.",
    "There is a big purse on the bay tonight.",
    "Word is the boss wants to meet you.",
};

// The bank's strings by text id: every id the engine and the data tables
// name; any other id reads "Text N".
std::map<int, std::string> bankTexts() {
  std::map<int, std::string> t;
  auto set = [&](int id, const std::string& s) { t.emplace(id, s); };
  set(2, "");
  set(kOptions, "Options");
  set(kFirstCarMessage, "Every racer needs wheels. Pick your first car at the dealer; the money is on me.");
  set(kHighlightedItem, "More Games");
  set(AppEngine::TEXT_VERSION, "Version \\0");
  set(kVolumeTitle, "Volume");
  set(AppEngine::TEXT_NO_RECORD, "None");
  set(AppEngine::TEXT_TIME_SEPARATOR, ":");
  set(kPage, "Page");
  set(kPageOf, " of ");
  set(AppEngine::TEXT_MONEY, "$\\0");
  set(AppEngine::TEXT_THOUSANDS, ",");
  set(kMovieNotice, "Your music was paused while the movie played.|Touch the screen to go on.");
  set(kSoundLabel, "Sound FX");
  set(kMusicLabel, "Music");
  set(kUnits, "miles");
  set(AppEngine::TEXT_DECIMAL_MARK, ".");
  for (const auto& [id, text] : kTips) set(id, text);
  // The tutorial opens with this; its lessons share the tips' texts.
  set(409, "Welcome to the streets. Follow the lessons below to learn to drive.");
  // The race HUD: labels, headings and units.
  static const std::pair<int, const char*> kHud[] = {
      {107, ":"},           {114, "Lap"},          {115, "Pos"},          {116, "Target"},
      {119, "Message"},     {120, "Style Points"}, {123, "Drift"},        {230, "Takedown"},
      {231, "Cops"},        {256, "Score"},        {359, "Drift"},        {360, "Near Miss"},
      {361, "Payback"},     {362, "No Brakes"},    {363, "Slipstream"},   {364, "Close Call"},
      {365, "Clean Lap"},   {366, "Lead"},         {367, "Fast Lap"},     {368, "Overtake"},
      {369, "Total"},       {370, "cars left"},    {373, "Target"},       {469, "mph"},
      {470, "km/h"},        {487, "Target down"},
  };
  for (const auto& [id, text] : kHud) set(id, text);
  // The race's pause menu, its results and the pages after the race.
  static const std::pair<int, const char*> kRacePages[] = {
      {7, "Restart"},
      {9, "Restart the race?"},
      {10, "Leave"},
      {11, "Leave the race?"},
      {35, "Style bonus"},
      {98, "Sector"},
      {99, "Best lap"},
      {113, "Try again?"},
      {118, "Total"},
      {121, "Bonus"},
      {220, "Results"},
      {228, "Event complete"},
      {229, "Busted"},
      {240, "Takedowns"},
      {242, "Prize"},
      {243, "Position"},
      {244, "Time"},
      {245, "Laps"},
      {247, "Bounty"},
      {248, "Cars hit"},
      {266, "You win"},
      {267, "You lose"},
      {433, "Unlocked"},
      {434, "A new car is waiting for you at the dealer."},
      {435, "New cars are waiting for you at the dealer."},
      {475, "A new sector of the city is open on the map."},
      {498, "Wrecked"},
      {501, "New record"},
      {502, "You beat this event's record."},
      {503, "You beat this track's style points record."},
      {504, "You beat this event's record and this track's style points record."},
      {505, "Old record"},
      {506, "New record"},
      {507, "Old best"},
      {508, "New best"},
  };
  for (const auto& [id, text] : kRacePages) set(id, text);
  // The help page's text; it comes before the menu art's shorter one.
  {
    std::string help;
    for (size_t i = 0; i < sizeof kHelpLines / sizeof kHelpLines[0]; ++i) help += (i ? "|" : "") + std::string(kHelpLines[i]);
    set(DEMO_HELP_TEXT, help);
  }
  set(kResumeQuestion, "Your last race was left unfinished. Go back to it?");
  set(kCopCount, "Cops");
  for (const auto& [id, text] : menushop::texts()) set(id, text);
  for (const auto& [id, text] : menuart::texts()) set(id, text);
  set(DEMO_LONG_MESSAGE_TEXT,
      "Listen closely, because I will only say this once. The crews in this city run on respect, and right now "
      "you have none. Win on the hillside first, then the docks will open up to you. Keep your car in one piece, "
      "stay ahead of the scanner, and never race anyone you cannot afford to lose to.");

  // The event types.
  static const char* const kTypes[eventdata::TYPE_COUNT] = {
      "Circuit", "Sprint", "Lap Knockout", "Cop Takeout", "Chasedown", "Hot Car", "Bounty", "Highway Battle",
      "Drift", "Tutorial"};
  for (int type = 0; type < eventdata::TYPE_COUNT; ++type) set(eventName(type), kTypes[type]);

  // Sectors and the events' titles.
  const midp::array<Sector> sectors = demoSectors();
  for (int s = 0; s < sectors.length && s < 6; ++s) set(sectors[s].nameText, kSectorNames[s]);
  for (int i = 0; i < 24; ++i)
    set(ResourceManager::STRING_EVENT_TITLES[i],
        std::string(kSectorNames[i / 8]) + " " + kTypes[i % 8]);
  for (int i = 24; i < 29; ++i) set(ResourceManager::STRING_EVENT_TITLES[i], "Drift Zone " + std::to_string(i - 23));

  // The cut-scene messages: every text of the cut-scene table, and the
  // rest of the messages' range.
  int message = 0;
  const int messageCount = static_cast<int>(sizeof kMessages / sizeof kMessages[0]);
  auto setMessage = [&](int id) {
    if (!t.count(id)) set(id, kMessages[message++ % messageCount]);
  };
  for (short id : ResourceManager::CUTSCENE_STRINGS)
    if (id < 539) setMessage(id);
  for (int id = 310; id <= 358; ++id) setMessage(id);

  // Cars.
  const std::vector<DemoCar>& cars = demoCars();
  for (size_t c = 0; c < cars.size(); ++c) {
    set(cars[c].make, kCarMakes[c % (sizeof kCarMakes / sizeof kCarMakes[0])]);
    const int sport = static_cast<int>(sizeof kCarDescriptions / sizeof kCarDescriptions[0]);
    const int i = static_cast<int>(c);
    set(cars[c].description, i < sport ? kCarDescriptions[i] : kTrafficDescription);
  }

  // The tuner shop: types, groups and items.
  static const char* const kTypeNames[2] = {"Performance", "Visuals"};
  static const char* const kGroupNames[2][6] = {{"Top Speed", "Acceleration", "Handling", "Nitro", "", ""},
                                                {"Body Kits", "Paint", "Spoilers", "Suspension", "Vinyls", "Wheels"}};
  static const char* const kItemNames[2][6] = {{"Top Speed", "Acceleration", "Handling", "Nitro", "", ""},
                                               {"Body Kit", "Paint", "Spoiler", "Suspension", "Vinyl", "Wheels"}};
  const midp::array<UpgradeType> shop = demoTunershop();
  for (int ty = 0; ty < shop.length && ty < 2; ++ty) {
    set(shop[ty].nameText, kTypeNames[ty]);
    for (int g = 0; g < shop[ty].groups.length && g < 6; ++g) {
      const UpgradeGroup& group = shop[ty].groups[g];
      set(group.nameText, kGroupNames[ty][g]);
      for (int i = 0; i < group.items.length; ++i) {
        const std::string n = kItemNames[ty][g];
        set(group.items[i].nameText, ty == 0 ? n + " Stage " + std::to_string(i + 1)
                                             : (i == 0 ? "Standard " + n : n + " " + std::to_string(i)));
      }
    }
  }
  return t;
}

// Chunk 1 holds text ids 2 up to the last one below the movies.
constexpr int kFirstChunkId = 2;
constexpr int kLastTextId = 538;

textdata::TextBank demoBank() {
  textdata::TextBank bank;
  bank.chunkConfig = 0;
  textdata::BankLanguage english;
  english.code = "en";
  english.encoding = 2;
  english.headerStrings = {"English", "EN"};
  bank.languages.push_back(english);
  bank.charMaps.push_back(textdata::latin1Map(2));
  const std::map<int, std::string> texts = bankTexts();
  textdata::BankChunk chunk;
  chunk.slot = 1;
  chunk.strings.resize(1);
  for (int id = kFirstChunkId; id <= kLastTextId; ++id) {
    auto it = texts.find(id);
    chunk.strings[0].push_back(it != texts.end() ? it->second : "Text " + std::to_string(id));
  }
  bank.chunks.push_back(chunk);
  return bank;
}

// A font's glyph image in each of its colours, and its descriptor.
struct FontFace {
  int descriptor;
  int capitals;  // descriptor of the same pages in capitals, or -1
  int pixelSize;
  std::u16string characters;
  std::vector<std::pair<int, uint32_t> > images;  // resource, colour
};

// The capitals version: every small letter drawn with its capital's glyph.
textdata::FontDescription capitalsOf(const textdata::FontDescription& d) {
  textdata::FontDescription caps = d;
  std::map<uint16_t, const textdata::Glyph*> byCode;
  for (const textdata::Glyph& g : d.glyphs) byCode[g.code] = &g;
  for (textdata::Glyph& g : caps.glyphs) {
    const uint16_t c = g.code;
    const bool small = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
    if (!small) continue;
    auto it = byCode.find(static_cast<uint16_t>(c - 0x20));
    if (it == byCode.end()) continue;
    g.advance = it->second->advance;
    g.parts = it->second->parts;
  }
  return caps;
}

std::u16string ascii() {
  std::u16string s;
  for (char16_t c = 0x20; c < 0x7F; ++c) s.push_back(c);
  return s;
}

bool writeFont(const Bundle& bundle, const FontFace& face) {
  textdata::GlyphFontOptions options;
  options.pixelSize = face.pixelSize;
  options.characters = face.characters;
  textdata::GeneratedFont font;
  std::string error;
  if (!textdata::generateGlyphFont(options, font, &error))
    return fail("font %s: %s", resourceName(face.descriptor), error.c_str());
  textdata::Bytes bytes;
  if (!font.descriptor(bytes, &error)) return fail("font %s: %s", resourceName(face.descriptor), error.c_str());
  if (!bundle.writeResource(face.descriptor, bytes)) return false;
  if (face.capitals >= 0) {
    if (!textdata::writeFontDescriptor(capitalsOf(font.description), bytes, &error))
      return fail("font %s: %s", resourceName(face.capitals), error.c_str());
    if (!bundle.writeResource(face.capitals, bytes)) return false;
  }
  for (const auto& [resource, colour] : face.images) {
    textdata::Bytes png;
    if (!font.png(colour, png)) return fail("font image %s does not encode", resourceName(resource));
    if (!bundle.writeResource(resource, png)) return false;
  }
  return true;
}

}  // namespace

bool writeText(const Bundle& bundle) {
  textdata::FileSet files;
  std::string error;
  if (!textdata::writeTextBank(demoBank(), files, &error)) return fail("text bank: %s", error.c_str());
  for (const auto& [name, bytes] : files)
    if (!bundle.write(name, bytes)) return false;

  constexpr uint32_t kGrey = 0xB4B4B4, kWhite = 0xFFFFFF, kOrange = 0xFF9A1E, kBlueGrey = 0x8FA3BF;
  const std::u16string latin = textdata::latinCharacters();
  const FontFace faces[] = {
      {530, 531, 11, latin, {{532, kGrey}, {534, kWhite}, {533, kOrange}}},
      {529, -1, 16, ascii(), {{528, kWhite}}},
      {536, -1, 24, u"0123456789 ", {{535, kWhite}}},
      {523, 524, 14, latin, {{527, kOrange}, {526, kGrey}, {525, kBlueGrey}}},
      {520, -1, 19, ascii(), {{521, kBlueGrey}, {522, kWhite}}},
  };
  for (const FontFace& face : faces)
    if (!writeFont(bundle, face)) return false;
  return true;
}

}  // namespace demodata
