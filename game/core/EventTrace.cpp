/*
 * Turns game events, scene loads, missing references and outside notes into JSON lines on one
 * stream. The constructor hooks scene loading; each load writes a scene line, then subscribes one
 * static writer per event on every Gameplay found, with the trace as context pointer. A raised
 * event reaches its writer, which formats the arguments as a payload, and the member write adds
 * the time and frame. A shared life token ties the engine callback and the subscriptions to the
 * trace's lifetime.
 */
#include "game/core/EventTrace.h"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/Chars.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Gameplay.h"
#include "game/prey/Bug.h"

namespace game {

namespace {

using nlohmann::json;

// A float payload as its shortest decimal form (0.7f is written 0.7, not
// 0.699999988079071); non-finite values become null.
std::string num(float v) {
    char buf[32];
    auto [end, ec] = eng::toChars(buf, buf + sizeof buf, v);
    // If the conversion fails, the value is widened directly, which may print more digits but
    // still yields JSON.
    if (ec != std::errc()) return json(double(v)).dump();
    *end = '\0';
    // Reading the short text back as a double makes the library print the same short digits: 0.7f
    // becomes the text 0.7, then the double nearest 0.7, which dumps as 0.7. Widening the float
    // itself would carry its rounding error into the output.
    return json(std::strtod(buf, nullptr)).dump();
}
std::string num(double v) {
    return json(v).dump();
}
std::string num(int64_t v) {
    return json(v).dump();
}

// The leading comma lets fields be chained after a member already written: name "id" with value 7
// gives ,"id":7. The value is inserted as it stands, so it must already be valid JSON.
std::string field(const char* name, const std::string& value) {
    return std::string(",\"") + name + "\":" + value;
}

EventTrace& self(void* ctx) {
    return *static_cast<EventTrace*>(ctx);
}

}  // namespace

// The raising operations' parameter names become the payload's field names.
struct EventTraceWriters {
    static void OnMove(void* c, eng::Vec3 dir, float speed) {
        std::string v = "[";
        v.append(num(dir.x)).append(",").append(num(dir.y)).append(",").append(num(dir.z));
        v.append("]");
        write(c, "OnMove", field("dir", v) + field("speed", num(speed)));
    }
    static void OnStopMove(void* c) { write(c, "OnStopMove", ""); }
    static void OnWin(void* c) { write(c, "OnWin", ""); }
    static void OnGameOver(void* c) { write(c, "OnGameOver", ""); }
    static void OnCocoonCompleted(void* c, eng::Rigidbody& cocoon) {
        const auto& body = static_cast<const eng::Component&>(cocoon);
        write(c, "OnCocoonCompleted", field("cocoon", num(int64_t(body.object().id()))));
    }
    static void OnCocoonProgress(void* c, int32_t id, float percent) {
        // The cast selects the integer overload of num. A plain int32_t converts equally well to
        // float, double or int64_t, so the call would be ambiguous without it.
        write(c, "OnCocoonProgress",
              field("id", num(int64_t(id))) + field("percent", num(percent)));
    }
    static void OnModifyCoin(void* c, float value) {
        write(c, "OnModifyCoin", field("value", num(value)));
    }
    static void OnShake(void* c, float amplitude, float seconds) {
        write(c, "OnShake", field("amplitude", num(amplitude)) + field("seconds", num(seconds)));
    }
    static void OnTrapDestroy(void* c, int32_t id) {
        write(c, "OnTrapDestroy", field("id", num(int64_t(id))));
    }
    static void OnUpgrade(void* c, int32_t id) {
        write(c, "OnUpgrade", field("id", num(int64_t(id))));
    }
    static void OnDestroyBug(void* c, Bug& bug) {
        const auto& record = static_cast<const eng::Component&>(bug);
        write(c, "OnDestroyBug", field("bug", num(int64_t(record.object().id()))));
    }
    static void OnNestShow(void* c, bool show) {
        write(c, "OnNestShow", field("show", show ? "true" : "false"));
    }

    static void write(void* c, const char* event, const std::string& payload);
};

EventTrace::EventTrace(eng::Engine& engine, std::ostream& out) : engine_(engine), out_(out) {
    // The callback captures a weak pointer because a shared one would keep the token alive for as
    // long as the engine holds the callback. The token expires with the trace, and the callback
    // then returns before touching `this`.
    std::weak_ptr<eng::LifeToken> alive = life_;
    engine.onSceneLoaded.push_back([this, alive](eng::Scene& scene) {
        if (!alive.expired()) sceneLoaded(scene);
    });
}

void EventTrace::sceneLoaded(eng::Scene& scene) {
    const eng::Time& t = engine_.time();
    out_ << "{\"t\":" << num(t.time) << ",\"frame\":" << num(int64_t(t.frameCount))
         << ",\"scene\":" << num(int64_t(scene.buildIndex())) << "}\n";
    out_.flush();
    ++lines_;
    // Watching starts after the scene line is out, so that line comes before the events these
    // subscriptions record.
    for (Gameplay* g : scene.findAll<Gameplay>(true)) watch(*g);
}

void EventTrace::watch(Gameplay& g) {
    using W = EventTraceWriters;
    // The context has to be the EventTrace pointer itself, since self() casts the void* straight
    // back to that type.
    void* ctx = this;
    g.OnMove.subscribe(&W::OnMove, ctx, life_);
    g.OnStopMove.subscribe(&W::OnStopMove, ctx, life_);
    g.OnWin.subscribe(&W::OnWin, ctx, life_);
    g.OnGameOver.subscribe(&W::OnGameOver, ctx, life_);
    g.OnCocoonCompleted.subscribe(&W::OnCocoonCompleted, ctx, life_);
    g.OnCocoonProgress.subscribe(&W::OnCocoonProgress, ctx, life_);
    g.OnModifyCoin.subscribe(&W::OnModifyCoin, ctx, life_);
    g.OnShake.subscribe(&W::OnShake, ctx, life_);
    g.OnTrapDestroy.subscribe(&W::OnTrapDestroy, ctx, life_);
    g.OnUpgrade.subscribe(&W::OnUpgrade, ctx, life_);
    g.OnDestroyBug.subscribe(&W::OnDestroyBug, ctx, life_);
    g.OnNestShow.subscribe(&W::OnNestShow, ctx, life_);
}

// Bridges the static writers, which hold only a void* context, to the trace's private write, which
// the friend declaration opens to this struct.
void EventTraceWriters::write(void* c, const char* event, const std::string& payload) {
    self(c).write(event, payload);
}

void EventTrace::missing(const eng::MissingReport& r) {
    const eng::Time& t = engine_.time();
    out_ << "{\"t\":" << num(t.time) << ",\"frame\":" << num(int64_t(t.frameCount))
         << ",\"missing\":" << json(r.what).dump(-1, ' ', false, json::error_handler_t::replace)
         << ",\"object\":" << json(r.object).dump(-1, ' ', false, json::error_handler_t::replace)
         << ",\"component\":" << json(r.component).dump() << "}\n";
    out_.flush();
    ++lines_;
}

// The payload is either empty or starts with a comma, so the closing brace fits both cases: OnWin
// ends right after its name, while OnUpgrade with id 3 adds ,"id":3 first. The event name is
// written unescaped and must need no escaping.
void EventTrace::write(const char* event, const std::string& payload) {
    const eng::Time& t = engine_.time();
    out_ << "{\"t\":" << num(t.time) << ",\"frame\":" << num(int64_t(t.frameCount))
         << ",\"event\":\"" << event << "\"" << payload << "}\n";
    out_.flush();
    ++lines_;
}

}  // namespace game

namespace game {

// Unlike the text, the key goes between its quotes unescaped, so callers must pass a plain name.
// It should also differ from "t" and "frame", or the object would hold a duplicate member.
void EventTrace::note(const char* key, std::string_view what) {
    const eng::Time& t = engine_.time();
    // Object names come from level files: written as a JSON string, escaped.
    out_ << "{\"t\":" << num(t.time) << ",\"frame\":" << num(int64_t(t.frameCount)) << ",\"" << key
         << "\":" << nlohmann::json(std::string(what)).dump() << "}\n";
    out_.flush();
    ++lines_;
}

}  // namespace game
