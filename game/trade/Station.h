#pragma once
// What the buyer stations (Seller, Toad) do alike. A station has the designer
// fields portal, infoPanel, head, paymentPoint, colorDefault, colorInside,
// colorNoCocoons and txtFlies/txtLadybug/txtCricket; these helpers work on any
// class that has them. Included by the stations' own .cpp files only.
#include <algorithm>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/ui/WorldLabel.h"
#include "game/fx/Tint.h"
#include "game/player/SpiderBase.h"
#include "game/prey/Bug.h"

namespace game::station {

// The panel's label for a row of the order list.
template <class Station>
const eng::Ref<eng::WorldLabel>& labelFor(const Station& s, BugType type) {
    return type == BugType::fly       ? s.txtFlies
           : type == BugType::ladybug ? s.txtLadybug
                                      : s.txtCricket;
}

// The spider walks in: the head stops where it was, the panel pops in and the
// portal swells, tinted by whether the spider carries cocoons (returned).
template <class Station>
bool greet(Station& s, const SpiderBase& spider) {
    auto& tw = eng::tweens(s.scene());
    tw.cancel(s.head.require());
    tw.scale(s.infoPanel.require(), eng::Vec3(1.0f), 0.5f).ease(eng::Ease::OutBack);
    tw.scale(s.portal.require(), eng::Vec3(1.25f), 0.5f).ease(eng::Ease::InOutSine);
    const bool carries = !spider.LstCocoons().empty();
    tintTo(*s.portal, carries ? s.colorInside : s.colorNoCocoons, 0.5f);
    return carries;
}

// The spider walks out: portal, panel and colour back, the head home to `headHome` (local).
template <class Station>
void farewell(Station& s, eng::Vec3 headHome) {
    auto& tw = eng::tweens(s.scene());
    tw.scale(s.portal.require(), eng::Vec3(1.0f), 0.5f).ease(eng::Ease::InOutSine);
    tw.scale(s.infoPanel.require(), eng::Vec3(0.0f), 0.5f).ease(eng::Ease::InBack);
    tintTo(*s.portal, s.colorDefault, 0.5f);
    tw.moveLocal(s.head.require(), headHome, 0.5f);
}

// The head one frame closer to `to`, at 10 units a second.
inline void follow(eng::Object& head, eng::Vec3 to, float dt) {
    const eng::Vec3 d = to - head.position();
    const float step = 10.0f * dt;
    const float len = glm::length(d);
    head.setPosition(len <= step ? to : head.position() + d / len * step);
}

// Whether a station has stopped buying (the toad, once it leaves).
template <class Station>
bool closed(const Station& s) {
    if constexpr (requires { s.Completed(); })
        return s.Completed();
    else
        return false;
}

// The sale over the spider's back: every half second (wall clock) the next
// cocoon, newest first, is taken off the back and handed to AddPayment. Newest
// first: the top of the stack leaves first, so the stack stays contiguous.
template <class Station>
eng::Routine sale(Station& s, eng::Ref<SpiderBase> spider, std::vector<eng::Ref<Bug>> cocoons) {
    for (const eng::Ref<Bug>& ref : cocoons) {
        co_await eng::WaitWallMs(500.0);
        if (closed(s)) co_return;  // the rest stays on the spider's back
        SpiderBase* back = spider.get();
        Bug* bug = ref.get();
        if (!back || !bug) continue;
        // Another sale over the same back (the spider left and came back) may have
        // taken this cocoon already: only a cocoon still on the back is handed over.
        if (!back->carries(*bug)) continue;
        back->ClearList(*bug);
        s.AddPayment(*bug);
    }
}

// Starts the sale (see sale) on the station and returns at once.
template <class Station>
void startSale(Station& s, SpiderBase& spider) {
    std::vector<eng::Ref<Bug>> cocoons = spider.LstCocoons();
    std::reverse(cocoons.begin(), cocoons.end());
    s.startRoutine(sale(s, eng::Ref<SpiderBase>(&spider), std::move(cocoons)));
}

// A sold cocoon's way: off the back, up to a height of 3, then shrinking into
// the payment point (where it is as the cocoon sets off), each leg `leg`
// seconds; then arrived(station, cocoon).
template <class Station, class Arrived>
void flyToPayment(Station& s, Bug& cocoon, float leg, Arrived arrived) {
    eng::Object& o = cocoon.object();
    o.setParent(nullptr, true);
    eng::Ref<Station> me(&s);
    eng::Ref<Bug> bug(&cocoon);
    eng::tweens(s.scene()).moveY(o, 3.0f, leg).onComplete([me, bug, leg, arrived] {
        Station& self = me.require();
        eng::Object& c = bug.require().object();
        auto& tw = eng::tweens(self.scene());
        const eng::Vec3 to = self.paymentPoint->position();
        tw.scale(c, eng::Vec3(0.0f), leg);
        tw.move(c, to, leg).onComplete([me, bug, arrived] {
            arrived(me.require(), bug.require());
        });
    });
}

}  // namespace game::station
