#include "presentation/Spline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/debug_log.h"
#include "platform/game_clock.h"
#include "platform/particle_effect.h"
#include "platform/services.h"

namespace {
constexpr int kLinesPerSegment = 1000;
static_assert(sizeof(Spline::Stop) == 64, "a line's record fills one cache line");
// The last node closes the loop when it lies this close to the start.
constexpr float kClosedLoopDistance = 1e-7f;

// The cubic Bezier p0(1-t)^3 + h1 3t(1-t)^2 + h2 3t^2(1-t) + p3 t^3, written
// relative to p0 (the weights sum to 1): coincident points then give exactly
// p0, so a segment of no length sums to 0 rather than to rounding noise.
Vector3 bezier(Vector3 p0, Vector3 h1, Vector3 h2, Vector3 p3, float t) {
    float u = 1 - t;
    return p0 + (h1 - p0) * (3 * t * u * u) + (h2 - p0) * (3 * t * t * u) + (p3 - p0) * (t * t * t);
}

void clearLinks(SplineHandle* h) {
    if (!h) return;
    h->Origin.reset();
    h->Opposite.reset();
}

SceneObject* objectOf(SplineHandle* h) { return h ? &h->gameObject() : nullptr; }
}  // namespace

const EnumInfo& enumInfo(DraggableSplineEndAction) {
    static const EnumInfo e = makeEnumInfo<DraggableSplineEndAction>(
        "DraggableSplineEndAction",
        {{"Respawn", DraggableSplineEndAction::Respawn}, {"Destroy", DraggableSplineEndAction::Destroy}});
    return e;
}

void SplineDraggableContext::declare(RecordDecl<SplineDraggableContext>& d) {
    d.named("SplineDraggableContext")
        .field("Dragable", &SplineDraggableContext::Dragable)
        .field("Time", &SplineDraggableContext::Time)
        .field("Invalid", &SplineDraggableContext::Invalid)
        .field("DependentObject", &SplineDraggableContext::DependentObject);
}

void Spline::Line::declare(RecordDecl<Line>& d) {
    d.named("Line").field("From", &Line::From).field("To", &Line::To).field("Length", &Line::Length);
}

bool Spline::removeMissingSegments() {
    auto gone = std::remove_if(Segments.begin(), Segments.end(), [](const Ref<SplineSegment>& s) { return !s; });
    bool removed = gone != Segments.end();
    Segments.erase(gone, Segments.end());
    return removed;
}

void Spline::Init() {
    _lines.clear();
    _controls.clear();
    _stops.clear();
    ++_build;
    _totalLen = 0;
    removeMissingSegments();
    _lines.reserve(Segments.size() * kLinesPerSegment);
    _stops.reserve(Segments.size() * kLinesPerSegment);

    const Vector3 start = gameObject().position();
    Vector3 p0 = start;
    double total = 0;
    for (std::size_t i = 0; i < Segments.size(); ++i) {
        SplineSegment& seg = *Segments[i];
        SplineHandle* h1 = seg.H1.get();
        SplineHandle* h2 = seg.H2.get();
        Vector3 p3 = seg.gameObject().position();
        // A handle that is gone lies on its end point, which keeps the piece drawable.
        Vector3 c1 = h1 ? h1->gameObject().position() : p0;
        Vector3 c2 = h2 ? h2->gameObject().position() : p3;

        Vector3 prev = p0;
        for (int k = 1; k <= kLinesPerSegment; ++k) {
            // The last sample is the node itself, so segments join without a seam.
            Vector3 q = k == kLinesPerSegment ? p3 : bezier(p0, c1, c2, p3, static_cast<float>(k) / kLinesPerSegment);
            float len = (q - prev).length();
            const Quaternion facing = Quaternion::lookRotation(q - prev);
            _lines.push_back({prev, q, len, facing});
            const double start = _stops.empty() ? -std::numeric_limits<double>::infinity() : total;
            total += len;
            _stops.push_back({start, total, prev, {}, {}, false});
            prev = q;
        }
        _controls.push_back({p0, c1, 0, {}});
        _controls.push_back({p3, c2, 0, {}});

        clearLinks(h1);
        clearLinks(h2);
        if (i > 0) {
            SplineSegment& before = *Segments[i - 1];
            SceneObject* joint = &before.gameObject();
            if (SplineHandle* prevH2 = before.H2.get()) {
                prevH2->Opposite = objectOf(h1);
                prevH2->Origin = joint;
            }
            if (h1) {
                h1->Opposite = objectOf(before.H2.get());
                h1->Origin = joint;
            }
            bool last = i + 1 == Segments.size();
            if (last && Vector3::distance(p3, start) <= kClosedLoopDistance) {
                SplineHandle* firstH1 = Segments.front()->H1.get();
                if (h2) {
                    h2->Opposite = objectOf(firstH1);
                    h2->Origin = &gameObject();
                }
                if (firstH1) {
                    firstH1->Opposite = objectOf(h2);
                    firstH1->Origin = &gameObject();
                }
            }
        }
        p0 = p3;
    }
    _totalLen = static_cast<float>(total);
    // No distance at or past the length (as stored, in float) is on a line,
    // so the last edge stops there when the float rounded down.
    if (!_stops.empty()) _stops.back().End = std::min(_stops.back().End, static_cast<double>(_totalLen));
    buildIndex();
    const SceneObject& self = gameObject();
    _builtAtPosition = self.position();
    _builtAtRotation = self.rotation();
    _builtAtScale = self.localScale();
    gameObject().setHasChanged(false);
}

bool Spline::Changed() {
    bool any = false;
    for (auto& seg : Segments)
        if (seg && seg->Changed()) any = true;
    return any;
}

namespace {
// The first of the n lines, in path order, that ends above x, as an offset in
// [0, n]. Branch-free halving: which half holds the answer is a select, not a jump.
std::size_t firstEndAbove(const Spline::Stop* stops, std::size_t n, double x) {
    if (n == 0) return 0;
    const Spline::Stop* base = stops;
    while (n > 1) {
        std::size_t half = n / 2;
        base = base[half].End <= x ? base + half : base;
        n -= half;
    }
    return static_cast<std::size_t>(base - stops) + (base->End <= x ? 1 : 0);
}
}  // namespace

void Spline::buildIndex() {
    _stretches.clear();
    _perStretch = 0;
    _searchEnd = 0;
    const std::size_t n = lineCount();
    _stretchLines = static_cast<std::uint32_t>(n);
    if (n == 0 || !(_stops.back().End > 0)) return;
    const double length = _stops.back().End;
    auto ends = [this](std::size_t i) { return _stops[i].End; };
    // Stretches a little shorter than the shortest line meet two lines at
    // most; a path with a sliver of a line among long ones would need
    // millions, so there are never more than four a line, and the stretches
    // around the slivers are searched.
    double shortest = length;
    for (std::size_t i = 0; i < n; ++i) {
        const double len = ends(i) - (i > 0 ? ends(i - 1) : 0.0);
        if (len > 0) shortest = std::min(shortest, len);
    }
    const double width = std::max(shortest * 0.999, length / (4.0 * static_cast<double>(n)));
    const auto count = static_cast<std::size_t>(std::ceil(length / width)) + 1;
    _perStretch = 1 / width;
    _stretches.resize(count);
    // What the lookup's rounded product sends to stretch k lies within this
    // much (relative) of k / _perStretch; the bounds below allow for far more.
    constexpr double kSlack = 1e-12;
    std::size_t first = 0, next = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const double lo = static_cast<double>(k) / _perStretch * (1 - kSlack);
        const double hi = static_cast<double>(k + 1) / _perStretch * (1 + kSlack);
        Stretch& st = _stretches[k];
        // The line that holds lo, and the next one of some length.
        while (first < n && ends(first) <= lo) ++first;
        if (first == n) {  // wholly past the end, which the lookup never asks about: searched if it does
            st = {-std::numeric_limits<double>::infinity(), 0, ~0u};
            continue;
        }
        next = std::max(next, first + 1);
        while (next < n && ends(next) <= ends(first)) ++next;
        st.split = ends(first);
        st.below = static_cast<std::uint32_t>(first);
        const bool twoAtMost = next == n || std::min(hi, length) <= ends(next);
        st.step = twoAtMost && next < n ? static_cast<std::uint32_t>(next - first)
                                        : (twoAtMost ? 0u : ~0u - static_cast<std::uint32_t>(first));
    }
    _searchEnd = length;
}

int Spline::lineOutside(float s) const {
    const std::size_t n = lineCount();
    const double x = s;
    if (n == 0 || !(s < _totalLen) || !(x < _stops.back().End)) return -1;
    return static_cast<int>(firstEndAbove(_stops.data(), n, x));
}

int Spline::lineInCrowdedStretch(std::uint32_t from, double x) const {
    // Every line before `from` ends at or before the stretch's start.
    return static_cast<int>(from + firstEndAbove(_stops.data() + from, lineCount() - from, x));
}

int Spline::lineAtByWalk(float s) const {
    // Compares s with the running sum instead of subtracting from s, the same
    // sums the search uses, so both always pick the same line. At the total
    // length (as stored, rounded to float) the walk has run off the end.
    if (!(s < _totalLen)) return -1;
    double end = 0;
    for (std::size_t i = 0; i < _lines.size(); ++i) {
        end += _lines[i].Length;
        if (s < end) return static_cast<int>(i);
    }
    return -1;
}

bool Spline::localPosesHold() const {
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const SceneObject& self = gameObject();
    return same(self.position(), _builtAtPosition) && same(self.rotation(), _builtAtRotation) &&
           same(self.localScale(), _builtAtScale);
}

void Spline::DrawDraggable(SplineDraggableContext& ctx, float delta) { drawDraggable(ctx, delta, localPosesHold()); }

void Spline::drawDraggable(SplineDraggableContext& ctx, float delta, bool localPosesHold) {
    // Without a path of some length nothing moves: the wrap-around below would divide by zero.
    if (!hasPath()) return;
    ctx.Time += delta;
    float s = ctx.Time * MoveSpeed;
    if (s > _totalLen) {
        if (DraggableSplineEndAction == ::DraggableSplineEndAction::Destroy) {
            ctx.Invalid = true;
            return;
        }
        s = std::fmod(s, _totalLen);
        ctx.Time = std::fmod(ctx.Time, _totalLen / MoveSpeed);
    }
    const int i = lineFrom(ctx.At, s);
    SceneObject* mover = ctx.Dragable.get();
    if (i < 0 || !mover) return;  // exactly at the end: the mover stays where it was
    Stop& stop = _stops[static_cast<std::size_t>(i)];
    // A copy of the pose instead of converting it, for a mover under the path
    // object that has not moved since the lines were built: the same local
    // pose either way.
    if (localPosesHold && mover->parent() == &gameObject()) {
        if (!stop.LocalKnown) {
            gameObject().childPoseFor(stop.From, _lines[static_cast<std::size_t>(i)].Facing, stop.LocalFrom,
                                      stop.LocalFacing);
            stop.LocalKnown = true;
        }
        mover->setLocalPose(stop.LocalFrom, stop.LocalFacing);
    } else
        mover->setPositionAndRotation(stop.From, _lines[static_cast<std::size_t>(i)].Facing);
}

void Spline::spawnOne() {
    SceneObject* prefab = DraggablePrefab.get();
    Scene* scene = services().scene;
    if (!prefab || !scene) return;
    SceneObject* copy = scene->instantiate(*prefab, &gameObject());
    if (!copy) return;
    SplineDraggableContext ctx;
    ctx.Dragable = copy;
    if (auto* effect = copy->getComponentInChildren<ParticleEffect>()) ctx.DependentObject = &effect->gameObject();
    _contexts.push_back(ctx);
    ++_spawned;
}

void Spline::advanceAll(float delta) {
    const bool hold = localPosesHold();
    for (auto& ctx : _contexts) {
        drawDraggable(ctx, delta, hold);
        if (ctx.Invalid || !ctx.DependentObject)
            if (SceneObject* mover = ctx.Dragable.get()) mover->destroy();
    }
    std::erase_if(_contexts, [](const SplineDraggableContext& c) { return c.Invalid || !c.DependentObject; });
}

void Spline::DoPrewarm() {
    if (!hasPath()) {
        PreWarmTime = 0;
        return;
    }
    while (PreWarmTime > 0) {
        float step = 0;
        if (spawningAllowed()) {
            float limit = currentSpawnLimit();
            PreWarmTime -= limit;
            spawnOne();
            if (PreWarmTime > 0) {
                step = std::min(SpawnDelay, PreWarmTime);
                PreWarmTime -= step;
            }
            // Delays of zero or less with no spawn limit would spawn for ever
            // without using up any time: move the rest of the time instead.
            if (SpawnCount == 0 && limit + step <= 0) {
                step = std::max(PreWarmTime, 0.0f);
                PreWarmTime = 0;
            }
        } else {
            step = PreWarmTime;
            PreWarmTime = 0;
        }
        advanceAll(step);
    }
}

void Spline::refresh() {
    bool changed = Changed();
    if (changed || _rebuild) {
        _rebuild = false;
        Init();
    }
    if (removeMissingSegments()) Init();
}

void Spline::onFrame() {
    refresh();
    if (PreWarmTime > 0) DoPrewarm();
    float dt = services().clock ? services().clock->deltaTime() : 0.0f;
    if (hasPath() && spawningAllowed()) {
        _spawnTimer += dt;
        float limit = currentSpawnLimit();
        if (_spawnTimer > limit) {
            _spawnTimer -= limit;
            spawnOne();
        }
    }
    advanceAll(dt);
    PreWarmTime = 0;
}

void Spline::AddNode() {
    Scene* scene = services().scene;
    if (!scene) return;
    // Nodes added one after another each extend the path built so far.
    refresh();
    Vector3 a = gameObject().position();
    Vector3 d = Vector3::forward();
    if (!_lines.empty()) {
        const Line& last = _lines.back();
        a = last.From;
        d = (last.To - last.From).normalized();
    }
    SceneObject* node = scene->createObject("Spline" + std::to_string(Segments.size()), &gameObject());
    node->setPosition(a + d * NewNodeOffset);
    auto* seg = node->addComponent<SplineSegment>();
    SceneObject* o1 = scene->createObject("Handle1", node);
    SceneObject* o2 = scene->createObject("Handle2", node);
    o1->setPosition(a + d * (NewNodeOffset / 3));
    o2->setPosition(a + d * (2 * NewNodeOffset / 3));
    seg->H1 = o1->addComponent<SplineHandle>();
    seg->H2 = o2->addComponent<SplineHandle>();
    Segments.push_back(seg);
}

void Spline::Close() {
    removeMissingSegments();
    if (Segments.size() < 2) {
        if (services().log)
            services().log->error("Spline " + gameObject().path() + ": Close needs at least two segments");
        return;
    }
    Segments.back()->gameObject().setPosition(gameObject().position());
    Init();
    if (SplineHandle* first = Segments.front()->H1.get()) first->SnapOppositeToAxis();
}

void Spline::declare(ClassDecl<Spline>& d) {
    d.field("DraggablePrefab", &Spline::DraggablePrefab)
        .field("NewNodeOffset", &Spline::NewNodeOffset)
        .field("Segments", &Spline::Segments, &Spline::segmentsEdited)
        .field("SpawnStartDelay", &Spline::SpawnStartDelay)
        .field("SpawnDelay", &Spline::SpawnDelay)
        .field("SpawnCount", &Spline::SpawnCount)
        .field("MoveSpeed", &Spline::MoveSpeed)
        .field("DraggableSplineEndAction", &Spline::DraggableSplineEndAction)
        .field("PreWarmTime", &Spline::PreWarmTime)
        .method("Init", &Spline::Init)
        .method("AddNode", &Spline::AddNode)
        .method("Close", &Spline::Close);
}

THROTTLE_COMPONENT(Spline)
