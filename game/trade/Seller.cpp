#include "game/trade/Seller.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Format.h"
#include "engine/ui/WorldLabel.h"
#include "game/core/Gameplay.h"
#include "game/fx/Tint.h"
#include "game/player/SpiderBase.h"
#include "game/prey/Bug.h"

namespace game {

void Seller::describe(eng::TypeBuilder<Seller>& b) {
    b.field("spiderSlave", &Seller::spiderSlave)
        .field("portal", &Seller::portal)
        .field("infoPanel", &Seller::infoPanel)
        .field("colorDefault", &Seller::colorDefault)
        .field("colorInside", &Seller::colorInside)
        .field("colorNoCocoons", &Seller::colorNoCocoons)
        .field("paymentPoint", &Seller::paymentPoint)
        .field("spawnPosition", &Seller::spawnPosition)
        .field("head", &Seller::head)
        .field("txtLadybug", &Seller::txtLadybug)
        .field("txtCricket", &Seller::txtCricket)
        .field("txtFlies", &Seller::txtFlies)
        .field("anim", &Seller::anim);
    b.op("UpdatePanel", &Seller::UpdatePanel);
}
WS_COMPONENT_IMPL(Seller)

void Seller::onFirstFrame() {
    lstBugs.clear();
    lstBugs.emplace_back(BugType::fly, 1, 1, 0);
    lstBugs.emplace_back(BugType::ladybug, 1, 5, 0);
    lstBugs.emplace_back(BugType::cricket, 1, 10, 0);
    UpdatePanel();
}

void Seller::UpdatePanel() {
    for (const Prices& p : lstBugs) {
        const eng::Ref<eng::WorldLabel>& label = p.Type() == BugType::fly       ? txtFlies
                                                 : p.Type() == BugType::ladybug ? txtLadybug
                                                                                : txtCricket;
        label->text = eng::formatString("{0}/{1}", p.Count(), p.Changes());
    }
}

void Seller::onTriggerEnter(eng::Collider& other) {
    SpiderBase* spider = other.object().get<SpiderBase>();
    if (!spider) return;
    auto& tw = eng::tweens(scene());
    tw.cancel(head.require());
    tw.scale(infoPanel.require(), eng::Vec3(1.0f), 0.5f).ease(eng::Ease::OutBack);
    tw.scale(portal.require(), eng::Vec3(1.25f), 0.5f).ease(eng::Ease::InOutSine);
    const bool carries = !spider->LstCocoons().empty();
    tintTo(*portal, carries ? colorInside : colorNoCocoons, 0.5f);
    if (carries) OnPay(*spider);
}

void Seller::onTriggerStay(eng::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    eng::Object& h = head.require();
    const eng::Vec3 to = other.object().position();
    const eng::Vec3 d = to - h.position();
    const float step = 10.0f * deltaTime();
    const float len = glm::length(d);
    h.setPosition(len <= step ? to : h.position() + d / len * step);
}

void Seller::onTriggerLeave(eng::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    auto& tw = eng::tweens(scene());
    tw.scale(portal.require(), eng::Vec3(1.0f), 0.5f).ease(eng::Ease::InOutSine);
    tw.scale(infoPanel.require(), eng::Vec3(0.0f), 0.5f).ease(eng::Ease::InBack);
    tintTo(*portal, colorDefault, 0.5f);
    tw.moveLocal(head.require(), eng::Vec3(0.0f, 0.0f, 1.5f), 0.5f);
}

void Seller::OnPay(SpiderBase& spider) {
    // Newest first: the top of the stack leaves first, so the stack stays contiguous.
    std::vector<eng::Ref<Bug>> snapshot = spider.LstCocoons();
    std::reverse(snapshot.begin(), snapshot.end());
    startRoutine(Sale(eng::Ref<SpiderBase>(&spider), std::move(snapshot)));
}

eng::Routine Seller::Sale(eng::Ref<SpiderBase> spider, std::vector<eng::Ref<Bug>> snapshot) {
    for (const eng::Ref<Bug>& ref : snapshot) {
        co_await eng::WaitWallMs(500.0);
        SpiderBase* s = spider.get();
        Bug* bug = ref.get();
        if (!s || !bug) continue;
        // Another sale over the same back (the spider left and came back) may have
        // taken this cocoon already: only a cocoon still on the back is handed over.
        if (!s->carries(*bug)) continue;
        s->ClearList(*bug);
        AddPayment(*bug);
    }
}

void Seller::AddPayment(Bug& cocoon) {
    eng::Object& o = cocoon.object();
    o.setParent(nullptr, true);
    eng::Ref<Seller> me(this);
    eng::Ref<Bug> bug(&cocoon);
    eng::tweens(scene()).moveY(o, 3.0f, 0.1f).onComplete([me, bug] {
        Seller& self = me.require();
        Bug& b = bug.require();
        eng::Object& c = b.object();
        auto& tw = eng::tweens(self.scene());
        // Where the payment point is now, as the cocoon sets off.
        const eng::Vec3 to = self.paymentPoint->position();
        tw.scale(c, eng::Vec3(0.0f), 0.1f);
        tw.move(c, to, 0.1f).onComplete([me, bug] { me->Payment(bug.require()); });
    });
}

void Seller::Payment(Bug& cocoon) {
    auto row = std::find_if(lstBugs.begin(), lstBugs.end(),
                            [&](const Prices& p) { return p.Type() == cocoon.type; });
    if (row != lstBugs.end()) {
        row->Count(row->Count() + 1);
        if (row->Count() == row->Changes()) {
            row->Count(0);
            const eng::Vec3 at = spawnPosition->position();
            for (int32_t k = 0; k < row->Value(); ++k) {
                scene().instantiate(spiderSlave, at, eng::Quat(1, 0, 0, 0));
                anim->setTrigger("pull");
            }
        }
    }
    UpdatePanel();
    Gameplay::I().OnDestroyBugSuccess(cocoon);
}

}  // namespace game
