// The HUD of the real levels drawn offscreen: the coin counter after a pick-up,
// the nest panel open with its four rows, disabled and enabled buy buttons, and
// the win panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/loader/SceneLoader.h"
#include "engine/platform/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/Format.h"
#include "engine/ui/Graphic.h"
#include "game/GameTypes.h"
#include "game/core/Gameplay.h"
#include "game/trade/Coin.h"
#include "game/ui/UIController.h"
#include "tests/engine/platform/GlFixture.h"
#include "tests/support/GameLevel.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Draws real levels into the test window and compares pixels. Each test calls load() itself
// because the level differs; g and ui are null until then.
class HudRender : public GlTest {
protected:
    void load(int level) {
        support::registerAllTypes(registry_);
        // The level is laid out at the window's own size, so rectangles from screenRect() address
        // pixels of the rendered image directly.
        const eng::Viewport vp = window().viewport();
        support::GameLevelOptions o;
        o.width = vp.width;
        o.height = vp.height;
        // The small test window stands for a phone 360 dp tall.
        o.pixelsPerDp = float(vp.height) / 360.0f;
        support::loadGameLevel(engine_, registry_, level, o);
        seconds(0.5f);
        g = game::Gameplay::i;
        ui = engine_.scene()->find("HUD")->get<game::UIController>();
    }
    eng::FrameImage render() { return renderToImage(*engine_.scene()); }
    void seconds(float s) { engine_.runFrames(int(s / kDt + 0.5f), kDt); }
    // Summed colour difference of two frames over a rectangle.
    static long difference(const eng::FrameImage& a, const eng::FrameImage& b, const eng::Rect& r) {
        // A pixel adds at most 3 * 255 = 765, and alpha is ignored. Callers scale their threshold
        // by the rectangle's area or, for the counter, use a fixed sum.
        long sum = 0;
        for (int y = int(r.min.y); y < int(r.max().y); ++y)
            for (int x = int(r.min.x); x < int(r.max().x); ++x) {
                // Parts of the rectangle off the image are skipped. Only a's size is tested, so
                // both frames must have the same size.
                if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
                const uint8_t* p = a.at(x, y);
                const uint8_t* q = b.at(x, y);
                sum += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            }
        return sum;
    }
    // The component's object must carry an Image, since the result of get() is used unchecked.
    static eng::Rect rectOf(eng::Component& c) {
        return c.object().get<eng::Image>()->screenRect();
    }
    // A point on a buy button away from its icon and its price.
    static const uint8_t* buttonPixel(const eng::FrameImage& img, eng::Button& b) {
        const eng::Rect r = rectOf(b);
        // The point lies 6% in from the right edge at mid height: a button 100 wide ending at x =
        // 200 is sampled at 194.
        return img.at(int(r.max().x - r.size.x * 0.06f), int(r.center().y));
    }

    eng::ComponentRegistry registry_;
    eng::Engine engine_;
    game::Gameplay* g = nullptr;
    game::UIController* ui = nullptr;
};

TEST_F(HudRender, TheCoinCounterReadsTheTotalAfterAPickUp) {
    load(1);
    const eng::Rect counter =
        engine_.scene()->find("HUD/CoinCounter")->get<eng::Image>()->screenRect();
    const eng::FrameImage before = render();
    EXPECT_EQ(ui->txtCoins->text, "0");
    eng::Object* coin = engine_.scene()->find("Coin0");
    ASSERT_NE(coin, nullptr);
    // Copied before the pick-up, so that later checks need nothing from the coin.
    const float value = coin->get<game::Coin>()->value;
    ASSERT_GT(value, 0.0f);
    // Coins hover 0.7 above the ground they stand on.
    engine_.scene()->findWithTag("Player")->setPosition(coin->position() - eng::Vec3(0, 0.65f, 0));
    // Covers both the pick-up and the count-up after it, so the text can be compared with the full
    // value.
    seconds(2.5f);
    EXPECT_EQ(g->coins, value);
    EXPECT_EQ(ui->txtCoins->text, eng::formatN0(value));
    const eng::FrameImage after = render();
    EXPECT_GT(difference(before, after, counter), 2000);  // the digits were redrawn
    eng::writePng(after, testing::TempDir() + "hud_coins.png");
}

TEST_F(HudRender, TheOpenNestPanelShowsFourRowsWithPricesAndGreysWhatCannotBeBought) {
    load(2);
    const eng::FrameImage closed = render();
    g->OnNestShowSuccess(true);
    seconds(0.7f);
    const eng::FrameImage open = render();
    const eng::Rect panel = ui->nestPanel->get<eng::Image>()->screenRect();
    ASSERT_GT(panel.size.y, 150.0f);
    EXPECT_LE(panel.size.x, float(open.width));
    // The limit is an average of 20 a pixel over the three channels together: a 300 by 200 panel
    // needs more than 1,200,000.
    EXPECT_GT(difference(closed, open, panel), long(panel.size.x * panel.size.y) * 20);
    EXPECT_EQ(ui->title->text, "LEVEL 1");
    // Level 2 starts with 10 coins, enough for each row's first step.
    const std::string prices = ui->txtLevel->text + " " + ui->txtSpeed->text + " " +
                               ui->txtPower->text + " " + ui->txtTraps->text;
    // The expected texts come from the loaded tables, so changed prices in the level do not break
    // this comparison as long as 10 coins still cover them.
    EXPECT_EQ(prices, std::to_string(g->priceLvl[0]) + " " + std::to_string(g->priceSpeed[0]) +
                          " " + std::to_string(g->pricePower[0]) + " " +
                          std::to_string(g->priceTraps[0]));
    ASSERT_EQ(g->coins, 10.0f);
    ASSERT_LE(g->priceTraps[0], 10);
    eng::Button* buttons[] = {ui->btnLevel.get(), ui->btnSpeed.get(), ui->btnPower.get(),
                              ui->btnTraps.get()};
    for (eng::Button* b : buttons) {
        ASSERT_NE(b, nullptr);
        const eng::Rect r = rectOf(*b);
        EXPECT_TRUE(b->interactable);
        EXPECT_GE(r.min.x, panel.min.x);  // inside the panel, one below the other
        EXPECT_LE(r.max().x, panel.max().x);
        const uint8_t* p = buttonPixel(open, *b);
        // Green has to lead red by more than 40, so a red of 60 needs a green above 100.
        EXPECT_GT(p[1], p[0] + 40) << "enabled buttons are green";
    }
    // y grows upwards, so the level row's lower edge lies above the upper edge of the traps row.
    EXPECT_GT(rectOf(*buttons[0]).min.y, rectOf(*buttons[3]).max().y);

    // A buy spends: the speed price of the 10 coins; what the rest cannot pay greys out.
    const int32_t speedPrice = g->priceSpeed[0];
    ui->btnSpeed->click();
    seconds(0.1f);
    const eng::FrameImage bought = render();
    EXPECT_EQ(g->coins, 10.0f - float(speedPrice));
    EXPECT_EQ(g->idSpeed, 1);
    EXPECT_EQ(ui->txtSpeed->text, std::to_string(g->priceSpeed[1]));
    // These guard the level data: if speed cost 6, 4 coins would remain, and each of the other
    // first prices must be above 4 for its button to turn grey. The speed button depends on its
    // second price instead.
    ASSERT_GT(g->priceLvl[0], 10 - speedPrice);
    ASSERT_GT(g->pricePower[0], 10 - speedPrice);
    ASSERT_GT(g->priceTraps[0], 10 - speedPrice);
    for (eng::Button* b : buttons) {
        EXPECT_FALSE(b->interactable);
        const uint8_t* was = buttonPixel(open, *b);
        const uint8_t* now = buttonPixel(bought, *b);
        EXPECT_GT(std::abs(was[1] - now[1]) + std::abs(was[0] - now[0]), 60)
            << "a disabled button is drawn differently";
        // Red and green must end close together, the opposite of the lead over 40 asked of an
        // enabled button.
        EXPECT_LT(std::abs(now[1] - now[0]), 40) << "and greyed";
    }
    eng::writePng(open, testing::TempDir() + "hud_nest.png");
}

TEST_F(HudRender, TheWinPanelAppearsAfterTheWin) {
    load(1);
    const eng::FrameImage before = render();
    EXPECT_FALSE(ui->winPanel->activeSelf());
    g->OnWinSuccess();
    seconds(0.1f);
    const eng::FrameImage won = render();
    const eng::Rect card =
        engine_.scene()->find("HUD/WinPanel/Card")->get<eng::Image>()->screenRect();
    EXPECT_GT(difference(before, won, card), long(card.size.x * card.size.y) * 20);
    const eng::Rect next = rectOf(*ui->next);
    // Six pixels inside the left edge at mid height, tested for the same green lead as the enabled
    // buy buttons.
    const uint8_t* p = won.at(int(next.min.x + 6), int(next.center().y));
    EXPECT_GT(p[1], p[0] + 40) << "the next button";
    eng::writePng(won, testing::TempDir() + "hud_win.png");
}

}  // namespace
