// Packed games that buy from the local store, played by the real runner beside a Python
// purchase server and content host: purchases that succeed, fail, are cancelled, restored
// and consumed, content that arrives or is refused, what a second run finds, a catalogue
// from the purchase server, a store that cannot be reached, and a runner with no store.
// Each game is packed as bytecode and as source.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game_packings.h"
#include "peer.h"
#include "support/game_run.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using nettest::kPackings;
using nettest::Packing;
using nettest::PackingName;
using nettest::ReadText;
using nettest::WriteText;

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Every file and folder under the root whose name is one of these.
Lines Found(const std::string& root, const std::vector<std::string>& names)
{
    Lines found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error))
        for (const std::string& name : names)
            if (it->path().filename() == name) found.push_back(it->path().string());
    return found;
}

// The store's products: what each costs, and what happens when it is bought. The products
// whose content never arrives are consumable, so a restore brings back only the level pack
// and the bonus the buyer owned before.
const char* kCatalogue = R"({
  "products": [
    { "id": "gold", "title": "Gold", "description": "100 gold", "price": "$0.99", "consumable": true },
    { "id": "level", "title": "Level pack", "description": "Twenty more levels", "price": "$2.99" },
    { "id": "gem", "title": "Gem", "description": "A gem", "outcome": "cancel" },
    { "id": "sword", "title": "Sword", "description": "A sword", "outcome": "fail",
      "error": "The card was declined", "error_code": 5 },
    { "id": "broken", "consumable": true },
    { "id": "hostile", "consumable": true },
    { "id": "offline", "consumable": true },
    { "id": "escape", "consumable": true },
    { "id": "garbage", "consumable": true },
    { "id": "bonus", "title": "Bonus", "description": "For early buyers" },
    { "id": "evil", "consumable": true }
  ],
  "owned": [ "bonus" ]
})";

class StoreGame : public testing::TestWithParam<Packing> {
protected:
    void SetUp() override
    {
        m_Game = m_Folder.Path() + "/game/store.ios";
        fs::create_directories(m_Folder.Path() + "/game");
        ASSERT_EQ(gamerun::Pack(gamerun::GameProject("store"), m_Game, GetParam().extra), "");
        m_Port = nettest::FreePort();
        m_Server = std::make_unique<nettest::Peer>(nettest::PeerScript("store_server.py"),
                                                   Lines{std::to_string(m_Port), Evil()});
        ASSERT_TRUE(nettest::WaitForListener(m_Port, 20)) << m_Server->Output();
        // A person's own defaults, which the purchase records must leave as they were.
        WriteText(Config() + "/runner/defaults.ini", "; my settings\n[Download]\nHost=example.org\n");
    }

    std::string Config() const { return m_Folder.Path() + "/config"; }
    std::string Save() const { return m_Folder.Path() + "/data/store"; }
    std::string Evil() const { return m_Folder.Path() + "/evil"; }

    // The catalogue named in options.ini beside the game, with the Mac section's lines.
    void UseCatalogueFromOptions(const std::string& macLines = "")
    {
        WriteText(m_Folder.Path() + "/game/store.json", kCatalogue);
        WriteText(m_Folder.Path() + "/game/options.ini", "[Mac]\n" + macLines + "[Store]\nCatalogue=store.json\n");
    }

    // Plays the scenario, which ends the game by itself.
    gamerun::Run Play(const std::string& scenario)
    {
        gamerun::RunOptions options;
        options.environment = {"STORE_SCENARIO=" + scenario, "STORE_PORT=" + std::to_string(m_Port),
                               "CLOSED_PORT=" + std::to_string(nettest::FreePort()),
                               "XDG_DATA_HOME=" + m_Folder.Path() + "/data", "XDG_CONFIG_HOME=" + Config()};
        options.arguments = {"-noerrors"};
        options.timeoutSeconds = 90;
        gamerun::Run run = gamerun::Play(m_Game, options);
        EXPECT_FALSE(run.timedOut) << scenario;
        EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
        return run;
    }

    gamerun::TempFolder m_Folder;
    std::string m_Game;
    int m_Port = 0;
    std::unique_ptr<nettest::Peer> m_Server;
};

const std::string kEleven = "gold=Available level=Available gem=Available sword=Available broken=Available "
                            "hostile=Available offline=Available escape=Available garbage=Available "
                            "bonus=Available ghost=Unavailable";

// The status of each product after each phase of the first run.
std::string Statuses(const std::string& gold, const std::string& level, const std::string& failed,
                     const std::string& bonus)
{
    return "gold=" + gold + " level=" + level + " gem=Available sword=Available " + failed + " bonus=" + bonus +
           " ghost=Unavailable";
}

TEST_P(StoreGame, PurchasesFailuresRestoreAndConsumptionGiveTheirEventsAndPersist)
{
    UseCatalogueFromOptions();
    const gamerun::Run run = Play("shop");
    const std::string none = "broken=Available hostile=Available offline=Available escape=Available garbage=Available";
    const std::string undelivered =
        "broken=Downloading hostile=Downloading offline=Downloading escape=Downloading garbage=Downloading";
    const std::string files = "3: levels/pack1/readme.txt levels/pack1/maps/map1.txt levels/pack1/maps/map2.txt";
    const Lines expected = {
        "before status -1 queue -1 store Not Enabled files -1",
        // Loading, then available; then each product's position as its state is set.
        "activated events -1 -1 0 1 2 3 4 5 6 7 8 9 snapshot Available " + kEleven,
        "acquire gold by position 1",
        // Processing the order, the product purchased, the store available again.
        "gold 11 events -1 0 -1 snapshot Available " + Statuses("Purchased", "Available", none, "Available"),
        "acquire level 1",
        // The content downloads (2) and arrives (0) after the last download ended.
        "level 11 " + files + " [level pack one] [map two] zip 0 events -1 1 -1 1 snapshot Available " +
            Statuses("Purchased", "Purchased", none, "Available"),
        "gem Available 00 events -1 -1 snapshot Available " + Statuses("Purchased", "Purchased", none, "Available"),
        "sword Available 00 events -1 -1 snapshot Available " + Statuses("Purchased", "Purchased", none, "Available"),
        // Bought, but the content never arrived: not delivered.
        "broken 10 none zip 0 events -1 4 -1 snapshot Available " +
            Statuses("Purchased", "Purchased",
                     "broken=Downloading hostile=Available offline=Available escape=Available garbage=Available",
                     "Available"),
        "hostile 10 none zip 0 events -1 5 -1 snapshot Available " +
            Statuses("Purchased", "Purchased",
                     "broken=Downloading hostile=Downloading offline=Available escape=Available garbage=Available",
                     "Available"),
        "offline 10 none zip 0 events -1 6 -1 snapshot Available " +
            Statuses("Purchased", "Purchased",
                     "broken=Downloading hostile=Downloading offline=Downloading escape=Available garbage=Available",
                     "Available"),
        "escape 10 none zip 0 events -1 7 -1 snapshot Available " +
            Statuses("Purchased", "Purchased",
                     "broken=Downloading hostile=Downloading offline=Downloading escape=Downloading "
                     "garbage=Available",
                     "Available"),
        "garbage 10 none zip 0 events -1 8 -1 snapshot Available " +
            Statuses("Purchased", "Purchased", undelivered, "Available"),
        "consume 1 never bought 1",
        "consumed 00 events 0 snapshot Available " + Statuses("Available", "Purchased", undelivered, "Available"),
        // The bonus owned before and the level pack bought since come back; the pack's
        // content downloads again and replaces its list.
        "restored 11 " + files + " events -1 9 -1 1 -1 1 snapshot Available " +
            Statuses("Available", "Purchased", undelivered, "Purchased"),
        "details 1 0 level/Level pack/Twenty more levels/$2.99/Purchased",
        "details LEVEL level/Level pack/Twenty more levels/$2.99/Purchased",
        "details outside size 0",
        "files level 0 3",
        "files 0 3 levels/pack1/readme.txt",
        "files outside 0",
        "status GOLD [Available] ghost [Unavailable] nothing [] position 1 [Purchased]",
        "acquire beyond 0 consume beyond 0",
        "events queue size 0",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;

    // Only a failure that is no cancellation shows the alert (printed, with nobody there).
    EXPECT_EQ(Count(run.output, "Purchase Failed"), 1u) << run.output;
    EXPECT_NE(run.output.find("Purchase Failed: Error: The card was declined"), std::string::npos);
    EXPECT_NE(run.output.find("Transaction failed: The card was declined, error code 5"), std::string::npos);
    // Each undelivered product says why.
    for (const char* why : {"with error HTTP status 404",
                            "with error the archive names an entry outside its folder: "
                            "../../escaped.txt",
                            "with error the content folder \"../outside\" lies outside the save area",
                            "with error the download is not a zip archive"})
        EXPECT_NE(run.output.find(std::string("Failed to download purchased content ") + why), std::string::npos)
            << why;
    EXPECT_EQ(Count(run.output, "Failed to download purchased content with error"), 5u) << run.output;
    EXPECT_NE(run.output.find("The product requested for consumption has not previously been registered purchased"),
              std::string::npos);
    EXPECT_NE(run.output.find("Purchase controller is not in a valid state to be (re)loaded"), std::string::npos);
    EXPECT_NE(run.output.find("Invalid product id: ghost"), std::string::npos);

    // The content list holds the pack's three files once; nothing of the refused archives
    // landed anywhere, and no download is left behind.
    EXPECT_EQ(ReadText(Save() + "/purchased_content.json"),
              R"({"level":["levels/pack1/readme.txt","levels/pack1/maps/map1.txt","levels/pack1/maps/map2.txt"]})");
    EXPECT_EQ(Found(m_Folder.Path(), {"escaped.txt", "ok.txt", "outside", "download.zip", ".store-expanding"}),
              Lines{});
    for (const auto& entry : fs::directory_iterator(Save()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();

    // The purchase records sit in the user defaults beside what the person had there.
    const std::string defaults = ReadText(Config() + "/runner/defaults.ini");
    EXPECT_EQ(defaults.rfind("; my settings\n[Download]\nHost=example.org\n", 0), 0u) << defaults;
    EXPECT_NE(defaults.find("[Purchases store]\n"), std::string::npos) << defaults;
    EXPECT_NE(defaults.find("level.purchased=1\n"), std::string::npos) << defaults;
    EXPECT_EQ(defaults.find("gold.purchased"), std::string::npos) << defaults;

    // A second run finds the flags: the level pack purchased and downloaded, the consumed
    // gold available, the undelivered products still waiting for their content.
    const gamerun::Run again = Play("again");
    const Lines second = {
        "before status -1 queue -1 store Not Enabled files -1",
        "activated events -1 -1 0 1 2 3 4 5 6 7 8 9 snapshot Available " +
            Statuses("Available", "Purchased", undelivered, "Purchased"),
        "again gold 0 level 11 " + files + " [level pack one]",
    };
    EXPECT_EQ(again.GameLog(), second) << again.output;
}

TEST_P(StoreGame, WithoutAStoreEveryEntryPointAnswersItsDefault)
{
    const gamerun::Run run = Play("none");
    const Lines expected = {
        "before status -1 queue -1 store Loading files -1",
        "snapshot Loading (no products)",
        // A product id given as text counts as found; a position in the empty list does not.
        "acquire gold 1 position 0 0",
        "consume gold 1 position 0 0",
        "flags 0 0",
        "files 0",
        "queue -1 store Loading product []",
        "details 0 size 0 files 0 0",
        "events 0",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output;
    EXPECT_NE(run.output.find("No store is configured: in-app purchases are not available"), std::string::npos);
    EXPECT_FALSE(fs::exists(Save() + "/purchased_content.json"));
}

TEST_P(StoreGame, ACatalogueFromThePurchaseServerDeliversIntoTheSaveAreaOnly)
{
    // The address keeps its '-'; the quote after it is dropped.
    UseCatalogueFromOptions("IAPServerURL=http://127.0.0.1:" + std::to_string(m_Port) + "/shop-api\"\n");
    const gamerun::Run run = Play("server");
    const Lines expected = {
        "before status -1 queue -1 store Not Enabled files -1",
        "server catalogue events -1 -1 0 1 2 snapshot Available level=Available gold=Available evil=Available",
        "server level 3: server/pack/readme.txt server/pack/maps/map1.txt server/pack/maps/map2.txt level pack one "
        "events -1 0 -1 0 snapshot Available level=Purchased gold=Available evil=Available",
        "server evil 10 events -1 2 -1 snapshot Available level=Purchased gold=Available evil=Downloading",
    };
    EXPECT_EQ(run.GameLog(), expected) << run.output << m_Server->Output();
    m_Server->Stop();
    // The product identifier cannot add parameters of its own to the catalogue's query.
    EXPECT_NE(m_Server->Output().find("GET /shop-api/products/purchases?product=com.example.game%26x%3D1 200"),
              std::string::npos)
        << m_Server->Output();
    EXPECT_FALSE(fs::exists(Evil()));
    EXPECT_NE(run.output.find("the content folder \"" + Evil() + "\" lies outside the save area"), std::string::npos);
}

TEST_P(StoreGame, AStoreThatCannotBeReachedIsNotAvailable)
{
    // Named in the user defaults this time, relative to their folder.
    WriteText(Config() + "/runner/offline.json", R"({ "network": false, "products": [ { "id": "gold" } ] })");
    WriteText(Config() + "/runner/defaults.ini", "[Store]\nCatalogue=offline.json\n");
    const gamerun::Run run = Play("offline");
    EXPECT_EQ(run.GameLog(), (Lines{"before status -1 queue -1 store Not Enabled files -1",
                                    "offline events -1 -1 events 1 snapshot Not Available (no products)"}))
        << run.output;
    EXPECT_NE(run.output.find("Internet connectivity is not available for purchasing!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Packings, StoreGame, testing::ValuesIn(kPackings), PackingName);

}  // namespace
