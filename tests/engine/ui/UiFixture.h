#pragma once
// A tiny UI world built in code: an engine, a scene, a canvas and helpers to add
// elements; plus a component that logs the pointer events it gets.
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

using eng::Vec2;

// Logs "<name>:<event>@x,y" for every pointer event it takes.
struct PointerLog : eng::Component, eng::PointerHandler {
    WS_COMPONENT(PointerLog)
public:
    std::vector<std::string>* log = nullptr;
    unsigned groups = eng::kPointerAll;

    unsigned pointerEvents() const override { return groups; }
    void put(const char* what, const eng::PointerEvent& e) {
        if (log)
            log->push_back(object().name + ":" + what + "@" + std::to_string(int(e.position.x)) +
                           "," + std::to_string(int(e.position.y)));
    }
    void onPointerDown(const eng::PointerEvent& e) override { put("down", e); }
    void onPointerUp(const eng::PointerEvent& e) override { put("up", e); }
    void onPointerClick(const eng::PointerEvent& e) override { put("click", e); }
    void onBeginDrag(const eng::PointerEvent& e) override { put("begin", e); }
    void onDrag(const eng::PointerEvent& e) override { put("drag", e); }
    void onEndDrag(const eng::PointerEvent& e) override { put("end", e); }
};

// Counts calls of its operations; bound from scene files by name.
struct Counter : eng::Component {
    WS_COMPONENT(Counter)
public:
    int pings = 0;
    int total = 0;
    bool flag = false;
    void Ping() { ++pings; }
    void Add(int n) { total += n; }
    void SetFlag(bool b) { flag = b; }
};

struct UiWorld {
    std::vector<std::string> log;  // first: outlives the scene
    eng::Engine engine;
    eng::Scene* scene;
    eng::Input& input = engine.service<eng::Input>();
    eng::Canvas* canvas = nullptr;

    explicit UiWorld(int w = 1280, int h = 720, Vec2 reference = Vec2(1280, 720)) {
        engine.service<eng::Screen>().setSize(w, h);
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 0, "ui"));
        eng::Object& c = scene->createDormant("Canvas");
        canvas = static_cast<eng::Canvas*>(&c.addComponent(std::make_unique<eng::Canvas>(), false));
        canvas->referenceResolution = reference;
        scene->awaken(c);
    }
    eng::UiSystem& ui() { return scene->system<eng::UiSystem>(); }

    // An element with a RectTransform set before its creation hooks run, and an
    // Image unless `image` is false.
    eng::Object& element(const std::string& name, eng::Object* parent, Vec2 anchor, Vec2 pivot,
                         Vec2 pos, Vec2 size, bool image = true) {
        eng::Object& o = scene->createDormant(name, parent ? parent : &canvas->object());
        auto* rt = static_cast<eng::RectTransform*>(
            &o.addComponent(std::make_unique<eng::RectTransform>(), false));
        rt->anchor = anchor;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->size = size;
        if (image) o.addComponent(std::make_unique<eng::Image>(), false);
        scene->awaken(o);
        return o;
    }
    // A centred box at the given canvas-unit position (bottom-left anchor).
    eng::Object& box(const std::string& name, Vec2 center, Vec2 size,
                     eng::Object* parent = nullptr) {
        return element(name, parent, Vec2(0, 0), Vec2(0.5f, 0.5f), center, size);
    }
    PointerLog& logger(eng::Object& o, unsigned groups = eng::kPointerAll) {
        auto& l = o.add<PointerLog>();
        l.log = &log;
        l.groups = groups;
        return l;
    }
    void frame() { engine.frame(1.0f / 60.0f); }
};

}  // namespace uitest
