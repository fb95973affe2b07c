#include "engine/nav/NavSystem.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Gizmos.h"
#include "engine/core/TypeInfo.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavAgentType.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavWalkable.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPath = 256;

// Owners for Recast's build intermediates.
struct HeightfieldDel {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDel {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDel {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyDel {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDel {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

}  // namespace

// ---- geometry ----

int NavGeometry::addVertex(Vec3 p) {
    verts.push_back(p.x);
    verts.push_back(p.y);
    verts.push_back(p.z);
    return int(verts.size() / 3 - 1);
}

void NavGeometry::addBox(const Mat4& m, Vec3 center, Vec3 size, bool walkable) {
    const Vec3 h = glm::abs(size) * 0.5f;
    int base = -1;
    for (int i = 0; i < 8; ++i) {
        Vec3 local = center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        int v = addVertex(Vec3(m * Vec4(local, 1.0f)));
        if (i == 0) base = v;
    }
    // Faces wound so that their normals point out (Recast wants counter-clockwise
    // seen from outside for the slope test).
    static const int faces[12][3] = {{2, 6, 7}, {2, 7, 3},   // +y
                                     {0, 1, 5}, {0, 5, 4},   // -y
                                     {1, 3, 7}, {1, 7, 5},   // +x
                                     {0, 4, 6}, {0, 6, 2},   // -x
                                     {4, 5, 7}, {4, 7, 6},   // +z
                                     {0, 2, 3}, {0, 3, 1}};  // -z
    std::vector<int>& out = walkable ? walkableTris : obstacleTris;
    for (auto& f : faces)
        for (int k = 0; k < 3; ++k) out.push_back(base + f[k]);
}

void NavGeometry::addCarve(const Mat4& m, Vec3 center, Vec3 size) {
    const Vec3 h = glm::abs(size) * 0.5f;
    Box b;
    b.minY = std::numeric_limits<float>::max();
    b.maxY = -std::numeric_limits<float>::max();
    const Vec2 foot[4] = {{-h.x, -h.z}, {-h.x, h.z}, {h.x, h.z}, {h.x, -h.z}};
    for (int i = 0; i < 4; ++i) {
        for (float y : {-h.y, h.y}) {
            Vec3 w = Vec3(m * Vec4(center + Vec3(foot[i].x, y, foot[i].y), 1.0f));
            b.minY = std::min(b.minY, w.y);
            b.maxY = std::max(b.maxY, w.y);
            b.corners[i] = w;
        }
    }
    carve.push_back(b);
}

// ---- the system ----

namespace {

void setFlag(dtCrowdAgentParams& p, unsigned char flag, bool on) {
    p.updateFlags =
        on ? (unsigned char)(p.updateFlags | flag) : (unsigned char)(p.updateFlags & ~flag);
}

}  // namespace

NavSystem::NavSystem(Scene& scene) : scene_(scene), filter_(std::make_unique<dtQueryFilter>()) {
    filter_->setIncludeFlags(kWalkFlag);
    filter_->setExcludeFlags(0);
}

NavSystem::~NavSystem() {
    for (NavAgent* a : agents_) {
        a->crowdIndex_ = -1;
        a->system_ = nullptr;
    }
    destroyCrowd();
    destroyMesh();
}

void NavSystem::destroyCrowd() {
    for (NavAgent* a : agents_) a->crowdIndex_ = -1;
    byIndex_.clear();
    if (crowd_) dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    slot0_ = nullptr;
}

void NavSystem::destroyMesh() {
    if (query_) dtFreeNavMeshQuery(query_);
    if (mesh_) dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
}

const dtQueryFilter& NavSystem::filter() const {
    return *filter_;
}

NavBuildSettings NavSystem::settings() const {
    NavBuildSettings s;
    if (auto* n = scene_.findFirst<NavMeshSettings>(true)) {
        s.agentRadius = n->agentRadius;
        s.agentHeight = n->agentHeight;
        s.agentMaxClimb = n->agentMaxClimb;
        s.agentMaxSlope = n->agentMaxSlope;
        s.cellSize = n->cellSize;
        s.cellHeight = n->cellHeight;
        s.maxAgents = n->maxAgents;
        s.minRegionSize = n->minRegionSize;
        s.crowdRate = n->crowdRate;
    }
    return s;
}

NavGeometry NavSystem::gather() const {
    NavGeometry g;
    std::vector<const Object*> listed;
    if (auto* n = scene_.findFirst<NavMeshSettings>(true))
        for (const auto& r : n->walkable)
            if (r) listed.push_back(r.get());
    for (Collider* c : scene_.findAll<Collider>()) {
        if (!c->enabled() || c->isTrigger) continue;
        Object& o = c->object();
        if (o.get<Rigidbody>()) continue;  // moving bodies are no part of the ground
        const bool walkable = o.get<NavWalkable>() != nullptr ||
                              std::find(listed.begin(), listed.end(), &o) != listed.end();
        const ShapeDesc d = c->shapeDesc();
        const Mat4 m = o.localToWorld();
        if (d.kind == ShapeDesc::Kind::Box) {
            g.addBox(m, c->center, d.size, walkable);
            if (!walkable) g.addCarve(m, c->center, d.size);
        } else if (d.kind == ShapeDesc::Kind::Mesh && d.vertices && d.triangles) {
            const auto& v = *d.vertices;
            const auto& t = *d.triangles;
            const int base = int(g.verts.size() / 3);
            for (Vec3 p : v) g.addVertex(Vec3(m * Vec4(p + c->center, 1.0f)));
            std::vector<int>& out = walkable ? g.walkableTris : g.obstacleTris;
            for (size_t i = 0; i + 2 < t.size(); i += 3) {
                bool ok = true;
                for (size_t k = 0; k < 3; ++k)
                    ok = ok && t[i + k] >= 0 && size_t(t[i + k]) < v.size();
                if (!ok) continue;
                for (size_t k = 0; k < 3; ++k) out.push_back(base + t[i + k]);
            }
            if (!walkable && !v.empty()) {
                Vec3 lo, hi;
                c->worldBounds(lo, hi);
                g.addCarve(Mat4(1.0f), (lo + hi) * 0.5f, hi - lo);
            }
        } else {
            // Spheres and capsules stand in as their bounding boxes.
            Vec3 lo, hi;
            c->worldBounds(lo, hi);
            g.addBox(Mat4(1.0f), (lo + hi) * 0.5f, hi - lo, walkable);
            if (!walkable) g.addCarve(Mat4(1.0f), (lo + hi) * 0.5f, hi - lo);
        }
    }
    for (NavObstacle* ob : scene_.findAll<NavObstacle>()) {
        if (!ob->enabled()) continue;
        Mat4 m = ob->object().localToWorld();
        g.addCarve(m, ob->center, ob->size);
    }
    return g;
}

void NavSystem::ensureBuilt() {
    if (!wanted_ || tried_) return;
    build();
}

bool NavSystem::build() {
    return build(gather(), settings());
}

bool NavSystem::build(const NavGeometry& geo, const NavBuildSettings& s) {
    const auto t0 = std::chrono::steady_clock::now();
    tried_ = true;
    destroyCrowd();
    destroyMesh();
    if (geo.walkableTris.empty()) return false;

    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = std::max(s.cellSize, 0.01f);
    cfg.ch = std::max(s.cellHeight, 0.01f);
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = std::max(3, int(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = std::max(0, int(std::floor(s.agentMaxClimb / cfg.ch)));
    cfg.walkableRadius = std::max(0, int(std::ceil(s.agentRadius / cfg.cs)));
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = s.minRegionSize * s.minRegionSize;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch * 1.0f;

    // Bounds of the walkable geometry: obstacles beyond it do not matter.
    const int nverts = int(geo.verts.size() / 3);
    float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
    for (int idx : geo.walkableTris)
        for (int k = 0; k < 3; ++k) {
            bmin[k] = std::min(bmin[k], geo.verts[size_t(idx) * 3 + size_t(k)]);
            bmax[k] = std::max(bmax[k], geo.verts[size_t(idx) * 3 + size_t(k)]);
        }
    // Recast rounds surfaces up to the next voxel top. Start the grid just above a
    // multiple of the cell height, so surfaces at such heights (the ground at 0, a
    // hill top at 1.5 with cells of 0.1) come out where they are.
    bmin[1] = std::floor(bmin[1] / cfg.ch) * cfg.ch - cfg.ch + 0.02f * cfg.ch;
    bmax[1] += s.agentHeight + 1.0f;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    std::unique_ptr<rcHeightfield, HeightfieldDel> hf(rcAllocHeightfield());
    if (!hf ||
        !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    {
        const int nw = int(geo.walkableTris.size() / 3);
        std::vector<unsigned char> areas(size_t(nw), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.verts.data(), nverts,
                                geo.walkableTris.data(), nw, areas.data());
        if (!rcRasterizeTriangles(&ctx, geo.verts.data(), nverts, geo.walkableTris.data(),
                                  areas.data(), nw, *hf, cfg.walkableClimb))
            return false;
        const int no = int(geo.obstacleTris.size() / 3);
        if (no > 0) {
            std::vector<unsigned char> none(size_t(no), RC_NULL_AREA);
            if (!rcRasterizeTriangles(&ctx, geo.verts.data(), nverts, geo.obstacleTris.data(),
                                      none.data(), no, *hf, cfg.walkableClimb))
                return false;
        }
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactDel> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return false;
    hf.reset();
    // Cut the obstacles' insides (grown by the agent radius) out before eroding, so
    // no walkable island stays on or in them.
    for (const NavGeometry::Box& b : geo.carve) {
        float verts[12];
        Vec3 c = (b.corners[0] + b.corners[1] + b.corners[2] + b.corners[3]) * 0.25f;
        for (int i = 0; i < 4; ++i) {
            Vec3 p = b.corners[i];
            Vec3 d = p - c;
            d.y = 0;
            float len = glm::length(d);
            if (len > 1e-5f) p += d / len * (s.agentRadius * 1.4142f);
            verts[i * 3 + 0] = p.x;
            verts[i * 3 + 1] = p.y;
            verts[i * 3 + 2] = p.z;
        }
        rcMarkConvexPolyArea(&ctx, verts, 4, b.minY - cfg.ch * 2, b.maxY + s.agentHeight,
                             RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    if (!rcBuildDistanceField(&ctx, *chf)) return false;
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    std::unique_ptr<rcContourSet, ContourDel> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return false;
    std::unique_ptr<rcPolyMesh, PolyDel> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return false;
    std::unique_ptr<rcPolyMeshDetail, DetailDel> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh))
        return false;
    chf.reset();
    cset.reset();
    if (pmesh->npolys == 0) return false;

    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&p, &data, &dataSize)) return false;
    mesh_ = dtAllocNavMesh();
    if (!mesh_ || dtStatusFailed(mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        destroyMesh();
        return false;
    }
    query_ = dtAllocNavMeshQuery();
    if (!query_ || dtStatusFailed(query_->init(mesh_, 2048))) {
        destroyMesh();
        return false;
    }

    // The crowd: capacity and agent types from the scene. It starts with room for a
    // level's usual population and grows up to the capacity as agents join.
    capacity_ = std::max(1, s.maxAgents);
    crowdStep_ = s.crowdRate > 0 ? 1.0f / s.crowdRate : 0.0f;
    sinceUpdate_ = 0;
    lastStep_ = 0;
    crowdRadius_ = std::max(0.5f, s.agentRadius);
    for (NavAgent* a : agents_) crowdRadius_ = std::max(crowdRadius_, a->radius);
    slots_ = std::clamp(firstCrowdSlots, 1, capacity_);
    crowd_ = makeCrowd(slots_);
    slot0_ = crowd_ ? crowd_->getEditableAgent(0) : nullptr;
    if (!crowd_) {
        destroyCrowd();
        destroyMesh();
        return false;
    }
    types_.clear();
    for (NavAgentType* t : scene_.findAll<NavAgentType>(true)) {
        NavCrowdType ct;
        ct.name = t->typeName;
        ct.avoidanceQuality = std::clamp(t->avoidanceQuality, -1, 3);
        ct.updateFlags = t->updateFlags();
        ct.separationWeight = t->separationWeight;
        ct.collisionQueryRange = t->collisionQueryRange;
        ct.pathOptimizationRange = t->pathOptimizationRange;
        types_.push_back(ct);
    }
    byIndex_.assign(size_t(slots_), nullptr);
    for (NavAgent* a : agents_) addAgent(*a);
    lastBuildMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

int NavSystem::polygonCount() const {
    if (!mesh_) return 0;
    int n = 0;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        if (t && t->header) n += t->header->polyCount;
    }
    return n;
}

int NavSystem::typeIndex(const std::string& name) const {
    for (size_t i = 0; i < types_.size(); ++i)
        if (types_[i].name == name) return int(i);
    return -1;
}

bool NavSystem::nearestPoint(Vec3 p, Vec3& out, Vec3 extents) const {
    if (!query_) return false;
    dtPolyRef ref = 0;
    float pt[3];
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &extents.x, filter_.get(), &ref, pt)) || !ref)
        return false;
    out = Vec3(pt[0], pt[1], pt[2]);
    return true;
}

float NavSystem::pathLength(Vec3 from, Vec3 to) const {
    const float inf = std::numeric_limits<float>::infinity();
    if (!query_) return inf;
    const float ext[3] = {2, 4, 2};
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    query_->findNearestPoly(&from.x, ext, filter_.get(), &a, pa);
    query_->findNearestPoly(&to.x, ext, filter_.get(), &b, pb);
    if (!a || !b) return inf;
    dtPolyRef path[kMaxPath];
    int n = 0;
    if (dtStatusFailed(query_->findPath(a, b, pa, pb, filter_.get(), path, &n, kMaxPath)) || !n)
        return inf;
    if (path[n - 1] != b) return inf;
    float straight[kMaxPath * 3];
    int ns = 0;
    query_->findStraightPath(pa, pb, path, n, straight, nullptr, nullptr, &ns, kMaxPath);
    float len = 0;
    for (int i = 1; i < ns; ++i) len += dtVdist(&straight[(i - 1) * 3], &straight[i * 3]);
    return len;
}

bool NavSystem::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners, bool* partial) const {
    corners.clear();
    if (partial) *partial = false;
    if (!query_) return false;
    const float ext[3] = {2, 4, 2};
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    query_->findNearestPoly(&from.x, ext, filter_.get(), &a, pa);
    query_->findNearestPoly(&to.x, ext, filter_.get(), &b, pb);
    if (!a || !b) return false;
    dtPolyRef path[kMaxPath];
    int n = 0;
    if (dtStatusFailed(query_->findPath(a, b, pa, pb, filter_.get(), path, &n, kMaxPath)) || !n)
        return false;
    float end[3] = {pb[0], pb[1], pb[2]};
    if (path[n - 1] != b) {
        // Short of the target: end at the point of the last polygon nearest to it.
        if (partial) *partial = true;
        query_->closestPointOnPoly(path[n - 1], pb, end, nullptr);
    }
    float straight[kMaxPath * 3];
    int ns = 0;
    query_->findStraightPath(pa, end, path, n, straight, nullptr, nullptr, &ns, kMaxPath);
    for (int i = 0; i < ns; ++i)
        corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return !corners.empty();
}

size_t NavSystem::agentCount() const {
    size_t n = 0;
    for (NavAgent* a : byIndex_) n += a != nullptr;
    return n;
}

// ---- agents ----

dtCrowdAgentParams NavSystem::paramsFor(const NavAgent& a) const {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = a.acceleration;
    p.maxSpeed = a.speed;
    const int ti = typeIndex(a.agentType);
    NavCrowdType def;
    def.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                      DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    const NavCrowdType& t = ti >= 0 ? types_[size_t(ti)] : def;
    p.collisionQueryRange = t.collisionQueryRange * p.radius;
    p.pathOptimizationRange = t.pathOptimizationRange * p.radius;
    p.updateFlags = t.updateFlags;
    p.obstacleAvoidanceType = (unsigned char)std::max(0, t.avoidanceQuality);
    p.separationWeight = t.separationWeight;
    return p;
}

void NavSystem::addAgent(NavAgent& a) {
    wanted_ = true;
    if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) agents_.push_back(&a);
    if (!crowd_ || a.crowdIndex_ >= 0) return;
    const dtCrowdAgentParams p = paramsFor(a);
    // Snap the object's position to the mesh; an agent far from any mesh stays out.
    Vec3 pos = a.object().position() - Vec3(0, a.baseOffset, 0);
    Vec3 on;
    if (!nearestPoint(pos, on, Vec3(crowdRadius_ * 4, 10.0f, crowdRadius_ * 4))) return;
    int idx = crowd_->addAgent(&on.x, &p);
    if (idx < 0 && growCrowd()) idx = crowd_->addAgent(&on.x, &p);
    if (idx < 0) {
        if (!warnedFull_)
            std::fprintf(stderr, "navigation: the crowd is full (%d agents); '%s' stays out\n",
                         capacity_, a.object().name.c_str());
        warnedFull_ = true;
        return;
    }
    a.crowdIndex_ = idx;
    a.from_ = a.shown_ = on;
    a.appliedSpeed_ = a.speed;
    a.appliedAcceleration_ = a.acceleration;
    a.appliedType_ = a.agentType;
    a.appliedRadius_ = a.radius;
    a.appliedHeight_ = a.height;
    a.avoids_ = (p.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0;
    a.shortcuts_ = (p.updateFlags & DT_CROWD_OPTIMIZE_VIS) != 0;
    a.tailValid_ = false;
    byIndex_[size_t(idx)] = &a;
    if (a.requestPending_) requestTarget(a);
}

dtCrowd* NavSystem::makeCrowd(int slots) const {
    dtCrowd* c = dtAllocCrowd();
    if (!c || !c->init(slots, crowdRadius_, mesh_)) {
        if (c) dtFreeCrowd(c);
        return nullptr;
    }
    setAvoidanceQualities(*c);
    return c;
}

void NavSystem::setAvoidanceQualities(dtCrowd& crowd) {
    // Qualities 0..3: low to high, as sample counts grow.
    for (int q = 0; q < 4; ++q) {
        dtObstacleAvoidanceParams op = *crowd.getObstacleAvoidanceParams(0);
        op.velBias = 0.5f;
        op.adaptiveDivs = q == 0 ? 5 : q == 1 ? 5 : 7;
        op.adaptiveRings = q <= 1 ? 2 : 2 + (q - 1);
        op.adaptiveDepth = q == 0 ? 1 : q == 1 ? 2 : 3;
        crowd.setObstacleAvoidanceParams(q, &op);
    }
}

bool NavSystem::growCrowd() {
    // Detour walks every slot of its crowd several times an update, used or not, so
    // the crowd has only as many as it needs. A full one moves into one twice as large:
    // every agent keeps its slot, place, velocity, path and walls; a path search still
    // in Detour's queue is asked for again.
    if (!crowd_ || slots_ >= capacity_) return false;
    const int slots = std::min(capacity_, slots_ * 2);
    dtCrowd* grown = makeCrowd(slots);
    if (!grown) return false;
    for (int i = 0; i < slots_; ++i) {
        const dtCrowdAgent* old = crowd_->getAgent(i);
        if (grown->addAgent(old->npos, &old->params) != i) {
            dtFreeCrowd(grown);
            return false;
        }
    }
    for (int i = 0; i < slots_; ++i) {
        const dtCrowdAgent* old = crowd_->getAgent(i);
        if (!old->active) {
            grown->removeAgent(i);
            continue;
        }
        dtCrowdAgent* ag = grown->getEditableAgent(i);
        ag->state = old->state;
        ag->partial = old->partial;
        ag->corridor.reset(old->corridor.getFirstPoly(), old->corridor.getPos());
        ag->corridor.setCorridor(old->corridor.getTarget(), old->corridor.getPath(),
                                 old->corridor.getPathCount());
        std::memcpy(static_cast<void*>(&ag->boundary), &old->boundary, sizeof ag->boundary);
        ag->topologyOptTime = old->topologyOptTime;
        std::memcpy(ag->neis, old->neis, sizeof ag->neis);
        ag->nneis = old->nneis;
        ag->desiredSpeed = old->desiredSpeed;
        dtVcopy(ag->npos, old->npos);
        dtVcopy(ag->disp, old->disp);
        dtVcopy(ag->dvel, old->dvel);
        dtVcopy(ag->nvel, old->nvel);
        dtVcopy(ag->vel, old->vel);
        std::memcpy(ag->cornerVerts, old->cornerVerts, sizeof ag->cornerVerts);
        std::memcpy(ag->cornerFlags, old->cornerFlags, sizeof ag->cornerFlags);
        std::memcpy(ag->cornerPolys, old->cornerPolys, sizeof ag->cornerPolys);
        ag->ncorners = old->ncorners;
        ag->targetState = old->targetState;
        ag->targetRef = old->targetRef;
        dtVcopy(ag->targetPos, old->targetPos);
        ag->targetPathqRef = DT_PATHQ_INVALID;
        ag->targetReplan = old->targetReplan;
        ag->targetReplanTime = old->targetReplanTime;
        if (old->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
            old->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH)
            ag->targetState = DT_CROWDAGENT_TARGET_REQUESTING;
    }
    dtFreeCrowd(crowd_);
    crowd_ = grown;
    slot0_ = crowd_->getEditableAgent(0);
    slots_ = slots;
    byIndex_.resize(size_t(slots), nullptr);
    return true;
}

void NavSystem::removeAgent(NavAgent& a) {
    if (crowd_ && a.crowdIndex_ >= 0) {
        crowd_->removeAgent(a.crowdIndex_);
        byIndex_[size_t(a.crowdIndex_)] = nullptr;
    }
    a.crowdIndex_ = -1;
    auto it = std::find(agents_.begin(), agents_.end(), &a);
    if (it != agents_.end()) {
        *it = agents_.back();
        agents_.pop_back();
    }
}

const dtCrowdAgent* NavSystem::crowdAgent(const NavAgent& a) const {
    if (!crowd_ || a.crowdIndex_ < 0) return nullptr;
    return slot0_ + a.crowdIndex_;
}

bool NavSystem::requestTarget(NavAgent& a) {
    if (tried_ && !crowd_) return false;  // this scene has no mesh to walk
    if (!crowd_ || a.crowdIndex_ < 0) {
        a.requestPending_ = true;
        return true;
    }
    a.requestPending_ = false;
    const float ext[3] = {crowdRadius_ * 4, 4.0f, crowdRadius_ * 4};
    dtPolyRef ref = 0;
    float pt[3];
    query_->findNearestPoly(&a.destination_.x, ext, filter_.get(), &ref, pt);
    if (!ref) {
        a.hasDestination_ = false;
        return false;
    }
    a.snapped_ = Vec3(pt[0], pt[1], pt[2]);
    a.tailValid_ = false;
    return crowd_->requestMoveTarget(a.crowdIndex_, ref, pt);
}

void NavSystem::applyParams(NavAgent& a, bool force) {
    // Stopped agents, and agents within their stopping distance, brake.
    const bool arrived =
        a.stoppingDistance > 0 && a.hasDestination_ && a.remainingDistance() <= a.stoppingDistance;
    const float speed = a.stopped_ || arrived ? 0.0f : a.speed;
    // Type, size (edited after the agent joined, by code say), speed or acceleration
    // changed: the parameters are rebuilt whole from the agent and its type.
    const bool shape = a.agentType != a.appliedType_ || a.radius != a.appliedRadius_ ||
                       a.height != a.appliedHeight_;
    if (!force && !shape && speed == a.appliedSpeed_ && a.acceleration == a.appliedAcceleration_)
        return;
    dtCrowdAgentParams p = paramsFor(a);
    p.maxSpeed = speed;
    p.maxAcceleration = a.acceleration;
    // Held at speed 0 the agent has no velocity to choose: Detour would sample the
    // zero velocity against every neighbour and wall each update and end on it all
    // the same (its desired velocity is zero too), so avoidance is off until it goes on.
    if (speed == 0.0f) p.updateFlags &= (unsigned char)~DT_CROWD_OBSTACLE_AVOIDANCE;
    crowd_->updateAgentParameters(a.crowdIndex_, &p);
    a.avoids_ = (p.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0;
    a.shortcuts_ = (p.updateFlags & DT_CROWD_OPTIMIZE_VIS) != 0;
    a.appliedSpeed_ = speed;
    a.appliedAcceleration_ = a.acceleration;
    a.appliedType_ = a.agentType;
    a.appliedRadius_ = a.radius;
    a.appliedHeight_ = a.height;
}

void NavSystem::frame() {
    if (!crowd_) return;
    step(scene_.engine().time().deltaTime);
}

void NavSystem::chooseUpdateWork() {
    // Detour's avoidance samples velocities around the desired one and scores each
    // against the neighbours and walls it was given. With none of either, every score
    // is only the distance to the desired and the current velocity, and the sampling
    // ends on a rounding of the desired velocity; so an agent in the open takes its
    // desired velocity as it is and skips the sampling. In the open means: no other
    // agent within its collision query range (from the positions the update starts
    // with; the update's own neighbour test also asks for overlapping heights), and
    // no wall segment of its local boundary faces it (the update adds only those).
    // The agents sorted by x: the ones within a range of an agent are a run of them.
    byX_.clear();
    for (int i = 0; i < slots_; ++i) {
        const dtCrowdAgent* ag = slot0_ + i;
        if (byIndex_[size_t(i)] && ag->active) byX_.push_back({ag->npos[0], ag->npos[2], i});
    }
    std::sort(byX_.begin(), byX_.end(), [](const Spot& a, const Spot& b) {
        return a.x < b.x || (a.x == b.x && a.index < b.index);
    });
    for (const Spot& spot : byX_) {
        const int i = spot.index;
        dtCrowdAgent* ag = slot0_ + i;
        const NavAgent& a = *byIndex_[size_t(i)];
        if (a.avoids_ && ag->state == DT_CROWDAGENT_STATE_WALKING &&
            dtVdist2DSqr(ag->npos, ag->boundary.getCenter()) >
                dtSqr(ag->params.collisionQueryRange * 0.25f)) {
            // The wall query the update would make now, with the same inputs, made
            // here so that its walls are known; the update then finds it fresh.
            ag->boundary.update(ag->corridor.getFirstPoly(), ag->npos,
                                ag->params.collisionQueryRange,
                                const_cast<dtNavMeshQuery*>(crowd_->getNavMeshQuery()),
                                crowd_->getFilter(ag->params.queryFilterType));
        }
        bool open = a.avoids_;
        for (int k = 0; k < ag->boundary.getSegmentCount() && open; ++k) {
            const float* seg = ag->boundary.getSegment(k);
            open = dtTriArea2D(ag->npos, seg, seg + 3) < 0.0f;
        }
        const float range = ag->params.collisionQueryRange;
        auto near = std::lower_bound(byX_.begin(), byX_.end(), ag->npos[0] - range,
                                     [](const Spot& p, float x) { return p.x < x; });
        for (; open && near != byX_.end() && near->x <= ag->npos[0] + range; ++near) {
            if (near->index == i) continue;
            const float dx = ag->npos[0] - near->x;
            const float dz = ag->npos[2] - near->z;
            open = dx * dx + dz * dz > range * range;
        }
        setFlag(ag->params, DT_CROWD_OBSTACLE_AVOIDANCE, a.avoids_ && !open);
        // Shortening the corridor to the farthest corner in sight (a ray cast over the
        // mesh each time): one update in two per agent, staggered over the agents,
        // which is a few centimetres of walking. Detour leaves its rate to the game.
        setFlag(ag->params, DT_CROWD_OPTIMIZE_VIS,
                a.shortcuts_ && (updates_ + unsigned(i)) % kShortcutEvery == 0);
    }
}

float NavSystem::turnCosWithin(float maxTurn) {
    // A turn of at most 0.999 of maxTurn. The float arc cosine is off by a few parts
    // in ten million, far less than the 0.1 % kept in hand, so every turn this lets
    // through also passes `angle <= maxTurn` with the arc cosine.
    return maxTurn > 0 ? std::cos(glm::radians(maxTurn) * 0.5f * 0.999f) : 2.0f;
}

void NavSystem::step(float dt) {
    if (!crowd_) return;
    sinceUpdate_ += dt;
    // The crowd updates at its own rate: on the frame that comes nearest to a whole
    // step since the last update (every other frame at 60 frames a second, every
    // frame at 30 or fewer). In between, objects go on along their last step.
    const bool due = sinceUpdate_ > 0 && sinceUpdate_ >= crowdStep_ - 0.5f * dt;
    if (due) {
        for (NavAgent* a : agents_)
            if (a->crowdIndex_ >= 0) {
                applyParams(*a, false);
                const dtCrowdAgent* ag = slot0_ + a->crowdIndex_;
                a->from_ = Vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
            }
        chooseUpdateWork();
        crowd_->update(sinceUpdate_, nullptr);
        ++updates_;
        lastStep_ = sinceUpdate_;
        sinceUpdate_ = 0;
    }
    const float ahead = lastStep_ > 0 ? sinceUpdate_ / lastStep_ : 0.0f;
    for (NavAgent* a : agents_) {
        if (a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = slot0_ + a->crowdIndex_;
        Object& o = a->object();
        const Vec3 at(ag->npos[0], ag->npos[1], ag->npos[2]);
        a->shown_ = ahead > 0 ? at + (at - a->from_) * ahead : at;
        o.setPosition(a->shown_ + Vec3(0, a->baseOffset, 0));
        if (a->updateRotation && dt > 0) {
            const Vec3 v(ag->vel[0], 0.0f, ag->vel[2]);
            if (glm::length(v) > 0.05f) {
                // The velocity changes only with a crowd update: so does the facing.
                if (v != a->faceFor_) {
                    a->faceFor_ = v;
                    a->face_ = lookRotation(glm::normalize(v), Vec3(0, 1, 0));
                }
                const Quat want = a->face_;
                Quat have = o.rotation();
                const float cosHalf = std::min(1.0f, std::abs(glm::dot(want, have)));
                float maxTurn = a->angularSpeed * dt;
                // Most turns of a frame are far within the limit: known from the cosine
                // of the half angle, without its arc cosine.
                if (maxTurn != a->turnFor_) {
                    a->turnFor_ = maxTurn;
                    a->turnCos_ = turnCosWithin(maxTurn);
                }
                if (cosHalf >= a->turnCos_) {
                    o.setRotation(want);
                    continue;
                }
                float angle = glm::degrees(2.0f * std::acos(cosHalf));
                if (angle <= maxTurn || angle < 1e-3f)
                    o.setRotation(want);
                else
                    o.setRotation(glm::slerp(have, want, maxTurn / angle));
            }
        }
    }
}

void NavSystem::refreshTail(const NavAgent& a) const {
    const dtCrowdAgent* ag = crowdAgent(a);
    if (!ag) return;
    const dtPathCorridor& c = ag->corridor;
    const int n = c.getPathCount();
    const dtPolyRef* path = c.getPath();
    const float* tgt = c.getTarget();
    // A cheap fingerprint of the corridor: its ends, its length, the first corner.
    uint64_t key = uint64_t(n) * 1000003u;
    if (n > 0) key ^= (uint64_t(path[0]) << 1) ^ (uint64_t(path[n - 1]) << 17);
    uint32_t bits[3];
    std::memcpy(bits, tgt, sizeof bits);
    key ^= uint64_t(bits[0]) * 31 + uint64_t(bits[1]) * 131 + uint64_t(bits[2]) * 1031;
    Vec3 first = ag->ncorners > 0 ? Vec3(ag->cornerVerts[0], ag->cornerVerts[1], ag->cornerVerts[2])
                                  : Vec3(tgt[0], tgt[1], tgt[2]);
    if (a.tailValid_ && key == a.corridorKey_ && first == a.firstCorner_) return;
    a.corridorKey_ = key;
    a.firstCorner_ = first;
    a.tailValid_ = true;
    // Corners of the whole corridor, summed after the first one.
    float straight[kMaxPath * 3];
    int ns = 0;
    query_->findStraightPath(ag->npos, tgt, path, n, straight, nullptr, nullptr, &ns, kMaxPath);
    float len = 0;
    int start = 0;
    // The straight path starts at the agent; skip to the first corner.
    if (ns > 1) start = 1;
    for (int i = start + 1; i < ns; ++i) len += dtVdist(&straight[(i - 1) * 3], &straight[i * 3]);
    if (ns >= kMaxPath) len += dtVdist(&straight[(ns - 1) * 3], tgt);
    a.tailLength_ = len;
}

void NavSystem::pathCorners(const NavAgent& a, std::vector<Vec3>& out) const {
    out.clear();
    const dtCrowdAgent* ag = crowdAgent(a);
    if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    const dtPathCorridor& c = ag->corridor;
    float straight[kMaxPath * 3];
    int ns = 0;
    query_->findStraightPath(ag->npos, c.getTarget(), c.getPath(), c.getPathCount(), straight,
                             nullptr, nullptr, &ns, kMaxPath);
    for (int i = 0; i < ns; ++i)
        out.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
}

void NavSystem::drawMesh(Gizmos& g) const {
    if (!mesh_) return;
    const Color saved = g.color;
    g.color = Color(0.2f, 0.7f, 1.0f, 1.0f);
    const dtNavMesh& m = *mesh_;
    for (int ti = 0; ti < m.getMaxTiles(); ++ti) {
        const dtMeshTile* t = m.getTile(ti);
        if (!t || !t->header) continue;
        for (int i = 0; i < t->header->polyCount; ++i) {
            const dtPoly& p = t->polys[i];
            for (int k = 0; k < p.vertCount; ++k) {
                const float* va = &t->verts[p.verts[k] * 3];
                const float* vb = &t->verts[p.verts[(k + 1) % p.vertCount] * 3];
                const Vec3 lift(0, 0.05f, 0);
                g.line(Vec3(va[0], va[1], va[2]) + lift, Vec3(vb[0], vb[1], vb[2]) + lift);
            }
        }
    }
    g.color = saved;
}

}  // namespace eng
