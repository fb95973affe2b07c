#pragma once
// Seller: a buyer station. A spider that walks in with cocoons hands them over one
// by one, newest first, half a second apart; each cocoon flies into the payment
// point and is booked against the station's order list, and every full exchange
// releases slave spiders that walk to the nest.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/TemplateRef.h"
#include "game/trade/Prices.h"

namespace eng {
class Animator;
class WorldLabel;
}  // namespace eng

namespace game {

class Bug;
class SpiderBase;

class Seller : public eng::Component {
    WS_COMPONENT(Seller)
public:
    eng::TemplateRef spiderSlave;     // copied at each exchange
    eng::Ref<eng::Object> portal;     // ground marker: grows and tints while a spider is in
    eng::Ref<eng::Object> infoPanel;  // the order labels' panel: pops in and out
    eng::Color colorDefault{1.0f};
    eng::Color colorInside{1.0f};
    eng::Color colorNoCocoons{1.0f};
    eng::Ref<eng::Object> paymentPoint;   // where sold cocoons fly to
    eng::Ref<eng::Object> spawnPosition;  // where slave spiders appear
    eng::Ref<eng::Object> head;           // follows the spider while it stands here
    eng::Ref<eng::WorldLabel> txtLadybug, txtCricket, txtFlies;
    eng::Ref<eng::Animator> anim;  // the station model: trigger "pull"

    // The order list, in its order.
    const std::vector<Prices>& LstBugs() const { return lstBugs; }

    // Rewrites the order labels ("{0}/{1}": count, changes).
    void UpdatePanel();
    // Starts the sale sequence over the spider's back and returns at once.
    void OnPay(SpiderBase& spider);
    // Sends one cocoon flying into the payment point.
    void AddPayment(Bug& cocoon);
    // Books one cocoon against the order list.
    void Payment(Bug& cocoon);

    void onFirstFrame() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerStay(eng::Collider& other) override;
    void onTriggerLeave(eng::Collider& other) override;

private:
    std::vector<Prices> lstBugs;
};

}  // namespace game
