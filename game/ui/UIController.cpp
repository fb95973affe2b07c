/*
 * Connects the game's events and the player's clicks to the texts, bars and panels of the display.
 * The first frame subscribes to Gameplay, copies its coin total and wires the buttons; from then
 * on coin events start count-ups, and a click on a buy button runs Buy, then UpdateNest. Levels,
 * prices and coins are read from Gameplay at each refresh, while the coin counter keeps its own
 * total, which catches up as the count-ups end.
 */
#include "game/ui/UIController.h"

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Format.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "game/core/Gameplay.h"

namespace game {

void UIController::describe(eng::TypeBuilder<UIController>& b) {
    b.caption("Objects")
        .field("nestPanel", &UIController::nestPanel)
        .field("joystickPanel", &UIController::joystickPanel)
        .field("dataPanel", &UIController::dataPanel)
        .field("winPanel", &UIController::winPanel);
    b.caption("Texts")
        .field("txtCoins", &UIController::txtCoins)
        .field("txtLevel", &UIController::txtLevel)
        .field("txtSpeed", &UIController::txtSpeed)
        .field("txtPower", &UIController::txtPower)
        .field("txtTraps", &UIController::txtTraps)
        .field("title", &UIController::title);
    b.caption("Buttons")
        .field("btnLevel", &UIController::btnLevel)
        .field("btnSpeed", &UIController::btnSpeed)
        .field("btnPower", &UIController::btnPower)
        .field("btnTraps", &UIController::btnTraps)
        .field("nestClose", &UIController::nestClose)
        .field("next", &UIController::next);
    b.caption("Sliders")
        .field("sliLvl", &UIController::sliLvl)
        .field("sliSpeed", &UIController::sliSpeed)
        .field("sliPower", &UIController::sliPower)
        .field("sliTraps", &UIController::sliTraps);
    b.caption("Purchases").field("buySpends", &UIController::buySpends);
    b.op("UpdateCoin", &UIController::UpdateCoin)
        .op("ShowNest", &UIController::ShowNest)
        .op("OnGameOver", &UIController::OnGameOver)
        .op("UpdateNest", &UIController::UpdateNest)
        .op("Buy", &UIController::Buy);
}
WS_COMPONENT_IMPL(UIController)

namespace {

// Points into Gameplay instead of copying, so that Spend can raise the level in place. Made for
// one call and not kept.
struct Row {
    int32_t* level;
    const std::vector<int32_t>* prices;
};

// Any id other than 0, 1 or 2 gives the traps row, so callers check the range first, as Buy does.
Row rowOf(Gameplay& g, int32_t id) {
    switch (id) {
        case 0:
            return {&g.idLvl, &g.priceLvl};
        case 1:
            return {&g.idSpeed, &g.priceSpeed};
        case 2:
            return {&g.idPower, &g.pricePower};
        default:
            return {&g.idTraps, &g.priceTraps};
    }
}

// A level is the index of the price of the next one. With three prices, levels 0 to 2 can be
// bought and level 3 is full; an empty table is full from the start.
bool inTable(int32_t level, const std::vector<int32_t>& prices) {
    return level >= 0 && size_t(level) < prices.size();
}

// One row's price label and button: the price at the level and a button enabled
// while the coins reach it, or "FULL" and a disabled button past the table's end.
// Returns whether the row is still within its table.
bool refreshRow(const Gameplay& g, int32_t level, const std::vector<int32_t>& prices,
                eng::Text& label, eng::Button& button) {
    if (inTable(level, prices)) {
        const int32_t price = prices[size_t(level)];
        label.setText(std::to_string(price));
        button.interactable = g.coins >= float(price);
        return true;
    }
    label.setText("FULL");
    button.interactable = false;
    return false;
}

}  // namespace

void UIController::onFirstFrame() {
    Gameplay& g = Gameplay::I();
    g.OnModifyCoin.subscribe<&UIController::UpdateCoin>(this);
    g.OnNestShow.subscribe<&UIController::ShowNest>(this);
    g.OnGameOver.subscribe<&UIController::OnGameOver>(this);
    g.OnWin.subscribe<&UIController::ShowWin>(this);

    // The starting total is shown at once, without a count-up. UpdateCoin later builds on both
    // numbers, so they start out equal.
    coins = g.coins;
    shown_ = coins;
    txtCoins->setText(eng::formatN0(coins));

    eng::Ref<UIController> me(this);
    for (int32_t id = 0; id < 4; ++id) {
        eng::Button& b = (id == 0   ? btnLevel
                          : id == 1 ? btnSpeed
                          : id == 2 ? btnPower
                                    : btnTraps)
                             .require();
        // The id is captured by value, because the loop variable changes and is gone by the time
        // of a click.
        b.addListener([me, id] { me->Buy(id); });
    }
    next->addListener([] { Gameplay::I().Next(); });
    nestClose->addListener([me] { me->ShowNest(false); });

    // The maximum is the number of prices, so a bar is full exactly when its row has no price
    // left: with five prices, at level 5.
    sliLvl->setMaxValue(float(g.priceLvl.size()));
    sliSpeed->setMaxValue(float(g.priceSpeed.size()));
    sliPower->setMaxValue(float(g.pricePower.size()));
    sliTraps->setMaxValue(float(g.priceTraps.size()));

    // Starts at zero scale so that the first opening grows from nothing, as later ones do after a
    // close.
    nestPanel->setLocalScale(eng::Vec3(0.0f));
}

void UIController::UpdateCoin(float value) {
    // Each count-up adds its value to the copy when it ends. One that starts while
    // others still run counts on from the number shown to the total they all lead
    // to, and only the newest writes the label, so the label always ends on the total.
    const float from = pending_ != 0 || running_ > 0 ? shown_ : coins;
    pending_ += value;
    ++running_;
    const uint32_t id = ++latest_;
    eng::Ref<UIController> me(this);
    eng::tweens(scene())
        .value(object(), from, coins + pending_, 0.5f,
               [me, id](float v) {
                   UIController* u = me.get();
                   // An older count-up stops writing here but still runs to its end, since its
                   // value reaches the total only in onComplete.
                   if (!u || id != u->latest_) return;
                   u->shown_ = v;
                   u->txtCoins->setText(eng::formatN0(v));
               })
        .onComplete([me, value] {
            if (UIController* u = me.get()) {
                // The value moves from pending_ to coins, so their sum, the total that a new
                // count-up aims for, stays the same whichever tween ends first.
                u->coins += value;
                u->pending_ -= value;
                --u->running_;
            }
        });
}

void UIController::ShowNest(bool show) {
    UpdateNest();
    eng::Object& panel = nestPanel.require();
    auto& tw = eng::tweens(scene());
    // An open while a close is still running (or the other way round) takes over:
    // the earlier tween would otherwise finish last and leave the panel shut.
    tw.cancel(panel);
    if (show) {
        panel.setActive(true);
        tw.scale(panel, eng::Vec3(1.0f), 0.5f).ease(eng::Ease::OutBack);
    } else {
        // The tween outlives this call, so it holds a handle and looks the panel up again at its
        // end. Switching the panel off any earlier would hide the shrinking.
        eng::Ref<eng::Object> p(&panel);
        tw.scale(panel, eng::Vec3(0.0f), 0.5f).ease(eng::Ease::InBack).onComplete([p] {
            if (eng::Object* o = p.get()) o->setActive(false);
        });
    }
}

void UIController::UpdateNest() {
    const Gameplay& g = Gameplay::I();
    sliLvl->setValue(float(g.idLvl));
    sliSpeed->setValue(float(g.idSpeed));
    sliTraps->setValue(float(g.idTraps));
    sliPower->setValue(float(g.idPower));
    title->setText(eng::formatString("LEVEL {0}", g.idLvl + 1));
    // The level row also decides the title: the number written just above is replaced once that
    // row has run out of prices.
    if (!refreshRow(g, g.idLvl, g.priceLvl, *txtLevel, *btnLevel)) title->setText("MAX");
    refreshRow(g, g.idSpeed, g.priceSpeed, *txtSpeed, *btnSpeed);
    refreshRow(g, g.idPower, g.pricePower, *txtPower, *btnPower);
    refreshRow(g, g.idTraps, g.priceTraps, *txtTraps, *btnTraps);
}

void UIController::OnGameOver() {
    joystickPanel->setActive(false);
    dataPanel->setActive(false);
    ShowNest(false);
}

void UIController::ShowWin() {
    winPanel->setActive(true);
}

bool UIController::Spend(int32_t id) {
    Gameplay& g = Gameplay::I();
    const Row row = rowOf(g, id);
    if (!inTable(*row.level, *row.prices)) return false;
    // Read before the level goes up; afterwards the same lookup would give the next price, or run
    // past the table on the last one.
    const int32_t price = (*row.prices)[size_t(*row.level)];
    if (g.coins < float(price)) return false;
    g.OnModifyCoinSuccess(-float(price));
    // The level row's level is the nest's: the buy counts as one arrival instead.
    if (id != 0) ++*row.level;
    return true;
}

void UIController::Buy(int32_t id) {
    if (id < 0 || id > 3) return;
    // With buySpends off, Spend is not called and the upgrade event goes out whatever the coins.
    // With it on, the price is paid and the level raised before the event, and a refused buy
    // raises none.
    if (!buySpends || Spend(id)) Gameplay::I().OnUpgradeSuccess(id);
    // Runs after a refused buy too, so the labels and buttons match the game state either way.
    UpdateNest();
}

}  // namespace game
