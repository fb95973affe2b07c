/*
 * Buys cocoons and pays in slave spiders. A spider entering the trigger is greeted and, if the
 * greeting allows it, a sale starts; each cocoon given to AddPayment goes through the station's
 * flight helper and reaches Payment by callback. Payment counts it in the row of its prey kind,
 * releases spiders when the row is full, refreshes the labels and reports the cocoon for
 * destruction. The steps around the sale are left to the station functions.
 */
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
#include "game/trade/Station.h"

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
    // The numbers are cocoons per exchange, spiders per exchange and cocoons received so far: one
    // fly releases 1 spider, one ladybug 5 and one cricket 10.
    lstBugs.emplace_back(BugType::fly, 1, 1, 0);
    lstBugs.emplace_back(BugType::ladybug, 1, 5, 0);
    lstBugs.emplace_back(BugType::cricket, 1, 10, 0);
    UpdatePanel();
}

void Seller::UpdatePanel() {
    for (const Prices& p : lstBugs) {
        // Every kind in lstBugs needs a label here; a fresh row reads "0/1".
        station::labelFor(*this, p.Type())->text =
            eng::formatString("{0}/{1}", p.Count(), p.Changes());
    }
}

void Seller::onTriggerEnter(eng::Collider& other) {
    SpiderBase* spider = other.object().get<SpiderBase>();
    if (!spider) return;
    if (station::greet(*this, *spider)) OnPay(*spider);
}

void Seller::onTriggerStay(eng::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    station::follow(head.require(), other.object().position(), deltaTime());
}

void Seller::onTriggerLeave(eng::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    station::farewell(*this, eng::Vec3(0.0f, 0.0f, 1.5f));
}

void Seller::OnPay(SpiderBase& spider) {
    station::startSale(*this, spider);
}

void Seller::AddPayment(Bug& cocoon) {
    // The lambda captures nothing; the helper hands the seller and the cocoon back to it.
    station::flyToPayment(*this, cocoon, 0.1f, [](Seller& self, Bug& b) { self.Payment(b); });
}

void Seller::Payment(Bug& cocoon) {
    auto row = std::find_if(lstBugs.begin(), lstBugs.end(),
                            [&](const Prices& p) { return p.Type() == cocoon.type; });
    // A kind without a row earns nothing, yet its cocoon is still reported below.
    if (row != lstBugs.end()) {
        row->Count(row->Count() + 1);
        // A ladybug takes its row from 0 to 1, which equals Changes, so the count returns to 0 and
        // five spiders appear. A row with Changes of 3 would pay on every third cocoon.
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
    // Comes last because the cocoon's type is needed above; it should not be used after this
    // report.
    Gameplay::I().OnDestroyBugSuccess(cocoon);
}

}  // namespace game
