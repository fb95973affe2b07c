/*
 * Collects frame times and allocation counts between frames and shows them with renderer
 * statistics and a live object tree in two ImGui windows. recordFrame fills a ring buffer that
 * averageFrameMs and the plot in draw read back. draw walks the scene's roots and objectNode
 * recurses from there, reading component fields through their type information, so new fields
 * appear without changes here. Gizmo lines are gathered separately, for the caller to draw.
 */
#include "engine/platform/DebugOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/platform/SceneRenderer.h"

namespace eng {

void DebugOverlay::recordFrame(double ms) {
    frameMs_[frameIndex_] = float(ms);
    // frameIndex_ is the next slot to write, and once the buffer is full also the oldest sample.
    // frameSamples_ stops at the buffer's size.
    frameIndex_ = (frameIndex_ + 1) % frameMs_.size();
    frameSamples_ = std::min(frameSamples_ + 1, frameMs_.size());
    if (allocationCount) {
        const uint64_t now = allocationCount();
        // The counter is a running total, so a per-frame figure needs two readings; the first only
        // sets the baseline.
        if (haveAllocations_) allocationsPerFrame_ = double(now - lastAllocations_);
        lastAllocations_ = now;
        haveAllocations_ = true;
    }
}

double DebugOverlay::averageFrameMs() const {
    if (frameSamples_ == 0) return 0;
    double sum = 0;
    // Until the buffer wraps, the samples fill slots 0 to frameSamples_ - 1, and afterwards all
    // slots count, so order does not matter for the sum.
    for (size_t i = 0; i < frameSamples_; ++i) sum += frameMs_[i];
    return sum / double(frameSamples_);
}

const std::vector<Gizmos::Line>& DebugOverlay::gizmoLines(Scene& scene) {
    // The list is reused: the returned reference holds this call's lines until the next call
    // clears them.
    gizmos_.clear();
    gizmos_.color = Color(1, 1, 0, 1);
    scene.drawGizmos(gizmos_);
    return gizmos_.lines();
}

void DebugOverlay::objectNode(Object& o) {
    // Every node uses the same "node" label id, so the object's id on the stack is what keeps
    // their open states apart.
    ImGui::PushID(int(o.id()));
    const bool active = o.activeInHierarchy();
    if (!active) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1));
    const bool leaf = o.children().empty() && o.components().empty();
    const bool open =
        ImGui::TreeNodeEx("node", leaf ? ImGuiTreeNodeFlags_Leaf : 0, "%s  #%u%s", o.name.c_str(),
                          o.id(), o.tag != "Untagged" ? ("  [" + o.tag + "]").c_str() : "");
    // Popped before the contents are drawn, so the grey covers just this object's label. The
    // condition must match the push, hence the stored flag.
    if (!active) ImGui::PopStyleColor();
    if (open) {
        const Vec3 p = o.position();
        ImGui::TextDisabled("position %.2f %.2f %.2f  layer %d", p.x, p.y, p.z, o.layer);
        for (auto& c : o.components()) {
            if (c->destroyed()) continue;
            const TypeInfo& t = c->type();
            ImGui::PushID(int(c->id()));
            if (ImGui::TreeNode("comp", "%s%s", t.name.c_str(), c->enabled() ? "" : " (off)")) {
                std::string caption;
                for (const FieldInfo& f : t.fields) {
                    // A caption is printed when it differs from the previous field's, so
                    // neighbouring fields share one heading.
                    if (f.caption != caption) {
                        caption = f.caption;
                        if (!caption.empty())
                            ImGui::TextColored(ImVec4(1, 0.8f, 0.4f, 1), "%s", caption.c_str());
                    }
                    std::string value = f.write(*c).dump();
                    // 197 characters plus three dots keep long values at 200.
                    if (value.size() > 200) value = value.substr(0, 197) + "...";
                    ImGui::TextWrapped("%s: %s", f.name.c_str(), value.c_str());
                }
                ImGui::TreePop();
            }
            ImGui::PopID();
        }
        for (Object* ch : o.children()) objectNode(*ch);
        // TreePop belongs to open nodes only, while PopID below runs in either case.
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void DebugOverlay::draw(Scene& scene, const SceneRenderer& renderer, const Viewport& vp) {
    Engine& engine = scene.engine();
    const float scale = std::max(vp.pixelRatio, 1.0f);
    ImGui::SetNextWindowPos(ImVec2(10 * scale, 10 * scale), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360 * scale, 0), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("Frame")) {
        ImGui::SetWindowFontScale(scale);
        const double avg = averageFrameMs();
        ImGui::Text("frame %.2f ms  (%.0f fps)", avg, avg > 0 ? 1000.0 / avg : 0.0);
        if (frameSamples_ > 0) {
            // Has to hold as many entries as frameMs_, since n can reach that size.
            float ordered[120];
            const size_t n = frameSamples_;
            for (size_t i = 0; i < n; ++i)
                ordered[i] = frameMs_[(frameIndex_ + frameMs_.size() - n + i) % frameMs_.size()];
            // The samples were unrolled oldest first. With 3 samples and frameIndex_ 3, the start
            // is (3 + 120 - 3) % 120 = 0; with a full buffer it is frameIndex_ itself.
            ImGui::PlotLines("##ms", ordered, int(n), 0, nullptr, 0.0f, 40.0f,
                             ImVec2(0, 40 * scale));
        }
        if (allocationCount) ImGui::Text("allocations per frame %.0f", allocationsPerFrame_);
        ImGui::Text("missing-reference steps %llu",
                    static_cast<unsigned long long>(engine.missingReferences()));
        const auto& s = renderer.stats();
        ImGui::Text("draws %d  meshes %d (culled %d)  shadows %d", s.drawCalls, s.instances,
                    s.culled, s.shadows);
        ImGui::Text("game time %.2f s  frame %llu  objects %zu", engine.time().time,
                    static_cast<unsigned long long>(engine.time().frameCount), scene.objectCount());
        ImGui::Checkbox("gizmos", &showGizmos);
        for (GizmoSwitches::Switch& sw : engine.service<GizmoSwitches>().all())
            ImGui::Checkbox(sw.name.c_str(), &sw.on);
    }
    // ImGui wants End for every Begin, even when Begin returns false for a collapsed window.
    ImGui::End();

    // 420 minus the width of 410 leaves a margin of 10 at the right edge, matching the left
    // window's.
    ImGui::SetNextWindowPos(ImVec2(vp.width - 420 * scale, 10 * scale), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(410 * scale, vp.height * 0.8f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("Objects")) {
        ImGui::SetWindowFontScale(scale);
        for (Object* o : scene.roots())
            if (!o->isTemplate()) objectNode(*o);
    }
    ImGui::End();
}

}  // namespace eng
