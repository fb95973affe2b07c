#pragma once
// UIController: the head-up display of a level. The coin counter counts up on
// every coin change; the nest panel shows the four upgrade rows (level, speed,
// power, traps) with their level bars, prices and buy buttons; game over hides the
// play controls and closes the panel; the win shows the win panel, whose button
// loads the other level. It talks to the game only through Gameplay.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeInfo.h"

namespace eng {
class Button;
class Slider;
class Text;
}  // namespace eng

namespace game {

class UIController : public eng::Component {
    WS_COMPONENT(UIController)
public:
    // Objects
    eng::Ref<eng::Object> nestPanel, joystickPanel, dataPanel, winPanel;
    // Texts
    eng::Ref<eng::Text> txtCoins, txtLevel, txtSpeed, txtPower, txtTraps, title;
    // Buttons
    eng::Ref<eng::Button> btnLevel, btnSpeed, btnPower, btnTraps, nestClose, next;
    // Sliders
    eng::Ref<eng::Slider> sliLvl, sliSpeed, sliPower, sliTraps;
    float coins = 0;  // the displayed coin total

    // Purchases: off, a buy button only raises its upgrade event. On, a buy also
    // spends the row's price and (speed, power, traps) raises that upgrade level.
    bool buySpends = false;

    // Counts the counter up (or down) by `value` over 0.5 s.
    void UpdateCoin(float value);
    // Opens (true) or closes the nest panel, refreshing it first.
    void ShowNest(bool show);
    void OnGameOver();
    // Rewrites the nest panel from the game state.
    void UpdateNest();
    // What buy button `id` (0 level, 1 speed, 2 power, 3 traps) does.
    void Buy(int32_t id);

    void onFirstFrame() override;

private:
    void ShowWin();
    // Spends the price of row `id` and raises its level; false when the row is
    // full or the coins do not reach the price.
    bool Spend(int32_t id);

    // The count-ups still running: the sum of their values, how many, the newest.
    float pending_ = 0;
    int running_ = 0;
    uint32_t latest_ = 0;
    float shown_ = 0;  // the number the counter shows
};

}  // namespace game
