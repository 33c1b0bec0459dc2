// The presentation components as content authors write them: one screen
// file read by the real screen reader and run.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/render_components.h"
#include "engine/screen_reader.h"
#include "platform/ui_widgets.h"
#include "presentation/CameraRotate.h"
#include "presentation/Spline.h"
#include "presentation/changeEffects.h"
#include "presentation/rotationCamera.h"
#include "tests/support/fixture.h"

namespace {

const std::string kContent = THROTTLE_SOURCE_DIR "/tests/presentation/content";

class ShowroomTest : public RuntimeTest {
protected:
    // Gives null both when the path names no object and when the object lacks the component.
    template <class T>
    T* on(const std::string& path) {
        SceneObject* o = world().find(path);
        return o ? o->getComponent<T>() : nullptr;
    }
};

TEST_F(ShowroomTest, AScreenFileWiresAndRunsEveryPresentationComponent) {
    // Checked before loading, so a mistake in the content shows up as a list of messages and not
    // as a failed lookup further down.
    EXPECT_EQ(engine::checkContent(kContent), std::vector<std::string>{});
    std::vector<std::string> errors;
    ASSERT_TRUE(engine::registerContentScreens(rt->screens(), kContent, errors));
    ASSERT_TRUE(rt->screens().switchTo("Showroom"));

    auto* spline = on<Spline>("Path");
    ASSERT_NE(spline, nullptr);
    ASSERT_EQ(spline->Segments.size(), 1u);
    // The reference written in the file must resolve to the very component on the child object,
    // not to a copy.
    EXPECT_EQ(spline->Segments[0].get(), on<SplineSegment>("Path/Spline0"));
    // The leading :: names the enum type, which shares its name with the member.
    EXPECT_EQ(spline->DraggableSplineEndAction, ::DraggableSplineEndAction::Destroy);
    auto* orbit = on<CameraRotate>("Main Camera");
    ASSERT_NE(orbit, nullptr);
    EXPECT_EQ(orbit->targetObject.get(), world().find("Car"));
    // The camera's own tests reach 80 without setting a limit, so 60 can only have come from the
    // file.
    EXPECT_EQ(orbit->yMaxLimit, 60);
    EXPECT_FLOAT_EQ(on<rotationCamera>("Viewer")->Speed, 2.0f);
    EXPECT_FLOAT_EQ(on<engine::Light>("Sun")->intensity, 1.2f);
    EXPECT_EQ(engine::Camera::drawn(world()), on<engine::Camera>("Main Camera"));

    // Long enough for both movers to spawn and short enough that neither has finished the path.
    seconds(1.5f);
    ASSERT_EQ(spline->contexts().size(), 2u);
    SceneObject* traffic = spline->contexts()[0].Dragable.get();
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(traffic->parent(), world().find("Path"));
    // The dependent object must be the copy's own child; one that still pointed into the template
    // would fail here.
    EXPECT_EQ(spline->contexts()[0].DependentObject.get(), traffic->find("Exhaust"));
    EXPECT_EQ(traffic->getComponent<engine::MeshRenderer>()->material, "TrafficPaint");
    // The tolerance leaves room for the camera still easing towards its distance.
    EXPECT_NEAR(Vector3::distance(world().find("Main Camera")->position(), world().find("Car")->position()), 8.0f,
                0.5f);
    EXPECT_EQ(on<Text>("Canvas/Name")->text, "Smoke");
    EXPECT_TRUE(on<engine::Animator>("Door")->isPlaying()) << "enabled at load, 2 s long";

    rt->input().setKey(std::string(keys::rightArrow), true);
    frames(1);
    EXPECT_EQ(on<changeEffects>("Browser")->current(), 1);
    EXPECT_EQ(on<Text>("Canvas/Name")->text, "Sparks");

    seconds(10);
    EXPECT_TRUE(spline->contexts().empty()) << "both travelled the path and were removed";
    // The count stays at 2 after the contexts are gone, so the list is empty because the movers
    // finished, not because none were spawned.
    EXPECT_EQ(spline->spawned(), 2);
    EXPECT_FALSE(on<engine::Animator>("Door")->isPlaying());
    // The door keeps its final angle after the animation has ended.
    EXPECT_NEAR(world().find("Door")->eulerAngles().y, 90.0f, 0.01f);
}

TEST_F(ShowroomTest, BadPresentationDataIsReportedByField) {
    // Each component text holds a fault in the named field. For the animator it is the second key,
    // whose time 1 comes after time 2, so the message must carry the index as keys[1].time.
    struct Case {
        const char* component;
        const char* field;
    } cases[] = {
        {R"({"type": "Spline", "DraggableSplineEndAction": "Explode"})", "DraggableSplineEndAction"},
        {R"({"type": "SplineSegment", "H1": null, "H2": null})", "H1"},
        {R"({"type": "CameraRotate", "yMinLimit": 1.5})", "yMinLimit"},
        {R"({"type": "Animator", "keys": [{"time": 2}, {"time": 1}]})", "keys[1].time"},
        {R"({"type": "MeshRenderer", "mesh": "Teapot"})", "mesh"},
    };
    const std::string dir = ::testing::TempDir() + "presentation_bad";
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        const std::string file = dir + "/Bad.json";
        {
            // The inner scope closes the stream, so the whole text is on disk before the reader
            // opens the file.
            std::ofstream out(file);
            out << R"({"screen": "Bad", "objects": [{"name": "Thing", "components": [)" << c.component << "]}]}";
        }
        std::vector<engine::Object*> roots;
        std::vector<std::string> errors;
        EXPECT_FALSE(engine::readScreenFile(world(), file, roots, errors));
        // Stops the test here if no error was reported, since front() on an empty vector is
        // undefined.
        ASSERT_FALSE(errors.empty());
        // Only the first message is searched, so with both handles null the reader has to report
        // H1 before H2.
        EXPECT_NE(errors.front().find(c.field), std::string::npos) << errors.front();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
