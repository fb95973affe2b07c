// The HUD: the coin counter's count-up, the nest panel's refresh rules and tweens,
// game over and win, and the purchases of the level switch.
#include <gtest/gtest.h>

#include "tests/game/ui/HudWorld.h"

namespace {

using hudtest::HudWorld;

// A gain changes Gameplay's total at once, while the text and the controller's own coins follow
// over later frames. The checks at 0.25 s and 0.55 s bracket the end of the count-up without
// fixing its exact length.
TEST(UIController, CoinGainsCountUpFromTheDisplayedTotal) {
    HudWorld w;
    EXPECT_EQ(w.coinText(), "0");
    w.g->OnModifyCoinSuccess(10);
    EXPECT_EQ(w.g->coins, 10.0f);
    w.seconds(0.25f);
    const int mid = std::stoi(w.coinText());
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 10);
    EXPECT_EQ(w.ui->coins, 0.0f);  // the copy rises only when the count-up ends
    w.seconds(0.3f);
    EXPECT_EQ(w.coinText(), "10");
    EXPECT_EQ(w.ui->coins, 10.0f);

    w.g->OnModifyCoinSuccess(5);
    // Two frames are enough to see where the second count starts: a value below 10 would mean it
    // began under the displayed total.
    w.frame();
    w.frame();
    EXPECT_GE(std::stoi(w.coinText()), 10);
    w.seconds(0.6f);
    EXPECT_EQ(w.coinText(), "15");

    // Large totals read with thousands separators.
    w.g->OnModifyCoinSuccess(12340);
    // 15 + 12340 = 12355. The text is compared as a string because std::stoi would stop at the
    // comma and return 12.
    w.seconds(0.6f);
    EXPECT_EQ(w.coinText(), "12,355");
}

TEST(UIController, AGainDuringACountUpCountsOnToTheWholeTotal) {
    HudWorld w;
    w.g->OnModifyCoinSuccess(10);
    w.seconds(0.2f);
    const int shown = std::stoi(w.coinText());
    w.g->OnModifyCoinSuccess(5);
    w.frame();
    w.frame();
    EXPECT_GE(std::stoi(w.coinText()), shown);  // never jumps back
    // After this, about 0.63 s have passed since the first gain but only 0.43 s since the second,
    // so one count-up is over and the other is not.
    w.seconds(0.4f);
    EXPECT_EQ(w.ui->coins, 10.0f);  // the first count-up has ended, the second runs
    w.seconds(0.3f);
    EXPECT_EQ(w.ui->coins, 15.0f);
    EXPECT_EQ(w.coinText(), "15");
}

TEST(UIController, ButtonsAreEnabledExactlyWhenTheCoinsReachThePrice) {
    struct Case {
        float coins;
        bool level, speed, power;  // prices 3, 10, 5
    };
    // 3 and 10 hit a price exactly, so the comparison must include equality; 9.5 pays for level
    // and power but falls short of speed's 10.
    const Case cases[] = {{0, false, false, false},
                          {3, true, false, false},
                          {9.5f, true, false, true},
                          {10, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        HudWorld w;
        w.g->coins = c.coins;
        w.ui->UpdateNest();
        EXPECT_EQ(w.buy(0).interactable, c.level);
        EXPECT_EQ(w.buy(1).interactable, c.speed);
        EXPECT_EQ(w.buy(2).interactable, c.power);
        EXPECT_FALSE(w.buy(3).interactable);  // an empty table
    }
}

TEST(UIController, RowsShowPricesLevelsAndTheEndOfTheirTables) {
    HudWorld w;
    // Each bar's maximum is the length of its price table: two, two, one and zero entries.
    EXPECT_EQ(w.bar(0).maxValue, 2.0f);
    EXPECT_EQ(w.bar(1).maxValue, 2.0f);
    EXPECT_EQ(w.bar(2).maxValue, 1.0f);
    EXPECT_EQ(w.bar(3).maxValue, 0.0f);
    w.ui->UpdateNest();
    EXPECT_EQ(w.ui->title->text, "LEVEL 1");
    EXPECT_EQ(w.price(0).text, "3");
    EXPECT_EQ(w.price(1).text, "10");
    EXPECT_EQ(w.price(2).text, "5");
    EXPECT_EQ(w.price(3).text, "FULL");  // a table of length 0

    w.g->coins = 100;
    // The ids index the next price and count the steps already taken: idLvl 1 picks 6 from [3, 6],
    // fills the bar to 1 and titles the panel LEVEL 2.
    w.g->idLvl = 1;
    w.g->idSpeed = 1;
    w.ui->UpdateNest();
    EXPECT_EQ(w.ui->title->text, "LEVEL 2");
    EXPECT_EQ(w.price(0).text, "6");
    EXPECT_EQ(w.price(1).text, "20");
    EXPECT_EQ(w.bar(0).value, 1.0f);

    // The end of the level table: MAX and FULL; the other rows keep their own state.
    w.g->idLvl = 2;
    // idLvl now equals the table's length, so there is no next price to read, and having 100 coins
    // does not help.
    w.ui->UpdateNest();
    EXPECT_EQ(w.ui->title->text, "MAX");
    EXPECT_EQ(w.price(0).text, "FULL");
    EXPECT_FALSE(w.buy(0).interactable);
    EXPECT_EQ(w.price(1).text, "20");
    EXPECT_TRUE(w.buy(1).interactable);
    EXPECT_EQ(w.bar(0).value, 2.0f);
}

TEST(UIController, ThePanelOpensAndClosesWithItsTweensAndRefreshesFirst) {
    HudWorld w;
    EXPECT_EQ(w.panelScale(), 0.0f);
    w.g->coins = 4;  // changed since the last refresh
    w.g->OnNestShowSuccess(true);
    EXPECT_TRUE(w.ui->nestPanel->activeSelf());
    // No frame has run since the event, so the refresh must happen inside the call; 4 coins cover
    // the level price of 3.
    EXPECT_TRUE(w.buy(0).interactable);  // refreshed before it opens
    w.seconds(0.25f);
    EXPECT_GT(w.panelScale(), 0.5f);
    w.seconds(0.3f);
    EXPECT_EQ(w.panelScale(), 1.0f);

    // The close button: ease-in back first dips above 1, then shrinks to 0 and hides.
    w.ui->nestClose->click();
    w.seconds(0.1f);
    EXPECT_GT(w.panelScale(), 1.0f);
    w.seconds(0.45f);
    EXPECT_EQ(w.panelScale(), 0.0f);
    EXPECT_FALSE(w.ui->nestPanel->activeSelf());
}

TEST(UIController, OpeningWhileClosingLeavesThePanelOpen) {
    HudWorld w;
    w.g->OnNestShowSuccess(true);
    w.seconds(0.6f);
    w.g->OnNestShowSuccess(false);
    w.seconds(0.2f);
    w.g->OnNestShowSuccess(true);
    // One second outlasts the close that was cut short, so a leftover completion of it would have
    // hidden the panel by now.
    w.seconds(1.0f);
    EXPECT_TRUE(w.ui->nestPanel->activeSelf());
    EXPECT_EQ(w.panelScale(), 1.0f);
}

TEST(UIController, GameOverHidesThePlayControlsAndClosesAnOpenPanel) {
    HudWorld w;
    w.g->OnNestShowSuccess(true);
    w.seconds(0.6f);
    w.g->OnGameOverSuccess();
    EXPECT_FALSE(w.obj("Canvas/Joystick").activeSelf());
    EXPECT_FALSE(w.ui->dataPanel->activeSelf());
    w.seconds(0.1f);
    EXPECT_GT(w.panelScale(), 1.0f);  // the ease-in back close
    w.seconds(0.5f);
    EXPECT_FALSE(w.ui->nestPanel->activeSelf());
}

TEST(UIController, TheWinShowsTheWinPanelWhoseButtonLoadsTheOtherLevel) {
    HudWorld w;
    EXPECT_FALSE(w.ui->winPanel->activeSelf());
    w.g->OnWinSuccess();
    EXPECT_TRUE(w.ui->winPanel->activeSelf());
    int loaded = -1;
    // This factory records the index it is asked for and returns an empty scene, so no level file
    // is read. After the frame only loaded is checked, because g and ui point into the scene that
    // was left.
    w.engine.setSceneFactory([&](eng::Engine& e, int index) {
        loaded = index;
        return std::make_unique<eng::Scene>(e, index, "next");
    });
    w.ui->next->click();
    w.frame();
    EXPECT_EQ(loaded, 2);  // from scene 1
}

TEST(UIController, BuyButtonsFollowTheLevelSwitch) {
    struct Case {
        const char* what;
        bool spends;
        int id;
        float coinsAfter;
        int levelAfter;  // of the row bought (idLvl stays with the nest)
        bool raised;     // OnUpgrade(id) raised
    };
    // With 12 coins, speed leaves 12 - 10 = 2, power 12 - 5 = 7 and level 12 - 3 = 9. With
    // buySpends off the event alone is raised, and coins and level stay.
    const Case cases[] = {
        {"off: only the event, as designed", false, 1, 12, 0, true},
        {"on: speed spends its price and rises", true, 1, 2, 1, true},
        {"on: power", true, 2, 7, 1, true},
        {"on: the level row spends and counts one arrival", true, 0, 9, 0, true},
        {"on: a full row buys nothing", true, 3, 12, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HudWorld w(R"("priceLvl": [3, 6], "priceSpeed": [10, 20], "pricePower": [5],
                      "priceTraps": [], "coins": 12)",
                   c.spends);
        // The refresh sets the buttons from the 12 coins first, since a click on a disabled button
        // does nothing.
        w.ui->UpdateNest();
        w.buy(c.id).click();
        EXPECT_EQ(w.g->coins, c.coinsAfter);
        const int32_t levels[4] = {w.g->idLvl, w.g->idSpeed, w.g->idPower, w.g->idTraps};
        EXPECT_EQ(levels[c.id], c.levelAfter);
        EXPECT_EQ(w.upgrades[c.id], c.raised ? 1 : 0);
        w.seconds(0.6f);
        EXPECT_EQ(w.coinText(), std::to_string(int(c.coinsAfter)));  // counted down
    }
}

TEST(UIController, SpendingRefreshesTheRowAndStopsAtThePrice) {
    HudWorld w(R"("priceLvl": [3], "priceSpeed": [4, 5, 6], "pricePower": [], "priceTraps": [],
                  "coins": 9)",
               true);
    w.ui->UpdateNest();
    w.buy(1).click();  // 9 - 4 = 5, next price 5
    EXPECT_EQ(w.price(1).text, "5");
    EXPECT_TRUE(w.buy(1).interactable);
    EXPECT_EQ(w.bar(1).value, 1.0f);
    w.buy(1).click();  // 5 - 5 = 0, next price 6
    EXPECT_EQ(w.g->coins, 0.0f);
    EXPECT_FALSE(w.buy(1).interactable);
    w.buy(1).click();  // disabled: nothing happens
    EXPECT_EQ(w.g->idSpeed, 2);
    EXPECT_EQ(w.upgrades[1], 2);
    // A direct buy the coins cannot pay is refused too.
    w.ui->Buy(1);
    // Buy() checks the price itself and does not rely on the button being disabled.
    EXPECT_EQ(w.g->idSpeed, 2);
    EXPECT_EQ(w.g->coins, 0.0f);
}

TEST(UIController, TheNestButtonOpensThePanel) {
    HudWorld w;
    // Clicks the real button, where the other tests raise OnNestShowSuccess themselves, so its
    // wiring to the panel is covered too.
    w.obj("HUD/DataPanel/NestButton").get<eng::Button>()->click();
    w.seconds(0.6f);
    EXPECT_EQ(w.panelScale(), 1.0f);
}

}  // namespace
