#include "presentation/Spline.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render_components.h"
#include "presentation/SplineOverlay.h"
#include "services/log.h"
#include "tests/support/fixture.h"

namespace {

// A spline built in a few lines: nodes with their two handles as children,
// and a mover template under an inactive "Templates" root.
class SplineTest : public RuntimeTest {
protected:
    engine::Object* root = nullptr;
    Spline* spline = nullptr;
    engine::Object* templ = nullptr;

    void build(Vector3 at = {}, bool withParticle = true) {
        root = object("Path");
        root->setPosition(at);
        spline = add<Spline>(root);
        auto* templates = object("Templates", nullptr, false);
        templ = object("Mover", templates);
        if (withParticle) {
            auto* trail = object("Trail", templ);
            add<engine::ParticleEffect>(trail);
        }
        spline->DraggablePrefab = templ;
    }
    // A segment ending at `end` with handles at h1 and h2 (world positions).
    SplineSegment* segment(const char* name, Vector3 end, Vector3 h1, Vector3 h2) {
        auto* node = object(name, root);
        node->setPosition(end);
        auto* seg = add<SplineSegment>(node);
        auto* o1 = object("Handle1", node);
        auto* o2 = object("Handle2", node);
        o1->setPosition(h1);
        o2->setPosition(h2);
        seg->H1 = add<SplineHandle>(o1);
        seg->H2 = add<SplineHandle>(o2);
        spline->Segments.push_back(seg);
        return seg;
    }
    // A straight segment from `from` to `to` with its handles at the thirds,
    // so distance along it grows evenly.
    SplineSegment* straight(const char* name, Vector3 from, Vector3 to) {
        Vector3 d = to - from;
        return segment(name, to, from + d * (1.0f / 3), from + d * (2.0f / 3));
    }
    void noPrewarmSingleMover(::DraggableSplineEndAction end) {
        spline->PreWarmTime = 0;
        spline->SpawnCount = 1;
        spline->DraggableSplineEndAction = end;
    }
    SceneObject* mover(std::size_t i = 0) { return spline->contexts().at(i).Dragable.get(); }
    // A new app for the next case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }
};

TEST_F(SplineTest, PrewarmOpensWithFiftyOneMoversOneSecondApart) {
    build();
    straight("Spline0", {}, {0, 0, 100});
    start();
    const float dt = 0.25f;
    frames(1, dt);
    const auto& movers = spline->contexts();
    ASSERT_EQ(movers.size(), 51u);
    for (std::size_t i = 0; i < movers.size(); ++i) {
        float travelled = 50.0f - static_cast<float>(i) + dt;  // the prewarm, then this frame's step
        EXPECT_NEAR(movers[i].Time, travelled, 1e-4f) << "mover " << i;
        // Snapped to the start of the 0.1-long line its distance falls in.
        float z = movers[i].Dragable->position().z;
        float s = travelled * spline->MoveSpeed;
        EXPECT_LE(z, s + 1e-3f);
        EXPECT_GT(z, s - 0.1f - 1e-3f);
    }
    EXPECT_EQ(spline->PreWarmTime, 0.0f);
    frames(1, dt);
    EXPECT_EQ(spline->contexts().size(), 51u) << "the prewarm runs once";
}

TEST_F(SplineTest, RespawnWrapsToTheStartAfterTheWholePath) {
    build();
    straight("Spline0", {}, {0, 0, 10});
    noPrewarmSingleMover(::DraggableSplineEndAction::Respawn);
    start();
    frames(66, 0.3f);  // 19.8 s: 9.9 along the 10-long path
    ASSERT_EQ(spline->contexts().size(), 1u);
    EXPECT_NEAR(mover()->position().z, 9.9f, 0.02f);
    frames(1, 0.3f);  // 20.1 s: past the end
    ASSERT_EQ(spline->contexts().size(), 1u);
    EXPECT_LT(mover()->position().z, 0.06f);
    EXPECT_NEAR(spline->contexts()[0].Time, 0.1f, 1e-3f);
    EXPECT_EQ(spline->spawned(), 1);
}

TEST_F(SplineTest, DestroyRemovesTheMoverOnTheFirstFramePastTheEnd) {
    build();
    straight("Spline0", {}, {0, 0, 10});
    noPrewarmSingleMover(::DraggableSplineEndAction::Destroy);
    start();
    frames(66, 0.3f);
    ASSERT_EQ(spline->contexts().size(), 1u);
    Ref<SceneObject> copy = mover();
    frames(1, 0.3f);
    EXPECT_TRUE(spline->contexts().empty());
    EXPECT_FALSE(copy) << "the copy is destroyed with its context";
    frames(20, 0.3f);
    EXPECT_EQ(spline->spawned(), 1) << "a finished mover is not replaced past SpawnCount";
}

TEST_F(SplineTest, SpawnCountLimitsSpawnsEvenAfterMoversAreGone) {
    build();
    straight("Spline0", {}, {0, 0, 1});  // each mover lives 2 s
    spline->PreWarmTime = 0;
    spline->SpawnCount = 3;
    spline->SpawnStartDelay = 2;
    spline->SpawnDelay = 1;
    spline->DraggableSplineEndAction = ::DraggableSplineEndAction::Destroy;
    start();
    std::vector<int> spawnFrames;
    for (int frame = 1; frame <= 60; ++frame) {
        int before = spline->spawned();
        frames(1, 0.25f);
        if (spline->spawned() != before) spawnFrames.push_back(frame);
    }
    // The first frames past 2 s, then 1 s more twice; never again.
    EXPECT_EQ(spawnFrames, (std::vector<int>{9, 13, 17}));
    EXPECT_TRUE(spline->contexts().empty());
}

TEST_F(SplineTest, MovingANodeRebuildsThePathAndMoversKeepTheirDistance) {
    build();
    auto* seg = straight("Spline0", {}, {0, 0, 10});
    noPrewarmSingleMover(::DraggableSplineEndAction::Respawn);
    start();
    frames(16, 0.25f);  // 4 s: 2 along the path
    ASSERT_EQ(spline->contexts().size(), 1u);
    EXPECT_NEAR(mover()->position().z, 2.0f, 0.02f);

    // Lay the path along x instead; the handles move with their node.
    seg->gameObject().setPosition({10, 0, 0});
    seg->H1->gameObject().setPosition({10.0f / 3, 0, 0});
    seg->H2->gameObject().setPosition({20.0f / 3, 0, 0});
    frames(1, 0.25f);
    Vector3 p = mover()->position();
    EXPECT_NEAR(p.x, 2.125f, 0.02f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    EXPECT_NEAR(spline->lines().back().To.x, 10.0f, 1e-4f);
}

TEST_F(SplineTest, MovingAnyNodeOrHandleRebuildsOnTheNextFrame) {
    enum Part { Node, FirstHandle, SecondHandle };
    for (Part part : {Node, FirstHandle, SecondHandle}) {
        SCOPED_TRACE(part);
        fresh();
        build();
        auto* seg = straight("Spline0", {}, {0, 0, 10});
        spline->PreWarmTime = 0;
        start();
        frames(2);
        std::vector<Spline::Line> before = spline->lines();
        frames(2);
        EXPECT_EQ(spline->lines()[500].From, before[500].From) << "no move, no change";
        SceneObject* moved = part == Node          ? &seg->gameObject()
                             : part == FirstHandle ? &seg->H1->gameObject()
                                                   : &seg->H2->gameObject();
        // Moving the node drags its handles along, which a handle move does not.
        moved->setLocalPosition(moved->localPosition() + Vector3{0, 5, 0});
        frames(1);
        EXPECT_GT(spline->lines()[500].From.y, before[500].From.y + 0.5f);
    }
}

TEST_F(SplineTest, AddNodeExtendsThePathAlongItsLastDirection) {
    build({1, 2, 3});
    spline->NewNodeOffset = 6;
    spline->PreWarmTime = 0;
    start();
    frames(1);
    ASSERT_TRUE(callMethod(*spline, "AddNode", CallArg::none()));
    ASSERT_EQ(spline->Segments.size(), 1u);
    SceneObject& first = spline->Segments[0]->gameObject();
    EXPECT_EQ(first.name(), "Spline0");
    EXPECT_EQ(first.parent(), root);
    EXPECT_EQ(first.position(), (Vector3{1, 2, 9}));
    EXPECT_EQ(spline->Segments[0]->H1->gameObject().name(), "Handle1");
    EXPECT_EQ(spline->Segments[0]->H1->gameObject().parent(), &first);
    EXPECT_NEAR(spline->Segments[0]->H1->gameObject().position().z, 5.0f, 1e-5f);
    EXPECT_NEAR(spline->Segments[0]->H2->gameObject().position().z, 7.0f, 1e-5f);

    // Straight away, without a frame between: the new node extends the first.
    spline->AddNode();
    ASSERT_EQ(spline->Segments.size(), 2u);
    SceneObject& second = spline->Segments[1]->gameObject();
    EXPECT_EQ(second.name(), "Spline1");
    // From the start of the last line (one thousandth short of the end).
    EXPECT_NEAR(second.position().z, 9.0f - 0.006f + 6.0f, 1e-3f);
    EXPECT_NEAR(second.position().x, 1.0f, 1e-5f);
    frames(1);
    EXPECT_EQ(spline->lines().size(), 2000u);
    EXPECT_NEAR(spline->totalLength(), 12.0f - 0.006f, 1e-3f);
}

TEST_F(SplineTest, ClosingTwoSegmentsLinksTheJointsAndMirrorsTheLastHandle) {
    const Vector3 start{1, 2, 3};
    build(start);
    auto* a = segment("A", start + Vector3{10, 0, 0}, start + Vector3{0, 0, 3}, start + Vector3{10, 0, -3});
    auto* b = segment("B", start + Vector3{10, 0, 10}, start + Vector3{10, 0, 3}, start + Vector3{4, 0, 12});
    spline->PreWarmTime = 0;
    this->start();
    frames(1);
    EXPECT_EQ(a->H1->Origin, nullptr) << "an open path leaves the first handle unlinked";
    ASSERT_TRUE(callMethod(*spline, "Close", CallArg::none()));

    EXPECT_EQ(b->gameObject().position(), start);
    // The last node's second handle moved with it, then was mirrored through
    // the start, opposite the first handle, keeping its distance.
    Vector3 h2 = b->H2->gameObject().position();
    EXPECT_NEAR(h2.x, start.x, 1e-4f);
    EXPECT_NEAR(h2.y, start.y, 1e-4f);
    EXPECT_NEAR(h2.z, start.z - std::sqrt(40.0f), 1e-4f);

    EXPECT_EQ(b->H2->Opposite, &a->H1->gameObject());
    EXPECT_EQ(b->H2->Origin, root);
    EXPECT_EQ(a->H1->Opposite, &b->H2->gameObject());
    EXPECT_EQ(a->H1->Origin, root);
    // The joint in the middle.
    EXPECT_EQ(a->H2->Opposite, &b->H1->gameObject());
    EXPECT_EQ(a->H2->Origin, &a->gameObject());
    EXPECT_EQ(b->H1->Opposite, &a->H2->gameObject());
    EXPECT_EQ(b->H1->Origin, &a->gameObject());

    frames(1);
    EXPECT_EQ(spline->lines().back().To, start) << "the loop ends where it began";
}

TEST_F(SplineTest, CloseRefusesASingleSegment) {
    build();
    auto* only = straight("Spline0", {}, {0, 0, 10});
    start();
    spline->Close();
    EXPECT_EQ(only->gameObject().position(), (Vector3{0, 0, 10}));
    EXPECT_TRUE(log.contains("Close needs at least two segments"));
}

TEST_F(SplineTest, TemplateWithoutParticleEffectIsDestroyedOnItsSpawnFrame) {
    build({}, false);
    straight("Spline0", {}, {0, 0, 10});  // default prewarm: 100 s of spawns, each gone at once
    start();
    frames(1);
    EXPECT_GT(spline->spawned(), 0);
    EXPECT_TRUE(spline->contexts().empty());
    EXPECT_EQ(root->childCount(), 1) << "only the node is left under the path";
    frames(10, 0.25f);
    EXPECT_TRUE(spline->contexts().empty());
    EXPECT_EQ(root->childCount(), 1);
}

TEST_F(SplineTest, MoverEndsWhenItsParticleEffectObjectIsGone) {
    build();
    straight("Spline0", {}, {0, 0, 10});
    noPrewarmSingleMover(::DraggableSplineEndAction::Respawn);
    start();
    frames(2);
    ASSERT_EQ(spline->contexts().size(), 1u);
    Ref<SceneObject> copy = mover();
    copy->find("Trail")->destroy();
    frames(2);
    EXPECT_TRUE(spline->contexts().empty());
    EXPECT_FALSE(copy);
}

TEST_F(SplineTest, EmptyOrZeroLengthPathSpawnsAndMovesNothing) {
    for (bool withSegment : {false, true}) {
        SCOPED_TRACE(withSegment ? "zero-length segment" : "no segment");
        fresh();
        build({4, 0, 0});
        if (withSegment) segment("Spline0", {4, 0, 0}, {4, 0, 0}, {4, 0, 0});
        spline->DraggableSplineEndAction = ::DraggableSplineEndAction::Respawn;
        start();
        frames(30, 0.25f);
        EXPECT_EQ(spline->spawned(), 0);
        EXPECT_TRUE(spline->contexts().empty());
        EXPECT_FALSE(std::isnan(spline->totalLength()));
    }
}

TEST_F(SplineTest, PrewarmWithZeroDelaysEndsInsteadOfSpawningForEver) {
    build();
    straight("Spline0", {}, {0, 0, 10});
    spline->SpawnDelay = 0;
    start();
    frames(1);
    EXPECT_EQ(spline->PreWarmTime, 0.0f);
    EXPECT_EQ(spline->spawned(), 2) << "one in the prewarm, one in the frame";
}

TEST_F(SplineTest, MoversUnderATurnedScaledPathStandWhereAWorldPoseWritePutsThem) {
    // Movers copy a local pose worked out when the path is built; it must be
    // the very pose a world-pose write gives, and a path object moved since
    // (before its rebuild) must not leave them at the old place.
    struct Case {
        const char* name;
        bool moveAfterBuild;
    };
    for (const Case& c : {Case{"path object as built", false}, Case{"path object moved since the build", true}}) {
        SCOPED_TRACE(c.name);
        fresh();
        build({3, 1, -2});
        root->setRotation(Quaternion::euler({10, 35, -5}));
        root->setLocalScale({2, 1, 0.5f});
        segment("A", {5, 0, 5}, {0, 3, 2}, {7, 1, 1});
        segment("B", {0, 0, 12}, {3, -2, 9}, {1, 0, 20});
        spline->PreWarmTime = 0;
        spline->SpawnCount = 2;
        spline->SpawnDelay = 0.5f;
        start();
        frames(90);
        ASSERT_EQ(spline->contexts().size(), 2u);
        if (c.moveAfterBuild) root->setPosition({-4, 0, 7});
        SplineDraggableContext ctx = spline->contexts()[0];
        spline->DrawDraggable(ctx, 1.0f / 60);
        const int line = spline->lineAt(ctx.Time * spline->MoveSpeed);
        ASSERT_GE(line, 0);
        const Spline::Line& l = spline->lines()[static_cast<std::size_t>(line)];
        // The same write by world pose, on the other mover.
        SceneObject* placed = ctx.Dragable.get();
        SceneObject* reference = mover(1);
        reference->setPositionAndRotation(l.From, l.Facing);
        const Vector3 p = placed->localPosition(), q = reference->localPosition();
        const Quaternion a = placed->localRotation(), b = reference->localRotation();
        EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
        EXPECT_NEAR(Vector3::distance(placed->position(), l.From), 0, 1e-4f);
    }
}

TEST_F(SplineTest, SearchPicksTheSameLineAsTheWalkEverywhere) {
    build();
    segment("A", {5, 0, 5}, {0, 3, 2}, {7, 1, 1});
    segment("B", {0, 0, 12}, {3, -2, 9}, {1, 0, 20});
    segment("C", {0, 0, 12}, {0, 0, 12}, {0, 0, 12});  // zero length: every line skipped
    segment("D", {9, 0, 9}, {2, 2, 14}, {8, 0, 7});
    spline->PreWarmTime = 0;
    start();
    frames(1);
    ASSERT_EQ(spline->lines().size(), 4000u);
    std::vector<float> probes{-1.0f, 0.0f, spline->totalLength(), spline->totalLength() + 1, 1e9f};
    // Every line boundary, and the floats just either side of it.
    float end = 0;
    for (const auto& line : spline->lines()) {
        end += line.Length;
        probes.push_back(end);
        probes.push_back(std::nextafter(end, -1e9f));
        probes.push_back(std::nextafter(end, 1e9f));
    }
    // The edges of the stretches the search indexes by.
    const int n = static_cast<int>(spline->lines().size());
    for (int k = 0; k <= n; ++k) {
        float edge = spline->totalLength() * static_cast<float>(k) / static_cast<float>(n);
        probes.push_back(edge);
        probes.push_back(std::nextafter(edge, 1e9f));
    }
    for (float s : probes) {
        const int walk = spline->lineAtByWalk(s);
        ASSERT_EQ(spline->lineAt(s), walk) << "s = " << s;
        // A mover's last line as the starting point: right, just behind, far behind, ahead, stale.
        for (int hint : {walk, walk - 1, walk - 3, walk - 8, walk - 9, walk + 1, walk + 5, 0, n - 1, n + 5, -1}) {
            SplineLineSpan at = spline->spanOf(hint);
            ASSERT_EQ(spline->lineFrom(at, s), walk) << "s = " << s << ", from line " << hint;
            if (walk >= 0) {
                ASSERT_EQ(at.Line, walk) << "s = " << s << ": the mover now stands on the line found";
            }
        }
    }
    EXPECT_EQ(spline->lineAt(spline->totalLength() + 1), -1);
    EXPECT_EQ(spline->lineAt(0), 0);

    // A mover's span from before the path was rebuilt says nothing about the new lines.
    SplineLineSpan stale = spline->spanOf(n / 2);
    const float s = static_cast<float>((stale.Start + stale.End) / 2);
    spline->Segments.front()->gameObject().setPosition({5, 0, 1});
    frames(1);
    EXPECT_NE(spline->lineAtByWalk(s), n / 2) << "the rebuilt path puts that distance elsewhere";
    EXPECT_EQ(spline->lineFrom(stale, s), spline->lineAtByWalk(s));
}

// Paths whose lines differ wildly in length: a sliver among long lines
// crowds many line ends into one stretch of the index; a long path makes
// the distances coarse floats.
TEST_F(SplineTest, SearchPicksTheSameLineAsTheWalkOnSliversAndLongPaths) {
    struct Case {
        const char* name;
        std::vector<Vector3> ends;  // straight segments from the origin through these points
    };
    const std::vector<Case> cases = {
        {"a sliver between long segments", {{0, 0, 40}, {0, 0, 40.0005f}, {30, 0, 40.0005f}}},
        {"slivers at both ends", {{0, 0, 0.0003f}, {0, 0, 25}, {0, 0.0002f, 25}}},
        {"a long path of coarse distances", {{0, 0, 6000}, {9000, 0, 6000}, {9000, 0, -2000}}},
    };
    for (const Case& c : cases) {
        fresh();
        build();
        Vector3 from{};
        for (const Vector3& to : c.ends) {
            straight("Spline", from, to);
            from = to;
        }
        spline->PreWarmTime = 0;
        start();
        frames(1);
        const float total = spline->totalLength();
        std::vector<float> probes;
        float end = 0;
        for (const auto& line : spline->lines()) {
            end += line.Length;
            probes.insert(probes.end(), {end, std::nextafter(end, -1e9f), std::nextafter(end, 1e9f)});
        }
        for (int k = 0; k <= 20000; ++k) probes.push_back(total * static_cast<float>(k) / 20000);
        for (float s : probes) {
            const int walk = spline->lineAtByWalk(s);
            ASSERT_EQ(spline->lineAt(s), walk) << c.name << ", s = " << s;
            for (int hint : {walk, walk - 1, walk + 1, 0}) {
                SplineLineSpan at = spline->spanOf(hint);
                ASSERT_EQ(spline->lineFrom(at, s), walk) << c.name << ", s = " << s << ", from line " << hint;
            }
        }
    }
}

}  // namespace

namespace {
TEST_F(SplineTest, OverlayShowsTheCurrentPathNodesAndHandles) {
    build();
    auto* seg = straight("Spline0", {}, {0, 0, 10});
    straight("Spline1", {0, 0, 10}, {10, 0, 10});
    spline->PreWarmTime = 0;
    start();
    frames(1);
    seg->gameObject().setPosition({0, 0, 12});  // not yet rebuilt by a frame
    SplineOverlay overlay = splineOverlay(*spline);
    ASSERT_EQ(overlay.lines.size(), 2000u + 4u);
    EXPECT_EQ(overlay.lines[999].to, (Vector3{0, 0, 12})) << "drawn from the moved node";
    EXPECT_EQ(overlay.lines[0].color, Color::white());
    EXPECT_EQ(overlay.lines[2000].color, (Color{0, 1, 0, 1}));
    ASSERT_EQ(overlay.spheres.size(), 6u);
    EXPECT_EQ(overlay.spheres[2].center, (Vector3{0, 0, 12}));
    EXPECT_EQ(overlay.spheres[2].radius, 0.5f);
    EXPECT_EQ(overlay.spheres[0].radius, 0.02f);
}
}  // namespace

namespace {
TEST_F(SplineTest, ASegmentWithoutItsHandlesIsADataProblemYetStillDraws) {
    build();
    auto* node = object("Spline0", root);
    node->setPosition({0, 0, 10});
    auto* seg = add<SplineSegment>(node);
    spline->Segments.push_back(seg);
    DataProblems problems;
    classInfo<SplineSegment>().validate(*seg, problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].field, "H1");
    EXPECT_EQ(problems[1].field, "H2");
    spline->PreWarmTime = 0;
    start();
    frames(1);
    EXPECT_NEAR(spline->totalLength(), 10.0f, 1e-3f) << "a straight line between the ends";
}
}  // namespace

namespace {
TEST_F(SplineTest, AtExactlyTheTotalLengthTheMoverStaysWhereItWas) {
    build();
    straight("Spline0", {}, {0, 0, 7});
    segment("Spline1", {3, 1, 9}, {0, 2, 8}, {2, 0, 11});
    spline->PreWarmTime = 0;
    spline->MoveSpeed = 1;
    spline->DraggableSplineEndAction = ::DraggableSplineEndAction::Destroy;
    auto* probe = object("Probe");
    start();
    frames(1);
    const Vector3 parked{50, 50, 50};
    probe->setPosition(parked);
    SplineDraggableContext ctx;
    ctx.Dragable = probe;
    ctx.Time = spline->totalLength();
    spline->DrawDraggable(ctx, 0);
    EXPECT_EQ(probe->position(), parked);
    EXPECT_FALSE(ctx.Invalid) << "only past the end does Destroy finish it";

    ctx.Time = std::nextafter(spline->totalLength(), 0.0f);
    spline->DrawDraggable(ctx, 0);
    EXPECT_EQ(probe->position(), spline->lines().back().From) << "just short of the end: the last line";
    Vector3 facing = (spline->lines().back().To - spline->lines().back().From).normalized();
    EXPECT_GT(Vector3::dot(probe->forward(), facing), 0.9999f);
}
}  // namespace

namespace {
// A mover stands on the start of its line and looks along it, to the bit:
// the first and last lines of each piece, one inside a curve, and a piece
// whose handles are gone (drawn straight between its ends).
TEST_F(SplineTest, AMoverStandsOnTheStartOfItsLineFacingAlongIt) {
    build({1, 2, 3});
    straight("Spline0", {1, 2, 3}, {1, 2, 10});
    segment("Spline1", {4, 3, 12}, {1, 4, 11}, {3, 2, 14});
    auto* bare = object("Spline2", root);
    bare->setPosition({9, 3, 15});
    spline->Segments.push_back(add<SplineSegment>(bare));
    spline->PreWarmTime = 0;
    spline->SpawnStartDelay = 1e9f;
    spline->MoveSpeed = 1;
    auto* probe = object("Probe");
    start();
    frames(1);
    const auto& lines = spline->lines();
    ASSERT_EQ(lines.size(), 3000u);
    for (std::size_t i : {0u, 1u, 999u, 1000u, 1437u, 1999u, 2000u, 2500u, 2999u}) {
        double before = 0;
        for (std::size_t j = 0; j < i; ++j) before += lines[j].Length;
        const float s = static_cast<float>(before + lines[i].Length / 2);
        ASSERT_EQ(spline->lineAt(s), static_cast<int>(i)) << "the distance picked for line " << i;
        SplineDraggableContext ctx;
        ctx.Dragable = probe;
        ctx.Time = s;
        spline->DrawDraggable(ctx, 0);
        EXPECT_EQ(probe->position(), lines[i].From) << "line " << i;
        EXPECT_EQ(probe->rotation(), Quaternion::lookRotation(lines[i].To - lines[i].From).normalized())
            << "line " << i;
    }
}
}  // namespace
