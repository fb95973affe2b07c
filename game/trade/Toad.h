#pragma once
// Toad: a one-time buyer. It wants so many cocoons of each prey kind and takes
// them off the spider's back as a buyer station does, counting its wants down;
// when the want of the kind just delivered reaches 0 it leaves: it turns, leaps
// away along its jump points and, when the leap ends, switches designer-chosen
// objects of the level on and off. It pays nothing and releases no slave spiders.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "engine/tween/Tween.h"
#include "game/trade/Prices.h"

namespace eng {
class Animator;
class IKRig;
class WorldLabel;
}  // namespace eng

namespace game {

class Bug;
class SpiderBase;

class Toad : public eng::Component {
    WS_COMPONENT(Toad)
public:
    eng::Ref<eng::Object> portal;     // ground marker: grows and tints while a spider is in
    eng::Ref<eng::Object> infoPanel;  // the order labels' panel
    eng::Ref<eng::Object> model;      // the body: animator, payment pulse, the leap
    eng::Color colorDefault{1.0f};
    eng::Color colorInside{1.0f};
    eng::Color colorNoCocoons{1.0f};
    eng::Ref<eng::Object> paymentPoint;  // where sold cocoons fly to
    eng::Ref<eng::Object> head;          // follows the spider while it is inside
    eng::Ref<eng::WorldLabel> txtLadybug, txtCricket, txtFlies;
    int32_t flyAmount = 0, ladybugAmount = 0, cricketAmount = 0;  // cocoons wanted
    eng::Ref<eng::IKRig> rig;                                     // weight 0 once the toad leaves
    std::vector<eng::Ref<eng::Object>> jump;       // the leap's points, at least four
    std::vector<eng::Ref<eng::Object>> actives;    // switched on when the leap ends
    std::vector<eng::Ref<eng::Object>> deactives;  // switched off when the leap ends

    const std::vector<Prices>& LstBugs() const { return lstBugs; }
    bool Completed() const { return completed; }

    // Rewrites the order labels ("{0}": cocoons still wanted).
    void UpdatePanel();
    void OnPay(SpiderBase& spider);
    void AddPayment(Bug& cocoon);
    void Payment(Bug& cocoon);
    // The toad leaves.
    void Jump();
    // Starts the leap along `path`.
    void StartJump();

    void onFirstFrame() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerStay(eng::Collider& other) override;
    void onTriggerLeave(eng::Collider& other) override;

private:
    void SwitchObjects();
    void setOpen(bool on);
    // The springy pulse of the model on each payment.
    void Pulse();

    std::vector<Prices> lstBugs;
    eng::Ref<eng::Animator> anim;
    std::vector<eng::Vec3> path;
    bool completed = false;
    eng::TweenId pulse_ = 0;     // the running payment pulse
    eng::Vec3 restScale_{1.0f};  // the model's scale between pulses
};

}  // namespace game
